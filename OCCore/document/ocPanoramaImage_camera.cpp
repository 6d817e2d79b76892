// Changing the lens and placement values of a stitched panorama: focal length, barrel and falloff
// correction, one wrapper's pitch, roll and offset, and the common alignment frame.
#include "document/ocPanoramaImage.h"

#include "align/ocAlignImage.h"
#include "align/ocAlignableFlatSourceImage.h"
#include "decorations/ocSeam.h"
#include "decorations/ocWindow.h"
#include "document/ocCameraSolver.h"
#include "document/ocHint.h"
#include "document/ocPanoramaDoc.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>

namespace
{
// A not-a-number on either side counts as a difference.
bool ValueChanged(double a, double b)
{
    return !(a == b);
}

// The wrapper already holds the value (and it is a real one).
bool Holds(double value, double wanted)
{
    return value == wanted && std::isfinite(value);
}
} // namespace

void ocPanoramaImage::TellImage(ocImage* image)
{
    if (!m_Document)
        return;
    // The hint lives on the stack, so views may use it only during the call. The null sender means
    // no view is left out.
    ocHint hint(PanoramaHintImage, image);
    m_Document->UpdateAllViews(nullptr, &hint);
}

// To be called after the new lens value is stored. The offset is derived from it first, then the
// pixels and the saved file made with the old value are dropped, and the views are told last so
// that they repaint from the new state.
void ocPanoramaImage::LensChanged(ocAlignableImage* wrapper)
{
    wrapper->UpdateDelta(false);
    wrapper->InvalidateRaw();
    wrapper->InvalidateRaster();
    wrapper->ForgetSavedFile();
    TellImage(wrapper);
}

ocAlignImage* ocPanoramaImage::AlignViewOf(ocWindow* window)
{
    return window ? dynamic_cast<ocAlignImage*>(window->GetCurrentImage()) : nullptr;
}

void ocPanoramaImage::RefreshAlignView(ocWindow* window, bool resize)
{
    RefreshView(AlignViewOf(window), resize);
}

void ocPanoramaImage::RefreshView(ocAlignImage* view, bool resize)
{
    ocAlignableImage* a = view ? view->m_Left : nullptr;
    ocAlignableImage* b = view ? view->m_Right : nullptr;
    // Without a two-image view, or with one side of it missing, there is nothing to refresh.
    if (!a || !b)
        return;
    view->InvalidateRaw();
    view->InvalidateRaster();
    // Expects SetAlignableSize to have run already, since the sizes come from the common frame.
    // Two wrappers 800 wide and 600 high give a view of 1600 by 600.
    if (resize)
    {
        // The view shows the pair side by side in their common frame.
        view->SetWidthAndHeight(a->AlignableWidth() + b->AlignableWidth(), a->AlignableHeight());
        for (ocAlignableImage* image : {a, b})
            if (image->AlignableWidth() != image->m_Width || image->AlignableHeight() != image->m_Height)
                image->SetWidthAndHeight(image->AlignableWidth(), image->AlignableHeight());
    }
    TellImage(view);
    TellImage(a);
    TellImage(b);
}

void ocPanoramaImage::CameraSectionFromDocument()
{
    // The caller must have checked m_Document. SetFocalLength calls this after storing the new
    // film focal length, so the wizard settings receive that one.
    ocPanoramaDoc* d = m_Document;
    m_WizSettings.m_CameraFormat = d->m_CameraFormat;
    m_WizSettings.m_CameraManufacturer = d->m_CameraManufacturer;
    m_WizSettings.m_CameraModel = d->m_CameraModel;
    m_WizSettings.m_FilmHeight = d->m_FilmHeight;
    m_WizSettings.m_FilmWidth = d->m_FilmWidth;
    m_WizSettings.m_FocalLength = d->m_FocalLength;
    m_WizSettings.m_FocalLengthConverter = d->m_FocalLengthConverter;
    m_WizSettings.m_FocalLengthFactor = d->m_FocalLengthFactor;
    m_WizSettings.m_FocalLengthConfidence = d->m_FocalLengthConfidence;
}

