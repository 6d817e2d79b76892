/*
 * Filters a source image with a 3 x 3 or 5 x 5 kernel and stores the result in the stage's own
 * buffer. ComputeRawRect loads the source, clips the requested rectangle, provides the buffer and
 * picks the pixel mode, then hands over to Convolve. Convolve prepares a working kernel and splits
 * the rows into bands, treating pixels near the image border one by one and the rest of a row in
 * one run. Both kernel sizes share one 5 x 5 table centred on [2][2], the smaller using only its
 * inner part. SetKernel and SetSharpen invalidate the computed pixels before they change the
 * weights.
 */
#include "stages/ocFilterImage.h"

#include "decorations/ocDecoration.h"
#include "dialogs/ocTiming.h"
#include "document/ocProjectFile.h"
#include "document/ocSettingRanges.h"
#include "stages/ocStagePixels.h"

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocFilterImage, ocSingleSourceImage);

using namespace ocStagePixels;

namespace
{
const int StageEnhance = 19;

// Rounds halves upwards and limits the value before the cast, since negative weights can carry a
// sum out of range: with full = 255, 254.6 gives 255, 300.2 gives 255 and -3.4 gives 0.
template <typename S>
S Rounded(double v, int full)
{
    const double r = std::floor(v + 0.5);
    return static_cast<S>(r < 0.0 ? 0.0 : r > full ? full : r);
}
} // namespace

ocFilterImage::ocFilterImage()
    : m_HorizontallySymmetric(true),
      m_VerticallySymmetric(true),
      m_CircularlySymmetric(true),
      m_Separable(false),
      m_Normalize(true),
      m_Style(FilterSharpen),
      m_FilterGeneration(2.0),
      m_Kernel{}
{
    m_OwnsProjection = false;
    // These are the weights of SetSharpen(1) to three decimals. They add up to 2 - 4 * 0.146 - 4 *
    // 0.104 = 1, so flat areas keep their brightness; the outer ring stays 0.
    m_Kernel[2][2] = 2.0;
    m_Kernel[1][2] = m_Kernel[2][1] = m_Kernel[2][3] = m_Kernel[3][2] = -0.146;
    m_Kernel[1][1] = m_Kernel[1][3] = m_Kernel[3][1] = m_Kernel[3][3] = -0.104;
}

ocFilterImage::ocFilterImage(ocImage* source) : ocFilterImage()
{
    ocSingleSourceImage::SetSourceImage(source);
}

// The clone is built on the same source pointer and then takes over the settings through
// CloneInitFrom.
ocImage* ocFilterImage::Clone()
{
    ocFilterImage* clone = new ocFilterImage(m_Source);
    clone->CloneInitFrom(this);
    return clone;
}

void ocFilterImage::CloneInitFrom(ocImage* from)
{
    ocSingleSourceImage::CloneInitFrom(from);
    // An image of another class passes on only what the base class copies; the filter settings
    // then stay as they are.
    if (ocFilterImage* other = dynamic_cast<ocFilterImage*>(from))
    {
        m_HorizontallySymmetric = other->m_HorizontallySymmetric;
        m_VerticallySymmetric = other->m_VerticallySymmetric;
        m_CircularlySymmetric = other->m_CircularlySymmetric;
        m_Separable = other->m_Separable;
        m_Normalize = other->m_Normalize;
        m_Style = other->m_Style;
        m_FilterGeneration = other->m_FilterGeneration;
        std::copy(&other->m_Kernel[0][0], &other->m_Kernel[0][0] + 25, &m_Kernel[0][0]);
    }
}

void ocFilterImage::SetCircularlySymmetric(bool on)
{
    SetParameter(m_CircularlySymmetric, on);
}

void ocFilterImage::SetFilterGeneration(double strength)
{
    SetParameter(m_FilterGeneration, strength);
}

void ocFilterImage::SetHorizontallySymmetric(bool on)
{
    SetParameter(m_HorizontallySymmetric, on);
}

// The argument must point to five full rows, as 25 values in a row are read whatever the style. An
// identical kernel returns early and keeps the pixels already computed.
void ocFilterImage::SetKernel(double (*kernel)[5])
{
    if (std::equal(&kernel[0][0], &kernel[0][0] + 25, &m_Kernel[0][0]))
        return;
    InvalidateRaw();
    std::copy(&kernel[0][0], &kernel[0][0] + 25, &m_Kernel[0][0]);
}

void ocFilterImage::SetNormalize(bool on)
{
    SetParameter(m_Normalize, on);
}

void ocFilterImage::SetSeparable(bool on)
{
    SetParameter(m_Separable, on);
}

