// The full-filter image itself and its resolution pyramid: level 0 resampled from the image in
// 7-bit fixed point, coarser levels by masked 3-7-7-3 decimation, and the Sobel gradient levels
// that the alignment compares.
#include "align/ocAlignableFullFilterImage.h"

#include "align/Voronoi.h"
#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImageServices.h"
#include "services/Cor_Memory.h"
#include "services/ocWorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Builds the levels on which images are compared and manages their memory. Resample makes a level
// from the image's own pixels, Decimate2to1 derives a smaller one from it, and Gradient then
// overwrites a level with its edges, so a level has to be decimated before its gradient is taken.
// Levels hold three 16-bit samples per pixel with the mask in bit 0, and their valid field counts
// unmasked pixels. The rows are worked in bands on the worker pool, and counts are kept per band
// and added up afterwards.
wxIMPLEMENT_DYNAMIC_CLASS(ocAlignableFullFilterImage, ocAlignableImage);

namespace
{
const int StageResample = 6;
const int StageDecimate = 7;
const int StageGradient = 8;

// Where a pyramid column (or row) takes its samples: two neighbours and the 7-bit fraction
// between them; the bands beyond either end repeat the end sample with no fraction.
struct Tap
{
    // The fraction f runs from 0 to 127 and is the share of i1 in 128ths; i0 has the rest.
    int i0, i1, f;
};

std::vector<Tap> ResampleTaps(int target, int source)
{
    std::vector<Tap> taps(static_cast<size_t>(target));
    for (int i = 0; i < target; ++i)
    {
        // Pixel centres are matched, not corners. Going from 4 samples to 2, output 0 lies at 0.5
        // * 2 - 0.5 = 0.5, or 64 in 128ths: samples 0 and 1 with fraction 64. Going from 2 to 4,
        // output 0 falls at -32 and repeats sample 0.
        const long long x =
            static_cast<long long>(std::floor(((i + 0.5) * source / target - 0.5) * 128.0));
        if (x < 0)
            taps[i] = {0, 0, 0};
        else if ((x >> 7) < source - 1)
            taps[i] = {static_cast<int>(x >> 7), static_cast<int>(x >> 7) + 1, static_cast<int>(x & 127)};
        else
            taps[i] = {source - 1, source - 1, 0};
    }
    return taps;
}

// Copies a level row into a scratch row of width + 2 pixels, the end pixels repeated outside.
void PadRow(const unsigned short* row, int width, unsigned short* padded)
{
    // Six bytes are one pixel of three samples. The row lands one pixel in, so a neighbour on
    // either side can be read without an edge test; width must be at least one.
    std::memcpy(padded + 3, row, static_cast<size_t>(width) * 6);
    std::copy(row, row + 3, padded);
    std::copy(row + (width - 1) * 3, row + width * 3, padded + (width + 1) * 3);
}

// The decimation taps of output j along an axis of n samples: 3 7 7 3 on 2j - 1 .. 2j + 2, the
// first output without its leading tap and the last without its trailing one.
struct DecimationTaps
{
    // Only the first count entries of weight are meaningful, and they apply to consecutive samples
    // starting at first.
    int first;
    int count;
    int weight[4];
};

// For n = 8, output 0 takes samples 0 to 2 with weights 7 7 3, output 1 takes 1 to 4 with 3 7 7 3,
// and output 3 takes 5 to 7 with 3 7 7. The weights add up to 20 inside and 17 at the ends, so the
// user has to divide by the actual sum.
DecimationTaps Decimation(int j, int n)
{
    static const int full[4] = {3, 7, 7, 3};
    DecimationTaps t{2 * j - 1, 4, {3, 7, 7, 3}};
    int begin = 0, end = 4;
    if (j == 0)
        begin = 1;
    if (j == n / 2 - 1)
        end = 3;
    // Never beyond the axis, which only very short axes could reach.
    while (t.first + begin < 0)
        ++begin;
    while (end > begin && t.first + end - 1 >= n)
        --end;
    // Dropped leading taps shift both the start and the weights, so the weights are read again
    // from the full kernel at the same offset.
    t.first += begin;
    t.count = end - begin;
    for (int k = 0; k < t.count; ++k)
        t.weight[k] = full[begin + k];
    return t;
}
} // namespace

ocAlignableFullFilterImage::ocAlignableFullFilterImage()
{
    InitFields();
}

ocAlignableFullFilterImage::ocAlignableFullFilterImage(ocImage* source) : ocAlignableImage(source)
{
    InitFields();
}

