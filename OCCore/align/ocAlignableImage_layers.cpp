// The layers of the layered export: each source image collects its own pixels of the panorama
// into a buffer that grows in steps of 256 columns or rows around what it has received.
#include "align/ocAlignableImage.h"

#include "document/ocPanoramaDoc.h"
#include "services/Cor_Memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const int kLayerBlock = 256;

// The allocated size of a layer axis holding `first` .. `last`. A buffer is only ever allocated
// with this size, and writes inside it keep the rule true, so the buffer height need not be kept.
int LayerExtent(int first, int last)
{
    return ((last - first) / kLayerBlock + 1) * kLayerBlock;
}

template <typename T>
void FillLayer(T* pixels, size_t count, T background)
{
    for (size_t n = 0; n < count; ++n, pixels += 4)
    {
        pixels[0] = pixels[1] = pixels[2] = background;
        pixels[3] = 0;
    }
}
} // namespace

// The buffer holds columns m_Rect.left .. left + m_Step - 1; m_Rect.right and m_Rect.bottom are one
// past the largest column and row stored.
template <typename T>
T* ocAlignableImage::LayerPixel(T*& buffer, T background, int col, int row)
{
    ocImageLayer& layer = m_Layer;
    if (!buffer)
    {
        const size_t count = static_cast<size_t>(kLayerBlock) * kLayerBlock;
        buffer = static_cast<T*>(Cor_Malloc(count * 4 * sizeof(T)));
        FillLayer(buffer, count, background);
        layer.m_Rect = ocRect(col, col + 1, row, row + 1);
        layer.m_Step = kLayerBlock;
    }
    const int width = layer.m_Step, height = LayerExtent(layer.m_Rect.top, layer.m_Rect.bottom - 1);
    const ocRect& r = layer.m_Rect;
    if (col >= r.left && col < r.left + width && row >= r.top && row < r.top + height)
    {
        layer.m_Rect.right = std::max(r.right, col + 1);
        layer.m_Rect.bottom = std::max(r.bottom, row + 1);
    }
    else
    {
        const ocRect grown(std::min(r.left, col), std::max(r.right, col + 1), std::min(r.top, row),
                           std::max(r.bottom, row + 1));
        const int newWidth = LayerExtent(grown.left, grown.right - 1);
        const int newHeight = LayerExtent(grown.top, grown.bottom - 1);
        T* grownBuffer = static_cast<T*>(Cor_Malloc(static_cast<size_t>(newWidth) * newHeight * 4 * sizeof(T)));
        FillLayer(grownBuffer, static_cast<size_t>(newWidth) * newHeight, background);
        // Only the stored extent moves: beyond it the old buffer holds background, and a buffer
        // sized from the stored extent need not reach as far as the old one did.
        const size_t used = static_cast<size_t>(r.right - r.left) * 4;
        for (int y = 0; y < r.bottom - r.top; ++y)
            std::memcpy(grownBuffer + (static_cast<size_t>(y + r.top - grown.top) * newWidth + (r.left - grown.left)) * 4,
                        buffer + static_cast<size_t>(y) * width * 4, used * sizeof(T));
        Cor_Free(buffer);
        buffer = grownBuffer;
        layer.m_Rect = grown;
        layer.m_Step = newWidth;
    }
    return buffer + (static_cast<size_t>(row - layer.m_Rect.top) * layer.m_Step + (col - layer.m_Rect.left)) * 4;
}

bool ocAlignableImage::PutLayerSample(double sx, double sy, int col, int row, double weight, int flags)
{
    unsigned short wide[3];
    unsigned char narrow[4];
    const bool deep = m_Document && m_Document->m_Use45BitPixels == 1;
    if (deep)
    {
        GetHighQPixelAt(sx, sy, wide);
        if (wide[0] & 1)
            return false;
    }
    else
    {
        GetHighQPixelAt(sx, sy, narrow);
        if (narrow[3] & 1)
            return false;
    }
    if (flags & 8)
    {
        unsigned char* p = LayerPixel<unsigned char>(m_Layer.m_Pixels8, BackgroundByte(), col, row);
        for (int k = 0; k < 3; ++k)
            p[k] = weight == 0 ? 0 : deep ? static_cast<unsigned char>(wide[k] >> 8) : narrow[k];
        p[3] = static_cast<unsigned char>(std::nearbyint(weight * 255));
    }
    else if (flags & 16)
    {
        unsigned short* p = LayerPixel<unsigned short>(m_Layer.m_Pixels16, BackgroundSample(), col, row);
        for (int k = 0; k < 3; ++k)
            p[k] = weight == 0 ? 0 : deep ? wide[k] : static_cast<unsigned short>(narrow[k] << 8);
        p[3] = static_cast<unsigned short>(std::nearbyint(weight * 65535));
    }
    m_Layer.m_Touched = true;
    return true;
}

bool ocAlignableImage::GetLayerPixelFor(double px, double py, int x, int y, int col, int row, double weight,
                                        int flags)
{
    return PutLayerSample(px - x, py - y, col, row, weight, flags);
}
