#include "stages/ocResampledImage.h"

#include "decorations/ocDecoration.h"
#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocProjectFile.h"
#include "image/ocImageInfo.h"
#include "image/ocImageServices.h"
#include "services/Cor_Format.h"
#include "stages/ocStagePixels.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <climits>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocResampledImage, ocSingleSourceImage);

using namespace ocStagePixels;

namespace
{
const int StageFiltered = 17;
const int StageSubsampled = 18;

// a x b / c to the nearest whole number, halves upward, at least 1; a side past what an int holds
// stays at its largest, which no image may have.
int Proportional(int a, int b, int c)
{
    const double side = std::floor((static_cast<double>(a) * b + 0.5 * c) / c);
    return static_cast<int>(std::clamp(side, 1.0, static_cast<double>(INT_MAX)));
}

// sinc(t) x sinc(t / 2): the Lanczos kernel of two lobes.
double Lanczos2(double t)
{
    if (t == 0.0)
        return 1.0;
    return std::sin(M_PI * t) * std::sin(M_PI * t / 2) / (t * (M_PI * t * M_PI) * 0.5);
}

// The integer taps of every output sample along one axis of n source and m output samples,
// scaled so that the positive taps add up to about K. Taps outside the image are left out, so the
// border samples are renormalised by their own sum.
struct AxisWeights
{
    std::vector<int> first;  // the first source sample of each output sample
    std::vector<int> begin;  // where each output sample's taps start in `weights`; m + 1 entries
    std::vector<int> weights;
    std::vector<long long> total;

    AxisWeights(int n, int m, double K) : first(m), begin(m + 1), total(m)
    {
        const double s = static_cast<double>(n) / m;
        std::vector<double> kernel;
        for (int o = 0; o < m; ++o)
        {
            int lo, hi;
            double centre;
            if (n > m)
            {
                // Reduction: the kernel is stretched over two output samples on each side.
                centre = o + 0.5;
                lo = static_cast<int>(std::max(0.0, std::ceil((centre - 2) * s - 0.5)));
                hi = static_cast<int>(std::min(std::floor((centre + 2) * s - 0.5), n - 1.0));
            }
            else
            {
                centre = (o + 0.5) * s;
                lo = static_cast<int>(std::max(0.0, std::ceil(centre - 0.5 - 2)));
                hi = static_cast<int>(std::min(std::floor(centre - 0.5 + 2), n - 1.0));
            }
            kernel.clear();
            double positive = 0.0;
            for (int i = lo; i <= hi; ++i)
            {
                const double t = n > m ? (i + 0.5) / s - centre : (i + 0.5) - centre;
                kernel.push_back(Lanczos2(t));
                if (kernel.back() > 0.0)
                    positive += kernel.back();
            }
            first[o] = lo;
            begin[o] = static_cast<int>(weights.size());
            long long sum = 0;
            for (double L : kernel)
            {
                weights.push_back(static_cast<int>(std::nearbyint(L * K / positive)));
                sum += weights.back();
            }
            total[o] = sum;
        }
        begin[m] = static_cast<int>(weights.size());
    }
};

// The rounded, clamped output of an accumulated sample.
template <typename D>
D Output(long long acc, long long total, int full)
{
    return total == 0 ? 0 : Clamped<D>((acc + total / 2) / total, full);
}

// Output row o from the source rows its taps name; rows are `cols` pixels wide.
template <int InStride, int OutStride, typename S, typename D>
void VerticalPass(const AxisWeights& a, const S* const* in, D* const* out, int cols, int full, ocSingleSourceImage& stage)
{
    const size_t values = static_cast<size_t>(cols) * 3;
    std::vector<long long> accumulators(values * ocWorkerPool::Threads());
    const int rows = static_cast<int>(a.first.size());
    stage.EachBand(rows, cols, [&](int first, int end, int slot) {
        long long* acc = accumulators.data() + values * slot;
        for (int o = first; o < end; ++o)
        {
            std::fill(acc, acc + values, 0);
            for (int j = a.begin[o]; j < a.begin[o + 1]; ++j)
            {
                const long long w = a.weights[j];
                const S* r = in[a.first[o] + j - a.begin[o]];
                long long* p = acc;
                for (int c = 0; c < cols; ++c, r += InStride, p += 3)
                {
                    p[0] += w * r[0];
                    p[1] += w * r[1];
                    p[2] += w * r[2];
                }
            }
            D* d = out[o];
            const long long* p = acc;
            for (int c = 0; c < cols; ++c, d += OutStride, p += 3)
            {
                d[0] = Output<D>(p[0], a.total[o], full);
                d[1] = Output<D>(p[1], a.total[o], full);
                d[2] = Output<D>(p[2], a.total[o], full);
                if (OutStride == 4)
                    d[3] = 0;
            }
        }
    });
}

// Every one of `count` rows filtered along itself. The rows are walked one after the other so
// that reads and writes stay contiguous; the result is that of walking the output columns.
template <int InStride, int OutStride, typename S, typename D>
void HorizontalPass(const AxisWeights& a, const S* const* in, D* const* out, int count, int full, ocSingleSourceImage& stage)
{
    const int m = static_cast<int>(a.first.size());
    stage.EachBand(count, m, [&](int first, int end, int) {
        for (int y = first; y < end; ++y)
        {
            D* d = out[y];
            for (int o = 0; o < m; ++o, d += OutStride)
            {
                long long r = 0, g = 0, b = 0;
                const S* p = in[y] + static_cast<size_t>(a.first[o]) * InStride;
                for (int j = a.begin[o]; j < a.begin[o + 1]; ++j, p += InStride)
                {
                    const long long w = a.weights[j];
                    r += w * p[0];
                    g += w * p[1];
                    b += w * p[2];
                }
                d[0] = Output<D>(r, a.total[o], full);
                d[1] = Output<D>(g, a.total[o], full);
                d[2] = Output<D>(b, a.total[o], full);
                if (OutStride == 4)
                    d[3] = 0;
            }
        }
    });
}

// One axis of the subsampling grid: positions in 1/128 of a source pixel.
struct Grid
{
    enum Zone
    {
        Lead,
        Middle,
        Trail
    };
    std::vector<int> whole, fraction;
    std::vector<Zone> zone;

