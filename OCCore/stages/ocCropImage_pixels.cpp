// The pixels of a crop: every result pixel takes the source point that the crop region puts there,
// by the projective crop map or, for a perspective view of a panorama, by azimuth and elevation,
// sampled with the 4 x 4 cubic kernel.
#include "stages/ocCropImage.h"

#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "stages/ocCubicSampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace ocStagePixels;

namespace
{
const int StageCrop = 4;
}

// Turns a point of the crop, in continuous pixel coordinates, into a point of m_Source: by the
// projective map, or by azimuth and elevation for a perspective view. Resample repeats the same
// sums for whole rows, so a change to the geometry has to be made in both places. The table flag
// affects the azimuth alone; the elevation of a spherical source goes through the table either
// way.
Vector2 ocCropImage::SourcePoint(double x, double y, bool table) const
{
    if (!(m_PerspectiveCrop && m_SourceFocalLength > 0))
    {
        const Matrix& M = m_CropMap;
        const double U = M(0, 0) * x + M(0, 1) * y + M(0, 2);
        const double V = M(1, 0) * x + M(1, 1) * y + M(1, 2);
        const double Wh = M(2, 0) * x + M(2, 1) * y + M(2, 2);
        // A zero denominator is replaced by 1, which keeps the result finite.
        const double s = Wh == 0 ? 1 : 1 / Wh;
        return Vector2(U * s, V * s);
    }
    const double f = m_SourceFocalLength;
    // The view rectangle is measured from the view axis, so a and b are 0 there. With f = 1000, a
    // = 1000 and b = 0 the azimuth is pi/4, and the source point lies about 785.4 pixels from
    // m_Centre along m_Direction.
    const double a = x + m_ViewRect.left, b = y + m_ViewRect.top;
    const double theta = table ? ocCropMap::Arctangent(aatan, a / f) : std::atan(a / f);
    // The root is the distance from the eye to this column of the view plane, so t is the tangent
    // of the elevation. A cylinder's height is f * t directly, while a sphere's is f times the
    // angle: with a = 0 and b = f = 1000 that gives 1000 against about 785.4.
    const double t = b / std::sqrt(a * a + f * f);
    const double e = m_SourceProjection == ProjectionSpherical ? ocCropMap::Arctangent(aatan, t) : t;
    return Vector2(m_Centre.x + f * theta * m_Direction.x + f * e * m_Down.x,
                   m_Centre.y + f * theta * m_Direction.y + f * e * m_Down.y);
}

bool ocCropImage::IsWholeSource() const
{
    // The comparison is exact, so a corner that is off by a fraction of a pixel already leads to
    // resampling. It looks at sizes and corners and knows nothing of the perspective view, which
    // LoadRaw has to rule out first.
    const double W = m_Width, H = m_Height;
    return m_Source && m_Source->m_Width == m_Width && m_Source->m_Height == m_Height && m_Corners[0] == Vector2(0, 0) &&
           m_Corners[1] == Vector2(W, 0) && m_Corners[2] == Vector2(W, H) && m_Corners[3] == Vector2(0, H);
}

// The crop is the whole source: its pixels are taken over without resampling. A stage that works
// in 8 bits takes the source's raster, also from a photograph that keeps 16-bit samples.
void ocCropImage::TakeSourcePixels()
{
    FreeImages(false);
    const bool wide = Has45BitImage();
    if (wide && m_Source->m_Raw)
    {
        // The two images share one buffer from here on, so a write to it would show in both. The
        // raised count records the second holder.
        m_Raw = m_Source->m_Raw;
        ++m_Raw->m_Refs;
        return;
    }
    if (!wide)
        m_Source->ComputeRaster();
    // A stage that is not 8-bit also gets here when its source has no raw buffer. The block copy
    // relies on IsWholeSource having found equal sizes.
    if (m_Source->m_Raster)
    {
        AllocRaster();
        if (m_Raster)
            ocWorkerPool::Copy(m_Raster, m_Source->m_Raster, BufferBytes(m_Width, m_Height, 4));
        m_RasterValid = ValidRect{0, m_Width, 0, m_Height, 1, 1};
    }
}

