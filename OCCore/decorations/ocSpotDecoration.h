// A single marked image point, drawn as a ring with a filled dot inside a 20 x 20 bounds square
// centred on it, and the bookmark flag standing on its spot. Both are dragged as a whole.
#pragma once

#include "services/ocCoreApi.h"
#include "decorations/ocDecoration.h"

class OCCORE_API ocSpotDecoration : public ocDecoration
{
    wxDECLARE_DYNAMIC_CLASS(ocSpotDecoration);

public:
    ocSpotDecoration() = default;
    explicit ocSpotDecoration(ocPoint spot);
    ocSpotDecoration(const ocSpotDecoration& other) : ocDecoration(other), m_Spot(other.m_Spot) {}

    void Serialize(ocProjectFile& file) override;
    wxCursor* CreateCursor() override;
    void DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double scale) override;
    const wxCursor* HitTest(ocPoint pt) override;
    bool IsSpot() override;
    void OnLButtonDown(wxMouseEvent& event, ocPoint pt) override;
    void OnMouseMove(wxMouseEvent& event, ocPoint pt) override;
    // A disc of radius 10 raster pixels whatever the scale.
    void ToRaster(unsigned char* mask, int width, int height, int bytesPerPixel, Vector2 scale,
                  Vector2 offset, unsigned char value) override;
    void SetPosition(int x, int y) override;
    void SetPosition(ocPoint position) override;
    void SetSpot(int x, int y) override;
    void SetSpot(ocPoint spot) override;
    ocPoint GetSpot() override;
    ocDecoration* Clone() const override;

    // A new spot when the region is exactly 20 x 20 and holds exactly the spot's disc, else null.
    static ocSpotDecoration* FromRaster(unsigned char* mask, int width, int height, int left, int top,
                                        int right, int bottom, unsigned char value);

protected:
    // Moves spot and bounds together, keeping the spot `offset` from the bounds' position.
    void PlaceSpot(ocPoint spot, ocPoint offset);

    ocPoint m_Spot;
    ocPoint m_LastPoint;
};

// A spot drawn as a flag: the spot is its foot, three pixels in from the left of its 16 x 20 bounds
// on their bottom edge.
class OCCORE_API ocFlagDecoration : public ocSpotDecoration
{
    wxDECLARE_DYNAMIC_CLASS(ocFlagDecoration);

public:
    ocFlagDecoration() = default;
    explicit ocFlagDecoration(ocPoint spot);
    ocFlagDecoration(const ocFlagDecoration& other) : ocSpotDecoration(other) {}

    void Serialize(ocProjectFile& file) override;
    wxCursor* CreateCursor() override;
    // The flag keeps its size in window pixels at scales of 1 and more, and shrinks with the image
    // below.
    void DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double scale) override;
    const wxCursor* HitTest(ocPoint pt) override;
    bool IsSpot() override;
    void SetPosition(int x, int y) override;
    void SetPosition(ocPoint position) override;
    void SetSpot(int x, int y) override;
    void SetSpot(ocPoint spot) override;
    ocDecoration* Clone() const override;
};
