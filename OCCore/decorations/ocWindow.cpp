/*
 * Gives an image window neutral defaults, so that decorations can call it even where a derived
 * class supplies no list, image or scroll. The state used here is the scale, which is stored and
 * handed back, and the colour transform, released on destruction. The visible area is computed
 * afresh on each call from the client area and the application's dialog list, while the static
 * drawing and clipping helpers pass straight to ocDecoration.
 */
#include "decorations/ocWindow.h"

#include "image/ocColorProfile.h"
#include "services/ocApp.h"

#include <wx/region.h>

wxIMPLEMENT_CLASS(ocWindow, ocActivatedWindow);

// While these are still null, CursorIs answers false for them, so no drag mode is recognised.
const wxCursor* ocWindow::crsTouch = nullptr;
const wxCursor* ocWindow::crsSpot = nullptr;
const wxCursor* ocWindow::crsSizeNS = nullptr;
const wxCursor* ocWindow::crsSizeWE = nullptr;
const wxCursor* ocWindow::crsSizeNESW = nullptr;
const wxCursor* ocWindow::crsSizeNWSE = nullptr;
const wxCursor* ocWindow::crsSeam = nullptr;
const wxCursor* ocWindow::crsNoDrop = nullptr;
const wxCursor* ocWindow::crsMyHand = nullptr;
const wxCursor* ocWindow::crsMove = nullptr;
const wxCursor* ocWindow::crsMovableCircle = nullptr;
const wxCursor* ocWindow::crsMovableRect = nullptr;
const wxCursor* ocWindow::crsInsert = nullptr;
const wxCursor* ocWindow::crsHandOpen = nullptr;
const wxCursor* ocWindow::crsFlag = nullptr;
const wxCursor* ocWindow::crsFixedSizeRect = nullptr;
const wxCursor* ocWindow::crsFineTune = nullptr;
const wxCursor* ocWindow::crsDelete = nullptr;
const wxCursor* ocWindow::crsCropRect = nullptr;
const wxCursor* ocWindow::crsCornerUpperRight = nullptr;
const wxCursor* ocWindow::crsCornerUpperLeft = nullptr;
const wxCursor* ocWindow::crsCornerLowerRight = nullptr;
const wxCursor* ocWindow::crsCornerLowerLeft = nullptr;
const wxCursor* ocWindow::crsArrow = nullptr;

ocWindow::ocWindow() = default;

ocWindow::ocWindow(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                   const wxString& name)
    : ocActivatedWindow(parent, id, pos, size, style, name)
{
}

ocWindow::~ocWindow()
{
    // Only the transform held at destruction is freed here; code that replaces it earlier must
    // destroy the old one itself.
    if (m_ColorWorld)
        ocColorProfile::DestroyColorTransform(m_ColorWorld);
}

void ocWindow::AddHeadDecoration(ocDecoration*) {}
void ocWindow::AddTailDecoration(ocDecoration*) {}
wxListOfDecorationsNode* ocWindow::FirstDecoration() { return nullptr; }
ocCompletion* ocWindow::GetCompletionDialog() { return nullptr; }
ListOfDecorations* ocWindow::GetDecorationList() { return nullptr; }
ocDecoration* ocWindow::GetSingleSelectedDecoration() { return nullptr; }
void ocWindow::RemoveDecoration(ocDecoration*) {}
int ocWindow::DiscardDecorations(wxClassInfo*) { return 0; }
// Stays false even after SetDecorationsDidChange(true), because the default setter stores nothing;
// a derived class has to override the two together.
bool ocWindow::GetDecorationsDidChange() { return false; }
void ocWindow::SetDecorationsDidChange(bool) {}
void ocWindow::OnDecorationChanged(ocDecoration*) {}
ocImage* ocWindow::GetCurrentImage() { return nullptr; }
ocImage* ocWindow::GetResultImage() { return nullptr; }
ocPoint ocWindow::GetScroll() { return ocPoint(0, 0); }
void ocWindow::ScrollTo(ocPoint) {}
void ocWindow::SetCursor(const wxCursor*, const wchar_t*) {}

double ocWindow::GetScale()
{
    return m_Scale;
}

// Only stores the value, with no repaint or scroll adjustment; a caller changing the zoom briefly
// can restore it from the result.
double ocWindow::SetScale(double scale)
{
    const double old = m_Scale;
    m_Scale = scale;
    return old;
}

// Declared again because the two-argument overload would otherwise hide the inherited one from
// callers of ocWindow.
bool ocWindow::SetCursor(const wxCursor& cursor)
{
    return ocActivatedWindow::SetCursor(cursor);
}

bool ocWindow::CursorIs(const wxCursor* cursor) const
{
    const wxCursor& current = GetCursor();
    // IsSameAs compares the shared reference data, so a copy held by the window still matches. The
    // IsOk tests come first because two invalid cursors both have null data and would compare
    // equal.
    return cursor && cursor->IsOk() && current.IsOk() && current.IsSameAs(*cursor);
}

int ocWindow::Exposed(ocRect r)
{
    int width, height;
    GetClientSize(&width, &height);
    wxRegion visible(0, 0, width, height);
    for (wxListOfDialogsNode* node = ocApp::AllDialogsGetFirst(); node; node = node->GetNext())
    {
        wxWindow* dialog = node->GetData();
        if (!dialog->IsShown())
            continue;
        // Dialog positions are in screen coordinates, whereas the region is in client coordinates.
        // Subtracting from a region also counts overlapping dialogs once.
        const wxPoint at = ScreenToClient(dialog->GetScreenPosition());
        visible.Subtract(wxRect(at, dialog->GetSize()));
    }
    visible.Intersect(wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    if (visible.IsEmpty())
        return 0;
    int pixels = 0;
    for (wxRegionIterator it(visible); it; ++it)
    {
        const wxRect piece = it.GetRect();
        ocRect common;
        // GetRight and GetBottom are inclusive, hence the + 1: a piece at x 10, 5 wide, has right
        // edge 14 and becomes 10 to 15, again 5 wide.
        if (common.IntersectRect(ocRect(piece.x, piece.GetRight() + 1, piece.y, piece.GetBottom() + 1), r))
            pixels += (common.right - common.left) * (common.bottom - common.top);
    }
    return pixels;
}

void ocWindow::DrawRectangle(wxDC* dc, int x1, int y1, int x2, int y2)
{
    ocDecoration::DrawRectangle(dc, x1, y1, x2, y2);
}

void ocWindow::DrawEllipse(wxDC* dc, int x1, int y1, int x2, int y2)
{
    ocDecoration::DrawEllipse(dc, x1, y1, x2, y2);
}

void ocWindow::IntersectClipRect(wxDC* dc, wxRegion& region, int x1, int y1, int x2, int y2)
{
    ocDecoration::IntersectClipRect(dc, region, x1, y1, x2, y2);
}

void ocWindow::ExcludeClipRect(wxDC* dc, wxRegion& region, int x1, int y1, int x2, int y2)
{
    ocDecoration::ExcludeClipRect(dc, region, x1, y1, x2, y2);
}
