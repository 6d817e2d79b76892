/*
 * Edge arithmetic on integer rectangles: clipping and joining overwrite the receiver and answer
 * whether it still holds area.
 */
#include "decorations/ocRect.h"

#include <algorithm>
#include <utility>

void ocRect::NormalizeRect()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

bool ocRect::IntersectRect(const ocRect& a, const ocRect& b)
{
    left = std::max(a.left, b.left);
    right = std::min(a.right, b.right);
    top = std::max(a.top, b.top);
    bottom = std::min(a.bottom, b.bottom);
    // Disjoint inputs cross the edges: spans 0..4 and 6..9 give left 6 and right 4, and left then
    // drops to 4 for a width of 0.
    if (left > right)
        left = right;
    if (top > bottom)
        top = bottom;
    return !IsEmpty();
}

bool ocRect::UnionRect(const ocRect& a, const ocRect& b)
{
    if (b.IsEmpty())
        *this = a;
    else if (a.IsEmpty())
        *this = b;
    else
        *this = ocRect(std::min(a.left, b.left), std::max(a.right, b.right), std::min(a.top, b.top),
                       std::max(a.bottom, b.bottom));
    return !IsEmpty();
}

ocPoint ocRect::CenterPoint() const
{
    return ocPoint((left + right) / 2, (top + bottom) / 2);
}
