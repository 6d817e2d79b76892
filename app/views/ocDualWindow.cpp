// The dual window: its splitter of two equal panes, the operations it forwards to them, and the
// mirroring of stitching points and matching of scale and scroll between them.
#include "views/ocDualWindow.h"

#include "views/ocViewsTrace.h"

#include "align/ocAlignImage.h"
#include "align/ocAlignableImage.h"
#include "decorations/ocStitchDecoration.h"
#include "document/ocPanoramaDoc.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocSplitterWindow, wxSplitterWindow);

// Ignore handles these events without skipping them, so the base splitter's own mouse handling
// never runs: the user can neither drag the sash nor double-click it away, and the panes stay
// equal.
wxBEGIN_EVENT_TABLE(ocSplitterWindow, wxSplitterWindow)
    EVT_LEFT_DOWN(ocSplitterWindow::Ignore)
    EVT_LEFT_UP(ocSplitterWindow::Ignore)
    EVT_MIDDLE_DOWN(ocSplitterWindow::Ignore)
    EVT_MIDDLE_UP(ocSplitterWindow::Ignore)
    EVT_RIGHT_DOWN(ocSplitterWindow::Ignore)
    EVT_RIGHT_UP(ocSplitterWindow::Ignore)
    EVT_MOTION(ocSplitterWindow::Ignore)
    EVT_LEFT_DCLICK(ocSplitterWindow::Ignore)
    EVT_MIDDLE_DCLICK(ocSplitterWindow::Ignore)
    EVT_RIGHT_DCLICK(ocSplitterWindow::Ignore)
    EVT_LEAVE_WINDOW(ocSplitterWindow::Ignore)
    EVT_ENTER_WINDOW(ocSplitterWindow::Ignore)
    EVT_MOUSEWHEEL(ocSplitterWindow::Ignore)
wxEND_EVENT_TABLE()

void ocSplitterWindow::Ignore(wxMouseEvent&)
{
}

// Moves nothing by itself; the width counts from the next layout on.
void ocSplitterWindow::SetSashWidth(int width)
{
    m_SashWidth = width;
}

// Lets the toolkit lay out both panes with its own sash size, then moves the second pane's left
// edge to the end of the wanted gap while its right edge stays. With the sash at 398, a gap of 4
// and a right edge at pixel 799, the pane starts at 402 and is 398 wide.
void ocSplitterWindow::SizeWindows()
{
    wxSplitterWindow::SizeWindows();
    wxWindow* second = GetWindow2();
    if (!second || GetSplitMode() != wxSPLIT_VERTICAL || GetSashWidth() == GetSashSize())
        return;
    const wxRect rect = second->GetRect();
    const int x = GetSashPosition() + GetSashWidth();
    second->SetSize(x, rect.y, rect.GetRight() + 1 - x, rect.height);
}

wxIMPLEMENT_DYNAMIC_CLASS(ocDualWindow, ocPanoramaWindow);

wxBEGIN_EVENT_TABLE(ocDualWindow, ocPanoramaWindow)
    EVT_PAINT(ocDualWindow::OnPaint)
    EVT_SIZE(ocDualWindow::OnSize)
wxEND_EVENT_TABLE()

