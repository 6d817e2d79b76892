// Element storage of the vector and matrix classes: zero-filled blocks of doubles from the core
// allocator. Never null, even for no elements, so a moved-to or empty object can always be resized.
#pragma once

#include "services/Cor_Memory.h"

#include <cstring>

namespace ocLinear
{
inline double* NewDoubles(size_t n)
{
    const size_t bytes = (n ? n : 1) * sizeof(double);
    double* block = static_cast<double*>(Cor_Malloc(bytes));
    std::memset(block, 0, bytes);
    return block;
}

inline double* CopyDoubles(const double* from, size_t n)
{
    double* block = NewDoubles(n);
    if (n)
        std::memcpy(block, from, n * sizeof(double));
    return block;
}

// Storage is requested in whole blocks of ten elements when it grows row by row or element by
// element, so that repeated small growth costs few allocator calls.
inline size_t RoundUpToTen(size_t n)
{
    return (n + 9) / 10 * 10;
}
}  // namespace ocLinear
