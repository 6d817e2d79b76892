// The small geometry value types shared by every decoration, window and stage: a rectangle of
// signed integers (right and bottom exclusive), a pixel position and a pixel size; sub-pixel
// positions are the linear algebra's Vector2.
#pragma once

#include "services/ocCoreApi.h"
#include "align/Vector.h"

#include <cstdint>

struct ocPoint;

class OCCORE_API ocRect
{
public:
    ocRect() = default;
    ocRect(int32_t l, int32_t r, int32_t t, int32_t b) : left(l), right(r), top(t), bottom(b) {}

    bool IsEmpty() const { return left >= right || top >= bottom; }

    // Puts left before right and top before bottom.
    void NormalizeRect();
    // Clips to the common part of a and b; true when that part is not empty.
    bool IntersectRect(const ocRect& a, const ocRect& b);
    // The smallest rectangle holding a and b, an empty one counting for nothing; true when the
    // result is not empty.
    bool UnionRect(const ocRect& a, const ocRect& b);
    // ((left + right) / 2, (top + bottom) / 2) in integer arithmetic.
    ocPoint CenterPoint() const;

    bool operator==(const ocRect& o) const
    {
        return left == o.left && right == o.right && top == o.top && bottom == o.bottom;
    }

    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};

struct OCCORE_API ocPoint
{
    ocPoint() = default;
    ocPoint(int32_t px, int32_t py) : x(px), y(py) {}

    ocPoint operator+(const ocPoint& o) const { return ocPoint(x + o.x, y + o.y); }
    ocPoint operator-(const ocPoint& o) const { return ocPoint(x - o.x, y - o.y); }
    bool operator==(const ocPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const ocPoint& o) const { return !(*this == o); }

    int32_t x = 0;
    int32_t y = 0;
};

struct OCCORE_API ocSize
{
    ocSize() = default;
    ocSize(int32_t w, int32_t h) : width(w), height(h) {}

    bool operator==(const ocSize& o) const { return width == o.width && height == o.height; }

    int32_t width = 0;
    int32_t height = 0;
};
