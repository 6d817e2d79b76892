// The base of every page of the stitching wizard: the step caption in the page title, the page
// protocol the container drives (validation, where Back and Next lead, activation, cancel), the
// "Wizard" settings section, the quick tip that pops up once per wizard run, and the helpers the
// pages share.
#pragma once

#include "dialogs/ocBitmap.h"
#include "dialogs/ocLayoutScrolledWindow.h"
#include "dialogs/ocTip.h"

#include <wx/timer.h>

#include <memory>
#include <vector>

class ocAlignableImage;
struct ocDecimalRange;
class ocDecoration;
class ocEvent;
class ocFieldBox;
class ocFrame;
class ocImage;
class ocPanoramaDoc;
class ocPanoramaImage;
class ocQuickTip;
class ocWizard;
class ocWizSettings;
class wxStaticBitmap;
class wxStaticText;

// How the wizard is arranged: floating, docked at the top or bottom, docked at a side.
enum WizardLayout : int
{
    WizardLayoutFloating = 0,
    WizardLayoutHorizontal = 1,
    WizardLayoutVertical = 2,
};

class ocWiz : public ocLayoutScrolledWindow
{
    wxDECLARE_CLASS(ocWiz);
    wxDECLARE_EVENT_TABLE();

public:
    // The window ids of the pages, which are also their help topics; a page's step code is its
    // id plus StepCodeOffset.
    enum PageId
    {
        ImportPage = 1000,
        CameraPage = 1100,
        QualityPage = 1200,
        KindPage = 1300,
        FinishPage = 1400,
        SavePage = 1500,
        LearnPage = 1600,
        MethodPage = 1700,
        StitchPage = 1800,
        PreviewPage = 1900,
    };
    static constexpr int StepCodeOffset = 10000;
    static constexpr int TitleId = 12339;
    static constexpr int TipTimerId = 1017;

    ocWiz(ocFrame* frame, ocWizard* wizard);
    ~ocWiz() override;

    // Makes the hidden panel and the page's controls for its layout; pages call it from their own
    // constructor.
    bool Create(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);

    // ---- the page protocol ----
    // Pages build their controls for m_Layout and then call this, which makes the step caption.
    virtual void CreateControls();
    // `all` false spares number fields whose typed text their validator rejects.
    virtual bool TransferDataToWindow(bool all);
    virtual void SetLayout(WizardLayout layout);
    virtual bool IsFirstPage();
    virtual bool IsPageComplete();
    virtual void DoSetActive();
    // Fills the inline tips of the current layout from TipTexts(); when a layout has fewer tip
    // controls than texts, its last control shows the remaining texts one paragraph each.
    virtual void UpdateTips();
    // Stores the page's section of the document's wizard settings (StoreWizardSettings) and marks
    // the document modified, which schedules its recovery copy.
    virtual void SaveWizardSettingsForRecovery();
    // The quick tip: m_TipKey followed by TipTexts(); no list when the page has no key.
    virtual ArrayOfTipItem* Tip();
    // Shows the tip list `tip` modally at once, as the answer to what the user just did; while the
    // program is busy the timer brings it up later, at a pause.
    virtual void PopupTip(const ArrayOfTipItem* tip);
    virtual wxString Title();
    virtual void DecorationChanged(ocDecoration* decoration);
    virtual void DecorationDeleted(ocDecoration* decoration);
    virtual void SelectionChanged();
    virtual void ZoomMaximumAvailable(bool available);
    // -1 stays, 0 goes to the neighbour in the container's order, any other value is the id of
    // the page to go to.
    virtual int OnWizardBack();
    virtual int OnWizardNext();
    virtual void OnWizardFinish();
    virtual void OnWizardCancel();
    virtual void OnSetActive();
    virtual void OnWizUpdate(wxUpdateUIEvent& event);
    // The frame's next and previous image-or-seam commands, while a page that steps through the
    // image pairs (stitching points, preview) is active; pages without a pair list ignore them.
    void DoNextSeam();
    void DoPrevSeam();

    bool Validate() override;
    bool TransferDataToWindow() override;
    void InitDialog() override;

    // ---- the settings section "Wizard" ----
    bool GetProfileBool(wxString key, bool def);
    int GetProfileInt(wxString key, int def);
    double GetProfileFloat(wxString key, double def);
    // A number brought into `range`; no number at all is the default.
    double GetProfileDecimal(wxString key, double def, const ocDecimalRange& range);
    wxString GetProfileString(wxString key, wxString def);
    void WriteProfileBool(wxString key, bool value);
    void WriteProfileInt(wxString key, int value);
    void WriteProfileFloat(wxString key, double value);
    void WriteProfileString(wxString key, wxString value);

    // ---- helpers for the pages ----
    // The number of the wizard's source images (the document's highlighted images).
    int GetImageCount();
    // The index of the pair of the working panorama's sources that the panorama window shows,
    // or -1.
    int CurrentImagePair();
    // Moves the floating wizard off the panorama image.
    void UncoverImage();
    // Shows the panorama's source images in a thumbnail strip.
    void ShowSourceImages();
    // A built-in picture by a file-like name: the registry's picture of the name's stem, else of
    // the stem with "_24"; the null bitmap when neither is registered.
    static ocBitmap GetBitmapResource(const wxString& name);
    // The caption "step/total - title" for the frame's step counter.
    wxString StepCaption() const;
    // The number of steps the chosen stitching method takes.
    int StepTotal() const;

