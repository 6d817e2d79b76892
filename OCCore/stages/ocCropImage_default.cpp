// The default crop rectangle of a freshly stitched panorama: a band along the horizon that keeps
// the largest area in which every pixel comes from a photograph, cut at the ragged top and bottom
// edges of the warped photographs, at the seams between them and at the uneven ends of the first
// and the last photograph.
#include "stages/ocCropImage.h"

#include "align/ocAlignableImage.h"
#include "decorations/ocSeam.h"
#include "document/ocPanoramaImage.h"
#include "stages/ocCropFit.h"
#include "stages/ocCropRect.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace ocCropVector;

namespace
{
// The photograph edge points of the first and last image and the geometry they sit in.
struct PanoramaEdges
{
    ocAlignableImage* first;
    ocAlignableImage* last;
    ocPoint p1, p2;
    double a, b;
    Vector2 TL, ML, BL, TR, MR, BR;
};

Vector2 Limit(Vector2 v, double a, double b)
{
    return Vector2(std::clamp(v.x, -a, a), std::clamp(v.y, -b, b));
}

// A point of the photograph's left (or right) edge, warped; taken from the other edge when the
// warp puts it on the wrong side of the centre.
Vector2 EdgePoint(ocAlignableImage* image, double x, double y, bool left)
{
    const Vector2 warped = image->ToWarped(Vector2(x, y));
    if (left ? warped.x > 0 : warped.x < 0)
        return image->ToWarped(Vector2(-x, y));
    return warped;
}

PanoramaEdges Edges(ocPanoramaImage* panorama, const std::vector<ocAlignableImage*>& images)
{
    PanoramaEdges e;
    e.first = images.front();
    e.last = images.back();
    e.p1 = panorama->GetPosition(e.first);
    e.p2 = panorama->GetPosition(e.last);
    e.a = e.first->AlignableWidth() / 2.0;
    e.b = e.first->AlignableHeight() / 2.0;
    const ocImage* f = e.first->m_Source ? e.first->m_Source : e.first;
    const ocImage* z = e.last->m_Source ? e.last->m_Source : e.last;
    const double w1 = f->m_Width / 2.0, h1 = f->m_Height / 2.0, w2 = z->m_Width / 2.0, h2 = z->m_Height / 2.0;
    const Vector2 shift1(e.p1.x + e.a, e.p1.y + e.b), shift2(e.p2.x + e.a, e.p2.y + e.b);
    e.TL = Limit(EdgePoint(e.first, -w1, -h1, true), e.a, e.b) + shift1;
    e.ML = Limit(EdgePoint(e.first, -w1, 0, true), e.a, e.b) + shift1;
    e.BL = Limit(EdgePoint(e.first, -w1, h1, true), e.a, e.b) + shift1;
    e.TR = Limit(EdgePoint(e.last, w2, -h2, false), e.a, e.b) + shift2;
    e.MR = Limit(EdgePoint(e.last, w2, 0, false), e.a, e.b) + shift2;
    e.BR = Limit(EdgePoint(e.last, w2, h2, false), e.a, e.b) + shift2;
    return e;
}

// The offset of the image's pitch on the panorama.
double PitchOffset(const ocAlignableImage* image, Projection projection)
{
    const double angle = image->m_Pitch * M_PI / 180;
    return projection == ProjectionSpherical ? image->m_FocalLength * angle : image->m_FocalLength * std::tan(angle);
}

// Lowers one edge of the band a row at a time until the corner at that end lies within the valid
// pixels of the end image: rows scanned from `from` by `step`, each giving its edge point.
template <typename EdgeAt>
double Scan(double extent, int from, int to, int step, EdgeAt edgeAt)
{
    for (int k = from; k != to; k += step)
    {
        double height, along;
        edgeAt(k, &height, &along);
        if (height > extent)
            continue;
        if (along <= 0)
            break;
        extent = height - 1;
    }
    return extent;
}
} // namespace