    Grid(int n, int m) : whole(m), fraction(m), zone(m)
    {
        for (int o = 0; o < m; ++o)
        {
            const int pos = static_cast<int>(std::floor(((o + 0.5) * n / m - 0.5) * 128));
            whole[o] = pos >> 7;
            fraction[o] = pos & 127;
            zone[o] = pos < 0 ? Lead : whole[o] < n - 1 ? Middle : Trail;
            if (zone[o] != Middle)
            {
                whole[o] = zone[o] == Lead ? 0 : n - 1;
                fraction[o] = 0;
            }
        }
    }
};
} // namespace

ocResampledImage::ocResampledImage() : m_Filtered(false), m_AspectStyle(AspectBoth), m_FitWidth(0), m_FitHeight(0)
{
    m_OwnsProjection = false;
}

ocResampledImage::ocResampledImage(ocImage* source, int width, int height, bool filtered, AspectStyle style,
                                   wxString type, int progressIndex, int progressCount)
    : ocResampledImage()
{
    ocSingleSourceImage::SetSourceImage(source);
    m_Width = width;
    m_Height = height;
    m_Filtered = filtered;
    m_AspectStyle = style;
    m_Type = type;
    m_ImageNumber = progressIndex;
    m_ImageCount = progressCount;
    m_Lazy = true;
}

ocImage* ocResampledImage::Clone()
{
    ocResampledImage* clone = new ocResampledImage;
    clone->m_Source = m_Source;
    clone->CloneInitFrom(this);
    return clone;
}

void ocResampledImage::CloneInitFrom(ocImage* from)
{
    ocSingleSourceImage::CloneInitFrom(from);
    if (const ocResampledImage* other = dynamic_cast<const ocResampledImage*>(from))
    {
        m_Filtered = other->m_Filtered;
        m_AspectStyle = other->m_AspectStyle;
        m_FitWidth = other->m_FitWidth;
        m_FitHeight = other->m_FitHeight;
    }
}

bool ocResampledImage::OutputSize(int& w, int& h) const
{
    if (!m_Source)
        return false;
    const int srcW = m_Source->m_Width, srcH = m_Source->m_Height;
    if (srcW <= 0 || srcH <= 0)
        return false;
    w = m_Width;
    h = m_Height;
    if (m_FitWidth > 0 && m_FitHeight > 0)
    {
        w = srcW;
        h = srcH;
        if (w == m_FitWidth && h == m_FitHeight)
            return true;
        if (static_cast<double>(srcW) / m_FitWidth >= static_cast<double>(srcH) / m_FitHeight)
        {
            w = m_FitWidth;
            h = Proportional(m_FitWidth, srcH, srcW);
        }
        else
        {
            h = m_FitHeight;
            w = Proportional(m_FitHeight, srcW, srcH);
        }
        return true;
    }
    switch (m_AspectStyle)
    {
    case AspectWidth:
        if (w <= 0)
            return false;
        h = Proportional(srcH, w, srcW);
        break;
    case AspectHeight:
        if (h <= 0)
            return false;
        w = Proportional(srcW, h, srcH);
        break;
    default:
        // A size that cannot be held is not decided either.
        if (w <= 0 || h <= 0)
            return false;
        break;
    }
    return w > 0 && h > 0;
}

