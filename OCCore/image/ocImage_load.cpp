// Bringing an image's pixels into memory: the resident-image rule, images without a file, files
// read through their format's loader and converted into the working colour profile, and the
// recomputation of a computed image at high quality.
#include "image/ocImage.h"

#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImageFiles.h"
#include "image/ocImageInfo.h"
#include "image/ocImageServices.h"
#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "stages/ocColorCorrection.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstring>

namespace
{
// The stage timers that bracket high-quality recomputation and reading a file.
const int StageHighQuality = 20;
const int StageReading = 3;

// The correction an image has when nothing was changed.
const ocColorCorrection& Identity()
{
    static const ocColorCorrection* identity = new ocColorCorrection;
    return *identity;
}
} // namespace

void ocImage::LoadRaw(Quality quality)
{
    if (WaitingForMemory())
        return;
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
    if (!m_FileName.empty())
    {
        LoadFile();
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
    FillWithoutFile();
}

void ocImage::DropStoredFile()
{
    m_FileName.clear();
    m_FileInternal = false;
    m_FileInProjectFolder = true;
    m_FileFlags = false;
    m_Quality = QualityNormal;
}

void ocImage::LoadFile()
{
    m_Busy = true;
    m_Lazy = false;
    m_FileUnread = false;
    const unsigned long messages = ocImageServices::MessagesShown();
    ocImageInfo* info = ImageOpen(false, false);
    if (!info && m_Computed)
    {
        // Whatever took the file away, the image's sources still make it.
        DropStoredFile();
        m_Busy = false;
        return;
    }
    if (!info)
    {
        // The file went away or changed after it was bound: one message, then pixels that show
        // the gap, so that every accessor still finds its buffer.
        if (ocImageServices::MessagesShown() == messages)
            ocImageFiles::Report(_("Cannot open file %1."), m_FileName);
        FillWithoutFile();
        m_FileUnread = true;
        m_Busy = false;
        return;
    }

    wxString base, extension;
    Cor_SplitPath(m_FileName, nullptr, &base, &extension);
    pTiming->Start(StageReading);
    ocImageServices::ShowProgress(Cor_String(_("Reading %1%2"), base, extension));
    switch (info->m_Format)
    {
    case ocFormatOci:
        LoadRawOci(info);
        break;
    case ocFormatTiff:
        LoadRawTiff(info);
        break;
    case ocFormatJpeg:
        LoadRawJpeg(info);
        break;
    case ocFormatBmp:
        LoadRawBmp(info);
        break;
    default:
        LoadRawPng(info);
        break;
    }
    delete info;
    ocImageServices::HideProgress();
    pTiming->Stop(StageReading);

    if (!m_Raw && !m_Raster && m_Width > 0 && m_Height > 0 && !m_MemoryRefused)
    {
        FillWithoutFile(); // the loader refused the file before it had buffers; it has said why
        m_FileUnread = true;
    }
    const ValidRect& loaded = m_Raw ? m_RawValid : m_RasterValid;
    if (!m_Lazy && !m_FileInternal && loaded.IsWhole(m_Width, m_Height))
        ConvertToWorkingProfile();
    if (!m_Color->Equals(&Identity()))
        InvalidateRaster();
    if (!m_Computed)
        m_Quality = QualityHigh;
    m_Busy = false;
}

void ocImage::ConvertToWorkingProfile()
{
    const ocPanoramaDoc* doc = m_Document;
    if (!doc || !doc->m_EnableColorManagement)
        return;
    const ocColorProfile* to = ocImageFiles::WorkingProfile(doc);
    const ocColorProfile* from = &m_Profile;
    if (from->m_Location.locType == ocNoProfileLocation)
        from = doc->m_AssignProfile.empty() ? to : &doc->m_AssignedColorProfile;
    if (from->m_Location.locType == ocNoProfileLocation || to->m_Location.locType == ocNoProfileLocation ||
        from->m_UniqueName == to->m_UniqueName)
        return;
    OpaqueCMWorldRef* world = ocColorProfile::CreateColorTransform(true, from, to, doc->m_ConversionIntent);
    if (!world)
        return;
    if (m_Raw)
    {
        ocColorProfile::TranslateBitmapBits_16(world, m_Raw->m_Pixels, bitmapRedFirst, m_Width, m_Height,
                                               m_Width * 6, m_Raw->m_Pixels, bitmapRedFirst, m_Width * 6);
        InvalidateRaster();
    }
    else if (m_Raster)
        ocColorProfile::TranslateBitmapBits_8(world, m_Raster, bitmapRedFirst | bitmapFourBytes, m_Width, m_Height,
                                              m_Width * 4, m_Raster, bitmapRedFirst | bitmapFourBytes, m_Width * 4);
    ocColorProfile::DestroyColorTransform(world);
}

void ocImage::FillWithoutFile()
{
    SetWidthAndHeight(m_Width, m_Height);
    if (m_MemoryRefused)
        return; // still lazy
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

    wxString text = _("Improving quality");
    if (m_ImageCount > 0 && m_ImageCount >= m_ImageNumber)
        text = Cor_String(_("Improving quality of image %1!d! of %2!d!"), m_ImageNumber, m_ImageCount);
    pTiming->Start(StageHighQuality);
    ocImageServices::ShowProgress(text);

    const bool wide = m_Raw != nullptr;
    const int band = 64;
    bool stopped = false;
    for (int x0 = 0; x0 < m_Width; x0 += band)
    {
        const int x1 = std::min(x0 + band, m_Width);
        UnmarkSources();
        // Rows run inside the band so that the written pixels stay contiguous.
        stopped = stopped || ocImageServices::Cancelled();
        if (!stopped)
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

    if (stopped)
    {
        // A picture cut short by Cancel is no picture: the image stays what it was, its saved
        // file and its quality included, and the next access reads or computes it again.
        InvalidateRaw();
        m_Lazy = true;
    }
    else
    {
        ForgetSavedFile();
        const ValidRect whole{0, m_Width, 0, m_Height, 1, 1};
        if (wide)
        {
            m_RawValid = whole;
            InvalidateRaster();
        }
        else
            m_RawValid = m_RasterValid = whole;
        m_Quality = quality;
    }
    ocImageServices::HideProgress();
    if (swapOption)
        *swapOption = swapSaved;
    pTiming->Stop(StageHighQuality);
    m_Busy = false;
}
