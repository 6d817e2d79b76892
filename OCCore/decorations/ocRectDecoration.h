// The axis-aligned rectangle overlay (rectangular hotspots, and the base of the crop and fine-tune
// rectangles), the rectangle that shows another image's preview inside its frame, and the empty
// placeholder decoration.
#pragma once

#include "services/ocCoreApi.h"
#include "decorations/ocDecoration.h"

class ocImage;

class OCCORE_API ocRectDecoration : public ocDecoration
{
    wxDECLARE_DYNAMIC_CLASS(ocRectDecoration);

public:
    // Every constructor but the copy leaves the rectangle not movable.
    ocRectDecoration();
    ocRectDecoration(int x1, int y1, int x2, int y2);
    ocRectDecoration(ocPoint point, ocSize size);
    explicit ocRectDecoration(ocRect rect);
    ocRectDecoration(const ocRectDecoration& other);

    void Serialize(ocProjectFile& file) override;
    wxCursor* CreateCursor() override;
    void DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double scale) override;
    // A corner or edge answers its sizing cursor, the centre cross of a movable rectangle the open
    // hand; records the corners the drag that may follow works with.
    const wxCursor* HitTest(ocPoint pt) override;
    // A movable rectangle repaints its whole area, any other only its frame.
    void Invalidate() override;
    void OnLButtonDown(wxMouseEvent& event, ocPoint pt) override;
    void OnLButtonUp(wxMouseEvent& event, ocPoint pt) override;
    void OnMouseMove(wxMouseEvent& event, ocPoint pt) override;
    void ToRaster(unsigned char* mask, int width, int height, int bytesPerPixel, Vector2 scale,
                  Vector2 offset, unsigned char value) override;
    ocDecoration* Clone() const override;

    // A new rectangle over the region when the region of a one-byte-per-pixel mask (clipped to it)
    // holds value everywhere, else null.
    static ocRectDecoration* FromRaster(unsigned char* mask, int width, int height, int left, int top,
                                        int right, int bottom, unsigned char value);

protected:
    // Working state of a drag: the corner (or edge coordinate) that follows the mouse and the one
    // that stays; during a move the last mouse point.
    ocPoint m_Moving;
    ocPoint m_Fixed;
};

// Shows the preview rendering of another image inside its frame; the image is never owned, never
// copied and never saved.
class OCCORE_API ocPreviewRect : public ocRectDecoration
{
    wxDECLARE_DYNAMIC_CLASS(ocPreviewRect);

public:
    ocPreviewRect() = default;
    ocPreviewRect(int x1, int y1, int x2, int y2) : ocRectDecoration(x1, y1, x2, y2) {}
    ocPreviewRect(ocPoint point, ocSize size) : ocRectDecoration(point, size) {}
    explicit ocPreviewRect(ocRect rect) : ocRectDecoration(rect) {}
    ocPreviewRect(const ocPreviewRect& other) : ocRectDecoration(other) {}

    void Serialize(ocProjectFile& file) override;
    // The frame is drawn one pixel outside the preview.
    void DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double scale) override;
    void Invalidate() override;
    // Has the preview computed again when next needed, then presses as a rectangle.
    void OnLButtonDown(wxMouseEvent& event, ocPoint pt) override;
    ocDecoration* Clone() const override;
    virtual void SetPreviewImage(ocImage* image);
    virtual ocImage* GetPreviewImage();

private:
    ocImage* m_PreviewImage = nullptr;
};

// A placeholder that means no shape tool and no selection; its clone is null.
class OCCORE_API ocNullDecoration : public ocDecoration
{
    wxDECLARE_DYNAMIC_CLASS(ocNullDecoration);

public:
    ocNullDecoration() = default;
    ocNullDecoration(const ocNullDecoration& other) : ocDecoration(other) {}

    ocDecoration* Clone() const override;
};
