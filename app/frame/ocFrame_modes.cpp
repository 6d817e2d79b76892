// View modes: the one switch between them, which settles the work of the mode being left and puts
// the mode's window into the lower pane of the splitter (the imported thumbnails, an image window,
// or the two-image view of an overlap region), and the sizes of the two thumbnail panes, which the
// centre splitter gives them as far as the picture's room allows.
#include "frame/ocFrame.h"

#include "frame/ocCommandIds.h"
#include "startup/ocDropTarget.h"
#include "views/ocDualWindow.h"
#include "views/ocOverlap.h"
#include "views/ocPanoramaWindow.h"
#include "views/ocThumbWindow.h"
#include "wizard/ocWiz.h"

#include "align/ocAlignableImage.h"
#include "decorations/ocStitchDecoration.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/CoreGlobals.h"

#include <wx/toplevel.h>

#include <algorithm>

namespace
{
// The image point at the centre of a window's visible part.
Vector2 CentreOf(ocPanoramaWindow* window)
{
    // Scroll position and client size are in window pixels, so the centre is divided by the scale
    // to get image units. With the scroll at (200, 100), a client area of 800 by 600 and a scale
    // of 0.5, the centre (600, 400) becomes the image point (1200, 800).
    const ocPoint scroll = window->GetScroll();
    int width = 0;
    int height = 0;
    window->GetClientSize(&width, &height);
    const ocPoint centre = ocRect(scroll.x, scroll.x + width, scroll.y, scroll.y + height).CenterPoint();
    const double scale = window->GetScale();
    return Vector2(centre.x / scale, centre.y / scale);
}

// B's offset from A, or A's width beside it while the pair is not aligned yet.
Vector2 OffsetOfB(ocAlignableImage* a, ocAlignableImage* b)
{
    // Both offsets at zero stand for "not aligned yet"; a B shifted along one axis only still
    // counts as aligned.
    if (b->m_DeltaX == 0 && b->m_DeltaY == 0)
        return Vector2(a->m_Width, 0);
    return Vector2(b->m_DeltaX, b->m_DeltaY);
}

bool IsExactly(wxWindow* window, wxClassInfo* info)
{
    // Comparing the class info itself accepts this one class and none derived from it, which
    // dynamic_cast or IsKindOf would let through. A null window gives false.
    return window && window->GetClassInfo() == info;
}
}  // namespace

// Everything that can refuse comes before m_Mode changes: the colour tool, the pending result
// image, the overlap work and the building of the pane. A false return means the caller must not
// count on the new mode, so each caller has to check it.
bool ocFrame::SetMode(PanoramaMode mode, Choice split)
{
    if (!m_Doc)
        return false;
    if (mode == m_Mode)
    {
        // Asking for the current mode is already done, except in overlap mode when the split
        // choice differs from the one in use. That case runs on, so that the single view and the
        // two-image view can be exchanged.
        if (mode != PanoramaModeOverlap || split == ChoiceKeep || (split == ChoiceYes && m_AdviceSplit) ||
            (split == ChoiceNo && !m_AdviceSplit))
            return true;
    }
    if (mode != PanoramaModeSingleImage && mode != PanoramaModePanorama && !HideColorTool())
        return false;
    if (!DeactivateResultImage(-1))
        return false;

    // The two inner panes are noted while the dual window still exists, because ReplaceLowerPane
    // must recognise them as the active window before it destroys their parent.
    ocActivatedWindow* dualPanes[2] = {nullptr, nullptr};
    wxWindow* lower = m_Splitter->GetWindow2();
    if (IsExactly(lower, wxCLASSINFO(ocDualWindow)))
    {
        dualPanes[0] = static_cast<ocDualWindow*>(lower)->m_LeftPane;
        dualPanes[1] = static_cast<ocDualWindow*>(lower)->m_RightPane;
    }
    const bool overlap = mode == PanoramaModeOverlap || mode == PanoramaModeOverlapPending;
    // Moving between the two overlap modes keeps the overlap work; any other target has to settle
    // it first and stops here if that is refused.
    if (!overlap && !DeactivateAdvice())
        return false;
    ShowResultsInUpperStrip();

    bool shown = true;
    switch (mode)
    {
    case PanoramaModeThumbnails:
        shown = ShowImportedPane(dualPanes);
        break;
    case PanoramaModeOverlap:
        shown = ShowOverlapRegion(mode, split, dualPanes);
        break;
    // The pending mode changes no window. It is only recorded in m_Mode below, and the image pair
    // is kept.
    case PanoramaModeOverlapPending:
        break;
    default:
        // The enum's order matters here: modes up to PanoramaModeHotspots without a case of their
        // own share the panorama window, while later ones leave the lower pane as it is.
        if (mode <= PanoramaModeHotspots)
            shown = ShowPanoramaPane(dualPanes);
        break;
    }
    if (!shown)
        return false;

    // The pair and its panorama have a meaning only in the overlap modes. Clearing them makes
    // ShowOverlapRegion refuse until a new pair has been set.
    if (!overlap)
    {
        m_AdviceImageA = nullptr;
        m_AdviceImageB = nullptr;
        m_AdvicePanorama = nullptr;
    }
    m_Mode = mode;
    return true;
}

