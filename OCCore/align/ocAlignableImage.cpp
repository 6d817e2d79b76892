/*
 * Holds the shared base of an image that is placed against a reference image and drawn from a
 * source image. Construction and cloning only set fields; pixels arrive when LoadRaw runs on a
 * lazy image, which shares the source's raw and, depending on the document, copies its raster. The
 * offset from the reference (m_DeltaX, m_DeltaY) and the alignable size together give the overlap
 * of the pair. The remaining methods fill per-element weight ramps and tents into buffers that
 * belong to the object and are reused from call to call.
 */
#include "align/ocAlignableImage.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImageServices.h"
#include "services/Cor_Memory.h"
#include "services/ocWorkerPool.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocAlignableImage, ocImage);

ocAlignableImage::ocAlignableImage()
{
    InitFields();
    m_Width = m_Height = 1;
}

// Takes size and resolution from the source but no pixels, as InitFields leaves the image lazy. A
// null source leaves just the InitFields defaults.
ocAlignableImage::ocAlignableImage(ocImage* source)
{
    InitFields();
    if (!source)
        return;
    m_Source = source;
    m_Width = source->m_Width;
    m_Height = source->m_Height;
    m_ResolutionUnits = source->m_ResolutionUnits;
    m_XResolution = source->m_XResolution;
    m_YResolution = source->m_YResolution;
    SetSizeNormalisers();
}

void ocAlignableImage::InitFields()
{
    m_Reference = nullptr;
    m_DeltaX = m_DeltaY = 0;
    m_AutoExposure = false;
    m_CenterWeighted = false;
    m_Pitch = m_Roll = 0.0;
    m_FocalLength = 0.0;
    m_BarrelAmount = 0.0;
    m_FalloffAmount = m_FalloffSize = 0.0;
    m_BlackLevel[0] = m_BlackLevel[1] = m_BlackLevel[2] = 0;
    m_ExposureTable = nullptr;
    m_ExposureRatio = kUnmeasured;
    m_ReferenceExposure = 1.0;
    m_Exposure = 1.0;
    // These stay at 1.0 until SetSizeNormalisers runs with a source attached.
    m_LongSide = m_HalfShortSide = m_HalfDiagonal = 1.0;
    m_ExposureAdjustment = 0;
    m_FineTuningChanged = false;
    m_SavedExposureRatio = m_SavedReferenceExposure = m_SavedExposure = 0.0;
    m_SavedDeltaX = m_SavedDeltaY = 0;
    m_DefinedMarkers = 0;
    m_SimplexSolved = false;
    m_LeftSeam = m_RightSeam = nullptr;
    m_Next = nullptr;
    m_NeedsRender = m_NeedsBlend = false;
    m_KUpFloatBuffer = m_KDnFloatBuffer = m_EFloatBuffer = nullptr;
    m_KUpFixedBuffer = m_KDnFixedBuffer = m_EFixedBuffer = nullptr;
    m_KUpFloatCapacity = m_KDnFloatCapacity = m_KUpFixedCapacity = 0;
    m_KDnFixedCapacity = m_EFloatCapacity = m_EFixedCapacity = 0;
    m_AlignableWidth = m_AlignableHeight = 0;

    m_Computed = true;
    // A lazy image is one whose pixels LoadRaw still has to fetch.
    m_Lazy = true;
    m_Projection = ProjectionSpherical;
    m_ProjectionEditable = false;
    m_FovEditable = false;
    m_Masked = false;
}

ocAlignableImage::~ocAlignableImage()
{
    Cor_Free(m_KUpFloatBuffer);
    Cor_Free(m_KDnFloatBuffer);
    Cor_Free(m_KUpFixedBuffer);
    Cor_Free(m_KDnFixedBuffer);
    Cor_Free(m_EFloatBuffer);
    Cor_Free(m_EFixedBuffer);
    // The reference is not owned, so it is dropped here and not deleted.
    m_Reference = nullptr;
}

