// The mismatch measures of lens refinement. They never look at warped pixels: points of the
// overlap are taken back into both photographs through the trial lens and the photographs are
// compared there with bilinear samples, so that a trial costs a few thousand mappings instead of
// a warp of two whole images.
#include "align/ocAlignableFlatSourceImage.h"

#include "document/ocPanoramaDoc.h"
#include "services/Cor_Memory.h"
#include "services/ocApp.h"
#include "services/ocWorkerPool.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
const double kNothingCompared = 1e10;

// One image of the pair seen through the trial lens: warped coordinates (not centred) back to its
// photograph.
struct TrialLens
{
    double f = 0, b = 0, R = 1, D = 1;
    bool spherical = true;
    bool pitched = false;
    Matrix3 M;
    double rollCos = 1, rollSin = 0;
    bool radiusInPhoto = true;
    double offset = 0; // the centre offset: centred warped v plus this is the uncentred v
    double halfW = 0, halfH = 0;

    void Set(ocAlignableImage* image, double focal, double barrel, bool falloffAfterBarrel)
    {
        f = focal;
        b = barrel;
        R = image->m_HalfShortSide;
        D = image->m_HalfDiagonal;
        spherical = image->m_Projection == ProjectionSpherical;
        pitched = image->m_Pitch != 0;
        radiusInPhoto = !falloffAfterBarrel;
        const double t = -image->m_Roll * M_PI / 180.0;
        rollCos = std::cos(t);
        rollSin = std::sin(t);
        offset = 0;
        if (pitched)
        {
            M = ocAlignableFlatSourceImage::LensRotation(image->m_Pitch, image->m_Roll, f);
            offset = ocAlignableFlatSourceImage::CentreOffset(M, f, image->m_Projection);
        }
        halfW = image->m_Source->m_Width / 2.0;
        halfH = image->m_Source->m_Height / 2.0;
    }

    // The photograph position (from its corner) of the warped point (u, v); *x is the position
    // from the photograph's centre after the barrel step and *rho the falloff radius there.
    bool Source(double u, double v, double* sx, double* sy, double* x, double* rho) const
    {
        const double X = f * std::tan(u / f);
        const double across = std::sqrt(X * X + f * f);
        const double Y = spherical ? std::tan(v / f) * across : v / f * across;
        double px, py;
        if (pitched)
        {
            const double* m = M.m;
            const double qz = m[6] * X + m[7] * Y + m[8] * f;
            if (qz <= 0)
                return false; // behind the camera: no photograph there
            px = (m[0] * X + m[1] * Y + m[2] * f) / qz;
            py = (m[3] * X + m[4] * Y + m[5] * f) / qz;
        }
        else
        {
            px = X * rollCos - Y * rollSin;
            py = X * rollSin + Y * rollCos;
        }
        double r = std::sqrt(px * px + py * py);
        if (b != 0)
        {
            const double scale = r * b / R + (1 - b);
            px *= scale;
            py *= scale;
            if (radiusInPhoto)
                r = std::sqrt(px * px + py * py);
        }
        *sx = px + halfW;
        *sy = py + halfH;
        *x = px;
        *rho = r;
        return true;
    }
};

// The two photographs as the error functions read them: rasters in 8-bit documents, working
// buffers otherwise; both of this image's source size.
struct PairPixels
{
    bool eightBit = true;
    bool negative = false;
    const unsigned char* raster[2] = {nullptr, nullptr};
    const unsigned short* raw[2] = {nullptr, nullptr};
    int W = 0, H = 0;
    double black[3] = {0, 0, 0};

    bool Ready() const { return eightBit ? raster[0] && raster[1] : raw[0] && raw[1]; }

    // The bilinear sample around (x - 0.5, y - 0.5); false unless its four pixels lie inside.
    // 16-bit samples come relative to the black level.
    bool Sample(int which, double x, double y, double* out) const
    {
        const double fx = x - 0.5, fy = y - 0.5;
        const double x0 = std::floor(fx), y0 = std::floor(fy);
        if (!(x0 >= 0 && y0 >= 0 && x0 + 1 < W && y0 + 1 < H))
            return false;
        const double tx = fx - x0, ty = fy - y0;
        const size_t at = static_cast<size_t>(y0) * W + static_cast<size_t>(x0);
        if (eightBit)
            Blend<unsigned char, 4>(raster[which], at, tx, ty, out);
        else
        {
            Blend<unsigned short, 3>(raw[which], at, tx, ty, out);
            for (int k = 0; k < 3; ++k)
                out[k] -= black[k];
        }
        return true;
    }

