// The alignable image without a lens model: it keeps a resolution pyramid of its pixels and
// places itself against its reference by a coarse-to-fine search over the two pyramids, refined
// at full resolution, measuring the exposure ratio of the pair on the way.
#pragma once

#include "align/ocAlignableImage.h"
#include "services/ocWorkerPool.h"

#include <vector>

class CVoronoi;
class ocAlignRect;

// One level of a pyramid: three 16-bit samples a pixel, rows without gaps, bit 0 of every sample
// the mask bit (1: no picture). An array of levels ends with a record whose pixels are null.
struct OCCORE_API ResolutionPyramid
{
    unsigned short* pixels;
    int valid;     // unmasked pixels of the level
    bool gradient; // the samples have been replaced by gradient values
};

class OCCORE_API ocAlignableFullFilterImage : public ocAlignableImage
{
    wxDECLARE_DYNAMIC_CLASS(ocAlignableFullFilterImage);

public:
    ocAlignableFullFilterImage();
    explicit ocAlignableFullFilterImage(ocImage* source);
    ~ocAlignableFullFilterImage() override;

    ocImage* Clone() override;
    void CloneInitFrom(ocImage* other) override;
    // The alignable record and a grid that is written empty; read back, the image is lazy.
    void Serialize(ocProjectFile& file) override;
    // A wrapper with a source gives its pixels back and lets the source swap out; it never writes
    // a swap file of its own.
    void SwapOut(bool makeLazy) override;

    void Align(bool useStitchingPoints) override;
    void ComputeExposureRatio(int dx, int dy) override;
    // How unlike the reference this image is where its offset lays it over the reference, its
    // colours matched by the pair's exposure factors: over every row of the overlap, the square of
    // the two pictures' difference from their own means, as a part of the sum of their variances
    // there. Near 0 where the two show the same scene, about 1 or more where they show unrelated
    // ones; -1 where they share no picture or nothing in it varies. Reads the pixels the alignment
    // loaded.
    double Disagreement();
    void FreeFilteredImages() override;
    // --- fine tuning ---
    // True when the reference holds a fine-tune rectangle.
    bool IsFinetuned() override;
    // Replaces the pair's fine-tune rectangles (on the reference, and copies in the window when
    // given) by new measurements; an interrupted run puts the old ones back.
    void FineTune(ocWindow* window) override;
    // Fine tuning by a grid of tiles centred in the overlap.
    void FineTune1(ocWindow* window);
    // Fine tuning by successive subdivision into halves or thirds, each level searching near its
    // parent's shift; the second forms are one step of the recursion.
    void FineTune2(ocWindow* window);
    void FineTune3(ocWindow* window);
    void FineTune2(ocWindow* window, ocRect referenceRegion, ocRect imageRegion, int shiftX, int shiftY,
                   int maxShift, int splitBits, int levelMask, ocAlignRect* placeholder);
    void FineTune3(ocWindow* window, ocRect referenceRegion, ocRect imageRegion, int shiftX, int shiftY,
                   int maxShift, int splitBits, int levelMask, ocAlignRect* placeholder);
    // Deletes the pair's fine-tune rectangles (and their copies in the window); how many the
    // reference held.
    int DiscardFineTuning(ocWindow* window) override;
    // The mesh over the reference's fine-tune rectangles and a ring of unshifted sites around the
    // overlap; none without rectangles.
    void FineTuneFromDecorations() override;
    void FreeFineTuneFromDecorations() override;

    // The transition from the reference, morphed along the fine-tune mesh when the pair has one
    // (made from the reference's fine-tune rectangles on first use); the plain blend otherwise.
    void RenderBlendIntoAt(ocImage* panorama, int x, int y, ocSeam* before, ocSeam* left, ocSeam* right,
                           ocPaintColumns columns = ocPaintColumns()) override;
    void GetHighQPixelFor(double px, double py, unsigned char* out, int x, int y, ocSeam* before, ocSeam* left,
                          ocSeam* right) override;
    void GetHighQPixelFor(double px, double py, unsigned short* out, int x, int y, ocSeam* before, ocSeam* left,
                          ocSeam* right) override;
    // The layer pixel moved by the fine-tune morph of whichever pair's transition holds it.
    bool GetLayerPixelFor(double px, double py, int x, int y, int col, int row, double weight, int flags) override;

    // The columns of one panorama row that the transition from the reference to this image
    // paints, in this image's columns: the left seam's band [a, b) and the span [lo, hi), which
    // always holds the band. x, y is this image's panorama position.
    struct BlendSpan
    {
        int a, b;
        int lo, hi;
    };
    BlendSpan Span(int row, int x, int y, ocSeam* before, ocSeam* left, ocSeam* right);
    // The fine-tune displacement at a point of the reference, searching the mesh from the last
    // triangle found; (0, 0) outside it.
    Vector2 MeshDisplacement(double X, double Y);