// Measures the source, not this image, so a 4000 x 3000 source gives 4000, 1500 and 2500. Without
// a source the previous values stay.
void ocAlignableImage::SetSizeNormalisers()
{
    if (!m_Source)
        return;
    const double w = m_Source->m_Width, h = m_Source->m_Height;
    m_LongSide = std::max(w, h);
    m_HalfShortSide = std::min(w, h) / 2.0;
    m_HalfDiagonal = std::sqrt(w * w + h * h) / 2.0;
}

ocImage* ocAlignableImage::Clone()
{
    // CreateObject goes through the run-time class, so a derived image registered with wxWidgets
    // clones as its own type and not as this base.
    ocAlignableImage* clone = static_cast<ocAlignableImage*>(GetClassInfo()->CreateObject());
    clone->CloneInitFrom(this);
    return clone;
}

// An image of another class gets just the base part of the copy. The reference, the seams and the
// weight buffers are not copied here.
void ocAlignableImage::CloneInitFrom(ocImage* image)
{
    ocImage::CloneInitFrom(image);
    ocAlignableImage* other = dynamic_cast<ocAlignableImage*>(image);
    if (!other)
        return;
    m_AlignableWidth = other->m_AlignableWidth;
    m_AlignableHeight = other->m_AlignableHeight;
    m_DeltaX = other->m_DeltaX;
    m_DeltaY = other->m_DeltaY;
    m_ReferenceMidpoint = other->m_ReferenceMidpoint;
    m_SourceMidpoint = other->m_SourceMidpoint;
    m_AutoExposure = other->m_AutoExposure;
    m_CenterWeighted = other->m_CenterWeighted;
    m_SimplexPair = other->m_SimplexPair;
    m_SimplexApplied = other->m_SimplexApplied;
    m_DefinedMarkers = other->m_DefinedMarkers;
    m_SimplexSolved = other->m_SimplexSolved;
    m_Pitch = other->m_Pitch;
    m_Roll = other->m_Roll;
    m_FocalLength = other->m_FocalLength;
    m_BarrelAmount = other->m_BarrelAmount;
    m_FalloffAmount = other->m_FalloffAmount;
    m_FalloffSize = other->m_FalloffSize;
    std::copy(other->m_BlackLevel, other->m_BlackLevel + 3, m_BlackLevel);
    m_Projection = other->m_Projection;
    m_ExposureRatio = other->m_ExposureRatio;
    m_ReferenceExposure = other->m_ReferenceExposure;
    m_Exposure = other->m_Exposure;
    m_LongSide = other->m_LongSide;
    m_HalfShortSide = other->m_HalfShortSide;
    m_HalfDiagonal = other->m_HalfDiagonal;
    m_Masked = other->m_Masked;
    // Two images must not hold the same table pointer, so the clone starts without one.
    m_ExposureTable = nullptr;
}

// The old reference is dropped first, so a null or refused argument leaves the image with none.
// The class must match exactly; a subclass is refused too.
void ocAlignableImage::SetReferenceImage(ocAlignableImage* reference)
{
    m_Reference = nullptr;
    if (!reference)
        return;
    if (reference->GetClassInfo() != GetClassInfo())
    {
        ocImageServices::MessageBox(_("Reference image must be same class."), wxOK | wxICON_ERROR);
        return;
    }
    m_Reference = reference;
}

// Width and height are left alone here; LoadRaw takes them from the source. Passing null detaches
// the source and keeps the last resolution.
void ocAlignableImage::SetSourceImage(ocImage* source)
{
    m_Source = source;
    if (!source)
        return;
    m_ResolutionUnits = source->m_ResolutionUnits;
    m_XResolution = source->m_XResolution;
    m_YResolution = source->m_YResolution;
}

int ocAlignableImage::AlignableWidth()
{
    // Zero or less means that no separate alignable size is set, and the image's own width counts.
    return m_AlignableWidth > 0 ? m_AlignableWidth : m_Width;
}

