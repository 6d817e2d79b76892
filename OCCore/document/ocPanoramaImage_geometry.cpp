// Where the wrappers sit in the panorama, where neighbours overlap, how they are linked to their
// seams, and the panorama's fields of view.
#include "document/ocPanoramaImage.h"

#include "align/ocAlignableImage.h"
#include "decorations/ocSeam.h"
#include "document/ocPanoramaDoc.h"
#include "services/CoreGlobals.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>

ocPoint ocPanoramaImage::GetPosition(ocAlignableImage* wrapper)
{
    ocPoint position(0, 0);
    for (ocAlignableImage* w : Wrappers())
    {
        position = position + ocPoint(w->m_DeltaX, w->m_DeltaY);
        if (w == wrapper)
            return position;
    }
    return ocPoint(0, 0);
}

ocRect ocPanoramaImage::GetOverlap(ocAlignableImage* reference, ocAlignableImage* wrapper)
{
    if (!wrapper || !reference || wrapper->m_Reference != reference || !m_Sources.Find(wrapper))
        return ocRect(0, 0, 0, 0);
    const ocPoint p = GetPosition(reference);
    const int left = p.x + std::max(wrapper->m_DeltaX, 0);
    const int top = p.y + std::max(wrapper->m_DeltaY, 0);
    return ocRect(left, left + wrapper->OverlapWidth(), top, top + wrapper->OverlapHeight());
}

// A pair whose image lies left of its reference has its seam stored the other way round.
ocSeam* ocPanoramaImage::GetSeam(ocAlignableImage* left, ocAlignableImage* right)
{
    for (ocDecoration* decoration : m_Decorations)
        if (ocSeam* seam = dynamic_cast<ocSeam*>(decoration))
        {
            const ocImage *a = seam->GetLeftImage(), *b = seam->GetRightImage();
            if ((a == left && b == right) || (a == right && b == left))
                return seam;
        }
    return nullptr;
}

void ocPanoramaImage::MakeSeamsValid()
{
    const std::vector<ocAlignableImage*> wrappers = Wrappers();
    if (!wrappers.empty())
    {
        wrappers.front()->m_LeftSeam = nullptr;
        for (size_t i = 1; i < wrappers.size(); ++i)
        {
            ocSeam* seam = GetSeam(wrappers[i - 1], wrappers[i]);
            wrappers[i - 1]->m_RightSeam = seam;
            wrappers[i - 1]->m_Next = wrappers[i];
            wrappers[i]->m_LeftSeam = seam;
        }
        wrappers.back()->m_RightSeam = nullptr;
        wrappers.back()->m_Next = nullptr;
    }
    m_SeamsValid = true;
}

double ocPanoramaImage::TurnColumns(const std::vector<ocAlignableImage*>& wrappers, double width)
{
    // The repeat of the first photograph lies one turn from it.
    if (m_FilmPlane == FilmPlaneSwing)
        return width - wrappers.front()->m_Width;
    return GetPosition(wrappers.back()).x - GetPosition(wrappers.front()).x;
}

namespace
{
// The most the pair that closes a ring may disagree: the two pictures' detail there is more alike
// than unlike. Neighbours that show the same scene stay well below it, however the camera was
// held; photographs of unrelated parts of a scene come out near 1.
const double kClosingDisagreement = 0.5;
} // namespace

bool ocPanoramaImage::ClosesTheCircle(double closing)
{
    const std::vector<ocAlignableImage*> wrappers = Wrappers();
    if (!m_ConnectEnds || wrappers.size() < 2)
        return true;
    // A flat projection holds no turn at all. A swing lens of unknown field of view leaves
    // nothing to tell a ring from a row whose ends happen to look alike.
    if (m_FilmPlane == FilmPlaneSwing ? wrappers.front()->m_HFov <= 0
                                      : m_Projection != ProjectionSpherical && m_Projection != ProjectionCylindrical)
        return false;
    // Correlation joins the last photograph to the first whatever they show: only where the two
    // show the same scene does the set go round.
    if (closing < 0 || closing > kClosingDisagreement)
        return false;
    const ocSize size = LaidOutSize(wrappers);
    const double turn = TurnColumns(wrappers, size.width);
    if (turn <= 0)
        return false;
    // A spherical panorama's rows are degrees as its columns are; a cylinder's height never
    // reaches half a turn.
    return m_Projection != ProjectionSpherical || size.height * 360.0 / turn <= 180;
}