void ocResampledImage::LoadRaw(Quality quality)
{
    if (LoadRawDone(quality) || !m_Source)
        return;
    const SourceState before = RememberSource();
    m_Source->LoadRaw(quality);
    m_Busy = true;
    m_Quality = quality;
    int w = 0, h = 0;
    if (!OutputSize(w, h))
    {
        m_Busy = false;
        return;
    }
    // A size beyond what an image may hold stays unmade, and the user learns why it stays empty.
    if (!ocImageLimits::Acceptable(w, h))
    {
        m_Busy = false;
        RefuseSize(w, h);
        return;
    }
    m_Width = w;
    m_Height = h;
    const int stage = m_Filtered ? StageFiltered : StageSubsampled;
    pTiming->Start(stage);
    if (m_Filtered)
        LoadRawFiltered();
    else
        LoadRawSubsampled();
    pTiming->Stop(stage);
    m_Busy = false;
    ReleaseSource(before, m_Source->m_Thumbnail == this);
}

void ocResampledImage::RefuseSize(int w, int h)
{
    // Every paint asks for the pixels again: the same size is told once.
    if (m_RefusedSize == ocSize(w, h))
        return;
    m_RefusedSize = ocSize(w, h);
    ocImageServices::MessageBox(
        Cor_Message(_("The image cannot be resized to %1!d! x %2!d! pixels: an image may be at most %3!d! pixels wide "
                      "or high and hold at most %4!d! million pixels in all."),
                    w, h, ocImageLimits::kMaxSide, ocImageLimits::kMaxPixels / 1000000),
        wxOK | wxICON_HAND);
}

bool ocResampledImage::BeginComputation()
{
    if (!m_Lazy)
        return false;
    if (!m_FileName.empty())
    {
        ocImage::LoadRaw(QualityNormal);
        if (!m_FileName.empty())
            return false;
    }
    m_Lazy = false;
    InvalidateThumbnail();
    m_Source->LoadRaw(QualityNormal);
    return true;
}

void ocResampledImage::LoadRawFiltered()
{
    if (!BeginComputation())
        return;
    const int w = m_Width, h = m_Height;
    BeginProgress(true, w + h, [this] { return ProgressText(L"Resizing image %1!d! of %2!d!", L"Resizing"); });
    const std::vector<const void*> rows = SourceRows(true);
    bool done = false;
    InMode(EightBit(), [&](auto mode) { done = Filter<decltype(mode)>(rows, w, h); });
    EndProgress();
    if (!done)
    {
        m_Lazy = true;
        return;
    }
    const ValidRect whole{0, w, 0, h, 1, 1};
    m_RawValid = whole;
    if (EightBit())
        m_RasterValid = whole;
}

template <typename Mode>
bool ocResampledImage::Filter(const std::vector<const void*>& sourceRows, int w, int h)
{
    typedef typename Mode::Sample S;
    const int srcW = m_Source->m_Width, srcH = m_Source->m_Height;
    const double K = Mode::Full == 255 ? 8388608.0 : 32768.0;
    const std::vector<const S*> in = Typed<Mode>(sourceRows);
    // A source row table cut short by a cancel, or a source without pixels, computes nothing.
    m_Stopped = m_Stopped || std::find(in.begin(), in.end(), nullptr) != in.end();

    // A reduction in height goes first, keeping the intermediate small.
    const bool verticalFirst = srcH > h;
    const int midW = verticalFirst ? srcW : w, midH = verticalFirst ? h : srcH;
    m_ProgressTotal = midH + h;
    std::vector<S> mid(static_cast<size_t>(midW) * midH * 3);
    std::vector<S*> midRows(midH);
    for (int y = 0; y < midH; ++y)
        midRows[y] = mid.data() + static_cast<size_t>(y) * midW * 3;

    if (verticalFirst)
        VerticalPass<Mode::Stride, 3>(AxisWeights(srcH, h, K), in.data(), midRows.data(), srcW, Mode::Full, *this);
    else
        HorizontalPass<Mode::Stride, 3>(AxisWeights(srcW, w, K), in.data(), midRows.data(), srcH, Mode::Full, *this);

    // The source is no longer needed; the stage's own buffer is made only now.
    m_Source->SwapOut(true);
    SetWidthAndHeight(w, h);
    if (!Mode::HasBuffer(this))
        return false;
    std::vector<S*> out(h);
    for (int y = 0; y < h; ++y)
        out[y] = Mode::Row(this, y);

    if (verticalFirst)
        HorizontalPass<3, Mode::Stride>(AxisWeights(srcW, w, K), midRows.data(), out.data(), h, Mode::Full, *this);
    else
        VerticalPass<3, Mode::Stride>(AxisWeights(srcH, h, K), midRows.data(), out.data(), w, Mode::Full, *this);
    return !m_Stopped;
}

