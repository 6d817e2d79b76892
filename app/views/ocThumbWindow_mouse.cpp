// How the user works in the thumbnail strip: selecting with clicks, Shift and Ctrl, dragging the
// selection to reorder the list or to join (or leave) the panorama's highlighted images, the
// out-of-date mark's tip, double clicks, the context menu and the commands of the thumbnail image
// menu.
#include "views/ocThumbWindow.h"

#include "views/ocHistogram.h"
#include "dialogs/ocImageProperties.h"
#include "dialogs/ocNotes.h"
#include "dialogs/ocPanoramicProperties.h"
#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"

#include "decorations/ocWindow.h"
#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "services/ocApp.h"

#include <wx/menu.h>
#include <wx/settings.h>

#include <cstdlib>

namespace
{
// A move of more than this many pixels from the press in either direction starts a drag.
const int kDragSlack = 9;
const int kOutOfDateTipId = 124;
}  // namespace

// The notes command shares the enabling rule of the image properties command. The wizard commands
// form one id range with a single handler, so OnRestartWizard tells them apart by the event's id.
wxBEGIN_EVENT_TABLE(ocThumbWindow, ocActivatedWindow)
    EVT_CONTEXT_MENU(ocThumbWindow::OnContextMenu)
    EVT_ERASE_BACKGROUND(ocThumbWindow::OnEraseBackground)
    EVT_LEFT_DCLICK(ocThumbWindow::OnLButtonDblClk)
    EVT_LEFT_DOWN(ocThumbWindow::OnLButtonDown)
    EVT_LEFT_UP(ocThumbWindow::OnLButtonUp)
    EVT_MOTION(ocThumbWindow::OnMouseMove)
    EVT_PAINT(ocThumbWindow::OnPaint)
    EVT_TIMER(ocThumbWindow::MarkTipTimerId, ocThumbWindow::OnMarkTipTimer)
    EVT_MENU(ocID_SHOW_IMAGE, ocThumbWindow::OnShowimage)
    EVT_MENU(ocID_SHOW_SOURCE, ocThumbWindow::OnShowsource)
    EVT_MENU(ocID_IMAGE_NOTES, ocThumbWindow::OnViewThumbnotes)
    EVT_MENU(ocID_PANORAMIC_PROPERTIES, ocThumbWindow::OnViewThumbpanoramicproperties)
    EVT_MENU(ocID_IMAGE_PROPERTIES, ocThumbWindow::OnViewThumbproperties)
    EVT_MENU_RANGE(ocID_WIZARD_IMPORT, ocID_WIZARD_PREVIEW, ocThumbWindow::OnRestartWizard)
    EVT_UPDATE_UI(ocID_SHOW_IMAGE, ocThumbWindow::OnUpdateShowimage)
    EVT_UPDATE_UI(ocID_SHOW_SOURCE, ocThumbWindow::OnUpdateShowsource)
    EVT_UPDATE_UI(ocID_IMAGE_NOTES, ocThumbWindow::OnUpdateViewThumbproperties)
    EVT_UPDATE_UI(ocID_PANORAMIC_PROPERTIES, ocThumbWindow::OnUpdateViewThumbpanoramicproperties)
    EVT_UPDATE_UI(ocID_IMAGE_PROPERTIES, ocThumbWindow::OnUpdateViewThumbproperties)
    EVT_UPDATE_UI(ocID_RESTART_WIZARD, ocThumbWindow::OnUpdateRestartWizard)
    EVT_UPDATE_UI_RANGE(ocID_WIZARD_IMPORT, ocID_WIZARD_PREVIEW, ocThumbWindow::OnUpdateRestartWizard)
    EVT_MENU(wxID_PRINT, ocThumbWindow::OnFilePrint)
wxEND_EVENT_TABLE()

// ---------------------------------------------------------------------------------------------------
// Selection edits

void ocThumbWindow::SelectOnly(ocImage* image)
{
    m_Selection.Clear();
    m_Selection.Append(image);
    Invalidate();
}

// DeleteObject answers false when the image was not a member, so one call both tests and removes.
// A newly selected image goes to the end, which leaves the selection in click order until
// SortSelectedImages is called.
void ocThumbWindow::ToggleSelected(ocImage* image)
{
    if (!m_Selection.DeleteObject(image))
        m_Selection.Append(image);
    Invalidate();
}