    template <typename T, int Stride>
    void Blend(const T* pixels, size_t at, double tx, double ty, double* out) const
    {
        const T* p = pixels + at * Stride;
        const T* q = p + static_cast<size_t>(W) * Stride;
        for (int k = 0; k < 3; ++k)
        {
            const double top = p[k] + (p[Stride + k] - p[k]) * tx;
            const double bottom = q[k] + (q[Stride + k] - q[k]) * tx;
            out[k] = top + (bottom - top) * ty;
        }
    }

    // A sample as the exposure normalisers count it.
    double Level(double v) const
    {
        if (eightBit)
            return std::floor(v + 0.5);
        const double level = v + 0.5;
        return negative ? std::min(level, 0.0) : std::max(level, 0.0);
    }

    // The falloff factor at radius rho, its sign turned for negatives.
    double Falloff(double amount, double size, double rho, double D) const
    {
        const double k = std::max(0.01, 1 - amount * std::pow(rho / D, 1 / size));
        return negative && !eightBit ? -k : k;
    }

    // The weighted squared difference of the two corrected samples, per channel.
    void Compare(const double* vR, const double* vT, double kR, double kT, double eR, double eT, double* sum,
                 double* weight) const
    {
        for (int k = 0; k < 3; ++k)
        {
            const double a = vR[k] / kR, c = vT[k] / kT;
            const double delta = eightBit ? a * eR - c * eT : std::max(0.0, a) * eR - std::max(0.0, c) * eT;
            *sum += delta * delta * (vR[k] + vT[k]);
            *weight += vR[k] + vT[k];
        }
    }
};

// Sums of the exposure normalisers: the mean level of each image over a part of the overlap.
struct ExposureSums
{
    double reference = 0, image = 0, weight = 0;

    void Add(const PairPixels& pixels, const double* vR, const double* vT, double w)
    {
        for (int k = 0; k < 3; ++k)
        {
            reference += w * pixels.Level(vR[k]);
            image += w * pixels.Level(vT[k]);
        }
        weight += 3 * w;
    }

    void Normalisers(double* eR, double* eT) const
    {
        double meanR = reference, meanT = image;
        if (weight > 0)
        {
            meanR /= weight;
            meanT /= weight;
        }
        *eR = meanR != 0 ? 1 / meanR : 1;
        *eT = meanT != 0 ? 1 / meanT : 1;
    }
};

// One point of the overlap grid mapped into both photographs.
struct GridPoint
{
    double rx, ry, tx, ty; // photograph positions from the corners
    double xR, xT;         // from the centres, after the barrel step
    double rhoR, rhoT;
};

// The pair for one set of trial values: both lenses, the overlap centre in both warped frames and
// the pixels.
struct TrialPair
{
    TrialLens lensR, lensT;
    Vector2 cR, cT;
    PairPixels pixels;

    bool Map(int i, int j, GridPoint* p) const
    {
        return lensR.Source(cR.x + i, cR.y + j + lensR.offset, &p->rx, &p->ry, &p->xR, &p->rhoR) &&
               lensT.Source(cT.x + i, cT.y + j + lensT.offset, &p->tx, &p->ty, &p->xT, &p->rhoT);
    }

    bool Samples(double rx, double ry, double tx, double ty, double* vR, double* vT) const
    {
        return pixels.Sample(0, rx, ry, vR) && pixels.Sample(1, tx, ty, vT);
    }
};

// Loads a photograph at normal quality in the form the error functions read.
void LoadSource(ocImage* source, bool eightBit)
{
    source->LoadRaw(QualityNormal);
    if (eightBit)
        source->ComputeRaster();
    else
        source->ComputeRaw(0, 0, source->m_Width, source->m_Height, 1, 1);
}