void ocAlignableFullFilterImage::InitFields()
{
    // Both pointers must be null from the start: FreePyramid and the destructor take anything else
    // for memory they own.
    pyramid = nullptr;
    mesh = nullptr;
    lastTriangle = 0;
    savedExposureRatio = savedReferenceFactor = savedImageFactor = 0.0;
    m_ProgressTotal = m_ProgressDone = 0;
    m_ProgressActive = false;
}

ocAlignableFullFilterImage::~ocAlignableFullFilterImage()
{
    FreePyramid(pyramid);
    delete mesh;
    mesh = nullptr;
}

ocImage* ocAlignableFullFilterImage::Clone()
{
    // The object is created through the run-time class, so a subclass registered with wxWidgets
    // clones as itself. The caller owns the result.
    ocAlignableFullFilterImage* clone = static_cast<ocAlignableFullFilterImage*>(GetClassInfo()->CreateObject());
    clone->CloneInitFrom(this);
    return clone;
}

void ocAlignableFullFilterImage::CloneInitFrom(ocImage* other)
{
    // The pyramid and the mesh are not copied here, so two images do not end up freeing the same
    // memory.
    ocAlignableImage::CloneInitFrom(other);
}

void ocAlignableFullFilterImage::SwapOut(bool makeLazy)
{
    // Nothing is released without a document, with swapping switched off, for an image that is
    // already lazy, or for the document's current image.
    if (!m_Document || !m_Document->m_SwapOutImages || m_Lazy || m_Document->m_CurrentImage == this)
        return;
    if (!m_Source)
    {
        ocImage::SwapOut(makeLazy);
        return;
    }
    // With a source, this image's pixels are freed and the request is passed on to the source,
    // with true whatever makeLazy says.
    ocImage::FreeImages(true);
    m_Source->SwapOut(true);
}

void ocAlignableFullFilterImage::FreeFilteredImages()
{
    ocAlignableImage::FreeFilteredImages();
    FreePyramid(pyramid);
}

// Takes the pointer by reference and clears it, so a second call does nothing. The walk stops at
// the first record without pixels, which is how the array marks its end.
void ocAlignableFullFilterImage::FreePyramid(ResolutionPyramid*& levels)
{
    if (!levels)
        return;
    for (ResolutionPyramid* level = levels; level->pixels; ++level)
        Cor_Free(level->pixels);
    Cor_Free(levels);
    levels = nullptr;
}

ResolutionPyramid* ocAlignableFullFilterImage::NewPyramid(int width, int height)
{
    // Counts the halvings down to one pixel: a longer side of 600 gives 10, for 600, 300, 150, 75,
    // 37, 18, 9, 4, 2 and 1. Two records are added to that.
    int bits = 0;
    for (int side = std::max(width, height); side > 0; side >>= 1)
        ++bits;
    const size_t records = static_cast<size_t>(bits) + 2;
    ResolutionPyramid* levels = static_cast<ResolutionPyramid*>(Cor_Malloc(records * sizeof(ResolutionPyramid)));
    // The zeroing supplies the end mark for FreePyramid: records not yet filled have null pixels.
    // Without it the walk would free stray pointers.
    std::memset(levels, 0, records * sizeof(ResolutionPyramid));
    levels[0].pixels = static_cast<unsigned short*>(Cor_Malloc(BufferBytes(width, height, 6)));
    return levels;
}

void ocAlignableFullFilterImage::AddProgress(long long steps)
{
    // Regions measured side by side on the workers count their progress by region, not here.
    if (ocWorkerPool::InBand())
        return;
    m_ProgressDone += steps;
    // The share is capped at one in case more steps are reported than were planned.
    if (m_ProgressActive && m_ProgressTotal > 0)
        ocImageServices::UpdateProgress(std::min(1.0, static_cast<double>(m_ProgressDone) / m_ProgressTotal));
}

ocWorkerPool::Poll ocAlignableFullFilterImage::ProgressPoll(long long items, long long steps, bool cancellable)
{
    // The tally is on the heap so that copies of the returned function share it. The function also
    // holds this, so the image must outlive it.
    auto added = std::make_shared<long long>(0);
    return [this, items, steps, cancellable, added](long long done) {
        // Scales the running total and books only the difference. With 200 items worth 50 steps,
        // 30 done gives 7 and 60 done gives 15, so 8 are added; rounding does not build up, and
        // the end comes to exactly 50.
        const long long due = items > 0 ? done * steps / items : steps;
        AddProgress(due - *added);
        *added = due;
        return !(cancellable && ocImageServices::Cancelled());
    };
}

