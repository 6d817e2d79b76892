#include "options/ocPrintout.h"

#include "views/ocPanoramaView.h"

#include "image/ocImage.h"

#include <wx/region.h>

#include <algorithm>

ocPrintout::ocPrintout(ocImage* image, const wxString& title) : wxPrintout(title), m_Image(image)
{
}

void ocPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = *pageFrom = 1;
    *maxPage = *pageTo = 1;
}

bool ocPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (page != 1 || !dc || !m_Image || m_Image->m_Width <= 0 || m_Image->m_Height <= 0)
        return false;
    // The printer's profile may have changed since the last page.
    ocPanoramaView::GetPrinterProfile(true);
    const wxRect area = GetLogicalPageMarginsRect(m_PrintData ? wxPageSetupDialogData(*m_PrintData)
                                                              : wxPageSetupDialogData());
    const double scale = std::min(static_cast<double>(area.width) / m_Image->m_Width,
                                  static_cast<double>(area.height) / m_Image->m_Height);
    const int x = area.x + static_cast<int>((area.width - m_Image->m_Width * scale) / 2);
    const int y = area.y + static_cast<int>((area.height - m_Image->m_Height * scale) / 2);
    const wxRegion region(area);
    m_Image->DrawAtWithScale(dc, region, nullptr, x, y, scale, -1);
    return true;
}
