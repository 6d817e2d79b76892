// One source photograph of a panorama as the panorama places it: the source's pixels (shared, not
// copied), the image it is aligned to, its integer offset in that image's pixel frame, its lens
// values and its exposure relative to that image. The virtual interface through which the
// panorama aligns, refines and measures each photograph is declared here; the lens-less
// full-filter image and the lens-model flat-source image do the work.
#pragma once

#include "align/Vector.h"
#include "document/ocPanoramaEnums.h"
#include "document/ocSimplexVector.h"
#include "image/ocImage.h"
#include "services/ocCoreApi.h"

#include <limits>

class ocSeam;
class ocWindow;

// The panorama columns [first, end) a rendering pass writes: every column unless a repaint of
// part of the panorama narrows them.
struct ocPaintColumns
{
    int first = std::numeric_limits<int>::min();
    int end = std::numeric_limits<int>::max();
};

class OCCORE_API ocAlignableImage : public ocImage
{
    wxDECLARE_DYNAMIC_CLASS(ocAlignableImage);

public:
    ocAlignableImage();
    explicit ocAlignableImage(ocImage* source);
    ~ocAlignableImage() override;

    // --- image-base operations ---
    ocImage* Clone() override;
    void CloneInitFrom(ocImage* other) override;
    // The image record, then the placement, lens, solver and exposure state and the reference.
    void Serialize(ocProjectFile& file) override;
    // Stores the source (not owned) and its print resolution; size and pixels stay.
    void SetSourceImage(ocImage* source) override;
    // Takes the source's pixels: its 16-bit buffer shared by reference count, its raster copied.
    void LoadRaw(Quality quality) override;
    void ReallocRaw() override;

    // --- alignment interface ---
    virtual void Align(bool /*useStitchingPoints*/) {}
    virtual int AlignableHeight();
    virtual int AlignableWidth();
    // Makes the image's size follow its alignable size, dropping pixels only when it changes.
    virtual void CheckAlignableSize();
    virtual void ComputeExposureRatio(int /*dx*/, int /*dy*/) {}
    virtual int DiscardFineTuning(ocWindow*) { return 0; }
    virtual void FineTune(ocWindow*) {}
    // A fine-tune rectangle (in the reference's pixel frame) gets `vector` as its shift, and the
    // two source points on either side of its centre that let UpdateVector place it again after
    // the lens values changed; other decorations are left alone.
    virtual void SetVector(ocDecoration* rect, ocPoint vector);
    // Moves and resizes a fine-tune rectangle to where its two points now lie and takes its shift
    // from them; false, leaving it unchanged, when it would not lie on the overlap any more.
    virtual bool UpdateVector(ocDecoration* rect);
    virtual void FineTuneFromDecorations() {}
    // Lens refinement on the pair; this base has no lens and answers false with neutral values.
    virtual bool Refine(Confidence confidence, double* focalLength, bool refineBarrel, double* barrel,
                        bool refineFalloff, double* falloffAmount, double* falloffSize);
    virtual void FreeFilteredImages() {}
    virtual void FreeFineTuneFromDecorations() {}
    virtual bool IsFinetuned() { return false; }
    // The overlap with the reference at the current offset; 0 or negative when there is none.
    // Only for an image that has a reference.
    virtual int OverlapWidth();
    virtual int OverlapHeight();
    virtual void SetAlignableHeight(int height) { m_AlignableHeight = height; }
    virtual void SetAlignableWidth(int width) { m_AlignableWidth = width; }
    // Accepts only a reference of exactly this image's class; anything else is refused with a
    // message and leaves the image without a reference.
    virtual void SetReferenceImage(ocAlignableImage* reference);
    // Source coordinates (from the photograph's centre) to warped coordinates (from the centre
    // of the aligned image) and back; the identity without a lens model.
    virtual Vector2 ToSource(Vector2 point) { return point; }
    virtual Vector2 ToWarped(Vector2 point) { return point; }
    virtual Vector2 ToWarped(Vector2 point, double /*pitch*/, double /*roll*/, double /*focalLength*/,
                             double /*barrel*/, bool /*centred*/)
    {
        return point;
    }
    // The first column and the end column holding picture in a row.
    virtual int GetLeftX(int /*row*/) { return 0; }
    virtual int GetRightX(int /*row*/) { return m_Width; }
    virtual void ResetLeftRightX() {}
    // One pixel of this image's own layer for the layered export: the image, lying at (x, y) in
    // the panorama, sampled at panorama point (px, py) and stored at panorama pixel (col, row)
    // with the alpha weight (flag 8: the 8-bit layer, else flag 16: the 16-bit one). False when
    // the image has no picture there.
    virtual bool GetLayerPixelFor(double px, double py, int x, int y, int col, int row, double weight, int flags);

    // --- stitching points ---
    // A press in a pane of the pair's view that hit no decoration: completes the point with the
    // lowest id whose end on this image is missing, unless a free id comes first, which a new
    // point of the view's pair then takes. Returns the point, or null when all 35 ids are used.
    ocDecoration* OnLButtonDown(ocWindow* window, wxMouseEvent& event, ocPoint point) override;
    // The offset from the stitching points the reference holds (their mean), else from the two
    // overlap centres; with `useSpans` the pictures are made to share a column. True when the
    // offset changed.
    virtual bool UpdateDelta(bool useSpans);

