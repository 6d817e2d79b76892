// The crop rectangle: a possibly rotated rectangle built around a horizon segment with a view centre
// on it, reaching given distances above and below. On a spherical or cylindrical panorama of known
// field of view it also knows the panorama's focal length, so it reports and accepts the crop's
// angles per side and the result's pixel size. The perspective style describes a rectilinear view
// seen from the view centre, each half-angle limited to 70 degrees. The rectangle base's bounds
// only serve as the area to repaint; the geometry lives in the fields below.
#pragma once

#include "decorations/ocRectDecoration.h"
#include "stages/ocCropGeometry.h"

#include <wx/gdicmn.h>

class ocPanoramaImage;

class OCCORE_API ocCropRect : public ocRectDecoration
{
    wxDECLARE_DYNAMIC_CLASS(ocCropRect);

public:
    ocCropRect();
    ocCropRect(CropRectStyle style, int x1, int y1, int x2, int y2);
    ocCropRect(CropRectStyle style, ocPoint point, ocSize size);
    ocCropRect(CropRectStyle style, ocRect rect);
    ocCropRect(CropRectStyle style, Vector2 start, Vector2 end, double above, double below);
    // Copies the geometry and the flags; not the derived attributes, the press state or the edit.
    ocCropRect(const ocCropRect& other);

    void Serialize(ocProjectFile& file) override;
    void DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double scale) override;
    // Finds the handle under the point, keeps it in m_Edit and answers its cursor.
    const wxCursor* HitTest(ocPoint pt) override;
    void Invalidate() override;
    void OnLButtonDown(wxMouseEvent& event, ocPoint pt) override;
    // Enforces the perspective limits and makes the base bounds the repaint area.
    void OnLButtonUp(wxMouseEvent& event, ocPoint pt) override;
    // Recomputes the rectangle for the handle in m_Edit from the press state and reports it.
    void OnMouseMove(wxMouseEvent& event, ocPoint pt) override;
    ocRect GetBounds() override;
    ocDecoration* Clone() const override;
    virtual Vector2 GetCorner(CornerStyle k);
    virtual CropRectStyle GetStyle();
    // Renews direction, normal and corners from the horizon ends and the extents.
    virtual void ComputeCorners();

    // Recomputes focal length, projection, angles (degrees) and output size from the window's images.
    void GetPanoramicAttributes();
    // Places the crop from its four angles in degrees; nothing while the focal length is 0.
    void SetFOV(double left, double right, double above, double below);
    void SetSymmetric(bool horizontally, bool vertically);

    // Fills the handle tables once; every constructor calls it.
    static void Initialize();
    static const wxCursor* CursorEdit[16];
    static int CornerEdit[5];
    static int EditCorner[4];
    static bool fInitialized;

    CropRectStyle m_Style = CropRectPlain;
    Vector2 m_Start, m_Centre, m_End;
    Vector2 m_Direction{1, 0}, m_Normal{0, 1};
    Vector2 m_Corners[4];
    double m_Above = 0, m_Below = 0;
    bool m_HSymmetric = false, m_VSymmetric = false;
    bool m_FixedHorizon = false, m_FixedWidth = false;

    // Derived attributes.
    bool m_ConnectEnds = false;
    // The stitched panorama the rectangle is drawn over, found with the angles; not owned.
    ocPanoramaImage* m_Panorama = nullptr;
    double m_FocalLength = 0;
    Projection m_Projection = ProjectionFlat;
    double m_AngleLeft = 0, m_AngleRight = 0, m_AngleAbove = 0, m_AngleBelow = 0;
    int m_OutputWidth = 0, m_OutputHeight = 0;

    // The state at the last press.
    Vector2 m_Start0, m_Centre0, m_End0, m_Direction0, m_Normal0;
    double m_Above0 = 0, m_Below0 = 0;
    // The handle being dragged: 0 none, 1-4 corners, 5-6 horizon ends, 7-10 edges (top, right,
    // bottom, left), 11 centre line, 12 horizon line, 14 and 15 a new rectangle being shaped.
    int m_Edit = 0;

private:
    void InitHorizon(int x1, int y1, int x2, int y2);
    // The perspective limit in pixels: 70 degrees of arc.
    double Limit() const { return m_FocalLength * CropViewLimit * 0.5; }
    bool Perspective() const { return m_Style == CropRectPerspective; }
    // Output size of a perspective view of the current angles (radians).
    void PerspectiveOutputSize();
    // Draws the view's curved edges and, across the horizon past the view's limit, hatching as far
    // as the device box `visible` shows it.
    void DrawPerspective(wxDC* dc, const wxRect& visible, int dx, int dy, double s);
    // A device coordinate for `v`, whatever number it is.
    static int Device(double v);
    // How many pieces a curve `length` device pixels long is drawn in.
    static int Steps(double length);
    void CheckRead(ocProjectFile& file);
    // Brings the horizon's ends, its centre and the extents within the reach any crop can have,
    // and renews the direction and the corners from them.
    void KeepInReach();
    int EditAt(double px, double py, double t, bool horizon);
    void Drag(Vector2 d, bool alt);
    void KeepCentre(bool alt);
};