void ocThumbWindow::RecomputeHistogram()
{
    ocFrame* frame = GetFrame();
    if (frame && frame->m_Histogram)
        frame->m_Histogram->ComputeHistogram();
}

// Makes the selection exactly the anchor range stretched to `target`. With m_Anchor 3 and
// m_AnchorEnd 5, target 1 selects 1 to 5, target 8 selects 3 to 8 and target 4 leaves 3 to 5.
// After a click in the gap before cell 4 the range is empty (4 to 3), so target 6 selects 4 to 6
// and target 2 selects 2 to 3. The anchors themselves do not move, so the next call starts from
// the same range.
void ocThumbWindow::ExtendSelectionTo(int target)
{
    bool changed = false;
    int index = 0;
    for (ocImage* image : *m_ImageList)
    {
        const int j = index++;
        const bool selected = (m_Anchor <= j && j <= m_AnchorEnd) || (target <= j && j < m_Anchor) ||
                              (m_AnchorEnd < j && j <= target);
        // The empty branch is a removal that has already happened in its condition and still
        // counts as a change; only an image already in the right state reaches the continue. The
        // loop walks m_ImageList and edits m_Selection, so removing does not disturb the walk.
        if (selected && !m_Selection.Member(image))
            m_Selection.Append(image);
        else if (!selected && m_Selection.DeleteObject(image))
            ;
        else
            continue;
        changed = true;
    }
    // Mouse moves call this repeatedly with the same target, which must not repaint the strip or
    // tell the frame each time.
    if (!changed)
        return;
    Invalidate();
    TellFrame();
    UpdateWindow();
    Invalidate();
}

// With a wizard present, reordering is limited to its import page; without a frame or a wizard it
// is always allowed.
bool ocThumbWindow::DropAllowed()
{
    ocFrame* frame = GetFrame();
    return !frame || !frame->m_Wizard || frame->WizardShows(ocID_WIZARD_IMPORT);
}

// ---------------------------------------------------------------------------------------------------
// Mouse

void ocThumbWindow::OnLButtonDown(wxMouseEvent& event)
{
    // A tip still waiting for a second click is no answer to this one.
    m_MarkTipTimer.Stop();
    if (!m_ImageList)
        return;
    SetActive(this);
    // Holding the mouse brings the release here even when the pointer has left the strip.
    // OnLButtonUp ignores a release without this hold.
    m_Capture.Capture();
    const ocPoint scroll = GetScroll();
    // Kept in virtual pixels, like the positions OnMouseMove compares with it, so scrolling during
    // a drag counts as movement.
    m_Press = wxPoint(event.GetX() + scroll.x, event.GetY() + scroll.y);
    const int hit = ImageAt(m_Press.x, m_Press.y, true);
    const int insertion = ImageAfter(m_Press.x, m_Press.y);
    // A Shift press leaves the anchors alone, because OnMouseMove extends the selection from them.
    if (event.ShiftDown())
    {
        OnMouseMove(event);
        return;
    }
    if (hit == wxNOT_FOUND)
    {
        // A press in a gap sets an empty anchor range: before cell 4 it is 4 to 3. A later Shift
        // click then selects from the gap onwards without a cell of its own.
        m_Anchor = insertion;
        m_AnchorEnd = insertion - 1;
    }
    else
    {
        m_Anchor = m_AnchorEnd = hit;
        ocImage* image = ImageAtIndex(hit);
        // Pressing an image that is already selected keeps the whole selection, so that several
        // images can be dragged together; OnLButtonUp narrows it to one if no drag followed. A
        // Ctrl press also waits for the release, which does the toggling.
        if (!event.ControlDown() && !m_Selection.Member(image))
            SelectOnly(image);
    }
    TellFrame();
    // Seeds the comparison in OnMouseMove, so a drag gets a drop index only once the pointer
    // reaches another cell or insertion point.
    m_LastHit = hit;
    m_LastInsertion = insertion;
}

