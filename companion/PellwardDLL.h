#pragma once

// The companion library's interface. Everything in the library is hidden unless marked here.
#if defined(PELLWARDDLL_EXPORTS)
#define PELLWARDDLL_API __attribute__((visibility("default")))
#else
#define PELLWARDDLL_API
#endif

class CPellwardDLL
{
public:
    PELLWARDDLL_API CPellwardDLL();
    PELLWARDDLL_API CPellwardDLL &operator=(const CPellwardDLL &other);
};

extern PELLWARDDLL_API int nPellwardDLL;

PELLWARDDLL_API bool PellwardSafe();
