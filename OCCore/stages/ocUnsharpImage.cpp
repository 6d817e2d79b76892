/*
 * Sharpens a source image by an unsharp mask in integer arithmetic, over a rectangle at given
 * sampling steps. ComputeRawRect turns the request into lists of columns and rows that exist in
 * both images, provides a buffer and runs Sharpen for the sample mode in use. Sharpen takes its
 * taps from Kernel and works in bands: each blurs source rows horizontally into its own ring, then
 * combines them vertically and writes the corrected output row. A cancel or a null source row sets
 * m_Stopped, on which the base class leaves the stage lazy.
 */
#include "stages/ocUnsharpImage.h"

#include "dialogs/ocTiming.h"
#include "document/ocProjectFile.h"
#include "document/ocSettingRanges.h"
#include "stages/ocStagePixels.h"

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocUnsharpImage, ocSingleSourceImage);

using namespace ocStagePixels;

namespace
{
const int StageSharpen = 19;

// The grid points start, start + step, ... below start + length that lie in [0, limit).
std::vector<int> Sampled(int start, int length, int step, int limit)
{
    std::vector<int> points;
    // For start -2, length 10, step 4 and limit 7 the loop visits -2, 2 and 6 and keeps 2 and 6.
    // The step must be at least 1, or the loop would not end.
    for (long long v = start; v < static_cast<long long>(start) + length; v += step)
        if (v >= 0 && v < limit)
            points.push_back(static_cast<int>(v));
    return points;
}
} // namespace

ocUnsharpImage::ocUnsharpImage() : m_Amount(100), m_Radius(1.0), m_Threshold(5)
{
    m_Type = wxS("sharpened");
    m_OwnsProjection = false;
}

ocUnsharpImage::ocUnsharpImage(ocImage* source) : ocUnsharpImage()
{
    // The base's version is called by name, so that constructing a stage allocates no buffers.
    ocSingleSourceImage::SetSourceImage(source);
}

ocImage* ocUnsharpImage::Clone()
{
    ocUnsharpImage* clone = new ocUnsharpImage(m_Source);
    clone->CloneInitFrom(this);
    return clone;
}

void ocUnsharpImage::CloneInitFrom(ocImage* from)
{
    ocSingleSourceImage::CloneInitFrom(from);
    if (const ocUnsharpImage* other = dynamic_cast<const ocUnsharpImage*>(from))
    {
        m_Amount = other->m_Amount;
        m_Radius = other->m_Radius;
        m_Threshold = other->m_Threshold;
    }
}

void ocUnsharpImage::Serialize(ocProjectFile& file)
{
    ocSingleSourceImage::Serialize(file);
    if (file.IsStoring())
    {
        file << m_Amount << m_Radius << m_Threshold;
        return;
    }
    const double radius = m_Radius;
    file >> m_Amount >> m_Radius >> m_Threshold;
    // The record may hold any number; the stage sharpens as the dialog could have asked, and a
    // radius of no number keeps the stage's own.
    ocSettingRange::kSharpenAmount.Keep(m_Amount);
    ocSettingRange::kSharpenRadius.Keep(m_Radius, radius);
    ocSettingRange::kSharpenThreshold.Keep(m_Threshold);
    m_Lazy = true;
}

void ocUnsharpImage::SetSourceImage(ocImage* source)
{
    ocSingleSourceImage::SetSourceImage(source);
    if (!source)
        return;
    m_Width = source->m_Width;
    m_Height = source->m_Height;
    ReallocRaw();
}

void ocUnsharpImage::SetAmount(int amount)
{
    SetParameter(m_Amount, amount);
}

void ocUnsharpImage::SetRadius(double radius)
{
    SetParameter(m_Radius, radius);
}

void ocUnsharpImage::SetThreshold(int threshold)
{
    SetParameter(m_Threshold, threshold);
}