// The update argument sets how far the value goes: UpdatePanorama stores it here alone,
// UpdateWrappers also changes the wrappers and their frame, and UpdateDocument further writes the
// film focal length to the document. SetBarrelAmount and SetFalloffCorrection follow the same
// three steps.
void ocPanoramaImage::SetFocalLength(double focalLength, Update update, ocWindow* window)
{
    // Compared before the assignment below, which would make the two values equal.
    bool changed = ValueChanged(focalLength, m_FocalLength);
    if (!std::isfinite(focalLength))
        return;
    m_FocalLength = focalLength;
    if (update == UpdatePanorama)
        return;
    // The focal length on the film, through the lens converter the photographs were taken with.
    double film = 0.0;
    // Stays false without wrappers. Then film is still 0.0 and must not replace the document's
    // focal length.
    bool haveScale = false;
    for (ocAlignableImage* wrapper : Wrappers())
    {
        film = ocCameraSolver::FilmFocalLength(wrapper, focalLength);
        haveScale = true;
        // A wrapper that already holds the value keeps its offset and its rendered pixels, which
        // spares a needless new warp.
        if (Holds(wrapper->m_FocalLength, focalLength))
            continue;
        wrapper->m_FocalLength = focalLength;
        LensChanged(wrapper);
        changed = true;
    }
    if (changed)
    {
        SetAlignableSize();
        RefreshAlignView(window, true);
    }
    if (update != UpdateDocument || !m_Document)
        return;
    // The document can be out of step even when no wrapper changed, so its own value is compared
    // too; it is marked modified only on a real difference.
    if (haveScale && (changed || ValueChanged(film, m_Document->m_FocalLength)))
    {
        m_Document->m_FocalLength = film;
        m_Document->Modify(true);
    }
    CameraSectionFromDocument();
}

void ocPanoramaImage::SetBarrelAmount(double amount, Update update, ocWindow* window)
{
    bool changed = ValueChanged(amount, m_BarrelAmount);
    if (!std::isfinite(amount))
        return;
    m_BarrelAmount = amount;
    if (update == UpdatePanorama)
        return;
    for (ocAlignableImage* wrapper : Wrappers())
    {
        if (Holds(wrapper->m_BarrelAmount, amount))
            continue;
        wrapper->m_BarrelAmount = amount;
        LensChanged(wrapper);
        changed = true;
    }
    if (changed)
    {
        // The frame follows the warped extent, which barrel correction alters, and the view is
        // refreshed afterwards because it takes its size from that frame.
        SetAlignableSize();
        RefreshAlignView(window, true);
    }
    // The barrel amount goes to the document as it is, with no conversion such as the focal length
    // needs.
    if (update == UpdateDocument && m_Document && (changed || ValueChanged(amount, m_Document->m_BarrelAmount)))
    {
        m_Document->m_BarrelAmount = amount;
        m_Document->Modify(true);
    }
}

void ocPanoramaImage::SetFalloffCorrection(double amount, double size, Update update, ocWindow* window)
{
    bool changed = ValueChanged(amount, m_FalloffAmount) || ValueChanged(size, m_FalloffSize);
    // The two values are taken together or not at all: one that is not finite leaves both fields
    // unchanged.
    if (!std::isfinite(amount) || !std::isfinite(size))
        return;
    m_FalloffAmount = amount;
    m_FalloffSize = size;
    if (update == UpdatePanorama)
        return;
    // Falloff changes brightness only: offsets and frames stay.
    for (ocAlignableImage* wrapper : Wrappers())
    {
        if (Holds(wrapper->m_FalloffAmount, amount) && Holds(wrapper->m_FalloffSize, size))
            continue;
        wrapper->m_FalloffAmount = amount;
        wrapper->m_FalloffSize = size;
        wrapper->InvalidateRaw();
        wrapper->InvalidateRaster();
        wrapper->ForgetSavedFile();
        changed = true;
    }
    if (changed)
        RefreshAlignView(window, false);
    if (update == UpdateDocument && m_Document &&
        (changed || ValueChanged(amount, m_Document->m_FalloffAmount) || ValueChanged(size, m_Document->m_FalloffSize)))
    {
        m_Document->m_FalloffAmount = amount;
        m_Document->m_FalloffSize = size;
        m_Document->Modify(true);
    }
}

