#include "PellwardDLL.h"

int nPellwardDLL = 0;

CPellwardDLL::CPellwardDLL() = default;

CPellwardDLL &CPellwardDLL::operator=(const CPellwardDLL &other)
{
    (void)other;
    return *this;
}

bool PellwardSafe()
{
    return true;
}
