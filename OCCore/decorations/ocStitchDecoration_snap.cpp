// Snapping an end of a stitching point onto the detail the other end shows: two small windows
// around the ends, one from each image, are aligned by the pair-alignment search, and the end
// moves by the shift found when that shift is within reach.
#include "decorations/ocStitchDecoration.h"

#include "align/ocAlignableFullFilterImage.h"
#include "decorations/ocWindow.h"
#include "services/Cor_Memory.h"

#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// Each window starts this many pixels wide and high around its end.
constexpr int kWindow = 40;
// Records of each local pyramid; far more than a window of kWindow pixels needs.
constexpr int kLevels = 20;
// Below this size after clipping there is nothing to compare.
constexpr int kSmallest = 4;

// A window one side clips at the image's start moves the other window alike and shrinks on both
// sides, so that both stay centred on their ends.
void ClipStart(int& start, int& other, int& extent)
{
    if (start >= 0)
        return;
    other -= start;
    extent += 2 * start;
    start = 0;
}

// The same at the image's end.
void ClipEnd(int& start, int& other, int& extent, int size)
{
    const int excess = start + extent - size;
    if (excess <= 0)
        return;
    start += excess;
    other += excess;
    extent -= 2 * excess;
}

// Clips the windows of a (size na) and b (size nb) along one axis, alike.
void ClipAxis(int& a, int& b, int& extent, int na, int nb)
{
    ClipStart(a, b, extent);
    ClipEnd(a, b, extent, na);
    ClipStart(b, a, extent);
    ClipEnd(b, a, extent, nb);
}

// Level records of one local pyramid; every level buffer is freed with it.
struct LocalPyramid
{
    ResolutionPyramid levels[kLevels] = {};

    LocalPyramid() = default;
    LocalPyramid(const LocalPyramid&) = delete;
    LocalPyramid& operator=(const LocalPyramid&) = delete;
    ~LocalPyramid()
    {
        for (ResolutionPyramid& level : levels)
            Cor_Free(level.pixels);
    }

    // Reads the window into level 0; the count of pixels holding picture.
    int Read(ocImage* image, int x, int y, int width, int height)
    {
        levels[0].pixels = static_cast<unsigned short*>(Cor_Malloc(ocImage::BufferBytes(width, height, 6)));
        levels[0].valid = image->ReadRectangle(x, y, width, height, levels[0].pixels, true);
        return levels[0].valid;
    }
};

// The exposure values of the searching image, which the search overwrites.
struct SavedExposure
{
    explicit SavedExposure(ocAlignableImage* image)
        : image(image), ratio(image->m_ExposureRatio), reference(image->m_ReferenceExposure), own(image->m_Exposure)
    {
    }
    ~SavedExposure()
    {
        image->m_ExposureRatio = ratio;
        image->m_ReferenceExposure = reference;
        image->m_Exposure = own;
    }
    SavedExposure(const SavedExposure&) = delete;
    SavedExposure& operator=(const SavedExposure&) = delete;

    ocAlignableImage* image;
    double ratio, reference, own;
};
} // namespace

Vector2 ocStitchDecoration::Snap(ocAlignableImage* a, Vector2 spotA, ocAlignableImage* b, Vector2 spotB)
{
    if (!m_Snap)
        return spotA;
    m_Snap = false;
    if (m_SnapDistance == 0)
    {
        m_SnapDistance = static_cast<int>(std::floor(4 / WindowScale()));
        if (m_SnapDistance == 0)
            return spotA;
    }
    // The search belongs to the pyramid-keeping images; a plain base image cannot search.
    ocAlignableFullFilterImage* searcher = dynamic_cast<ocAlignableFullFilterImage*>(b);
    if (!a || !searcher)
        return spotA;
    wxBusyCursor busy(wxHOURGLASS_CURSOR);

    int ax = static_cast<int>(std::nearbyint(a->m_Width / 2.0 + spotA.x - kWindow / 2));
    int ay = static_cast<int>(std::nearbyint(a->m_Height / 2.0 + spotA.y - kWindow / 2));
    int bx = static_cast<int>(std::nearbyint(b->m_Width / 2.0 + spotB.x - kWindow / 2));
    int by = static_cast<int>(std::nearbyint(b->m_Height / 2.0 + spotB.y - kWindow / 2));
    int width = kWindow, height = kWindow;
    ClipAxis(ax, bx, width, a->m_Width, b->m_Width);
    ClipAxis(ay, by, height, a->m_Height, b->m_Height);
    if (width < kSmallest || height < kSmallest)
        return spotA;

    LocalPyramid pa, pb;
    const int enough = width * height * 2 / 5;
    if (pa.Read(a, ax, ay, width, height) < enough || pb.Read(b, bx, by, width, height) < enough)
        return spotA;

    const SavedExposure saved(b);
    int L = std::min(width, height);
    while (L > 64)
        L /= 2;
    if (L >= 8)
        L /= 2;
    int dx = 0, dy = 0;
    searcher->Align(pa.levels, pb.levels, width, height, &dx, &dy, false, false, L, L / 2, 0, 100, 100, false);
    const bool inReach = std::abs(dx) <= m_SnapDistance && std::abs(dy) <= m_SnapDistance && std::abs(dx) < L &&
                         std::abs(dy) < L;
    if (!inReach)
        dx = dy = 0;
    return Vector2(spotA.x + dx, spotA.y + dy);
}
