// Placing an image against its reference: a coarse-to-fine search over the two resolution
// pyramids (all admissible overlaps at the coarsest level, a small window around the doubled
// estimate at each finer one), then a search at full resolution comparing exposure-normalised
// colours, and the exposure ratio of the pair measured over the middle of their overlap.
#include "align/ocAlignableFullFilterImage.h"

#include "dialogs/ocTiming.h"
#include "decorations/ocStitchDecoration.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImageServices.h"
#include "services/Cor_Format.h"
#include "services/Cor_Memory.h"
#include "services/ocWorkerPool.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// Timing slots handed to pTiming; a Start and its Stop must name the same one, and the searches
// below reach both on every path.
const int StageSearchLevel = 9;
const int StageFullResolution = 10;

// The part two images share at an offset: `cols` x `rows` pixels starting at (ownX, ownY) in
// the image and (refX, refY) in the reference. Empty when either count is below 1.
struct Overlap
{
    // cols and rows may come out negative when the images lie apart, so test Empty() or the counts
    // before sizing a buffer with them.
    int ownX, ownY, refX, refY, cols, rows;

    // dx, dy is the image's top left corner in reference pixels. For two images 100 wide, dx = 30
    // gives ownX 0, refX 30, cols 70; dx = -20 gives ownX 20, refX 0, cols 80; dx = 120 gives cols
    // -20, no overlap.
    Overlap(int dx, int dy, int ownWidth, int ownHeight, int refWidth, int refHeight)
    {
        ownX = std::max(0, -dx);
        refX = std::max(0, dx);
        ownY = std::max(0, -dy);
        refY = std::max(0, dy);
        cols = std::min(ownWidth - ownX, refWidth - refX);
        rows = std::min(ownHeight - ownY, refHeight - refY);
    }
    bool Empty() const { return cols < 1 || rows < 1; }
};

// Runs `row(i, r, p)` on the workers for every row i of an overlap, with r and p the row's first
// pixel in the reference and in the image, `Stride` samples a pixel.
template <typename T, int Stride, typename Row>
void EachOverlapRow(const T* ref, int refWidth, const T* own, int ownWidth, const Overlap& o, const Row& row,
                    const ocWorkerPool::Poll& poll)
{
    // The band size follows the row length through BandRows. The row index is widened to size_t
    // before the multiplication so that large images do not overflow int. Rows of different bands
    // run at the same time, so `row` may write only to storage that belongs to its own i.
    ocWorkerPool::ForBands(
        0, o.rows, ocWorkerPool::BandRows(o.cols),
        [&](int first, int end, int) {
            for (int i = first; i < end; ++i)
                row(i, ref + (static_cast<size_t>(o.refY + i) * refWidth + o.refX) * Stride,
                    own + (static_cast<size_t>(o.ownY + i) * ownWidth + o.ownX) * Stride);
        },
        poll);
}

} // namespace

// --- the pyramid search ---

struct ocAlignableFullFilterImage::LevelSearch
{
    // Filled by position in Align, so a change in the order of these fields must be made there
    // too. The overlap limits and maxOffset are percentages of the level's size, which is why they
    // pass unchanged from level to level.
    const ResolutionPyramid* reference;
    const ResolutionPyramid* image;
    int width, height;
    int dx0, dy0, range;
    bool tent, positiveOnly;
    int minOverlap, maxOverlap, maxOffset;
};

// Recurses to the coarsest level first and searches on the way back up, each level starting from
// the estimate of the one below. The recursion ends where neither side exceeds L; there the start
// is (0, 0) and the range is coarseRange, held to L - 1.
void ocAlignableFullFilterImage::Align(ResolutionPyramid* reference, ResolutionPyramid* image, int width, int height,
                                       int* dx, int* dy, bool tent, bool keepLevels, int lowResSize, int coarseRange,
                                       int minOverlap, int maxOverlap, int maxOffset, bool positiveOnly)
{
    // Below 2 the halving would never stop at a usable level.
    const int L = std::max(lowResSize, 2);
    // Each axis stops halving on its own: with L = 64 a level of 256 x 64 becomes 128 x 64, then
    // 64 x 64.
    const int w2 = width > L ? width / 2 : width;
    const int h2 = height > L ? height / 2 : height;
    int dx0 = 0, dy0 = 0, range;
    if (width <= L && height <= L)
        range = coarseRange < L ? coarseRange : L - 1;
    else
    {
        // Both pyramids must step down with the same sizes, since SearchLevel lays the two levels
        // over each other with one width and height.
        NextLevel(reference, width, height, w2, h2, keepLevels);
        NextLevel(image, width, height, w2, h2, keepLevels);
        Align(reference + 1, image + 1, w2, h2, &dx0, &dy0, tent, keepLevels, L, coarseRange, minOverlap, maxOverlap,
              maxOffset, positiveOnly);
        // Only an axis that was halved has its estimate doubled; the other is already in this
        // level's pixels.
        if (w2 != width)
            dx0 *= 2;
        if (h2 != height)
            dy0 *= 2;
        // A step of one pixel below is two here, so the doubled estimate needs just a small window
        // around it, unlike the wide scan at the coarsest level.
        range = m_Document ? m_Document->m_SearchRange : 1;
    }
    // Levels reused from an earlier call may not have been converted yet.
    if (!reference->gradient)
        Gradient(reference, width, height);
    // The coarsest level gets its gradients here, because NextLevel converts only the finer level
    // of each step.
    if (!image->gradient)
        Gradient(image, width, height);
    const LevelSearch search{reference, image, width,  height,     dx0,        dy0,       std::max(range, 0),
                             tent,      positiveOnly, minOverlap, maxOverlap, maxOffset};
    // The result goes out through dx and dy in this level's pixels; the caller one level up
    // doubles it.
    SearchLevel(search, dx, dy);
}

