/*
 * Spreads one image over a grid of pages and draws the part that falls on each. OnPreparePrinting
 * comes first: Layout derives the printable rectangle and the scales from the project's settings
 * and the device context, the image to draw is picked or resampled, and its size gives the page
 * grid, on which SetClip depends. OnPrintPage then shifts the image so that the page's tile lies
 * in the printable rectangle. In a preview, OnBeginDocument repeats the layout for the current
 * zoom but keeps the image and the grid.
 */
#include "options/ocPrintout.h"

#include "options/ocPageFormat.h"
#include "views/ocPanoramaView.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/ocApp.h"
#include "stages/ocResampledImage.h"

#include <wx/dc.h>
#include <wx/intl.h>
#include <wx/pen.h>
#include <wx/region.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr auto Rint = &ocPageFormat::Rint;

// The numbers are those stored in the project's m_PrintLayout; LayoutOf's range check relies on
// FitPage being the lowest and FitWidth the highest.
enum FitMode
{
    FitPage = 0,
    FullSize = 1,
    FitHeight = 2,
    FitWidth = 3
};

// The print layout of the image's project; a project's own defaults for an image without one.
struct PrintLayout
{
    int fit = FitPage;
    bool centimetres = false;
    double left = 0, right = 0, top = 0, bottom = 0;
    bool overlap = true;
    bool marks = true;
};

PrintLayout LayoutOf(const ocImage* image)
{
    PrintLayout layout;
    const ocPanoramaDoc* doc = image->m_Document;
    if (!doc)
        return layout;
    layout.fit = doc->m_PrintLayout >= FitPage && doc->m_PrintLayout <= FitWidth ? doc->m_PrintLayout : FitPage;
    layout.centimetres = doc->m_PrintUnits == 1;
    layout.left = doc->m_PrintMarginLeft;
    layout.right = doc->m_PrintMarginRight;
    layout.top = doc->m_PrintMarginTop;
    layout.bottom = doc->m_PrintMarginBottom;
    layout.overlap = doc->m_PrintOverlap;
    layout.marks = doc->m_PrintRegistrationMarks;
    return layout;
}

// The image's resolution in dots per inch; 0 when unknown.
double InchResolution(const ocImage* image, double resolution)
{
    if (resolution <= 0)
        return 0;
    if (image->m_ResolutionUnits == ResolutionPerInch)
        return resolution;
    if (image->m_ResolutionUnits == ResolutionPerCentimetre)
        return resolution * 2.54;
    return 0;
}

// Pages a scaled extent needs: one more only where it runs at least 1/100 inch past the pages
// before it.
int PagesFor(double extent, int printable, double resolution)
{
    // At 600 dots per inch and 4800 printable dots the tolerance is 6: an extent of 4805 gives one
    // page, 4806 gives two. Layout keeps `printable` at 1 or more, so the division is defined.
    const int pages = static_cast<int>(std::floor((extent + printable - resolution / 100) / printable));
    return std::max(1, pages);
}
}  // namespace

ocPrintout::ocPrintout(ocImage* image, const wxString& title)
    : wxPrintout(title),
      m_Image(image),
      m_PrintImage(nullptr),
      m_PagesAcross(1),
      m_PagesDown(1),
      m_Column(0),
      m_Row(0),
      m_XResolution(0),
      m_YResolution(0),
      m_PrintData(nullptr)
{
}

ocPrintout::~ocPrintout()
{
    // Only a copy is owned; m_Image stays the caller's and must live as long as the printout is
    // used. Before OnPreparePrinting the pointer is null and nothing is deleted.
    if (m_PrintImage != m_Image)
        delete m_PrintImage;
}

