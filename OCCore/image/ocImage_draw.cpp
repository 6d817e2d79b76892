// Drawing an image into a device context at a zoom factor, page by page when printing, and the
// image's thumbnail. Every path reduces to the same work: a table of source columns for the device
// columns, a source row per device row, and bands of device rows copied out of the display raster,
// colour-matched as one block and handed to the context as one bitmap.
#include "image/ocImage.h"

#include "decorations/ocMask.h"
#include "image/ocColorProfile.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"
#include "stages/ocColorCorrection.h"
#include "stages/ocResampledImage.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcprint.h>
#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/region.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Bytes of one band's bitmap: large enough that a window-sized view takes a handful of bitmaps,
// small enough that a printer page never asks for one huge image.
constexpr size_t kBandBytes = 1 << 20;

using ocMask::Rint;

int Clamp(int v, int low, int high)
{
    return std::min(std::max(v, low), high);
}

// Progress of a printout: the page within the range and the share of its rows already drawn.
struct PrintProgress
{
    bool printing = false;
    int page = 1;
    int pages = 1;
};

// Where each device pixel of the area being drawn takes its colour from: a source column for each
// device column, a source row for each device row.
struct SampleGrid
{
    int left = 0;
    int top = 0;
    std::vector<int> columns;
    std::vector<int> rows;
};

// Fills bands of device rows from the display raster and draws each band once.
class BandPainter
{
public:
    BandPainter(wxDC* dc, OpaqueCMWorldRef* world, const SampleGrid& grid, const unsigned char* raster,
                int rasterWidth)
        : m_dc(dc), m_world(world), m_grid(grid), m_raster(raster), m_rasterWidth(rasterWidth)
    {
    }

    // Draws every row; while printing, progress follows each row and a cancel stops at the next.
    void Paint(const PrintProgress& progress)
    {
        const int width = static_cast<int>(m_grid.columns.size());
        const int rows = static_cast<int>(m_grid.rows.size());
        if (width <= 0 || rows <= 0)
            return;
        const int bandRows = std::max<int>(1, std::min<size_t>(rows, kBandBytes / (static_cast<size_t>(width) * 3)));
        wxImage band(width, bandRows, false);
        int first = 0; // the first device row of the band
        int filled = 0;
        for (int r = 0; r < rows; ++r)
        {
            if (progress.printing && app && app->Progress() != 0)
                break;
            FillRow(band.GetData() + static_cast<size_t>(filled) * width * 3, m_grid.rows[r]);
            if (++filled == bandRows)
            {
                Flush(band, first, filled);
                first += filled;
                filled = 0;
            }
            if (progress.printing && app)
                app->UpdateProgress(static_cast<double>(progress.page - 1) / progress.pages +
                                    static_cast<double>(r + 1) / (static_cast<double>(progress.pages) * rows));
        }
        if (filled > 0)
            Flush(band, first, filled);
    }

private:
    void FillRow(unsigned char* out, int sourceRow) const
    {
        const unsigned char* line = m_raster + static_cast<size_t>(sourceRow) * m_rasterWidth * 4;
        for (const int column : m_grid.columns)
        {
            const unsigned char* p = line + static_cast<size_t>(column) * 4;
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            out += 3;
        }
    }

    void Flush(wxImage& band, int first, int rows)
    {
        const int width = band.GetWidth();
        if (m_world)
            ocColorProfile::TranslateBitmapBits_8(m_world, band.GetData(), bitmapRedFirst, width, rows, width * 3,
                                                  band.GetData(), bitmapRedFirst, width * 3);
        const wxImage part = rows == band.GetHeight() ? band : band.GetSubImage(wxRect(0, 0, width, rows));
        m_dc->DrawBitmap(wxBitmap(part), m_grid.left, m_grid.top + first, false);
    }

    wxDC* m_dc;
    OpaqueCMWorldRef* m_world;
    const SampleGrid& m_grid;
    const unsigned char* m_raster;
    int m_rasterWidth;
};

// The translated progress text of one page, and the dialogs that would print over the page hidden.
PrintProgress BeginPrintPage(const ocImage& image)
{
    PrintProgress progress;
    progress.printing = true;
    progress.page = image.m_PrintPage - image.m_PrintFrom + 1;
    progress.pages = std::max(1, image.m_PrintTo - image.m_PrintFrom + 1);
    if (!app)
        return progress;
    if (app->m_mainFrame)
        for (wxWindow* child : app->m_mainFrame->GetChildren())
            if (child->IsKindOf(wxCLASSINFO(wxDialog)))
                child->Hide();
    const wxString text = Cor_String(_("Printing page %1!d! of %2!d!"), progress.page, progress.pages);
    app->UpdateProgress(static_cast<double>(progress.page - 1) / progress.pages, text.wc_str());
    return progress;
}

