// Helpers of the decorations' mask painting and recognition: rounding, pixel offsets and clipping
// of a region to a raster.
#pragma once

#include "decorations/ocRect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ocMask
{
// Rounds to the nearest integer, halves to even.
inline int Rint(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// The byte offset of pixel (col, row) of a raster with rows of width pixels.
inline size_t Offset(int width, int bytesPerPixel, int row, int col)
{
    return static_cast<size_t>(bytesPerPixel) *
           (static_cast<size_t>(width) * static_cast<size_t>(row) + static_cast<size_t>(col));
}

// The region clipped to a width x height raster.
inline ocRect Clamp(int width, int height, int left, int top, int right, int bottom)
{
    return ocRect(std::max(left, 0), std::min(right, width), std::max(top, 0), std::min(bottom, height));
}
} // namespace ocMask
