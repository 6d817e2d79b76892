// The two images of one neighbouring pair side by side, each in a pane of its own, so that the
// user can place and compare stitching points in both at once. The dual window is itself a
// panorama window, so that the frame and the wizard can treat it as the lower view's image window;
// almost every window operation goes to one or both panes. What it adds is the mirroring of
// stitching points between the panes and the matching of zoom and scroll, so that a point and its
// partner appear at the same place in both.
//
// The left pane shows the pair's left image, which is every stitching point's "this" image; the
// right pane shows its right image, the points' "that" image.
#pragma once

#include "views/ocPanoramaWindow.h"

#include <wx/splitter.h>

class ocStitchDecoration;

// A splitter whose sash can be neither dragged nor double-clicked: it swallows its own mouse
// input (its panes still get theirs). The toolkit draws its sash in a fixed width; the splitter
// can leave a different gap between its panes, which lets an owner make them equal.
class ocSplitterWindow : public wxSplitterWindow
{
    wxDECLARE_DYNAMIC_CLASS(ocSplitterWindow);
    wxDECLARE_EVENT_TABLE();

public:
    ocSplitterWindow() = default;
    ocSplitterWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                     const wxString& name)
        : wxSplitterWindow(parent, id, pos, size, style, name)
    {
    }

    void Ignore(wxMouseEvent& event);

    // The gap between the two panes; the toolkit's own sash width until set.
    void SetSashWidth(int width);
    int GetSashWidth() const { return m_SashWidth < 0 ? GetSashSize() : m_SashWidth; }
    void SizeWindows() override;

private:
    int m_SashWidth = -1;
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
    // The panes get every document update themselves.
    void OnUpdate(wxObject* sender, wxObject* hint) override;

    // The left pane takes `d`, the right pane a clone of it.
    void AddHeadDecoration(ocDecoration* d) override;
    void AddTailDecoration(ocDecoration* d) override;
    wxListOfDecorationsNode* FirstDecoration() override;
    ListOfDecorations* GetDecorationList() override;
    ocDecoration* GetSingleSelectedDecoration() override;
    bool GetDecorationsDidChange() override;
    double GetScale() override;
    bool GetDecorationsAreDeletable() override;
    double GetScaleNormal() override;
    // Takes `d` (for a stitching point: the points of its id) out of both panes; deletes nothing.
    void RemoveDecoration(ocDecoration* d) override;
    int DiscardDecorations(wxClassInfo* kind) override;
    void SetDecorationsDidChange(bool changed) override;
    // A stitching point changed in one pane: the other pane's partner is replaced by a clone.
    void OnDecorationChanged(ocDecoration* d) override;
    double SetScale(double scale) override;
    // The left pane shows the pair's left image, the right pane its right image.
    void SetCurrentImage(ocImage* image) override;
    void DeleteDecorations() override;
    void ShowPreviewRect(bool show) override;
    void SetViewMode(ViewMode mode) override;
    ViewMode GetViewMode() override;
    double SetScale(double scale, Vector2 p) override;
    double SetScaleNormal(double scale) override;
    void ZoomMaximum() override;
    void ZoomNormal() override;

    // A stitching point was deleted from a pane: its partners go from both panes.
    virtual void OnDecorationDeleted(ocDecoration* d);
    // The selection of a pane changed: the other pane's points follow it and scroll to match.
    virtual void OnSelectionChanged();
    virtual double SetScale(ocPanoramaWindow* pane, double scale, Vector2 p);
    // Gives the other pane `pane`'s scale and, for a non-zero offset (left image point minus right
    // image point of one detail), centres it on the matching point.
    virtual void ScrollToMatch(ocPanoramaWindow* pane, Vector2 offset);

    // The first stitching point of the pane's list with this id, or null.
    ocStitchDecoration* FindStitchDecoration(ocPanoramaWindow* pane, unsigned char id);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    ocSplitterWindow* m_Splitter = nullptr;
    ocPanoramaWindow* m_Left = nullptr;
    ocPanoramaWindow* m_Right = nullptr;
    // The pane a matched temporary zoom enlarged.
    ocPanoramaWindow* m_ZoomedPane = nullptr;
    int m_SashWidth = 0;

private:
    ocPanoramaWindow* Other(ocPanoramaWindow* pane) { return pane == m_Left ? m_Right : m_Left; }
    // Replaces `pane`'s partner of `d` by a clone of `d`, taking the other pane's change flag.
    void MirrorInto(ocPanoramaWindow* from, ocPanoramaWindow* to, ocStitchDecoration* d);
    void DeletePartner(ocPanoramaWindow* pane, ocStitchDecoration* partner);

    // Serves the matched temporary zoom: its ticks end the zoom when the keys are let go.
    wxTimer m_MatchTimer;
};
