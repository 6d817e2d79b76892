// The program's one main window: a document parent frame around a centre splitter (computed
// thumbnails above, imported thumbnails or the current mode's image window below), with the menu
// bar, the status bar and, through the docking manager, the toolbars and the wizard bar. Every
// command of the program reaches it, and the processing of a command starts here.
#pragma once

#include "frame/docking/wxFrameManager.h"
#include "align/ocAlignImage.h"
#include "decorations/ocRect.h"
#include "document/ocPanoramaEnums.h"
#include "image/ocImageTypes.h"
#include "services/ocEvent.h"

#include <wx/docview.h>
#include <wx/icon.h>
#include <wx/string.h>

class ocBitmap;
class wxMenu;
class wxMenuBar;
class wxSplitterWindow;
class wxStatusBar;
class ocAlignableImage;
class ocColorTool;
class ocCompletion;
class ocFileDialog;
class ocHistogram;
class ocImage;
class ocPanoramaDoc;
class ocPanoramaImage;
class ocPanoramaWindow;
class ocSaveImageDialog;
class ocWizard;
class ocWizImport;
class ocWizMethod;
class ocWizCamera;
class ocWizQuality;
class ocWizKind;
class ocWizStitch;
class ocWizPreview;
class ocWizFinish;
class ocWizSave;
class ocWizLearn;
class ocWiz;
class ocWizSettings;
class ocToolBarState;
struct ocExtensionInfo;

class ocFrame : public wxDocParentFrame
{
    wxDECLARE_CLASS(ocFrame);
    wxDECLARE_EVENT_TABLE();

public:
    ocFrame(wxDocManager* manager, wxFrame* parent, wxWindowID id, const wxString& title,
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
            long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxFrameNameStr);
    ~ocFrame() override;

    bool Create(wxDocManager* manager, wxFrame* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos, const wxSize& size, long style);
    void CreateControls();

    // The frame keeps its default item itself, in place of the top-level window's.
    wxWindow* GetDefaultItem() const;
    // Returns the previous default item.
    wxWindow* SetDefaultItem(wxWindow* item);
    static bool ShowToolTips();

    // Re-translates every menu text, the application's popup menus and the extension items.
    void LoadLocalizedStrings();
    // Forgets the document the frame showed.
    void Reset();

    // The image window of the lower pane when it is a panorama window, and the image it shows.
    ocPanoramaWindow* GetPanoramaWindow();
    ocImage* GetCurrentImage();
    // Switches the view mode: the thumbnail mode has no image window, every other mode a panorama
    // window in the lower pane. False when the switch is refused.
    bool SetMode(PanoramaMode mode, Choice choice);
    // Zooms the window to the largest zoom-table scale at which the image rectangle fits (at most 1
    // with `atMostActual`), centred on it.
    void ZoomRect(ocPanoramaWindow* window, ocRect rect, bool atMostActual);
    // One zoom-table step in or out, centred on the image point.
    void ZoomIn(ocPanoramaWindow* window, Vector2 point);
    void ZoomOut(ocPanoramaWindow* window, Vector2 point);
    // Opens the overlap region of a neighbouring pair of the panorama for editing; task 5 keeps the
    // task of the previous advice.
    virtual bool Advise(ocPanoramaImage* panorama, ocAlignableImage* first, ocAlignableImage* second,
                        AlignTask task, Choice blend, bool flag);
    // Ends the overlap-region editing; false when refused.
    bool DeactivateAdvice();
    // Settles the pending result image of the image window (-1 asks the image); false when refused.
    bool DeactivateResultImage(int choice);

    // The menu bar's menus, built once; their texts come from the catalog on every language
    // change.
    static wxMenuBar* CreateMenuBar();
    // The tool picture of a command in the toolbars' size; an empty bitmap for a command that no
    // toolbar may carry.
    ocBitmap GetBitmapForId(int id) const;
    // A built-in picture by a file-like name ("toolbar_bitmaps/approve.xpm": "approve", else
    // "approve_16").
    static wxBitmap GetBitmapResource(const wxString& name);
    // The window icon; the null icon for any name but "toolbar_bitmaps/approve.xpm".
    static wxIcon GetIconResource(const wxString& name);
    // The picture of the Import images tool after the import rotation.
    static void SetImportToolIcon(ImageRotation rotation);

