// A rectangle of signed integers; right and bottom are exclusive.
#pragma once

#include "services/ocCoreApi.h"

#include <cstdint>

class OCCORE_API ocRect
{
public:
    ocRect() = default;
    ocRect(int32_t l, int32_t r, int32_t t, int32_t b) : left(l), right(r), top(t), bottom(b) {}

    // Clips to the common part of a and b; true when that part is not empty.
    bool IntersectRect(const ocRect& a, const ocRect& b);

    bool operator==(const ocRect& o) const
    {
        return left == o.left && right == o.right && top == o.top && bottom == o.bottom;
    }

    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};
