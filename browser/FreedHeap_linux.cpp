#include "FreedHeap.h"

#include <features.h> // which C library this is

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void returnFreedHeap()
{
#if defined(__GLIBC__)
    // Every arena, not only the top of the main one: the engine frees on several threads.
    malloc_trim(0);
#endif
}