void ocFilterImage::SetSharpen(double a)
{
    InvalidateRaw();
    m_Normalize = m_HorizontallySymmetric = m_VerticallySymmetric = m_CircularlySymmetric = true;
    m_Separable = false;
    // The eight neighbours add up to -a, so the kernel sums to 1 for every a, and a = 0 leaves the
    // image unchanged. The divisors differ by the square root of 2, which gives the diagonal
    // neighbours less weight. The outer ring is not touched and still counts in the 5 x 5 style.
    m_Kernel[2][2] = 1 + a;
    m_Kernel[1][2] = m_Kernel[2][1] = m_Kernel[2][3] = m_Kernel[3][2] = a / -6.82842712474619;
    m_Kernel[1][1] = m_Kernel[1][3] = m_Kernel[3][1] = m_Kernel[3][3] = a / -9.65685424949238;
}

void ocFilterImage::SetStyle(FilterStyle style)
{
    SetParameter(m_Style, style);
}

void ocFilterImage::SetVerticallySymmetric(bool on)
{
    SetParameter(m_VerticallySymmetric, on);
}

void ocFilterImage::ComputeRawRect(int x, int y, int w, int h, int, int)
{
    if (!m_Source)
        return;
    const bool eightBit = EightBit();
    // The source must hold its pixels before its size is read and its rows are used; the 8-bit
    // mode needs its raster as well.
    m_Source->LoadRaw(QualityNormal);
    if (eightBit)
        m_Source->ComputeRaster();
    // Every pixel of the rectangle is computed, whatever the steps; it is clipped to the image
    // (and to a source that changed size since the stage was sized).
    const int W = std::min(m_Width, m_Source->m_Width), H = std::min(m_Height, m_Source->m_Height);
    // Added as long long so that a large x + w cannot overflow; after the clipping the values fit
    // an int again.
    const long long x1 = std::min(static_cast<long long>(x) + w, static_cast<long long>(W));
    const long long y1 = std::min(static_cast<long long>(y) + h, static_cast<long long>(H));
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    if (x1 <= x0 || y1 <= y0)
        return;
    // Compares the request as it came, before clipping, with the stage's size, so that
    // BeginProgress can tell a full computation from a partial one.
    const bool whole = x == 0 && y == 0 && w == m_Width && h == m_Height;
    pTiming->Start(StageEnhance);
    // Allocates only when the buffer of the current mode is missing, so parts computed by earlier
    // calls are kept.
    if (eightBit ? !m_Raster : !m_Raw)
        ReallocRaw();
    BeginProgress(whole, m_Height, [this] { return ProgressText(L"Enhancing image %1!d! of %2!d!", L"Enhancing"); });
    InMode(eightBit, [&](auto mode) { Convolve<decltype(mode)>(x0, static_cast<int>(x1), y0, static_cast<int>(y1)); });
    EndProgress();
    pTiming->Stop(StageEnhance);
}

