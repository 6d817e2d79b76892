// "Preview at low resolution": makes sure every image pair has a stitching-point solution, stitches
// a small copy of the working panorama from downscaled sources and shows it seam by seam. For
// manual photo stitching it also draws a latitude/longitude grid over the preview whose points the
// user drags to straighten the horizon and the verticals; "Apply warp" gives every image the pitch
// and roll of that straightened orientation.
#pragma once

#include "wizard/ocWiz.h"

#include "align/Matrix.h"
#include "align/Vector.h"
#include "decorations/ocRect.h"

#include <initializer_list>
#include <vector>

class ocAlignableImage;
class ocFieldBox;
class ocPanoramaImage;
class ocPanoramaWindow;
class ocPolylineDecoration;
class wxComboBox;
class wxSizer;
class wxStaticBitmap;
class wxStaticText;

class ocWizPreview : public ocWiz
{
    wxDECLARE_CLASS(ocWizPreview);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        PairListId = 12390,
        ZoomComboId = 12101,
        ApplyWarpId = 12391,
        ResetWarpId = 12392,
        DefaultWarpId = 12393,
    };
    // The anchors the user can set by dragging grid points: 0, 1 and 2 on the horizon, 3 on the
    // vertical through anchor 0, 4 on the vertical through anchor 1.
    static constexpr int AnchorCount = 5;
    // The preview's shrink factors, offered in the zoom combo as percentages.
    static constexpr int ShrinkCount = 19;
    static const double arShrink[ShrinkCount];

    ocWizPreview(ocFrame* frame, ocWizard* wizard);

    void InitDialog() override;
    void CreateControls() override;
    bool IsPageComplete() override;
    void DoSetActive() override;
    void UpdateTips() override;
    ArrayOfTipItem* Tip() override;
    wxArrayString TipTexts() override;
    std::vector<wxWindow*> InlineTips() override;
    void DecorationChanged(ocDecoration* decoration) override;
    int OnWizardBack() override;
    int OnWizardNext() override;
    void OnWizardCancel() override;
    // Builds the preview panorama the first time and refreshes and stitches it afterwards.
    virtual void DoPreview();

    static bool ShowToolTips() { return true; }
    static wxIcon GetIconResource(const wxString&) { return wxNullIcon; }
    static wxBitmap GetBitmapResource(const wxString& name);

    // Selects pair row `a` and has the window centre that pair's seam.
    void ShowSeam(int a) override;
    ocFieldBox* PairList() const override;
    // Writes every pair row's stitching-point count and solved mark.
    void ShowImagepairs();
    // Runs the stitching-point solver on the working panorama, from scratch with `reset`; false
    // when it finds no acceptable solution.
    bool DetectFromMarkers(bool reset);
    // The zoom index whose shrink factor first reaches the ratio of the extent height to a preview
    // about 300 pixels high (or `clientHeight`, when the window is lower).
    static int FirstZoomIndex(int extentHeight, int clientHeight);

    // ---- the orientation warp ----
    // The preview pixel of a sphere direction given by longitude and latitude (radians), and back.
    Vector2 ToPixel(double longitude, double latitude) const;
    void FromPixel(Vector2 pixel, double* longitude, double* latitude) const;
    void SetupStitchedCoordinateSystem();
    // The warped centre of a preview source in preview pixels.
    Vector2 WarpedCentre(ocAlignableImage* wrapper);
    void GetAnchorPositions(Vector3* out);
    Vector3 GetAnchorAxis(Vector3* directions, bool* set);
    static Matrix3 GetRotationForAxis(Vector3 axis);
    // The pitch and roll (radians) that preview source `wrapper` has after the sphere turns by R.
    void NewOrientation(ocAlignableImage* wrapper, const Matrix3& R, double* pitch, double* roll);
    bool CheckWarp(Vector3 axis);
    void ShowWarp();
    void AddLatitudesToGrid(ocPolylineDecoration* grid, double* latitudes, int latitudeCount, double* longitudes,
                            int longitudeCount, Matrix3 back);
    void AddLongitudesToGrid(ocPolylineDecoration* grid, double* latitudes, int latitudeCount, double* longitudes,
                             int longitudeCount, Matrix3 back);
    void ClearAnchors();

    bool m_Solved;
    int m_ZoomIndex;
    wxStaticText* m_ImagesLabel;
    wxStaticText* m_CountLabel;
    wxStaticBitmap* m_CheckIcon;
    ocFieldBox* m_PairList;
    wxComboBox* m_ZoomCombo;
    wxStaticText* m_TipText;

    Vector2 m_Origin;
    Vector2 m_AxisU;
    Vector2 m_AxisV;
    double m_ScaleU;
    double m_ScaleV;
    Vector2 m_AnchorPos[AnchorCount];
    bool m_AnchorSet[AnchorCount];
    Vector2 m_GrabPos;
    int m_DragAnchor;
    Vector3 m_UpAxis;
    double m_PitchMin;
    double m_PitchMax;
    double m_RollMin;
    double m_RollMax;