// Makes level + 1 from level and then turns level into gradients. With keepLevels a coarser level
// that exists is reused as it is, which spares the decimation when an image is aligned again or
// serves in another pair.
void ocAlignableFullFilterImage::NextLevel(ResolutionPyramid* level, int w, int h, int w2, int h2, bool keepLevels)
{
    ResolutionPyramid* next = level + 1;
    if (keepLevels && next->pixels)
        return;
    // The buffer has w2 x h pixels while Decimate2to1 runs, not w2 x h2: for a 128 x 128 level
    // that is 64 x 128, cut to 64 x 64 afterwards if the level is kept. Since the old pointer is
    // reallocated, it must be null or a block of the same allocator.
    next->pixels = static_cast<unsigned short*>(Cor_Realloc(next->pixels, BufferBytes(w2, h, 6)));
    // Decimation must come before Gradient, which overwrites the samples in place; the other way
    // round the coarser level would be made from gradient values.
    Decimate2to1(level->pixels, w, h, next->pixels, w2 != w, h2 != h);
    // A record used before may still carry the flag, and Align would then skip the conversion of
    // the fresh samples.
    next->gradient = false;
    Gradient(level, w, h);
    if (keepLevels)
        next->pixels = static_cast<unsigned short*>(Cor_Realloc(next->pixels, BufferBytes(w2, h2, 6)));
}

namespace
{
// The weight at position i of a tent over n positions: largest in the middle, falling towards
// both ends (1 everywhere when off).
double TentAt(int i, int n, bool on)
{
    // For n = 4 the weights are 0.25, 0.75, 0.75, 0.25. The ends weigh 1 / n and not 0, so even an
    // overlap of a single row or column still counts. n must be above 0.
    return on ? 1.0 - std::fabs((i - 0.5 * n + 0.5) / (0.5 * n)) : 1.0;
}

void Tent(double* weights, int n, bool on)
{
    for (int i = 0; i < n; ++i)
        weights[i] = TentAt(i, n, on);
}

// The sums of one band of rows of one candidate's overlap.
struct BandSums
{
    // The exposure pass fills the first three sums and the error pass the rest. The weights count
    // samples, three a pixel, while pairs counts pixels.
    double reference = 0, own = 0, exposureWeight = 0;
    double error = 0, weight = 0;
    long long pairs = 0;
};
} // namespace