    // Makes the centre splitter the docking manager's centre pane "content", beside the toolbars.
    void DockContentPane();
    // The centre splitter's sash: the computed thumbnails' height, none of it, or all of it.
    void ShowComputedThumbnails();
    void HideComputedThumbnails();
    void HideImportedThumbnails();
    // The largest zoom-table scale at which the current image's height fits the image window (at
    // most actual size with `atMostActual`).
    void ZoomHeight(bool atMostActual);
    // Shows `image` as the current image in the view mode of its kind, `result` a stage computed
    // from it; false for no image, while a wizard page owns the image window, or when the pending
    // result cannot be settled.
    bool ActivateImage(ocImage* image, ocImage* result);
    void SetCurrentImage(ocImage* image, ocImage* result);
    // Puts the colour tool away; false when it refuses.
    bool HideColorTool();
    // Opens the web preview page of the last save in the browser.
    void DoPreview();
    // --- The stitching wizard ---
    // Starts the wizard: over `images` at the method page, or at the step code `step`, 0 for the
    // document's stored step; `settings` primes the pages' "Wizard" keys.
    void DoFileNewWizard(const ListOfImages* images, ocWizSettings* settings, unsigned int step);
    // Writes the record's sections to the "Wizard" keys; with a built panorama the record first
    // takes the sizes and sharpening of that panorama's kept results. The second argument is unused.
    void WizardSetupForPanoramaImage(ocWizSettings* settings, bool unused);
    // The active page reads the project again.
    void WizardUpdate();
    // The panorama's source images become the highlighted images, first in both strips.
    void WizardHighlightSourceImages();
    // Ends the wizard and drops its working panorama and preview.
    void WizardDone();
    // Copies the pages' camera, quality and kind choices into the document and makes or updates
    // the working panorama over `images` (null: the highlighted images); false without one.
    bool WizardCreatePanoramaImage(const ListOfImages* images);
    // Builds the panorama, redoing only the stages whose settings changed; false on a failure or
    // a cancel.
    bool WizardBuildProject();
    // Restarts the wizard at `step` for the panorama `image` was made from.
    void DoRestartWizard(ocImage* image, unsigned int step);
    void DoUpdateRestartWizardFor(ocImage* image, wxUpdateUIEvent& event);
    void SaveWizardBarStateToRegistry();
    void OnOC_WizardDone(ocEvent& event);
    void OnOC_WizardStep(ocEvent& event);
    void OnOC_WizardShow(ocEvent& event);
    void OnStitchWizard(wxCommandEvent& event);
    void OnRestartWizard(wxCommandEvent& event);
    void OnUpdateRestartWizard(wxUpdateUIEvent& event);
    void OnIdle(wxIdleEvent& event);

    // --- Toolbar layout ---
    void LoadToolbarsFromRegistry();
    void SaveToolBarStateToRegistry();
    void SaveToolBarStateToRegistry(ocToolBarState* state);
    void LoadToolbars();
    void LoadToolbarsMenu();
    void LoadToolbar(ocToolBarState* state);
    // `show` 1 shows, 0 hides, negative follows the state.
    void ShowToolbar(ocToolBarState* state, int show);
    void OnViewToolbar(wxCommandEvent& event);
    void OnUpdateViewToolbar(wxUpdateUIEvent& event);
    void OnViewStatusbar(wxCommandEvent& event);
    void OnUpdateViewStatusbar(wxUpdateUIEvent& event);
    void OnPerspective(wxFrameManagerEvent& event);