void ocThumbWindow::OnMouseMove(wxMouseEvent& event)
{
    if (!m_ImageList)
        return;
    const ocPoint scroll = GetScroll();
    const int x = event.GetX() + scroll.x, y = event.GetY() + scroll.y;
    const int hit = ImageAt(x, y, true);
    const int insertion = ImageAfter(x, y);
    const bool shift = event.ShiftDown();
    const bool haveBoth = !m_ImageList->IsEmpty() && !m_Selection.IsEmpty();
    // A drag that already has a drop index stays a drag when Shift is pressed. In a gap the target
    // is the neighbour on the anchor's side: with anchor 2, insertion 5 gives cell 4; with anchor
    // 5, insertion 3 gives cell 3.
    if (haveBoth && event.LeftIsDown() && shift && m_DropIndex == -1)
        ExtendSelectionTo(hit != wxNOT_FOUND ? hit : (insertion >= m_Anchor ? insertion - 1 : insertion));
    else if (!haveBoth || !event.LeftIsDown() ||
             (std::abs(x - m_Press.x) <= kDragSlack && std::abs(y - m_Press.y) <= kDragSlack))
        SetCursor(ocWindow::crsArrow);
    else if (hit != m_LastHit || insertion != m_LastInsertion)
    {
        // Over the same cell and gap the cursor keeps what the last change showed.
        const int drop = DropAllowed() ? insertion : -1;
        // The cursor is also state: OnLButtonUp reads it to tell a refused drop from a click.
        SetCursor(drop == -1 ? ocWindow::crsNoDrop : ocWindow::crsArrow);
        m_LastHit = hit;
        m_LastInsertion = insertion;
        if (drop != m_DropIndex)
        {
            m_DropIndex = drop;
            Invalidate();
        }
    }
    // Comes last because it may replace the cursor chosen above with the hand.
    CheckOutOfDateMark(hit, x, y, shift);
}

void ocThumbWindow::CheckOutOfDateMark(int hit, int x, int y, bool shift)
{
    // Worked out anew on each move; OnLButtonUp reads it to decide whether a click starts the
    // tip's timer.
    m_OverMark = false;
    if (hit == wxNOT_FOUND || shift)
        return;
    ocImage* thumbnail = ImageAtIndex(hit)->Thumbnail(m_ThumbWidth, m_ThumbHeight, m_Fit);
    if (!thumbnail || !thumbnail->IsOutOfDate() || !ocTip::WouldShow(kOutOfDateTip))
        return;
    const ocRect rect = ImageRect(hit);
    // Centres the mark in the thumbnail, in virtual pixels like x and y. A thumbnail from 100 to
    // 200 with a mark 20 wide gives left 140, and the mark covers 140 to 159.
    const int left = rect.left + (rect.right - rect.left - m_MarkWidth) / 2;
    const int top = rect.top + (rect.bottom - rect.top - m_MarkHeight) / 2;
    if (left <= x && x < left + m_MarkWidth && top <= y && y < top + m_MarkHeight)
    {
        SetCursor(ocWindow::crsMyHand);
        m_OverMark = true;
    }
}

void ocThumbWindow::SetCursor(const wxCursor* cursor)
{
    // A null cursor is remembered too, but leaves the window's cursor as it was.
    m_Cursor = cursor;
    if (cursor)
        wxWindow::SetCursor(*cursor);
}

void ocThumbWindow::OnLButtonUp(wxMouseEvent& event)
{
    // The release after a double-click ends here, since OnLButtonDblClk has already let go of the
    // mouse.
    if (!m_ImageList || !m_Capture.Held())
        return;
    // Must be read before the cursor is set back to the arrow below.
    const bool noDrop = m_Cursor == ocWindow::crsNoDrop;
    m_Capture.Release();
    SetCursor(ocWindow::crsArrow);
    if (noDrop)
        return;
    const ocPoint scroll = GetScroll();
    const int x = event.GetX() + scroll.x, y = event.GetY() + scroll.y;
    // A drop index means a drag took place; otherwise this is a click. A release with Shift down
    // edits nothing more, as the press and the moves have already extended the selection.
    if (m_DropIndex >= 0)
        Drop(x, y);
    else if (!event.ShiftDown())
    {
        const int hit = ImageAt(x, y, true);
        const int insertion = ImageAfter(x, y);
        if (hit == wxNOT_FOUND)
        {
            // A click in a gap moves the anchor and leaves the selection as it is.
            m_Anchor = insertion;
            m_AnchorEnd = insertion - 1;
            return;
        }
        m_Anchor = m_AnchorEnd = hit;
        ocImage* image = ImageAtIndex(hit);
        if (event.ControlDown())
            ToggleSelected(image);
        else
        {
            SelectOnly(image);
            // The tip waits out the double-click time: shown at once, it would take the second
            // click of a double-click on the mark, which makes the image as one beside it does.
            if (m_OverMark)
                m_MarkTipTimer.StartOnce(DoubleClickTime());
        }
        TellFrame();
    }
    ResetDrag();
    Invalidate();
    // The histogram is brought up to date once here, not on every move that changes the selection.
    RecomputeHistogram();
}