std::vector<int> ocUnsharpImage::Kernel(double radius)
{
    double r = radius;
    int n = 1;
    if (r > 50.0)
    {
        r = 50.0;
        n = 100;
    }
    else if (!(r >= 0.1)) // a radius that is not a number is taken as the smallest
        r = 0.1;
    else
        n = std::max(1, static_cast<int>(std::nearbyint(2 * r)));
    // For radius 1, n is 2 and the taps are 885, 3964, 6536, 3964, 885. They sum to 16234, not
    // 16384, because the curve is cut off and each tap rounded, so the blur must divide by the sum
    // of the taps it used.
    const double norm = 16384.0 / (r * 2.5066282746310002);
    std::vector<int> g(2 * n + 1);
    for (int k = -n; k <= n; ++k)
        g[k + n] = static_cast<int>(std::nearbyint(std::exp(-(k * k) / (r * r) * 0.5) * norm));
    return g;
}

void ocUnsharpImage::ComputeRawRect(int x, int y, int w, int h, int stepX, int stepY)
{
    if (!m_Source || w <= 0 || h <= 0)
        return;
    const bool eightBit = EightBit();
    if (eightBit)
        m_Source->ComputeRaster();
    // A source that changed size since the stage was sized is read only where both exist.
    const int W = std::min(m_Width, m_Source->m_Width), H = std::min(m_Height, m_Source->m_Height);
    const std::vector<int> columns = Sampled(x, w, std::max(stepX, 1), W);
    const std::vector<int> rows = Sampled(y, h, std::max(stepY, 1), H);
    if (columns.empty() || rows.empty())
        return;
    if (eightBit ? !m_Raster : !m_Raw)
        ReallocRaw();
    const bool whole = x == 0 && y == 0 && w == m_Width && h == m_Height;
    // Needed for a rectangle too, although no progress is shown: it clears m_Stopped, without
    // which EachBand would start nothing after a cancelled run.
    BeginProgress(whole, m_Height,
                  [this] { return ProgressText(L"Sharpening image %1!d! of %2!d!", L"Sharpening"); });
    pTiming->Start(StageSharpen);
    InMode(eightBit, [&](auto mode) { Sharpen<decltype(mode)>(columns, rows); });
    EndProgress();
    pTiming->Stop(StageSharpen);
}

