// What the panorama window does with a finished decoration edit: the image that owns the model
// hears of it, the histogram measures the preview rectangle again, and an edited seam either
// opens the overlap tool on its pair or is fitted back into the pair's overlap, copied into the
// panorama and, with automatic blending, reblended at once. Also the deletion of the selected
// decorations and the context menu.
#include "views/ocPanoramaWindow.h"

#include "views/ocHistogram.h"
#include "frame/ocFrame.h"

#include "align/ocAlignImage.h"
#include "align/ocAlignableImage.h"
#include "decorations/ocSeam.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/ocApp.h"

#include <wx/menu.h>

#include <algorithm>
#include <vector>

namespace
{
// The overlap tool keeps the task it shows.
const AlignTask kKeepTask = static_cast<AlignTask>(5);
}  // namespace

// First the image that owns the model hears of the edit, then the kind of decoration decides what
// follows. The preview rectangle leaves m_DecorationsDidChange alone; seams and other decorations
// set it.
void ocPanoramaWindow::OnDecorationChanged(ocDecoration* d)
{
    if (!m_CurrentImage)
        return;
    if (m_ResultImage)
        m_ResultImage->OnDecorationChanged(this, d);
    else if (!m_HotspotTool && ImageDecoratesItself())
        m_CurrentImage->OnDecorationChanged(this, d);

    if (d == &m_PreviewRect || d->IsKindOf(wxCLASSINFO(ocPreviewRect)))
    {
        ocFrame* frame = GetFrame();
        if (frame && frame->m_Histogram)
            frame->m_Histogram->ComputeHistogram();
    }
    else if (ocSeam* seam = dynamic_cast<ocSeam*>(d))
    {
        m_DecorationsDidChange = true;
        ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(m_CurrentImage);
        ocAlignableImage* left = dynamic_cast<ocAlignableImage*>(seam->GetLeftImage());
        ocAlignableImage* right = dynamic_cast<ocAlignableImage*>(seam->GetRightImage());
        // RefitSeam uses static_cast on these three, so it may run only after the casts here have
        // succeeded.
        if (panorama && left && right)
        {
            ocFrame* frame = GetFrame();
            if (seam->Touched())
            {
                if (frame)
                    frame->Advise(panorama, left, right, kKeepTask, ChoiceNo, false);
            }
            else
                RefitSeam(seam);
        }
    }
    else
        m_DecorationsDidChange = true;
    TellDecorationChanged(d);
}

