// Bringing an image's pixels into memory: the resident-image rule, images without a file, and
// the recomputation of a computed image at high quality.
#include "image/ocImage.h"

#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImageServices.h"
#include "services/Cor_Format.h"
#include "stages/ocColorCorrection.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstring>

namespace
{
// The stage timer that brackets high-quality recomputation.
const int StageHighQuality = 20;
} // namespace

void ocImage::LoadRaw(Quality quality)
{
    UseResident();
    if (!m_Lazy && quality <= m_Quality)
        return;
    if (m_Computed && quality > m_Quality)
    {
        // A recomputation already under way samples through this very call; let it finish.
        if (!m_Busy)
            RecomputeHighQuality(quality);
        return;
    }
    if (m_Computed)
    {
        m_Lazy = false;
        return;
    }
    if (!m_Lazy)
    {
        // The pixels of a resident image without a file exist nowhere else: they already are
        // its best quality, and refilling would destroy them.
        m_Quality = quality;
        return;
    }
    // Reading image files comes with the file loaders; until then a file-backed image loads as
    // one whose file cannot be read: the file-less fill.
    FillWithoutFile();
}

void ocImage::FillWithoutFile()
{
    SetWidthAndHeight(m_Width, m_Height);
    const unsigned char shade = BackgroundByte() ^ 0x1F;
    if (m_Raw)
        std::memset(m_Raw->m_Pixels, shade, BufferBytes(m_Width, m_Height, 6));
    else if (m_Raster)
        std::memset(m_Raster, shade, BufferBytes(m_Width, m_Height, 4));
    const ValidRect whole{0, m_Width, 0, m_Height, 1, 1};
    m_RawValid = whole;
    if (!m_Raw)
        m_RasterValid = whole;
    m_Lazy = false;
}

void ocImage::RecomputeHighQuality(Quality quality)
{
    bool* swapOption = m_Document ? &m_Document->m_SwapOutImages : nullptr;
    const bool swapSaved = swapOption && *swapOption;
    if (swapOption)
        *swapOption = false;
    m_Busy = true;
    m_Lazy = false;
    m_OutOfDate = false;

    InvalidateThumbnail();
    InvalidateHighQCaches();
    ReallocRaw();
    if (m_DocColor)
        m_Color->LoadFrom(m_DocColor);
    ForgetSavedFile();

    wxString text = _("Improving quality");
    if (m_ImageCount > 0 && m_ImageCount >= m_ImageNumber)
        text = Cor_String(_("Improving quality of image %1!d! of %2!d!"), m_ImageNumber, m_ImageCount);
    pTiming->Start(StageHighQuality);
    ocImageServices::ShowProgress(text);

    const bool wide = m_Raw != nullptr;
    const int band = 64;
    for (int x0 = 0; x0 < m_Width; x0 += band)
    {
        const int x1 = std::min(x0 + band, m_Width);
        UnmarkSources();
        // A cancelled band keeps the fill it was given; rows run inside the band so that the
        // written pixels stay contiguous.
        if (!ocImageServices::Cancelled())
            for (int y = 0; y < m_Height; ++y)
            {
                const size_t row = static_cast<size_t>(y) * m_Width;
                for (int x = x0; x < x1; ++x)
                {
                    if (wide)
                        GetHighQPixelAt(x + 0.5, y + 0.5, m_Raw->m_Pixels + (row + x) * 3);
                    else if (m_Raster)
                        GetHighQPixelAt(x + 0.5, y + 0.5, m_Raster + (row + x) * 4);
                }
            }
        if (swapOption)
            *swapOption = swapSaved;
        SwapOutUnmarkedSources();
        if (swapOption)
            *swapOption = false;
        ocImageServices::UpdateProgress(static_cast<double>(x1) / m_Width);
    }

    const ValidRect whole{0, m_Width, 0, m_Height, 1, 1};
    if (wide)
    {
        m_RawValid = whole;
        InvalidateRaster();
    }
    else
        m_RawValid = m_RasterValid = whole;
    m_Quality = quality;
    ocImageServices::HideProgress();
    if (swapOption)
        *swapOption = swapSaved;
    pTiming->Stop(StageHighQuality);
    m_Busy = false;
}