// Works in two parallel passes over all candidates: the first measures an exposure factor for each
// picture of each candidate (with automatic exposure), the second the colour error under those
// factors. The choice is then made in one thread. When cancelled or when no candidate qualifies,
// the starting offset is returned unchanged.
void ocAlignableFullFilterImage::SearchLevel(const LevelSearch& s, int* dx, int* dy)
{
    pTiming->Start(StageSearchLevel);
    const int w = s.width, h = s.height, R = s.range;
    // The vertical window is also capped by maxOffset percent of the level's height: h = 64 and 10
    // percent give 6, so dy runs over 13 values around dy0. The horizontal window has no such cap.
    const int Y = std::min(R, h * s.maxOffset / 100);
    const int across = 2 * R + 1;
    const int candidates = (2 * Y + 1) * across;
    const int* black = m_BlackLevel;
    const long long refValid = s.reference->valid, imageValid = s.image->valid;
    const unsigned short* refPixels = s.reference->pixels;
    const unsigned short* ownPixels = s.image->pixels;
    const bool autoExposure = m_AutoExposure;

    // Every candidate's overlap is cut into bands of rows, one work item each; a band's sums are
    // added to the candidate's in band order, so that no sum depends on the threads. A band sums
    // into a copy of its own and stores it once: neighbouring items share cache lines, and
    // adding to them pixel by pixel from several cores makes the lines bounce between them.
    const int bandRows = ocWorkerPool::BandRows(w);
    // Rounded up so that a last, shorter band covers the remaining rows. The count comes from the
    // full height h, which gives every candidate the same number of items and lets i / bandsEach
    // name the candidate.
    const int bandsEach = (h + bandRows - 1) / bandRows;
    const int items = candidates * bandsEach;
    // Candidate k's offset and overlap; false when its overlap is not admissible.
    auto candidateAt = [&](int k, int* cx, int* cy, Overlap* o) {
        *cy = s.dy0 - Y + k / across;
        *cx = s.dx0 - R + k % across;
        *o = Overlap(*cx, *cy, w, h, w, h);
        // The width limits are in whole columns: w = 64 with 10 and 90 percent admits overlaps of
        // 6 to 57 columns, which for positive offsets means dx from 7 to 58.
        return !(o->Empty() || (s.positiveOnly && *cx < 1) || o->cols < w * s.minOverlap / 100 ||
                 o->cols > w * s.maxOverlap / 100);
    };
    std::vector<BandSums> sums(static_cast<size_t>(items));
    // Two factors a candidate, the reference's at 2k and the image's at 2k + 1. They stay 1
    // without automatic exposure, so the error pass then compares the levels as they are.
    std::vector<double> exposures(static_cast<size_t>(candidates) * 2, 1.0);
    // One strip of w weights for each worker slot, so that threads do not overwrite each other's
    // tents; an overlap here cannot be wider than w.
    std::vector<double> columnScratch(static_cast<size_t>(w) * ocWorkerPool::Threads());

    // Calls f(reference pixel, own pixel, row weight, column weight) for every pair of item i that
    // both hold picture, weighted by the tents over the overlap's rows and columns.
    auto forPairs = [&](int i, int slot, auto f) {
        int cx, cy;
        Overlap o(0, 0, 0, 0, 0, 0);
        if (!candidateAt(i / bandsEach, &cx, &cy, &o))
            return;
        // Bands were cut for the full height but an overlap may be shorter, so its later bands can
        // be empty. With bands of 16 rows, an overlap of 30 rows fills band 0 with 0 to 15 and
        // band 1 with 16 to 29; the rest return with zero sums.
        const int first = (i % bandsEach) * bandRows, end = std::min(first + bandRows, o.rows);
        if (first >= end)
            return;
        double* columnWeights = columnScratch.data() + static_cast<size_t>(w) * slot;
        Tent(columnWeights, o.cols, s.tent);
        for (int y = first; y < end; ++y)
        {
            // The tent is taken over the whole overlap, not the band, so the weights do not depend
            // on how the rows are cut.
            const double rowWeight = TentAt(y, o.rows, s.tent);
            const unsigned short* r = refPixels + (static_cast<size_t>(o.refY + y) * w + o.refX) * 3;
            const unsigned short* p = ownPixels + (static_cast<size_t>(o.ownY + y) * w + o.ownX) * 3;
            // A pixel masked in either picture drops out of both, so the two sums cover the same
            // places. Testing the first sample is enough because the mask bit is set in all three.
            for (int x = 0; x < o.cols; ++x, r += 3, p += 3)
                if (!((r[0] | p[0]) & 1))
                    f(r, p, rowWeight, columnWeights[x]);
        }
    };
    auto cancelled = [](long long) { return !ocImageServices::Cancelled(); };

    bool complete = true;
    if (autoExposure)
    {
        // The exposure is weighted by the columns alone; the row weight is ignored in this pass.
        complete = ocWorkerPool::ForBands(
            0, items, 1,
            [&](int i, int, int slot) {
                BandSums b;
                forPairs(i, slot, [&](const unsigned short* r, const unsigned short* p, double, double c) {
                    b.reference += c * ((r[0] - black[0]) + (r[1] - black[1]) + (r[2] - black[2]));
                    b.own += c * ((p[0] - black[0]) + (p[1] - black[1]) + (p[2] - black[2]));
                    b.exposureWeight += 3 * c;
                });
                sums[i] = b;
            },
            cancelled);
        for (int k = 0; k < candidates && complete; ++k)
        {
            // The sums start at 1, so an overlap whose levels add up to nothing still gives a
            // finite factor; the tests for 0 below catch what negative differences could cancel
            // out.
            double refSum = 1.0, ownSum = 1.0, weightSum = 0.0;
            for (int b = 0; b < bandsEach; ++b)
            {
                const BandSums& band = sums[static_cast<size_t>(k) * bandsEach + b];
                refSum += band.reference;
                ownSum += band.own;
                weightSum += band.exposureWeight;
            }
            if (weightSum > 0)
            {
                refSum /= weightSum;
                ownSum /= weightSum;
            }
            // Each factor is one over the picture's mean level. With means of about 2000 and 1000,
            // samples of 2000 and 1000 both become about 1 and differ by nothing, so a pair shot
            // at different exposures can still match.
            exposures[2 * k] = refSum == 0 ? 1.0 : 1.0 / refSum;
            exposures[2 * k + 1] = ownSum == 0 ? 1.0 : 1.0 / ownSum;
        }
    }
    // Both passes must finish before any candidate is judged: a cancelled exposure pass skips this
    // one, and a cancelled error pass leaves `complete` false, which stops the selection loop.
    complete = complete &&
               ocWorkerPool::ForBands(
                   0, items, 1,
                   [&](int i, int, int slot) {
                       // Starts from the stored item because the first pass has already written
                       // its part of the record.
                       BandSums b = sums[i];
                       const double fR = exposures[2 * (i / bandsEach)], fI = exposures[2 * (i / bandsEach) + 1];
                       forPairs(i, slot, [&](const unsigned short* r, const unsigned short* p, double rowWeight,
                                             double c) {
                           const double u = rowWeight * c;
                           const double e0 = (r[0] - black[0]) * fR - (p[0] - black[0]) * fI;
                           const double e1 = (r[1] - black[1]) * fR - (p[1] - black[1]) * fI;
                           const double e2 = (r[2] - black[2]) * fR - (p[2] - black[2]) * fI;
                           b.error += u * (e0 * e0 + e1 * e1 + e2 * e2);
                           b.weight += 3 * u;
                           ++b.pairs;
                       });
                       sums[i] = b;
                   },
                   ProgressPoll(items, static_cast<long long>(candidates) * h, true));

    // The first candidate with the least error wins.
    double best = 1e10;
    // Kept as the answer if no candidate passes the tests, so a finer level without a match hands
    // on the doubled estimate.
    int bestX = s.dx0, bestY = s.dy0;
    for (int k = 0; k < candidates && complete; ++k)
    {
        int cx, cy;
        Overlap o(0, 0, 0, 0, 0, 0);
        if (!candidateAt(k, &cx, &cy, &o))
            continue;
        // A region measured on a worker leaves the pair's exposure alone: several run at once,
        // and the fine tuning puts the pair's own back anyway.
        if (!ocWorkerPool::InBand())
        {
            m_ReferenceExposure = exposures[2 * k];
            m_Exposure = exposures[2 * k + 1];
        }
        double error = 0.0, weightSum = 0.0;
        long long n = 0;
        for (int b = 0; b < bandsEach; ++b)
        {
            const BandSums& band = sums[static_cast<size_t>(k) * bandsEach + b];
            error += band.error;
            weightSum += band.weight;
            n += band.pairs;
        }
        // The column test looked at the area; this one counts pairs of unmasked pixels. They must
        // reach the minimum share of both pictures, but are too many only above the maximum share
        // of both: with 4000 and 3000 valid pixels and 90 percent, 3000 pairs pass because they do
        // not exceed 3600.
        const bool enough = n >= s.minOverlap * imageValid / 100 && n >= s.minOverlap * refValid / 100;
        const bool tooMuch = n > s.maxOverlap * imageValid / 100 && n > s.maxOverlap * refValid / 100;
        if (enough && !tooMuch && weightSum > 0)
        {
            // Dividing by the weights gives an error per sample, so large and small overlaps can
            // be compared.
            const double e = std::sqrt(error / weightSum);
            if (e < best)
            {
                best = e;
                bestX = cx;
                bestY = cy;
            }
        }
    }
    *dx = bestX;
    *dy = bestY;
    pTiming->Stop(StageSearchLevel);
}