template <typename T>
void Grow(T** array, int count)
{
    if (count % 100 == 0)
        *array = static_cast<T*>(Cor_Realloc(*array, sizeof(T) * (static_cast<size_t>(count) + 100)));
}

// Loads both photographs at normal quality and points at the pixels the error functions read.
PairPixels LoadPair(ocAlignableFlatSourceImage* image)
{
    ocAlignableImage* reference = image->m_Reference;
    PairPixels px;
    px.eightBit = !image->Has45BitImage();
    px.negative = image->m_Document && image->m_Document->m_ColorCorrection.m_Negative;
    ocImage* sources[2] = {reference->m_Source, image->m_Source};
    for (int n = 0; n < 2; ++n)
    {
        LoadSource(sources[n], px.eightBit);
        px.raster[n] = sources[n]->m_Raster;
        px.raw[n] = sources[n]->m_Raw ? sources[n]->m_Raw->m_Pixels : nullptr;
    }
    // Photo stitching needs photographs of one size; a smaller reference is still read only
    // inside its own pixels.
    px.W = std::min(image->m_Source->m_Width, reference->m_Source->m_Width);
    px.H = std::min(image->m_Source->m_Height, reference->m_Source->m_Height);
    for (int k = 0; k < 3; ++k)
        px.black[k] = image->m_BlackLevel[k];
    return px;
}

// The pixels, both trial lenses and the overlap centre for focal length f and barrel b.
TrialPair MakeTrialPair(ocAlignableFlatSourceImage* image, double f, double b)
{
    ocAlignableImage* reference = image->m_Reference;
    TrialPair pair;
    pair.pixels = LoadPair(image);
    const bool afterBarrel = image->m_Document && image->m_Document->m_FalloffAfterBarrel;
    pair.lensR.Set(reference, f, b, afterBarrel);
    pair.lensT.Set(image, f, b, afterBarrel);
    pair.cR = reference->ToWarped(image->m_ReferenceMidpoint, reference->m_Pitch, reference->m_Roll, f, b, true);
    pair.cT = image->ToWarped(image->m_SourceMidpoint, image->m_Pitch, image->m_Roll, f, b, true);
    return pair;
}

template <typename T>
void Release(T** array)
{
    Cor_Free(*array);
    *array = nullptr;
}
} // namespace

