/*
 * Runs the protocol of a stage's computation, from the request for pixels to the release of the
 * source's memory. LoadRawFromSource first lets LoadRawDone answer from current pixels or the
 * saved file; failing that, it loads the source, takes its size, computes the whole image and
 * marks it valid. Meanwhile the progress steps and the cancel test share the counters and
 * m_Stopped, which once set ends the run and leaves the stage lazy.
 */
#include "stages/ocSingleSourceImage.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImageServices.h"
#include "services/Cor_Format.h"

#include <wx/intl.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(ocSingleSourceImage, ocImage);

ocSingleSourceImage::ocSingleSourceImage()
    : m_ProgressTotal(0), m_ProgressDone(0), m_ProgressActive(false), m_Stopped(false)
{
    m_Computed = true;
    m_Rotatable = false;
}

ocSingleSourceImage::ocSingleSourceImage(ocImage* source) : ocSingleSourceImage()
{
    m_Source = source;
}

ocImage* ocSingleSourceImage::Clone()
{
    ocSingleSourceImage* clone = new ocSingleSourceImage(m_Source);
    clone->CloneInitFrom(this);
    return clone;
}

void ocSingleSourceImage::SetSourceImage(ocImage* source)
{
    m_Source = source;
    if (!source)
        return;
    m_ResolutionUnits = source->m_ResolutionUnits;
    m_XResolution = source->m_XResolution;
    m_YResolution = source->m_YResolution;
}

bool ocSingleSourceImage::LoadRawDone(Quality quality)
{
    // Pixels of a lower quality cannot serve a higher request, nor can a file saved from them, so
    // the file is forgotten before the load below could use it.
    if (quality > m_Quality)
    {
        m_Lazy = true;
        InvalidateRaw();
        ForgetSavedFile();
    }
    if (!m_Lazy)
        return true;
    if (!m_FileName.empty())
    {
        ocImage::LoadRaw(quality);
        // A file that could not be used has had its name dropped: compute from the source.
        if (!m_FileName.empty())
            return true;
    }
    return false;
}

void ocSingleSourceImage::LoadRawFromSource(Quality quality)
{
    if (LoadRawDone(quality) || !m_Source)
        return;
    m_Source->LoadRaw(quality);
    const int w = m_Source->m_Width, h = m_Source->m_Height;
    m_Busy = true;
    m_Lazy = false;
    m_Quality = quality;
    InvalidateThumbnail();
    SetWidthAndHeight(w, h);
    // A computation may return before BeginProgress, as for an empty rectangle, and a stop left by
    // an earlier run would then count against this one.
    m_Stopped = false;
    ComputeRaw(0, 0, w, h, 1, 1);
    if (m_Stopped)
    {
        // Rows skipped on a cancel hold no result: the next access computes the stage again.
        m_Lazy = true;
        InvalidateRaw();
    }
    else
    {
        const ValidRect whole{0, w, 0, h, 1, 1};
        m_RawValid = whole;
        // A 16-bit stage keeps its result in the raw buffer, so its raster is not marked valid
        // here.
        if (!Has45BitImage())
            m_RasterValid = whole;
    }
    m_Source->SwapOut(true);
    m_Busy = false;
}

// Must be called before the source is loaded, since ReleaseSource goes by the state found here;
// without a document the resident pair stays null and is not put back.
ocSingleSourceImage::SourceState ocSingleSourceImage::RememberSource() const
{
    SourceState state;
    state.lazy = m_Source->Lazy();
    if (m_Document)
        std::copy(m_Document->m_ResidentImages, m_Document->m_ResidentImages + 2, state.resident);
    return state;
}

void ocSingleSourceImage::ReleaseSource(const SourceState& before, bool thumbnail)
{
    if (thumbnail)
    {
        if (!before.lazy)
            return;
        if (m_Document)
            std::copy(before.resident, before.resident + 2, m_Document->m_ResidentImages);
    }
    m_Source->SwapOut(true);
}

bool ocSingleSourceImage::CreateLazyFromSource()
{
    MakeLazy();
    FreeImages(true);
    MakeDependentsLazy();
    if (m_Source)
    {
        m_Width = m_Source->m_Width;
        m_Height = m_Source->m_Height;
    }
    return true;
}

std::vector<const void*> ocSingleSourceImage::SourceRows(bool stopOnCancel)
{
    const int rows = m_Source->m_Height;
    std::vector<const void*> table(static_cast<size_t>(rows > 0 ? rows : 0), nullptr);
    const bool eightBit = EightBit();
    if (eightBit)
        m_Source->ComputeRaster();
    for (int y = 0; y < rows && !(stopOnCancel && Cancelled()); ++y)
        table[y] = eightBit ? static_cast<const void*>(m_Source->RasterLine(y))
                            : static_cast<const void*>(m_Source->ScanLine(y));
    return table;
}

wxString ocSingleSourceImage::ProgressText(const wchar_t* batch, const wchar_t* single) const
{
    // Image 2 of 5 gets the batch text; a number past the count, such as 6 of 5, or a count of 0
    // gets the single one.
    if (m_ImageCount > 0 && m_ImageCount >= m_ImageNumber)
        return Cor_String(wxGetTranslation(batch), m_ImageNumber, m_ImageCount);
    return wxGetTranslation(single);
}

void ocSingleSourceImage::ShowProgress(const wxString& text)
{
    ocImageServices::ShowProgress(text);
}

bool ocSingleSourceImage::NextRow()
{
    m_Stopped = m_Stopped || Cancelled();
    return !m_Stopped;
}

void ocSingleSourceImage::StepProgress()
{
    StepProgress(1);
}

void ocSingleSourceImage::StepProgress(long long steps)
{
    m_ProgressDone += static_cast<int>(steps);
    if (m_ProgressActive && m_ProgressTotal > 0)
        ocImageServices::UpdateProgress(static_cast<double>(m_ProgressDone) / m_ProgressTotal);
}

bool ocSingleSourceImage::EachBand(int rows, int width, const ocWorkerPool::Band& band, bool cancellable)
{
    if (m_Stopped)
        return false;
    long long stepped = 0;
    // The callback gets the total of rows done so far, so the step is the difference: totals of 16
    // and then 40 move the progress by 16 and 24.
    ocWorkerPool::ForBands(0, rows, ocWorkerPool::BandRows(width), band, [&](long long done) {
        StepProgress(done - stepped);
        stepped = done;
        m_Stopped = m_Stopped || (cancellable && Cancelled());
        return !m_Stopped;
    });
    return !m_Stopped;
}

void ocSingleSourceImage::EndProgress()
{
    // Only a computation that showed progress hides it, so one over a rectangle leaves another's
    // display alone.
    if (m_ProgressActive)
        ocImageServices::HideProgress();
    m_ProgressActive = false;
}

bool ocSingleSourceImage::Cancelled()
{
    return ocImageServices::Cancelled();
}
