// A computed image whose pixels are a known function of their position and which records every
// band it is asked to compute.
#pragma once

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"

#include <vector>

struct Band
{
    int x, y, w, h, sx, sy;
    bool operator==(const Band& o) const
    {
        return x == o.x && y == o.y && w == o.w && h == o.h && sx == o.sx && sy == o.sy;
    }
};

class ProbeImage : public ocImage
{
public:
    ProbeImage(ocPanoramaDoc* doc, int w, int h, const wxString& type = wxS("warped"))
    {
        m_Document = doc;
        m_Computed = true;
        m_Type = type;
        SetWidthAndHeight(w, h);
    }

    // An even sample (mask bit clear) that differs per pixel and channel.
    static unsigned short Value(int x, int y, int k) { return static_cast<unsigned short>((x * 7 + y * 131 + k * 4099) * 2); }

    void ComputeRawRect(int x, int y, int w, int h, int sx, int sy) override
    {
        bands.push_back({x, y, w, h, sx, sy});
        for (int j = 0; j * sy < h; ++j)
            for (int i = 0; i * sx < w; ++i)
            {
                const int px = x + i * sx, py = y + j * sy;
                if (m_Raw)
                    for (int k = 0; k < 3; ++k)
                        m_Raw->m_Pixels[(static_cast<size_t>(py) * m_Width + px) * 3 + k] = Value(px, py, k);
                else
                {
                    unsigned char* p = m_Raster + (static_cast<size_t>(py) * m_Width + px) * 4;
                    for (int k = 0; k < 3; ++k)
                        p[k] = static_cast<unsigned char>(Value(px, py, k) >> 8);
                    p[3] = 0;
                }
            }
    }

    std::vector<Band> bands;
};

// A document whose images keep 16-bit pixels (or only rasters when wide is false).
inline void MakeProbeDocument(ocPanoramaDoc& doc, bool wide)
{
    doc.m_Use45BitPixels = wide ? 1 : 0;
    doc.m_ColorCorrection.Compute();
}
