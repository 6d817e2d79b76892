// The shift of a fine-tune rectangle as two points in the photographs: the rectangle's centre moved
// back by half the shift in the reference, and on by half the shift in this image. Stored in source
// coordinates, they keep the rectangle on the same detail when the lens values of the pair change.
#include "align/ocAlignableImage.h"

#include "align/ocAlignRect.h"

#include <cmath>

namespace
{
double Rint(double v)
{
    return std::nearbyint(v);
}

// Grows `size` by one when its parity does not let it be centred on `centre` (a whole number or a
// half).
int FitParity(int size, double centre)
{
    const bool whole = centre == std::floor(centre);
    return (size % 2 == 0) == whole ? size : size + 1;
}

// Shrinks the span of `size` around `centre` symmetrically into [low, high]; its size afterwards.
int KeepWithin(int size, double centre, int low, int high)
{
    const int start = static_cast<int>(Rint(centre - size / 2.0));
    if (start < low)
        size -= 2 * (low - start);
    const int end = static_cast<int>(Rint(centre + size / 2.0));
    if (end > high)
        size -= 2 * (end - high);
    return size;
}
} // namespace

void ocAlignableImage::SetVector(ocDecoration* decoration, ocPoint v)
{
    ocAlignRect* rect = dynamic_cast<ocAlignRect*>(decoration);
    if (!rect || !m_Reference)
        return;
    const ocRect r = rect->GetRect();
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    rect->m_Vector = v;
    rect->m_ReferencePoint = m_Reference->ToSource(
        Vector2(cx - m_Reference->m_Width / 2.0 - v.x / 2.0, cy - m_Reference->m_Height / 2.0 - v.y / 2.0));
    rect->m_SourcePoint = ToSource(
        Vector2(cx - (m_Width / 2.0 + m_DeltaX) + v.x / 2.0, cy - (m_Height / 2.0 + m_DeltaY) + v.y / 2.0));
}

bool ocAlignableImage::UpdateVector(ocDecoration* decoration)
{
    ocAlignRect* rect = dynamic_cast<ocAlignRect*>(decoration);
    if (!rect || !m_Reference)
        return true;
    const ocRect r = rect->GetRect();
    int w = r.right - r.left, h = r.bottom - r.top;
    const Vector2 a = m_Reference->ToWarped(rect->m_ReferencePoint);
    const Vector2 b = ToWarped(rect->m_SourcePoint);
    const double ax = m_Reference->m_Width / 2.0 + a.x, ay = m_Reference->m_Height / 2.0 + a.y;
    const double bx = m_Width / 2.0 + m_DeltaX + b.x, by = m_Height / 2.0 + m_DeltaY + b.y;
    const double cx = Rint(ax + bx) / 2, cy = Rint(ay + by) / 2;
    const ocPoint vector(static_cast<int>(Rint(bx - ax)), static_cast<int>(Rint(by - ay)));

    w = KeepWithin(FitParity(w, cx), cx, m_DeltaX, m_Reference->m_Width);
    if (w <= 0)
        return false;
    h = KeepWithin(FitParity(h, cy), cy, std::max(m_DeltaY, 0), std::min(m_Reference->m_Height, m_DeltaY + m_Height));
    if (h <= 0)
        return false;
    const int x0 = static_cast<int>(Rint(cx - w / 2.0)), y0 = static_cast<int>(Rint(cy - h / 2.0));
    rect->SetPosition(ocPoint(x0, y0));
    rect->SetSize(ocSize(static_cast<int>(Rint(cx + w / 2.0)) - x0, static_cast<int>(Rint(cy + h / 2.0)) - y0));
    rect->m_Vector = vector;
    return true;
}
