/*
 * Turns edits, state changes and file records of an overlay into repaints, window reports and
 * owned objects. The bounds setters meet in one private method that repaints the old and the new
 * area through the attached window, and without a window a repaint request does nothing. A mouse
 * press stores the drag anchor, a change is marked with the changed flag, and the release reports
 * it once. Drawing takes its colours from the enabled flag, the active window and the selection,
 * in that order. Loading follows the file's version and gives each decoration a hotspot record of
 * its own.
 */
#include "decorations/ocDecoration.h"

#include "decorations/ocHotspot.h"
#include "decorations/ocWindow.h"
#include "document/ocProjectFile.h"
#include "document/ocSettingRanges.h"
#include "image/ocImage.h"
#include "services/CoreGlobals.h"

#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/listimpl.cpp>
#include <wx/pen.h>
#include <wx/brush.h>
#include <wx/region.h>

#include <algorithm>
#include <cmath>

// The macro generates the list's node code, including the deletion of an element, so it needs
// wx/listimpl.cpp and the full class declaration above it.
WX_DEFINE_LIST(ListOfDecorations);

wxIMPLEMENT_DYNAMIC_CLASS(ocDecoration, wxObject);

namespace
{
// Files up to these versions lack the hotspot and the movable flag of the decoration record.
constexpr int kLastVersionWithoutHotspot = 27;
// Both limits are inclusive: a version 30 file has the hotspot but no movable flag, and version 37
// is the first with both.
constexpr int kLastVersionWithoutMovable = 36;
} // namespace

// Leaves the object hidden and disabled, as the member defaults say. Loading then sets both flags
// from the record, while the other constructors switch them on.
ocDecoration::ocDecoration() = default;

ocDecoration::ocDecoration(int x, int y) : ocDecoration(ocPoint(x, y)) {}

// The size of -1 by -1 marks a place without extent: at x = 10 GetRect runs from 10 back to 9,
// while GetBounds still spans 9 to 10.
ocDecoration::ocDecoration(ocPoint point)
    : m_Position(point), m_Size(-1, -1), m_Visible(true), m_Enabled(true)
{
}

// The second corner is exclusive: corners (10, 20) and (50, 40) give a size of 40 by 20.
ocDecoration::ocDecoration(int x1, int y1, int x2, int y2)
    : ocDecoration(ocPoint(x1, y1), ocSize(x2 - x1, y2 - y1))
{
}

ocDecoration::ocDecoration(ocPoint point, ocSize size)
    : m_Position(point), m_Size(size), m_Visible(true), m_Enabled(true)
{
}

ocDecoration::ocDecoration(ocRect rect) : ocDecoration(rect.left, rect.top, rect.right, rect.bottom) {}

// The hotspot is cloned because each destructor deletes its own record. Selection, window, drag
// anchor and changed flag are left at their defaults, so a clone starts outside any edit in
// progress.
ocDecoration::ocDecoration(const ocDecoration& o)
    : wxObject(),
      m_Position(o.m_Position),
      m_Size(o.m_Size),
      m_Visible(o.m_Visible),
      m_Enabled(o.m_Enabled),
      m_Immortal(o.m_Immortal),
      m_Movable(o.m_Movable),
      m_Hotspot(o.m_Hotspot ? o.m_Hotspot->Clone() : nullptr)
{
}

ocDecoration::~ocDecoration()
{
    delete m_Hotspot;
}

ocDecoration* ocDecoration::Clone() const
{
    return new ocDecoration(*this);
}

// ---------------------------------------------------------------------------------------------------
// Project record

void SerializeFlag(ocProjectFile& file, bool& flag)
{
    if (file.IsStoring())
        file << static_cast<int>(flag ? 1 : 0);
    else
    {
        int v;
        file >> v;
        flag = v != 0;
    }
}

void ocDecoration::Serialize(ocProjectFile& file)
{
    if (file.IsStoring())
        file << m_Position << m_Size;
    else
    {
        file >> m_Position >> m_Size;
        // Only loaded numbers pass through the permitted range, before any bounds are computed
        // from them; storing writes the members as they stand.
        for (int* n : {&m_Position.x, &m_Position.y, &m_Size.width, &m_Size.height})
            ocSettingRange::kDecorationPlace.Keep(*n);
    }
    SerializeFlag(file, m_Visible);
    SerializeFlag(file, m_Enabled);
    // Storing always writes the newest layout, so the version matters only on reading. A field
    // that an old file lacks keeps the value it had before, which is true for the movable flag of
    // a new object.
    if (file.IsStoring() || file.m_Version > kLastVersionWithoutHotspot)
        SerializeHotspot(file);
    if (file.IsStoring() || file.m_Version > kLastVersionWithoutMovable)
        SerializeFlag(file, m_Movable);
}