int ocThumbWindow::DoubleClickTime()
{
    const int time = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC, this);
    // GetMetric answers -1 where the platform does not provide the value, so half a second stands
    // in.
    return time > 0 ? time : 500;
}

void ocThumbWindow::OnMarkTipTimer(wxTimerEvent&)
{
    ocTip tip(_("This image is out of date.  Double-click the empty thumbnail to create the image."), kOutOfDateTip,
              this, kOutOfDateTipId, wxOK, wxID_CANCEL);
    tip.ShowModal();
    if (!ocTip::WouldShow(kOutOfDateTip))
        Invalidate();
}

// Where the selection lands decides two things: the image under the pointer decides whether it
// joins or leaves the highlighted images, and m_DropIndex decides its new place in the list.
bool ocThumbWindow::Drop(int x, int y)
{
    ocPanoramaDoc* doc = GetDocument();
    const int count = static_cast<int>(m_ImageList->GetCount());
    // The inexact test lets the half gaps beside a cell count as that cell.
    int target = ImageAt(x, y, false);
    if (target == wxNOT_FOUND)
        target = m_DropIndex;
    // The drop index may be one past the last cell: with 5 images, index 5 is judged by image 4.
    ocImage* targetImage = ImageAtIndex(std::min(target, count - 1));
    if (!doc || !targetImage)
        return false;
    const bool targetHighlighted = doc->m_HighlightedImages.Member(targetImage);
    if (targetHighlighted)
    {
        ocFrame* frame = GetFrame();
        // Asked before anything is changed, so a refused drop leaves both the highlighting and the
        // order alone.
        if (frame && frame->RefuseDerivedFromPanorama(&m_Selection))
        {
            m_DropIndex = -1;
            return false;
        }
        doc->HighlightImages(&m_Selection, true);
    }
    else
    {
        // The selection loses its highlighting only if some highlighted image stays outside it.
        // With A and B highlighted, dragging A alone takes A out, while dragging both merely moves
        // them. The break must follow the call, which may change the list being walked.
        for (ocImage* highlighted : doc->m_HighlightedImages)
            if (!m_Selection.Member(highlighted))
            {
                doc->HighlightImages(&m_Selection, false);
                break;
            }
    }
    // Puts images selected in click order back into strip order before the move. The anchors below
    // also rely on it, taking the first and last members as the ends of the range.
    SortSelectedImages();
    // Null stands for a drop behind the last image.
    ocImage* before = m_DropIndex < count ? ImageAtIndex(m_DropIndex) : nullptr;
    doc->MoveImagesBeforeInList(&m_Selection, before, m_ImageList);
    if (!m_Selection.IsEmpty())
    {
        m_Anchor = IndexOf(m_Selection.GetFirst()->GetData());
        m_AnchorEnd = IndexOf(m_Selection.GetLast()->GetData());
    }
    TellFrame();
    return true;
}

void ocThumbWindow::OnCaptureLost()
{
    ResetDrag();
    SetCursor(ocWindow::crsArrow);
    Invalidate();
}

void ocThumbWindow::OnLButtonDblClk(wxMouseEvent& event)
{
    // The first click may have started the timer, and the tip would then appear over the image
    // being opened.
    m_MarkTipTimer.Stop();
    // The image is shown with the mouse free: showing it may lay out, hide or disable this strip,
    // and the double-click's release, going elsewhere then, would leave the strip holding the
    // mouse. The release that follows finds no press to end.
    m_Capture.Release();
    if (!m_ImageList)
        return;
    const ocPoint scroll = GetScroll();
    // A double-click in a gap gives index -1, which the null check below has to catch.
    ocImage* image = ImageAtIndex(ImageAt(event.GetX() + scroll.x, event.GetY() + scroll.y, true));
    ocFrame* frame = GetFrame();
    if (image && frame)
        frame->ActivateImage(image, nullptr);
}

