// The bytes an image holds, to compare a result kept across edits with one computed afresh.
#pragma once

#include "image/ocImage.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace octest
{
// The whole image computed now: its 16-bit samples where it keeps them, and its display raster.
inline std::vector<unsigned char> WholeImage(ocImage* image)
{
    image->ComputeRaster();
    std::vector<unsigned char> bytes;
    const size_t pixels = static_cast<size_t>(image->m_Width) * image->m_Height;
    if (image->Has45BitImage() && image->m_Raw)
    {
        const unsigned char* raw = reinterpret_cast<const unsigned char*>(image->m_Raw->m_Pixels);
        bytes.assign(raw, raw + pixels * 6);
    }
    if (image->m_Raster)
        bytes.insert(bytes.end(), image->m_Raster, image->m_Raster + pixels * 4);
    return bytes;
}

// How many bytes differ; the longer length when the two differ in size.
inline size_t Differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}
}  // namespace octest