// The decoration owns its record: it takes a new one before reading it, so that a load abandoned
// inside the record leaves nothing behind, and it keeps a copy of a record the file names twice.
void ocDecoration::SerializeHotspot(ocProjectFile& file)
{
    if (file.IsStoring())
    {
        file << m_Hotspot;
        return;
    }
    bool isNew = false;
    ocHotspot* hotspot = static_cast<ocHotspot*>(file.ReadObjectReference(wxCLASSINFO(ocHotspot), isNew));
    // A reference that is not new names a record read earlier, which already has an owner. Keeping
    // that pointer would make two decorations delete the same record.
    if (hotspot && !isNew)
    {
        file.CountCopy(hotspot);
        hotspot = hotspot->Clone();
    }
    SetHotspot(hotspot);
    if (isNew)
        file.ReadRecord(hotspot);
}

ocProjectFile& operator<<(ocProjectFile& file, ocDecoration* decoration)
{
    file.WriteObject(decoration);
    return file;
}

ocProjectFile& operator<<(ocProjectFile& file, const ListOfDecorations& list)
{
    file.WriteCount(static_cast<int>(list.GetCount()));
    for (ocDecoration* decoration : list)
        file << decoration;
    return file;
}

// Each new element joins the list before its record is read, so that the list owns it even when
// the load is abandoned inside it. Images that elements carry in full go again with an abandoned
// load, also those of elements read completely before it.
ocProjectFile& operator>>(ocProjectFile& file, ListOfDecorations& list)
{
    const int count = file.ReadCount();
    list.Clear();
    ReadNamingImages(file, [&] {
        for (int i = 0; i < count; i++)
        {
            bool isNew = false;
            ocDecoration* decoration =
                static_cast<ocDecoration*>(file.ReadObjectReference(wxCLASSINFO(ocDecoration), isNew));
            if (decoration && !isNew)
            {
                file.CountCopy(decoration);
                decoration = decoration->Clone();
            }
            // Null references are dropped, so the list can end shorter than the stored count:
            // three entries with one null give two elements.
            if (!decoration)
                continue;
            list.Append(decoration);
            if (isNew)
                file.ReadRecord(decoration);
        }
    });
    return file;
}

// ---------------------------------------------------------------------------------------------------
// Drawing

wxCursor* ocDecoration::CreateCursor()
{
    return nullptr;
}

void ocDecoration::Draw(wxDC* dc, const wxRegion& region)
{
    // At scale 1 with no offset, image and window coordinates coincide, so a derived class needs
    // to override only DrawAtWithScale to serve both calls.
    DrawAtWithScale(dc, region, 0, 0, 1.0);
}

void ocDecoration::DrawAtWithScale(wxDC*, const wxRegion&, int, int, double) {}

void ocDecoration::DrawRectangle(wxDC* dc, int x1, int y1, int x2, int y2)
{
    dc->DrawRectangle(x1, y1, x2 - x1, y2 - y1);
}

void ocDecoration::DrawEllipse(wxDC* dc, int x1, int y1, int x2, int y2)
{
    dc->DrawEllipse(x1, y1, x2 - x1, y2 - y1);
}

void ocDecoration::IntersectClipRect(wxDC* dc, wxRegion& region, int x1, int y1, int x2, int y2)
{
    // The caller's region itself is narrowed, so successive calls add up. wxDC intersects a new
    // clip with the current one, hence the old clip is dropped first and the region alone decides.
    region.Intersect(wxRect(x1, y1, x2 - x1, y2 - y1));
    dc->DestroyClippingRegion();
    dc->SetDeviceClippingRegion(region);
}

void ocDecoration::ExcludeClipRect(wxDC* dc, wxRegion& region, int x1, int y1, int x2, int y2)
{
    region.Subtract(wxRect(x1, y1, x2 - x1, y2 - y1));
    dc->DestroyClippingRegion();
    dc->SetDeviceClippingRegion(region);
}

wxColour ocDecoration::SelectionColour()
{
    return m_Hotspot ? m_Hotspot->GetColor() : colorSelected;
}

wxPen* ocDecoration::StatePen()
{
    // The order sets the precedence: a disabled shape looks disabled even when selected in the
    // active window, and a selection shows its colour only there. StateBrush follows the same
    // order. The pen list owns the pens it returns, so callers must not delete them.
    if (!m_Enabled)
        return penDisabled;
    if (m_Window != ocActivatedWindow::pActive)
        return penInactive;
    if (m_Selected)
        return wxThePenList->FindOrCreatePen(SelectionColour(), 1, wxPENSTYLE_SOLID);
    return penActive;
}

