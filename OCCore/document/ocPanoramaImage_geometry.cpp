// Where the wrappers sit in the panorama, where neighbours overlap, how they are linked to their
// seams, and the panorama's fields of view.
#include "document/ocPanoramaImage.h"

#include "align/ocAlignableImage.h"
#include "decorations/ocSeam.h"

#include <algorithm>
#include <cmath>

namespace
{
const double kPi = 3.14159265358979323846;
}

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

ocSeam* ocPanoramaImage::GetSeam(ocAlignableImage* left, ocAlignableImage* right)
{
    for (ocDecoration* decoration : m_Decorations)
        if (ocSeam* seam = dynamic_cast<ocSeam*>(decoration))
            if (seam->GetLeftImage() == left && seam->GetRightImage() == right)
                return seam;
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

void ocPanoramaImage::ComputeFOV()
{
    const std::vector<ocAlignableImage*> wrappers = Wrappers();
    const double W = m_Width, H = m_Height;
    double hfov = 0.0;
    if (!wrappers.empty() && m_FilmPlane == FilmPlaneSwing)
    {
        ocAlignableImage* F = wrappers.front();
        // The repeat of the first photograph lies one turn from it.
        const double turn = m_ConnectEnds ? W - F->m_Width : F->m_Width;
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
                const double pitch = K->m_Pitch * kPi / 180;
                const double lift =
                    m_Projection == ProjectionSpherical ? K->m_FocalLength * pitch : K->m_FocalLength * std::tan(pitch);
                return p.y + F->AlignableHeight() * 0.5 + K->ToWarped(Vector2(0, 0)).y + lift;
            };
            above = (horizon(F, pF) + horizon(G, pG)) * 0.5;
        }
        const double below = H - above;
        if (m_ConnectEnds)
            hfov = pG.x > pF.x ? W * 360.0 / (pG.x - pF.x) : 0.0;
        else if (m_FocalLength > 0)
            hfov = W * 360.0 / (2 * kPi * m_FocalLength);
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