    // The frame's own handlers.
    void OnCloseWindow(wxCloseEvent& event);
    void OnMaximize(wxMaximizeEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnUpdateOculithMenuItems(wxUpdateUIEvent& event);
    void OnEnglish(wxCommandEvent& event);
    void OnTimers(wxCommandEvent& event);

    // The zoom scales the image windows may show, largest first (index 15 is actual size).
    static const double m_ZoomTable[34];
    // The first table entry nearest to `scale`.
    static int ClosestZoomIndex(double scale);
    // The order of the import rotations in their drop-down and menu: none, right 90, left 90, 180.
    static const ImageRotation m_aImportRotationDropdown[4];

    ocPanoramaDoc* m_Doc = nullptr;
    ocColorTool* m_ColorTool = nullptr;
    ocHistogram* m_Histogram = nullptr;
    ocImage* m_ResultImage = nullptr;
    ocAlignableImage* m_AdviceImageA = nullptr;
    ocAlignableImage* m_AdviceImageB = nullptr;
    ocPanoramaImage* m_AdvicePanorama = nullptr;
    int m_AdviceTask = 0;  // the overlap tool's align task
    bool m_AdviceSplit = false;
    bool m_AdviceZoomHeight = false;
    ocCompletion* m_StepPanel = nullptr;
    ocWizard* m_Wizard = nullptr;
    ocWizImport* m_WizImport = nullptr;
    ocWizMethod* m_WizMethod = nullptr;
    ocWizCamera* m_WizCamera = nullptr;
    ocWizQuality* m_WizQuality = nullptr;
    ocWizKind* m_WizKind = nullptr;
    ocWizStitch* m_WizStitch = nullptr;
    ocWizPreview* m_WizPreview = nullptr;
    ocWizFinish* m_WizFinish = nullptr;
    ocWizSave* m_WizSave = nullptr;
    ocWizLearn* m_WizLearn = nullptr;
    int m_WizardStep = 0;
    ocPanoramaImage* m_WizardPreview = nullptr;
    bool m_WizardRestarted = false;
    bool m_WizardBuilt = false;  // the wizard has built its panorama once
    ocImage* m_WizardSharpened = nullptr;
    ocImage* m_WizardResized = nullptr;
    ocImage* m_WizardCropped = nullptr;
    int m_ToolbarSize = 0;
    wxFrameManager m_Manager;
    bool m_IdleChecked = false;
    bool m_Constructing = false;
    wxWindow* m_DefaultItem = nullptr;
    PanoramaMode m_Mode = PanoramaModeOverlapPending;
    int m_ZoomIndex = 0;
    int m_MouseMode = 0;
    ImageRotation m_ImportRotation = 0;
    bool m_LockRotation = false;
    int m_ImportRotationIndex = 0;
    bool m_ContextHelp = false;
    ocExtensionInfo* m_RotatedImageExtension = nullptr;
    ocFileDialog* m_FileImportDialog = nullptr;
    ocSaveImageDialog* m_FileSaveDialog = nullptr;
    wxString m_HtmlPreviewFile;
    bool m_HtmlPreviewReady = false;
    wxSplitterWindow* m_Splitter = nullptr;
    wxStatusBar* m_StatusBar = nullptr;

private:
    // --- wizard and toolbar helpers ---
    // The stages a wizard build runs.
    struct WizardStageSet
    {
        bool stitch = false;
        bool fineTune = false;
        bool blend = false;
        bool crop = false;
        bool resize = false;
        bool sharpen = false;
    };
    WizardStageSet WizardStages() const;
    // The camera, quality and kind pages' choices become the document's project properties.
    void WizardCopyChoicesToDocument();
    // Each stage of the build after the panorama: the result the stage leaves, or null after a
    // failure or a cancel (the image the stage made is deleted, a kept one stays).
    ocImage* WizardCrop(ocPanoramaImage* panorama, bool redo);
    ocImage* WizardSize(ocImage* crop, bool redo);
    ocImage* WizardSharpen(ocImage* current, bool redo, bool layered);
    // Creates the stage image and loads its pixels; true, after deleting it unless it is `kept`,
    // when that fails or the user cancels.
    bool WizardStageFailed(ocImage* image, ocImage* kept);
    ocWiz* WizardPageForStep(int code) const;
    void CreateWizardPages();
    void AddWizardPane();
    void DestroyToolbarWindow(ocToolBarState* state);
    static wxString ToolbarCaption(const ocToolBarState* state);

    void ReadImportRotation();
    void LoadRecentFiles();
    void AddOptionalHelpItems();
    void SetHotkeyLabels();
    void RelabelHelpMenu();
    void AddExtensionMenuItems();
    void RelabelExtensionMenuItems();
    // Whether the window state may be stored: not while the frame is built or minimised.
    bool MayStoreGeometry() const;
    // Stores the position and `size` of the frame, which is not maximised.
    void StoreGeometry(const wxSize& size);
};
