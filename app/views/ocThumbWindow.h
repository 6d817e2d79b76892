// The thumbnail strip: one image list of the document (the imported images or the results) as a
// single row of thumbnails, each under a two-line label, in which the user selects, reorders and
// opens images. Thumbnails that are not in memory are asked of the frame and painted as grey
// boxes meanwhile; the strip never waits for pixels.
//
// Positions are virtual pixels (window pixels plus the scroll position): cell i starts at
// x(0) = 10, x(i+1) = x(i) + w(i) + 10, with its label in rows 0 to 33 and its thumbnail from row 34.
#pragma once

#include "decorations/ocActivatedWindow.h"
#include "decorations/ocRect.h"
#include "dialogs/ocMouseCapture.h"
#include "image/ocImage.h"

#include <wx/timer.h>

class ocFrame;
class ocPanoramaDoc;

// The strip's cell geometry, shared by its layout and its painting.
namespace ocThumbCell
{
constexpr int kMargin = 10;
constexpr int kLabelHeight = 34;
// The tops of the label's two lines.
constexpr int kFirstLine = 2;
constexpr int kSecondLine = 16;
// The label band and the room under the thumbnails.
constexpr int kCellExtra = 44;
}  // namespace ocThumbCell
class wxFont;

class ocThumbWindow : public ocActivatedWindow
{
    wxDECLARE_DYNAMIC_CLASS(ocThumbWindow);
    wxDECLARE_EVENT_TABLE();

public:
    ocThumbWindow();
    ocThumbWindow(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL,
                  const wxString& name = "ThumbWindow");
    ~ocThumbWindow() override;

    // A document update: lays the strip out again and repaints what the hint names.
    void OnUpdate(wxObject* sender, wxObject* hint) override;
    // The selection frames change colour; the active strip is the colour tool's and histogram's.
    void OnActivate(bool active) override;

    // Selects only `image` (nothing when the strip does not show it), scrolls it into view and
    // tells the frame.
    virtual void SelectImage(ocImage* image);
    // Selects the shown images of `images` and tells the frame; null only clears the selection.
    virtual void SelectImages(const ListOfImages* images);
    // The selection itself, owned by the strip.
    virtual ListOfImages* SelectedImages() { return &m_Selection; }
    // Scrolls to the first of `images` the strip shows, unless one of them is in view already.
    virtual void ShowImages(const ListOfImages* images);
    // Puts the selection into the strip's order and returns it; null without an image list.
    virtual ListOfImages* SortSelectedImages();
    // A new list (not owned) empties the selection; the same list changes nothing.
    virtual void SetImageList(ListOfImages* list);
    virtual void SetThumbSize(int width, int height, ThumbFit fit);
    // Moves the members of `images` that the strip shows to its end, in the strip's order.
    virtual void SortImages(ListOfImages* images);
    virtual ListOfImages* GetImageList() { return m_ImageList; }

    ocPanoramaDoc* GetDocument();
    // The view start in pixels.
    ocPoint GetScroll();
    void ScrollTo(ocPoint point);
    // Cell geometry in virtual pixels: the thumbnail's rectangle (made on first use; empty when
    // there is none), the cell whose column holds x (its half gaps too when not exact), and the
    // index a drop at x inserts before. -1 when nothing is hit or there is no list.
    ocRect ImageRect(int index);
    int ImageAt(int x, int y, bool exact);
    int ImageAfter(int x, int y);

    int ThumbWidth() const { return m_ThumbWidth; }
    int ThumbHeight() const { return m_ThumbHeight; }
    ThumbFit Fit() const { return m_Fit; }
    int Anchor() const { return m_Anchor; }
    int AnchorEnd() const { return m_AnchorEnd; }
    int DropIndex() const { return m_DropIndex; }

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    // Shows the out-of-date mark's tip once a click on it has not become a double-click.
    void OnMarkTipTimer(wxTimerEvent& event);
    // Milliseconds within which a second click makes a double-click.
    int DoubleClickTime();