// Pitch and roll share this code; the member pointer says which angle to set. A null wrapper, a
// value that is not finite or one already held returns early, without marking the document
// modified.
void ocPanoramaImage::SetTilt(ocAlignableImage* wrapper, double ocAlignableImage::*angle, double value, bool modify,
                              ocWindow* window)
{
    if (!wrapper || !std::isfinite(value) || Holds(wrapper->*angle, value))
        return;
    wrapper->*angle = value;
    // The offsets of every pair follow the changed lens of one image.
    for (ocAlignableImage* w : Wrappers())
        LensChanged(w);
    // Runs after the angle is stored, since the frame is measured with each wrapper's present
    // pitch and roll.
    SetAlignableSize();
    RefreshAlignView(window, true);
    if (modify && m_Document)
        m_Document->Modify(true);
}

void ocPanoramaImage::SetPitch(ocAlignableImage* wrapper, double pitch, bool modify, ocWindow* window)
{
    SetTilt(wrapper, &ocAlignableImage::m_Pitch, pitch, modify, window);
}

void ocPanoramaImage::SetRoll(ocAlignableImage* wrapper, double roll, bool modify, ocWindow* window)
{
    SetTilt(wrapper, &ocAlignableImage::m_Roll, roll, modify, window);
}

void ocPanoramaImage::SetDelta(ocAlignableImage* reference, ocAlignableImage* wrapper, int dx, int dy,
                               bool updateExposure)
{
    if (!wrapper)
        return;
    ocSeam* seam = GetSeam(reference, wrapper);
    // The change, not the new offset, is what the later seams move by. Going from (700, 5) to
    // (710, 3) gives 10 and -2.
    const int ddx = dx - wrapper->m_DeltaX, ddy = dy - wrapper->m_DeltaY;
    if (ddx == 0 && ddy == 0)
        return;
    wrapper->m_DeltaX = dx;
    wrapper->m_DeltaY = dy;
    if (reference)
    {
        // The same rule as in AfterRead: an offset of (710, 3) puts the shared midpoint at (355,
        // 1.5) from the reference's centre and (-355, -1.5) from the wrapper's. Multiplying by 0.5
        // keeps the halves that an integer division would lose.
        wrapper->m_ReferenceMidpoint = reference->ToSource(Vector2(dx * 0.5, dy * 0.5));
        wrapper->m_SourceMidpoint = wrapper->ToSource(Vector2(-dx * 0.5, -dy * 0.5));
        if (updateExposure)
        {
            // The old ratio was measured over the previous overlap, so it is cleared before
            // measuring at the new offset.
            wrapper->m_ExposureRatio = ocAlignableImage::kUnmeasured;
            wrapper->ComputeExposureRatio(dx, dy);
        }
    }
    if (seam)
    {
        // This pair's seam was laid for the old overlap. It is taken off the decoration list
        // before deletion, so the list does not keep a dangling pointer, and clearing m_SeamsValid
        // makes the wrappers' links to their seams due again.
        RemoveDecoration(seam);
        delete seam;
        m_SeamsValid = false;
    }
    // The later images move with this one, and so do their seams.
    const std::vector<ocAlignableImage*> wrappers = Wrappers();
    auto at = std::find(wrappers.begin(), wrappers.end(), wrapper);
    // Starts with the pair to the right of the moved wrapper. With A, B, C and D listed and B
    // moved, the seams B-C and C-D shift, while A-B was removed above. A wrapper that is not
    // listed shifts nothing.
    for (; at != wrappers.end() && at + 1 != wrappers.end(); ++at)
        if (ocSeam* later = GetSeam(*at, *(at + 1)))
        {
            const ocPoint p = later->GetPosition();
            later->SetPosition(ocPoint(p.x + ddx, p.y + ddy));
        }
}