// --- the whole alignment ---

void ocAlignableFullFilterImage::PrepareWholeImage()
{
    // The size has to be settled before loading, and the raw pixels must be there before the
    // raster is computed. The raster is needed only without a 45-bit image, where the comparisons
    // below read m_Raster and not m_Raw.
    CheckAlignableSize();
    LoadRaw(QualityNormal);
    ComputeRaw(0, 0, m_Width, m_Height, 1, 1);
    if (!Has45BitImage())
        ComputeRaster();
}

// Estimates the progress steps for building one pyramid: the rows of level 0, then for each
// halving h for the width and w for the height, the latter on the already halved width if both
// shrink. For 512 x 256 and L = 64: 256 + 512 + 256 + 64 = 1088.
long long ocAlignableFullFilterImage::PyramidWork(int width, int height) const
{
    const int L = std::max(m_Document ? m_Document->m_LowResSize : 64, 2);
    long long work = height;
    for (int w = width, h = height; w > L || h > L;)
    {
        const int w2 = w > L ? w / 2 : w, h2 = h > L ? h / 2 : h;
        work += w2 != w && h2 != h ? h + w / 2 : w2 != w ? h : w;
        w = w2;
        h = h2;
    }
    return work;
}

// Fills level 0 only; the coarser levels appear during the search. An existing pyramid is kept, so
// an image that was aligned before skips the resampling.
void ocAlignableFullFilterImage::BuildPyramid(ocAlignableFullFilterImage* counter, int width, int height)
{
    if (pyramid)
        return;
    pyramid = NewPyramid(width, height);
    if (counter == this)
    {
        Resample(pyramid, width, height);
        return;
    }
    // The reference counts its rows on the aligning image's progress.
    m_ProgressTotal = counter->m_ProgressTotal;
    // Resample reports on the object it runs on, so the counter's state is lent to the reference
    // and the steps done are copied back. Without the copy back the display would lose the
    // reference's rows.
    m_ProgressDone = counter->m_ProgressDone;
    m_ProgressActive = counter->m_ProgressActive;
    Resample(pyramid, width, height);
    counter->m_ProgressDone = m_ProgressDone;
    m_ProgressActive = false;
}

namespace
{
bool HoldsStitchingPoint(ocImage* image)
{
    for (auto* node = image->m_Decorations.GetFirst(); node; node = node->GetNext())
        if (dynamic_cast<ocStitchDecoration*>(node->GetData()))
            return true;
    return false;
}
} // namespace