namespace
{
const long kPaneStyle = wxVSCROLL | wxHSCROLL | wxNO_BORDER;

ocStitchDecoration* AsStitch(ocDecoration* d)
{
    return dynamic_cast<ocStitchDecoration*>(d);
}

// Names the pane in the trace lines; '?' stands for a window that is neither of the two.
char PaneLetter(ocPanoramaWindow* pane, ocPanoramaWindow* left, ocPanoramaWindow* right)
{
    return pane == left ? 'L' : pane == right ? 'R' : '?';
}

// The point's spot on its image as image pixels of that image.
Vector2 SpotInImage(ocAlignableImage* image, Vector2 warped)
{
    // Warped spots count from the image's centre, so half the size is added to count from its
    // corner: on a 400 by 300 image, (10, -20) becomes (210, 130).
    return Vector2(image->m_Width * 0.5 + warped.x, image->m_Height * 0.5 + warped.y);
}

// Grows the rectangle to take in the pixel nearest to the point. The pixel counts as a box one
// wide and one high, so a single point already makes a rectangle that NonEmpty accepts.
void Accumulate(ocRect& rect, Vector2 p)
{
    const int ix = static_cast<int>(std::nearbyint(p.x)), iy = static_cast<int>(std::nearbyint(p.y));
    const ocRect grown = rect;
    // ocRect takes left, right, top, bottom in that order: the point (10.4, 20.6) adds ocRect(10,
    // 11, 21, 22). The union reads a copy because its result goes into the same rectangle.
    rect.UnionRect(grown, ocRect(ix, ix + 1, iy, iy + 1));
}

bool NonEmpty(const ocRect& r)
{
    return r.right - r.left > 0 && r.bottom - r.top > 0;
}

// The vector from b's centre to a's. With the left image's spots as a and the right's as b, it is
// the offset ScrollToMatch expects.
Vector2 CentreDifference(const ocRect& a, const ocRect& b)
{
    const ocPoint ca = a.CenterPoint(), cb = b.CenterPoint();
    return Vector2(ca.x - cb.x, ca.y - cb.y);
}
}  // namespace

// Needed by the dynamic class macro. It makes no splitter and no panes; the operations forwarded
// to the panes rely on the other constructor.
ocDualWindow::ocDualWindow()
{
    m_MatchTimer.SetOwner(this, ID_ZOOM_TIMER);
}

ocDualWindow::ocDualWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : ocPanoramaWindow(parent, id, pos, size, style | wxNO_BORDER, name)
{
    m_MatchTimer.SetOwner(this, ID_ZOOM_TIMER);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    m_Splitter = new ocSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxSP_NO_XP_THEME | wxNO_BORDER, "splitterWindow");
    sizer->Add(m_Splitter, 1, wxEXPAND, 0);
    m_Left = new ocPanoramaWindow(m_Splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPaneStyle);
    m_Left->Show();
    m_Right = new ocPanoramaWindow(m_Splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPaneStyle);
    m_Right->Show();
    // A sash position of 0 asks the toolkit for the middle; OnSize sets the exact place once the
    // real size is known.
    m_Splitter->SplitVertically(m_Left, m_Right, 0);
    m_Splitter->SetSashGravity(0.0);
    sizer->Fit(this);
    sizer->SetSizeHints(this);
}

void ocDualWindow::OnPaint(wxPaintEvent&)
{
    // The paint DC must be made even though nothing is drawn: it marks the area as painted, and
    // without it some platforms would send the paint event again and again.
    wxPaintDC dc(this);
}

void ocDualWindow::OnSize(wxSizeEvent&)
{
    int w, h;
    GetClientSize(&w, &h);
    // A size event can come before the splitter is made.
    if (!m_Splitter)
        return;
    // The toolkit's sash size is taken once and kept as the base width, so the adjustment for an
    // odd pixel never adds up over several resizes.
    if (m_SashWidth == 0)
        m_SashWidth = m_Splitter->GetSashSize();
    // The gap between the panes gives up the odd pixel, so the two panes come out equal.
    const int adjusted = m_SashWidth - (w - m_SashWidth) % 2;
    // For a width of 800 and a sash of 5, 795 is odd, so the gap becomes 4 and each pane gets 398.
    // The gap is set before the size and the position because laying out the panes uses it.
    // Freezing hides the steps in between.
    m_Splitter->Freeze();
    m_Splitter->SetSashWidth(adjusted);
    m_Splitter->SetSize(-1, -1, w, h, 0);
    m_Splitter->SetSashPosition((w - adjusted) / 2, true);
    m_Splitter->Thaw();
}

// ---------------------------------------------------------------------------------------------------
// Forwarded operations

void ocDualWindow::Invalidate()
{
    m_Left->Invalidate();
    m_Right->Invalidate();
}

void ocDualWindow::OnUpdate(wxObject*, wxObject*)
{
}

// Each pane's list needs an object of its own: the right pane gets the clone, the left one the
// caller's object. The caller's pointer is therefore found in the list that GetDecorationList
// returns. The selection is carried over explicitly, here and wherever a decoration is cloned in
// this class.
void ocDualWindow::AddHeadDecoration(ocDecoration* d)
{
    ocDecoration* clone = d->Clone();
    clone->SetSelected(d->GetSelected());
    m_Right->AddHeadDecoration(clone);
    m_Left->AddHeadDecoration(d);
}