int ocAlignableImage::AlignableHeight()
{
    return m_AlignableHeight > 0 ? m_AlignableHeight : m_Height;
}

// Does nothing when the size already agrees, which includes an image with no alignable size set.
// Otherwise whatever was derived at the old size is discarded before the new size is set.
void ocAlignableImage::CheckAlignableSize()
{
    const int w = AlignableWidth(), h = AlignableHeight();
    if (m_Width == w && m_Height == h)
        return;
    InvalidateRaw();
    InvalidateRaster();
    ForgetSavedFile();
    ResetLeftRightX();
    SetWidthAndHeight(w, h);
}

// Measured in the reference's coordinates, so a reference must be set. With both widths 1000 and
// m_DeltaX 700 it gives min(1000, 1700) - 700 = 300; with m_DeltaX -200 it gives 800. Images that
// do not meet give a negative result.
int ocAlignableImage::OverlapWidth()
{
    return std::min(m_Reference->AlignableWidth(), m_DeltaX + AlignableWidth()) - std::max(m_DeltaX, 0);
}

int ocAlignableImage::OverlapHeight()
{
    return std::min(m_Reference->AlignableHeight(), m_DeltaY + AlignableHeight()) - std::max(m_DeltaY, 0);
}

// The base has no refinement: it reports false, yet still writes all four outputs, so callers
// never read unset values.
bool ocAlignableImage::Refine(Confidence, double* focalLength, bool, double* barrel, bool, double* falloffAmount,
                              double* falloffSize)
{
    *focalLength = 0.0;
    *barrel = 0.0;
    *falloffAmount = 0.0;
    *falloffSize = 0.5;
    return false;
}

void ocAlignableImage::LoadRaw(Quality quality)
{
    if (!m_Lazy)
        return;
    FreeImages(true);
    FreeFilteredImages();
    if (!m_Source)
        return;
    // The source must load first, because its size, raw and raster are read below.
    m_Source->LoadRaw(quality);
    m_Quality = quality;
    m_Width = m_Source->m_Width;
    m_Height = m_Source->m_Height;
    if (m_Source->m_Raw)
    {
        m_Raw = m_Source->m_Raw;
        // The raw is shared and not copied, so this image counts as one more holder.
        ++m_Raw->m_Refs;
        m_RawValid = m_Source->m_RawValid;
    }
    if (m_Document && m_Document->m_Use45BitPixels == 0)
    {
        // A source that keeps 16-bit pixels makes its raster only when asked; without this the
        // copy would be of a raster that was never computed.
        m_Source->ComputeRaster();
        const size_t bytes = BufferBytes(m_Width, m_Height, 4);
        if (m_Source->m_Raster && bytes)
        {
            // One row more, as the image base allocates its rasters.
            m_Raster = static_cast<unsigned char*>(Cor_Malloc(BufferBytes(m_Width, m_Height + 1LL, 4)));
            ocWorkerPool::Copy(m_Raster, m_Source->m_Raster, bytes);
            m_RasterValid = m_Source->m_RasterValid;
        }
    }
    // Cleared only once a source was there to load from; without one the image stays lazy and a
    // later call tries again.
    m_Lazy = false;
    InvalidateThumbnail();
}

void ocAlignableImage::ReallocRaw()
{
    ocImage::ReallocRaw();
    // Reallocation may follow a change of size, so the normalisers are taken afresh from the
    // source.
    SetSizeNormalisers();
}

namespace
{
// Grows a weight buffer to hold `count` elements; its capacity never shrinks.
template <typename T>
T* Hold(T*& buffer, int& capacity, int count)
{
    if (count > capacity)
    {
        // Growth starts from the null pointer and zero capacity set in InitFields. It may move the
        // buffer, so a pointer returned by an earlier call must not be kept.
        buffer = static_cast<T*>(Cor_Realloc(buffer, sizeof(T) * static_cast<size_t>(count)));
        capacity = count;
    }
    return buffer;
}

// The tent over [from, to) at element k, limited to 0..1.
struct Tent
{
    double middle, half;