    // Writes the next pyramid level, halving the width and/or the height with the taps 3 7 7 3;
    // masked taps weigh nothing and outputs with too little weight are masked.
    virtual void Decimate2to1(unsigned short* source, int width, int height, unsigned short* target, bool halveX,
                              bool halveY);

    // The search worker: the offset of `image` against `reference` (level 0 of two pyramids of
    // width x height), coarse to fine. Converts the levels it searches to gradients in place and
    // leaves the coarser levels allocated; the caller frees them.
    void Align(ResolutionPyramid* reference, ResolutionPyramid* image, int width, int height, int* dx, int* dy,
               bool tent, bool keepLevels, int lowResSize, int coarseRange, int minOverlap, int maxOverlap,
               int maxOffset, bool positiveOnly);

    // Fills level 0 (allocated by the caller, width x height x 6 bytes) from this image.
    void Resample(ResolutionPyramid* level0, int width, int height);
    // Replaces a level's samples by Sobel gradient values in place.
    void Gradient(ResolutionPyramid* level, int width, int height);

    ResolutionPyramid* pyramid;
    CVoronoi* mesh;
    int lastTriangle;
    double savedExposureRatio;
    double savedReferenceFactor;
    double savedImageFactor;

    // Progress of a long computation of this image, reported while m_ProgressActive is set.
    long long m_ProgressTotal;
    long long m_ProgressDone;
    bool m_ProgressActive;

    // Adds work done and moves the progress display while reporting is on.
    void AddProgress(long long steps);
    // A poll for a loop of `items` items that adds `steps` progress steps as the items are done;
    // with `cancellable` it stops the loop once the user cancels.
    ocWorkerPool::Poll ProgressPoll(long long items, long long steps, bool cancellable);

private:
    struct RegionCounts;
    struct RegionPyramids;
    struct MeasuredRegion;
    struct Subdivision;
    struct SubdivisionPart;
    // The tile size of the document's fine-tuning settings for this image.
    int FineTuneTileSize();
    // Opens and closes a fine-tuning run: exposure saved and restored, progress, stage timer.
    void BeginFineTuning();
    void EndFineTuning();
    void RestoreExposure();
    void ReportFineTuning();
    // In 8-bit documents the searches read the rasters.
    void ComputeRastersForFineTuning();
    ocPoint MeasureRegion(RegionPyramids& pyramids);
    MeasuredRegion Measure(RegionPyramids& pyramids);
    // Reads and measures the regions references[j] of the reference and images[j] of this image,
    // counting `stepsEach` progress steps a region; regions too small or too many to search one
    // after the other on every thread go to the threads side by side. A region that does not lie
    // inside both images is measured as empty. False when the user stopped it.
    bool MeasureRegions(const std::vector<ocRect>& references, const std::vector<ocRect>& images, int stepsEach,
                        std::vector<MeasuredRegion>& measured);
    void AddFineTuneRect(ocAlignRect* rect, ocPoint vector, ocWindow* window, bool atHead);
    void Subdivide(ocWindow* window, const Subdivision& division);
    void SubdivideStep(const Subdivision& division, ocWindow* window, ocRect referenceRegion, ocRect imageRegion,
                       int shiftX, int shiftY, int maxShift, int splitBits, int levelMask, ocAlignRect* placeholder);
    // The same subdivision without a window, a level at a time.
    void SubdivideLevels(const Subdivision& division, ocRect referenceRegion, ocRect imageRegion, int maxShift,
                         int splitBits, int levelMask);
    // Adds a leaf part's rectangle when the part can hold one; whether a window shows it.
    bool AddSubdivisionRect(const RegionCounts& p, const ocRect& r, ocPoint shift, ocWindow* window);

    void InitFields();
    ResolutionPyramid* NewPyramid(int width, int height);
    static void FreePyramid(ResolutionPyramid*& levels);
    // Brings the pixels to the alignable size, loaded and computed at normal quality.
    void PrepareWholeImage();
    long long PyramidWork(int width, int height) const;
    void BuildPyramid(ocAlignableFullFilterImage* counter, int width, int height);
    // One pass over the pyramid search; the best candidate of one level.
    struct LevelSearch;
    void SearchLevel(const LevelSearch& search, int* dx, int* dy);
    void NextLevel(ResolutionPyramid* level, int w, int h, int w2, int h2, bool keepLevels);
    // The coarse-to-fine estimate of the offset over both pyramids, made first when missing.
    void PyramidSearch(ocAlignableFullFilterImage* reference, long long window);
    void FullResolutionSearch(int dx0, int dy0, int range);
    double CandidateError(int dx, int dy, int rows, int cols, const double* columnWeights, double* weightSum);
};