// Expects a rectangle already clipped to the image and the source, as ComputeRawRect passes it;
// the loops index rows and columns without clipping the rectangle again.
template <typename Mode>
void ocFilterImage::Convolve(int x0, int x1, int y0, int y1)
{
    typedef typename Mode::Sample S;
    const int N = Mode::Stride;
    if (!Mode::HasBuffer(this))
        return;
    const int W = std::min(m_Width, m_Source->m_Width), H = std::min(m_Height, m_Source->m_Height);

    // The working kernel: the used entries, divided by their sum when asked and the sum is
    // positive (a kernel summing to 0 or less, such as an edge detector, is never normalised).
    const int half = m_Style == FilterKernel5x5 ? 2 : 1;
    // Any style but FilterKernel5x5 uses indices 1 to 3, so the centre is [2][2] in both sizes and
    // the offsets below are always i - 2 and j - 2. The division goes into a copy, which leaves
    // the stored weights as they were set.
    double k[5][5] = {};
    double total = 0.0;
    for (int i = 2 - half; i <= 2 + half; ++i)
        for (int j = 2 - half; j <= 2 + half; ++j)
            total += m_Kernel[i][j];
    const bool divide = m_Normalize && total > 0.0;
    for (int i = 2 - half; i <= 2 + half; ++i)
        for (int j = 2 - half; j <= 2 + half; ++j)
            k[i][j] = divide ? m_Kernel[i][j] / total : m_Kernel[i][j];

    const std::vector<const S*> rows = Typed<Mode>(SourceRows(true));
    // One missing row among the first H is enough to mark the stage as stopped; a stop already set
    // is kept.
    m_Stopped = m_Stopped || std::find(rows.begin(), rows.begin() + H, nullptr) != rows.begin() + H;

    // The border pixels divide by the sum of the entries that fall inside the image.
    auto border = [&](int row, int col, S* out) {
        // At an image corner the default kernel has four entries inside, with s = 2 - 0.146 -
        // 0.146 - 0.104 = 1.604. A flat area of 100 sums to 160.4 and gives 100 again, so the
        // border does not change brightness. A zero s leaves the sum undivided.
        double v[3] = {0.0, 0.0, 0.0}, s = 0.0;
        for (int i = 2 - half; i <= 2 + half; ++i)
        {
            const int r = row + i - 2;
            if (r < 0 || r >= H)
                continue;
            for (int j = 2 - half; j <= 2 + half; ++j)
            {
                const int c = col + j - 2;
                if (c < 0 || c >= W)
                    continue;
                const S* p = rows[r] + static_cast<size_t>(c) * N;
                s += k[i][j];
                for (int ch = 0; ch < 3; ++ch)
                    v[ch] += k[i][j] * p[ch];
            }
        }
        for (int ch = 0; ch < 3; ++ch)
            out[ch] = Rounded<S>(s != 0.0 ? v[ch] / s : v[ch], Mode::Full);
        Mode::EndPixel(out);
    };

    // The interior is where the whole kernel fits, cut to the request. For H = 100 and half = 1 a
    // full request gives rows 1 to 98. The outer max and min keep each start at or below its end,
    // so a tiny image yields an empty run and not a negative length.
    const int rowEnd = std::max(y0, std::min(y1, H - half));
    const int rowStart = std::max(y0, std::min(half, rowEnd));
    const int colEnd = std::max(x0, std::min(x1, W - half));
    const int colStart = std::max(x0, std::min(half, colEnd));
    const size_t values = static_cast<size_t>(colEnd - colStart) * 3;
    // One block of three sums per interior column for each worker slot, so bands running at the
    // same time do not write to each other's sums.
    std::vector<double> accumulators(values * ocWorkerPool::Threads());
    auto filterRow = [&](int row, double* acc) {
        S* out = Mode::Row(this, row);
        const bool interior = row >= rowStart && row < rowEnd;
        for (int col = x0; col < x1; ++col)
        {
            // With 100 columns and half = 1, column 0 goes through border, the loop jumps from 1
            // to 99, and column 99 goes through border again. The jump can land on x1, hence the
            // second test.
            if (interior && col == colStart)
                col = colEnd; // the interior run follows below
            if (col < x1)
                border(row, col, out + static_cast<size_t>(col) * N);
        }
        if (!interior || colEnd <= colStart)
            return;
        // The block is reused for each row of the band, so it is cleared first. The run is then
        // built up one weight at a time, each weight making a pass over the whole row, and a zero
        // weight saves its pass.
        std::fill(acc, acc + values, 0.0);
        for (int i = 2 - half; i <= 2 + half; ++i)
            for (int j = 2 - half; j <= 2 + half; ++j)
            {
                const double weight = k[i][j];
                if (weight == 0.0)
                    continue;
                // Starts at the source pixel that this weight meets for the first interior column.
                // The interior bounds keep the row and column offsets inside the image.
                const S* p = rows[row + i - 2] + static_cast<size_t>(colStart + j - 2) * N;
                double* a = acc;
                for (int c = colStart; c < colEnd; ++c, p += N, a += 3)
                {
                    a[0] += weight * p[0];
                    a[1] += weight * p[1];
                    a[2] += weight * p[2];
                }
            }
        // Rounding waits until all weights are summed, so a negative partial sum is not cut off at
        // 0.
        S* d = out + static_cast<size_t>(colStart) * N;
        const double* a = acc;
        for (int c = colStart; c < colEnd; ++c, d += N, a += 3)
        {
            d[0] = Rounded<S>(a[0], Mode::Full);
            d[1] = Rounded<S>(a[1], Mode::Full);
            d[2] = Rounded<S>(a[2], Mode::Full);
            Mode::EndPixel(d);
        }
    };
    // The bands count from 0, so y0 is added back; the slot selects the block of sums.
    EachBand(y1 - y0, x1 - x0, [&](int first, int end, int slot) {
        for (int row = y0 + first; row < y0 + end; ++row)
            filterRow(row, accumulators.data() + values * slot);
    });
}

// Reading and writing share one order: the base data, five flags, the style, the strength, then
// all 25 weights row by row, also for a 3 x 3 style. Changing it would misread existing files.
void ocFilterImage::Serialize(ocProjectFile& file)
{
    ocSingleSourceImage::Serialize(file);
    // A number of no number keeps what the stage held before it was read.
    const double generation = m_FilterGeneration;
    // Copied before reading overwrites the weights, as the fallback for the check at the end.
    double kernel[5][5];
    std::copy(&m_Kernel[0][0], &m_Kernel[0][0] + 25, &kernel[0][0]);
    for (bool* flag : {&m_HorizontallySymmetric, &m_VerticallySymmetric, &m_CircularlySymmetric, &m_Separable,
                       &m_Normalize})
        SerializeFlag(file, *flag);
    if (file.IsStoring())
        file << static_cast<int>(m_Style) << m_FilterGeneration;
    else
    {
        // A style this program does not know filters with the inner 3 x 3 weights.
        file >> m_Style >> m_FilterGeneration;
    }
    for (auto& row : m_Kernel)
        for (double& weight : row)
        {
            if (file.IsStoring())
                file << weight;
            else
                file >> weight;
        }
    if (!file.IsStoring())
    {
        // Each number read is checked together with its earlier value, weight by weight, so one
        // bad weight does not discard the others.
        ocSettingRange::kGenerator.Keep(m_FilterGeneration, generation);
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 5; ++column)
                ocSettingRange::kKernel.Keep(m_Kernel[row][column], kernel[row][column]);
        m_Lazy = true;
    }
}