wxBrush* ocDecoration::StateBrush()
{
    wxColour colour = colorInactive;
    if (!m_Enabled)
        colour = colorDisabled;
    else if (m_Window == ocActivatedWindow::pActive)
        colour = m_Selected ? SelectionColour() : colorActive;
    return wxTheBrushList->FindOrCreateBrush(colour, wxBRUSHSTYLE_SOLID);
}

void ocDecoration::SetStatePen(wxDC* dc)
{
    if (wxPen* pen = StatePen())
        dc->SetPen(*pen);
}

void ocDecoration::SetStateBrush(wxDC* dc)
{
    dc->SetBrush(*StateBrush());
}

// ---------------------------------------------------------------------------------------------------
// Window and mouse

double ocDecoration::Scale()
{
    return m_Window->GetScale();
}

double ocDecoration::Tolerance()
{
    // At scale 0.5 this gives 10 image pixels and at scale 1 it gives 5; at scale 10 the quotient
    // 0.5 is raised to 1, so a shape stays easy to hit when zoomed in.
    return std::max(1.0, 5.0 / Scale());
}

bool ocDecoration::WindowCursorIs(const wxCursor* cursor)
{
    return m_Window && m_Window->CursorIs(cursor);
}

void ocDecoration::FireDecorationChanged()
{
    if (!m_Changed)
        return;
    // The flag goes first: the report may end in the decoration's removal (an alignment view drops a
    // fine-tune rectangle that is too small), after which nothing may touch it.
    m_Changed = false;
    if (m_Window)
        m_Window->OnDecorationChanged(this);
}

const wxCursor* ocDecoration::HitTest(ocPoint pt)
{
    // The test uses the pixel's centre. With position 10, width 20 and tolerance 5, the centre
    // must lie in 5 to below 35, so columns 5 to 34 touch.
    const double px = pt.x + 0.5;
    const double py = pt.y + 0.5;
    const double t = Tolerance();
    const bool touched = m_Position.x - t <= px && px < m_Position.x + m_Size.width + t &&
                         m_Position.y - t <= py && py < m_Position.y + m_Size.height + t;
    return touched ? ocWindow::crsTouch : nullptr;
}

void ocDecoration::Invalidate()
{
    if (!m_Window)
        return;
    const ocRect b = GetBounds();
    if (b.IsEmpty())
        return;
    const ocPoint scroll = m_Window->GetScroll();
    const double s = m_Window->GetScale();
    // Image coordinates are scaled, then shifted by the scroll, and rounded outwards so that no
    // partly covered pixel stays stale. Bounds 9 to 31 at scale 0.5 and scroll 2 become 2.5 to
    // 13.5, and the rectangle runs from 2 to 15.
    m_Window->InvalidateRect(ocRect(static_cast<int>(std::floor(b.left * s - scroll.x)),
                                    static_cast<int>(std::ceil(b.right * s - scroll.x)) + 1,
                                    static_cast<int>(std::floor(b.top * s - scroll.y)),
                                    static_cast<int>(std::ceil(b.bottom * s - scroll.y)) + 1));
}

bool ocDecoration::IsSpot()
{
    return false;
}

const wxCursor* ocDecoration::OnKeyDown(wxKeyEvent&, ocPoint)
{
    return nullptr;
}

const wxCursor* ocDecoration::OnKeyUp(wxKeyEvent&, ocPoint)
{
    return nullptr;
}

void ocDecoration::OnLButtonDblClk(wxMouseEvent&, ocPoint pt)
{
    // wxWidgets reports the second press of a double click as this event, so the anchor is set
    // here as well as in OnLButtonDown.
    if (StoredVisibleAndEnabled())
        m_DragAnchor = pt;
}

void ocDecoration::OnLButtonDown(wxMouseEvent&, ocPoint pt)
{
    if (StoredVisibleAndEnabled())
        m_DragAnchor = pt;
}

void ocDecoration::OnLButtonUp(wxMouseEvent&, ocPoint)
{
    if (m_Changed)
        FireDecorationChanged();
}

void ocDecoration::OnMouseMove(wxMouseEvent&, ocPoint) {}

void ocDecoration::ToRaster(unsigned char*, int, int, int, Vector2, Vector2, unsigned char) {}

// ---------------------------------------------------------------------------------------------------
// Setters and getters

