// The closed polygon overlay, the shape of polygonal hotspots. Its corners are sub-pixel points in
// image pixels; the outline closes from the last corner back to the first. The hotspot palette
// sets the edit mode that says what the mouse does to it: add corners while drawing, move
// corners, insert corners into edges, delete corners, or move the whole polygon.
#pragma once

#include "services/ocCoreApi.h"
#include "decorations/ocDecoration.h"

#include <wx/dynarray.h>

// Each corner lives in its own heap object that the array owns.
WX_DECLARE_USER_EXPORTED_OBJARRAY(Vector2, ArrayOfVector2, OCCORE_API);

// The corner list record: the count, then every corner.
OCCORE_API ocProjectFile& operator<<(ocProjectFile& file, const ArrayOfVector2& corners);
OCCORE_API ocProjectFile& operator>>(ocProjectFile& file, ArrayOfVector2& corners);

class OCCORE_API ocPolygonDecoration : public ocDecoration
{
    wxDECLARE_DYNAMIC_CLASS(ocPolygonDecoration);

public:
    // What the mouse does to the polygon; written by the hotspot palette.
    enum EditMode
    {
        kMovePolygon = 0,
        kMovePoint = 1,
        kInsertPoint = 2,
        kDeletePoint = 3,
        kAddPoints = 5
    };

    ocPolygonDecoration();
    explicit ocPolygonDecoration(ocPoint p);
    explicit ocPolygonDecoration(Vector2 v);
    ocPolygonDecoration(const ocPolygonDecoration& other);

    void Serialize(ocProjectFile& file) override;
    wxCursor* CreateCursor() override;
    void DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double scale) override;
    const wxCursor* HitTest(ocPoint pt) override;
    void OnLButtonDown(wxMouseEvent& event, ocPoint pt) override;
    void OnLButtonUp(wxMouseEvent& event, ocPoint pt) override;
    void OnMouseMove(wxMouseEvent& event, ocPoint pt) override;
    // Scan-line filling at pixel centres; fewer than three corners fill nothing.
    void ToRaster(unsigned char* mask, int width, int height, int bytesPerPixel, Vector2 scale,
                  Vector2 offset, unsigned char value) override;
    void SetPosition(int x, int y) override;
    // Moves every corner with the position; the size stays.
    void SetPosition(ocPoint p) override;
    ocDecoration* Clone() const override;

    // Append a corner without repainting or updating the bounds.
    void AddPoint(Vector2 v);
    void AddPoint(ocPoint p);
    // The bounds from the corners: the width rounds up, the height down. No repaint.
    void CalculatePositionAndSize();
    // The edge (named by its end corner) within the tolerance of pt's pixel centre, or -1.
    int NearSegment(ocPoint pt);

    // The outline of the mask region holding `value`, every boundary joined into one polygon by
    // bridge edges; null when the region is empty. The box is not used: the whole mask is traced.
    static ocPolygonDecoration* FromRaster(unsigned char* mask, int width, int height, int left, int top,
                                           int right, int bottom, unsigned char value);
    // Appends the corners that stand for the run b -> c, between the runs a -> b and c -> d.
    void FromRasterEmit(ocPoint a, int la, ocPoint b, int lb, ocPoint c, int lc, ocPoint d);

    const ArrayOfVector2& GetCorners() const { return m_Corners; }
    int GetEditMode() const { return m_EditMode; }
    void SetEditMode(int mode) { m_EditMode = mode; }

protected:
    // Edits that change the corners repaint around them and mark the polygon changed.
    void BeginEdit();
    void EndEdit();
    bool HitsCorner() const { return m_HitIndex >= 0 && m_HitIndex < static_cast<int>(m_Corners.GetCount()); }
    // The corner nearest pt's pixel centre within the tolerance, or -1.
    int NearCorner(ocPoint pt);
    void RemoveRepeatedCorners();

    bool m_PointDeleted = false;
    ocPoint m_LastMousePoint;
    int m_HitIndex = -1;
    ArrayOfVector2 m_Corners;
    int m_EditMode = kMovePolygon;
};