    wxString m_Title;
    wxString m_StepFormat;
    ocFrame* m_Frame;    // not owned
    ocWizard* m_Wizard;  // the parent; not owned
    WizardLayout m_Layout;
    bool m_Initialized;
    ArrayOfTipItem m_Tips;
    // The untranslated name of the page's quick tip (its first item), set by the page.
    wxString m_TipKey;
    wxTimer m_Timer;
    bool m_ShowSourceImages;
    bool m_HideComputedThumbnails;
    bool m_ShowComputedThumbnails;
    bool m_FirstPaint;
    bool m_LayingOut = false;
    // The field that opening the page gave the keyboard: the page opens at its top all the same,
    // and scrolls to a field only when the user moves the keyboard on.
    wxWindow* m_OpenedFocus = nullptr;
    // The quick tip on its way up, or waiting to come up again.
    std::unique_ptr<ocQuickTip> m_QuickTip;

    // Lays the page out over all it holds now, scrolling when that is taller than the page.
    bool Layout() override;

protected:
    // A page opens at its top, not scrolled to the field its opening focused.
    bool ShouldScrollToChildOnFocus(wxWindow* child) override;
    // Keeps the page's buttons shut while a modal dialog is shown, whatever their own rules say.
    bool TryBefore(wxEvent& event) override;
    // A button that no rule governs is open whenever no modal dialog is shown.
    bool TryAfter(wxEvent& event) override;
    ocPanoramaDoc* Document() const;
    // The page's translated tip texts: the quick tip's items and, in the same order, the inline tips.
    virtual wxArrayString TipTexts();
    // The inline tip controls of the current layout in the order of TipTexts; null where the layout
    // has none.
    virtual std::vector<wxWindow*> InlineTips();
    // Writes the page's section of the wizard settings record.
    virtual void StoreWizardSettings(ocWizSettings& settings);
    // The list of image pairs of a page that steps through them; null on the other pages.
    virtual ocFieldBox* PairList() const;
    // Selects pair row `pair` and shows that pair; only pages with a pair list show one.
    virtual void ShowSeam(int pair);
    // Shows the pair `step` rows on from the selected one, wrapping at both ends of the list.
    void StepSeam(int step);
    // Writes a pair row's stitching-point count and, when the pair is solved, the mark `check`.
    static void ShowPairRow(ocFieldBox* list, int row, const ocAlignableImage* first, const wxBitmap& check);
    // Starts the quick-tip timer once.
    void RetryTipIn(int milliseconds);
    // Sets the label of a static text (when it exists) and wraps it at the control's width.
    static void SetWrappedTip(wxWindow* text, const wxString& label);
    // Builds the page title of the current layout: 11 point bold when docked, 16 point when
    // floating.
    wxWindow* MakeTitle(const wxString& label);
    // Shows the step caption in the page title, at its whole width.
    void ShowCaption(wxWindow* title, const wxString& caption);
    // A page's picture: the registry's picture of the name (see GetBitmapResource), or the tip
    // icon for "miscellaneous_bitmaps/tip.xpm"; the null bitmap for any other name.
    static wxBitmap PagePicture(const wxString& name);
    wxStaticBitmap* NewPicture(const wxString& name, int id = wxID_STATIC);
    // False, after telling the user, when the source images differ in width or height.
    bool SourcesHaveOneSize();
    // The working panorama's pairs are solved afresh from their stitching points.
    void ClearStitchingSolutions();
    // Clears both stitching-point solution records of a pair's first image.
    static void ForgetSolution(ocAlignableImage* first);
    // The pair lists' rows "1::2", "2::3", ...; a full circle's closing pair reads "n-1::1", its
    // last source repeating the first. None below two sources.
    static wxArrayString PairLabels(ocPanoramaImage* panorama);
    // The hidden diagnostic of the pair lists: each pair's points and both solution records, one
    // pair's first image a row (null ones skipped), under the pair's label in the lists.
    static wxString SolutionListing(ocPanoramaImage* panorama, const std::vector<ocAlignableImage*>& firsts);
    // Shows the last build's final image (sharpened, else resized, else cropped, else the built
    // panorama) in the main window, zoomed to fit its height, and moves a floating wizard off it;
    // the image shown, or null when there is none.
    ocImage* ShowFinalImage();
    // The label of the container's Cancel button at the end of the wizard: "Done", or "&Cancel"
    // while a restarted wizard has not built again.
    wxString EndLabel() const;
    // An inline tip, filled by the page's UpdateTips.
    wxStaticText* NewTipText(int id);

    void OnPaint(wxPaintEvent& event);
    // The quick tip once two images are imported; until then the timer asks again every second.
    // It comes up at a pause in the user's input and turns modal once it has been in sight for a
    // moment; input meant for the page meanwhile reaches the page and sends the tip away until the
    // next pause.
    void TryPopupTip();
    // The next step of the quick tip that came up.
    void FollowQuickTip();
    // While the program shows its progress or a modal dialog, a tip waits.
    bool TipMustWait();
    // Whether the tip list `tip` is to pop up: quick tips are on, the wizard docked, and the tip
    // not yet shown in this run.
    bool TipWanted(const ArrayOfTipItem* tip);
    void OnPopupTip(ocEvent& event);
    void OnPopupTipTimer(wxTimerEvent& event);
};
