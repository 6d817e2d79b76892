// A circle given by its bounding square: a hotspot shape resized by its outline and, when movable,
// dragged by a cross through its centre. Its radius is half the bounds' width.
#pragma once

#include "services/ocCoreApi.h"
#include "decorations/ocDecoration.h"

class OCCORE_API ocCircleDecoration : public ocDecoration
{
    wxDECLARE_DYNAMIC_CLASS(ocCircleDecoration);

public:
    ocCircleDecoration() = default;
    ocCircleDecoration(int x1, int y1, int x2, int y2) : ocDecoration(x1, y1, x2, y2) {}
    ocCircleDecoration(ocPoint point, ocSize size) : ocDecoration(point, size) {}
    explicit ocCircleDecoration(ocRect rect) : ocDecoration(rect) {}
    ocCircleDecoration(const ocCircleDecoration& other) : ocDecoration(other) {}

    void Serialize(ocProjectFile& file) override;
    wxCursor* CreateCursor() override;
    void DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double scale) override;
    const wxCursor* HitTest(ocPoint pt) override;
    void OnLButtonDown(wxMouseEvent& event, ocPoint pt) override;
    void OnLButtonUp(wxMouseEvent& event, ocPoint pt) override;
    // Under the open hand a move, under any other cursor a resize about the current centre.
    void OnMouseMove(wxMouseEvent& event, ocPoint pt) override;
    void ToRaster(unsigned char* mask, int width, int height, int bytesPerPixel, Vector2 scale,
                  Vector2 offset, unsigned char value) override;
    ocDecoration* Clone() const override;

    // A new circle when the square region of a one-byte-per-pixel mask holds value exactly on the
    // pixels whose centres lie inside its inscribed circle, else null.
    static ocCircleDecoration* FromRaster(unsigned char* mask, int width, int height, int left, int top,
                                          int right, int bottom, unsigned char value);

private:
    ocPoint m_PressPosition;
};