void ocDualWindow::AddTailDecoration(ocDecoration* d)
{
    ocDecoration* clone = d->Clone();
    clone->SetSelected(d->GetSelected());
    m_Right->AddTailDecoration(clone);
    m_Left->AddTailDecoration(d);
}

// Questions about decorations are answered by the left pane alone, whose list the mirroring keeps
// in step with the right one's. What comes back are the left pane's objects, never their partners
// on the right.
wxListOfDecorationsNode* ocDualWindow::FirstDecoration()
{
    return m_Left->FirstDecoration();
}

ListOfDecorations* ocDualWindow::GetDecorationList()
{
    return m_Left->GetDecorationList();
}

ocDecoration* ocDualWindow::GetSingleSelectedDecoration()
{
    return m_Left->GetSingleSelectedDecoration();
}

bool ocDualWindow::GetDecorationsDidChange()
{
    return m_Left->GetDecorationsDidChange();
}

double ocDualWindow::GetScale()
{
    return m_Left->GetScale();
}

bool ocDualWindow::GetDecorationsAreDeletable()
{
    return m_Left->GetDecorationsAreDeletable();
}

double ocDualWindow::GetScaleNormal()
{
    return m_Left->GetScaleNormal();
}

// A stitching point is known by its id, since its two copies are different objects. Either copy
// may be passed in, and both leave their lists. Nothing is freed here: DeletePartner shows that
// removing and deleting are separate steps.
void ocDualWindow::RemoveDecoration(ocDecoration* d)
{
    if (ocStitchDecoration* point = AsStitch(d))
    {
        const unsigned char id = point->GetId();
        for (ocPanoramaWindow* pane : {m_Left, m_Right})
            if (ocStitchDecoration* found = FindStitchDecoration(pane, id))
                pane->RemoveDecoration(found);
        return;
    }
    m_Left->RemoveDecoration(d);
    m_Right->RemoveDecoration(d);
}

// The sum over both panes, so a decoration mirrored in both counts twice.
int ocDualWindow::DiscardDecorations(wxClassInfo* kind)
{
    const int right = m_Right->DiscardDecorations(kind);
    return right + m_Left->DiscardDecorations(kind);
}

void ocDualWindow::SetDecorationsDidChange(bool changed)
{
    m_Left->SetDecorationsDidChange(changed);
    m_Right->SetDecorationsDidChange(changed);
}

double ocDualWindow::SetScale(double scale)
{
    m_Right->SetScale(scale);
    // Read back from the pane instead of copied from the argument, so that m_Scale holds what the
    // pane really took.
    m_Scale = m_Right->GetScale();
    return m_Left->SetScale(scale);
}

void ocDualWindow::SetCurrentImage(ocImage* image)
{
    // Only a pair fills the panes. For any other image, and for null, the cast gives null and both
    // panes are emptied along with their hotspot tools.
    if (ocAlignImage* pair = dynamic_cast<ocAlignImage*>(image))
    {
        m_Left->SetCurrentImage(pair->m_Left);
        m_Right->SetCurrentImage(pair->m_Right);
    }
    else
        for (ocPanoramaWindow* pane : {m_Left, m_Right})
        {
            pane->SetCurrentImage(nullptr);
            pane->m_HotspotTool = nullptr;
        }
    // The document is told after the panes, so its current image ends up as the whole pair and not
    // one of the halves.
    if (ocPanoramaDoc* doc = GetDocument())
        doc->SetCurrentImage(image);
    m_HotspotTool = nullptr;
    // The dual window's own image is the pair's view; it never loads or draws it, and its own
    // area stays the panes' splitter.
    if (image != GetCurrentImage())
        ReplaceCurrentImage(image);
}

void ocDualWindow::DeleteDecorations()
{
    m_Left->DeleteDecorations();
    m_Right->DeleteDecorations();
}

void ocDualWindow::ShowPreviewRect(bool show)
{
    m_Left->ShowPreviewRect(show);
    m_Right->ShowPreviewRect(show);
}

