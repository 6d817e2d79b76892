// A fine-tune rectangle: one region of the overlap of two neighbouring images, in the pixel frame of
// the left (reference) image, with the shift that brings the right image onto the left one there.
// Automatic fine tuning makes one per tile; the user draws more in the alignment view, moves and
// resizes them, drags the shift with the centre handle or nudges it with the arrow keys. In the
// alignment view each rectangle shows its area as it looks with its shift applied.
#pragma once

#include "align/Vector.h"
#include "decorations/ocRectDecoration.h"
#include "services/ocCoreApi.h"

class OCCORE_API ocAlignRect : public ocRectDecoration
{
    wxDECLARE_DYNAMIC_CLASS(ocAlignRect);

public:
    // Every constructor but the copy starts with a zero shift, the hand flag clear and zero points.
    ocAlignRect();
    ocAlignRect(int x1, int y1, int x2, int y2);
    explicit ocAlignRect(ocRect rect);
    ocAlignRect(ocPoint point, ocSize size);
    // Copies the shift and both points; the hand flag starts clear.
    ocAlignRect(const ocAlignRect& other);

    ocDecoration* Clone() const override;
    // The rectangle's record, then the shift; the hand flag and the points are not stored.
    void Serialize(ocProjectFile& file) override;
    // The whole area, since the preview fills it.
    void Invalidate() override;
    // The rectangle's sizing handles, else the hand over the centre handle.
    const wxCursor* HitTest(ocPoint pt) override;
    void OnLButtonDown(wxMouseEvent& event, ocPoint pt) override;
    void OnLButtonDblClk(wxMouseEvent& event, ocPoint pt) override;
    void OnMouseMove(wxMouseEvent& event, ocPoint pt) override;
    const wxCursor* OnKeyDown(wxKeyEvent& event, ocPoint pt) override;
    const wxCursor* OnKeyUp(wxKeyEvent& event, ocPoint pt) override;
    void DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double scale) override;

    // A shift typed or nudged by hand: limited to one pixel less than the rectangle's size either
    // way, then reported as a change that the view does not measure again.
    virtual void SetVectorOnKeyDown(ocPoint vector);

    ocPoint m_Vector;
    // The shift is being set by hand; the alignment view then leaves it as it is.
    bool m_ManualVector = false;
    // The centre less half the shift in the reference's source coordinates, and the centre plus half
    // the shift in the aligned image's; written and read by the alignable image.
    Vector2 m_ReferencePoint;
    Vector2 m_SourcePoint;

private:
    // The area inside the region, as the alignment view composes it with the shift applied.
    void DrawPreview(wxDC* dc, const wxRegion& region, int dx, int dy, double scale);
};
