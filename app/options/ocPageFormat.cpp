#include "options/ocPageFormat.h"

#include <wx/cmndata.h>
#include <wx/paper.h>
#include <wx/print.h>

#include <algorithm>
#include <cmath>

namespace
{
// The dots per inch a printer prints at for a print quality: the quality itself when it is one,
// else the resolution the platform's printer device gives each named quality.
double QualityResolution(wxPrintQuality quality)
{
    switch (quality)
    {
    case wxPRINT_QUALITY_HIGH:
        return 1200;
    case wxPRINT_QUALITY_MEDIUM:
        return 600;
    case wxPRINT_QUALITY_LOW:
        return 300;
    case wxPRINT_QUALITY_DRAFT:
        return 150;
    default:
        return quality > 0 ? quality : 600;
    }
}

// The paper size in millimetres that the settings name, portrait.
void DatabasePaper(const wxPrintData& data, double* width, double* height)
{
    wxSize size = data.GetPaperSize();
    if (const wxPrintPaperType* paper = wxThePrintPaperDatabase->FindPaperType(data.GetPaperId()))
    {
        *width = paper->GetWidth() / 10.0;
        *height = paper->GetHeight() / 10.0;
        return;
    }
    if (size.x <= 0 || size.y <= 0)
        size = wxSize(210, 297);
    *width = size.x;
    *height = size.y;
}
}  // namespace

ocPageFormat ocPageFormat::FromPrintout(const wxPrintout& printout)
{
    ocPageFormat format;
    int x = 0, y = 0, width = 0, height = 0;
    printout.GetPPIPrinter(&x, &y);
    printout.GetPageSizePixels(&width, &height);
    const wxRect paper = printout.GetPaperRectPixels();
    if (x <= 0 || y <= 0 || width <= 0 || height <= 0 || paper.width <= 0 || paper.height <= 0)
        return format;
    format.m_XResolution = x;
    format.m_YResolution = y;
    // The printer draws with the imageable area's corner at its origin.
    format.m_PageRight = width;
    format.m_PageBottom = height;
    // The framework takes the origin for the sheet's corner; where the platform puts it elsewhere,
    // the sheet begins that far above and to the left of it.
    double shiftX = 0, shiftY = 0;
    NativeOrigin(printout, &shiftX, &shiftY);
    format.m_PaperLeft = paper.x - shiftX * x / 25.4;
    format.m_PaperTop = paper.y - shiftY * y / 25.4;
    format.m_PaperRight = format.m_PaperLeft + paper.width;
    format.m_PaperBottom = format.m_PaperTop + paper.height;
    return format;
}

ocPageFormat ocPageFormat::FromPrintData(const wxPrintData& data)
{
    ocPageFormat format;
    format.m_XResolution = format.m_YResolution = QualityResolution(data.GetQuality());
    double width = 0, height = 0;
    double edges[4] = {0, 0, 0, 0};  // left, top, right, bottom
    if (!NativePaper(data, &width, &height, edges))
        DatabasePaper(data, &width, &height);
    if (data.GetOrientation() == wxLANDSCAPE)
    {
        // The sheet turns with its bottom to the left, as the platform's printing turns it.
        std::swap(width, height);
        const double turned[4] = {edges[3], edges[0], edges[1], edges[2]};
        std::copy(turned, turned + 4, edges);
    }
    const double dots = format.m_XResolution / 25.4;
    format.m_PaperRight = width * dots;
    format.m_PaperBottom = height * dots;
    format.m_PageLeft = edges[0] * dots;
    format.m_PageTop = edges[1] * dots;
    format.m_PageRight = (width - edges[2]) * dots;
    format.m_PageBottom = (height - edges[3]) * dots;
    return format;
}

ocPageFormat ocPageFormat::ForPrintout(const wxPrintout& printout, const wxPrintData* data)
{
    const ocPageFormat format = FromPrintout(printout);
    if (format.IsOk())
        return format;
    return FromPrintData(data ? *data : wxPrintData());
}

int ocPageFormat::Rint(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

bool ocPageFormat::IsOk() const
{
    return m_XResolution > 0 && m_YResolution > 0 && PaperWidth() > 0 && PaperHeight() > 0;
}

int ocPageFormat::LeftOffset() const
{
    return Rint(m_PageLeft - m_PaperLeft);
}

int ocPageFormat::TopOffset() const
{
    return Rint(m_PageTop - m_PaperTop);
}

int ocPageFormat::PaperWidth() const
{
    return Rint(m_PaperRight - m_PaperLeft);
}

int ocPageFormat::PaperHeight() const
{
    return Rint(m_PaperBottom - m_PaperTop);
}

int ocPageFormat::PageWidth() const
{
    return Rint(m_PageRight - m_PageLeft);
}

int ocPageFormat::PageHeight() const
{
    return Rint(m_PageBottom - m_PageTop);
}