void ocPanoramaImage::SetAlignableSize()
{
    const std::vector<ocAlignableImage*> wrappers = Wrappers();
    if (m_FilmPlane != FilmPlaneFlat)
    {
        // Only the flat film plane uses a measured common frame; for the other kind the two fields
        // are set to 0.
        for (ocAlignableImage* wrapper : wrappers)
        {
            wrapper->m_AlignableWidth = 0;
            wrapper->m_AlignableHeight = 0;
        }
        return;
    }
    const double f = m_FocalLength;
    // Bounds on the warped coordinates, ten percent beyond half a turn sideways and, unless the
    // projection is spherical, beyond 70 degrees up or down. For a focal length of 1000 pixels
    // they are about 3456 and 3022. Without them, a point near the edge of the projection could
    // make the frame enormous.
    const double limitX = 1.1 * M_PI * f;
    const double limitY = m_Projection == ProjectionSpherical ? 1.1 * M_PI * f : 1.1 * std::tan(70 * M_PI / 180) * f;
    // Half sizes, so the frame is at least 20 by 20 pixels even if no point counts.
    double hw = 10.0, hh = 10.0;
    for (ocAlignableImage* wrapper : wrappers)
    {
        wxLogDebug("Pitch %.1lf roll %.1lf\n", wrapper->m_Pitch, wrapper->m_Roll);
        auto warp = [&](Vector2 p) {
            return wrapper->ToWarped(p, wrapper->m_Pitch, wrapper->m_Roll, wrapper->m_FocalLength,
                                     wrapper->m_BarrelAmount, false);
        };
        // Pitch and roll can move the warped centre away from the origin, so extents are measured
        // from where it lands.
        const Vector2 c = warp(Vector2(0, 0));
        const double w = wrapper->m_Source ? wrapper->m_Source->m_Width : wrapper->m_Width;
        const double h = wrapper->m_Source ? wrapper->m_Source->m_Height : wrapper->m_Height;
        // Edge midpoints are tested along with the corners, because warping bends straight edges
        // and a midpoint may then reach further out than the corners.
        const Vector2 points[8] = {Vector2(-w / 2, -h / 2), Vector2(0, -h / 2), Vector2(w / 2, -h / 2),
                                   Vector2(-w / 2, 0),      Vector2(w / 2, 0),  Vector2(-w / 2, h / 2),
                                   Vector2(0, h / 2),       Vector2(w / 2, h / 2)};
        for (const Vector2& p : points)
        {
            Vector2 q = warp(p);
            wxLogDebug("%8.1lf %8.1lf   -->   %8.1lf %8.1lf\n", p.x, p.y, q.x, q.y);
            q.x = std::clamp(q.x, -limitX, limitX);
            q.y = std::clamp(q.y, -limitY, limitY);
            const Vector2 d(q.x - c.x, q.y - c.y);
            // A point that warped across the centre says nothing about the extent.
            if ((p.y < 0 && d.y > 0) || (p.y > 0 && d.y < 0))
                continue;
            // The maxima run over all wrappers, which gives one frame for the whole panorama. A
            // not-a-number distance loses the comparison inside std::max and leaves the maximum as
            // it was.
            hw = std::max(hw, std::fabs(d.x));
            hh = std::max(hh, std::fabs(d.y));
        }
    }
    for (ocAlignableImage* wrapper : wrappers)
    {
        // The half size is doubled about the centre and rounded up so that no part is cut off:
        // 612.3 becomes 1225.
        wrapper->m_AlignableWidth = static_cast<int>(std::ceil(2 * hw));
        wrapper->m_AlignableHeight = static_cast<int>(std::ceil(2 * hh));
    }
}
