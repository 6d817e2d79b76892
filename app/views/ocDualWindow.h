// The two images of one neighbouring pair side by side, each in a pane of its own, so that their
// stitching points can be placed and compared at once. It is itself a panorama window, so that the
// frame treats it as the image window of the lower pane; nearly every operation goes to its panes.
#pragma once

#include "views/ocPanoramaWindow.h"

#include <wx/splitter.h>

// A splitter whose sash neither drags nor double-clicks.
class ocSplitterWindow : public wxSplitterWindow
{
    wxDECLARE_DYNAMIC_CLASS(ocSplitterWindow);
    wxDECLARE_EVENT_TABLE();

public:
    ocSplitterWindow() = default;
    ocSplitterWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                     const wxString& name);

private:
    void Ignore(wxMouseEvent& event);
};

class ocDualWindow : public ocPanoramaWindow
{
    wxDECLARE_DYNAMIC_CLASS(ocDualWindow);
    wxDECLARE_EVENT_TABLE();

public:
    ocDualWindow();
    ocDualWindow(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "PanoramaWindow");

    void Invalidate() override;
    // The panes take the document's updates themselves.
    void OnUpdate(wxObject* sender, wxObject* hint) override;
    // A decoration goes to the left pane, a clone of it to the right one.
    void AddHeadDecoration(ocDecoration* decoration) override;
    void AddTailDecoration(ocDecoration* decoration) override;
    wxListOfDecorationsNode* FirstDecoration() override;
    ListOfDecorations* GetDecorationList() override;
    ocDecoration* GetSingleSelectedDecoration() override;
    void RemoveDecoration(ocDecoration* decoration) override;
    int DiscardDecorations(wxClassInfo* kind) override;
    bool GetDecorationsDidChange() override;
    void SetDecorationsDidChange(bool changed) override;
    double SetScale(double scale) override;
    double SetScale(double scale, Vector2 point) override;
    double SetScaleNormal(double scale) override;
    double GetScaleNormal() override;
    // The left pane shows the pair's left image, the right pane its right image.
    void SetCurrentImage(ocImage* image) override;
    ocImage* GetCurrentImage() override { return m_Image; }
    bool GetDecorationsAreDeletable() override;
    void DeleteDecorations() override;
    void ShowPreviewRect(bool show) override;
    void SetViewMode(ViewMode mode) override;
    ViewMode GetViewMode() override;

    // Scales `pane` about an image point and has the other pane follow.
    double SetScale(ocPanoramaWindow* pane, double scale, Vector2 point);
    // Gives the other pane the scale of `pane` and, for a non-zero offset (left image position
    // minus right image position of one point), the matching centre.
    void ScrollToMatch(ocPanoramaWindow* pane, Vector2 offset);
    static ocDecoration* FindStitchDecoration(ocPanoramaWindow* pane, unsigned char id);

    ocSplitterWindow* m_Splitter = nullptr;
    ocPanoramaWindow* m_LeftPane = nullptr;
    ocPanoramaWindow* m_RightPane = nullptr;
    int m_SashWidth = 0;
    // The pair's alignment view.
    ocImage* m_Image = nullptr;

private:
    void Build();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
};
