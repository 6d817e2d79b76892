// The two sample modes of the stages as types, so that each pixel algorithm is written once: 16-bit
// working samples (three per pixel, in the raw buffer) or bytes of the 8-bit raster (four per
// pixel, the fourth the mask byte, which a stage writes as 0).
#pragma once

#include "image/ocImage.h"

#include <cstdint>
#include <vector>

namespace ocStagePixels
{
struct Wide
{
    typedef uint16_t Sample;
    static const int Stride = 3;
    static const int Full = 65535;
    static Sample* Row(ocImage* image, int y)
    {
        return image->m_Raw->m_Pixels + static_cast<size_t>(y) * image->m_Width * Stride;
    }
    static bool HasBuffer(const ocImage* image) { return image->m_Raw != nullptr; }
    static const Sample* SourceRow(ocImage* source, int y) { return source->ScanLine(y); }
    static void EndPixel(Sample*) {}
};

struct Narrow
{
    typedef uint8_t Sample;
    static const int Stride = 4;
    static const int Full = 255;
    static Sample* Row(ocImage* image, int y) { return image->m_Raster + static_cast<size_t>(y) * image->m_Width * Stride; }
    static bool HasBuffer(const ocImage* image) { return image->m_Raster != nullptr; }
    static const Sample* SourceRow(ocImage* source, int y) { return source->RasterLine(y); }
    static void EndPixel(Sample* pixel) { pixel[3] = 0; }
};

// Calls f with the mode's type: Narrow when the stage keeps only its raster.
template <typename F>
void InMode(bool eightBit, F&& f)
{
    if (eightBit)
        f(Narrow());
    else
        f(Wide());
}

// The untyped row table of a source, typed for the mode.
template <typename Mode>
std::vector<const typename Mode::Sample*> Typed(const std::vector<const void*>& rows)
{
    std::vector<const typename Mode::Sample*> typed(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        typed[i] = static_cast<const typename Mode::Sample*>(rows[i]);
    return typed;
}

template <typename T>
T Clamped(long long v, int full)
{
    return static_cast<T>(v < 0 ? 0 : v > full ? full : v);
}
} // namespace ocStagePixels