void ocPanoramaImage::ComputeFOV()
{
    const std::vector<ocAlignableImage*> wrappers = Wrappers();
    const double W = m_Width, H = m_Height;
    double hfov = 0.0;
    if (!wrappers.empty() && m_FilmPlane == FilmPlaneSwing)
    {
        ocAlignableImage* F = wrappers.front();
        const double turn = m_ConnectEnds ? TurnColumns(wrappers, W) : F->m_Width;
        if (turn > 0)
            hfov = m_ConnectEnds ? W * 360.0 / turn : W * F->m_HFov / turn;
        m_VFovAbove = m_VFovBelow = VFOVfromHFOV(hfov, m_Projection, F->m_Height * 0.5);
    }
    else if (!wrappers.empty())
    {
        ocAlignableImage* F = wrappers.front();
        ocAlignableImage* G = wrappers.back();
        const ocPoint pF = GetPosition(F), pG = GetPosition(G);
        double above = H * 0.5;
        if (m_StitchingMethod != StitchAutomatic)
        {
            // The horizon lies where each end image's optical axis, lifted by its pitch, meets it.
            auto horizon = [&](ocAlignableImage* K, const ocPoint& p) {
                const double pitch = K->m_Pitch * M_PI / 180;
                const double lift =
                    m_Projection == ProjectionSpherical ? K->m_FocalLength * pitch : K->m_FocalLength * std::tan(pitch);
                return p.y + F->AlignableHeight() * 0.5 + K->ToWarped(Vector2(0, 0)).y + lift;
            };
            above = (horizon(F, pF) + horizon(G, pG)) * 0.5;
        }
        const double below = H - above;
        if (m_ConnectEnds)
        {
            const double turn = TurnColumns(wrappers, W);
            hfov = turn > 0 ? W * 360.0 / turn : 0.0;
        }
        else if (m_FocalLength > 0)
            hfov = W * 360.0 / (2 * M_PI * m_FocalLength);
        m_VFovAbove = VFOVfromHFOV(hfov, m_Projection, above);
        m_VFovBelow = VFOVfromHFOV(hfov, m_Projection, below);
    }
    m_HFov = hfov;
    if (hfov == 0.0)
    {
        m_Projection = ProjectionFlat;
        m_ProjectionEditable = m_FovEditable = true;
    }
    else
    {
        m_ProjectionEditable = false;
        m_FovEditable = true;
    }
}

template <typename Pixel>
void ocPanoramaImage::RoutePixel(double x, double y, Pixel* pixel)
{
    // A not-a-number x falls through the bounds tests and finds no owner.
    if (!(x < 0 || x > m_Width || y < 0 || y > m_Height))
    {
        if (!m_SeamsValid)
            MakeSeamsValid();
        const int row = static_cast<int>(y);
        int X = 0, Y = 0;
        ocSeam* previousLeft = nullptr;
        // Walked over the list itself: this runs for every pixel of a high-quality image.
        for (ocImage* entry : m_Sources)
        {
            ocAlignableImage* c = static_cast<ocAlignableImage*>(entry);
            if (!c)
                continue;
            X += c->m_DeltaX;
            Y += c->m_DeltaY;
            double boundary = 1e8;
            if (ocAlignableImage* next = c->m_Next)
            {
                const int XN = X + next->m_DeltaX, YN = Y + next->m_DeltaY;
                double a = std::max(next->GetLeftX(row - YN), c->m_Width / 2 - next->m_DeltaX) + XN;
                if (c->m_LeftSeam)
                    a = std::max(a, double(c->m_LeftSeam->GetRightX(row)));
                boundary = c->m_RightSeam ? std::min(a, double(c->m_RightSeam->GetLeftX(row))) : a;
            }
            if (boundary >= x)
            {
                c->GetHighQPixelFor(x, y, pixel, X, Y, previousLeft, c->m_LeftSeam, c->m_RightSeam);
                return;
            }
            previousLeft = c->m_LeftSeam;
        }
    }
    Background(pixel);
}