void ocPrintout::Layout(double* sx, double* sy)
{
    const PrintLayout layout = LayoutOf(m_Image);
    const ocPageFormat format = ocPageFormat::ForPrintout(*this, m_PrintData);

    // The device context may be a zoomed preview bitmap of the page.
    double factor = 1;
    int pageWidth = 0, pageHeight = 0;
    GetPageSizePixels(&pageWidth, &pageHeight);
    if (wxDC* dc = GetDC())
    {
        const wxSize size = dc->GetSize();
        // A preview bitmap 384 pixels wide for a page of 4800 dots gives 0.08, and 600 dots per
        // inch become 48. The geometry below is in these device pixels.
        if (pageWidth > 0 && pageHeight > 0 && size.x > 0 && size.y > 0)
            factor = (static_cast<double>(size.x) / pageWidth + static_cast<double>(size.y) / pageHeight) / 2;
    }
    m_XResolution = format.m_XResolution * factor;
    m_YResolution = format.m_YResolution * factor;
    const int leftOffset = Rint(format.LeftOffset() * factor);
    const int topOffset = Rint(format.TopOffset() * factor);
    const int paperWidth = Rint(format.PaperWidth() * factor);
    const int paperHeight = Rint(format.PaperHeight() * factor);

    const double unit = layout.centimetres ? 2.54 : 1;
    const double xPerUnit = m_XResolution / unit;
    const double yPerUnit = m_YResolution / unit;
    // Margins that leave no room still give a printable pixel, so the geometry stays defined.
    const int width = std::max(1, paperWidth - Rint((layout.left + layout.right) * xPerUnit));
    const int height = std::max(1, paperHeight - Rint((layout.top + layout.bottom) * yPerUnit));
    // Margins count from the paper's edge, device pixels from the imageable corner: a margin of
    // 300 with an offset of 150 starts at 150. A margin smaller than the offset gives a negative
    // start.
    m_Printable.left = Rint(xPerUnit * layout.left - leftOffset);
    m_Printable.right = m_Printable.left + width;
    m_Printable.top = Rint(yPerUnit * layout.top - topOffset);
    m_Printable.bottom = m_Printable.top + height;

    const double imageWidth = m_Image->m_Width;
    const double imageHeight = m_Image->m_Height;
    if (imageWidth <= 0 || imageHeight <= 0)
    {
        // Nothing to draw: one page at any scale.
        *sx = *sy = 1;
        return;
    }
    switch (layout.fit)
    {
    // Equal size in inches needs sx / m_XResolution = sy / m_YResolution. On a 1200 x 600 dpi
    // printer a vertical scale of 2 therefore goes with a horizontal one of 4.
    case FitHeight:
        *sy = height / imageHeight;
        *sx = *sy * m_XResolution / m_YResolution;
        break;
    case FitWidth:
        *sx = width / imageWidth;
        *sy = *sx * m_YResolution / m_XResolution;
        break;
    case FullSize:
    {
        // A 300 dpi image on a 600 dpi device gets a scale of 2. If either resolution is unknown,
        // an image pixel becomes one device pixel both ways.
        const double x = InchResolution(m_Image, m_Image->m_XResolution);
        const double y = InchResolution(m_Image, m_Image->m_YResolution);
        *sx = x > 0 && y > 0 ? m_XResolution / x : 1;
        *sy = x > 0 && y > 0 ? m_YResolution / y : 1;
        break;
    }
    default:
        // The smaller physical scale wins.
        *sx = width / imageWidth;
        *sy = height / imageHeight;
        // Compares sx / m_XResolution with sy / m_YResolution without dividing. For 4500 x 6000
        // printable pixels, equal resolutions and a 3000 x 2000 image, 1.5 wins over 3 and both
        // scales become 1.5.
        if (*sx * m_YResolution <= *sy * m_XResolution)
            *sy = *sx * m_YResolution / m_XResolution;
        else
            *sx = *sy * m_XResolution / m_YResolution;
        break;
    }
}

void ocPrintout::SetClip()
{
    // Starts afresh from the printable rectangle, so a repeated call does not widen it twice. The
    // page counts must be set by then.
    m_Clip = m_Printable;
    if (!LayoutOf(m_Image).overlap)
        return;
    // Each page shows 0.2 inch of its neighbours' part beyond every shared edge.
    if (m_PagesAcross > 1)
    {
        const int extra = Rint(0.2 * m_XResolution);
        m_Clip.left -= extra;
        m_Clip.right += extra;
    }
    if (m_PagesDown > 1)
    {
        const int extra = Rint(0.2 * m_YResolution);
        m_Clip.top -= extra;
        m_Clip.bottom += extra;
    }
}