    Tent(int from, int to) : middle((from + to) / 2.0), half((to - from) / 2.0)
    {
        // An empty span would divide by zero; a half width of 1 gives the elements on either side
        // of the point 0.5 each.
        if (half == 0.0)
            half = 1.0;
    }
    // The 0.5 samples each element at its centre: a span of 0 to 4 gives 0.25, 0.75, 0.75, 0.25.
    double operator()(int k) const { return std::clamp(1.0 - std::fabs((k + 0.5 - middle) / half), 0.0, 1.0); }
};

// Fills a ramp: `before` on elements 0 .. from - 1, ramp(i) on from .. to - 1 with i counted from
// `from`, `after` on to .. count - 1; only elements inside the buffer are written.
template <typename T, typename Ramp>
T* FillRamp(T* buffer, int count, int from, int to, T before, Ramp ramp, T after)
{
    // With from equal to to, the ramp is never called, so its division by a zero width never
    // happens and the result is a plain step.
    for (int k = 0; k < count; ++k)
        buffer[k] = k < from ? before : k < to ? ramp(k - from) : after;
    return buffer;
}
} // namespace

double* ocAlignableImage::EFloat(int count, int from, int to)
{
    double* buffer = Hold(m_EFloatBuffer, m_EFloatCapacity, count);
    const Tent tent(from, to);
    for (int k = 0; k < count; ++k)
        buffer[k] = tent(k);
    return buffer;
}

// The tent scaled to 128: a span of 0 to 4 gives 32, 96, 96, 32.
int* ocAlignableImage::EFixed(int count, int from, int to)
{
    int* buffer = Hold(m_EFixedBuffer, m_EFixedCapacity, count);
    const Tent tent(from, to);
    for (int k = 0; k < count; ++k)
        buffer[k] = static_cast<int>(std::nearbyint(tent(k) * 128));
    return buffer;
}

// A ramp from 2 to 6 gives 0, 0, 0.125, 0.375, 0.625, 0.875, then 1. KDnFloat with the same
// arguments gives the complement in a separate buffer, so both can be in use at once.
double* ocAlignableImage::KUpFloat(int count, int from, int to)
{
    const double width = to - from;
    return FillRamp(Hold(m_KUpFloatBuffer, m_KUpFloatCapacity, count), count, from, to, 0.0,
                    [width](int i) { return (i + 0.5) / width; }, 1.0);
}

double* ocAlignableImage::KDnFloat(int count, int from, int to)
{
    const double width = to - from;
    return FillRamp(Hold(m_KDnFloatBuffer, m_KDnFloatCapacity, count), count, from, to, 1.0,
                    [width](int i) { return 1.0 - (i + 0.5) / width; }, 0.0);
}

int* ocAlignableImage::KUpFixed(int count, int from, int to, int scale)
{
    const double width = to - from;
    return FillRamp(Hold(m_KUpFixedBuffer, m_KUpFixedCapacity, count), count, from, to, 0,
                    [=](int i) { return static_cast<int>(std::nearbyint((i + 0.5) * scale / width)); }, scale);
}

// Subtracts the same rounded value that KUpFixed stores, so the two weights add up to exactly
// scale at each element. With scale 128 over 0 to 4, up is 16, 48, 80, 112 and down is 112, 80,
// 48, 16. Rounding each side separately could break that sum.
int* ocAlignableImage::KDnFixed(int count, int from, int to, int scale)
{
    const double width = to - from;
    return FillRamp(Hold(m_KDnFixedBuffer, m_KDnFixedCapacity, count), count, from, to, scale,
                    [=](int i) { return scale - static_cast<int>(std::nearbyint((i + 0.5) * scale / width)); }, 0);
}
