// How the thumbnail strip paints: each cell's label and thumbnail through the display colour
// transform, thumbnails not in memory as grey boxes with a load request to the frame, out-of-date
// thumbnails with their link-like "?", the highlighted images' dimming, the frames around runs of
// selected cells and the drop marker. A paint asked for while painting is suspended is kept
// pending.
#include "views/ocThumbWindow.h"

#include "views/ocPanoramaView.h"

#include "decorations/ocWindow.h"
#include "dialogs/ocNamedBitmap.h"
#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocColorProfile.h"
#include "services/CoreGlobals.h"
#include "services/Cor_Memory.h"
#include "services/ocApp.h"
#include "services/ocEvent.h"

#include <wx/dcclient.h>
#include <wx/font.h>

#include <cstring>

using namespace ocThumbCell;

namespace
{
// Selection frames and the drop marker both start at this virtual y and are rowHeight + 11 high,
// so the marker lines up with the frames.
const int kFrameTop = 29;
const int kFrameWidth = 4;
const wchar_t* const kHighQualityMark = L"thumb_high_quality";

// An outlined Q with a small cross at its lower right: the image holds high-quality pixels.
const char* const xpmHighQuality[] = {"19 25 2 1", ". c None", "# c #000000",
    "...................",
    "...................",
    "......#######......",
    ".....##.....##.....",
    "....##.......##....",
    "...##.........##...",
    "...#...........#...",
    "...#...........#...",
    "...#...........#...",
    "...#...........#...",
    "...#.......#...#...",
    "...##.......#.##...",
    "....##.......##....",
    ".....##.....####...",
    "......#######..##..",
    "................#..",
    "...................",
    "...................",
    "..............#....",
    "..............#....",
    "............#####..",
    "..............#....",
    "..............#....",
    "...................",
    "..................."};
const ocNamedBitmap registerHighQuality(kHighQualityMark, xpmHighQuality);

// The pen takes the fill colour too, so no border shows. A negative size is a normal case: an area
// that would start past the window's right or bottom edge arrives that way and is left out. The
// pen and brush stay set in the dc, so later drawing has to choose its own.
void Fill(wxDC& dc, const wxColour& colour, int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    dc.SetPen(*wxThePenList->FindOrCreatePen(colour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTheBrushList->FindOrCreateBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(x, y, width, height);
}

// The first line of a cell's label: the notes title on one line, else the type word.
wxString LabelTitle(ocImage* image)
{
    // Works on a copy, so the image's notes keep their line breaks. Carriage returns go first, so
    // a Windows line end gives a single " - ".
    wxString title = image->m_NotesTitle;
    title.Replace("\r", "");
    title.Replace("\n", " - ");
    return title.empty() ? image->GetLocalizedType() : title;
}

// Each colour byte v of the raster's 4-byte pixels becomes (v + 765) / 4.
void Dim(unsigned char* raster, size_t pixels)
{
    // 0 becomes 191, 100 becomes 216 and 255 stays 255, so the sum never leaves the range of a
    // byte. The fourth byte of each pixel is untouched. The division loses detail, so the old
    // values can't be computed back.
    for (size_t i = 0; i < pixels; ++i, raster += 4)
        for (int c = 0; c < 3; ++c)
            raster[c] = static_cast<unsigned char>((raster[c] + 765) / 4);
}
}  // namespace

// What one paint hands from cell to cell. The selection run and the drop position are gathered
// while the cells go by, because their outlines lie over cells and gaps that must be painted
// first.
struct ocThumbWindow::PaintState
{
    wxRegion region;
    ocPoint scroll;
    int clientWidth = 0;
    int clientHeight = 0;
    int rowHeight = 0;
    bool active = false;
    bool dragging = false;
    ocPanoramaDoc* doc = nullptr;
    OpaqueCMWorldRef* world = nullptr;
    wxBitmap mark;
    // Virtual x, like dropPosition below; it means something only while inRun is set.
    int runStart = 0;
    bool inRun = false;
    int dropPosition = 0;
    bool dropShown = false;

    // Window x of a virtual x.
    int X(int x) const { return x - scroll.x; }
    int Y(int y) const { return y - scroll.y; }
};

// Left empty so that the toolkit doesn't clear the window first, which would flicker: OnPaint
// fills margins, gaps and free space itself.
void ocThumbWindow::OnEraseBackground(wxEraseEvent&)
{
}

void ocThumbWindow::OnPaint(wxPaintEvent&)
{
    // Made before any return, since a paint handler has to create its paint dc even when it draws
    // nothing.
    wxPaintDC dc(this);
    PaintState state;
    state.region = GetUpdateRegion();
    if (state.region.IsEmpty())
        return;
    // A refusal hands the region on for later and draws nothing. Once this call succeeds, the
    // matching call at the end must be reached, so no return may be added in between.
    if (!app->EnablePaintInProgress(false, this))
    {
        InvalidateDelayed(state.region);
        return;
    }
    state.scroll = GetScroll();
    GetClientSize(&state.clientWidth, &state.clientHeight);
    state.rowHeight = ThumbRowHeight();
    state.active = ocActivatedWindow::pActive == this;
    state.dragging = m_DropIndex >= 0;
    state.doc = GetDocument();
    state.mark = ocNamedBitmap::GetByName(kHighQualityMark);
    dc.SetFont(*font);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    if (!state.doc)
    {
        dc.SetPen(*wxMEDIUM_GREY_PEN);
        dc.SetBrush(*wxMEDIUM_GREY_BRUSH);
        dc.DrawRectangle(0, 0, state.clientWidth, state.clientHeight);
    }
    else if (!m_ImageList)
        Fill(dc, *wxWHITE, 0, 0, state.clientWidth, state.clientHeight);
    else
    {
        Fill(dc, *wxWHITE, state.X(0), 0, kMargin, state.clientHeight);
        const wxRect box = state.region.GetBox();
        // The colour transform is asked for with the screen position of the area to repaint, and
        // one transform serves all cells of this paint.
        const wxRect screen(ClientToScreen(box.GetTopLeft()), box.GetSize());
        state.world = ocColorProfile::CreateColorTransform(
            state.doc->m_EnableColorManagement, state.doc->WorkingProfileInUse(), &dc, screen,
            app->m_displayProfile, app->m_displayIntent, state.doc->m_EnableSoftProofing, ocPanoramaView::GetPrinterProfile(false),
            state.doc->m_ProofingProfile, state.doc->m_ProofingIntent);
        // Follows the virtual x behind the last cell and its gap. With no cells it stays at the
        // left margin, and the fill below whitens the rest of the window.
        int x = kMargin;
        const int count = ForEachCell([&](const Cell& cell) {
            PaintCell(dc, state, cell);
            x = cell.x + cell.width + kMargin;
            return true;
        });
        Fill(dc, *wxWHITE, state.X(x), 0, state.clientWidth - state.X(x), state.clientHeight);
        ocColorProfile::DestroyColorTransform(state.world);
        // A drop behind the last cell matches no cell in PaintCell, so its marker is placed here,
        // half a margin before x.
        if (m_DropIndex == count)
        {
            state.dropPosition = x - kMargin / 2;
            state.dropShown = true;
        }
        // A run that includes the last cell has no unselected cell after it to close it.
        if (state.inRun)
            CloseSelectionRun(dc, state, x);
        // Comes last, over cells and frames, because it changes the clipping of the dc.
        if (state.dropShown)
            PaintDropMarker(dc, state.region, state);
    }
    app->EnablePaintInProgress(true, this);
}

// Runs for cells outside the update region too: a selection run or drop position that starts there
// can still reach into the region. Only the pixel work is skipped for them.
void ocThumbWindow::PaintCell(wxDC& dc, PaintState& state, const Cell& cell)
{
    if (cell.index == m_DropIndex)
    {
        state.dropPosition = cell.x - kMargin / 2;
        state.dropShown = true;
    }
    // A cell and the gap after it are drawn only where they meet the update region: whatever else
    // they would draw is covered by the cells after them or clipped away.
    const int height = std::max(state.clientHeight, state.rowHeight + kCellExtra);
    if (state.region.Contains(wxRect(state.X(cell.x), state.Y(0), cell.width + kMargin, height)) != wxOutRegion)
        PaintCellPixels(dc, state, cell, wxRect(state.X(cell.x), state.Y(0), cell.width, height));

    const bool selected = m_Selection.Member(cell.image);
    if (selected && !state.inRun)
    {
        // A run's frame starts in the middle of the gap before its first cell and ends in the
        // middle of the gap after its last.
        state.runStart = cell.x - kMargin / 2;
        state.inRun = true;
    }
    else if (!selected && state.inRun)
        CloseSelectionRun(dc, state, cell.x);
}

void ocThumbWindow::PaintCellPixels(wxDC& dc, PaintState& state, const Cell& cell, const wxRect& column)
{
    ocImage* thumbnail = nullptr;
    // Tested without the gap, so that a repaint of the gap alone neither fetches a thumbnail nor
    // asks for a load.
    if (state.region.Contains(column) != wxOutRegion)
    {
        thumbnail = cell.image->Thumbnail(m_ThumbWidth, m_ThumbHeight, m_Fit);
        // An out-of-date thumbnail that is merely lazy is not requested here; it keeps its pointer
        // and gets the light grey box and the "?". The others are dropped for this paint and show
        // the darker box.
        if (thumbnail && (thumbnail->Busy() || (thumbnail->Lazy() && !thumbnail->IsOutOfDate())))
        {
            app->PostEventToFrame(ocEvent(ocEVT_OC_LOADRAW, thumbnail, cell.image));
            thumbnail = nullptr;
        }
    }
    const int thumbHeight = thumbnail ? thumbnail->m_Height : cell.height;
    Fill(dc, *wxWHITE, state.X(cell.x), state.Y(0), cell.width, kLabelHeight);
    // Window y just under the thumbnail. If that is past the window's bottom, the height is
    // negative and Fill draws nothing.
    const int below = state.Y(kLabelHeight + thumbHeight);
    Fill(dc, *wxWHITE, state.X(cell.x), below, cell.width, state.clientHeight - below);

    const bool outOfDate = thumbnail && thumbnail->IsOutOfDate();
    if (!thumbnail || outOfDate)
        Fill(dc, outOfDate ? wxColour(192, 192, 192) : wxColour(128, 128, 128), state.X(cell.x),
             state.Y(kLabelHeight), cell.width, thumbHeight);
    else
        PaintThumbnail(dc, state, cell, thumbnail);
    PaintLabel(dc, state, cell, thumbnail, outOfDate);
    // The "?" belongs to a tip and disappears once that tip would no longer show.
    if (outOfDate && ocTip::WouldShow(kOutOfDateTip))
        PaintOutOfDateMark(dc, cell, thumbnail);
    Fill(dc, *wxWHITE, state.X(cell.x + cell.width), 0, kMargin, state.clientHeight);
}

// Dims the thumbnail's own raster in place, draws it and puts the saved bytes back. Without the
// restore each paint would dim further: 100 would become 216, then 245.
void ocThumbWindow::PaintThumbnail(wxDC& dc, PaintState& state, const Cell& cell, ocImage* thumbnail)
{
    const bool dim = state.doc->m_ShowHighlights && !state.doc->m_HighlightedImages.Member(cell.image);
    size_t bytes = 0;
    if (dim)
    {
        thumbnail->ComputeRaster();
        bytes = ocImage::BufferBytes(thumbnail->m_Width, thumbnail->m_Height, 4);
        if (thumbnail->m_Raster && bytes > 0 && nSave < bytes)
        {
            // The result goes to a separate pointer, so a failed request leaves pubSave and nSave
            // as they were. The buffer is kept between paints and only grows: after a 160 x 120
            // thumbnail (76800 bytes), one of 100 x 100 (40000 bytes) fits without a new request.
            if (void* grown = Cor_Realloc(pubSave, bytes))
            {
                pubSave = static_cast<unsigned char*>(grown);
                nSave = bytes;
            }
        }
        // With no raster or no room to save it, the thumbnail is drawn undimmed, as it couldn't be
        // restored.
        if (!thumbnail->m_Raster || nSave < bytes)
            bytes = 0;
        if (bytes)
        {
            std::memcpy(pubSave, thumbnail->m_Raster, bytes);
            Dim(thumbnail->m_Raster, bytes / 4);
        }
    }
    thumbnail->DrawAtWithScale(&dc, state.region, state.world, state.X(cell.x), state.Y(kLabelHeight), 1.0, -1);
    if (bytes && thumbnail->m_Raster)
        std::memcpy(thumbnail->m_Raster, pubSave, bytes);
}

void ocThumbWindow::PaintLabel(wxDC& dc, PaintState& state, const Cell& cell, ocImage* thumbnail, bool outOfDate)
{
    int x = state.X(cell.x);
    if (cell.image->m_Quality == QualityHigh && state.mark.IsOk())
    {
        dc.DrawBitmap(state.mark, x, state.Y(0), true);
        // Both text lines move right by the mark's width.
        x += state.mark.GetWidth();
    }
    dc.SetTextForeground(outOfDate ? wxColour(192, 192, 192) : *wxBLACK);
    dc.DrawText(LabelTitle(cell.image), x, state.Y(kFirstLine));
    // Gives the size of the image, not of its thumbnail, and only beside a current thumbnail.
    if (thumbnail && !outOfDate)
        dc.DrawText(wxString::Format("%d x %d", cell.image->m_Width, cell.image->m_Height), x, state.Y(kSecondLine));
}

void ocThumbWindow::PaintOutOfDateMark(wxDC& dc, const Cell& cell, ocImage* thumbnail)
{
    const wxString mark = _("?");
    dc.GetTextExtent(mark, &m_MarkWidth, &m_MarkHeight);
    const ocPoint scroll = GetScroll();
    // Centred in the cell: with a cell 160 wide and a mark 10 wide, it runs from 75 to 85 behind
    // the cell's left edge.
    const int left = cell.x + (cell.width - m_MarkWidth) / 2 - scroll.x;
    const int top = kLabelHeight + (thumbnail->m_Height - m_MarkHeight) / 2 - scroll.y;
    dc.SetTextForeground(*wxBLUE);
    dc.DrawText(mark, left, top);
    // The lower edge of the text: for a thumbnail 120 high and a mark 16 high, the text starts 52
    // below the label and the line lies at 68.
    const int underline = kLabelHeight + (thumbnail->m_Height + m_MarkHeight) / 2 - scroll.y;
    dc.SetPen(*wxThePenList->FindOrCreatePen(*wxBLUE, 1, wxPENSTYLE_SOLID));
    dc.DrawLine(left, underline, cell.x + (cell.width + m_MarkWidth) / 2 - scroll.x, underline);
}

void ocThumbWindow::CloseSelectionRun(wxDC& dc, PaintState& state, int x)
{
    state.inRun = false;
    // A drag in progress decides the colour before the window's active state does.
    const wxColour& colour = state.dragging ? colorActive : (state.active ? colorSelected : colorInactive);
    dc.SetPen(*wxThePenList->FindOrCreatePen(colour, kFrameWidth, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const int end = x - kMargin / 2;
    // The + 1 puts the right edge on `end` itself: from 96 to 300 the width is 205.
    dc.DrawRectangle(state.X(state.runStart), state.Y(kFrameTop), end - state.runStart + 1, state.rowHeight + 11);
}

// Two boxes 20 wide meet at the drop position, but only a band 10 wide around it is let through.
// What remains is their touching sides with short stubs above and below. For position 200 the
// boxes start at 180 and 200, and the band covers 195 to 204.
void ocThumbWindow::PaintDropMarker(wxDC& dc, const wxRegion& region, PaintState& state)
{
    const wxColour& colour = state.active ? colorSelected : colorInactive;
    dc.SetPen(*wxThePenList->FindOrCreatePen(colour, kFrameWidth, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    wxRegion band(region);
    band.Intersect(wxRect(state.X(state.dropPosition - 5), 0, 10, state.clientHeight));
    // Setting a clipping region narrows the one in force, so the old one is removed first, here
    // and again when the paint's own region is put back.
    dc.DestroyClippingRegion();
    dc.SetDeviceClippingRegion(band);
    for (int left : {state.dropPosition - 20, state.dropPosition})
        dc.DrawRectangle(state.X(left), state.Y(kFrameTop), 20, state.rowHeight + 11);
    dc.DestroyClippingRegion();
    dc.SetDeviceClippingRegion(region);
}
