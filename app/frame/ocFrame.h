// The program's one main window: a document parent frame around a centre splitter (computed
// thumbnails above, imported thumbnails or the current mode's image window below), with the menu
// bar, the status bar and, through the docking manager, the toolbars and the wizard bar. Every
// command of the program reaches it, and the processing of a command starts here.
#pragma once

#include "frame/docking/wxFrameManager.h"
#include "frame/ocCentreSplitter.h"
#include "frame/ocOnScreen.h"
#include "align/ocAlignImage.h"
#include "decorations/ocRect.h"
#include "document/ocPanoramaEnums.h"
#include "image/ocImage.h"
#include "image/ocImageTypes.h"
#include "services/ocEvent.h"

#include <wx/docview.h>
#include <wx/icon.h>
#include <wx/string.h>

#include <functional>
#include <vector>

class ocBitmap;
class ocCropImage;
class ocWindow;
class ocActivatedWindow;
class ListOfDecorations;
class wxMenu;
class wxMenuBar;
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
class ocExport;
class ocThumbWindow;
class ocWiz;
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
    // The strips follow the frame's wizard rules for dropping and showing images.
    friend class ocThumbWindow;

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
    // The first show lays the frame out at its own size, not at the toolkit's placeholder.
    bool Show(bool show = true) override;

    // The frame keeps its default item itself, in place of the top-level window's.
    wxWindow* GetDefaultItem() const;
    // Returns the previous default item.
    wxWindow* SetDefaultItem(wxWindow* item);
    static bool ShowToolTips();

    // Re-translates every menu text, the application's popup menus and the extension items, lays
    // the wizard bar out for its new texts and rebuilds the toolbars.
    void LoadLocalizedStrings();

    // --- View modes and the lower pane ---
    // Settles the work of the mode being left and puts the mode's window into the lower pane;
    // `split` matters for the overlap region only (1 two panes, 0 one, 2 as before). False when
    // refused, with m_Mode unchanged.
    bool SetMode(PanoramaMode mode, Choice split);
    // A strip's selection changed: the other strip's selection is cleared.
    virtual void OnSelect(ocThumbWindow* strip);
    virtual void SetComputedThumbSize();
    virtual void SetImportedThumbSize();
    virtual void HideComputedThumbnails();
    virtual void HideImportedThumbnails();
    // The strip of the result images (the splitter's upper pane), and the strip of the imported
    // images, which only the thumbnails mode shows.
    ocThumbWindow* UpperStrip() const;
    ocThumbWindow* LowerStrip() const;
    virtual void ShowComputedThumbnails();

    // --- Current image and result images ---
    // The lower pane's image window and the image it shows; null in the thumbnails mode.
    virtual ocImage* GetCurrentImage();
    virtual ocPanoramaWindow* GetPanoramaWindow();
    // Makes `image` current for the mode, with `result` to edit again, or null to build the
    // mode's preview.
    void SetCurrentImage(ocImage* image, ocImage* result);
    // Settles the pending result: wxID_YES keeps it, wxID_NO and wxID_OK discard it, wxID_CANCEL
    // refuses, -1 asks. False when refused or keeping failed.
    bool DeactivateResultImage(int answer);
    // Commits the pending result to the document; false when nothing was made.
    bool CreateResultImage();
    // Leaves the overlap region, committing or reverting the pair's edits.
    bool DeactivateAdvice();
    // Forgets the document the frame showed.
    void Reset();
    void OnViewPanoramicproperties(wxCommandEvent& event);

    // --- Zoom ---
    static double GetZoomFloor(double scale);
    double GetZoomRound(double scale) const;
    double GetZoomIn() const;
    double GetZoomOut() const;
    // Follows a scale in the zoom choice without touching the image window.
    void SetZoomIndexFor(double scale);
    void ZoomTo(double scale);
    void ZoomIn();
    void ZoomOut();
    // Fit the current image's width, height or whole, at most 100 % with `atMost100`.
    void ZoomWidth(bool atMost100);
    void ZoomHeight(bool atMost100);
    void ZoomFit(bool atMost100);
    void ZoomRect(ocPanoramaWindow* window, ocRect rect, bool atMost100);
    // Zooms about an image point of `window`.
    void ZoomTo(ocPanoramaWindow* window, double scale, Vector2 point);
    void ZoomIn(ocPanoramaWindow* window, Vector2 point);
    void ZoomOut(ocPanoramaWindow* window, Vector2 point);
    void OnViewEdit(wxCommandEvent& event);
    void OnViewPan(wxCommandEvent& event);
    void OnViewZoom(wxCommandEvent& event);
    void OnViewZoomin(wxCommandEvent& event);
    void OnViewZoomout(wxCommandEvent& event);
    void OnViewZoomfit(wxCommandEvent& event);
    void OnViewZoomheight(wxCommandEvent& event);
    void OnViewZoomwidth(wxCommandEvent& event);
    void OnViewZoomactualsize(wxCommandEvent& event);
    void OnViewZoompercent(wxCommandEvent& event);
    void OnUpdateViewEdit(wxUpdateUIEvent& event);
    void OnUpdateViewPan(wxUpdateUIEvent& event);
    void OnUpdateViewZoom(wxUpdateUIEvent& event);
    void OnUpdateViewZoomsize(wxUpdateUIEvent& event);
    void OnOC_ZoomMaximum(ocEvent& event);
    void OnOC_ZoomNormal(ocEvent& event);

    // --- Stitching, overlap and navigation ---
    void DoNextImageOrSeam();
    void DoPrevImageOrSeam();
    // Discards the pending result without asking.
    void DoCancel();
    void OnRestitch(wxCommandEvent& event);
    void OnReblend(wxCommandEvent& event);
    void OnFinetune(wxCommandEvent& event);
    void OnClearfinetuning(wxCommandEvent& event);
    void OnBlendoverlap(wxCommandEvent& event);
    void OnAutoblendoverlap(wxCommandEvent& event);
    void OnMakehighquality(wxCommandEvent& event);
    void OnResetoverlap(wxCommandEvent& event);
    void OnOpenoverlap(wxCommandEvent& event);
    void OnDuplicateimages(wxCommandEvent& event);
    void OnNextImageOrSeam(wxCommandEvent& event);
    void OnPrevImageOrSeam(wxCommandEvent& event);
    void OnOC_Next(ocEvent& event);
    void OnOC_Previous(ocEvent& event);
    void OnOC_Cancel(ocEvent& event);
    void OnOC_Autosave(ocEvent& event);
    void OnOC_LoadRaw(ocEvent& event);

    // --- Import order and rotation ---
    // Changes the import rotation and everything that shows it.
    void SetImportRotation(ImageRotation rotation);
    // Rotates every imported image by `quarterTurns`.
    void DoRotateImported(ImageRotation quarterTurns);
    void DoReverseImported();
    // Reverses the selected images, or after a tip all imported images.
    void DoReverseSelected();
    // Inserts the selected images into the panorama selection, or removes them.
    void DoHighlightSelected(bool insert);
    // The strip whose selection the image commands take: the upper strip, or the lower one when
    // nothing is selected above in the thumbnails mode; null without strips.
    ocThumbWindow* CommandStrip() const;
    void OnRotateImported(wxCommandEvent& event);
    void OnUpdateRotateImported(wxUpdateUIEvent& event);
    void OnReverse(wxCommandEvent& event);

    // --- Approval, advice, image activation and dropped files ---
    // Commits the current mode's result and switches to the view that fits it.
    void DoApprove();
    // Opens the overlap region of a neighbouring pair; task 5 keeps the previous task, blend
    // choice 2 the previous display. False when the colour tool or the pending result refuses.
    virtual bool Advise(ocPanoramaImage* panorama, ocAlignableImage* first, ocAlignableImage* second,
                        AlignTask task, Choice blend, bool zoomHeight);
    // Shows `image`, with `result` as its pending result when given, in the mode that fits them;
    // false when refused.
    virtual bool ActivateImage(ocImage* image, ocImage* result);
    // Opens one dropped project or imports dropped images.
    bool DoDropFiles(int x, int y, const wxArrayString& paths);
    void OnApprove(wxCommandEvent& event);
    void OnOC_Approve(ocEvent& event);
    void OnOC_DropFiles(ocEvent& event);

    // --- Processing stages ---
    // Stitches the command images into a new panorama; `connectEnds` makes it 360 degrees.
    void Stitch(bool connectEnds);
    // The images a stitch command works on: the first non-empty of the upper and the lower strip's
    // selection, then of their whole lists; null when all are empty.
    const ListOfImages* ImagesToStitch();
    // Whether a command works on the selected thumbnails (wxID_YES), the current image (wxID_NO)
    // or stops (wxID_CANCEL).
    int ProcessThumbnails(bool activate);
    void OnStitchmode(wxCommandEvent& event);
    void OnStitch360(wxCommandEvent& event);
    void OnStitchForHdr(wxCommandEvent& event);
    void OnCrop(wxCommandEvent& event);
    void OnEnhance(wxCommandEvent& event);
    void OnSharpen(wxCommandEvent& event);
    void OnResize(wxCommandEvent& event);
    void OnConvertPanorama(wxCommandEvent& event);

    // --- Image import, rotation and deletion ---
    void DoImportImages();
    // Imports the paths (sorted in place); `filterIndex` is the file dialog's type choice, -1 none.
    void DoImportFiles(wxArrayString& paths, int filterIndex);
    // Rotates the selected images or the current image by quarter turns.
    void DoRotateSelected(ImageRotation quarterTurns);
    // Shows the images a computed image was made from; false when nothing could be shown.
    virtual bool ShowSourceOf(ocImage* image);
    // Whether one of `images` is the working or built panorama or derives from it, which keeps
    // them out of the panorama's own sources; says so to the user.
    bool RefuseDerivedFromPanorama(const ListOfImages* images);
    // The import file dialog, made on first use and kept; its message names the import rotation.
    virtual ocFileDialog* GetFileImportDialog();
    void OnImportimages(wxCommandEvent& event);
    void OnRotateright90(wxCommandEvent& event);
    void OnRotateleft90(wxCommandEvent& event);
    void OnRotate180(wxCommandEvent& event);
    void OnDeleteimages(wxCommandEvent& event);
    // Clears the wizard's result pointers and the save page's final image where they name images
    // no longer in the project.
    void ForgetDeletedWizardImages();
    void OnImportmode(wxCommandEvent& event);
    void OnHotspot(wxCommandEvent& event);
    void OnShowsource(wxCommandEvent& event);

    // --- Core events and extension commands ---
    void OnOC_SetMode(ocEvent& event);
    void OnOC_Resize(ocEvent& event);
    void OnOC_ConvertPanorama(ocEvent& event);
    void OnOC_Extension(ocEvent& event);
    void OnOC_CloseHotspot(ocEvent& event);
    void OnExtension(wxCommandEvent& event);

    // --- Command enabling rules ---
    void OnUpdateFileNewWizard(wxUpdateUIEvent& event);
    void OnUpdateMRUFile(wxUpdateUIEvent& event);
    void OnUpdateProfileorganizer(wxUpdateUIEvent& event);
    void OnUpdateStandard(wxUpdateUIEvent& event);
    void OnUpdateTrimming(wxUpdateUIEvent& event);
    void OnUpdateStageProperties(wxUpdateUIEvent& event);
    void OnUpdateTrimCorners(wxUpdateUIEvent& event);
    void OnUpdateTrimRectangle(wxUpdateUIEvent& event);
    void OnUpdateStitchmode(wxUpdateUIEvent& event);
    void OnUpdateCrop(wxUpdateUIEvent& event);
    void OnUpdateNewImage(wxUpdateUIEvent& event);
    void OnUpdateMakehighquality(wxUpdateUIEvent& event);
    void OnUpdateFinetune(wxUpdateUIEvent& event);
    void OnUpdateClearfinetuning(wxUpdateUIEvent& event);
    void OnUpdateRestitch(wxUpdateUIEvent& event);
    void OnUpdateNextImageOrSeam(wxUpdateUIEvent& event);
    void OnUpdateShowsource(wxUpdateUIEvent& event);
    void OnUpdateHotspot(wxUpdateUIEvent& event);
    void OnUpdateOverlapRegion(wxUpdateUIEvent& event);
    void OnUpdateOpenoverlap(wxUpdateUIEvent& event);
    void OnUpdateResetoverlap(wxUpdateUIEvent& event);
    void OnUpdateBlendoverlap(wxUpdateUIEvent& event);
    void OnUpdateAutoblendoverlap(wxUpdateUIEvent& event);
    void OnUpdateImportimages(wxUpdateUIEvent& event);
    void OnUpdateDeleteimages(wxUpdateUIEvent& event);
    void OnUpdateDuplicateimages(wxUpdateUIEvent& event);
    void OnUpdateReverse(wxUpdateUIEvent& event);
    void OnUpdateRotate(wxUpdateUIEvent& event);
    void OnUpdateColorpanel(wxUpdateUIEvent& event);
    void OnUpdateHistogram(wxUpdateUIEvent& event);
    void OnUpdateSoftproofing(wxUpdateUIEvent& event);
    void OnUpdateExtension(wxUpdateUIEvent& event);

    // --- Project property and trimming commands ---
    void OnViewTrimming(wxCommandEvent& event);
    void OnTrimRectangle(wxCommandEvent& event);
    void OnTrimCorners(wxCommandEvent& event);
    void OnViewFinetuning(wxCommandEvent& event);
    void OnViewCameraproperties(wxCommandEvent& event);
    void OnViewBlending(wxCommandEvent& event);
    void OnViewAlignment(wxCommandEvent& event);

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
    // Opens the web preview page of the last save in the browser.
    void DoPreview();
    // --- The stitching wizard ---
    // Starts the wizard: over `images` at the method page, or at the step code `step`, 0 for the
    // document's stored step; `settings` primes the pages' "Wizard" keys.
    void DoFileNewWizard(const ListOfImages* images, ocWizSettings* settings, unsigned int step);
    // Starts the wizard on its import page for a new project, unless the user switched it off; a
    // recovered project that holds wizard work goes on at its own step instead (OnIdle).
    void StartWizardIfWanted();
    // Whether the document holds wizard work: a working or built panorama, or a step to go on at.
    bool DocumentHasWizardWork() const;
    // Writes the record's sections to the "Wizard" keys; with a built panorama the record first
    // takes the sizes and sharpening of that panorama's kept results. The second argument is unused.
    void WizardSetupForPanoramaImage(ocWizSettings* settings, bool unused);
    // The active page reads the project again.
    void WizardUpdate();
    // The wizard shows its stitching-points, preview or create page, or has built its panorama:
    // the image commands wait until it ends.
    bool WizardBlocksImages() const;
    // The panorama's source images become the highlighted images, first in both strips.
    void WizardHighlightSourceImages();
    // Ends the wizard and drops its working panorama and preview.
    void WizardDone();
    // Deletes the preview panorama and the downscaled copies it was made of.
    void DeleteWizardPreview();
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
    // A key may be a menu item's accelerator, which the toolkit refuses while the item shows
    // disabled: the items are brought up to date before it acts.
    void OnCharHook(wxKeyEvent& event);
    // A navigation key that is the accelerator of an enabled menu item (Alt+Left, Alt+Right) runs
    // that item when the keyboard is in a window that would scroll with it instead; true then.
    bool RunScrollKeyAccelerator(wxKeyEvent& event);

    // --- Toolbar layout ---
    void LoadToolbarsFromRegistry();
    void SaveToolBarStateToRegistry();
    void SaveToolBarStateToRegistry(ocToolBarState* state);
    void LoadToolbars();
    void LoadToolbarsMenu();
    void LoadToolbar(ocToolBarState* state);
    // `show` 1 shows, 0 hides, negative follows the state.
    void ShowToolbar(ocToolBarState* state, int show);
    // A toolbar about to go, or to be built again: its pane leaves the layout and its window is
    // destroyed; the state stays the caller's to delete. The caller updates the layout.
    void DestroyToolbarWindow(ocToolBarState* state);
    // The frame's data transfer reaches the choices on floating toolbars through the floating
    // frames that hold them.
    void ValidateFloatingToolbars();
    // The name a toolbar shows: built-in ones translated.
    static wxString ToolbarCaption(const ocToolBarState* state);
    // Whether the toolbar's window is in the layout and not hidden.
    bool ToolbarShown(const ocToolBarState* state);
    // The toolbars the user shows that the window has no room for are not ticked in View >
    // Toolbar; the status bar names them whenever they change.
    void TellToolbarsWithoutRoom();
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

    // --- View, tool and help commands ---
    void OnProfileorganizer(wxCommandEvent& event);
    void OnViewProjectProperties(wxCommandEvent& event);
    void OnUpdateViewProjectProperties(wxUpdateUIEvent& event);
    void OnProjectnotes(wxCommandEvent& event);
    void OnViewColormanagement(wxCommandEvent& event);
    void OnViewImageproperties(wxCommandEvent& event);
    // The rule of the image property, panoramic property and notes commands.
    void OnUpdateViewImageproperties(wxUpdateUIEvent& event);
    void OnViewImagenotes(wxCommandEvent& event);
    void OnColorpanel(wxCommandEvent& event);
    void OnPositiveNegative(wxCommandEvent& event);
    void OnHistogram(wxCommandEvent& event);
    void OnSoftproofing(wxCommandEvent& event);
    void OnUpdateApprove(wxUpdateUIEvent& event);
    // Edit > Cut, Copy and Paste act on the text field with the keyboard focus, as its own keys
    // do, and are disabled where the keyboard is in no text field.
    void OnEditCommand(wxCommandEvent& event);
    void OnUpdateEditCommand(wxUpdateUIEvent& event);
    void OnHelp(wxHelpEvent& event);
    void OnHelpContext(wxCommandEvent& event);
    void OnUpdateHelpContext(wxUpdateUIEvent& event);
    void OnHelpBatch(wxCommandEvent& event);
    void OnPdf(wxCommandEvent& event);
    void OnPdfBatch(wxCommandEvent& event);
    void OnSoftwareUpdate(wxCommandEvent& event);
    // Return and Enter press the default item when it is an enabled button.
    void OnChar(wxKeyEvent& event);
    // The window of the docking pane that holds `window` (also in a floating frame), or null.
    wxWindow* DockedPaneHolding(wxWindow* window);

    // Saving images and project archives, and the last web page exported.
    // The save-image dialog, made with the frame as parent on first use and kept.
    virtual ocSaveImageDialog* GetFileSaveDialog();
    // Runs the save-image dialog for `image` and the hotspots, and exports the image as chosen.
    // The chosen path once the user confirmed a file of a known type, else empty; `result` is not
    // used.
    wxString DoFileSaveImageAs(ocImage* image, ocImage* result, const ListOfDecorations* hotspots);
    // Saves the image `window` shows, with the hotspots being edited in the hotspot mode, else
    // with the image's own; the chosen path, or empty.
    wxString SaveImageShownIn(ocPanoramaWindow* window);
    // Exports `image` to `path` with the exporter and the settings chosen in the save-image dialog.
    bool ExportAsChosen(ocSaveImageDialog* dialog, ocExport* exporter, ocImage* image, const wxString& path,
                        const ListOfDecorations* hotspots);
    // Asks whether to send a file to support; `question` names the file and ends before the address.
    static bool AskSendFile(const wxString& question);
    void OnFileSaveviewas(wxCommandEvent& event);
    void OnFileSaveArchive(wxCommandEvent& event);
    void OnUpdateFileSaveviewas(wxUpdateUIEvent& event);
    void OnUpdateFileSaveArchive(wxUpdateUIEvent& event);

    // The zoom scales the image windows may show, largest first (index 15 is actual size).
    static const double m_ZoomTable[34];
    // The first table entry nearest to `scale`; -1 when none lies within 1000 of it.
    static int ClosestZoomIndex(double scale);
    // The order of the import rotations in their drop-down and menu: none, right 90, left 90, 180.
    static const ImageRotation m_aImportRotationDropdown[4];

    ocPanoramaDoc* m_Doc = nullptr;
    ocColorTool* m_ColorTool = nullptr;
    ocHistogram* m_Histogram = nullptr;
    ocImage* m_ResultImage = nullptr;
    // A result opened again for editing, with the settings it was made with: approved with the
    // same settings it stays as it is.
    ocImage* m_ReopenedResult = nullptr;
    std::vector<double> m_ReopenedSettings;
    ocAlignableImage* m_AdviceImageA = nullptr;
    ocAlignableImage* m_AdviceImageB = nullptr;
    ocPanoramaImage* m_AdvicePanorama = nullptr;
    AlignTask m_AdviceTask = AlignTaskImageAlignment;  // the overlap tool's align task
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
    ocDialogsOnScreen m_DialogsOnScreen;
    bool m_IdleChecked = false;
    bool m_Constructing = false;
    // While every toolbar is built, the layout is updated once, at the end: toolbars placed one by
    // one would have their stored rows numbered again among the few placed so far.
    bool m_LoadingToolbars = false;
    // The toolbars the status bar last named as without room.
    wxString m_ToolbarsWithoutRoom;
    // The window has the size the start-up gives it when nothing usable was stored; the first
    // docked wizard bar its pages do not fit makes it grow.
    bool m_DefaultGeometry = false;
    // The size the start-up restored from the settings, until the window manager has framed the
    // window.
    wxSize m_RestoredSize;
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
    ocCentreSplitter* m_Splitter = nullptr;
    wxStatusBar* m_StatusBar = nullptr;