private:
    // A preview source's optical axis and horizontal direction in the stitched frame.
    struct CameraAxes
    {
        Vector3 forward;
        Vector3 right;
    };

    int Method() const;
    ocPanoramaImage* Working() const;
    ocPanoramaImage* Preview() const;
    ocPanoramaWindow* Window() const;
    // The sources of a panorama as alignable images, in order; none without a panorama.
    static std::vector<ocAlignableImage*> SourcesOf(ocPanoramaImage* panorama);
    // Every source's box in the full-size extent, and the extent's height.
    static std::vector<ocPoint> SourceBoxes(const std::vector<ocAlignableImage*>& sources, int* extentHeight);
    // The preview panorama over new downscaled copies of the photographs.
    void MakePreview(const std::vector<ocAlignableImage*>& sources, double shrink);
    // Gives the downscaled copies the size of `shrink`; true when any changed.
    static bool ResizeCopies(const std::vector<ocAlignableImage*>& copies, double shrink);
    // The working panorama's lens, tilts, offsets and stitching points, scaled to the preview.
    void TakeWorkingSettings(ocPanoramaImage* preview, const std::vector<ocAlignableImage*>& sources,
                             const std::vector<ocPoint>& box, double shrink);
    // Whether the preview maps latitude linearly (spherical) rather than by its tangent.
    bool Spherical() const;
    // The solver found nothing acceptable, or the preview could not be stitched: `text`, the
    // advice to go back, and the thumbnails, which keep Next disabled.
    void ReportFailure(const wxString& text);
    // The distance of the horizon below the centre row for a pitch in degrees.
    double HorizonOffset(double pitchDegrees) const;
    // The preview pixel of a rotated-frame direction turned back by `back`.
    Vector2 GridPoint(const Matrix3& back, double longitudeDegrees, double latitudeDegrees) const;
    // Whether `p` lies farther than 10 pixels from every set anchor among `anchors`.
    bool FarFromAnchors(Vector2 p, std::initializer_list<int> anchors) const;
    // Whether grid line j of `values` (latitudes or longitudes) is not drawn.
    bool GridLineLeftOut(int j, const double* values) const;
    int AddGridPoint(ocPolylineDecoration* grid, Vector2 p, bool join, int handle, int size);
    CameraAxes AxesOf(ocAlignableImage* wrapper);
    // The axes of every preview source; none without a preview.
    std::vector<CameraAxes> PreviewCameras();
    // The pitch and roll (radians) of a camera after the sphere turns by R.
    static void NewOrientation(const CameraAxes& camera, const Matrix3& R, double* pitch, double* roll);
    // Whether turning the up axis to `axis` keeps every camera within the solver's tilt limits.
    bool WithinLimits(Vector3 axis, const std::vector<CameraAxes>& cameras) const;
    // The "Apply warp" of the preview's orientation onto the working panorama.
    void ApplyWarp();
    wxSizer* ListBlock();
    wxSizer* ResolutionRow();

    void OnImagepairUpdate(wxUpdateUIEvent& event);
    void OnImagepairDoubleClicked(wxCommandEvent& event);
    void OnImagepairSelected(wxCommandEvent& event);
    void OnZoomPercentSelected(wxCommandEvent& event);
    void OnZoomPercentUpdate(wxUpdateUIEvent& event);
    void OnApplyWarp(wxCommandEvent& event);
    void OnApplyWarpUpdate(wxUpdateUIEvent& event);
    void OnResetWarp(wxCommandEvent& event);
    void OnResetWarpUpdate(wxUpdateUIEvent& event);
    void OnDefaultWarp(wxCommandEvent& event);
    void OnDefaultWarpUpdate(wxUpdateUIEvent& event);
};