// The horizontal blur of the sampled columns is kept for the 2n + 1 rows around the output row in
// a ring, so that every source row is blurred once however the output rows are sampled; a band of
// output rows fills its own ring, blurring again only the n rows either side of it.
template <typename Mode>
void ocUnsharpImage::Sharpen(const std::vector<int>& columns, const std::vector<int>& rows)
{
    typedef typename Mode::Sample S;
    const int N = Mode::Stride;
    if (!Mode::HasBuffer(this))
        return;
    const int W = std::min(m_Width, m_Source->m_Width), H = std::min(m_Height, m_Source->m_Height);
    const std::vector<int> g = Kernel(m_Radius);
    const int n = static_cast<int>(g.size() / 2);
    long long sum = 0;
    for (int v : g)
        sum += v;
    // 65535 is 257 times 255, so a threshold of 5 becomes 1285 for 16-bit samples.
    const long long T = static_cast<long long>(m_Threshold) * (Mode::Full == 255 ? 1 : 257);
    const long long amount = m_Amount;
    const size_t span = 2 * n + 1, width = columns.size() * 3;
    const std::vector<const S*> source = Typed<Mode>(SourceRows(false));
    // Only the rows the blur will reach are tested. A null one counts as a stop, so that the
    // result is not marked valid.
    for (int q = std::max(0, rows.front() - n); q <= std::min(H - 1, rows.back() + n); ++q)
        if (!source[q])
        {
            m_Stopped = true;
            return;
        }
    // Each worker slot has its own ring and accumulators, so that bands running together do not
    // overwrite each other's sums.
    std::vector<S> rings(span * width * ocWorkerPool::Threads());
    std::vector<long long> accumulators(width * ocWorkerPool::Threads());

    auto blur = [&](int row, S* ring) {
        const S* src = source[row];
        S* out = ring + (row % span) * width;
        for (int c : columns)
        {
            long long r = 0, gr = 0, b = 0, s = sum;
            if (c >= n && c < W - n)
            {
                const S* p = src + static_cast<size_t>(c - n) * N;
                for (size_t k = 0; k < span; ++k, p += N)
                {
                    r += g[k] * static_cast<long long>(p[0]);
                    gr += g[k] * static_cast<long long>(p[1]);
                    b += g[k] * static_cast<long long>(p[2]);
                }
            }
            else
            {
                // Near an edge only the taps over the image count and the divisor is their own
                // sum, so that edges do not darken: with radius 1, column 0 of a wide image uses
                // 6536 + 3964 + 885 = 11385.
                s = 0;
                for (int k = std::max(-n, -c); k <= n && c + k < W; ++k)
                {
                    const S* p = src + static_cast<size_t>(c + k) * N;
                    s += g[k + n];
                    r += g[k + n] * static_cast<long long>(p[0]);
                    gr += g[k + n] * static_cast<long long>(p[1]);
                    b += g[k + n] * static_cast<long long>(p[2]);
                }
            }
            out[0] = static_cast<S>((r + s / 2) / s);
            out[1] = static_cast<S>((gr + s / 2) / s);
            out[2] = static_cast<S>((b + s / 2) / s);
            out += 3;
        }
    };

    auto sharpenRow = [&](int row, const S* ring, long long* acc) {
        const int last = std::min(H - 1, row + n);
        std::fill(acc, acc + width, 0);
        // The sums stay undivided: acc ends as s times the blurred value, where s covers only the
        // rows inside the image.
        long long s = 0;
        for (int q = std::max(0, row - n); q <= last; ++q)
        {
            const long long weight = g[q - row + n];
            s += weight;
            const S* b = ring + (q % span) * width;
            for (size_t j = 0; j < width; ++j)
                acc[j] += weight * b[j];
        }
        const S* orig = source[row];
        S* d = Mode::Row(this, row);
        const long long* a = acc;
        for (int c : columns)
        {
            const S* o = orig + static_cast<size_t>(c) * N;
            S* p = d + static_cast<size_t>(c) * N;
            for (int k = 0; k < 3; ++k, ++a)
            {
                // With amount 100, sample 120, blur 100 and T 5, corr is 20 and the result 135.
                // The threshold is taken off as well as tested, so the effect sets in gradually: a
                // corr of 5 adds 0 and one of 6 adds 1.
                const long long corr = (amount * (s * o[k] - *a) + 50 * s) / (100 * s);
                long long v = o[k];
                if (corr > T)
                    v += corr - T;
                else if (corr < -T)
                    v += corr + T;
                p[k] = Clamped<S>(v, Mode::Full);
            }
            Mode::EndPixel(p);
        }
    };

    EachBand(static_cast<int>(rows.size()), static_cast<int>(columns.size()), [&](int first, int end, int slot) {
        S* ring = rings.data() + span * width * slot;
        long long* acc = accumulators.data() + width * slot;
        // The band counts entries of rows, not image rows; next is the source row from which its
        // blurring resumes.
        int next = std::max(0, rows[first] - n);
        for (int i = first; i < end; ++i)
        {
            const int row = rows[i];
            const int last = std::min(H - 1, row + n);
            // With n = 2 and output rows 10 and 14, rows 8 to 12 are blurred first and then only
            // 13 to 16, as row 12 is still in the ring; row 13 takes the slot of row 8. This
            // relies on the ascending order that Sampled gives.
            for (int q = std::max(next, row - n); q <= last; ++q)
                blur(q, ring);
            next = last + 1;
            sharpenRow(row, ring, acc);
        }
    });
}