void ocAlignableFullFilterImage::Align(bool useStitchingPoints)
{
    ocAlignableFullFilterImage* reference = dynamic_cast<ocAlignableFullFilterImage*>(m_Reference);
    if (!reference)
    {
        // Reached without a reference and also when the reference is of another class; the
        // placement is then reset to zero.
        m_DeltaX = m_DeltaY = 0;
        m_ReferenceMidpoint = m_SourceMidpoint = Vector2();
        return;
    }
    // Both images must have their final size before anything below, because the progress total,
    // the pyramid size and the overlaps are computed from m_Width and m_Height.
    reference->PrepareWholeImage();
    PrepareWholeImage();

    const wxString text = m_ImageCount > 0 && m_ImageCount >= m_ImageNumber
                              ? Cor_String(_("Aligning images %1!d! and %2!d! of %3!d!"), reference->m_ImageNumber,
                                           m_ImageNumber, m_ImageCount)
                              : wxString(_("Aligning"));
    ocImageServices::ShowProgress(text);
    m_ProgressActive = reference->m_ProgressActive = true;
    // The mesh is built around the overlap of the pair, which this run may move, so the old one
    // must not outlive the old offset.
    FreeFineTuneFromDecorations();

    const int s = std::max(m_Document ? m_Document->m_SearchRange : 1, 0);
    // The number of offsets in a window of s pixels each way: s = 2 gives 25. The full resolution
    // search counts m_Height steps for each of them.
    const long long window = static_cast<long long>(2 * s + 1) * (2 * s + 1);
    m_ProgressDone = 0;
    m_ProgressTotal = window * m_Height;
    // Stitching points place the image in place of the pyramid search.
    if (useStitchingPoints && HoldsStitchingPoint(reference))
        UpdateDelta(true);
    else
        PyramidSearch(reference, window);
    // Refines around whatever offset now stands, from the stitching points or from the pyramid.
    FullResolutionSearch(m_DeltaX, m_DeltaY, s);

    ocImageServices::HideProgress();
    m_ProgressActive = reference->m_ProgressActive = false;
}

// Searches both images at one common size so that their levels match. The result goes into
// m_DeltaX and m_DeltaY unless the user cancelled, in which case they keep their values.
void ocAlignableFullFilterImage::PyramidSearch(ocAlignableFullFilterImage* reference, long long window)
{
    const int L = std::max(m_Document ? m_Document->m_LowResSize : 64, 2);
    int W = 1, H = 1;
    while (W < std::max(m_Width, reference->m_Width))
        W *= 2;
    while (H < std::max(m_Height, reference->m_Height))
        H *= 2;
    // Half the smallest power of two that holds the larger image: widths of 3000 and 2800 give
    // 4096 and so W = 2048. Powers of two halve without remainder, so doubling an estimate on the
    // way up is exact.
    W = std::max(W / 2, 1);
    H = std::max(H / 2, 1);

    if (!reference->pyramid)
        m_ProgressTotal += PyramidWork(W, H);
    if (!pyramid)
        m_ProgressTotal += PyramidWork(W, H);
    // One window of candidates for each level above the coarsest, counted with the longer side as
    // its rows. This is an estimate for the display and steers nothing.
    for (int m = std::max(W, H); m > L; m /= 2)
        m_ProgressTotal += window * m;
    const int maxOffset = m_Document ? m_Document->m_MaxOffset : 10;
    // The coarsest level, as SearchLevel counts it, for L x L pixels: L = 64 and 10 percent give
    // 127 horizontal by 13 vertical offsets of 64 rows each.
    m_ProgressTotal += static_cast<long long>(2 * L - 1) * L * (2 * (L * maxOffset / 100) + 1);

    // The total has to be complete by now, because BuildPyramid copies it to the reference before
    // reporting.
    reference->BuildPyramid(this, W, H);
    BuildPyramid(this, W, H);

    int dxW = 0, dyW = 0;
    // The range L - 1 tries every horizontal overlap at the coarsest level. Only offsets of at
    // least 1 to the right are admitted, so the image must lie to the right of its reference. Kept
    // levels serve the next alignment of either image.
    Align(reference->pyramid, pyramid, W, H, &dxW, &dyW, true, true, L, L - 1,
          m_Document ? m_Document->m_MinOverlap : 10, m_Document ? m_Document->m_MaxOverlap : 90, maxOffset, true);
    if (!ocImageServices::Cancelled())
    {
        // Back from pyramid to image pixels by the reference's size: dxW = 1000 with W = 2048 and
        // a width of 3000 gives 1464.8, stored as 1465.
        m_DeltaX = static_cast<int>(static_cast<double>(dxW) * reference->m_Width / W + 0.5);
        m_DeltaY = static_cast<int>(static_cast<double>(dyW) * reference->m_Height / H + 0.5);
    }
}