void ocDualWindow::SetViewMode(ViewMode mode)
{
    m_Left->SetViewMode(mode);
    m_Right->SetViewMode(mode);
}

ViewMode ocDualWindow::GetViewMode()
{
    return m_Right->GetViewMode();
}

double ocDualWindow::SetScale(double scale, Vector2 p)
{
    // Only the left pane is scaled about p; the zero offset in the next call passes the scale on
    // to the right pane without a target point.
    const double previous = m_Left->SetScale(scale, p);
    ScrollToMatch(m_Left, Vector2(0, 0));
    m_Scale = m_Left->GetScale();
    return previous;
}

double ocDualWindow::SetScaleNormal(double scale)
{
    m_Right->SetScaleNormal(scale);
    // The window's own scale follows what the right pane settled on, and the value returned is the
    // dual window's previous one, not a pane's.
    const double previous = ocPanoramaWindow::SetScaleNormal(m_Right->GetScaleNormal());
    m_Left->SetScaleNormal(scale);
    return previous;
}

double ocDualWindow::SetScale(ocPanoramaWindow* pane, double scale, Vector2 p)
{
    const double previous = pane->SetScale(scale, p);
    // A window that is neither pane has no partner to match, so it is scaled alone.
    if (pane == m_Left || pane == m_Right)
        ScrollToMatch(pane, Vector2(0, 0));
    m_Scale = pane->GetScale();
    return previous;
}

// ---------------------------------------------------------------------------------------------------
// Matching and mirroring

ocStitchDecoration* ocDualWindow::FindStitchDecoration(ocPanoramaWindow* pane, unsigned char id)
{
    // Returns the first match in list order; MirrorInto keeps ids single within a pane by deleting
    // the old partner before it adds a new one.
    for (ocDecoration* d : *pane->GetDecorationList())
        if (ocStitchDecoration* point = AsStitch(d))
            if (point->GetId() == id)
                return point;
    return nullptr;
}

// Brings the other pane to this pane's scale and, given an offset, to the matching place. The
// offset is always a left spot minus its right counterpart, whichever pane leads, hence the change
// of sign further down.
void ocDualWindow::ScrollToMatch(ocPanoramaWindow* pane, Vector2 offset)
{
    ocPanoramaWindow* other = Other(pane);
    const double s = pane->GetScale();
    m_Scale = s;
    // A zero offset means that no match is known: the other pane takes the scale only.
    if (offset.x == 0 && offset.y == 0)
    {
        other->SetScale(s);
        return;
    }
    int w, h;
    pane->GetClientSize(&w, &h);
    const ocPoint scroll = pane->GetScroll();
    const ocPoint c = ocRect(scroll.x, scroll.x + w, scroll.y, scroll.y + h).CenterPoint();
    if (!dynamic_cast<ocAlignableImage*>(pane->GetCurrentImage()) ||
        !dynamic_cast<ocAlignableImage*>(other->GetCurrentImage()))
        return;
    // The visible centre goes from scaled pixels to image pixels. At scale 2, with a scroll of 100
    // and a client width of 400, the centre is 300, which is 150 on the image; with an offset of
    // 40 and the left pane leading, the right pane is aimed at 110.
    const Vector2 centre(c.x / s, c.y / s);
    const Vector2 target = pane == m_Left ? Vector2(centre.x - offset.x, centre.y - offset.y)
                                          : Vector2(centre.x + offset.x, centre.y + offset.y);
    other->SetScale(s, target);
}

// Takes the point out of its list before freeing it, so the list never holds a dead pointer. The
// trace reads the id and so has to come before the delete.
void ocDualWindow::DeletePartner(ocPanoramaWindow* pane, ocStitchDecoration* partner)
{
    pane->RemoveDecoration(partner);
    Cor_Trace(kTraceViews, "12.5", L"Delete %c %c %p\n", partner->GetId(), PaneLetter(pane, m_Left, m_Right),
              static_cast<void*>(partner));
    delete partner;
}