    // --- rendering into the panorama ---
    // Paints this image's own part of every panorama row, the image lying at (x, y): from where
    // the left neighbour's transition ends to where the right neighbour's begins, scaled by the
    // image's exposure factor. `left` joins it to its reference, `right` to the next image. Only
    // the panorama columns in `columns` are written; each pixel gets the value a pass over all
    // columns gives it.
    virtual void RenderIntoAt(ocImage* panorama, int x, int y, ocSeam* left, ocSeam* right,
                              ocPaintColumns columns = ocPaintColumns());
    // Paints the transition from the reference to this image, from the middle of the one to the
    // middle of the other, cross-fading the two across the band of `left`, the seam between them.
    // `before` is the reference's own left seam, `right` this image's seam to the next image.
    virtual void RenderBlendIntoAt(ocImage* panorama, int x, int y, ocSeam* before, ocSeam* left, ocSeam* right,
                                   ocPaintColumns columns = ocPaintColumns());
    // The blended colour at the panorama point (px, py): three colour bytes and a no-picture
    // byte, or three 16-bit samples with the no-picture mark in bit 0. Only `left` is used here.
    virtual void GetHighQPixelFor(double px, double py, unsigned char* out, int x, int y, ocSeam* before,
                                  ocSeam* left, ocSeam* right);
    virtual void GetHighQPixelFor(double px, double py, unsigned short* out, int x, int y, ocSeam* before,
                                  ocSeam* left, ocSeam* right);

    // --- weight tables, each in a buffer of the image that is reused; valid until the same
    // function is called for more elements ---
    // The tent 1 - |(k + 0.5 - (from + to) / 2) / ((to - from) / 2)| limited to 0..1 for
    // k = 0 .. count - 1, and the same in units of 1/128.
    double* EFloat(int count, int from, int to);
    int* EFixed(int count, int from, int to);
    // Ramps over [from, to): 0 before, rising through (k - from + 0.5) / (to - from), 1 after; the
    // falling ramps are their complements. The fixed forms are scaled by `scale` and rounded.
    double* KUpFloat(int count, int from, int to);
    double* KDnFloat(int count, int from, int to);
    int* KUpFixed(int count, int from, int to, int scale);
    int* KDnFixed(int count, int from, int to, int scale);

    // --- fields ---
    ocAlignableImage* m_Reference;
    int m_DeltaX;
    int m_DeltaY;
    Vector2 m_ReferenceMidpoint;
    Vector2 m_SourceMidpoint;
    bool m_AutoExposure;
    bool m_CenterWeighted;
    double m_Pitch;
    double m_Roll;
    double m_FocalLength;
    double m_BarrelAmount;
    double m_FalloffAmount;
    double m_FalloffSize;
    int m_BlackLevel[3];
    unsigned char* m_ExposureTable;
    // Against the neighbour's exposure; below zero until measured (kUnmeasured).
    static constexpr double kUnmeasured = -1.0;
    double m_ExposureRatio;
    double m_ReferenceExposure;
    double m_Exposure;
    double m_LongSide;
    double m_HalfShortSide;
    double m_HalfDiagonal;
    int m_ExposureAdjustment;
    bool m_FineTuningChanged;
    double m_SavedExposureRatio;
    double m_SavedReferenceExposure;
    double m_SavedExposure;
    int m_SavedDeltaX;
    int m_SavedDeltaY;
    ocSimplexVector m_SimplexPair;
    ocSimplexVector m_SimplexApplied;
    int m_DefinedMarkers;
    bool m_SimplexSolved;
    ocSeam* m_LeftSeam;
    ocSeam* m_RightSeam;
    ocAlignableImage* m_Next;
    bool m_NeedsRender;
    bool m_NeedsBlend;
    double* m_KUpFloatBuffer;
    double* m_KDnFloatBuffer;
    int* m_KUpFixedBuffer;
    int* m_KDnFixedBuffer;
    double* m_EFloatBuffer;
    int* m_EFixedBuffer;
    int m_KUpFloatCapacity;
    int m_KDnFloatCapacity;
    int m_KUpFixedCapacity;
    int m_KDnFixedCapacity;
    int m_EFloatCapacity;
    int m_EFixedCapacity;
    int m_AlignableWidth;
    int m_AlignableHeight;

protected:
    // The long side, half the short side and half the diagonal of the source's current size.
    void SetSizeNormalisers();
    void KeepReadNumbersInRange();
    // Samples this image at (sx, sy) of its own pixels and stores the layer pixel; false, storing
    // nothing, where the image has no picture.
    bool PutLayerSample(double sx, double sy, int col, int row, double weight, int flags);

private:
    void InitFields();
    void DropDuplicateStitchingPoints();
    // The layer buffer of the depth, grown to hold (col, row); the pixel's first sample.
    template <typename T>
    T* LayerPixel(T*& buffer, T background, int col, int row);
};

// An alignable image as an object of the project file: a back reference once written, else its
// header and record; reading expects an alignable image.
OCCORE_API ocProjectFile& operator<<(ocProjectFile& file, ocAlignableImage* image);
OCCORE_API ocProjectFile& operator>>(ocProjectFile& file, ocAlignableImage*& image);