// Tries each offset within s pixels of the start, measures the pair's exposure there and keeps the
// offset with the least error per sample together with its exposure. On a cancel the offset and
// the midpoints stay as they were.
void ocAlignableFullFilterImage::FullResolutionSearch(int dx0, int dy0, int s)
{
    pTiming->Start(StageFullResolution);
    double best = 1e10, bestRatio = 1.0, bestReference = 1.0, bestImage = 1.0;
    int bestX = dx0, bestY = dy0;
    bool cancelled = false;
    for (int dy = dy0 - s; dy <= dy0 + s && !cancelled; ++dy)
        for (int dx = dx0 - s; dx <= dx0 + s; ++dx)
        {
            cancelled = ocImageServices::Cancelled();
            if (cancelled)
                break;
            const Overlap o(dx, dy, m_Width, m_Height, m_Reference->m_Width, m_Reference->m_Height);
            // The row count depends on dy alone, so no other dx of this line can do better; its 2s
            // + 1 candidates are counted as done at once.
            if (o.rows < 1)
            {
                AddProgress(static_cast<long long>(m_Height) * (2 * s + 1));
                break;
            }
            if (dx < 0 || o.cols < 1)
            {
                AddProgress(m_Height);
                continue;
            }
            const double* columnWeights = EFloat(o.cols, 0, o.cols);
            // ComputeExposureRatio returns a ratio above 0 as already known, so without this reset
            // every candidate would be judged with the exposure of the one before.
            m_ExposureRatio = kUnmeasured;
            ComputeExposureRatio(dx, dy);
            double weightSum = 0.0;
            const double error = CandidateError(dx, dy, o.rows, o.cols, columnWeights, &weightSum);
            // CandidateError has counted the overlap's rows; the rest is added so that each
            // candidate advances by m_Height, as the total assumes.
            AddProgress(m_Height - o.rows);
            // A weight of 0 means that no unmasked pixels met, which must not pass for a perfect
            // match. The strict comparison keeps the first of equal candidates.
            if (weightSum > 0 && std::sqrt(error / weightSum) < best)
            {
                best = std::sqrt(error / weightSum);
                bestX = dx;
                bestY = dy;
                bestRatio = m_ExposureRatio;
                bestReference = m_ReferenceExposure;
                bestImage = m_Exposure;
            }
        }
    if (!cancelled)
    {
        m_DeltaX = bestX;
        m_DeltaY = bestY;
        // The offset is split evenly between the pictures: for bestX = 100 the points lie at 50 in
        // the reference and -50 in the image, exactly the offset apart.
        m_ReferenceMidpoint = m_Reference->ToSource(Vector2(bestX / 2.0, bestY / 2.0));
        m_SourceMidpoint = ToSource(Vector2(-bestX / 2.0, -bestY / 2.0));
        m_ExposureRatio = bestRatio;
        m_ReferenceExposure = bestReference;
        m_Exposure = bestImage;
    }
    pTiming->Stop(StageFullResolution);
}

namespace
{
// The weighted squared colour difference of one candidate over its overlap; the weight sum is
// returned through `weightSum`. The rows are summed on the workers and added up here in order.
template <typename T, int Stride, bool Wide>
double PairError(const T* ref, int refWidth, const T* own, int ownWidth, const Overlap& o, const double* columnWeights,
                 bool centreWeighted, bool masked, const int* black, double fR, double fI, double* weightSum,
                 const ocWorkerPool::Poll& poll)
{
    // Where the mask bit is read: the third sample of a 16-bit pixel, the fourth byte of a raster
    // pixel.
    const int maskAt = Wide ? 2 : 3;
    // With 0 the test below cannot be true, so an unmasked pair uses every pixel without a second
    // version of the loop.
    const T maskBit = masked ? 1 : 0;
    // The black level is subtracted from 16-bit samples only; raster values are compared as they
    // stand.
    const double b0 = Wide ? black[0] : 0, b1 = Wide ? black[1] : 0, b2 = Wide ? black[2] : 0;
    // An error and a weight for each row. Workers write only their own rows, which needs no
    // locking.
    std::vector<double> rows(static_cast<size_t>(std::max(o.rows, 0)) * 2);
    EachOverlapRow<T, Stride>(
        ref, refWidth, own, ownWidth, o,
        [&](int i, const T* r, const T* p) {
            double rowError = 0.0, rowWeights = 0.0;
            for (int c = 0; c < o.cols; ++c, r += Stride, p += Stride)
            {
                if ((r[maskAt] | p[maskAt]) & maskBit)
                    continue;
                const double e0 = (r[0] - b0) * fR - (p[0] - b0) * fI;
                const double e1 = (r[1] - b1) * fR - (p[1] - b1) * fI;
                const double e2 = (r[2] - b2) * fR - (p[2] - b2) * fI;
                rowError += columnWeights[c] * (e0 * e0 + e1 * e1 + e2 * e2);
                rowWeights += columnWeights[c];
            }
            rows[2 * i] = rowError;
            rows[2 * i + 1] = rowWeights;
        },
        poll);
    double error = 0.0, weights = 0.0;
    for (int i = 0; i < o.rows; ++i)
    {
        // The row weight is applied after the parallel part because it is the same for the whole
        // row.
        const double rowWeight = centreWeighted ? TentAt(i, o.rows, true) : 1.0;
        error += rowWeight * rows[2 * i];
        // Three samples a pixel, so that error divided by weight is a mean square per sample.
        weights += 3 * rowWeight * rows[2 * i + 1];
    }
    *weightSum = weights;
    return error;
}
} // namespace

