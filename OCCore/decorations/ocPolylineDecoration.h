// A passive figure of points joined by lines and marked by round handles, built point by point by
// its owner. It never moves its own points: it reports each press, drag step, release and arrow
// key through the change report, with where the button went down, where the mouse is now and which
// point is under it, and the owner moves its own model and rebuilds the figure.
#pragma once

#include "services/ocCoreApi.h"
#include "decorations/ocDecoration.h"

#include <wx/dynarray.h>

// One point of a polyline.
struct OCCORE_API Polypoint
{
    double x = 0.0;
    double y = 0.0;
    // A line is drawn from the previous point (the last point for the first) to this one.
    bool connected = false;
    // The owner's identifier; 0 or more draws a handle circle, a negative tag none.
    int tag = -1;
    // Diameter of the handle circle in window pixels.
    int handleSize = 0;
    // Shown over the line ending here, and over the handle; null: not hit.
    const wxCursor* segmentCursor = nullptr;
    const wxCursor* handleCursor = nullptr;
};

WX_DECLARE_USER_EXPORTED_OBJARRAY(Polypoint, ArrayOfPolypoint, OCCORE_API);

class OCCORE_API ocPolylineDecoration : public ocDecoration
{
    wxDECLARE_DYNAMIC_CLASS(ocPolylineDecoration);

public:
    ocPolylineDecoration();
    ocPolylineDecoration(const ocPolylineDecoration& other);

    // Only the decoration record: the figure belongs to its owner.
    void Serialize(ocProjectFile& file) override;
    void DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double scale) override;
    const wxCursor* HitTest(ocPoint pt) override;
    const wxCursor* OnKeyDown(wxKeyEvent& event, ocPoint pt) override;
    const wxCursor* OnKeyUp(wxKeyEvent& event, ocPoint pt) override;
    void OnLButtonDown(wxMouseEvent& event, ocPoint pt) override;
    void OnLButtonUp(wxMouseEvent& event, ocPoint pt) override;
    void OnMouseMove(wxMouseEvent& event, ocPoint pt) override;
    void SetPosition(int x, int y) override;
    void SetPosition(ocPoint p) override;
    ocDecoration* Clone() const override;

    // Appends a point without cursors and answers its index; no repaint, no bounds update.
    int AddPoint(Vector2 p, bool connected, int tag, int handleSize);
    void ResetPoints();
    void SetHandleCursor(int i, const wxCursor* cursor);
    void SetSegmentCursor(int i, const wxCursor* cursor);
    // The bounds from the points, one pixel larger than the polygon's in each direction.
    void CalculatePositionAndSize();
    int NearHandle(ocPoint pt);
    int NearSegment(ocPoint pt);

    const ArrayOfPolypoint& GetPoints() const { return m_Points; }

    ArrayOfPolypoint m_Points;
    // Set only while the report of a press, a release or an arrow key is being delivered.
    bool m_PressEvent = false;
    bool m_ReleaseEvent = false;
    bool m_KeyEvent = false;
    ocPoint m_PressPoint;
    ocPoint m_CurrentPoint;
    int m_ActiveIndex = -1;

private:
    // Sets the flag while the change report is delivered.
    void Report(bool& eventFlag);
};