void ocCropImage::LoadRaw(Quality quality)
{
    if (m_DefaultCrop && m_FileName.empty() && m_Lazy)
        Create();
    ocImage* source = m_Source;
    // The corners and the map must be up to date before IsWholeSource and Resample read them.
    GetCropInfo(&m_Decorations);
    // From QualityHigh upwards the base class does the whole job; the rest of this method serves
    // the lower qualities.
    if (quality >= QualityHigh)
    {
        ocImage::LoadRaw(quality);
        return;
    }
    if (LoadRawDone(quality) || !source)
        return;
    // The state is taken before the source is loaded, because ReleaseSource at the end needs to
    // know what it was before this call.
    const SourceState before = RememberSource();
    m_Busy = true;
    m_Lazy = false;
    m_Quality = quality;
    InvalidateThumbnail();

    bool cancelled = false;
    // A perspective view bends the picture even if its corners match those of the source, so it is
    // resampled regardless.
    if (!(m_PerspectiveCrop && m_SourceFocalLength != 0) && IsWholeSource())
    {
        source->LoadRaw(quality);
        TakeSourcePixels();
    }
    else
    {
        source->LoadRaw(quality);
        pTiming->Start(StageCrop);
        const int W = m_Width, H = m_Height;
        BeginProgress(true, H, [this] { return ProgressText(L"Trimming image %1!d! of %2!d!", L"Trimming"); });
        SetWidthAndHeight(W, H);
        // InMode hands the lambda a mode object whose type selects the sample format, so Resample
        // is compiled for each format and makes no such choice per pixel.
        InMode(EightBit(), [&](auto mode) { Resample<decltype(mode)>(cancelled); });
        if (EightBit() && !cancelled)
            m_RasterValid = ValidRect{0, m_Width, 0, m_Height, 1, 1};
        EndProgress();
        pTiming->Stop(StageCrop);
    }
    // m_Lazy was cleared before the work began. Setting it again marks a cancelled crop as still
    // to be made, and m_RawValid is left alone.
    if (cancelled)
        m_Lazy = true;
    else
        m_RawValid = ValidRect{0, m_Width, 0, m_Height, 1, 1};

    ReleaseSource(before, m_Document && m_Document->IsThumbnail(this));
    m_Busy = false;
}

// Fills the buffer row by row from the centres of the result pixels. It leaves the cancelled flag
// as it was when there is no buffer or no area, and sets it when a source row is missing or
// EachBand stops early.
template <typename Mode>
void ocCropImage::Resample(bool& cancelled)
{
    typedef typename Mode::Sample S;
    const int N = Mode::Stride;
    const int W = m_Width, H = m_Height;
    if (!Mode::HasBuffer(this) || W <= 0 || H <= 0)
        return;
    const std::vector<const S*> rows = Typed<Mode>(SourceRows(true));
    // A missing row counts as a cancellation and is found before a pixel is written, since the
    // kernel reads through these pointers without another test here.
    for (const S* row : rows)
        if (!row)
        {
            cancelled = true;
            return;
        }
    const ocCubicSampler::Window whole{0, m_Source->m_Width, 0, m_Source->m_Height};
    const S background = static_cast<S>(Mode::Stride == 3 ? BackgroundSample() : BackgroundByte());
    const double f = m_SourceFocalLength;
    const bool panoramic = m_PerspectiveCrop && f > 0;
    const bool spherical = m_SourceProjection == ProjectionSpherical;

    // The azimuth terms of a perspective view depend on the column only.
    std::vector<double> factor, columnX, columnY;
    // Computing them once per column leaves one table lookup per pixel for a spherical source and
    // no arctangent at all for a cylindrical one.
    if (panoramic)
    {
        factor.resize(W);
        columnX.resize(W);
        columnY.resize(W);
        for (int i = 0; i < W; ++i)
        {
            // The half moves from the pixel's left border to its centre: column 0 of a view
            // starting at -500 has a = -499.5.
            const double a = i + m_ViewRect.left + 0.5;
            const double theta = std::atan(a / f);
            factor[i] = 1 / std::sqrt(a * a + f * f);
            columnX[i] = f * theta * m_Direction.x + m_Centre.x;
            columnY[i] = f * theta * m_Direction.y + m_Centre.y;
        }
    }
    const double Nx = f * m_Down.x, Ny = f * m_Down.y;
    const Matrix& M = m_CropMap;
    const S* const* src = rows.data();

    auto resampleRow = [&](int j) {
        S* d = Mode::Row(this, j);
        // The three sums start at the centre of column 0 and grow by the matrix's first column at
        // each step, which saves the multiplications. Starting afresh for each row keeps rounding
        // errors from building up down the image and lets a row be computed without the one before
        // it.
        double U = M(0, 0) * 0.5 + M(0, 1) * (j + 0.5) + M(0, 2);
        double V = M(1, 0) * 0.5 + M(1, 1) * (j + 0.5) + M(1, 2);
        double Wh = M(2, 0) * 0.5 + M(2, 1) * (j + 0.5) + M(2, 2);
        const double b = j + m_ViewRect.top + 0.5;
        for (int i = 0; i < W; ++i, d += N)
        {
            double u, v;
            if (panoramic)
            {
                const double t = b * factor[i];
                const double e = spherical ? ocCropMap::Arctangent(aatan, t) : t;
                u = e * Nx + columnX[i];
                v = e * Ny + columnY[i];
            }
            else
            {
                // The division cannot be stepped like the sums, because u and v do not change
                // evenly along a row once Wh varies.
                const double s = Wh == 0 ? 1 : 1 / Wh;
                u = U * s;
                v = V * s;
                U += M(0, 0);
                V += M(1, 0);
                Wh += M(2, 0);
            }
            // A point for which the sampler gives no value gets the background in its three colour
            // samples; EndPixel then completes the pixel in either case.
            if (!ocCubicSampler::Sample<Mode>(src, whole, u, v, d))
                d[0] = d[1] = d[2] = background;
            Mode::EndPixel(d);
        }
    };
    // A call handles the rows from first up to but not including end. It writes to those rows
    // alone and just reads the shared tables, so the bands need no order among themselves.
    cancelled = !EachBand(H, W, [&](int first, int end, int) {
        for (int j = first; j < end; ++j)
            resampleRow(j);
    });
}

