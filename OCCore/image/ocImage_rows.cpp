// The frame the pixel loaders share: sizing the image for its file, placing file rows by the
// image's rotation, filling what a damaged file does not hold, and marking the result.
#include "image/ocImageFiles.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImageInfo.h"
#include "image/ocImageServices.h"
#include "services/Cor_Format.h"
#include "services/Cor_Resources.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ocImageFiles
{
namespace
{
constexpr unsigned long long kAlwaysFits = 16ull << 20;
} // namespace

void Report(const wxString& templ, const wxString& path)
{
    ocImageServices::MessageBox(Cor_Message(templ, path), wxOK | wxICON_HAND);
}

void ReportDamaged(const wxString& path)
{
    Report(_("%1 is damaged or incomplete; what is missing is shown as background."), path);
}

// Under overcommit an allocation far beyond the machine succeeds, and the kernel ends the program
// once the pixels are written, with the user's unsaved work: the size is checked first. Buffers of
// a few megabytes are left to the allocator: reading what the process may use costs more.
bool FitsInMemory(ocImage* image, int width, int height, unsigned long long held, bool tell)
{
    const unsigned long long raster = ocImage::BufferBytes(width, height + 1LL, 4);
    const unsigned long long need = raster + (image->Has45BitImage() ? ocImage::BufferBytes(width, height, 6) : 0);
    if (need <= held + kAlwaysFits)
        return true;
    const unsigned long long available = Cor_AvailableMemory();
    if (need - std::min(need, held) <= available)
        return true;
    if (!tell)
        return false;
    // A picture the program computes has no file to name.
    const wxString text = image->m_FileName.empty()
                              ? _("A picture of %2 x %3 pixels needs %4 of memory, and only %5 are available.")
                              : _("%1 is too large to open: its %2 x %3 pixels need %4 of memory, and only %5 are "
                                  "available.");
    ocImageServices::MessageBox(Cor_Message(text, image->m_FileName, width, height, Cor_ByteSize(need),
                                            Cor_ByteSize(available)),
                                wxOK | wxICON_HAND);
    return false;
}

const ocColorProfile* WorkingProfile(const ocPanoramaDoc* document)
{
    return document ? document->WorkingProfileInUse() : &ocColorProfile::s_NoProfile;
}

} // namespace ocImageFiles

ocRowPlacer::ocRowPlacer(int fileWidth, int fileHeight, ImageRotation rotation) : m_FileWidth(fileWidth)
{
    const ptrdiff_t w = fileWidth, h = fileHeight;
    switch (((rotation % 4) + 4) % 4)
    {
    case 1: // column h-1-y, row x; the image is h wide
        m_Start = h - 1, m_RowStep = -1, m_PixelStep = h;
        break;
    case 2: // column w-1-x, row h-1-y
        m_Start = (h - 1) * w + w - 1, m_RowStep = -w, m_PixelStep = -1;
        break;
    case 3: // column y, row w-1-x; the image is h wide
        m_Start = (w - 1) * h, m_RowStep = 1, m_PixelStep = -h;
        break;
    default:
        m_Start = 0, m_RowStep = w, m_PixelStep = 1;
        break;
    }
}

ocRowLoad::ocRowLoad(ocImage* image)
    : m_Image(image), m_Placer(nullptr), m_FileWidth(0), m_FileHeight(0), m_ToRaster(false), m_Raster(nullptr),
      m_Raw(nullptr), m_Work(nullptr), m_Scratch(nullptr)
{
}

ocRowLoad::~ocRowLoad()
{
    delete m_Placer;
    std::free(m_Work);
    std::free(m_Scratch);
}