namespace
{
// Level 0 from one sample mode. Mode::Read gives the three samples of a source pixel and its mask
// bit; Mode::Write turns the 14-bit-scaled bilinear value into a pyramid sample.
template <typename T, int Stride, bool Raster>
int ResampleRows(const T* pixels, int sourceWidth, int sourceHeight, bool masked, unsigned short* out, int width,
                 int height, ocAlignableFullFilterImage* image)
{
    const std::vector<Tap> columns = ResampleTaps(width, sourceWidth);
    const std::vector<Tap> rows = ResampleTaps(height, sourceHeight);
    // A raster pixel has its mask in the fourth byte, a 16-bit pixel in bit 0 of its first sample.
    const int maskOf = Raster ? 3 : 0;
    const int grain = ocWorkerPool::BandRows(width);
    // One counter per band, so the workers need no lock.
    std::vector<int> valid(static_cast<size_t>(ocWorkerPool::BandCount(0, height, grain)), 0);
    ocWorkerPool::ForBands(
        0, height, grain,
        [&](int first, int end, int) {
            int count = 0;
            for (int j = first; j < end; ++j)
            {
                const Tap& r = rows[j];
                const T* upper = pixels + static_cast<size_t>(r.i0) * sourceWidth * Stride;
                const T* lower = pixels + static_cast<size_t>(r.i1) * sourceWidth * Stride;
                const int fy = r.f;
                unsigned short* d = out + static_cast<size_t>(j) * width * 3;
                for (int i = 0; i < width; ++i, d += 3)
                {
                    const Tap& c = columns[i];
                    const T* p00 = upper + c.i0 * Stride;
                    const T* p01 = upper + c.i1 * Stride;
                    const T* p10 = lower + c.i0 * Stride;
                    const T* p11 = lower + c.i1 * Stride;
                    // One masked neighbour masks the result, even if its fraction is zero, so no
                    // background colour passes for picture.
                    const int m = masked ? ((p00[maskOf] | p01[maskOf] | p10[maskOf] | p11[maskOf]) & 1) : 0;
                    for (int k = 0; k < 3; ++k)
                    {
                        const int a = p00[k] * 128 + (p10[k] - p00[k]) * fy;
                        const int b = p01[k] * 128 + (p11[k] - p01[k]) * fy;
                        // The value is scaled by 128 twice and 8192 is the rounding half. Between
                        // 100 and 200 at fraction 32, with equal rows, this gives 2056192 >> 14 =
                        // 125. The largest case, 65535 * 16384 + 8192, still fits an int.
                        const int v = (a * 128 + 8192 + (b - a) * c.f) >> 14;
                        // Eight-bit values are spread to 0 to 32640 by the factor 128, which
                        // leaves bit 0 clear for the mask; 16-bit values have the bit cleared
                        // first.
                        d[k] = static_cast<unsigned short>(Raster ? (v * 128) | m : (v & ~1) | m);
                    }
                    count += 1 - m;
                }
            }
            valid[first / grain] = count;
        },
        image->ProgressPoll(height, height, false));
    int total = 0;
    for (int v : valid)
        total += v;
    return total;
}
} // namespace

void ocAlignableFullFilterImage::Resample(ResolutionPyramid* level0, int width, int height)
{
    pTiming->Start(StageResample);
    level0->valid = 0;
    // The image's own buffer is computed at full size first, because a level pixel may draw on any
    // part of it.
    if (Has45BitImage())
    {
        ComputeRaw(0, 0, m_Width, m_Height, 1, 1);
        if (m_Raw)
            level0->valid = ResampleRows<unsigned short, 3, false>(m_Raw->m_Pixels, m_Width, m_Height, m_Masked,
                                                                   level0->pixels, width, height, this);
    }
    else
    {
        ComputeRaster();
        if (m_Raster)
            level0->valid = ResampleRows<unsigned char, 4, true>(m_Raster, m_Width, m_Height, m_Masked,
                                                                 level0->pixels, width, height, this);
    }
    if (!m_Masked)
        level0->valid = width * height;
    pTiming->Stop(StageResample);
}