// Turns the box so that its longer side lies along the image's longer side.
void TurnBox(int width, int height, int& boxWidth, int& boxHeight, ThumbFit fit)
{
    if (fit == ThumbFitSwapBox && (height < width) != (boxHeight < boxWidth))
        std::swap(boxWidth, boxHeight);
}

// The device area a draw covers, already clipped to the image's far edges.
struct DeviceArea
{
    int left, top, right, bottom;
    bool IsEmpty() const { return left >= right || top >= bottom; }
};
} // namespace

void ocImage::DrawPreviewAtWithScale(wxDC* dc, const wxRegion& region, OpaqueCMWorldRef* world, int x, int y,
                                     double scale, short flag)
{
    DrawAtWithScale(dc, region, world, x, y, scale, flag);
}

void ocImage::DrawAtWithScale(wxDC* dc, const wxRegion& region, OpaqueCMWorldRef* world, int x, int y,
                              double scale, short)
{
    if (m_DocColor && !m_Color->Equals(m_DocColor))
    {
        InvalidateRaster();
        m_Color->LoadFrom(m_DocColor);
    }
    EnsurePixelBuffer();
    if (Has45BitImage() ? !m_Raw : !m_Raster)
        return;

    const wxRect box = region.GetBox();
    DeviceArea area{std::max(box.x, x), std::max(box.y, y), box.x + box.width, box.y + box.height};
    area.right = std::min(area.right, Rint(x + m_Width * scale));
    area.bottom = std::min(area.bottom, Rint(y + m_Height * scale));
    if (area.IsEmpty())
        return;

    const bool printing = dc->IsKindOf(wxCLASSINFO(wxPrinterDC));
    SampleGrid grid;
    PrintProgress progress;
    if (std::fabs(scale - std::nearbyint(scale)) > 0.001 || printing)
    {
        // Any scale: each device pixel takes the source pixel nearest to its position.
        const int sx0 = std::max(0, Rint((area.left - x) / scale));
        const int sx1 = std::min(m_Width, Rint((area.right - x) / scale));
        const int sy0 = std::max(0, Rint((area.top - y) / scale));
        const int sy1 = std::min(m_Height, Rint((area.bottom - y) / scale));
        if (sx0 >= sx1 || sy0 >= sy1)
            return;
        // Rounding can land the last device pixel on the column or row just past the span.
        ComputeRaster(sx0, sy0, std::min(m_Width, sx1 + 1) - sx0, std::min(m_Height, sy1 + 1) - sy0, 1, 1);
        if (printing)
            progress = BeginPrintPage(*this);
        grid.left = area.left;
        grid.top = area.top;
        for (int c = 0; c < area.right - area.left; ++c)
            grid.columns.push_back(Clamp(Rint((area.left - x + c) / scale), 0, m_Width - 1));
        for (int r = 0; r < area.bottom - area.top; ++r)
            grid.rows.push_back(Clamp(Rint((area.top - y + r) / scale), 0, m_Height - 1));
    }
    else if (scale < 0.9999)
    {
        // Whole reductions: every n-th pixel of every n-th row.
        const long long n = std::llround(1.0 / scale);
        const int cx = static_cast<int>((area.left - x) * n), cy = static_cast<int>((area.top - y) * n);
        ComputeRaster(cx, cy, static_cast<int>((area.right - x) * n) - cx, static_cast<int>((area.bottom - y) * n) - cy,
                      static_cast<int>(n), static_cast<int>(n));
        area.right = std::min<long long>(area.right, m_Width / n + x);
        grid.left = area.left;
        grid.top = area.top;
        for (int c = 0; c < area.right - area.left; ++c)
            grid.columns.push_back(static_cast<int>(cx + c * n));
        for (int r = area.top; r < area.bottom && (r - y) * n < m_Height; ++r)
            grid.rows.push_back(static_cast<int>((r - y) * n));
    }
    else if (scale < 1.0001)
    {
        const int sx = area.left - x, sy = area.top - y;
        const int w = std::min(area.right - x, m_Width) - sx, h = std::min(area.bottom - y, m_Height) - sy;
        if (w <= 0 || h <= 0)
            return;
        ComputeRaster(sx, sy, w, h, 1, 1);
        grid.left = area.left;
        grid.top = area.top;
        for (int c = 0; c < w; ++c)
            grid.columns.push_back(sx + c);
        for (int r = 0; r < h; ++r)
            grid.rows.push_back(sy + r);
    }
    else
    {
        // Whole enlargements: each source pixel becomes an m x m block.
        const int m = Rint(scale);
        int sx0 = static_cast<int>(std::floor((area.left - x) / scale));
        int sx1 = static_cast<int>(std::ceil((area.right - x) / scale));
        int sy0 = static_cast<int>(std::floor((area.top - y) / scale));
        int sy1 = static_cast<int>(std::ceil((area.bottom - y) / scale));
        ComputeRaster(sx0, sy0, sx1 - sx0, sy1 - sy0, 1, 1);
        sx0 = std::max(sx0, 0);
        sy0 = std::max(sy0, 0);
        sx1 = std::min(sx1, m_Width);
        sy1 = std::min(sy1, m_Height);
        if (sx0 >= sx1 || sy0 >= sy1)
            return;
        grid.left = static_cast<int>(std::floor(sx0 * scale + x + 0.5));
        grid.top = static_cast<int>(std::floor(sy0 * scale + y + 0.5));
        const int right = static_cast<int>(std::floor(sx1 * scale + x + 0.5));
        const int bottom = static_cast<int>(std::floor(sy1 * scale + y + 0.5));
        for (int c = 0; c < std::min(right - grid.left, (sx1 - sx0) * m); ++c)
            grid.columns.push_back(sx0 + c / m);
        for (int r = 0; r < std::min(bottom - grid.top, (sy1 - sy0) * m); ++r)
            grid.rows.push_back(sy0 + r / m);
    }
    if (m_Raster)
        BandPainter(dc, world, grid, m_Raster, m_Width).Paint(progress);
}

