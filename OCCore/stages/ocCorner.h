// The two crop decorations besides the crop rectangle: a corner of a quadrilateral that the crop
// straightens into a rectangle (drawn as two arms pointing into the region, snapped onto the image's
// edges when released), and a frame of fixed size that is only dragged.
#pragma once

#include "decorations/ocDecoration.h"
#include "stages/ocCropGeometry.h"

class OCCORE_API ocCorner : public ocDecoration
{
    wxDECLARE_DYNAMIC_CLASS(ocCorner);

public:
    // The style comes from the record that follows.
    ocCorner();
    // At p with arms 40 pixels long.
    ocCorner(ocPoint p, CornerStyle style);
    ocCorner(const ocCorner& other);

    void Serialize(ocProjectFile& file) override;
    void DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double scale) override;
    const wxCursor* HitTest(ocPoint pt) override;
    void OnLButtonDown(wxMouseEvent& event, ocPoint pt) override;
    // Snaps onto the edges under the arms unless Alt is held, then reports the change.
    void OnLButtonUp(wxMouseEvent& event, ocPoint pt) override;
    void OnMouseMove(wxMouseEvent& event, ocPoint pt) override;
    ocRect GetBounds() override;
    ocDecoration* Clone() const override;
    virtual void SetStyle(CornerStyle style);

    CornerStyle GetStyle() const { return m_Style; }
    // The arm vector: where the horizontal and vertical arms reach from the corner point.
    ocPoint GetOffsets() const;
    // Moves the corner onto the strongest edges under its arms in the window's current image;
    // leaves it where it is when there is no image, it lies within 2 pixels of the border, a
    // window under an arm is flat, or the search runs out of its movement budget.
    void Snap();

private:
    CornerStyle m_Style = CornerUpperLeft;
    ocPoint m_DragOrigin;
};

class OCCORE_API ocFixedSizeRect : public ocDecoration
{
    wxDECLARE_DYNAMIC_CLASS(ocFixedSizeRect);

public:
    ocFixedSizeRect() = default;
    ocFixedSizeRect(ocPoint p, ocSize size);
    ocFixedSizeRect(const ocFixedSizeRect& other) : ocDecoration(other) {}

    void DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double scale) override;
    // Grabbed on a band from a few pixels outside to twice that inside its edge; the inside stays
    // free for the image under it.
    const wxCursor* HitTest(ocPoint pt) override;
    void OnLButtonDown(wxMouseEvent& event, ocPoint pt) override;
    void OnMouseMove(wxMouseEvent& event, ocPoint pt) override;
    ocRect GetBounds() override;
    ocDecoration* Clone() const override;

private:
    ocPoint m_DragOrigin;
};