ocCropRect* ocCropImage::DefaultPanoramaCropRect(ocPanoramaImage* panorama, CropRectStyle style)
{
    const double f = m_SourceFocalLength, widest = f * CropViewLimit;
    const bool closed = panorama->GetConnectEnds();
    const int Wp = panorama->m_Width, Hp = panorama->m_Height;
    auto make = [&](ocCropRect* rect) {
        rect->m_FixedHorizon = true;
        rect->m_FixedWidth = closed;
        return rect;
    };
    auto fallback = [&] {
        return make(Wp > 99 && Hp > 99 ? new ocCropRect(style, 25, 25, Wp - 25, Hp - 25)
                                       : new ocCropRect(style, 0, 0, Wp, Hp));
    };
    std::vector<ocAlignableImage*> images;
    if (ListOfImages* sources = panorama->GetSourceImages())
        for (wxListOfImagesNode* node = sources->GetFirst(); node; node = node->GetNext())
            if (ocAlignableImage* image = dynamic_cast<ocAlignableImage*>(node->GetData()))
                images.push_back(image);
    if (images.empty())
        return fallback();
    const PanoramaEdges e = Edges(panorama, images);
    const Vector2 firstCentre(e.p1.x + e.a, e.p1.y + e.b), lastCentre(e.p2.x + e.a, e.p2.y + e.b);
    Vector2 L, R;
    const StitchingMethod method = panorama->m_StitchingMethod;
    if (method == StitchAutomatic)
    {
        // The horizon runs through the middles of the end photographs' outer edges, or through
        // the end photographs' centres round a full circle. The band is fitted to the photographs
        // themselves: their edges between the corners, the photographs between the ends and the
        // curves of the warps all bound it.
        L = closed ? firstCentre : e.ML;
        R = closed ? lastCentre : e.MR;
        if (L == R)
            return fallback();
        const Vector2 d = (R - L) / Length(R - L);
        const ocCropFit::Reach reach(panorama, images, L, d);
        const ocCropFit::Band band = closed ? reach.Between(0, Length(R - L)) : reach.Largest();
        if (band.IsEmpty())
            return fallback();
        R = L + band.end * d;
        L = L + band.start * d;
        if (style == CropRectPerspective && Length(R - L) > widest)
        {
            const double cut = (Length(R - L) - widest) / 2;
            L = L + cut * d;
            R = R - cut * d;
        }
        return make(new ocCropRect(style, L, R, band.above, band.below));
    }
    if (method == StitchManualDocument)
        L = Vector2(0, Hp / 2.0), R = Vector2(Wp, Hp / 2.0);
    else
    {
        const Vector2 C1 = e.first->ToWarped(Vector2(0, 0)), C2 = e.last->ToWarped(Vector2(0, 0));
        L = firstCentre + C1 + Vector2(0, PitchOffset(e.first, panorama->m_Projection));
        R = lastCentre + C2 + Vector2(0, PitchOffset(e.last, panorama->m_Projection));
    }
    if (L == R)
        return fallback();
    const Vector2 d = (R - L) / Length(R - L), n(-d.y, d.x);

    // The band keeps inside every warped photograph and above and below every seam's ends.
    double above = 0, below = 0;
    for (size_t i = 0; i < images.size(); ++i)
    {
        ocAlignableImage* image = images[i];
        const ocPoint q = panorama->GetPosition(image);
        const Vector2 c(q.x + image->m_Width / 2.0, q.y + image->m_Height / 2.0);
        const double h = (image->m_Source ? image->m_Source->m_Height : image->m_Height) / 2.0;
        Vector2 T = image->ToWarped(Vector2(0, -h)), B = image->ToWarped(Vector2(0, h));
        T.y = std::clamp(T.y, -e.b, e.b);
        B.y = std::clamp(B.y, -e.b, e.b);
        const double top = Dot(L - (c + T), n), bottom = Dot((c + B) - L, n);
        above = i == 0 ? top : std::min(above, top);
        below = i == 0 ? bottom : std::min(below, bottom);
        ocSeam* seam = i > 0 ? panorama->GetSeam(images[i - 1], image) : nullptr;
        if (!seam || seam->GetSize().height < 1)
            continue;
        const int r0 = seam->GetPosition().y, r1 = r0 + seam->GetSize().height - 1;
        const Vector2 P0((seam->GetLeftX(r0) + seam->GetRightX(r0)) / 2.0, r0 + 0.5);
        const Vector2 P1((seam->GetLeftX(r1) + seam->GetRightX(r1)) / 2.0, r1 + 0.5);
        above = std::min(above, Dot(L - P0, n));
        below = std::min(below, Dot(P1 - L, n));
    }
    if (!closed)
    {
        L = L - std::min({Dot(L - e.TL, d), Dot(L - e.ML, d), Dot(L - e.BL, d)}) * d;
        R = R + std::min({Dot(e.TR - R, d), Dot(e.MR - R, d), Dot(e.BR - R, d)}) * d;
        ocAlignableImage* F = e.first;
        ocAlignableImage* Z = e.last;
        auto leftEdge = [&](int k) { return Vector2(e.p1.x + F->GetLeftX(k), e.p1.y + k + 0.5); };
        auto rightEdge = [&](int k) { return Vector2(e.p2.x + Z->GetRightX(k), e.p2.y + k + 0.5); };
        const double upperLeft = Scan(above, 0, F->m_Height, 1, [&](int k, double* height, double* along) {
            const Vector2 P = leftEdge(k);
            *height = Dot(L - P, n), *along = Dot(P - L, d);
        });
        const double lowerLeft = Scan(below, F->m_Height - 1, -1, -1, [&](int k, double* height, double* along) {
            const Vector2 P = leftEdge(k);
            *height = Dot(P - L, n), *along = Dot(P - L, d);
        });
        const double upperRight = Scan(above, 0, Z->m_Height, 1, [&](int k, double* height, double* along) {
            const Vector2 P = rightEdge(k);
            *height = Dot(R - P, n), *along = Dot(R - P, d);
        });
        const double lowerRight = Scan(below, Z->m_Height - 1, -1, -1, [&](int k, double* height, double* along) {
            const Vector2 P = rightEdge(k);
            *height = Dot(P - R, n), *along = Dot(R - P, d);
        });
        above = std::min(upperLeft, upperRight);
        below = std::min(lowerLeft, lowerRight);
    }
    return make(new ocCropRect(style, L, R, above, below));
}