// Replaces the other pane's copy with a fresh clone instead of updating it, so pointers to the old
// partner are no longer valid after this call. The source `d` stays in its own list untouched.
void ocDualWindow::MirrorInto(ocPanoramaWindow* from, ocPanoramaWindow* to, ocStitchDecoration* d)
{
    if (ocStitchDecoration* partner = FindStitchDecoration(to, d->GetId()))
        DeletePartner(to, partner);
    ocDecoration* clone = d->Clone();
    clone->SetSelected(d->GetSelected());
    Cor_Trace(kTraceViews, "12.5", L"Create %c %c %p\n", d->GetId(), PaneLetter(to, m_Left, m_Right),
              static_cast<void*>(clone));
    clone->SetChanged(d->GetChanged());
    to->AddHeadDecoration(clone);
    // Set after the removal and the insertion, so the flag copied from the source pane has the
    // last word.
    to->SetDecorationsDidChange(from->GetDecorationsDidChange());
    // With only one end defined there is no offset to work out, and the panes share just the
    // scale.
    const bool both = d->IsThisSpotDefined() && d->IsThatSpotDefined();
    const Vector2 a = d->GetThisSpotWarped(), b = d->GetThatSpotWarped();
    ScrollToMatch(from, both ? Vector2(a.x - b.x, a.y - b.y) : Vector2(0, 0));
}

void ocDualWindow::OnDecorationChanged(ocDecoration* d)
{
    ocStitchDecoration* point = AsStitch(d);
    if (!point)
        return;
    const unsigned char id = point->GetId();
    // Pointers are compared, not just ids, because both panes hold a point with this id: the pane
    // that holds this very object is the source. A point in neither list is ignored.
    if (point == FindStitchDecoration(m_Left, id))
        MirrorInto(m_Left, m_Right, point);
    else if (point == FindStitchDecoration(m_Right, id))
        MirrorInto(m_Right, m_Left, point);
}

void ocDualWindow::OnDecorationDeleted(ocDecoration* d)
{
    ocStitchDecoration* point = AsStitch(d);
    if (!point)
        return;
    // Both copies are looked up before either is deleted: `point` may be one of them, and its id
    // could not be read afterwards.
    ocStitchDecoration* left = FindStitchDecoration(m_Left, point->GetId());
    ocStitchDecoration* right = FindStitchDecoration(m_Right, point->GetId());
    if (left)
    {
        DeletePartner(m_Left, left);
        // The pane takes over the other's flag, whatever the removal did to its own.
        m_Left->SetDecorationsDidChange(m_Right->GetDecorationsDidChange());
    }
    if (right)
    {
        DeletePartner(m_Right, right);
        m_Right->SetDecorationsDidChange(m_Left->GetDecorationsDidChange());
    }
}

void ocDualWindow::OnSelectionChanged()
{
    // The active pane leads and its selection is copied to the other. When neither pane is active
    // there is no leader, and nothing happens.
    ocPanoramaWindow* active = dynamic_cast<ocPanoramaWindow*>(ocActivatedWindow::pActive);
    if (!active || (active != m_Left && active != m_Right))
        return;
    ocPanoramaWindow* other = Other(active);
    // Newly selected and newly deselected ends, this image's and that image's.
    ocRect selectedThis, selectedThat, deselectedThis, deselectedThat;
    for (ocDecoration* d : *active->GetDecorationList())
    {
        ocStitchDecoration* point = AsStitch(d);
        if (!point)
            continue;
        ocStitchDecoration* partner = FindStitchDecoration(other, point->GetId());
        // A point without a partner gets one that already has its selection, so it does not count
        // as newly selected or deselected below. The clone goes into the other pane's list, not
        // the one being walked.
        if (!partner)
        {
            partner = static_cast<ocStitchDecoration*>(point->Clone());
            partner->SetSelected(point->GetSelected());
            Cor_Trace(kTraceViews, "12.5", L"Create %c %c %p\n", point->GetId(),
                      PaneLetter(other, m_Left, m_Right), static_cast<void*>(partner));
            partner->SetChanged(point->GetChanged());
            other->AddHeadDecoration(partner);
        }
        ocRect* thisEnds = nullptr;
        ocRect* thatEnds = nullptr;
        // The partner still carries the selection from before, so a difference between the two
        // shows what has just changed. That is why the partner's selection is brought up to date
        // only at the end of the round.
        if (point->GetSelected() && !partner->GetSelected())
        {
            thisEnds = &selectedThis;
            thatEnds = &selectedThat;
        }
        else if (!point->GetSelected() && partner->GetSelected())
        {
            thisEnds = &deselectedThis;
            thatEnds = &deselectedThat;
        }
        if (thisEnds && point->IsThisSpotDefined())
            Accumulate(*thisEnds, SpotInImage(point->GetThis(), point->GetThisSpotWarped()));
        if (thatEnds && point->IsThatSpotDefined())
            Accumulate(*thatEnds, SpotInImage(point->GetThat(), point->GetThatSpotWarped()));
        partner->SetSelected(point->GetSelected());
    }
    // New selections go before deselections. For left spots (100, 100) and (300, 200) with right
    // spots (20, 90) and (220, 190), the centres differ by (80, 10), and the panes are matched by
    // that offset. If only one image has newly selected ends, just the scale is passed on.
    if (NonEmpty(selectedThis) || NonEmpty(selectedThat))
        ScrollToMatch(active, NonEmpty(selectedThis) && NonEmpty(selectedThat)
                                  ? CentreDifference(selectedThis, selectedThat)
                                  : Vector2(0, 0));
    else if (NonEmpty(deselectedThis) && NonEmpty(deselectedThat))
        ScrollToMatch(active, CentreDifference(deselectedThis, deselectedThat));
    else
        ScrollToMatch(active, Vector2(0, 0));
}

