#pragma once

// Hands the memory the C library's heap holds free back to the system, where the library can
// (glibc's malloc_trim); elsewhere nothing.
void returnFreedHeap();
