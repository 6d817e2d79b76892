// The default crop of a stitched panorama fitted to where its photographs lie. Along a horizon
// line, at every step, it measures how far the photographs reach above and below the line without
// a gap, and finds the band of the largest area that lies wholly within them, so that every pixel
// of the crop comes from a photograph.
#pragma once

#include "stages/ocCropGeometry.h"

#include <vector>

class ocAlignableImage;
class ocPanoramaImage;

namespace ocCropFit
{
// The pixels a band keeps clear of the photographs' edges: the crop's cubic kernel reaches two
// pixels beyond the point it samples.
const double Margin = 2.0;

// A band along the horizon: from `start` to `end` (distances along it from its origin), reaching
// `above` and `below` it.
struct Band
{
    double start = 0, end = 0, above = 0, below = 0;
    bool IsEmpty() const { return !(end > start) || above < 0 || below < 0 || !(above + below > 0); }
};

class Reach
{
public:
    // Measures the panorama's photographs along the horizon through `origin` in the direction of
    // the unit vector `direction`, across the whole panorama. A photograph's rows and columns each
    // cover one run of pixels, as a warped photograph's do.
    Reach(ocPanoramaImage* panorama, const std::vector<ocAlignableImage*>& images, Vector2 origin,
          Vector2 direction);

    // The band of the largest area inside the photographs, `Margin` clear of their edges; empty
    // when the horizon crosses no photograph.
    Band Largest() const;
    // The band between `start` and `end` that reaches as far as the photographs allow everywhere
    // between them, `Margin` clear of their edges.
    Band Between(double start, double end) const;

private:
    // Per panorama column, the rows [top, bottom) of the photographs' run that holds the horizon.
    void MeasureColumns(ocPanoramaImage* panorama, const std::vector<ocAlignableImage*>& images);
    // Steps from the horizon point `at` along `step` while the pixels stay covered.
    int Walk(Vector2 at, Vector2 step) const;
    bool Covered(double x, double y) const;
    Band Fitted(double start, double end, int above, int below) const;

    Vector2 m_Origin, m_Direction;
    int m_Width = 0, m_Height = 0;
    std::vector<int> m_Top, m_Bottom;
    // Per unit step along the horizon from m_First on, how far the photographs reach without a
    // gap (-1 where the horizon itself lies outside them).
    int m_First = 0;
    std::vector<int> m_Above, m_Below;
};
} // namespace ocCropFit