void ocPrintout::OnPreparePrinting()
{
    app->ShowProgress(0, L"", 2, _("printing"), wxString());
    double sx = 1, sy = 1;
    Layout(&sx, &sy);

    if (sx >= 1 && sx == sy)
    {
        m_PrintImage = m_Image;
        m_PrintImage->SetPrintScale(sx);
    }
    else
    {
        // A preview only corrects the aspect ratio and scales while drawing, so zooming never
        // resamples; printing resamples once, filtered, to the printer's resolution.
        const bool preview = IsPreview();
        const double drawn = (sx + sy) / 2;
        const double scale = preview ? drawn : 1;
        // With sx = 2 and sy = 1 a preview copies a 1200 x 600 image to 1600 x 400 and draws it at
        // 1.5, giving 2400 x 600. Printing makes the copy 2400 x 600 and draws it at 1.
        m_PrintImage =
            MakePrintCopy(Rint(m_Image->m_Width * sx / scale), Rint(m_Image->m_Height * sy / scale), !preview);
        if (m_PrintImage)
            m_PrintImage->SetPrintScale(scale);
        else
        {
            // Without a copy the image itself is drawn to scale: unfiltered, but at its size.
            m_PrintImage = m_Image;
            m_PrintImage->SetPrintScale(drawn);
        }
    }
    m_PrintImage->LoadRaw(0);

    const double p = m_PrintImage->m_PrintScale;
    m_PagesAcross = PagesFor(m_PrintImage->m_Width * p, m_Printable.right - m_Printable.left, m_XResolution);
    m_PagesDown = PagesFor(m_PrintImage->m_Height * p, m_Printable.bottom - m_Printable.top, m_YResolution);
    SetClip();
}

ocImage* ocPrintout::MakePrintCopy(int width, int height, bool filtered)
{
    ocResampledImage* copy = new ocResampledImage(m_Image, width, height, filtered, 0, "print image", 0, 0);
    copy->SetDocument(m_Image->m_Document);
    if (m_Image->m_Document)
        copy->SetColor(&m_Image->m_Document->m_ColorCorrection);
    if (copy->Create())
        return copy;
    delete copy;
    return nullptr;
}

bool ocPrintout::OnBeginDocument(int startPage, int endPage)
{
    // A zoom scales image and paper alike, so the page grid and the aspect-corrected copy stay
    // valid; only the rectangles and the drawing scale are renewed.
    if (IsPreview() && m_PrintImage)
    {
        double sx = 1, sy = 1;
        Layout(&sx, &sy);
        SetClip();
        m_PrintImage->SetPrintScale((sx + sy) / 2);
    }
    const int last = std::min(endPage, m_PagesAcross * m_PagesDown);
    if (m_PrintImage)
        m_PrintImage->SetPrintRange(startPage, last);
    return wxPrintout::OnBeginDocument(startPage, last);
}

void ocPrintout::OnEndDocument()
{
    wxPrintout::OnEndDocument();
}

void ocPrintout::OnBeginPrinting()
{
}

// The preview calls this after each page it renders, so the copy must not be freed here; the
// destructor does that.
void ocPrintout::OnEndPrinting()
{
}

bool ocPrintout::HasPage(int page)
{
    return page >= 1 && page <= m_PagesAcross * m_PagesDown;
}

// The count is right only after OnPreparePrinting; until then the grid is a single page.
void ocPrintout::GetPageInfo(int* minPage, int* maxPage, int* fromPage, int* toPage)
{
    *minPage = 1;
    *maxPage = m_PagesAcross * m_PagesDown;
    *fromPage = 1;
    *toPage = 1;
}

