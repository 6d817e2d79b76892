// "Place stitching points": lists the working panorama's neighbouring image pairs and the
// stitching points of the pair on screen, shows the chosen pair in the frame's overlap view, runs
// the panorama's stitching-point solver after every edit of a point (keeping the edited point
// where it was on the screen), marks solved pairs and each point's match quality, offers advice
// when no solution is found, and lets the user go on once enough pairs are solved for the method.
#pragma once

#include "wizard/ocWiz.h"

#include "decorations/ocDecoration.h"

#include <utility>
#include <vector>

class ocAlignableImage;
class ocDualWindow;
class ocFieldBox;
class ocPanoramaImage;
class ocPanoramaWindow;
class ocWizCamera;
class wxSizer;
class wxStaticBitmap;
class wxStaticText;

class ocWizStitch : public ocWiz
{
    wxDECLARE_CLASS(ocWizStitch);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ImagePairsId = 12390;
    static constexpr int MarkersId = 12399;
    static constexpr int SplitId = 12400;
    static constexpr int OverlayId = 12401;
    static constexpr int RotateAllId = 12402;

    ocWizStitch(ocFrame* frame, ocWizard* wizard);

    bool TransferDataToWindow() override;
    void CreateControls() override;
    bool TransferDataToWindow(bool all) override;
    bool IsPageComplete() override;
    void DoSetActive() override;
    void UpdateTips() override;
    ArrayOfTipItem* Tip() override;
    wxArrayString TipTexts() override;
    std::vector<wxWindow*> InlineTips() override;
    void DecorationChanged(ocDecoration* decoration) override;
    void DecorationDeleted(ocDecoration* decoration) override;
    void SelectionChanged() override;
    void ZoomMaximumAvailable(bool show) override;
    int OnWizardBack() override;
    int OnWizardNext() override;
    void OnWizardCancel() override;
    void OnSetActive() override;

    // Whether enough pairs are solved for the stitching method; with `ask` the user is told why
    // not, or asked whether to go on regardless.
    virtual bool IsFullySolved(bool ask);
    // The split screen (not the overlay) is chosen.
    virtual bool CurrentlySplit();

    // Refreshes the count, checkmark and dot of every pair row.
    void ShowImagepairs();
    // Refills the point list from the stitching points of `list`, the points of the pair whose
    // first image is `first`.
    void ShowMarkers(ocAlignableImage* first, const ListOfDecorations* list);
    // Shows pair `pair` (from 0) in the frame's overlap view; nothing for an index naming no pair.
    void ShowSeam(int pair) override;
    ocFieldBox* PairList() const override;
    // Runs the working panorama's solver (afresh for every pair with `reset`), copies the pair
    // view's edited points back into the pair's first image and refreshes the pair rows.
    void DetectFromMarkers(bool reset);

    // The page's pictures by file-like name: the page base's, then the dots and the checkmark.
    static wxBitmap GetBitmapResource(const wxString& name);
    static wxIcon GetIconResource(const wxString& name);
    static bool ShowToolTips();
    // The match-quality colour of a relative error.
    static wxColour DotColour(double relativeError);

    int m_View;  // 0 split screen, 1 overlay
    bool m_RotateAll;
    bool m_PointDeleted;
    bool m_FirstShow;
    bool m_ZoomTipShown;
    bool m_SuggestedAutoFocal;
    bool m_SuggestedManual;
    bool m_SuggestedReview;
    wxStaticText* m_ImagesHeader;
    wxStaticText* m_CountHeader;
    wxStaticBitmap* m_PairDotHeader;
    wxStaticBitmap* m_CheckHeader;
    ocFieldBox* m_ImagePairs;
    wxStaticText* m_PointHeader;
    wxStaticBitmap* m_PointDotHeader;
    wxStaticText* m_LeftHeader;
    wxStaticText* m_RightHeader;
    ocFieldBox* m_Markers;
    wxSizer* m_ZoomHintSizer;
    wxStaticText* m_ZoomHint;
    wxStaticText* m_TipText;

private:
    int Method() const;
    ocPanoramaImage* Panorama() const;
    ocPanoramaWindow* Window() const;
    // The pair view when the window is exactly one (not a subclass), else null.
    ocDualWindow* PairView() const;
    // The first image of the pair the window shows, or null.
    ocAlignableImage* ShownFirstImage() const;
    // The number of neighbouring pairs among the working panorama's sources.
    int PairCount() const;
    // The first image of pair `pair`, or null.
    ocAlignableImage* PairFirst(int pair) const;
    // Whether a pair's dots may show: it is solved, or every pair counts as solved.
    static bool DotsShown(const ocAlignableImage* first, bool fullySolved);
    // After an edit or an accepted advice: the stitching-points-changed flag, the point rows and
    // the controls.
    void AfterPointsChanged(ocAlignableImage* first);

    // Controls.
    // A list under its row of headers: the text header, then the field headers, each with or
    // without a right border.
    wxSizer* ListColumn(wxWindow* textHeader, const std::vector<std::pair<wxWindow*, bool>>& fieldHeaders,
                        ocFieldBox* list);
    wxSizer* PairColumn();
    wxSizer* PointColumn();
    wxSizer* Lists();
    wxSizer* ControlColumn();
    wxSizer* Legend();
    // Places a list's row text and fields under its headers.
    static void AlignUnder(ocFieldBox* list, wxWindow* textHeader, wxWindow* const fieldHeaders[3]);

    // Navigation.
    // The character of the behaviour string that applies: 8 with two pairs or more, plus 4 for
    // a method other than semi-automatic, plus 2 when solved enough, plus 1 at the last pair
    // (Next) or the first (Back).
    int NextOrBackSituation(bool next);
    // What the behaviour string asks ('I' another pair, 'W' another wizard step, anything else
    // a question): true to go on to another wizard step, false when another pair was shown or
    // the user cancelled.
    bool LeaveForWizardStep(bool next);

    // Advice after an edit that left the pair unsolved.
    void OfferAdvice(ocAlignableImage* first, bool solved);
    void ShowZoomTip();
    // Leaves the focal length to detection on the camera page and in the project's and the
    // working panorama's wizard settings.
    void DetectFocalLength(ocWizCamera* camera);
    // Makes `method` the method page's and the working panorama's, as the project's and the
    // panorama's wizard settings record it too.
    void SetMethod(int method);

    void OnImagepairDoubleClicked(wxCommandEvent& event);
    void OnImagepairSelected(wxCommandEvent& event);
    void OnMarkerDoubleClicked(wxCommandEvent& event);
    void OnMarkerSelected(wxCommandEvent& event);
    void OnMarkers(wxCommandEvent& event);
    void OnEvaluate(wxCommandEvent& event);
    // The radio buttons: the split screen, or the overlay.
    void SwitchView(bool split);
    void OnRotateAll(wxCommandEvent& event);
    void OnRotateAllUpdate(wxUpdateUIEvent& event);
};
