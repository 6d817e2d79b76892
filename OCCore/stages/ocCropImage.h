// The crop stage: cuts a region out of its source and resamples it into an upright rectangle. The
// region is defined by decorations in the stage's own list: a crop rectangle (plain, or a
// perspective view of a spherical or cylindrical panorama), a fixed-size frame, or four corners
// whose quadrilateral is straightened by a projective map.
#pragma once

#include "stages/ocCropGeometry.h"
#include "stages/ocSingleSourceImage.h"

#include <functional>

class ocCropRect;
class ocPanoramaImage;
class ocWindow;
class wxKeyEvent;
class wxMouseEvent;
class wxCursor;

class OCCORE_API ocCropImage : public ocSingleSourceImage
{
    wxDECLARE_DYNAMIC_CLASS(ocCropImage);

public:
    ocCropImage();
    explicit ocCropImage(ocImage* source);
    ~ocCropImage() override;

    virtual bool CanCorrectPerspective() { return m_PanoramicSource; }
    virtual void SetAutoSize(bool on) { m_AutoSize = on; }
    virtual void SetCroppedSize(ocSize size) { m_CroppedSize = size; }
    // Style 2 only: moves the window's frame (the stage's own without a window) to the point.
    virtual void SetCropPosition(ocWindow* window, ocPoint point);
    // On: the crop rectangle is replaced by the default one, which follows the alignment until the
    // user edits it. Off: it stays where it is.
    virtual void SetDefaultCrop(bool on, CropRectStyle style);
    virtual void SetDefaultCropRectStyle(CropRectStyle style) { m_DefaultCropStyle = style; }
    virtual void SetKeepAspect(bool on) { m_KeepAspect = on; }
    // Converts the current region into the decorations of `style`, in the window or (without one)
    // in the stage's own list.
    virtual void SetStyle(ocWindow* window, CropStyle style, int width, int height);
    virtual void SetMargin(int left, int right, int top, int bottom);

    ocImage* Clone() override;
    // The single-source record and the eleven crop settings; read back lazy with its geometry.
    void Serialize(ocProjectFile& file) override;
    void CloneInitFrom(ocImage* from) override;
    void SetSourceImage(ocImage* source) override;
    // A thumbnail cropped again from the source loses its decorations, so that it is made anew.
    void InvalidateDependents(bool full) override;
    // A trimmed photograph's thumbnail is its source cropped again at thumbnail size.
    ocImage* Thumbnail(int boxWidth, int boxHeight, ThumbFit fit) override;
    void GetHighQPixelAt(double x, double y, unsigned char* out) override;
    void GetHighQPixelAt(double x, double y, unsigned short* out) override;
    void GetLayerPixelAt(double x, double y, int i, int j, double weight, int flags) override;
    // A crop of a stitched panorama, through any number of crops, has the panorama's layers.
    bool CanMakeLayers() override;
    // The panorama below the chain of crops, or null.
    ocPanoramaImage* LayerPanorama() const;
    // The panorama's layers over the crop's extent (with flag 1 the whole panorama in the crop's
    // pixels), built through this crop's map; the panorama, or null.
    ocImage* MakeLayers(int flags) override;
    void LoadRaw(Quality quality) override;
    // Sizes the stage from the region; false, with a message, when the region is not defined.
    bool CreateFromDecorations(const ListOfDecorations* decorations) override;

    // The image's window hooks of the crop mode.
    virtual int Deactivate(ocWindow* window);
    virtual void OnDecorationChanged(ocWindow* window, ocDecoration* decoration);
    virtual const wxCursor* OnKeyDown(ocWindow* window, wxKeyEvent& event, ocPoint point);
    virtual ocDecoration* OnLButtonDown(ocWindow* window, wxMouseEvent& event, ocPoint point);
    virtual const wxCursor* OnMouseMove(ocWindow* window, wxMouseEvent& event, ocPoint point);
    // The result's projection and fields of view.
    virtual void ComputeFOV();

    // The first crop rectangle of the window's list, or of the stage's own without a window.
    ocCropRect* GetCropRect(ocWindow* window);
    ocPoint GetCropPosition();
    // The crop quadrilateral and its horizon from a decoration list; true when all four corners
    // are known.
    bool GetCorners(const ListOfDecorations* list, bool* perspective, Vector2 corners[4], bool defined[4],
                    Vector2* leftMid, Vector2* centre, Vector2* rightMid, Vector2* direction, Vector2* down,
                    double* above, double* below);
    // Rebuilds every derived value from a decoration list.
    void GetCropInfo(const ListOfDecorations* list);
    bool ViewsInPerspective() const;
    ocSize ResultSize() const;
    // A new default crop rectangle for the source; the caller owns it.
    ocCropRect* DefaultCropRect();

    // The source point that result point (x, y) shows: by the crop map, or by the panoramic map of
    // a perspective crop. `table` makes the azimuth come from the arctangent table as well.
    Vector2 SourcePoint(double x, double y, bool table) const;

    static const double* aatan;

    // Settings.
    bool m_AutoSize = true;
    ocSize m_CroppedSize;
    bool m_KeepAspect = true;
    CropStyle m_CropStyle = CropStyleRect;
    int m_NextCorner = 0;
    ocSize m_FixedSize;
    int m_MarginLeft = 0, m_MarginRight = 0, m_MarginTop = 0, m_MarginBottom = 0;
    Matrix m_CropMap{3, 3};
    bool m_DefaultCrop = false;
    CropRectStyle m_DefaultCropStyle = CropRectPlain;

    // Derived from the decorations by GetCropInfo.
    bool m_PanoramicSource = false;
    bool m_PerspectiveCrop = false;
    double m_SourceFocalLength = 0;
    Projection m_SourceProjection = ProjectionFlat;
    ocRect m_ViewRect;
    Vector2 m_Corners[4];
    bool m_CornerDefined[4] = {false, false, false, false};
    bool m_CornersValid = false;
    Vector2 m_LeftMid, m_Centre, m_RightMid;
    Vector2 m_Direction, m_Down;
    double m_Above = 0, m_Below = 0;

private:
    void InitCrop();
    // True when the source is a stitched panorama whose ends join into the full circle.
    bool SourceClosesTheCircle() const;
    void ForEachCropRect(const std::function<void(ocCropRect*)>& change);
    // The default rectangle over a stitched panorama.
    ocCropRect* DefaultPanoramaCropRect(ocPanoramaImage* panorama, CropRectStyle style);
    // Result pixels (inclusive) that show the whole panorama of `width` x `height`.
    ocRect UncroppedLayerRect(int width, int height) const;
    ListOfDecorations* ListOf(ocWindow* window);
    bool GetCorners(ocWindow* window, Vector2 corners[4], bool defined[4], Vector2* leftMid, Vector2* centre,
                    Vector2* rightMid, Vector2* direction, Vector2* down, double* above, double* below);
    // True for the identity crop: the whole source at its own size.
    bool IsWholeSource() const;
    void TakeSourcePixels();
    template <typename Mode>
    void Resample(bool& cancelled);
};