// ---------------------------------------------------------------------------------------------------
// The temporary zoom

void ocDualWindow::ZoomMaximum()
{
    // Refused during a mouse drag, with an empty pane, or while a led zoom is still on, since
    // m_ZoomedPane has to keep the pane that ZoomNormal will restore.
    if (m_Left->m_lButtonDown || m_Right->m_lButtonDown || !m_Left->GetCurrentImage() ||
        !m_Right->GetCurrentImage() || m_ZoomedPane)
        return;
    m_Left->CancelSelectionState();
    m_Right->CancelSelectionState();
    if (!m_MatchTimer.IsRunning())
        m_MatchTimer.Start(100);
    // Below this scale, and with the same point selected in both panes, one pane leads the zoom
    // and the other follows.
    if (m_Left->GetScale() < 5.0)
    {
        ocStitchDecoration* left = AsStitch(m_Left->GetSingleSelectedDecoration());
        ocStitchDecoration* right = AsStitch(m_Right->GetSingleSelectedDecoration());
        if (left && right && left->GetId() == right->GetId())
        {
            // The active right pane leads; in every other case the left one does.
            const bool rightLeads = ocActivatedWindow::pActive == m_Right;
            m_ZoomedPane = rightLeads ? m_Right : m_Left;
            ocPanoramaWindow* follower = Other(m_ZoomedPane);
            m_ZoomedPane->ZoomMaximum();
            m_Scale = m_ZoomedPane->GetScale();
            // The follower is centred on its own copy of the point, hence the left copy when the
            // right pane leads. The leader zooms first because its resulting scale is the one
            // handed on.
            const ocPoint zoom = (rightLeads ? left : right)->GetZoomPoint();
            follower->SetScale(m_Scale, Vector2(zoom.x, zoom.y));
            return;
        }
    }
    // Without a common point, or from scale 5.0 up, each pane zooms by itself and no leader is
    // recorded.
    m_Left->ZoomMaximum();
    m_Right->ZoomMaximum();
    m_Scale = m_Left->GetScale();
}

// Ends a led zoom only: without a recorded leader, or with a button held down in either pane, it
// does nothing.
void ocDualWindow::ZoomNormal()
{
    if (m_Left->m_lButtonDown || m_Right->m_lButtonDown || !m_ZoomedPane)
        return;
    if (m_MatchTimer.IsRunning())
        m_MatchTimer.Stop();
    m_ZoomedPane->ZoomNormal();
    m_Scale = m_ZoomedPane->GetScale();
    // The leader goes back first, then the follower takes its scale. The leader is forgotten last,
    // because these steps still need it; clearing it lets ZoomMaximum start again.
    ScrollToMatch(m_ZoomedPane, Vector2(0, 0));
    m_ZoomedPane = nullptr;
}