    void OnShowimage(wxCommandEvent& event);
    void OnShowsource(wxCommandEvent& event);
    void OnViewThumbnotes(wxCommandEvent& event);
    void OnViewThumbpanoramicproperties(wxCommandEvent& event);
    void OnViewThumbproperties(wxCommandEvent& event);
    void OnFilePrint(wxCommandEvent& event);
    void OnRestartWizard(wxCommandEvent& event);
    void OnUpdateShowimage(wxUpdateUIEvent& event);
    void OnUpdateShowsource(wxUpdateUIEvent& event);
    void OnUpdateViewThumbproperties(wxUpdateUIEvent& event);
    void OnUpdateViewThumbpanoramicproperties(wxUpdateUIEvent& event);
    void OnUpdateRestartWizard(wxUpdateUIEvent& event);

    // Frees the strips' shared font when the program ends.
    static void ApplicationCleanup();
    static wxFont* font;

private:
    // The tip about out-of-date thumbnails, which is also its key among the tips turned off.
    static constexpr const wchar_t* kOutOfDateTip = L"this is image is out of date";
    // One cell of the walk along the strip.
    struct Cell
    {
        int index;
        ocImage* image;
        int x;
        int width;
        int height;
    };
    void Init();
    ocFrame* GetFrame();
    // Walks the cells in order until `visit` answers false; the number of cells walked.
    int ForEachCell(const std::function<bool(const Cell&)>& visit);
    int IndexOf(ocImage* image) const;
    ocImage* ImageAtIndex(int index) const;
    // The virtual size from the cells; invalidates the cell of `changed`, and drops from the
    // selection what left the list.
    void Layout(ocImage* changed);
    int ThumbRowHeight();
    // Whether the cell from x to x + width (rows `top` to `bottom`) meets the visible part.
    bool CellInView(int x, int width, int top, int bottom);
    void ScrollToCell(int x);
    void InvalidateCell(int x, int width, int height);
    void ResetDrag();
    // A press whose release will not come: nothing is dropped.
    void OnCaptureLost();
    // Selection edits with the strip invalidated and the frame told.
    void SelectOnly(ocImage* image);
    void ToggleSelected(ocImage* image);
    void TellFrame();
    void RecomputeHistogram();
    // The image the menu commands work on: the first selected image, or null.
    ocImage* CommandImage();
    bool ShowingBlocked();
    bool DropAllowed();
    // The drop of the selection in front of the drop index; false when it was refused.
    bool Drop(int x, int y);
    void ExtendSelectionTo(int target);
    void CheckOutOfDateMark(int hit, int x, int y, bool shift);
    bool OneSelected() const { return m_Selection.GetCount() == 1; }
    // Shows `cursor` and remembers it: a release under the no-drop cursor drops nothing.
    void SetCursor(const wxCursor* cursor);

    // Painting.
    struct PaintState;
    void PaintCell(wxDC& dc, PaintState& state, const Cell& cell);
    // The cell's label, thumbnail and the gap after it; `column` is the cell's in window pixels.
    void PaintCellPixels(wxDC& dc, PaintState& state, const Cell& cell, const wxRect& column);
    void PaintThumbnail(wxDC& dc, PaintState& state, const Cell& cell, ocImage* thumbnail);
    void PaintLabel(wxDC& dc, PaintState& state, const Cell& cell, ocImage* thumbnail, bool outOfDate);
    void PaintOutOfDateMark(wxDC& dc, const Cell& cell, ocImage* thumbnail);
    void CloseSelectionRun(wxDC& dc, PaintState& state, int x);
    void PaintDropMarker(wxDC& dc, const wxRegion& region, PaintState& state);

    ListOfImages* m_ImageList = nullptr;
    int m_ThumbWidth = 100;
    int m_ThumbHeight = 150;
    ThumbFit m_Fit = ThumbFitUnchanged;
    wxPoint m_Press;
    int m_Anchor = 0;
    int m_AnchorEnd = -1;
    int m_LastHit = -1;
    int m_LastInsertion = -1;
    int m_DropIndex = -1;
    ListOfImages m_Selection;
    int m_MarkWidth = 0;
    int m_MarkHeight = 0;
    bool m_OverMark = false;
    // Runs from a click on the out-of-date mark for the double-click time.
    static constexpr int MarkTipTimerId = 1;
    wxTimer m_MarkTipTimer{this, MarkTipTimerId};
    const wxCursor* m_Cursor = nullptr;
    // Held from a press to its release.
    ocMouseCapture m_Capture{this, [this] { OnCaptureLost(); }};

    // The buffer a dimmed thumbnail's raster is saved in while it is drawn; it only grows.
    static unsigned char* pubSave;
    static size_t nSave;
};
