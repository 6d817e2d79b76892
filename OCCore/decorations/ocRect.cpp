#include "decorations/ocRect.h"

#include <algorithm>

bool ocRect::IntersectRect(const ocRect& a, const ocRect& b)
{
    left = std::max(a.left, b.left);
    right = std::min(a.right, b.right);
    top = std::max(a.top, b.top);
    bottom = std::min(a.bottom, b.bottom);
    if (left > right)
        left = right;
    if (top > bottom)
        top = bottom;
    return left < right && top < bottom;
}
