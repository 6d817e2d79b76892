// A stitched image made for the layered writers: rectangular sources at known places of the
// panorama, each giving its layer pixels from a known pattern, in 8 or 16 bits as the writer asks.
#pragma once

#include "../image/probe.h"

#include "document/ocPanoramaImage.h"
#include "image/ocMultiSourceImage.h"

#include <algorithm>
#include <cmath>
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

// Over a plain multi-source image, or over a panorama image, which owns its sources.
template <typename Base>
class StitchOf : public Base
{
public:
    using Base::m_Document;
    using Base::m_Computed;
    using Base::m_Width;
    using Base::m_Height;
    using Base::m_Sources;
    using Base::m_Raw;
    using Base::m_Raster;

    StitchOf(ocPanoramaDoc* doc, int width, int height, const std::vector<ocImage*>& sources,
             const std::vector<Strip>& strips)
        : m_Strips(strips)
    {
        m_Document = doc;
        m_Computed = true;
        this->SetWidthAndHeight(width, height);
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
        return this->MakeLayersFor(x0, y0, x1 - x0, y1 - y0, this, flags) ? this : nullptr;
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
    // Another image (a crop) walks its own pixels over this one: every layer then covers the
    // whole walk, transparent where its strip does not reach.
    void WalkFor(const ocRect& walk)
    {
        m_Walk = walk;
        m_ForeignWalk = true;
    }
    void GetLayerPixelAt(double x, double y, int ix, int iy, double, int flags) override
    {
        const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
        for (size_t k = 0; k < m_Strips.size(); ++k)
        {
            const Strip& s = m_Strips[k];
            if (px >= s.left && px < s.right && py >= s.top && py < s.bottom)
                Store(m_Sources[k], s, px, py, ix, iy, (flags & 16) != 0);
        }
    }

private:
    // The pattern of panorama pixel (x, y) into the layer pixel (i, j) of the walk.
    void Store(ocImage* source, const Strip& s, int x, int y, int i, int j, bool deep)
    {
        ocImageLayer& layer = source->m_Layer;
        const ocRect area = m_ForeignWalk ? m_Walk : ocRect(s.left, s.right, s.top, s.bottom);
        const int left = std::max(area.left, m_Walk.left), right = std::min(area.right, m_Walk.right);
        const int top = std::max(area.top, m_Walk.top), bottom = std::min(area.bottom, m_Walk.bottom);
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
        const size_t at = (static_cast<size_t>(j - top) * layer.m_Step + (i - left)) * 4;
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
    bool m_ForeignWalk = false;
};

typedef StitchOf<ocMultiSourceImage> Stitch;
typedef StitchOf<ocPanoramaImage> PanoramaStitch;