void ocThumbWindow::OnContextMenu(wxContextMenuEvent& event)
{
    if (!m_ImageList)
        return;
    const wxPoint at = ScreenToClient(event.GetPosition());
    const ocPoint scroll = GetScroll();
    const int hit = ImageAt(at.x + scroll.x, at.y + scroll.y, true);
    if (hit == wxNOT_FOUND)
        return;
    // A right click replaces even a selection of several images that contains this one, so the
    // menu's commands apply to the image clicked.
    m_Anchor = m_AnchorEnd = hit;
    SelectOnly(ImageAtIndex(hit));
    // Paints the new selection before the menu takes over.
    UpdateWindow();
    if (app->m_thumbImageMenu)
        PopupMenu(app->m_thumbImageMenu);
    TellFrame();
}

// ---------------------------------------------------------------------------------------------------
// Commands of the thumbnail image menu

ocImage* ocThumbWindow::CommandImage()
{
    // First in the selection's own order, which is click order unless it has been sorted.
    return m_Selection.IsEmpty() ? nullptr : m_Selection.GetFirst()->GetData();
}

bool ocThumbWindow::ShowingBlocked()
{
    ocFrame* frame = GetFrame();
    return frame && frame->WizardBlocksImages();
}

void ocThumbWindow::OnShowimage(wxCommandEvent&)
{
    ocImage* image = CommandImage();
    ocFrame* frame = GetFrame();
    if (image && frame)
        frame->ActivateImage(image, nullptr);
}

void ocThumbWindow::OnShowsource(wxCommandEvent&)
{
    ocImage* image = CommandImage();
    ocFrame* frame = GetFrame();
    if (image && frame)
        frame->ShowSourceOf(image);
}

void ocThumbWindow::OnViewThumbproperties(wxCommandEvent&)
{
    ocImage* image = CommandImage();
    if (!image)
        return;
    ocImageProperties dialog(image, this);
    if (dialog.ShowModal() == wxID_OK && GetDocument())
        GetDocument()->Modify(true);
}

void ocThumbWindow::OnViewThumbpanoramicproperties(wxCommandEvent&)
{
    ocImage* image = CommandImage();
    if (!image)
        return;
    ocPanoramicProperties dialog(image, this);
    if (dialog.ShowModal() == wxID_OK && GetDocument())
        GetDocument()->Modify(true);
}

void ocThumbWindow::OnViewThumbnotes(wxCommandEvent&)
{
    ocImage* image = CommandImage();
    // The order of the tests matters: the editor opens only for an image, and the document is
    // marked modified only when the editor reports success.
    if (image && ocNotes::EditImageNotes(image, this) && GetDocument())
        GetDocument()->Modify(true);
}

void ocThumbWindow::OnFilePrint(wxCommandEvent&)
{
}

void ocThumbWindow::OnRestartWizard(wxCommandEvent& event)
{
    ocImage* image = CommandImage();
    ocFrame* frame = GetFrame();
    // The event's id carries the wizard page that was chosen.
    if (image && frame)
        frame->DoRestartWizard(image, static_cast<unsigned int>(event.GetId()));
}

void ocThumbWindow::OnUpdateRestartWizard(wxUpdateUIEvent& event)
{
    // Without a list the event is left as it came, neither enabled nor disabled; the other update
    // handlers do the same.
    if (!m_ImageList)
        return;
    ocFrame* frame = GetFrame();
    if (frame && OneSelected())
        frame->DoUpdateRestartWizardFor(CommandImage(), event);
    else
        event.Enable(false);
}

void ocThumbWindow::OnUpdateShowimage(wxUpdateUIEvent& event)
{
    if (m_ImageList)
        event.Enable(!ShowingBlocked());
}

void ocThumbWindow::OnUpdateShowsource(wxUpdateUIEvent& event)
{
    if (!m_ImageList)
        return;
    ocImage* image = CommandImage();
    // A multi-source image is judged by its list of sources, any other by its single m_Source.
    // With nothing selected the result is false.
    const bool hasSources =
        image && (image->IsKindOf(wxCLASSINFO(ocMultiSourceImage)) ? image->GetSourceImages() != nullptr
                                                                    : image->m_Source != nullptr);
    event.Enable(!ShowingBlocked() && OneSelected() && hasSources);
}

void ocThumbWindow::OnUpdateViewThumbproperties(wxUpdateUIEvent& event)
{
    if (m_ImageList)
        event.Enable(OneSelected());
}

void ocThumbWindow::OnUpdateViewThumbpanoramicproperties(wxUpdateUIEvent& event)
{
    if (m_ImageList)
        event.Enable(OneSelected());
}