void ocFrame::ShowResultsInUpperStrip()
{
    ocThumbWindow* upper = UpperStrip();
    // The list is compared by address, so a strip that already shows the results keeps its state
    // and is not given its list and size again.
    if (upper && upper->GetImageList() != &m_Doc->m_ResultImages)
    {
        upper->SetImageList(&m_Doc->m_ResultImages);
        upper->SetThumbSize(ComputedThumbnailWidth, ComputedThumbnailHeight, ThumbFitUnchanged);
    }
}

// Takes over the replacement: on failure it is destroyed here, so the caller must not touch it
// after a false return. On success the old pane is destroyed, and pointers to it or to its inner
// panes are no longer valid.
bool ocFrame::ReplaceLowerPane(wxWindow* replacement, bool dropTarget, ocActivatedWindow* const* dualPanes)
{
    wxWindow* old = m_Splitter->GetWindow2();
    ocActivatedWindow* active = ocActivatedWindow::pActive;
    // The activation moves to the upper strip before the swap, so that pActive does not go on
    // pointing at a window that is about to be destroyed.
    if (active && (active == old || active == dualPanes[0] || active == dualPanes[1]))
        if (ocThumbWindow* upper = UpperStrip())
            upper->SetActive();
    if (!old || !m_Splitter->ReplaceWindow(old, replacement))
    {
        replacement->Destroy();
        return false;
    }
    if (dropTarget)
        replacement->SetDropTarget(new ocDropTarget);
    // wxSplitterWindow::ReplaceWindow only takes the old window out of the splitter and does not
    // delete it, so it has to be destroyed here.
    old->Destroy();
    return true;
}

bool ocFrame::ShowPanoramaPane(ocActivatedWindow* const* dualPanes)
{
    if (IsExactly(m_Splitter->GetWindow2(), wxCLASSINFO(ocPanoramaWindow)))
        return true;
    ocPanoramaWindow* window = new ocPanoramaWindow(m_Splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                    wxHSCROLL | wxVSCROLL, "PanoramaWindow");
    if (!ReplaceLowerPane(window, true, dualPanes))
        return false;
    ShowResultsInUpperStrip();
    window->OnUpdate(nullptr, nullptr);
    // The zoom step and mouse mode belong to the frame, so a newly made window takes them over and
    // the user's zoom survives the change of pane.
    window->SetScale(m_ZoomTable[m_ZoomIndex]);
    window->SetScaleNormal(m_ZoomTable[m_ZoomIndex]);
    window->SetViewMode(static_cast<ViewMode>(m_MouseMode));
    return true;
}

bool ocFrame::ShowImportedPane(ocActivatedWindow* const* dualPanes)
{
    // An existing strip in the lower pane is reused whatever list it shows; the address check
    // below then gives it the imported images if needed.
    ocThumbWindow* strip = dynamic_cast<ocThumbWindow*>(m_Splitter->GetWindow2());
    if (!strip)
    {
        strip = new ocThumbWindow(m_Splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL,
                                  "ThumbWindow");
        if (!ReplaceLowerPane(strip, true, dualPanes))
            return false;
    }
    if (strip->GetImageList() != &m_Doc->m_ImportedImages)
    {
        strip->SetImageList(&m_Doc->m_ImportedImages);
        strip->SetThumbSize(ImportedThumbnailWidth, ImportedThumbnailHeight, ThumbFitSwapBox);
    }
    strip->OnUpdate(nullptr, nullptr);
    return true;
}

