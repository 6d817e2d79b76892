// What an alignable image does with the stitching points that tie it to its reference: makes and
// completes them where the user presses in a pane of the pair's view, and turns them into its
// integer offset, keeping the overlap's centre in both photographs so that a later lens change
// can place the pair again where the user left it.
#include "align/ocAlignableImage.h"

#include "decorations/ocPairView.h"
#include "decorations/ocStitchDecoration.h"
#include "decorations/ocWindow.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>

namespace
{
// Point ids '1' .. '9' then 'A' .. 'Z'; '0' is never given out.
const int kSlots = 36;

int SlotOf(int id)
{
    if (id >= '0' && id <= '9')
        return id - '0';
    if (id >= 'A' && id <= 'Z')
        return id - 'A' + 10;
    return -1;
}

unsigned char IdOf(int slot)
{
    return static_cast<unsigned char>(slot <= 9 ? '0' + slot : 'A' + slot - 10);
}

// The pair's view shown by the window that holds the pane, if that is what it shows.
ocPairView* PaneView(ocWindow* pane)
{
    wxWindow* parent = pane ? pane->GetParent() : nullptr;
    ocWindow* owner = dynamic_cast<ocWindow*>(parent ? parent->GetParent() : nullptr);
    return owner ? dynamic_cast<ocPairView*>(owner->GetCurrentImage()) : nullptr;
}

// The rows of an image that hold picture: the first and the last, both 0 when none does.
void PictureRows(ocAlignableImage* image, int height, int* first, int* last)
{
    *first = *last = 0;
    bool found = false;
    for (int row = 0; row < height; ++row)
        if (image->GetLeftX(row) < image->GetRightX(row))
        {
            if (!found)
                *first = row;
            *last = row;
            found = true;
        }
}
} // namespace

ocDecoration* ocAlignableImage::OnLButtonDown(ocWindow* window, wxMouseEvent&, ocPoint point)
{
    const Vector2 w(point.x - m_Width / 2.0, point.y - m_Height / 2.0);
    ocStitchDecoration* slots[kSlots] = {};
    ListOfDecorations* list = window ? window->GetDecorationList() : nullptr;
    if (list)
        for (auto* node = list->GetFirst(); node; node = node->GetNext())
        {
            ocStitchDecoration* s = dynamic_cast<ocStitchDecoration*>(node->GetData());
            const int slot = s ? SlotOf(s->GetId()) : -1;
            if (slot >= 0)
                slots[slot] = s;
        }

    for (int slot = 1; slot < kSlots; ++slot)
    {
        ocStitchDecoration* s = slots[slot];
        if (s)
        {
            const bool completesThis = s->GetThis() == this && !s->IsThisSpotDefined();
            if (!completesThis && !(s->GetThat() == this && !s->IsThatSpotDefined()))
                continue;
            if (completesThis)
                s->SetThisSpotWarped(w);
            else
                s->SetThatSpotWarped(w);
            s->SetSnap(true);
            // The end just placed is a change whether or not the snap moves it: the release
            // reports it, so that the other pane and the pair's list take the point whole.
            s->SetChanged(true);
            return s;
        }
        ocPairView* view = PaneView(window);
        if (!view)
            continue;
        ocAlignableImage* left = view->GetFirstImage();
        ocAlignableImage* right = view->GetSecondImage();
        ocStitchDecoration* made = new ocStitchDecoration(left, right);
        if (this == left)
            made->SetThisSpotWarped(w);
        else if (this == right)
            made->SetThatSpotWarped(w);
        made->SetId(IdOf(slot));
        made->SetChanged(true);
        wxLogDebug("Create %c %p\n", IdOf(slot), static_cast<void*>(made));
        return made;
    }
    return nullptr;
}

bool ocAlignableImage::UpdateDelta(bool useSpans)
{
    ocAlignableImage* reference = m_Reference;
    if (!reference)
        return false;

    Vector2 sum;
    int points = 0;
    for (auto* node = reference->m_Decorations.GetFirst(); node; node = node->GetNext())
    {
        ocStitchDecoration* s = dynamic_cast<ocStitchDecoration*>(node->GetData());
        if (!s || !s->IsDefined())
            continue;
        const Vector2 a = reference->ToWarped(s->GetThisSpotSource());
        const Vector2 c = ToWarped(s->GetThatSpotSource());
        sum = Vector2(sum.x + a.x - c.x, sum.y + a.y - c.y);
        ++points;
    }
    int dx, dy;
    if (points > 0)
    {
        dx = static_cast<int>(std::nearbyint(sum.x / points));
        dy = static_cast<int>(std::nearbyint(sum.y / points));
    }
    else
    {
        if (m_ReferenceMidpoint == Vector2() && m_SourceMidpoint == Vector2())
            return false;
        const Vector2 r = reference->ToWarped(m_ReferenceMidpoint), s = ToWarped(m_SourceMidpoint);
        dx = static_cast<int>(std::nearbyint(r.x - s.x));
        dy = static_cast<int>(std::nearbyint(r.y - s.y));
    }

    const int refWidth = reference->AlignableWidth(), refHeight = reference->AlignableHeight();
    if (useSpans)
    {
        // The pictures must share at least one column in some row.
        int firstRef, lastRef, firstOwn, lastOwn;
        PictureRows(reference, refHeight, &firstRef, &lastRef);
        PictureRows(this, AlignableHeight(), &firstOwn, &lastOwn);
        if (dy > 0 && dy + firstOwn >= lastRef)
            dy = lastRef - firstOwn - 1;
        if (dy < 0 && dy + lastOwn <= firstRef)
            dy = firstRef - lastOwn + 1;
        int gap = dx;
        for (int r = std::max(dy, 0); r < refHeight + std::min(dy, 0); ++r)
            gap = std::min(gap, dx + GetLeftX(r - dy) - reference->GetRightX(r));
        if (gap >= 0)
            dx -= gap + 1;
    }
    dx = dx <= 0 ? 1 : std::min(dx, refWidth - 1);
    dy = dy <= -refHeight ? 1 - refHeight : std::min(dy, refHeight - 1);

    if (dx == m_DeltaX && dy == m_DeltaY)
        return false;
    m_DeltaX = dx;
    m_DeltaY = dy;
    if (points > 0)
    {
        m_ReferenceMidpoint = reference->ToSource(Vector2(dx * 0.5, dy * 0.5));
        m_SourceMidpoint = ToSource(Vector2(-dx * 0.5, -dy * 0.5));
    }
    return true;
}