void ocCropImage::GetHighQPixelAt(double x, double y, unsigned char* out)
{
    // The far borders count as inside: x equal to m_Width still goes to the source. Coordinates
    // are passed on without adding a half, so the caller decides where in a pixel it samples.
    if (x < 0 || x > m_Width || y < 0 || y > m_Height || !m_Source)
    {
        out[0] = out[1] = out[2] = BackgroundByte();
        out[3] = 1;
        return;
    }
    const Vector2 p = SourcePoint(x, y, true);
    m_Source->GetHighQPixelAt(p.x, p.y, out);
}

void ocCropImage::GetHighQPixelAt(double x, double y, unsigned short* out)
{
    if (x < 0 || x > m_Width || y < 0 || y > m_Height || !m_Source)
    {
        // Setting the lowest bit makes the value odd and so never zero: 0 becomes 1, and 1000
        // becomes 1001.
        out[0] = out[1] = out[2] = static_cast<unsigned short>(BackgroundSample() | 1);
        return;
    }
    const Vector2 p = SourcePoint(x, y, true);
    m_Source->GetHighQPixelAt(p.x, p.y, out);
}

void ocCropImage::GetLayerPixelAt(double x, double y, int i, int j, double weight, int flags)
{
    if (!m_Source)
        return;
    // A point outside the crop is still passed on, with weight 0. Bit 0 of flags switches this
    // off, in step with MakeLayers, which then asks for the uncropped rectangle.
    if (!(flags & 1) && (x < 0 || x > m_Width || y < 0 || y > m_Height))
        weight = 0.0;
    const double f = m_SourceFocalLength;
    if (m_PerspectiveCrop && f > 0)
    {
        // Arguments beyond the arctangent table come only from views wider than the crop allows.
        const double a = x + m_ViewRect.left, b = y + m_ViewRect.top;
        // The value in r is not used; the calls are made for their result, which tells whether the
        // table covers the argument. Elevation is tested for a sphere alone, because a cylinder
        // takes no arctangent of it.
        double r;
        if (!ocCropMap::TableArctangent(aatan, a / f, r) ||
            (m_SourceProjection == ProjectionSpherical && !ocCropMap::TableArctangent(aatan, b / std::sqrt(a * a + f * f), r)))
            return;
    }
    const Vector2 p = SourcePoint(x, y, true);
    m_Source->GetLayerPixelAt(p.x, p.y, i, j, weight, flags);
}

// ---------------------------------------------------------------------------------------------------
// Layers

ocPanoramaImage* ocCropImage::LayerPanorama() const
{
    // Crops can be stacked, so the search passes through them to the first image of another kind.
    // The result is null if that image is no panorama or the chain ends.
    ocImage* image = m_Source;
    while (ocCropImage* crop = dynamic_cast<ocCropImage*>(image))
        image = crop->m_Source;
    return dynamic_cast<ocPanoramaImage*>(image);
}

bool ocCropImage::CanMakeLayers()
{
    return LayerPanorama() != nullptr;
}

