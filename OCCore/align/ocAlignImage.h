// The two-image alignment view: one neighbouring pair of a panorama's alignable images composed as
// they overlap at their current offset, so that the user can check and correct the overlap by hand.
// The right image is dragged or nudged against the left one, fine-tune rectangles are drawn and
// measured, and the overlap is shown blended or as a difference. The view holds no pixels of its
// own beyond its composed 8-bit raster and one scratch buffer.
#pragma once

#include "decorations/ocPairView.h"
#include "image/ocMultiSourceImage.h"
#include "services/ocCoreApi.h"

class ocAlignRect;
class ocAlignableImage;
class ocPanoramaImage;

// What the overlap tool is doing; the numbers are the tool's.
enum AlignTask
{
    AlignTaskImageAlignment = 0,
    AlignTaskFocalLengthAndBarrel = 1,
    AlignTaskFineTuning = 2,
    AlignTaskExposureAndFalloff = 3,
    AlignTaskNone = 4
};

// How the overlap is shown: the two images averaged, or the right one inverted first, so that a
// matched overlap is a flat grey.
enum AlignView
{
    AlignViewBlend = 0,
    AlignViewCompare = 1
};

class OCCORE_API ocAlignImage : public ocMultiSourceImage, public ocPairView
{
    wxDECLARE_DYNAMIC_CLASS(ocAlignImage);

public:
    // An empty view: no panorama, no pair, task none, blend view.
    ocAlignImage();
    // Shows the pair (left, right) of the panorama; records every source's exposure and offset and
    // the left image's lens values as they are now, so that leaving the view can tell what changed.
    ocAlignImage(ocPanoramaDoc* doc, ocPanoramaImage* panorama, ocAlignableImage* left, ocAlignableImage* right);
    ~ocAlignImage() override;

    // --- pair and mode ---
    void SetImages(ocAlignableImage* left, ocAlignableImage* right);
    // Step through the panorama's sources, wrapping at either end.
    void NextPair();
    void PreviousPair();
    void SetTask(AlignTask task) { m_Task = task; }
    void SetView(AlignView view);
    // Places the right image at (dx, dy) of the left one, kept within the pair's extents; with
    // `check` the pictures are also made to overlap by at least one row and one column.
    void SetOffset(int dx, int dy, bool check);
    // Measures the shown overlap tile by tile into the window's fine-tune rectangles; the offset
    // stays as it is.
    void FineTune(ocWindow* window);
    // Deletes the fine tuning of every source; the number of rectangles deleted.
    virtual int DiscardFineTuning();
    virtual bool IsFinetuned();
    // Whether the window's decoration list holds a fine-tune rectangle, and its one selected
    // decoration when that is a fine-tune rectangle.
    static bool HoldsAlignRect(ocWindow* window);
    static ocAlignRect* SingleSelectedAlignRect(ocWindow* window);
    // The rectangle's area as it looks with its shift applied: 4 bytes a pixel, rows as wide as the
    // rectangle, in a buffer the view reuses.
    unsigned char* AlignedRect(ocAlignRect* rect);

    ocAlignableImage* GetFirstImage() override { return m_Left; }
    ocAlignableImage* GetSecondImage() override { return m_Right; }

    // --- image operations ---
    void Serialize(ocProjectFile& file) override;
    bool Busy() override;
    bool Lazy() override;
    bool DoesDependOn(ocImage* image) override;
    void LoadRaw(Quality quality) override;
    // Only the 8-bit raster, composed from the pair's rasters.
    bool Has45BitImage() override { return false; }
    void ComputeRawRect(int x, int y, int w, int h, int stepX, int stepY) override;
    // The raster is the view's only buffer: what is withdrawn from it is withdrawn from the valid
    // area of the buffer the image base computes through, so that it is composed again.
    void InvalidateRaster() override;
    void InvalidateRaster(int x, int y, int w, int h) override;

    // --- window hooks ---
    ocDecoration* OnLButtonDown(ocWindow* window, wxMouseEvent& event, ocPoint point) override;
    const wxCursor* OnMouseMove(ocWindow* window, wxMouseEvent& event, ocPoint point) override;
    const wxCursor* OnKeyDown(ocWindow* window, wxKeyEvent& event, ocPoint point) override;
    void OnDecorationChanged(ocWindow* window, ocDecoration* decoration) override;
    wxMenu* OnContextMenu(wxContextMenuEvent& event, ocImage* image) override;

    ocPanoramaImage* m_Panorama = nullptr;
    ocAlignableImage* m_Left = nullptr;
    ocAlignableImage* m_Right = nullptr;
    // The left image's lens values when the view was made.
    double m_SavedBarrelAmount = 0.0;
    double m_SavedFalloffAmount = 0.0;
    double m_SavedFalloffSize = 0.0;
    double m_SavedFocalLength = 0.0;
    // A hand drag: the right image's offset and the point where it began.
    ocPoint m_DragDelta;
    ocPoint m_DragPoint;
    AlignTask m_Task = AlignTaskNone;
    AlignView m_View = AlignViewBlend;
    unsigned char* m_RectPixels = nullptr;
    int m_RectPixelsCapacity = 0;

private:
    // The three 256-entry byte tables of the pair's exposure: left, right, and the right as it
    // enters an average (inverted in the compare view).
    struct Tables;
    Tables ExposureTables() const;
    // The raster's size from the pair's alignable sizes.
    void SizeFromPair();
    void LoadPair();
    // Makes the pair's rasters valid over the view's band and composes it.
    void ComposeBand(int x, int y, int w, int h, int stepX, int stepY);
    // Moves the right image's offset so that its picture shares a row and a column with the left's.
    void KeepPicturesOverlapping(int& dx, int& dy);
    // The rectangle's shift, measured by correlating the two images over its area.
    void MeasureVector(ocAlignRect* rect);
    void Modified();
};