void ocDecoration::ReplaceBounds(ocPoint position, ocSize size)
{
    // The first call repaints the area being left, the second the area taken up. With only one of
    // them, either the old image would remain or the new one would not appear.
    Invalidate();
    m_Position = position;
    m_Size = size;
    Invalidate();
}

void ocDecoration::SetBounds(int x1, int y1, int x2, int y2)
{
    ReplaceBounds(ocPoint(x1, y1), ocSize(x2 - x1, y2 - y1));
}

void ocDecoration::SetBounds(ocPoint position, ocSize size)
{
    ReplaceBounds(position, size);
}

void ocDecoration::SetBounds(ocRect rect)
{
    ReplaceBounds(ocPoint(rect.left, rect.top), ocSize(rect.right - rect.left, rect.bottom - rect.top));
}

void ocDecoration::SetChanged(bool changed)
{
    // Only marks the edit; the window hears of it when FireDecorationChanged runs, normally on the
    // button's release.
    m_Changed = changed;
}

void ocDecoration::SetEnabled(bool enabled)
{
    Invalidate();
    m_Enabled = enabled;
    Invalidate();
}

void ocDecoration::SetHotspot(ocHotspot* hotspot)
{
    // A pointer obtained earlier from GetHotspot is no longer valid after this. Null simply
    // removes the record.
    delete m_Hotspot;
    m_Hotspot = hotspot;
}

void ocDecoration::SetImmortal(bool immortal)
{
    Invalidate();
    m_Immortal = immortal;
    Invalidate();
}

void ocDecoration::SetMovable(bool movable)
{
    if (movable == m_Movable)
        return;
    Invalidate();
    m_Movable = movable;
    Invalidate();
}

void ocDecoration::SetPosition(int x, int y)
{
    ReplaceBounds(ocPoint(x, y), m_Size);
}

void ocDecoration::SetPosition(ocPoint position)
{
    ReplaceBounds(position, m_Size);
}

void ocDecoration::SetSelected(bool selected)
{
    if (selected == m_Selected)
        return;
    m_Selected = selected;
    // One repaint is enough here, because the base class's bounds do not depend on the selection.
    Invalidate();
}

void ocDecoration::SetSize(int width, int height)
{
    ReplaceBounds(m_Position, ocSize(width, height));
}

void ocDecoration::SetSize(ocSize size)
{
    ReplaceBounds(m_Position, size);
}

void ocDecoration::SetSpot(int x, int y)
{
    // Goes through the virtual SetPosition, as GetSpot does through GetPosition, so a class that
    // overrides the position pair moves its spot along with it.
    SetPosition(x, y);
}

void ocDecoration::SetSpot(ocPoint spot)
{
    SetPosition(spot);
}

void ocDecoration::SetVisible(bool visible)
{
    Invalidate();
    m_Visible = visible;
    Invalidate();
}

void ocDecoration::SetWindow(ocWindow* window)
{
    if (window == m_Window)
        return;
    if (m_Window)
    {
        // The old window must lose the decoration and be repainted while m_Window still points to
        // it, since Invalidate works on that pointer. Afterwards only the new pointer is stored;
        // with null the last Invalidate returns at once.
        m_Window->RemoveDecoration(this);
        Invalidate();
    }
    m_Window = window;
    Invalidate();
}

ocRect ocDecoration::GetBounds()
{
    // ocRect takes left, right, top, bottom, unlike the corner order of the constructors. Position
    // 10 and width 20 give 9 to 31, leaving room for an outline drawn on the edge.
    return ocRect(m_Position.x - 1, m_Position.x + m_Size.width + 1, m_Position.y - 1,
                  m_Position.y + m_Size.height + 1);
}

ocRect ocDecoration::GetRect()
{
    return ocRect(m_Position.x, m_Position.x + m_Size.width, m_Position.y, m_Position.y + m_Size.height);
}

bool ocDecoration::GetChanged() { return m_Changed; }
bool ocDecoration::GetEnabled() { return m_Enabled; }
bool ocDecoration::GetImmortal() { return m_Immortal; }
ocHotspot* ocDecoration::GetHotspot() { return m_Hotspot; }
bool ocDecoration::GetMovable() { return m_Movable; }
ocPoint ocDecoration::GetPosition() { return m_Position; }
bool ocDecoration::GetSelected() { return m_Selected; }
ocSize ocDecoration::GetSize() { return m_Size; }
ocPoint ocDecoration::GetSpot() { return GetPosition(); }
bool ocDecoration::GetVisible() { return m_Visible && m_Window; }
ocWindow* ocDecoration::GetWindow() { return m_Window; }
ocPoint ocDecoration::GetZoomPoint() { return ocPoint(-10000, -10000); }