bool ocRowLoad::Begin(int fileWidth, int fileHeight, bool toRaster, bool everyRow)
{
    if (!ocImageLimits::Acceptable(fileWidth, fileHeight))
    {
        ocImageFiles::Report(_("%1 has an unsupported format."), m_Image->m_FileName);
        return false;
    }
    // The work rows come before the image is sized, so that a failure here leaves the image as
    // it was rather than with buffers nobody fills.
    m_Work = static_cast<unsigned char*>(std::malloc(ocImage::BufferBytes(fileWidth, 1, 8)));
    m_Scratch = static_cast<unsigned char*>(std::malloc(ocImage::BufferBytes(fileWidth, BandRows, 4)));
    if (!m_Work || !m_Scratch)
    {
        ocImageServices::MessageBox(_("Out of memory."), wxOK);
        return false;
    }
    m_FileWidth = fileWidth;
    m_FileHeight = fileHeight;
    m_ToRaster = toRaster;
    // The file decides the size: a file replaced since it was measured never overruns a buffer.
    const bool turned = m_Image->m_Rotation % 2 != 0;
    m_Image->m_Width = turned ? fileHeight : fileWidth;
    m_Image->m_Height = turned ? fileWidth : fileHeight;
    m_Image->m_LeaveUnfilled = everyRow;
    m_Image->ReallocRaw();
    m_Image->m_LeaveUnfilled = false;
    if (toRaster)
        m_Image->AllocRaster();
    m_Raw = m_Image->m_Raw ? m_Image->m_Raw->m_Pixels : nullptr;
    m_Raster = m_Image->m_Raster;
    if (toRaster ? !m_Raster : !m_Raw)
        return false; // the image has said "Out of memory."
    m_Placer = new ocRowPlacer(fileWidth, fileHeight, m_Image->m_Rotation);
    return true;
}

bool ocRowLoad::UserCancelled()
{
    return ocImageServices::Cancelled();
}

void ocRowLoad::RowDone(int rowsDone, int rows)
{
    ocImageServices::UpdateProgress(static_cast<double>(rowsDone) / rows);
}

unsigned char* ocRowLoad::Row8(int y)
{
    return m_Placer->Straight() ? m_Raster + m_Placer->RowStart(y) * 4 : m_Work;
}

unsigned short* ocRowLoad::Row16(int y)
{
    return m_Placer->Straight() ? m_Raw + m_Placer->RowStart(y) * 3 : reinterpret_cast<unsigned short*>(m_Work);
}

void ocRowLoad::Fill(int from, int to)
{
    if (!m_Placer)
        return; // Begin found no buffer to fill and has said so
    const unsigned char background = m_Image->m_Document ? m_Image->m_Document->m_Background8 : 0xFF;
    for (int y = std::max(from, 0); y < std::min(to, m_FileHeight); ++y)
        if (m_ToRaster)
        {
            unsigned char* row = Row8(y);
            std::memset(row, background, static_cast<size_t>(m_FileWidth) * 4);
            for (int x = 0; x < m_FileWidth; ++x)
                row[x * 4 + 3] = 0;
            Put(y, row);
        }
        else
        {
            unsigned short* row = Row16(y);
            std::memset(row, background, static_cast<size_t>(m_FileWidth) * 6);
            Put(y, row);
        }
}

void ocRowLoad::Finish(Outcome outcome)
{
    ocImage* image = m_Image;
    const size_t pixels = static_cast<size_t>(image->m_Width) * image->m_Height;
    if (m_ToRaster && m_Raw && m_Raster)
    {
        const unsigned char* s = m_Raster;
        unsigned short* d = m_Raw;
        for (size_t i = 0; i < pixels; ++i, s += 4, d += 3)
        {
            d[0] = static_cast<unsigned short>(s[0] << 8);
            d[1] = static_cast<unsigned short>(s[1] << 8);
            d[2] = static_cast<unsigned short>(s[2] << 8);
        }
    }
    if (outcome == Cancelled)
    {
        image->m_Lazy = true;
        return;
    }
    if (outcome == Failed)
        return;
    const ValidRect whole{0, image->m_Width, 0, image->m_Height, 1, 1};
    image->m_RawValid = whole;
    if (m_ToRaster)
        image->m_RasterValid = whole;
}
