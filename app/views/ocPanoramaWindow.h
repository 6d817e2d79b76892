// The main image pane: one image, the frame's current image, at a whole-number zoom or its
// reciprocal, with the decorations drawn over it and edited with the mouse. While a tool dialog
// works on the window it also holds that dialog's result image, which gets the mouse, key and
// decoration events first and is shown inside the preview rectangle.
//
// Scrolled coordinates are window coordinates plus GetScroll(); they are image pixels multiplied
// by the scale, and a centred image gives a negative scroll.
#pragma once

#include "decorations/ocRectDecoration.h"
#include "decorations/ocWindow.h"
#include "dialogs/ocMouseCapture.h"

#include <wx/timer.h>

class ocFrame;
class ocHistogram;
class ocPanoramaDoc;
class ocWiz;
class wxStopWatch;

enum ViewMode
{
    ViewModeNormal = 0,
    ViewModeDrag = 1,
    ViewModeZoom = 2
};

// A cursor from a 16 x 16 picture whose hot spot is (hotX, hotY); the caller owns it.
wxCursor* MakeCursor(const char* const* xpm, int hotX, int hotY);

class ocPanoramaWindow : public ocWindow
{
    wxDECLARE_DYNAMIC_CLASS(ocPanoramaWindow);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_ZOOM_TIMER = 1017
    };

    ocPanoramaWindow();
    ocPanoramaWindow(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL,
                     const wxString& name = "PanoramaWindow");
    ~ocPanoramaWindow() override;

    // Document updates and activation.
    void OnUpdate(wxObject* sender, wxObject* hint) override;
    void OnActivate(bool active) override;
    ocImage* GetCurrentImage() override { return m_CurrentImage; }
    ocImage* GetResultImage() override { return m_ResultImage; }
    void PreviewResultImage() override;

    // The decoration list; its head is the topmost decoration.
    void AddHeadDecoration(ocDecoration* decoration) override;
    void AddTailDecoration(ocDecoration* decoration) override;
    wxListOfDecorationsNode* FirstDecoration() override { return m_Decorations.GetFirst(); }
    ocCompletion* GetCompletionDialog() override;
    ListOfDecorations* GetDecorationList() override { return &m_Decorations; }
    ocDecoration* GetSingleSelectedDecoration() override;
    void RemoveDecoration(ocDecoration* decoration) override;
    int DiscardDecorations(wxClassInfo* kind) override;
    bool GetDecorationsDidChange() override { return m_DecorationsDidChange; }
    void SetDecorationsDidChange(bool changed) override { m_DecorationsDidChange = changed; }
    void OnDecorationChanged(ocDecoration* decoration) override;

    // Scale and scroll.
    double SetScale(double scale) override;
    ocPoint GetScroll() override;
    void ScrollTo(ocPoint point) override;
    // The window's cursor changes only through the tagged form.
    void SetCursor(const wxCursor* cursor, const wchar_t* tag) override;
    bool SetCursor(const wxCursor& cursor) override;
    bool HasTransparentBackground() override { return true; }

    virtual ocDecoration* GetCurrentDecoration() { return m_CurrentDecoration; }
    virtual void SetCurrentImage(ocImage* image);
    virtual void SetResultImage(ocImage* image);
    virtual bool GetDecorationsAreDeletable();
    virtual void DeleteDecorations();
    virtual void ShowPreviewRect(bool show);
    virtual void SetViewMode(ViewMode mode);
    virtual ViewMode GetViewMode() { return m_ViewMode; }
    virtual double FrameTime() { return m_FrameTime; }
    virtual double GetScaleNormal() { return m_ScaleNormal; }
    // Centres the image point p; returns the scale it replaces.
    virtual double SetScale(double scale, Vector2 p);
    // Returns the previous normal scale.
    virtual double SetScaleNormal(double scale);
    // The temporary 5x zoom while Shift and Ctrl are held, and the return from it.
    virtual void ZoomMaximum();
    virtual void ZoomNormal();
    // The image point that a zoom to newScale centres so that the point under the pointer stays
    // under it.
    virtual ocPoint ZoomPoint(double newScale);
    virtual void CancelSelectionState();
    // The line steps of the scroll bars are 25 pixels, limited to the scroll range.
    int CalcScrollInc(wxScrollWinEvent& event);
    bool SendAutoScrollEvents(wxScrollWinEvent& event) const override;
    void TellCursor(const wchar_t*, const wchar_t*) {}

    ocPanoramaDoc* GetDocument();
    ocWiz* GetWiz();
    ocFrame* GetFrame();
    const wxCursor* GetCursorShown() const { return m_Cursor; }
    ocPreviewRect* GetPreviewRect() { return &m_PreviewRect; }
    bool PreviewRectShown() { return m_Decorations.Member(&m_PreviewRect); }
    // The hotspot palette's prototype decoration that a click clones; null for none.
    ocDecoration* m_HotspotTool = nullptr;

    // Handlers.
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnSize(wxSizeEvent& event);
    void ZoomCheck(wxTimerEvent& event);
    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonUp(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnDeleteimages(wxCommandEvent& event);
    // Draws the rubber band over what the paint has drawn.
    void DrawSelectRect(wxDC* dc);

    // The cursors of the image windows, the core's included, and the decoration pens.
    static void InitializeCursors();
    static void ApplicationCleanup();
    static const wxCursor* crsPlus;
    static const wxCursor* crsPlusMinus;
    static const wxCursor* crsZoomIn;
    static const wxCursor* crsZoomOut;
    static const wxCursor* crsHandAngle;
    static const wxCursor* crsPreviewRect;

protected:
    // Makes `image` the current image and forgets the result image, swapping the previous image
    // out unless `image` is derived from it without a file of its own.
    void ReplaceCurrentImage(ocImage* image);

private:
    // The modifier keys and hotkeys held while an event is handled.
    struct Keys
    {
        bool shift = false;
        bool alt = false;
        bool command = false;
        bool Plain() const { return !shift && !alt && !command; }
    };
    Keys KeysNow() const;
    Keys KeysOf(const wxKeyboardState& state) const;
    Keys KeysOf(const wxKeyEvent& event) const;
    bool ZoomInCondition(const Keys& keys) const;
    bool ZoomOutCondition(const Keys& keys) const;
    bool DragCondition(const Keys& keys) const;
    void SetSelectionFlags(const Keys& keys);

    void Init();
    // Puts the decoration at the head or the tail of the list, taking it from another window.
    void AddDecoration(ocDecoration* decoration, bool head);
    // The scaled image size, or (1, 1) without an image.
    wxSize TargetVirtualSize(ocImage* image) const;
    void ResetVirtualSizeAndScroll();
    // Clamps one scroll coordinate to the scaled image.
    int ClampScroll(int value, int client, int imageSize) const;
    double SnapScale(double scale) const;
    double ApplyScale(double scale, bool centreOnPoint, Vector2 p);
    ocPoint ImagePoint(const wxPoint& windowPoint);
    ocPoint ImagePointOfScrolled(const wxPoint& scrolled) const;
    ocRect WindowRectOf(const ocRect& image);
    wxPoint PointerInClient() const;
    bool MayPreview(ocCompletion* dialog);
    // Binds the frame's colour tool and histogram to this window; `measure` has the histogram
    // measure again.
    void AttachTools();
    void DetachTools(bool measure);
    void TellZoomMaximumAvailable(bool available, const char* where);
    void TellSelectionChanged();
    void TellDecorationChanged(ocDecoration* decoration);
    void TellDecorationDeleted(ocDecoration* decoration);
    bool CapturedByThis() const { return HasCapture(); }
    // Parks the preview rectangle off the image.
    void ParkPreviewRect();
    // Deselects every selected decoration but `keep`, moving each to the tail; true when one
    // changed.
    bool DeselectAllBut(ocDecoration* keep, bool toTail);
    bool Qualifies(ocDecoration* d, ocPoint point);
    bool ApplyReleaseSelection(wxMouseEvent& event, ocPoint point);
    void StartRubberBand();
    void DrawRubberBand(const ocRect& rect);
    void EraseRubberBand();
    bool RemoveEmptyDecorations();
    ocDecoration* AskForDecoration(wxMouseEvent& event, ocPoint point, bool doubleClick, bool* askedImage);
    bool ImageDecoratesItself();
    const wxCursor* HoverCursor(wxMouseEvent& event, ocPoint point);
    void ChooseKeyCursor(const wxCursor* cursor, const wchar_t* tag, const Keys& keys);
    void PressCommon(wxMouseEvent& event, const char* where);
    // A press whose release will not come.
    void OnCaptureLost();
    void PaintPlaceholder(wxDC& dc, ocImage* preview);
    void PaintImage(wxDC& dc, wxRegion& region, int dx, int dy, ocImage* preview);
    void PaintMargins(wxDC& dc, int dx, int dy);
    void RefitSeam(class ocSeam* seam);

    int m_CentringX = 0;
    int m_CentringY = 0;
    ListOfDecorations m_Decorations;
    ocImage* m_CurrentImage = nullptr;
    bool m_SelectRectShown = false;
    ocRect m_SelectRect;
    wxPoint m_Press;
    ocPreviewRect m_PreviewRect{10, 10, 60, 60};
    ocDecoration* m_CurrentDecoration = nullptr;
    ocImage* m_ResultImage = nullptr;
    wxPoint m_PressMouse;
    wxPoint m_PressScroll;
    wxPoint m_LastPointer{-10000, -10000};
    ocPoint m_PointerImage{-10000, -10000};
    ocPoint m_PreviousPointerImage{-10000, -10000};
    bool m_Moved = false;
    bool m_SelectingDecorations = false;
    bool m_ToggleSelection = false;
    bool m_ExtendSelection = false;
    bool m_DecorationsDidChange = false;
    ViewMode m_ViewMode = ViewModeNormal;
    double m_FrameTime = 0;
    const wxCursor* m_Cursor = nullptr;
    wxTimer m_ZoomTimer;
    double m_ScaleNormal = 1.0;
    wxEvtHandler* m_LineScroller = nullptr;
    // Held from a press to its release.
    ocMouseCapture m_Capture{this, [this] { OnCaptureLost(); }};
};