double ocAlignableFlatSourceImage::RMSErrorFor(double f, double b, double amount, double size, int stepX, int stepY)
{
    if (!m_Reference)
        return 0;
    if (f <= 0 || !m_Source || !m_Reference->m_Source)
        return kNothingCompared;
    stepX = std::max(stepX, 1);
    stepY = std::max(stepY, 1);
    const TrialPair pair = MakeTrialPair(this, f, b);
    if (!pair.pixels.Ready())
        return kNothingCompared;

    const double W = m_Source->m_Width, H = m_Source->m_Height, halfH = H / 2;
    const double hw = f * std::atan(W / (2 * f));
    const double across = std::sqrt(halfH * halfH + f * f);
    const double hh = m_Projection == ProjectionSpherical ? f * std::atan(halfH / across) : halfH * f / across;
    const int nx = static_cast<int>(std::floor(hw - (pair.cR.x > 0 ? pair.cR.x : pair.cT.x)));
    const int ny = static_cast<int>(std::floor(hh - (pair.cR.y > 0 ? pair.cR.y : pair.cT.y)));
    const int rows = ny > 0 ? (2 * ny - 2) / stepY + 1 : 0;
    const bool falloff = amount > 0 && size > 0;

    // The rows are summed on the workers and added up here in row order. A grid point maps
    // through two lenses and samples both photographs, the work of some tens of pixels of a
    // pixel loop: bands counted in points alone would leave the grid one or two bands.
    const int columns = nx > 0 ? (2 * nx - 2) / stepX + 1 : 0;
    const long long kPixelsOfAPoint = 32;
    auto eachRow = [&](auto sumRow, bool cancellable) {
        ocWorkerPool::ForBands(
            0, rows, ocWorkerPool::BandRows(columns * kPixelsOfAPoint),
            [&](int first, int end, int) {
                for (int r = first; r < end; ++r)
                    sumRow(r, 1 - ny + r * stepY);
            },
            [&](long long done) {
                ReportPassRow(static_cast<int>(done), rows);
                return !(cancellable && CurrentProgress() == ProgressCancel);
            });
    };

    double eR = 1, eT = 1;
    if (m_AutoExposure && nx > 0)
    {
        const double* tent = EFloat(2 * nx - 1, 0, 2 * nx - 1);
        std::vector<ExposureSums> rowSums(static_cast<size_t>(rows));
        eachRow(
            [&](int r, int j) {
                for (int i = 1 - nx; i < nx; i += stepX)
                {
                    GridPoint p;
                    double vR[3], vT[3];
                    if (std::abs(i) <= nx / 8 && pair.Map(i, j, &p) && pair.Samples(p.rx, p.ry, p.tx, p.ty, vR, vT))
                        rowSums[r].Add(pair.pixels, vR, vT, tent[i + nx - 1]);
                }
            },
            false);
        ExposureSums sums;
        for (const ExposureSums& row : rowSums)
        {
            sums.reference += row.reference;
            sums.image += row.image;
            sums.weight += row.weight;
        }
        sums.Normalisers(&eR, &eT);
    }
    m_ProgressDone += 50;
    if (CurrentProgress() != ProgressCannotCancel)
        return kNothingCompared;

    // The outer quarter at each end of the overlap shows a wrong focal length or barrel most.
    std::vector<double> rowSums(static_cast<size_t>(rows) * 2, 0.0);
    eachRow(
        [&](int r, int j) {
            for (int i = 1 - nx; i < nx; i += stepX)
            {
                if (i > -(3 * nx / 4) && i < 3 * nx / 4)
                    continue;
                GridPoint p;
                double vR[3], vT[3];
                if (!pair.Map(i, j, &p) || !pair.Samples(p.rx, p.ry, p.tx, p.ty, vR, vT))
                    continue;
                const double kR = falloff ? pair.pixels.Falloff(amount, size, p.rhoR, pair.lensR.D) : 1;
                const double kT = falloff ? pair.pixels.Falloff(amount, size, p.rhoT, pair.lensT.D) : 1;
                pair.pixels.Compare(vR, vT, kR, kT, eR, eT, &rowSums[2 * r], &rowSums[2 * r + 1]);
            }
        },
        true);
    double sum = 0, weight = 0;
    for (int r = 0; r < rows; ++r)
    {
        sum += rowSums[2 * r];
        weight += rowSums[2 * r + 1];
    }
    m_ProgressDone += 50;
    if (CurrentProgress() != ProgressCannotCancel || weight == 0)
        return kNothingCompared;
    return std::sqrt(sum / weight);
}

void ocAlignableFlatSourceImage::ReportPassRow(int done, int rows)
{
    if (m_ProgressActive && m_ProgressTotal > 0 && rows > 0 && app)
        app->UpdateProgress((m_ProgressDone + done * 50.0 / rows) / m_ProgressTotal);
}