// Halves one axis or both. Masked samples are left out and the rest are divided by the weight that
// remains, so background does not bleed into the edges of the picture. The mask is judged per
// sample, not per pixel.
void ocAlignableFullFilterImage::Decimate2to1(unsigned short* source, int width, int height, unsigned short* target,
                                              bool halveX, bool halveY)
{
    pTiming->Start(StageDecimate);
    const int w2 = halveX ? width / 2 : width;
    const int h2 = halveY ? height / 2 : height;
    // Half of the full kernel weight: 20 * 20 = 400 when both axes are halved, 20 when one is.
    const int threshold = halveX && halveY ? 200 : 10;
    const size_t rowValues = static_cast<size_t>(w2) * 3;

    std::vector<DecimationTaps> columnTaps(static_cast<size_t>(w2));
    // An axis that is not halved gets a single tap of weight one, so the same loops serve all
    // cases.
    for (int j = 0; j < w2; ++j)
        columnTaps[j] = halveX ? Decimation(j, width) : DecimationTaps{j, 1, {1, 0, 0, 0}};
    // Each band keeps the horizontal sums and weights of four source rows, in a ring by row number.
    // Every row of a ring is written before it is read.
    const size_t ringValues = rowValues * 4;
    // Every worker slot has its own block: four rows of sums followed by four rows of weights.
    std::unique_ptr<int[]> rings(new int[ringValues * 2 * ocWorkerPool::Threads()]);

    auto band = [&](int first, int end, int slot) {
        int* sums = rings.get() + ringValues * 2 * slot;
        int* weights = sums + ringValues;
        int held[4] = {-1, -1, -1, -1};
        auto horizontal = [&](int y) -> int {
            const int ring = y & 3;
            // Output row j needs rows 2j - 1 to 2j + 2 and the next one 2j + 1 to 2j + 4, so two
            // of the four are reused. Four consecutive rows differ in y & 3 and cannot displace
            // one another.
            if (held[ring] == y)
                return ring;
            held[ring] = y;
            const unsigned short* row = source + static_cast<size_t>(y) * width * 3;
            int* s = sums + ring * rowValues;
            int* wt = weights + ring * rowValues;
            for (int j = 0; j < w2; ++j, s += 3, wt += 3)
            {
                const DecimationTaps& t = columnTaps[j];
                int s0 = 0, s1 = 0, s2 = 0, w0 = 0, w1 = 0, wb = 0;
                const unsigned short* p = row + static_cast<size_t>(t.first) * 3;
                for (int k = 0; k < t.count; ++k, p += 3)
                {
                    const int w = t.weight[k];
                    const int m0 = (p[0] & 1) - 1, m1 = (p[1] & 1) - 1, m2 = (p[2] & 1) - 1; // -1 unmasked, 0 masked
                    s0 += p[0] * (w & m0);
                    s1 += p[1] * (w & m1);
                    s2 += p[2] * (w & m2);
                    w0 += w & m0;
                    w1 += w & m1;
                    wb += w & m2;
                }
                s[0] = s0, s[1] = s1, s[2] = s2;
                wt[0] = w0, wt[1] = w1, wt[2] = wb;
            }
            return ring;
        };
        for (int j = first; j < end; ++j)
        {
            const DecimationTaps t = halveY ? Decimation(j, height) : DecimationTaps{j, 1, {1, 0, 0, 0}};
            int rows[4];
            for (int k = 0; k < t.count; ++k)
                rows[k] = horizontal(t.first + k);
            unsigned short* d = target + static_cast<size_t>(j) * rowValues;
            for (size_t v = 0; v < rowValues; ++v)
            {
                long long sum = 0;
                int weight = 0;
                for (int k = 0; k < t.count; ++k)
                {
                    sum += static_cast<long long>(sums[rows[k] * rowValues + v]) * t.weight[k];
                    weight += weights[rows[k] * rowValues + v] * t.weight[k];
                }
                // With both axes halved, a masked column of weight 7 leaves 13 * 20 = 260 and the
                // sample is kept; with both middle columns masked, 6 * 20 = 120 is too little and
                // the sample becomes 1, zero with the mask bit. The test also keeps a zero weight
                // out of the division.
                d[v] = weight < threshold ? 1 : static_cast<unsigned short>((sum / weight) & ~1LL);
            }
        }
    };
    ocWorkerPool::ForBands(0, h2, ocWorkerPool::BandRows(width), band);
    AddProgress(halveX && halveY ? width / 2 + height : halveX ? height : width);
    pTiming->Stop(StageDecimate);
}