void ocPanoramaImage::Background(unsigned short* pixel)
{
    const unsigned short b = (m_Document ? m_Document->m_Background16 : 0) | 1;
    pixel[0] = pixel[1] = pixel[2] = b;
}

void ocPanoramaImage::Background(unsigned char* pixel)
{
    pixel[0] = pixel[1] = pixel[2] = m_Document ? m_Document->m_Background8 : 0;
    pixel[3] = 1;
}

void ocPanoramaImage::GetHighQPixelAt(double x, double y, unsigned char* pixel)
{
    RoutePixel(x, y, pixel);
}

void ocPanoramaImage::GetHighQPixelAt(double x, double y, unsigned short* pixel)
{
    RoutePixel(x, y, pixel);
}

void ocPanoramaImage::GetLayerPixelAt(double x, double y, int column, int row, double weight, int flags)
{
    if (!(flags & 1) && (x < 0 || x > m_Width || y < 0 || y > m_Height))
        return;
    if (!m_SeamsValid)
        MakeSeamsValid();
    int X = 0, Y = 0;
    bool contributed = false;
    for (ocImage* entry : m_Sources)
    {
        ocAlignableImage* w = static_cast<ocAlignableImage*>(entry);
        if (!w)
            continue;
        X += w->m_DeltaX;
        Y += w->m_DeltaY;
        const double u = x - X, v = y - Y;
        if (!(u >= 0 && u <= w->m_Width && v >= 0 && v <= w->m_Height))
            continue;
        double share = weight;
        if (contributed && !(flags & 2))
        {
            const int r = static_cast<int>(std::floor(y));
            const int L = w->m_LeftSeam ? w->m_LeftSeam->GetLeftX(r) : 0;
            const int R = w->m_LeftSeam ? w->m_LeftSeam->GetRightX(r) : 0;
            if (L > x)
                share = 0.0;
            else if (x <= R && R > L)
                share = ((x - (L + R) / 2.0) / (R - L) + 0.5) * weight;
        }
        if (w->GetLayerPixelFor(x, y, X, Y, column, row, share, flags))
            contributed = true;
    }
}

ocImage* ocPanoramaImage::MakeLayers(int count)
{
    return MakeLayersFor(0, 0, m_Width, m_Height, this, count) ? this : nullptr;
}

void ocPanoramaImage::DrawAtWithScale(wxDC* dc, const wxRegion& region, OpaqueCMWorldRef* world, int x, int y,
                                      double scale, short flag)
{
    ocMultiSourceImage::DrawAtWithScale(dc, region, world, x, y, scale, flag);
    const std::vector<ocAlignableImage*> wrappers = Wrappers();
    if (!m_ConnectEnds || wrappers.empty() || !dc)
        return;
    // The half images at both ends repeat each other: hatch them.
    const int bottom = static_cast<int>(std::nearbyint(m_Height * scale + y));
    const int leftEnd = static_cast<int>(std::nearbyint((wrappers.front()->AlignableWidth() / 2) * scale + x));
    const int rightStart =
        static_cast<int>(std::nearbyint((m_Width - wrappers.back()->AlignableWidth() / 2) * scale + x));
    const int rightEnd = static_cast<int>(std::nearbyint(m_Width * scale + x));
    dc->SetPen(penInactive ? *penInactive : *wxGREY_PEN);
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    auto hatch = [&](int x0, int x1) {
        if (x1 <= x0 || bottom <= y)
            return;
        const int width = x1 - x0;
        // Lines rising to the right at 45 degrees, 20 pixels apart along the left edge.
        for (int start = y + 10; start - width < bottom + width; start += 20)
        {
            int sx = x0, sy = start;
            if (sy > bottom)
            {
                sx += sy - bottom;
                sy = bottom;
            }
            int ex = x0 + (start - y), ey = y;
            if (ex > x1)
            {
                ey = y + (ex - x1);
                ex = x1;
            }
            if (sx < x1 && sy >= ey)
                dc->DrawLine(sx, sy, ex, ey);
        }
    };
    hatch(x, leftEnd);
    hatch(rightStart, rightEnd);
}