void ocAlignableFlatSourceImage::RMSErrorForFalloffSetup(int* count, Vector2** referencePoints,
                                                         Vector2** imagePoints, double** referenceRadii,
                                                         double** imageRadii, double* referenceExposure,
                                                         double* imageExposure, double f, double b, int stepX,
                                                         int stepY)
{
    *count = 0;
    *referencePoints = *imagePoints = nullptr;
    *referenceRadii = *imageRadii = nullptr;
    if (!m_Reference || f <= 0 || !m_Source || !m_Reference->m_Source)
        return;
    stepX = std::max(stepX, 1);
    stepY = std::max(stepY, 1);
    const TrialPair pair = MakeTrialPair(this, f, b);
    *referenceExposure = *imageExposure = 1;
    if (!pair.pixels.Ready())
        return;

    // The region from this image's left edge to the reference's right edge.
    const double W = m_Source->m_Width, H = m_Source->m_Height;
    const double WR = m_Reference->m_Source->m_Width, HR = m_Reference->m_Source->m_Height;
    ocAlignableImage* reference = m_Reference;
    auto mine = [&](double x, double y) {
        const Vector2 w = ToWarped(Vector2(x, y), m_Pitch, m_Roll, f, b, true);
        return Vector2(w.x - pair.cT.x, w.y - pair.cT.y);
    };
    auto theirs = [&](double x, double y) {
        const Vector2 w = reference->ToWarped(Vector2(x, y), reference->m_Pitch, reference->m_Roll, f, b, true);
        return Vector2(w.x - pair.cR.x, w.y - pair.cR.y);
    };
    const Vector2 TL = mine(-W / 2, -H / 2), BL = mine(-W / 2, H / 2);
    const Vector2 TR = theirs(WR / 2, -HR / 2), BR = theirs(WR / 2, HR / 2);
    const int x0 = static_cast<int>(std::floor(std::min(TL.x, BL.x)));
    const int x1 = static_cast<int>(std::ceil(std::max(TR.x, BR.x)));
    const int y0 = static_cast<int>(std::floor(std::min(TL.y, TR.y)));
    const int y1 = static_cast<int>(std::ceil(std::max(BL.y, BR.y)));

    if (m_AutoExposure)
    {
        const double d = (W + WR) / 20;
        ExposureSums sums;
        for (int j = y0; j < y1; j += stepY)
            for (int i = x0; i < x1; i += stepX)
            {
                GridPoint p;
                double vR[3], vT[3];
                if (!pair.Map(i, j, &p))
                    continue;
                const double w = (d - std::fabs(p.xR + p.xT) / 2) / d;
                if (w >= 0 && pair.Samples(p.rx, p.ry, p.tx, p.ty, vR, vT))
                    sums.Add(pair.pixels, vR, vT, w);
            }
        sums.Normalisers(referenceExposure, imageExposure);
    }

    for (int j = y0; j < y1; j += stepY)
        for (int i = x0; i < x1; i += stepX)
        {
            GridPoint p;
            double vR[3], vT[3];
            if (!pair.Map(i, j, &p) || !(p.rx >= 0.95 * WR || p.tx <= 0.05 * W) ||
                !pair.Samples(p.rx, p.ry, p.tx, p.ty, vR, vT))
                continue;
            Grow(referencePoints, *count);
            Grow(imagePoints, *count);
            Grow(referenceRadii, *count);
            Grow(imageRadii, *count);
            (*referencePoints)[*count] = Vector2(p.rx, p.ry);
            (*imagePoints)[*count] = Vector2(p.tx, p.ty);
            (*referenceRadii)[*count] = p.rhoR;
            (*imageRadii)[*count] = p.rhoT;
            ++*count;
        }
}

double ocAlignableFlatSourceImage::RMSErrorForFalloff(int count, Vector2* referencePoints, Vector2* imagePoints,
                                                      double* referenceRadii, double* imageRadii, double eR,
                                                      double eT, double amount, double size)
{
    if (!m_Reference)
        return 0;
    if (!m_Source || !m_Reference->m_Source)
        return kNothingCompared;
    const PairPixels pixels = LoadPair(this);
    if (!pixels.Ready())
        return kNothingCompared;
    const double D = m_HalfDiagonal;
    double sum = 0, weight = 0;
    for (int n = 0; n < count; ++n)
    {
        if (CurrentProgress() == ProgressCancel)
            continue;
        double vR[3], vT[3];
        if (pixels.Sample(0, referencePoints[n].x, referencePoints[n].y, vR) &&
            pixels.Sample(1, imagePoints[n].x, imagePoints[n].y, vT))
        {
            const double kR = pixels.Falloff(amount, size, referenceRadii[n], D);
            const double kT = pixels.Falloff(amount, size, imageRadii[n], D);
            pixels.Compare(vR, vT, kR, kT, eR, eT, &sum, &weight);
        }
        ReportPassRow(n + 1, count);
    }
    m_ProgressDone += 50;
    if (CurrentProgress() != ProgressCannotCancel || weight == 0)
        return kNothingCompared;
    return std::sqrt(sum / weight);
}

void ocAlignableFlatSourceImage::RMSErrorForFalloffCleanup(int* count, Vector2** referencePoints,
                                                           Vector2** imagePoints, double** referenceRadii,
                                                           double** imageRadii)
{
    *count = 0;
    Release(referencePoints);
    Release(imagePoints);
    Release(referenceRadii);
    Release(imageRadii);
}
