// A stitched image made for the layered writers: rectangular sources at known places of the
// panorama, each giving its layer pixels from a known pattern, in 8 or 16 bits as the writer asks.
#pragma once

#include "../image/probe.h"

#include "image/ocMultiSourceImage.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// Where a source lies in panorama pixels (right and bottom exclusive; may reach outside the
// panorama), its red sample and its alpha, in 16 bits; green and blue follow the position unless
// given.
struct Strip
{
    int left, right, top, bottom;
    unsigned short red;
    unsigned short alpha;
    int green = -1;
    int blue = -1;
};

// The pattern of a layer pixel at panorama position (x, y): red from the strip, green and blue
// from the position, with the lowest bit set so that a 16-bit copy shows it is bit for bit.
inline unsigned short PatternGreen(int x) { return static_cast<unsigned short>(x * 256 + 1); }
inline unsigned short PatternBlue(int y) { return static_cast<unsigned short>(y * 256 + 3); }

class Stitch : public ocMultiSourceImage
{
public:
    Stitch(ocPanoramaDoc* doc, int width, int height, const std::vector<ocImage*>& sources,
           const std::vector<Strip>& strips)
        : m_Strips(strips)
    {
        m_Document = doc;
        m_Computed = true;
        SetWidthAndHeight(width, height);
        for (ocImage* source : sources)
            m_Sources.Append(source);
    }
    bool CanMakeLayers() override { return true; }
    // Uncropped layers (flag 1) are walked over the union of the panorama and every strip.
    ocImage* MakeLayers(int flags) override
    {
        int x0 = 0, y0 = 0, x1 = m_Width, y1 = m_Height;
        if (flags & 1)
            for (const Strip& s : m_Strips)
                x0 = std::min(x0, s.left), y0 = std::min(y0, s.top), x1 = std::max(x1, s.right),
                y1 = std::max(y1, s.bottom);
        m_Walk = ocRect(x0, x1, y0, y1);
        return MakeLayersFor(x0, y0, x1 - x0, y1 - y0, this, flags) ? this : nullptr;
    }
    void ComputeRawRect(int x, int y, int w, int h, int, int) override
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
            {
                const size_t at = static_cast<size_t>(j) * m_Width + i;
                if (m_Raw)
                    m_Raw->m_Pixels[at * 3] = 51200, m_Raw->m_Pixels[at * 3 + 1] = 25600,
                    m_Raw->m_Pixels[at * 3 + 2] = 12800;
                else
                    m_Raster[at * 4] = 200, m_Raster[at * 4 + 1] = 100, m_Raster[at * 4 + 2] = 50,
                    m_Raster[at * 4 + 3] = 0;
            }
    }
    void GetLayerPixelAt(double, double, int ix, int iy, double, int flags) override
    {
        for (size_t k = 0; k < m_Strips.size(); ++k)
        {
            const Strip& s = m_Strips[k];
            if (ix >= s.left && ix < s.right && iy >= s.top && iy < s.bottom)
                Store(m_Sources[k], s, ix, iy, (flags & 16) != 0);
        }
    }

private:
    void Store(ocImage* source, const Strip& s, int x, int y, bool deep)
    {
        ocImageLayer& layer = source->m_Layer;
        const int left = std::max(s.left, m_Walk.left), right = std::min(s.right, m_Walk.right);
        const int top = std::max(s.top, m_Walk.top), bottom = std::min(s.bottom, m_Walk.bottom);
        const size_t count = static_cast<size_t>(right - left) * (bottom - top) * 4;
        if (!layer.m_Pixels8 && !layer.m_Pixels16)
        {
            layer.m_Rect = ocRect(left, right, top, bottom);
            layer.m_Step = right - left;
            if (deep)
                layer.m_Pixels16 = static_cast<unsigned short*>(std::calloc(count, 2));
            else
                layer.m_Pixels8 = static_cast<unsigned char*>(std::calloc(count, 1));
        }
        const size_t at = (static_cast<size_t>(y - top) * layer.m_Step + (x - left)) * 4;
        const unsigned short p[4] = {s.red, s.green < 0 ? PatternGreen(x) : static_cast<unsigned short>(s.green),
                                     s.blue < 0 ? PatternBlue(y) : static_cast<unsigned short>(s.blue), s.alpha};
        for (int k = 0; k < 4; ++k)
            if (deep)
                layer.m_Pixels16[at + k] = p[k];
            else
                layer.m_Pixels8[at + k] = static_cast<unsigned char>(p[k] >> 8);
        layer.m_Touched = true;
    }

    std::vector<Strip> m_Strips;
    ocRect m_Walk;
};
