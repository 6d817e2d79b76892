// An overlay object in the pixel coordinates of one image: the base of every decoration kind. It
// holds the bounds, the state flags, the optional hotspot record and the window that shows it,
// and gives every drawing, hit-testing, editing and saving operation a default.
//
// Images own their decorations; windows edit clones of them, and a finished edit is reported once
// to the window when the mouse button comes up.
#pragma once

#include "services/ocCoreApi.h"
#include "decorations/ocRect.h"

#include <wx/list.h>
#include <wx/object.h>

class ocWindow;
class ocHotspot;
class ocProjectFile;
class wxDC;
class wxRegion;
class wxCursor;
class wxPen;
class wxBrush;
class wxColour;
class wxKeyEvent;
class wxMouseEvent;

class OCCORE_API ocDecoration : public wxObject
{
    wxDECLARE_DYNAMIC_CLASS(ocDecoration);

public:
    ocDecoration();
    ocDecoration(int x, int y);
    explicit ocDecoration(ocPoint point);
    // Two corners.
    ocDecoration(int x1, int y1, int x2, int y2);
    ocDecoration(ocPoint point, ocSize size);
    explicit ocDecoration(ocRect rect);
    // A copy is never selected, shown in no window and unchanged; it has its own hotspot record.
    ocDecoration(const ocDecoration& other);
    ocDecoration& operator=(const ocDecoration&) = delete;
    ~ocDecoration() override;

    virtual void Serialize(ocProjectFile& file);
    virtual wxCursor* CreateCursor();
    virtual void Draw(wxDC* dc, const wxRegion& region);
    // Image point (x, y) lies at window point ((int)(x * scale) + dx, (int)(y * scale) + dy).
    virtual void DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double scale);
    virtual void FireDecorationChanged();
    // The cursor the window is to show over pt, null when the decoration is not touched.
    virtual const wxCursor* HitTest(ocPoint pt);
    virtual void Invalidate();
    virtual bool IsSpot();
    // Non-null when the decoration used the key.
    virtual const wxCursor* OnKeyDown(wxKeyEvent& event, ocPoint pt);
    virtual const wxCursor* OnKeyUp(wxKeyEvent& event, ocPoint pt);
    virtual void OnLButtonDblClk(wxMouseEvent& event, ocPoint pt);
    virtual void OnLButtonDown(wxMouseEvent& event, ocPoint pt);
    virtual void OnLButtonUp(wxMouseEvent& event, ocPoint pt);
    virtual void OnMouseMove(wxMouseEvent& event, ocPoint pt);
    // Paints the shape into a width x height raster of bytesPerPixel-spaced pixels, each image
    // point p mapped to scale * p + offset, writing value into the first byte of covered pixels.
    virtual void ToRaster(unsigned char* mask, int width, int height, int bytesPerPixel, Vector2 scale,
                          Vector2 offset, unsigned char value);
    virtual void SetBounds(int x1, int y1, int x2, int y2);
    virtual void SetBounds(ocPoint position, ocSize size);
    virtual void SetBounds(ocRect rect);
    virtual void SetChanged(bool changed);
    virtual void SetEnabled(bool enabled);
    // Takes ownership of the record and deletes the one held before.
    virtual void SetHotspot(ocHotspot* hotspot);
    virtual void SetImmortal(bool immortal);
    virtual void SetMovable(bool movable);
    virtual void SetPosition(int x, int y);
    virtual void SetPosition(ocPoint position);
    virtual void SetSelected(bool selected);
    virtual void SetSize(int width, int height);
    virtual void SetSize(ocSize size);
    virtual void SetSpot(int x, int y);
    virtual void SetSpot(ocPoint spot);
    virtual void SetVisible(bool visible);
    virtual void SetWindow(ocWindow* window);
    // The area the decoration may paint: its rectangle grown by one pixel.
    virtual ocRect GetBounds();
    virtual bool GetChanged();
    virtual bool GetEnabled();
    virtual bool GetImmortal();
    virtual ocHotspot* GetHotspot();
    virtual bool GetMovable();
    virtual ocPoint GetPosition();
    virtual ocRect GetRect();
    virtual bool GetSelected();
    virtual ocSize GetSize();
    virtual ocPoint GetSpot();
    // Visible and shown in a window.
    virtual bool GetVisible();
    virtual ocWindow* GetWindow();
    // The point the window zooms about while this is the single selected decoration; a point
    // outside every image means none.
    virtual ocPoint GetZoomPoint();
    // A new decoration of the same class and state; the caller owns it.
    virtual ocDecoration* Clone() const;

    // The attached window's scale; only while a window is attached.
    double Scale();

    // Drawing helpers on window-pixel corners (x1, y1) and (x2, y2).
    static void DrawRectangle(wxDC* dc, int x1, int y1, int x2, int y2);
    static void DrawEllipse(wxDC* dc, int x1, int y1, int x2, int y2);
    // Intersect the region with (subtract from it) the rectangle and clip the device to it.
    static void IntersectClipRect(wxDC* dc, wxRegion& region, int x1, int y1, int x2, int y2);
    static void ExcludeClipRect(wxDC* dc, wxRegion& region, int x1, int y1, int x2, int y2);

protected:
    // The hit tolerance in image pixels: five window pixels, never less than one image pixel.
    double Tolerance();
    // Whether the attached window's current cursor is `cursor` (compared by identity).
    bool WindowCursorIs(const wxCursor* cursor);
    // The outline colour of a selected shape: its hotspot's colour, else the selection colour.
    wxColour SelectionColour();
    // The pen (and fill) of the decoration's state: disabled, active window (selected or not) or
    // another window.
    wxPen* StatePen();
    wxBrush* StateBrush();
    // Select them into the device (a pen the program has not made yet is left out).
    void SetStatePen(wxDC* dc);
    void SetStateBrush(wxDC* dc);
    bool StoredVisibleAndEnabled() const { return m_Visible && m_Enabled; }

    ocPoint m_Position;
    ocSize m_Size;
    bool m_Visible = false;
    bool m_Enabled = false;
    bool m_Selected = false;
    bool m_Immortal = false;
    bool m_Movable = true;
    ocHotspot* m_Hotspot = nullptr;
    ocWindow* m_Window = nullptr;
    ocPoint m_DragAnchor;
    bool m_Changed = false;

private:
    void SerializeHotspot(ocProjectFile& file);
    void ReplaceBounds(ocPoint position, ocSize size);
};

// Deletes its entries only while its delete-contents flag is set.
WX_DECLARE_LIST_WITH_DECL(ocDecoration, ListOfDecorations, class OCCORE_API);

// A decoration as an object reference: a back reference once written, else its header and record.
OCCORE_API ocProjectFile& operator<<(ocProjectFile& file, ocDecoration* decoration);
// The count, then each element. Reading empties the list first; an element the file names a second
// time is appended as a copy, so that every list owns its own decorations.
OCCORE_API ocProjectFile& operator<<(ocProjectFile& file, const ListOfDecorations& list);
OCCORE_API ocProjectFile& operator>>(ocProjectFile& file, ListOfDecorations& list);

// A flag as the decoration records keep it: an int32, any non-zero value read as true.
OCCORE_API void SerializeFlag(ocProjectFile& file, bool& flag);
