/*
 * Re-projects a panorama by walking backwards from the output: the centre of an output pixel
 * becomes a direction, the direction a point in the source, and the source is sampled there.
 * LoadRaw drives this: it loads the source, finds the image that supplies the geometry, then
 * either sizes the output and runs Convert or, where there is nothing to convert, runs CopySource;
 * both ways end in FinishComputation. The output's size and fields of view are set during that
 * pass, and the output geometry is built from them. GetHighQPixelAt follows the same path for a
 * single point but passes the sampling on to the source.
 */
#include "stages/ocConvertedImage.h"

#include "document/ocProjectFile.h"
#include "stages/ocCubicSampler.h"
#include "stages/ocProjectionMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(ocConvertedImage, ocSingleSourceImage);

using namespace ocStagePixels;
using ocProjectionMap::Geometry;
using ocProjectionMap::IsCube;
using ocProjectionMap::IsPanoramic;

namespace
{
const double Radian = M_PI / 180;
const double CylindricalLimit = 70.0; // degrees above and below the horizon

int Nearest(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// A panorama without a field of view has no geometry to convert: it is copied like a flat image.
bool Convertible(ocImage* panorama, Projection target)
{
    // The range test relies on the convertible projections being consecutive enumerators from
    // spherical to cruciform.
    return panorama && IsPanoramic(panorama->m_Projection) && panorama->m_HFov > 0 &&
           target >= ProjectionSpherical && target <= ProjectionCubicCruciform;
}

// The even face size of a cube image whose size fits its layout exactly, else 0.
int ExactFace(Projection p, int w, int h)
{
    // Layouts in faces are 6 by 1, 4 by 2 and, for the cruciform, 4 by 3. A cruciform image of
    // 2048 by 1536 gives 512; at a width of 2050 the quotient is still 512, but 4 * 512 no longer
    // matches and the result is 0.
    const int q = p == ProjectionCubicQTVR ? w / 6 : w / 4;
    const int rows = p == ProjectionCubicQTVR ? 1 : p == ProjectionCubicNative ? 2 : 3;
    const int cols = p == ProjectionCubicQTVR ? 6 : 4;
    if (!IsCube(p) || q <= 0 || q % 2 != 0 || w != cols * q || h != rows * q)
        return 0;
    return q;
}

// The geometry of the image whose pixels are sampled: its own size, the field of view and
// projection of the panorama below it.
Geometry SampledGeometry(ocImage* sampled, ocImage* panorama)
{
    const Projection P = panorama->m_Projection;
    return Geometry(P, sampled->m_Width, sampled->m_Height, panorama->m_HFov,
                    sampled->GetHorizonFromFOV(panorama->m_HFov, panorama->m_VFovAbove, panorama->m_VFovBelow, P));
}

// Writes pixels of one sample mode: sampled colour with the mask byte, or the blank pixel.
template <typename Mode>
struct Writer;

// 16-bit pixels have three samples and no mask, so Mask does nothing. The lowest bit of the blank
// value is forced on, turning 65534 into 65535.
template <>
struct Writer<Wide>
{
    uint16_t blank;
    Writer(uint16_t background, bool) : blank(static_cast<uint16_t>(background | 1)) {}
    void Blank(uint16_t* p) const { p[0] = p[1] = p[2] = blank; }
    void Mask(uint16_t*, const uint16_t* const*, const ocCubicSampler::Window&, double, double) const {}
};

// Without hotspots the fourth byte tells blank pixels (1) from sampled ones (0). With hotspots it
// carries the source's byte, and blank pixels get 0.
template <>
struct Writer<Narrow>
{
    uint8_t blank, blankMask;
    bool hotspots;
    Writer(uint8_t background, bool hot) : blank(background), blankMask(hot ? 0 : 1), hotspots(hot) {}
    void Blank(uint8_t* p) const
    {
        p[0] = p[1] = p[2] = blank;
        p[3] = blankMask;
    }
    // The hotspot byte of the source pixel under (sx, sy), 0 outside the image or the window.
    void Mask(uint8_t* p, const uint8_t* const* rows, const ocCubicSampler::Window& w, double sx, double sy) const
    {
        p[3] = 0;
        // Pixel n covers n up to n + 1, so truncation finds the pixel under the point: 10.7 reads
        // pixel 10. The range is tested first because truncation would also turn -0.5 into 0.
        if (hotspots && sx >= 0 && sy >= 0 && sx < w.c1 && sy < w.r1)
            p[3] = rows[static_cast<int>(sy)][static_cast<int>(sx) * 4 + 3];
    }
};
} // namespace

ocConvertedImage::ocConvertedImage()
{
    InitConverted();
}

ocConvertedImage::ocConvertedImage(ocImage* source) : ocSingleSourceImage(source)
{
    InitConverted();
}

void ocConvertedImage::InitConverted()
{
    m_HasHotspots = false;
    m_NeedsMultipleOf96 = false;
    m_Type = wxS("converted");
    m_Computed = true;
    m_CompositionAltered = true;
    m_Masked = false;
}

ocImage* ocConvertedImage::Clone()
{
    ocConvertedImage* clone = new ocConvertedImage(m_Source);
    clone->CloneInitFrom(this);
    return clone;
}

void ocConvertedImage::CloneInitFrom(ocImage* from)
{
    ocSingleSourceImage::CloneInitFrom(from);
    // A source of another class hands over just what the base class copies, and both flags keep
    // their values.
    if (ocConvertedImage* other = dynamic_cast<ocConvertedImage*>(from))
    {
        m_HasHotspots = other->m_HasHotspots;
        m_NeedsMultipleOf96 = other->m_NeedsMultipleOf96;
    }
}

void ocConvertedImage::SetProjection(Projection projection)
{
    InvalidateRaw();
    m_Projection = projection;
}

ocImage* ocConvertedImage::PanoramicSource()
{
    ocImage* image = m_Source;
    // The walk also ends at a stage that is not a single-source one, so the result may be an image
    // that is not panoramic; callers test it with Convertible before using its geometry.
    while (image && !IsPanoramic(image->m_Projection) && image->IsKindOf(wxCLASSINFO(ocSingleSourceImage)) &&
           image->m_Source)
        image = image->m_Source;
    return image;
}

void ocConvertedImage::LoadRaw(Quality quality)
{
    if (quality > QualityNormal)
    {
        // The refinement samples every output pixel: the output must have its size first.
        if (m_Lazy && m_Source)
            LoadRaw(QualityNormal);
        ocImage::LoadRaw(quality);
        return;
    }
    if (LoadRawDone(quality) || !m_Source)
        return;
    // The source must be loaded before its size and pixels are used below.
    m_Source->LoadRaw(quality);
    m_Busy = true;
    m_Lazy = false;
    m_Quality = quality;
    InvalidateThumbnail();

    if (EightBit())
        m_Source->ComputeRaster();
    BeginProgress(true, 0, [this] { return ProgressText(L"Converting image %1!d! of %2!d!", L"Converting"); });

    ocImage* panorama = PanoramicSource();
    if (!Convertible(panorama, m_Projection))
    {
        CopySource(panorama);
        return;
    }
    // SizeOutput has to come first: the progress total, the row loop and the output geometry in
    // Convert are all taken from the size and fields of view it sets.
    SizeOutput(panorama, m_Source->m_Width);
    SetWidthAndHeight(m_Width, m_Height);
    m_ProgressTotal = m_Height;
    // The mode object is passed for its type alone, which selects the 8-bit or 16-bit instance of
    // Convert.
    InMode(EightBit(), [&](auto mode) { Convert<decltype(mode)>(panorama); });
    FinishComputation();
}

// The common end of conversion and copy. It declares the whole area valid, the raster too in 8-bit
// mode, and swaps the source out, so source rows must not be used after it.
void ocConvertedImage::FinishComputation()
{
    EndProgress();
    const ValidRect whole{0, m_Width, 0, m_Height, 1, 1};
    m_RawValid = whole;
    if (EightBit())
        m_RasterValid = whole;
    m_Source->SwapOut(true);
    m_Busy = false;
}

// Keeps the scale of the source at the horizon, where f is the number of pixels per radian. A 360
// degree source 3600 pixels wide has f of about 572.96; with 90 degrees above and below, the
// spherical output becomes 3600 by 1800.
void ocConvertedImage::SizeOutput(ocImage* panorama, int sourceWidth)
{
    const double hfov = panorama->m_HFov, a = panorama->m_VFovAbove, b = panorama->m_VFovBelow;
    const Projection P = panorama->m_Projection;
    const double f = IsCube(P) ? Geometry(P, sourceWidth, 1, hfov, 0).f : 360.0 * sourceWidth / (2 * M_PI * hfov);
    // The tangent grows without bound towards 90 degrees, so the height of cylindrical and flat
    // outputs is worked out from fields of at most 70 degrees.
    const double a1 = std::min(a, CylindricalLimit), b1 = std::min(b, CylindricalLimit);
    const int flatHeight = Nearest((std::tan(a1 * Radian) + std::tan(b1 * Radian)) * f);
    // Half a cube face, since a face spans 45 degrees to either side of its centre. Building faces
    // as 2 * g keeps their size even; g of 573 gives a strip of 6876 by 1146.
    const int g = Nearest(f * std::tan(M_PI / 4));
    m_HFov = hfov;
    m_VFovAbove = a;
    m_VFovBelow = b;
    switch (m_Projection)
    {
    case ProjectionSpherical:
        m_Width = Nearest(2 * M_PI * f * hfov / 360);
        m_Height = Nearest(2 * M_PI * f * (a + b) / 360);
        return;
    case ProjectionCylindrical:
    case ProjectionFlat:
        if (m_Projection == ProjectionCylindrical)
        {
            m_Width = Nearest(2 * M_PI * f * hfov / 360);
            // A width of 3600 leaves 48 over 37 * 96 and grows by another 48 to 3648.
            if (m_NeedsMultipleOf96 && m_Width % 96 != 0)
                m_Width += 96 - m_Width % 96;
        }
        else
        {
            // A flat output consists of n views side by side. Rounding one view and then
            // multiplying gives them all the same whole width.
            const int n = ocProjectionMap::FlatViews(hfov);
            m_Width = n * Nearest(2 * f * std::tan(hfov / n * Radian / 2));
        }
        m_Height = flatHeight;
        // The stored fields must match the limited height, or the output geometry would place
        // latitudes wrongly.
        m_VFovAbove = a1;
        m_VFovBelow = b1;
        return;
    case ProjectionCubicQTVR:
        m_Width = 12 * g;
        m_Height = 2 * g;
        return;
    case ProjectionCubicNative:
        m_Width = 8 * g;
        m_Height = 4 * g;
        return;
    default:
        m_Width = 8 * g;
        m_Height = 6 * g;
        return;
    }
}

// Needs a non-null image; LoadRaw ensures that by returning early when there is no source. With no
// usable panorama below, the fields start as 360 degrees by 90 above and 90 below.
void ocConvertedImage::CopySource(ocImage* panorama)
{
    double hfov = 360, a = 90, b = 90;
    if (IsPanoramic(panorama->m_Projection) && panorama->m_HFov > 0)
    {
        hfov = panorama->m_HFov;
        a = panorama->m_VFovAbove;
        b = panorama->m_VFovBelow;
    }
    // The size is set before HFOVfromVFOV is asked, because the horizontal field follows from this
    // image's aspect ratio.
    SetWidthAndHeight(m_Source->m_Width, m_Source->m_Height);
    if (m_Projection == ProjectionCylindrical)
    {
        a = std::min(a, CylindricalLimit);
        b = std::min(b, CylindricalLimit);
    }
    // A relabelled image spans the vertical fields it is given at its own aspect ratio.
    if (m_Projection == ProjectionSpherical || m_Projection == ProjectionCylindrical)
        hfov = HFOVfromVFOV(a, b, m_Projection);
    m_HFov = hfov;
    m_VFovAbove = a;
    m_VFovBelow = b;
    InMode(EightBit(), [&](auto mode) { CopyPixels<decltype(mode)>(); });
    FinishComputation();
}

template <typename Mode>
void ocConvertedImage::CopyPixels()
{
    if (!Mode::HasBuffer(this))
        return;
    // Widened before multiplying, so the row size is not computed in int.
    const size_t bytes = static_cast<size_t>(m_Width) * Mode::Stride * sizeof(typename Mode::Sample);
    // A source row that is not available is skipped, and the output row keeps what it held.
    for (int y = 0; y < m_Height; ++y)
        if (const typename Mode::Sample* row = Mode::SourceRow(m_Source, y))
            std::memcpy(Mode::Row(this, y), row, bytes);
}

template <typename Mode>
void ocConvertedImage::Convert(ocImage* panorama)
{
    typedef typename Mode::Sample S;
    const int N = Mode::Stride;
    if (!Mode::HasBuffer(this))
        return;
    // A kernel may reach into any source row, so one missing row stops the conversion before a
    // pixel is written.
    const std::vector<const S*> rows = Typed<Mode>(SourceRows(false));
    if (std::find(rows.begin(), rows.end(), nullptr) != rows.end())
        return;
    const Geometry in = SampledGeometry(m_Source, panorama);
    const Geometry out(m_Projection, m_Width, m_Height, m_HFov,
                       GetHorizonFromFOV(m_HFov, m_VFovAbove, m_VFovBelow, m_Projection));
    const Writer<Mode> writer(std::is_same<Mode, Wide>::value ? BackgroundSample() : BackgroundByte(), m_HasHotspots);
    const S* const* src = rows.data();

    // Exact cube layouts of one face size: every output centre lies on a source centre, so the
    // pixel under it is copied instead of interpolated.
    const int face = ExactFace(panorama->m_Projection, m_Source->m_Width, m_Source->m_Height);
    const bool copyFaces = face > 0 && face == ExactFace(m_Projection, m_Width, m_Height);

    // Spherical, cylindrical and flat outputs have one longitude per column (and the first two one
    // latitude per row); a spherical or cylindrical source then has one source column per output
    // column, so its kernel taps are worked out once per column, and once per row as well when the
    // latitude follows the row alone.
    const bool rowsAndColumns = m_Projection == ProjectionSpherical || m_Projection == ProjectionCylindrical;
    const bool flat = m_Projection == ProjectionFlat;
    const bool sourceColumns = (rowsAndColumns || flat) && !IsCube(panorama->m_Projection);
    const ocCubicSampler::Window whole{0, m_Source->m_Width, 0, m_Source->m_Height};
    std::vector<double> theta, inverse, sxOf;
    std::vector<ocCubicSampler::Taps> columnTaps;
    if (rowsAndColumns || flat)
    {
        double phi, sy;
        ocProjectionMap::Window w;
        theta.resize(m_Width);
        inverse.resize(m_Width);
        sxOf.resize(m_Width);
        columnTaps.resize(m_Width);
        for (int x = 0; x < m_Width; ++x)
        {
            // The row passed for spherical and cylindrical outputs is arbitrary, as the longitude
            // depends on the column alone.
            if (flat)
                out.FlatColumn(x + 0.5, theta[x], inverse[x]);
            else
                out.ToDirection(x + 0.5, 0.5, theta[x], phi);
            // Latitude 0 serves any row when the source has one column per longitude. For a cube
            // source that does not hold, and the main loop leaves these column positions and taps
            // unused.
            in.ToPoint(theta[x], 0.0, sxOf[x], sy, w);
            columnTaps[x] = ocCubicSampler::Taps(sxOf[x], whole.c0, whole.c1);
        }
    }

    // A row reads the shared column tables and writes its own output line, so rows do not depend
    // on the order in which they are converted.
    auto convertRow = [&](int y) {
        S* d = Mode::Row(this, y);
        const double Y = y + 0.5;
        double rowTheta, rowPhi = 0.0, sx, sy;
        ocProjectionMap::Window w = whole;
        if (rowsAndColumns)
            out.ToDirection(0.5, Y, rowTheta, rowPhi);
        // The quickest case: the source row is found once here and its taps are combined with the
        // prepared column taps, leaving no trigonometry per pixel.
        if (rowsAndColumns && sourceColumns)
        {
            in.ToPoint(0.0, rowPhi, sx, sy, w);
            const ocCubicSampler::Taps rowTaps(sy, whole.r0, whole.r1);
            for (int x = 0; x < m_Width; ++x, d += N)
            {
                if (ocCubicSampler::Sample<Mode>(src, whole, columnTaps[x], rowTaps, d))
                    writer.Mask(d, src, whole, sxOf[x], sy);
                else
                    writer.Blank(d);
            }
            return;
        }
        // In a flat output the latitude changes along the row as well, so it is recomputed per
        // pixel from this offset and the column's factor.
        const double v = Y - m_Height / 2.0;
        for (int x = 0; x < m_Width; ++x, d += N)
        {
            double t = 0.0, p = rowPhi;
            if (rowsAndColumns || flat)
            {
                t = theta[x];
                if (flat)
                    p = std::atan(v * inverse[x]);
            }
            else if (!out.ToDirection(x + 0.5, Y, t, p))
            {
                // Some output points have no direction, such as the cells of the cruciform layout
                // that hold no face: it has twelve cells for six faces.
                writer.Blank(d);
                continue;
            }
            // For a cube source the window returned here bounds the sampling, which keeps the
            // kernel from mixing in pixels of a neighbouring cell.
            in.ToPoint(t, p, sx, sy, w);
            bool sampled;
            if (copyFaces)
            {
                // Clamping to the window keeps a point that rounding has put on a face's far edge
                // from picking the first pixel of the next cell.
                const int c = std::min(std::max(static_cast<int>(std::floor(sx)), w.c0), w.c1 - 1);
                const int r = std::min(std::max(static_cast<int>(std::floor(sy)), w.r0), w.r1 - 1);
                // Copies the three colour samples; the fourth byte of an 8-bit pixel is left to
                // writer.Mask.
                std::memcpy(d, src[r] + static_cast<size_t>(c) * N, 3 * sizeof(S));
                sampled = true;
            }
            else if (sourceColumns)
                sampled = ocCubicSampler::Sample<Mode>(src, w, columnTaps[x], ocCubicSampler::Taps(sy, w.r0, w.r1), d);
            else
                sampled = ocCubicSampler::Sample<Mode>(src, w, sx, sy, d);
            if (sampled)
                writer.Mask(d, src, w, sx, sy);
            else
                writer.Blank(d);
        }
    };
    EachBand(m_Height, m_Width, [&](int first, int end, int) {
        for (int y = first; y < end; ++y)
            convertRow(y);
    }, false);
}

// Uses the output size and fields of view set by the last computation, so the stage must have been
// sized before.
void ocConvertedImage::GetHighQPixelAt(double x, double y, void* out, SampleSize size)
{
    ocImage* panorama = PanoramicSource();
    if (!Convertible(panorama, m_Projection))
    {
        // The base class is named explicitly: a plain virtual call would reach the overrides
        // below, which lead straight back here.
        if (size == SampleSize16)
            ocImage::GetHighQPixelAt(x, y, static_cast<unsigned short*>(out));
        else
            ocImage::GetHighQPixelAt(x, y, static_cast<unsigned char*>(out));
        return;
    }
    const Geometry own(m_Projection, m_Width, m_Height, m_HFov,
                       GetHorizonFromFOV(m_HFov, m_VFovAbove, m_VFovBelow, m_Projection));
    double theta, phi;
    if (!own.ToDirection(x, y, theta, phi))
    {
        if (size == SampleSize16)
            Writer<Wide>(BackgroundSample(), m_HasHotspots).Blank(static_cast<unsigned short*>(out));
        else
            Writer<Narrow>(BackgroundByte(), m_HasHotspots).Blank(static_cast<unsigned char*>(out));
        return;
    }
    double sx, sy;
    ocProjectionMap::Window w;
    SampledGeometry(m_Source, panorama).ToPoint(theta, phi, sx, sy, w);
    if (IsCube(panorama->m_Projection))
    {
        // The source knows nothing of cube faces, so the point is held half a pixel inside its
        // window. In a window from 512 to 1024, 1023.8 becomes 1023.5, the centre of the last
        // pixel.
        sx = std::min(std::max(sx, w.c0 + 0.5), w.c1 - 0.5);
        sy = std::min(std::max(sy, w.r0 + 0.5), w.r1 - 0.5);
    }
    if (size == SampleSize16)
        m_Source->GetHighQPixelAt(sx, sy, static_cast<unsigned short*>(out));
    else
        m_Source->GetHighQPixelAt(sx, sy, static_cast<unsigned char*>(out));
}

void ocConvertedImage::GetHighQPixelAt(double x, double y, unsigned char* out)
{
    GetHighQPixelAt(x, y, out, SampleSize8);
}

void ocConvertedImage::GetHighQPixelAt(double x, double y, unsigned short* out)
{
    GetHighQPixelAt(x, y, out, SampleSize16);
}

void ocConvertedImage::Serialize(ocProjectFile& file)
{
    ocSingleSourceImage::Serialize(file);
    // The lazy mark makes a later request for a higher quality run the normal pass first, which
    // sets the output size.
    if (!file.IsStoring())
        m_Lazy = true;
}