// ---------------------------------------------------------------------------------------------------
// Thumbnail

ocImage* ocImage::Thumbnail(int boxWidth, int boxHeight, ThumbFit fit)
{
    const wxString name = m_Type + wxS(" thumbnail");
    TurnBox(m_Width, m_Height, boxWidth, boxHeight, fit);
    if (m_Thumbnail && m_Thumbnail->m_Width > 0 && m_Thumbnail->m_Height > 0)
    {
        const int tw = m_Thumbnail->m_Width, th = m_Thumbnail->m_Height;
        if ((boxWidth == tw && boxHeight >= th) || (boxWidth >= tw && boxHeight == th))
            return m_Thumbnail;
    }
    const int width = ThumbnailWidthFor(boxWidth, boxHeight, fit);
    const int height = ThumbnailHeightFor(boxWidth, boxHeight, fit);
    if (m_Thumbnail && m_Thumbnail->IsKindOf(wxCLASSINFO(ocResampledImage)))
    {
        m_Thumbnail->SetWidthAndHeight(width, height);
        m_Thumbnail->Invalidate();
    }
    else
    {
        delete m_Thumbnail;
        m_Thumbnail = new ocResampledImage(this, width, height, false, AspectBoth, name, m_ImageNumber, m_ImageCount);
    }
    ocResampledImage* thumbnail = static_cast<ocResampledImage*>(m_Thumbnail);
    thumbnail->m_FitWidth = boxWidth;
    thumbnail->m_FitHeight = boxHeight;
    thumbnail->m_Type = name;
    thumbnail->SetDocument(m_Document);
    thumbnail->SetColor(m_DocColor);
    return m_Thumbnail;
}

namespace
{
// The size that fits the image into the (turned) box, or the thumbnail's own when it already fits.
wxSize ThumbnailSizeFor(const ocImage& image, int boxWidth, int boxHeight, ThumbFit fit)
{
    const int w = image.m_Width, h = image.m_Height;
    TurnBox(w, h, boxWidth, boxHeight, fit);
    if (const ocImage* thumbnail = image.m_Thumbnail)
    {
        const int tw = thumbnail->m_Width, th = thumbnail->m_Height;
        if (tw > 0 && th > 0)
        {
            if (boxWidth == tw && boxHeight >= th)
                return wxSize(boxWidth, th);
            if (boxWidth >= tw && boxHeight == th)
                return wxSize(tw, th);
        }
    }
    if (static_cast<double>(w) / boxWidth >= static_cast<double>(h) / boxHeight)
    {
        const long long height = w > 0 ? static_cast<long long>(boxWidth) * h / w : h;
        return wxSize(boxWidth, static_cast<int>(std::max(1LL, height)));
    }
    const long long width = h > 0 ? static_cast<long long>(boxHeight) * w / h : w;
    return wxSize(static_cast<int>(std::max(1LL, width)), boxHeight);
}
} // namespace

int ocImage::ThumbnailWidthFor(int boxWidth, int boxHeight, ThumbFit fit)
{
    return ThumbnailSizeFor(*this, boxWidth, boxHeight, fit).x;
}

int ocImage::ThumbnailHeightFor(int boxWidth, int boxHeight, ThumbFit fit)
{
    return ThumbnailSizeFor(*this, boxWidth, boxHeight, fit).y;
}
