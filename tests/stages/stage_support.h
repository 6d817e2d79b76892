// Synthetic sources for the stage tests: a computed image whose samples are a function of their
// position and which counts the bands it is asked for, and helpers that build a stage the way the
// frame's commands do and read its samples in either sample mode.
#pragma once

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"

#include <functional>
#include <memory>

// A 16-bit sample value per pixel and channel; in 8-bit documents the raster gets its high byte.
typedef std::function<int(int x, int y, int k)> PixelFunction;

class FunctionImage : public ocImage
{
public:
    FunctionImage(ocPanoramaDoc* doc, int w, int h, PixelFunction f) : m_Function(std::move(f))
    {
        m_Document = doc;
        m_Computed = true;
        m_Type = wxS("warped");
        SetColor(&doc->m_ColorCorrection);
        SetWidthAndHeight(w, h);
        m_Lazy = true; // computed whole on first use, as a loaded image is
    }

    void SetFunction(PixelFunction f)
    {
        m_Function = std::move(f);
        Invalidate();
    }

    void LoadRaw(Quality) override
    {
        if (m_Lazy)
        {
            SetWidthAndHeight(m_Width, m_Height);
            ComputeRaw(0, 0, m_Width, m_Height, 1, 1);
        }
    }

    void ComputeRawRect(int x, int y, int w, int h, int sx, int sy) override
    {
        if (w > 0 && h > 0)
            ++bands;
        for (int row = y; row < y + h; row += sy)
            for (int col = x; col < x + w; col += sx)
                for (int k = 0; k < 3; ++k)
                {
                    const int v = m_Function(col, row, k);
                    if (m_Raw)
                        m_Raw->m_Pixels[(static_cast<size_t>(row) * m_Width + col) * 3 + k] = static_cast<unsigned short>(v);
                    else
                    {
                        unsigned char* p = m_Raster + (static_cast<size_t>(row) * m_Width + col) * 4;
                        p[k] = static_cast<unsigned char>(v >> 8);
                        p[3] = 0;
                    }
                }
    }

    PixelFunction m_Function;
    int bands = 0;
};

// Even samples spread over the whole 16-bit range with no structure a filter could follow.
inline int Pattern(int x, int y, int k)
{
    return ((x * 7919 + y * 104729 + k * 31) % 65536) & 0xFFFE;
}

inline void MakeDocument(ocPanoramaDoc& doc, bool wide)
{
    doc.m_Use45BitPixels = wide ? 1 : 0;
    doc.m_SwapOutImages = false;
    doc.m_ColorCorrection.Compute();
}

// Builds a stage as the enhance and sharpen commands do: document and correction, the source's
// size, then Create (which leaves it lazy).
template <typename Stage>
std::unique_ptr<Stage> MakeStage(ocPanoramaDoc& doc, ocImage* source)
{
    auto stage = std::make_unique<Stage>(source);
    stage->SetDocument(&doc);
    stage->SetColor(&doc.m_ColorCorrection);
    stage->SetWidthAndHeight(source->m_Width, source->m_Height);
    return stage;
}

// The sample of channel k at (x, y), on the 16-bit scale of the image's own buffer (the raster's
// byte in 8-bit documents); computes a lazy image first.
inline int Sample(ocImage* image, int x, int y, int k)
{
    image->LoadRaw(QualityNormal);
    if (image->m_Raw)
        return image->m_Raw->m_Pixels[(static_cast<size_t>(y) * image->m_Width + x) * 3 + k];
    return image->m_Raster[(static_cast<size_t>(y) * image->m_Width + x) * 4 + k];
}

// The full scale of an image's own samples.
inline int Full(ocImage* image)
{
    return image->Has45BitImage() ? 65535 : 255;
}