double ocAlignableFullFilterImage::CandidateError(int dx, int dy, int rows, int cols, const double* columnWeights,
                                                  double* weightSum)
{
    Overlap o(dx, dy, m_Width, m_Height, m_Reference->m_Width, m_Reference->m_Height);
    // The caller's counts replace the computed ones; they must not exceed the overlap, and
    // columnWeights must hold `cols` entries.
    o.rows = rows;
    o.cols = cols;
    // Not cancellable: a partly summed error would look like a better match than it is. The caller
    // polls between candidates instead.
    const ocWorkerPool::Poll step = ProgressPoll(rows, rows, false);
    if (Has45BitImage() && m_Raw && m_Reference->m_Raw)
        return PairError<unsigned short, 3, true>(m_Reference->m_Raw->m_Pixels, m_Reference->m_Width, m_Raw->m_Pixels,
                                                  m_Width, o, columnWeights, m_CenterWeighted, m_Masked, m_BlackLevel,
                                                  m_ReferenceExposure, m_Exposure, weightSum, step);
    if (!Has45BitImage() && m_Raster && m_Reference->m_Raster)
        return PairError<unsigned char, 4, false>(m_Reference->m_Raster, m_Reference->m_Width, m_Raster, m_Width, o,
                                                  columnWeights, m_CenterWeighted, m_Masked, m_BlackLevel,
                                                  m_ReferenceExposure, m_Exposure, weightSum, step);
    *weightSum = 0.0;
    return 0.0;
}

// --- how well the pair agrees ---

namespace
{
// Sums over one row of a pair's overlap, per channel: of each picture's samples, of their squares
// and of their products.
struct RowSums
{
    // Pairs of unmasked pixels, the same for all three channels.
    double count = 0;
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0}, aa[3] = {0, 0, 0}, bb[3] = {0, 0, 0}, ab[3] = {0, 0, 0};
};

template <typename T, int Stride, bool Wide>
std::vector<RowSums> SumRows(const T* ref, int refWidth, const T* own, int ownWidth, const Overlap& o, bool masked,
                             const int* black, double fR, double fI)
{
    const int maskAt = Wide ? 2 : 3;
    const T maskBit = masked ? 1 : 0;
    // The row count becomes a size here, so an empty overlap has to be turned away by the caller.
    std::vector<RowSums> rows(static_cast<size_t>(o.rows));
    EachOverlapRow<T, Stride>(
        ref, refWidth, own, ownWidth, o,
        [&](int i, const T* r, const T* p) {
            RowSums& s = rows[i];
            for (int c = 0; c < o.cols; ++c, r += Stride, p += Stride)
            {
                if ((r[maskAt] | p[maskAt]) & maskBit)
                    continue;
                ++s.count;
                for (int k = 0; k < 3; ++k)
                {
                    const double level = Wide ? black[k] : 0;
                    const double x = (r[k] - level) * fR, y = (p[k] - level) * fI;
                    s.a[k] += x;
                    s.b[k] += y;
                    s.aa[k] += x * x;
                    s.bb[k] += y * y;
                    s.ab[k] += x * y;
                }
            }
        },
        [](long long) { return true; });
    return rows;
}
} // namespace

// Sums each row in parallel, then combines the rows' variances and covariances. It takes the
// offset and both exposure factors as the alignment left them and loads nothing itself; if the
// pixels are gone, no rows are summed and the result is -1.
double ocAlignableFullFilterImage::Disagreement()
{
    if (!m_Reference)
        return -1;
    const Overlap o(m_DeltaX, m_DeltaY, m_Width, m_Height, m_Reference->m_Width, m_Reference->m_Height);
    if (o.Empty())
        return -1;
    std::vector<RowSums> rows;
    if (Has45BitImage() && m_Raw && m_Reference->m_Raw)
        rows = SumRows<unsigned short, 3, true>(m_Reference->m_Raw->m_Pixels, m_Reference->m_Width, m_Raw->m_Pixels,
                                                m_Width, o, m_Masked, m_BlackLevel, m_ReferenceExposure, m_Exposure);
    else if (!Has45BitImage() && m_Raster && m_Reference->m_Raster)
        rows = SumRows<unsigned char, 4, false>(m_Reference->m_Raster, m_Reference->m_Width, m_Raster, m_Width, o,
                                                m_Masked, m_BlackLevel, m_ReferenceExposure, m_Exposure);
    // Each row is measured from its own means: what changes from row to row (a bright sky above
    // a dark ground) any two photographs of a row share, wherever they were taken.
    double difference = 0, spread = 0;
    // A row with fewer than two pairs has no variance and is left out, which also avoids a
    // division by 0.
    for (const RowSums& s : rows)
        for (int k = 0; s.count > 1 && k < 3; ++k)
        {
            // Squared deviations from the row's mean, taken from the sums. Samples 1, 3 against 2,
            // 4 give va = vb = 2 and a covariance term of 2, so the difference is 0; against 4, 2
            // that term is -2 and the difference is 8 on a spread of 4, a result of 2.
            const double va = s.aa[k] - s.a[k] * s.a[k] / s.count, vb = s.bb[k] - s.b[k] * s.b[k] / s.count;
            difference += va + vb - 2 * (s.ab[k] - s.a[k] * s.b[k] / s.count);
            spread += va + vb;
        }
    return spread > 0 ? difference / spread : -1;
}