bool ocPrintout::OnPrintPage(int page)
{
    if (!HasPage(page) || !m_PrintImage)
        return false;
    if (app->Progress() != 0)
    {
        wxPrinterBase::sm_abortIt = true;
        return false;
    }
    m_PrintImage->SetPrintPage(page);
    wxDC* dc = GetDC();
    if (!dc || !dc->IsOk())
    {
        wxPrinterBase::sm_abortIt = true;
        return false;
    }
    // A printer chosen since the last page brings its own profile.
    ocPanoramaView::GetPrinterProfile(true);

    m_Column = (page - 1) % m_PagesAcross;
    m_Row = (page - 1) / m_PagesAcross;
    const double p = m_PrintImage->m_PrintScale;
    const int width = m_Printable.right - m_Printable.left;
    const int height = m_Printable.bottom - m_Printable.top;
    // The page grid is centred on the scaled image, or the image in the grid.
    m_ImageRect.left = width * m_Column + Rint((m_PrintImage->m_Width * p - width * m_PagesAcross) * 0.5);
    m_ImageRect.right = m_ImageRect.left + width;
    m_ImageRect.top = height * m_Row + Rint((m_PrintImage->m_Height * p - height * m_PagesDown) * 0.5);
    m_ImageRect.bottom = m_ImageRect.top + height;

    // wxWidgets intersects a new clipping region with the current one, so that one is dropped
    // first. After drawing, the clip goes again because the marks lie outside it.
    dc->DestroyClippingRegion();
    const wxRect clip(m_Clip.left, m_Clip.top, m_Clip.right - m_Clip.left, m_Clip.bottom - m_Clip.top);
    dc->SetClippingRegion(clip);
    // A scaled width of 7000 on two pages of 4800 gives tiles starting at -1300 and 3500. With
    // m_Printable.left at 150 the image's left edge is drawn at 1450 on the first page and at
    // -3350 on the second.
    m_PrintImage->DrawAtWithScale(dc, wxRegion(clip), nullptr, m_Printable.left - m_ImageRect.left,
                                  m_Printable.top - m_ImageRect.top, p, -1);
    dc->DestroyClippingRegion();
    if (LayoutOf(m_Image).marks)
        DrawMarks(dc);

    if (app->Progress() != 0)
    {
        wxPrinterBase::sm_abortIt = true;
        return false;
    }
    return true;
}

// Marks at both ends of every edge the page shares with a neighbour, outside the clip rectangle:
// 0.3 inch beyond the printable edge, 0.5 inch where that direction overlaps.
void ocPrintout::DrawMarks(wxDC* dc)
{
    const bool overlap = LayoutOf(m_Image).overlap;
    int ox = Rint(0.3 * m_XResolution);
    int oy = Rint(0.3 * m_YResolution);
    // The clip reaches 0.2 inch further here, so the marks move out by as much and their arms, 0.1
    // inch long, stay 0.2 inch clear of it.
    if (overlap && m_PagesAcross > 1)
        ox = Rint(ox + 0.2 * m_XResolution);
    if (overlap && m_PagesDown > 1)
        oy = Rint(oy + 0.2 * m_YResolution);
    dc->SetPen(wxPen(*wxBLUE, 1, wxPENSTYLE_SOLID));
    const ocRect& r = m_Printable;
    if (m_Column > 0)
    {
        DrawRegistrationMark(dc, r.left, r.top - oy);
        DrawRegistrationMark(dc, r.left, r.bottom + oy);
    }
    // The right edge here and the left edge of the next page are the same line of the image, so
    // laying their marks on each other joins the pages.
    if (m_Column < m_PagesAcross - 1)
    {
        DrawRegistrationMark(dc, r.right, r.top - oy);
        DrawRegistrationMark(dc, r.right, r.bottom + oy);
    }
    if (m_Row > 0)
    {
        DrawRegistrationMark(dc, r.left - ox, r.top);
        DrawRegistrationMark(dc, r.right + ox, r.top);
    }
    if (m_Row < m_PagesDown - 1)
    {
        DrawRegistrationMark(dc, r.left - ox, r.bottom);
        DrawRegistrationMark(dc, r.right + ox, r.bottom);
    }
}

void ocPrintout::DrawRegistrationMark(wxDC* dc, int x, int y)
{
    // Reach from the centre each way: at 600 dpi the lines run from x - 60 to x + 60. Separate
    // values keep the mark square when the resolutions differ.
    const int h = Rint(0.1 * m_XResolution);
    const int v = Rint(0.1 * m_YResolution);
    dc->DrawLine(x - h, y - v, x + h, y + v);
    dc->DrawLine(x + h, y - v, x - h, y + v);
}