// Cuts end rows without overlap, clamps the rest and compares the result with the panorama's own
// seam, so nothing is rendered when no edge moved. m_CurrentImage must be an ocPanoramaImage and
// both seam images ocAlignableImage: the casts here are unchecked and rely on the caller.
void ocPanoramaWindow::RefitSeam(ocSeam* seam)
{
    ocPanoramaImage* panorama = static_cast<ocPanoramaImage*>(m_CurrentImage);
    ocAlignableImage* left = static_cast<ocAlignableImage*>(seam->GetLeftImage());
    ocAlignableImage* right = static_cast<ocAlignableImage*>(seam->GetRightImage());
    const ocPoint leftAt = panorama->GetPosition(left);
    const ocPoint rightAt = panorama->GetPosition(right);
    // On one row the overlap runs from the right image's left edge up to, not including, the left
    // image's right edge. With rightAt.x = 800 and GetLeftX = 5, lo is 805; with leftAt.x = 0 and
    // GetRightX = 1000, hi is 1000, so columns 805 to 999 overlap.
    auto lo = [&](int row) { return rightAt.x + right->GetLeftX(row - rightAt.y); };
    auto hi = [&](int row) { return leftAt.x + left->GetRightX(row - leftAt.y); };
    auto overlaps = [&](int row) { return lo(row) < hi(row); };

    const ocPoint pos = seam->GetPosition();
    const ocSize size = seam->GetSize();
    int top = pos.y;
    int bottom = pos.y + size.height;
    int newTop = top;
    while (newTop < bottom && !overlaps(newTop))
        ++newTop;
    int newBottom = bottom;
    while (newBottom > newTop && !overlaps(newBottom - 1))
        --newBottom;
    // A seam none of whose rows overlap keeps no rows (newTop = newBottom) rather than a negative
    // height.
    if (newTop > top)
    {
        // Moves the kept rows up before the bounds change: with top = 10 and newTop = 13, row 13
        // goes to 10 and row 14 to 11. Counting upwards reads each row before it is overwritten.
        for (int i = 0; newTop + i < bottom; ++i)
        {
            seam->SetLeftX(seam->GetLeftX(newTop + i), top + i);
            seam->SetRightX(seam->GetRightX(newTop + i), top + i);
        }
        seam->SetBounds(pos.x, newTop, pos.x + size.width, newBottom);
    }
    else if (newBottom < bottom)
        seam->SetBounds(pos.x, newTop, pos.x + size.width, newBottom);
    top = newTop;
    bottom = newBottom;

    for (int r = top; r < bottom; ++r)
    {
        const int l0 = seam->GetLeftX(r), r0 = seam->GetRightX(r);
        int l = l0, rt = r0;
        const int low = lo(r), high = hi(r);
        if (low >= high)
        {
            // A row without overlap between overlapping ones survives the trimming. Its edges span
            // the gap, still with l < rt: low = 105 and high = 100 give 100 and 105, low = high =
            // 100 gives 100 and 101.
            l = high;
            rt = low == high ? low + 1 : low;
        }
        else
        {
            // Keeps l within low to high - 1 and rt within low + 1 to high. For low = 100 and high
            // = 200, l = 250 becomes 199 and rt = 80 becomes 101; these are crossed, so the swap
            // gives 101 and 199.
            if (l < low)
                l = low;
            else if (l >= high)
                l = high - 1;
            if (rt > high)
                rt = high;
            else if (rt <= low)
                rt = low + 1;
            if (l > rt)
                std::swap(l, rt);
            // l is at most high - 1 here, so the one-pixel seam still ends inside the overlap.
            if (l == rt)
                rt = l + 1;
        }
        if (l != l0)
            seam->SetLeftX(l, r);
        if (rt != r0)
            seam->SetRightX(rt, r);
    }

    ocSeam* own = panorama->GetSeam(left, right);
    bool leftChanged = false, rightChanged = false;
    for (int r = top; r < bottom && own; ++r)
    {
        leftChanged = leftChanged || seam->GetLeftX(r) != own->GetLeftX(r);
        rightChanged = rightChanged || seam->GetRightX(r) != own->GetRightX(r);
    }
    // With no seam of its own to compare with, both edges count as changed.
    if (!own)
        leftChanged = rightChanged = true;
    if (!leftChanged && !rightChanged)
        return;

    Freeze();
    if (leftChanged)
        seam->SetChangedLeft(true);
    seam->SetChangedMiddle(true);
    if (rightChanged)
        seam->SetChangedRight(true);
    if (ocPanoramaDoc* doc = GetDocument())
        doc->Modify(true);
    panorama->SetDecorations(&m_Decorations);
    panorama->MakeSeamsValid();
    if (app->m_autoBlendOverlap)
    {
        panorama->RenderChangedSeams();
        // The flags are dropped once their seams are rendered. With automatic blending off they
        // stay set, so the seams remain marked as changed.
        for (ocDecoration* d : m_Decorations)
            if (ocSeam* s = dynamic_cast<ocSeam*>(d))
            {
                s->SetChangedLeft(false);
                s->SetChangedMiddle(false);
                s->SetChangedRight(false);
            }
        Invalidate();
    }
    Thaw();
}

void ocPanoramaWindow::DeleteDecorations()
{
    bool anything = false;
    // RemoveDecoration changes the list, so the loop walks a copy.
    const std::vector<ocDecoration*> all(m_Decorations.begin(), m_Decorations.end());
    for (ocDecoration* d : all)
    {
        if (!d->GetSelected() || d->GetImmortal())
            continue;
        anything = true;
        // The preview rectangle is a member of the window and must not reach delete; it is moved
        // away instead.
        if (d == &m_PreviewRect)
            ParkPreviewRect();
        else
        {
            RemoveDecoration(d);
            // Told while the decoration still exists, since its pointer is passed along.
            TellDecorationDeleted(d);
            delete d;
            m_DecorationsDidChange = true;
            if (ocAlignImage* overlap = dynamic_cast<ocAlignImage*>(m_CurrentImage))
                if (ocAlignableImage* first = overlap->GetFirstImage())
                    first->FreeFineTuneFromDecorations();
        }
        // Cleared whichever decoration went, so it cannot be left pointing at a deleted one.
        m_CurrentDecoration = nullptr;
    }
    if (anything)
        TellSelectionChanged();
}

void ocPanoramaWindow::OnDeleteimages(wxCommandEvent&)
{
    if (m_CurrentImage)
        DeleteDecorations();
}

void ocPanoramaWindow::OnContextMenu(wxContextMenuEvent& event)
{
    if (!m_CurrentImage)
        return;
    const Keys keys = KeysNow();
    if (keys.shift != keys.command)
        return;
    // An unselected decoration under the pointer becomes the sole selection; one already selected
    // keeps its whole group selected for the menu.
    if (m_CurrentDecoration && !m_CurrentDecoration->GetSelected())
    {
        DeselectAllBut(m_CurrentDecoration, true);
        m_CurrentDecoration->SetSelected(true);
        TellSelectionChanged();
    }
    wxMenu* menu = m_ResultImage ? m_ResultImage->OnContextMenu(event, m_CurrentImage) : nullptr;
    if (!menu)
        menu = m_CurrentImage->OnContextMenu(event, m_CurrentImage);
    if (!menu)
        return;
    if (ocFrame* frame = GetFrame())
        frame->PopupMenu(menu, wxDefaultPosition);
}