// --- the exposure ratio ---

namespace
{
// The weighted brightness sums of the reference and the image over the middle eighth of the
// overlap's columns: each row summed on the workers, the rows added up here in order. A cancel
// leaves the sums unfinished.
template <typename T, int Stride, bool Wide>
void MiddleSums(const T* ref, int refWidth, const T* own, int ownWidth, const Overlap& o, const double* columnWeights,
                bool masked, const int* black, double* refSum, double* ownSum)
{
    const int maskAt = Wide ? 0 : 3;
    const T maskBit = masked ? 1 : 0;
    const int b = Wide ? black[0] + black[1] + black[2] : 0;
    // Both ends are included: 800 columns give 350 to 450. The minimum keeps the last index inside
    // very narrow overlaps, so one column gives 0 to 0.
    const int first = o.cols * 7 / 16, last = std::min(o.cols * 9 / 16, o.cols - 1);
    // Zeroed so that rows not reached after a cancel add nothing.
    std::vector<double> rows(static_cast<size_t>(std::max(o.rows, 0)) * 2, 0.0);
    ocWorkerPool::ForBands(
        0, o.rows, ocWorkerPool::BandRows(last - first + 1),
        [&](int top, int end, int) {
            for (int i = top; i < end; ++i)
            {
                const T* r = ref + (static_cast<size_t>(o.refY + i) * refWidth + o.refX + first) * Stride;
                const T* p = own + (static_cast<size_t>(o.ownY + i) * ownWidth + o.ownX + first) * Stride;
                double refRow = 0.0, ownRow = 0.0;
                for (int c = first; c <= last; ++c, r += Stride, p += Stride)
                {
                    if ((r[maskAt] | p[maskAt]) & maskBit)
                        continue;
                    refRow += columnWeights[c] * (r[0] + r[1] + r[2] - b);
                    ownRow += columnWeights[c] * (p[0] + p[1] + p[2] - b);
                }
                rows[2 * i] = refRow;
                rows[2 * i + 1] = ownRow;
            }
        },
        [](long long) { return !ocImageServices::Cancelled(); });
    // Adds to what the caller passes in, so both sums must start at 0.
    for (int i = 0; i < o.rows; ++i)
    {
        *refSum += rows[2 * i];
        *ownSum += rows[2 * i + 1];
    }
}
} // namespace

// Sets the factors that bring the pair to a common brightness: 1 for the reference and the ratio
// for the image. A ratio above 0 is taken as known and reused, so a caller who wants a new
// measurement must first set m_ExposureRatio to kUnmeasured.
void ocAlignableFullFilterImage::ComputeExposureRatio(int dx, int dy)
{
    if (m_ExposureRatio > 0)
    {
        m_ReferenceExposure = 1.0;
        m_Exposure = m_ExposureRatio;
        return;
    }
    // Set before the early returns, so that a pair that cannot be measured is left with neutral
    // factors.
    m_ExposureRatio = m_ReferenceExposure = m_Exposure = 1.0;
    if (!m_AutoExposure || !m_Reference)
        return;
    PrepareWholeImage();
    ocAlignableFullFilterImage* reference = dynamic_cast<ocAlignableFullFilterImage*>(m_Reference);
    if (reference)
        reference->PrepareWholeImage();
    else
        m_Reference->LoadRaw(QualityNormal);

    const Overlap o(dx, dy, m_Width, m_Height, m_Reference->m_Width, m_Reference->m_Height);
    if (o.Empty())
        return;
    const double* columnWeights = EFloat(o.cols, 0, o.cols);
    double refSum = 0.0, ownSum = 0.0;
    if (Has45BitImage() && m_Raw && m_Reference->m_Raw)
        MiddleSums<unsigned short, 3, true>(m_Reference->m_Raw->m_Pixels, m_Reference->m_Width, m_Raw->m_Pixels,
                                            m_Width, o, columnWeights, m_Masked, m_BlackLevel, &refSum, &ownSum);
    else if (!Has45BitImage() && m_Raster && m_Reference->m_Raster)
        MiddleSums<unsigned char, 4, false>(m_Reference->m_Raster, m_Reference->m_Width, m_Raster, m_Width, o,
                                            columnWeights, m_Masked, m_BlackLevel, &refSum, &ownSum);
    // Both sums cover the same pixels with the same weights, so their quotient needs no division
    // by a count. Sums of 6000 and 4000 give 1.5, the factor that lifts the image to the
    // reference; a sum of 0 on either side falls back to 1.
    m_ExposureRatio = refSum != 0 && ownSum != 0 ? refSum / ownSum : 1.0;
    m_Exposure = m_ExposureRatio;
}