// Gives the point to centre on in image A's coordinates. It reads the pane being left and compares
// the new mode with m_Mode, so it must run before either is changed. The cases go from the most
// specific to the fallback (0, 0).
Vector2 ocFrame::OverlapCentre(PanoramaMode mode, ocImage* previous)
{
    ocAlignableImage* a = m_AdviceImageA;
    ocAlignableImage* b = m_AdviceImageB;
    wxWindow* lower = m_Splitter->GetWindow2();
    ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(previous);
    if (!m_AdviceZoomHeight && panorama && a)
    {
        // Subtracting A's position turns a panorama point into a point of A, so the same spot
        // stays in the middle. A view centred on (900, 400) with A placed at (300, 100) gives
        // (600, 300).
        const ocPoint at = panorama->GetPosition(a);
        const Vector2 centre = CentreOf(static_cast<ocPanoramaWindow*>(lower));
        return Vector2(centre.x - at.x, centre.y - at.y);
    }
    if (mode != m_Mode && a && b)
    {
        // An unaligned B is laid directly to the right of A, so the view goes to the seam at half
        // height: for an A of 800 by 600 that is (800, 300).
        if (b->m_DeltaX == 0 && b->m_DeltaY == 0)
            return Vector2(a->m_Width, a->m_Height / 2.0);
        // For images of equal size this is the middle of their overlap. With both 800 by 600 and B
        // at (500, 20), they share x from 500 to 800 and y from 20 to 600, and the result is (650,
        // 310).
        return Vector2((b->m_DeltaX + b->m_Width) / 2.0, (b->m_DeltaY + b->m_Height) / 2.0);
    }
    if (IsExactly(lower, wxCLASSINFO(ocPanoramaWindow)))
        return CentreOf(static_cast<ocPanoramaWindow*>(lower));
    if (ocDualWindow* dual = dynamic_cast<ocDualWindow*>(lower))
    {
        if (!a || !b)
            return Vector2(0, 0);
        const Vector2 start = OffsetOfB(a, b);
        const Vector2 left = CentreOf(dual->m_LeftPane);
        const Vector2 right = CentreOf(dual->m_RightPane);
        // The right pane's centre is in B's coordinates, so B's offset is added before the two
        // centres are averaged. With the offset (500, 20), left (640, 310) and right (160, 290), x
        // is 1300 / 2 = 650 and y is 620 / 2 = 310.
        return Vector2((start.x + left.x + right.x) / 2, (start.y + left.y + right.y) / 2);
    }
    return Vector2(0, 0);
}