private:
    // An image opened from a file of its own, which can be turned in place.
    static bool ReadFromFile(const ocImage* image);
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
    // After a fully automatic stitch that dropped the closure: the kind page asks for a partial
    // panorama for the rest of this run.
    void WizardTakePartialStitch();
    // The groups of values that a project property dialog and the wizard's pages both edit.
    enum WizardValues
    {
        WizardCameraValues = 1,     // the camera page, and the kind page's projection
        WizardBlendingValues = 2,   // the quality page's exposure choices and brightness
        WizardFineTuningValues = 4  // the quality page's fine-tuning choice
    };
    // While the wizard is open and has no image to save yet, a property dialog edits what its pages
    // show: the pages' values go to the document before the dialog and come back after it.
    bool WizardSharesProperties() const;
    void WizardValuesToDocument(int values);
    void DocumentToWizardValues(int values);
    // Each stage of the build after the panorama: the result the stage leaves, or null after a
    // failure or a cancel (the image the stage made is deleted, a kept one stays).
    ocImage* WizardCrop(ocPanoramaImage* panorama, bool redo);
    ocImage* WizardSize(ocImage* crop, bool redo);
    ocImage* WizardSharpen(ocImage* current, bool redo, bool layered);
    // Creates the stage image and loads its pixels; true, after deleting it unless it is `kept`,
    // when that fails or the user cancels. An empty image is a failure the user is told of.
    bool WizardStageFailed(ocImage* image, ocImage* kept, const char* step);
    ocWiz* WizardPageForStep(int code) const;
    void CreateWizardPages();
    void AddWizardPane();
    // The wizard bar pane's caption, in the language shown, and its best sizes: each docking side
    // and floating take the size the wizard measured for its arrangement there.
    void DescribeWizardPane(wxPaneInfo& pane) const;
    // After a language change: the pages measured again with their new texts, and the pane sized
    // and laid out anew around the page that was shown.
    void RelayoutWizardBar();
    // A docked wizard bar shorter (docked at a side) or narrower (docked above or below) than its
    // pages need makes a window of the default size grow by what is missing, within its display.
    void FitToWizardBar();
    // --- shared by the commands ---
    // The upper strip's selection in strip order, or, when that is empty in the thumbnails mode,
    // the lower strip's; null without strips.
    ListOfImages* CommandSelection() const;
    // A document is open and no dialog holds unapplied changes.
    bool Usable() const;
    // The wizard's active page, and whether it is the page of a wizard step (page id + 10000).
    ocWiz* ActiveWizardPage() const;
    bool WizardShows(int step) const;
    // The wizard shows its stitching-points, preview or create page.
    bool WizardPastImport() const;
    // No wizard runs, or it shows its save or learn page.
    bool WizardAtEnd() const;
    // Settles the colour tool before a mode change; false when the user keeps its changes.
    bool HideColorTool();
    void CloseStepPanel();
    // Mode switching.
    void ShowResultsInUpperStrip();
    bool ReplaceLowerPane(wxWindow* replacement, bool dropTarget, ocActivatedWindow* const* dualPanes);
    bool ShowPanoramaPane(ocActivatedWindow* const* dualPanes);
    bool ShowImportedPane(ocActivatedWindow* const* dualPanes);
    bool ShowOverlapRegion(PanoramaMode mode, Choice split, ocActivatedWindow* const* dualPanes);
    Vector2 OverlapCentre(PanoramaMode mode, ocImage* previous);
    // Result images.
    ocCompletion* NewStepPanel(ocImage* image, ocPanoramaWindow* window);
    ocImage* NewPreviewResult(ocImage* image, ocPanoramaWindow* window);
    void ReadSettingsFrom(ocImage* result, ocPanoramaWindow* window);
    void DiscardResult(ocPanoramaWindow* window, ocImage* result);
    bool CommitResult(ocPanoramaWindow* window, ocImage* result);
    void CommitAdviceDecorations(ocPanoramaWindow* window, ocAlignImage* view);
    void ReplaceByThumbnails();
    // Stepping through the images of a list, or the pairs of an overlap region.
    void StepImageOrSeam(bool next);
    // Approval.
    bool CommitAndShow(ocImage* result);
    bool KeepUnchangedResult(ocPanoramaWindow* window, ocImage* result);
    void ReturnToPanorama();
    // The new-image commands.
    enum class StageKind
    {
        Crop,
        Enhance,
        Sharpen,
        Resize,
        Convert
    };
    ocImage* NewStage(StageKind kind, ocImage* source);
    ocCompletion* NewStageDialog(StageKind kind);
    void NewImageCommand(StageKind kind);
    void NewImageOfCurrent(StageKind kind);
    void NewImagesOfThumbnails(StageKind kind);
    // One result of each source made by `make` (null: none) enters the results, is computed and
    // swapped out; the new images become the upper strip's selection.
    void AddResultsOf(const std::vector<ocImage*>& sources, const std::function<ocImage*(ocImage*)>& make);
    bool ConvertibleShown(ocImage* image);
    std::vector<ocImage*> ConvertibleAmong(const std::vector<ocImage*>& images);
    // Importing and rotating.
    void TakeFirstImageSettings(ocImage* image);
    void CheckImportedProfile(ocImage* image, const wxString& path, bool first);
    ocImage* NewRotatedCopy(ocImage* image, ImageRotation quarterTurns);
    // The view mode of the trimming tool (0 none, 1 cropping-style rectangle, 2 fixed rectangle,
    // 3 and 4 corners); -1 for any other value.
    static int TrimModeFor(int trimmingTool);
    // Events and extensions.
    PanoramaMode ResultModeFor(ocImage* image) const;
    void FinishReopened(ocPanoramaWindow* window, ocImage* image);
    bool OpenExtensionPanel(const ocExtensionInfo* info, ocPanoramaWindow* window, ocImage* source);
    ocImage* NewExtensionImageOver(const ocExtensionInfo* info, ocImage* source);
    void RunExtensionOnThumbnails(const ocExtensionInfo* info, bool loadSettings);
    void RunModalExtension(const ocExtensionInfo* info);
    void RunMultiImageExtension(const ocExtensionInfo* info);
    void RunSourceExtension(const ocExtensionInfo* info);
    // Enabling.
    int SelectedThumbnailCount() const;
    // Project properties.
    void Retrim(ocCropImage* crop, ocWindow* window);
    void RetrimAll();
    void SwitchTrimmingTool(bool corners);
    // Before the trimming tool 0 replaces the results: whether they may go, asked when they hold
    // more than untrimmed copies; once agreed, the wizard has ended and the thumbnails show.
    bool MayReplaceResults();
    void ReplaceResultsByUntrimmedCopies();
    struct StageUpdate;
    void UpdatePanoramas(const StageUpdate& update, bool showInOverlap);
    void ShowAutoStitchTip(bool camera);
    // Around a project property dialog: the wizard's pages give the values they share with it
    // first, and show what it accepted afterwards.
    void PropertiesFromWizard(int values);
    void PropertiesToWizard(int values);
    // View and help commands.
    // The image the properties command edits: the lower pane's result image, or its current image
    // when there is no result or the result is an imported image.
    ocImage* PropertiesImage();
    // Opens a document of the resource folder, or says it cannot.
    void OpenResourceDocument(const wxString& relative);

    void ReadImportRotation();
    void LoadRecentFiles();
    void AddOptionalHelpItems();
    void SetHotkeyLabels();
    void RelabelHelpMenu();
    void AddExtensionMenuItems();
    void RelabelExtensionMenuItems();
    // Whether the window state may be stored: not while the frame is built or minimised.
    bool MayStoreGeometry() const;
    // Stores the place and size of the frame, which is not maximised, as the window manager frames
    // it.
    void StoreGeometry();
    void StoreRect(const wxRect& rect);
    // The window's size on the screen with the window manager's frame around it; empty until the
    // manager has told its frame. A screen without a manager frames nothing.
    wxSize FramedSize() const;
    // Gives the window the size `size` with the window manager's frame around it.
    void SetFramedSize(const wxSize& size);
    // Once the window is framed, gives it the size the start-up restored, and stores it; true when
    // it had another. Whether wx kept that size with the manager's frame in it or put the frame
    // around it depends on when the manager told its frame.
    bool KeepRestoredSize();
    // Scrolls the image window, when it shows an image, to where it is scrolled.
    void RescrollImage();
};
