// What the transition between a pair shares with the layers of the layered export: the columns a
// panorama row's transition covers, and the fine-tune displacement that morphs the two images
// towards each other across it.
#include "align/ocAlignableFullFilterImage.h"

#include "align/Voronoi.h"
#include "decorations/ocSeam.h"

#include <algorithm>
#include <cmath>

ocAlignableFullFilterImage::BlendSpan ocAlignableFullFilterImage::Span(int r, int x, int y, ocSeam* before,
                                                                       ocSeam* left, ocSeam* right)
{
    BlendSpan s;
    s.a = left->GetLeftX(r) - x;
    s.b = left->GetRightX(r) - x;
    // From the middle of the reference (or where this image's picture starts) to the middle of
    // this image (or where the reference's picture ends).
    s.lo = std::max(m_Reference->m_Width / 2 - m_DeltaX, GetLeftX(r - y));
    s.hi = std::min(m_Width / 2, m_Reference->GetRightX(r - y + m_DeltaY) - m_DeltaX);
    if (before)
        s.lo = std::max(s.lo, before->GetRightX(r) - x);
    if (right)
        s.hi = std::min(s.hi, right->GetLeftX(r) - x);
    s.lo = std::min(s.lo, s.a);
    s.hi = std::max(s.hi, s.b);
    return s;
}

Vector2 ocAlignableFullFilterImage::MeshDisplacement(double X, double Y)
{
    const int n = mesh ? mesh->ntriangles : 0;
    if (n == 0)
        return Vector2();
    int t = lastTriangle >= 0 && lastTriangle < n ? lastTriangle : 0;
    for (int tried = 0; tried < n; ++tried, t = (t + 1) % n)
    {
        const Voronoi_Triangle& triangle = mesh->triangles[t];
        if (Y >= triangle.ymin && Y <= triangle.ymax && X >= triangle.xmin && X <= triangle.xmax &&
            triangle.Contains(X, Y))
        {
            lastTriangle = t;
            const Vector2 shift = triangle.ShiftAt(X, Y);
            // Nearly collinear corners leave no usable interpolation.
            if (!std::isfinite(shift.x) || !std::isfinite(shift.y))
                return Vector2();
            return Vector2(-shift.x, -shift.y);
        }
    }
    lastTriangle = (t + n - 1) % n;
    return Vector2();
}

bool ocAlignableFullFilterImage::GetLayerPixelFor(double px, double py, int x, int y, int col, int row,
                                                  double weight, int flags)
{
    ocAlignableFullFilterImage* next = dynamic_cast<ocAlignableFullFilterImage*>(m_Next);
    if (!mesh && m_Reference && !m_Reference->m_Decorations.IsEmpty())
        FineTuneFromDecorations();
    if (next && !next->mesh && !m_Decorations.IsEmpty())
        next->FineTuneFromDecorations();

    // Which pair's transition holds the point: the owner of the mesh, this image's share of the
    // displacement and the mesh point in the owner's reference.
    ocAlignableFullFilterImage* owner = nullptr;
    double share = 0;
    Vector2 meshPoint;
    if (m_Reference && m_LeftSeam)
    {
        const BlendSpan s = Span(row, x, y, m_Reference->m_LeftSeam, m_LeftSeam, m_RightSeam);
        const double lo = s.lo + x, hi = s.hi + x;
        if (px < hi)
        {
            const double t = hi > lo ? (px - lo) / (hi - lo) : -1;
            owner = this;
            share = t < 0 ? -1 : t > 1 ? 0 : -(1 - t);
            meshPoint = Vector2(px - x + m_DeltaX, py - y + m_DeltaY);
        }
    }
    if (next && m_RightSeam)
    {
        const int xN = x + next->m_DeltaX, yN = y + next->m_DeltaY;
        const BlendSpan s = next->Span(row, xN, yN, m_LeftSeam, m_RightSeam, next->m_RightSeam);
        const double lo = s.lo + xN, hi = s.hi + xN;
        if (lo < px)
        {
            owner = next;
            share = hi > lo ? std::clamp((px - lo) / (hi - lo), 0.0, 1.0) : 1;
            meshPoint = Vector2(px - x, py - y);
        }
    }
    if (!owner || !owner->mesh)
        return ocAlignableImage::GetLayerPixelFor(px, py, x, y, col, row, weight, flags);
    const Vector2 v = owner->MeshDisplacement(meshPoint.x, meshPoint.y);
    return PutLayerSample(px + share * v.x - x, py + share * v.y - y, col, row, weight, flags);
}