bool ocFrame::ShowOverlapRegion(PanoramaMode mode, Choice split, ocActivatedWindow* const* dualPanes)
{
    if (split == ChoiceYes)
        m_AdviceSplit = true;
    else if (split == ChoiceNo)
        m_AdviceSplit = false;
    if (!m_AdviceImageA || !m_AdviceImageB || !m_AdvicePanorama)
        return false;

    ocImage* previous = GetCurrentImage();
    ocAlignImage* view = dynamic_cast<ocAlignImage*>(previous);
    if (view)
    {
        // The decorations on screen belong to the pair shown so far, so they are committed before
        // SetImages puts the new pair into the same view.
        CommitAdviceDecorations(GetPanoramaWindow(), view);
        if (WizardShows(ocID_WIZARD_STITCH))
            m_AdviceTask = AlignTaskFocalLengthAndBarrel;
        else
        {
            if (ocOverlap* tool = dynamic_cast<ocOverlap*>(m_StepPanel))
                m_AdviceTask = tool->m_Task;
            m_AdviceSplit = false;
        }
        view->SetImages(m_AdviceImageA, m_AdviceImageB);
        previous = nullptr;
    }
    else
    {
        view = new ocAlignImage(m_Doc, m_AdvicePanorama, m_AdviceImageA, m_AdviceImageB);
        view->SetDocument(m_Doc);
        m_Doc->AddImageToList(view, &m_Doc->m_AllImages);
        view->SetColor(&m_Doc->m_ColorCorrection);
    }
    // Worked out before the pane is replaced and before m_Mode is set, since OverlapCentre depends
    // on both as they were.
    const Vector2 point = OverlapCentre(mode, previous);

    if (!m_AdviceSplit)
    {
        if (!IsExactly(m_Splitter->GetWindow2(), wxCLASSINFO(ocPanoramaWindow)))
        {
            ocPanoramaWindow* fresh = new ocPanoramaWindow(m_Splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                           wxHSCROLL | wxVSCROLL, "PanoramaWindow");
            if (!ReplaceLowerPane(fresh, false, dualPanes))
                return false;
            ShowResultsInUpperStrip();
            fresh->OnUpdate(nullptr, nullptr);
        }
        ocPanoramaWindow* window = GetPanoramaWindow();
        m_AdvicePanorama->SuspendUpdate(true);
        view->SetDocument(m_Doc);
        m_Doc->AddImageToList(view, &m_Doc->m_AllImages);
        view->SetColor(&m_Doc->m_ColorCorrection);
        // Set ahead of SetCurrentImage, so that whatever runs from there already finds the frame
        // in overlap mode. SetMode assigns the same value again on return.
        m_Mode = PanoramaModeOverlap;
        Freeze();
        SetCurrentImage(view, nullptr);
        window->DiscardDecorations(nullptr);
        m_AdviceImageA->Decorate(window, nullptr);
        if (ocOverlap* tool = dynamic_cast<ocOverlap*>(m_StepPanel))
            tool->ShowTask(m_AdviceTask);
        // The decorations just built are the starting state and no edit by the user, so the change
        // flag is cleared after Decorate and not before.
        window->SetDecorationsDidChange(false);
        // A one-time request: the flag is dropped once used. It is handled before m_ZoomIndex is
        // read, so the scale set below follows the zoom step valid after it.
        if (m_AdviceZoomHeight)
        {
            ZoomHeight(true);
            m_AdviceZoomHeight = false;
        }
        window->SetScale(m_ZoomTable[m_ZoomIndex], point);
        window->SetScaleNormal(m_ZoomTable[m_ZoomIndex]);
        window->SetViewMode(static_cast<ViewMode>(m_MouseMode));
        Thaw();
        // In the blended single view stitching points are only looked at.
        for (ocDecoration* decoration : *window->GetDecorationList())
            if (ocStitchDecoration* point = dynamic_cast<ocStitchDecoration*>(decoration))
                point->SetMovable(false);
        return true;
    }

    ocDualWindow* dual = dynamic_cast<ocDualWindow*>(m_Splitter->GetWindow2());
    if (!dual)
    {
        dual = new ocDualWindow(m_Splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "PanoramaWindow");
        // Only the lower window itself hands the activation to the upper strip.
        ocActivatedWindow* const none[2] = {nullptr, nullptr};
        if (!ReplaceLowerPane(dual, false, none))
            return false;
        ShowResultsInUpperStrip();
        dual->OnUpdate(nullptr, nullptr);
    }
    m_AdvicePanorama->SuspendUpdate(true);
    m_Mode = PanoramaModeOverlap;
    SetCurrentImage(view, nullptr);
    dual->DiscardDecorations(nullptr);
    m_AdviceImageA->Decorate(dual, nullptr);
    dual->SetDecorationsDidChange(false);
    if (m_AdviceZoomHeight)
    {
        ZoomHeight(true);
        m_AdviceZoomHeight = false;
    }
    const double entry = m_ZoomTable[m_ZoomIndex];
    const Vector2 offset = OffsetOfB(m_AdviceImageA, m_AdviceImageB);
    dual->SetScale(dual->m_LeftPane, entry, point);
    // The right pane shows B in B's own coordinates, so the offset is taken off to bring the same
    // spot to its middle. The point (650, 310) with B at (500, 20) becomes (150, 290).
    dual->SetScale(dual->m_RightPane, entry, Vector2(point.x - offset.x, point.y - offset.y));
    dual->SetScale(entry, point);
    dual->SetScaleNormal(entry);
    dual->SetViewMode(static_cast<ViewMode>(m_MouseMode));
    // Each pane has its own decoration list, so both are walked. Here the stitching points may be
    // dragged, unlike in the single view.
    for (ocPanoramaWindow* pane : {dual->m_LeftPane, dual->m_RightPane})
        for (ocDecoration* decoration : *pane->GetDecorationList())
            if (ocStitchDecoration* stitch = dynamic_cast<ocStitchDecoration*>(decoration))
                stitch->SetMovable(true);
    return true;
}

void ocFrame::OnSelect(ocThumbWindow* strip)
{
    ocThumbWindow* upper = UpperStrip();
    ocThumbWindow* imported = LowerStrip();
    // The strip that reports the selection is skipped and the other one is given an empty
    // selection, so the two lists do not both hold one. The wizard page is told last, when both
    // strips are settled.
    if (upper && upper != strip)
        upper->SelectImages(nullptr);
    if (imported && imported != strip)
        imported->SelectImages(nullptr);
    if (ocWiz* page = ActiveWizardPage())
        page->DoSetActive();
}