namespace
{
// The Sobel gradient of rows [first, end) of a level, in place. `above` holds row first - 1 and
// `below` row end as they were before any band wrote them (null: the level's own rows serve).
// Returns the unmasked samples written.
long long GradientRows(unsigned short* pixels, int width, int height, int first, int end, const unsigned short* above,
                       const unsigned short* below, unsigned short* scratch, int maskBit)
{
    const size_t rowValues = static_cast<size_t>(width) * 3;
    const size_t padded = (static_cast<size_t>(width) + 2) * 3;
    unsigned short* A = scratch;
    unsigned short* B = scratch + padded;
    unsigned short* C = scratch + padded * 2;
    long long unmasked = 0;
    // At the top of the image there is no row above, so row 0 stands in for it.
    PadRow(above ? above : pixels + std::max(first - 1, 0) * rowValues, width, A);
    PadRow(pixels + first * rowValues, width, B);
    for (int y = first; y < end; ++y)
    {
        const int next = std::min(y + 1, height - 1);
        // The row just past this band may already hold another band's gradient, so its saved copy
        // is used. Inside the band, row y + 1 is still untouched when it is read.
        PadRow(next == end && below ? below : pixels + next * rowValues, width, C);
        unsigned short* out = pixels + y * rowValues;
        for (size_t v = 0; v < rowValues; ++v)
        {
            // v is the sample's place in the row; the padded rows hold it at v + 3.
            const unsigned short* a = A + v + 3;
            const unsigned short* b = B + v + 3;
            const unsigned short* c = C + v + 3;
            const int sx = (a[-3] - a[3]) + 2 * (b[-3] - b[3]) + (c[-3] - c[3]);
            const int sy = (a[-3] - c[-3]) + 2 * (a[0] - c[0]) + (a[3] - c[3]);
            // Both directions are added into one signed value around 32768, which is what a flat
            // area gives. A vertical edge from 1000 to 1100 gives sx = -400 and so 32368. Steep
            // edges are clipped.
            const int value = std::clamp(sx + sy + 32768, 0, 65535);
            // The centre sample is not asked, as it has no weight in either direction. With a
            // maskBit of 0 the result counts as unmasked.
            const int m = (a[-3] | a[0] | a[3] | b[-3] | b[3] | c[-3] | c[0] | c[3]) & maskBit;
            out[v] = static_cast<unsigned short>((value & ~1) | m);
            unmasked += 1 - m;
        }
        // Moves the window down a row: B becomes A, C becomes B, and the old A is free to be
        // refilled. A and B are copies, so overwriting the level's rows does not disturb them.
        std::swap(A, B);
        std::swap(B, C);
    }
    return unmasked;
}
} // namespace

void ocAlignableFullFilterImage::Gradient(ResolutionPyramid* level, int width, int height)
{
    pTiming->Start(StageGradient);
    unsigned short* pixels = level->pixels;
    const size_t rowValues = static_cast<size_t>(width) * 3;
    const size_t padded = (static_cast<size_t>(width) + 2) * 3;
    const int maskBit = m_Masked ? 1 : 0;
    const int grain = ocWorkerPool::BandRows(width * 2);
    const int bands = ocWorkerPool::BandCount(0, height, grain);

    // The rows either side of every cut between bands, taken before any band writes its rows.
    // They are a quarter of the level: copied on the workers, into memory not cleared first.
    std::unique_ptr<unsigned short[]> edges(new unsigned short[rowValues * 2 * bands]);
    // Starts at 1 because the top of the image is not a cut. Entry k holds the last row of band k
    // - 1 and the first row of band k, and the copying must be finished before the gradient pass
    // begins.
    ocWorkerPool::ForBands(1, bands, ocWorkerPool::BandRows(width * 2) / 2, [&](int first, int end, int) {
        for (int k = first; k < end; ++k)
            std::copy(pixels + (static_cast<size_t>(k) * grain - 1) * rowValues,
                      pixels + (static_cast<size_t>(k) * grain + 1) * rowValues, edges.get() + rowValues * 2 * k);
    });
    std::vector<unsigned short> scratch(padded * 3 * ocWorkerPool::Threads());
    std::vector<long long> unmasked(static_cast<size_t>(bands), 0);
    ocWorkerPool::ForBands(0, height, grain, [&](int first, int end, int slot) {
        const int k = first / grain;
        const unsigned short* above = k > 0 ? edges.get() + rowValues * 2 * k : nullptr;
        // Row 2k + 3 of the saved rows is the second row of cut k + 1, which is this band's end
        // row; the last band has none and repeats the image's last row.
        const unsigned short* below = k + 1 < bands ? edges.get() + rowValues * (2 * k + 3) : nullptr;
        unmasked[k] = GradientRows(pixels, width, height, first, end, above, below,
                                   scratch.data() + padded * 3 * slot, maskBit);
    });
    long long total = 0;
    for (long long u : unmasked)
        total += u;
    level->gradient = true;
    // The total counts samples, three to a pixel, hence the division.
    level->valid = m_Masked ? static_cast<int>(total / 3) : width * height;
    pTiming->Stop(StageGradient);
}