void ocResampledImage::LoadRawSubsampled()
{
    if (!BeginComputation())
        return;
    const int w = m_Width, h = m_Height;
    const int srcW = m_Source->m_Width, srcH = m_Source->m_Height;
    const std::vector<const void*> rows = SourceRows(false);
    SetWidthAndHeight(w, h);
    BeginProgress(true, h, [this] {
        const wxString type = GetLocalizedType();
        if (m_ImageCount > 0 && m_ImageCount >= m_ImageNumber)
            return Cor_String(_("Creating %1 image %2!d! of %3!d!"), type, m_ImageNumber, m_ImageCount);
        return Cor_String(_("Creating %1 image"), type);
    });
    const bool sourced = std::find(rows.begin(), rows.end(), nullptr) == rows.end();
    if (sourced)
        InMode(EightBit(), [&](auto mode) { Subsample<decltype(mode)>(rows, srcW, srcH); });
    EndProgress();
    // A source without pixels (refused for memory) gives nothing: made again once it has them.
    if (!sourced)
    {
        m_Lazy = true;
        return;
    }
    const ValidRect whole{0, w, 0, h, 1, 1};
    m_RawValid = whole;
    if (EightBit())
        m_RasterValid = whole;
}

template <typename Mode>
void ocResampledImage::Subsample(const std::vector<const void*>& sourceRows, int srcW, int srcH)
{
    typedef typename Mode::Sample S;
    const int w = m_Width, h = m_Height, N = Mode::Stride;
    if (!Mode::HasBuffer(this))
        return;
    const std::vector<const S*> in = Typed<Mode>(sourceRows);
    if (w >= srcW && h >= srcH)
    {
        // Nearest pixel; in 8-bit mode the mask byte comes along.
        EachBand(h, w, [&](int first, int end, int) {
            for (int y = first; y < end; ++y)
            {
                const S* s = in[static_cast<long long>(y) * srcH / h];
                S* d = Mode::Row(this, y);
                for (int x = 0; x < w; ++x, d += N)
                    std::copy(s + static_cast<long long>(srcW) * x / w * N,
                              s + (static_cast<long long>(srcW) * x / w + 1) * N, d);
            }
        }, false);
        return;
    }
    const Grid cols(srcW, w), rows(srcH, h);
    EachBand(h, w, [&](int first, int end, int) {
        for (int y = first; y < end; ++y)
        {
            const int fy = rows.fraction[y];
            const S* r0 = in[rows.whole[y]];
            const S* r1 = rows.zone[y] == Grid::Middle ? in[rows.whole[y] + 1] : r0;
            S* d = Mode::Row(this, y);
            for (int x = 0; x < w; ++x, d += N)
            {
                const int fx = cols.fraction[x];
                const S* a = r0 + static_cast<size_t>(cols.whole[x]) * N;
                const S* b = r1 + static_cast<size_t>(cols.whole[x]) * N;
                const size_t next = cols.zone[x] == Grid::Middle ? N : 0;
                for (int k = 0; k < 3; ++k)
                {
                    // Along an axis without a neighbour the fraction is 0 and the sample stands.
                    const long long left = (static_cast<long long>(a[k]) << 7) + (b[k] - a[k]) * fy;
                    const long long right =
                        (static_cast<long long>(a[k + next]) << 7) + (b[k + next] - a[k + next]) * fy;
                    d[k] = static_cast<S>(((left << 7) + (right - left) * fx + 8192) >> 14);
                }
                Mode::EndPixel(d);
            }
        }
    }, false);
}

void ocResampledImage::Serialize(ocProjectFile& file)
{
    wxLogDebug(" ");
    wxLogDebug("Serialize ocResampledImage:");
    ocSingleSourceImage::Serialize(file);
    if (file.IsStoring())
        file << static_cast<int>(m_Filtered ? 1 : 0) << static_cast<int>(m_AspectStyle);
    else
    {
        if (file.m_Version > 1)
        {
            SerializeFlag(file, m_Filtered);
            // A style this program does not know keeps the size as it stands.
            file >> m_AspectStyle;
        }
        m_Lazy = true;
    }
}