// The rectangle is in the crop's own pixels, so its left and top are negative where the panorama
// reaches beyond the crop. Both ends are inclusive.
ocRect ocCropImage::UncroppedLayerRect(int width, int height) const
{
    const double f = m_SourceFocalLength;
    if (m_PerspectiveCrop && f > 0)
    {
        // The whole panorama as the view sees it, no wider than the view allows.
        const double A = CropHalfAngleLimit;
        const Vector2 c = m_Centre, d = m_Direction, n = m_Down;
        const Vector2 far(width - c.x, height - c.y), near(-c.x, -c.y);
        // Distances along the horizon divided by f are angles. They are limited before the tangent
        // is taken, as it grows without bound towards 90 degrees.
        const double hA = std::max(near.x * d.x + near.y * d.y, -f * A);
        const double hB = std::min(far.x * d.x + far.y * d.y, f * A);
        double vA = near.x * n.x + near.y * n.y, vB = far.x * n.x + far.y * n.y;
        const bool spherical = m_SourceProjection == ProjectionSpherical;
        if (spherical)
            vA = std::max(vA, -f * A), vB = std::min(vB, f * A);
        const double X0 = std::floor(f * std::tan(hA / f)), X1 = std::ceil(f * std::tan(hB / f));
        const double Y0 = spherical ? std::floor(f * std::tan(vA / f)) : std::floor(vA);
        const double Y1 = spherical ? std::ceil(f * std::tan(vB / f)) : std::ceil(vB);
        // This undoes the division by the root in SourcePoint: a height grows with the distance of
        // its column from the axis. At X1 = f the factor is about 1.414, so a height of 500
        // reaches about 707, which is why both end columns are tried for top and bottom.
        const double g0 = std::sqrt(X0 * X0 + f * f) / f, g1 = std::sqrt(X1 * X1 + f * f) / f;
        const double heights[4] = {Y0 * g0, Y0 * g1, Y1 * g0, Y1 * g1};
        double top = std::floor(heights[0]), bottom = std::ceil(heights[0]);
        for (double h : heights)
            top = std::min(top, std::floor(h)), bottom = std::max(bottom, std::ceil(h));
        return ocRect(static_cast<int>(std::min(X0, X1) - m_ViewRect.left), static_cast<int>(std::max(X0, X1) - m_ViewRect.left),
                      static_cast<int>(top - m_ViewRect.top), static_cast<int>(bottom - m_ViewRect.top));
    }
    // The panorama's corners taken back through the crop map.
    const Matrix inverse = Inverse(m_CropMap);
    double left = 0, right = 0, top = 0, bottom = 0;
    const double corners[4][2] = {{0, 0}, {double(width), 0}, {0, double(height)}, {double(width), double(height)}};
    for (int k = 0; k < 4; ++k)
    {
        const double x = corners[k][0], y = corners[k][1];
        const double w = inverse(2, 0) * x + inverse(2, 1) * y + inverse(2, 2);
        const double s = w == 0 ? 1 : 1 / w;
        const double u = (inverse(0, 0) * x + inverse(0, 1) * y + inverse(0, 2)) * s;
        const double v = (inverse(1, 0) * x + inverse(1, 1) * y + inverse(1, 2)) * s;
        // The first corner sets all four bounds, so the zeros they start from cannot enter the
        // result.
        if (k == 0 || std::floor(u) < left)
            left = std::floor(u);
        if (k == 0 || std::ceil(u) > right)
            right = std::ceil(u);
        if (k == 0 || std::floor(v) < top)
            top = std::floor(v);
        if (k == 0 || std::ceil(v) > bottom)
            bottom = std::ceil(v);
    }
    return ocRect(static_cast<int>(left), static_cast<int>(right), static_cast<int>(top), static_cast<int>(bottom));
}

// Returns the panorama beneath the crops, not a new image, and null if there is none or the layers
// could not be made.
ocImage* ocCropImage::MakeLayers(int flags)
{
    ocPanoramaImage* panorama = LayerPanorama();
    if (!panorama)
        return nullptr;
    // The map follows the decorations and the size the stage has now.
    if (m_Lazy)
        GetCropInfo(&m_Decorations);
    // The last column and row are included, hence the + 1 below: a crop 800 wide gives 0 to 799
    // and again a width of 800.
    const ocRect r = flags & 1 ? UncroppedLayerRect(panorama->m_Width, panorama->m_Height)
                               : ocRect(0, m_Width - 1, 0, m_Height - 1);
    return MakeLayersFor(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, panorama, flags) ? panorama
                                                                                                       : nullptr;
}