void ocFrame::SetImportedThumbSize()
{
    if (ocThumbWindow* strip = m_Splitter ? dynamic_cast<ocThumbWindow*>(m_Splitter->GetWindow2()) : nullptr)
        strip->SetThumbSize(ImportedThumbnailWidth, ImportedThumbnailHeight, ThumbFitSwapBox);
}

void ocFrame::SetComputedThumbSize()
{
    if (ocThumbWindow* strip = UpperStrip())
        strip->SetThumbSize(ComputedThumbnailWidth, ComputedThumbnailHeight, ThumbFitUnchanged);
    // A collapsed strip stays collapsed.
    if (m_Splitter && m_Splitter->GetSashPosition() > 51)
        ShowComputedThumbnails();
}

void ocFrame::ShowComputedThumbnails()
{
    // The added 61 keeps the requested height above the limit of 51 that SetComputedThumbSize
    // tests, so a strip opened here counts as open unless the splitter has to hold it lower.
    m_Splitter->SetStripHeight(ComputedThumbnailHeight + 61);
}

void ocFrame::HideComputedThumbnails()
{
    // One pixel is only the wish; Yielded raises it to the splitter's minimum pane size if that is
    // larger.
    m_Splitter->SetStripHeight(1);
}

void ocFrame::HideImportedThumbnails()
{
    m_Splitter->CollapseLowerPane();
}

// ---------------------------------------------------------------------------------------------------
// The centre splitter: the upper strip yields the picture its room

ocCentreSplitter::ocCentreSplitter(wxWindow* parent, long style, const wxString& name)
    : wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style, name)
{
    // Handlers added with Bind run before those in the class's static event table, which is what
    // lets OnSize move the sash before the base class lays out the panes.
    Bind(wxEVT_SIZE, &ocCentreSplitter::OnSize, this);
    Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, &ocCentreSplitter::OnSashChanging, this);
}

void ocCentreSplitter::SetStripHeight(int height)
{
    // The wish is stored without limit and only the sash gets the limited value. A strip cut short
    // in a small window therefore grows back when the window does.
    m_StripHeight = height;
    m_LowerCollapsed = false;
    SetSashPosition(Yielded(), true);
}

void ocCentreSplitter::CollapseLowerPane()
{
    // The strip height is left alone, so the collapse lasts until SetStripHeight or a drag of the
    // sash clears the flag.
    m_LowerCollapsed = true;
    SetSashPosition(Yielded(), true);
}

int ocCentreSplitter::Overhead() const
{
    // With a sash of 5, a border of 1 and a minimum pane of 20, this gives 5 + 2 + 20 = 27.
    return GetSashSize() + 2 * GetBorderSize() + std::max(GetMinimumPaneSize(), 1);
}

int ocCentreSplitter::PictureRoom()
{
    const wxWindow* top = wxGetTopLevelParent(this);
    // A third of the top-level window's client height, rounded up: 600 gives 200 and 601 gives
    // 201. Without such a window no room is reserved.
    return top ? (top->GetClientSize().y + 2) / 3 : 0;
}

int ocCentreSplitter::Yielded()
{
    const int height = GetClientSize().y;
    if (m_LowerCollapsed)
        return height;
    const int most = height - GetBorderSize() - GetSashSize() - PictureRoom();
    // The lower bound is applied last and so wins when the window is too small for both panes. It
    // is at least 1, because wxSplitterWindow takes 0 as the middle and a negative position as
    // measured from the bottom. If most is 361, a wish of 161 stays 161 and one of 500 becomes
    // 361.
    return std::max(std::min(m_StripHeight, most), std::max(GetMinimumPaneSize(), 1));
}

void ocCentreSplitter::OnSize(wxSizeEvent& event)
{
    // Before the splitter's own handling lays the panes out at the new size.
    if (IsSplit())
        SetSashPosition(Yielded(), false);
    event.Skip();
}

void ocCentreSplitter::OnSashChanging(wxSplitterEvent& event)
{
    const int wished = event.GetSashPosition();
    if (wished < 0)
        return;
    // Yielded reads both members, so the wish is stored and the collapse lifted before it is
    // called. The limited result then replaces the wish, so dragging past the limit leaves no
    // larger height behind to spring back to later.
    m_StripHeight = wished;
    m_LowerCollapsed = false;
    m_StripHeight = Yielded();
    event.SetSashPosition(m_StripHeight);
}
