// The main frame's construction, closing and command table.
#include "frame/ocFrame.h"

#include "frame/ocCommandIds.h"
#include "frame/ocToolBar.h"
#include "dialogs/ocColorTool.h"
#include "options/ocSaveImageDialog.h"
#include "views/ocHistogram.h"
#include "startup/ocApplication.h"
#include "startup/ocDropTarget.h"
#include "startup/ocFileChoosers.h"
#include "views/ocThumbWindow.h"

#include "dialogs/ocFileDialog.h"
#include "dialogs/ocLocalizedDialog.h"
#include "dialogs/ocTiming.h"
#include "frame/ocOnScreen.h"
#include "document/ocPanoramaDoc.h"
#include "services/Cor_Trace.h"

#include <wx/config.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/sysopt.h>

// Sets up the main window, takes it down again and routes its commands to their handlers. The
// constructor calls Create, which calls CreateControls for the menu bar, the two image strips, the
// status bar and the toolbars; m_Constructing stays true throughout. Closing passes through
// OnCloseWindow, which refuses while a dialog holds unapplied changes or an operation runs, and
// otherwise hands the event on. The destructor then unhooks the frame from the application, the
// views, the recent-file list and the docking manager before it deletes the tool windows and
// dialogs it owns.
wxIMPLEMENT_CLASS(ocFrame, wxDocParentFrame);

// EVT_MENU entries carry a command out, EVT_UPDATE_UI entries set its enabled or checked state.
// One handler often serves several ids: OnUpdateNewImage answers for resize, enhance, sharpen and
// convert, and OnNextImageOrSeam for three "next" commands, so a change in such a handler reaches
// all its ids. A range entry takes both end ids and everything between them, so the ids of a range
// must stay contiguous, with no unrelated command among them. Handlers added with Bind run before
// this table.
wxBEGIN_EVENT_TABLE(ocFrame, wxDocParentFrame)
    EVT_UPDATE_UI(wxID_EXIT, ocFrame::OnUpdateOculithMenuItems)
    EVT_MENU(ocID_RESET_TO_ENGLISH, ocFrame::OnEnglish)
    EVT_MENU(ocID_TIMERS, ocFrame::OnTimers)
    EVT_UPDATE_UI(wxID_PREFERENCES, ocFrame::OnUpdateOculithMenuItems)
    EVT_UPDATE_UI(wxID_ABOUT, ocFrame::OnUpdateOculithMenuItems)
    EVT_MAXIMIZE(ocFrame::OnMaximize)
    EVT_MOVE(ocFrame::OnMove)
    EVT_SIZE(ocFrame::OnSize)
    EVT_MENU(ocID_SAVE_IMAGE_AS, ocFrame::OnFileSaveviewas)
    EVT_UPDATE_UI(ocID_SAVE_IMAGE_AS, ocFrame::OnUpdateFileSaveviewas)
    EVT_MENU(ocID_SAVE_ARCHIVE, ocFrame::OnFileSaveArchive)
    EVT_UPDATE_UI(ocID_SAVE_ARCHIVE, ocFrame::OnUpdateFileSaveArchive)
    EVT_UPDATE_UI_RANGE(wxID_FILE1, wxID_FILE9, ocFrame::OnUpdateMRUFile)
    // The stitching wizard.
    EVT_OC(ocEVT_OC_WIZARDDONE, ocFrame::OnOC_WizardDone)
    EVT_OC(ocEVT_OC_WIZARDSTEP, ocFrame::OnOC_WizardStep)
    EVT_OC(ocEVT_OC_WIZARDSHOW, ocFrame::OnOC_WizardShow)
    EVT_MENU(ocID_STITCH_WIZARD, ocFrame::OnStitchWizard)
    EVT_MENU_RANGE(ocID_WIZARD_IMPORT, ocID_WIZARD_PREVIEW, ocFrame::OnRestartWizard)
    // The toolbar's "Restart the Wizard" clicked rather than held: the wizard starts again.
    EVT_MENU(ocID_RESTART_WIZARD, ocFrame::OnRestartWizard)
    EVT_UPDATE_UI_RANGE(ocID_WIZARD_IMPORT, ocID_WIZARD_PREVIEW, ocFrame::OnUpdateRestartWizard)
    EVT_UPDATE_UI(ocID_RESTART_WIZARD, ocFrame::OnUpdateRestartWizard)
    EVT_IDLE(ocFrame::OnIdle)
    EVT_CHAR_HOOK(ocFrame::OnCharHook)
    // Toolbar layout.
    EVT_MENU_RANGE(ocID_FIRST_TOOLBAR, ocID_LAST_TOOLBAR, ocFrame::OnViewToolbar)
    EVT_UPDATE_UI_RANGE(ocID_FIRST_TOOLBAR, ocID_LAST_TOOLBAR, ocFrame::OnUpdateViewToolbar)
    EVT_MENU(ocID_STATUS_BAR, ocFrame::OnViewStatusbar)
    EVT_UPDATE_UI(ocID_STATUS_BAR, ocFrame::OnUpdateViewStatusbar)
    EVT_AUI_PERSPECTIVE(ocFrame::OnPerspective)

    // View modes, current image and zoom.
    EVT_MENU(ocID_PANORAMIC_PROPERTIES, ocFrame::OnViewPanoramicproperties)
    EVT_MENU(ocID_EDIT_MODE, ocFrame::OnViewEdit)
    EVT_UPDATE_UI(ocID_EDIT_MODE, ocFrame::OnUpdateViewEdit)
    EVT_MENU(ocID_DRAG_MODE, ocFrame::OnViewPan)
    EVT_UPDATE_UI(ocID_DRAG_MODE, ocFrame::OnUpdateViewPan)
    EVT_MENU(ocID_ZOOM_MODE, ocFrame::OnViewZoom)
    EVT_UPDATE_UI(ocID_ZOOM_MODE, ocFrame::OnUpdateViewZoom)
    EVT_MENU(ocID_ZOOM_IN, ocFrame::OnViewZoomin)
    EVT_UPDATE_UI(ocID_ZOOM_IN, ocFrame::OnUpdateViewZoomsize)
    EVT_MENU(ocID_ZOOM_OUT, ocFrame::OnViewZoomout)
    EVT_UPDATE_UI(ocID_ZOOM_OUT, ocFrame::OnUpdateViewZoomsize)
    EVT_MENU(ocID_ZOOM_FIT, ocFrame::OnViewZoomfit)
    EVT_UPDATE_UI(ocID_ZOOM_FIT, ocFrame::OnUpdateViewZoomsize)
    EVT_MENU(ocID_ZOOM_HEIGHT, ocFrame::OnViewZoomheight)
    EVT_UPDATE_UI(ocID_ZOOM_HEIGHT, ocFrame::OnUpdateViewZoomsize)
    EVT_MENU(ocID_ZOOM_WIDTH, ocFrame::OnViewZoomwidth)
    EVT_UPDATE_UI(ocID_ZOOM_WIDTH, ocFrame::OnUpdateViewZoomsize)
    EVT_MENU(ocID_ZOOM_ACTUAL, ocFrame::OnViewZoomactualsize)
    EVT_UPDATE_UI(ocID_ZOOM_ACTUAL, ocFrame::OnUpdateViewZoomsize)
    EVT_CHOICE(ocID_ZOOM_PERCENT, ocFrame::OnViewZoompercent)
    EVT_UPDATE_UI(ocID_ZOOM_PERCENT, ocFrame::OnUpdateViewZoomsize)
    EVT_OC(ocEVT_OC_ZOOM_MAXIMUM, ocFrame::OnOC_ZoomMaximum)
    EVT_OC(ocEVT_OC_ZOOM_NORMAL, ocFrame::OnOC_ZoomNormal)

    // Stitching, overlap and navigation.
    EVT_MENU(ocID_RESTITCH, ocFrame::OnRestitch)
    EVT_UPDATE_UI(ocID_RESTITCH, ocFrame::OnUpdateRestitch)
    EVT_MENU(ocID_REBLEND, ocFrame::OnReblend)
    EVT_UPDATE_UI(ocID_REBLEND, ocFrame::OnUpdateRestitch)
    EVT_MENU(ocID_FINE_TUNE, ocFrame::OnFinetune)
    EVT_UPDATE_UI(ocID_FINE_TUNE, ocFrame::OnUpdateFinetune)
    EVT_MENU(ocID_CLEAR_FINE_TUNING, ocFrame::OnClearfinetuning)
    EVT_UPDATE_UI(ocID_CLEAR_FINE_TUNING, ocFrame::OnUpdateClearfinetuning)
    EVT_MENU(ocID_BLEND_OVERLAPS_NOW, ocFrame::OnBlendoverlap)
    EVT_UPDATE_UI(ocID_BLEND_OVERLAPS_NOW, ocFrame::OnUpdateBlendoverlap)
    EVT_MENU(ocID_AUTO_BLEND_OVERLAPS, ocFrame::OnAutoblendoverlap)
    EVT_UPDATE_UI(ocID_AUTO_BLEND_OVERLAPS, ocFrame::OnUpdateAutoblendoverlap)
    EVT_MENU(ocID_IMPROVE_QUALITY, ocFrame::OnMakehighquality)
    EVT_UPDATE_UI(ocID_IMPROVE_QUALITY, ocFrame::OnUpdateMakehighquality)
    EVT_UPDATE_UI(ocID_OVERLAP_REGION, ocFrame::OnUpdateOverlapRegion)
    EVT_MENU(ocID_OPEN_OVERLAP, ocFrame::OnOpenoverlap)
    EVT_UPDATE_UI(ocID_OPEN_OVERLAP, ocFrame::OnUpdateOpenoverlap)
    EVT_MENU(ocID_RESET_OVERLAP, ocFrame::OnResetoverlap)
    EVT_UPDATE_UI(ocID_RESET_OVERLAP, ocFrame::OnUpdateResetoverlap)
    EVT_MENU(ocID_DUPLICATE_SELECTED, ocFrame::OnDuplicateimages)
    EVT_UPDATE_UI(ocID_DUPLICATE_SELECTED, ocFrame::OnUpdateDuplicateimages)
    EVT_MENU(ocID_NEXT_IMAGE_OR_SEAM, ocFrame::OnNextImageOrSeam)
    EVT_UPDATE_UI(ocID_NEXT_IMAGE_OR_SEAM, ocFrame::OnUpdateNextImageOrSeam)
    EVT_MENU(ocID_PREVIOUS_IMAGE_OR_SEAM, ocFrame::OnPrevImageOrSeam)
    EVT_UPDATE_UI(ocID_PREVIOUS_IMAGE_OR_SEAM, ocFrame::OnUpdateNextImageOrSeam)
    EVT_MENU(ocID_NEXT_IMAGE, ocFrame::OnNextImageOrSeam)
    EVT_UPDATE_UI(ocID_NEXT_IMAGE, ocFrame::OnUpdateNextImageOrSeam)
    EVT_MENU(ocID_NEXT_SEAM, ocFrame::OnNextImageOrSeam)
    EVT_UPDATE_UI(ocID_NEXT_SEAM, ocFrame::OnUpdateNextImageOrSeam)
    EVT_MENU(ocID_PREVIOUS_IMAGE, ocFrame::OnPrevImageOrSeam)
    EVT_UPDATE_UI(ocID_PREVIOUS_IMAGE, ocFrame::OnUpdateNextImageOrSeam)
    EVT_MENU(ocID_PREVIOUS_SEAM, ocFrame::OnPrevImageOrSeam)
    EVT_UPDATE_UI(ocID_PREVIOUS_SEAM, ocFrame::OnUpdateNextImageOrSeam)
    EVT_OC(ocEVT_OC_NEXT, ocFrame::OnOC_Next)
    EVT_OC(ocEVT_OC_PREVIOUS, ocFrame::OnOC_Previous)
    EVT_OC(ocEVT_OC_CANCEL, ocFrame::OnOC_Cancel)
    EVT_OC(ocEVT_OC_AUTOSAVE, ocFrame::OnOC_Autosave)
    EVT_OC(ocEVT_OC_LOADRAW, ocFrame::OnOC_LoadRaw)

    // Import order and rotation.
    EVT_MENU_RANGE(ocID_ROTATE_IMPORTED_NONE, ocID_ROTATE_IMPORTED_LEFT_90, ocFrame::OnRotateImported)
    EVT_UPDATE_UI_RANGE(ocID_ROTATE_IMPORTED_NONE, ocID_ROTATE_IMPORTED_LEFT_90, ocFrame::OnUpdateRotateImported)
    EVT_MENU(ocID_LOCK_ROTATION, ocFrame::OnRotateImported)
    EVT_UPDATE_UI(ocID_LOCK_ROTATION, ocFrame::OnUpdateRotateImported)
    EVT_MENU(ocID_AUTO_UPDATE_ROTATION, ocFrame::OnRotateImported)
    EVT_UPDATE_UI(ocID_AUTO_UPDATE_ROTATION, ocFrame::OnUpdateRotateImported)
    EVT_CHOICE(ocID_ROTATION_WHEN_IMPORTING, ocFrame::OnRotateImported)
    EVT_UPDATE_UI(ocID_ROTATION_WHEN_IMPORTING, ocFrame::OnUpdateImportimages)
    EVT_MENU(ocID_REVERSE_SELECTED, ocFrame::OnReverse)
    EVT_UPDATE_UI(ocID_REVERSE_SELECTED, ocFrame::OnUpdateReverse)

    // Approval, advice and dropped files.
    EVT_MENU(ocID_APPROVE, ocFrame::OnApprove)
    EVT_OC(ocEVT_OC_APPROVE, ocFrame::OnOC_Approve)
    EVT_OC(ocEVT_OC_DROPFILES, ocFrame::OnOC_DropFiles)

    // Processing stages.
    EVT_MENU(ocID_STITCH, ocFrame::OnStitchmode)
    EVT_UPDATE_UI(ocID_STITCH, ocFrame::OnUpdateStitchmode)
    EVT_MENU(ocID_STITCH_360, ocFrame::OnStitch360)
    EVT_UPDATE_UI(ocID_STITCH_360, ocFrame::OnUpdateStitchmode)
    EVT_UPDATE_UI(ocID_STITCH_WIZARD, ocFrame::OnUpdateStitchmode)
    EVT_MENU(ocID_STITCH_FOR_HDR, ocFrame::OnStitchForHdr)
    EVT_UPDATE_UI(ocID_STITCH_FOR_HDR, ocFrame::OnUpdateStitchmode)
    EVT_MENU(ocID_CROP, ocFrame::OnCrop)
    EVT_UPDATE_UI(ocID_CROP, ocFrame::OnUpdateCrop)
    EVT_MENU(ocID_RESIZE, ocFrame::OnResize)
    EVT_UPDATE_UI(ocID_RESIZE, ocFrame::OnUpdateNewImage)
    EVT_MENU(ocID_ENHANCE, ocFrame::OnEnhance)
    EVT_UPDATE_UI(ocID_ENHANCE, ocFrame::OnUpdateNewImage)
    EVT_MENU(ocID_SHARPEN, ocFrame::OnSharpen)
    EVT_UPDATE_UI(ocID_SHARPEN, ocFrame::OnUpdateNewImage)
    EVT_MENU(ocID_CONVERT_PANORAMA, ocFrame::OnConvertPanorama)
    EVT_UPDATE_UI(ocID_CONVERT_PANORAMA, ocFrame::OnUpdateNewImage)

    // Image import, rotation and deletion.
    EVT_MENU(ocID_IMPORT_IMAGES, ocFrame::OnImportimages)
    EVT_UPDATE_UI(ocID_IMPORT_IMAGES, ocFrame::OnUpdateImportimages)
    EVT_MENU(ocID_ROTATE_RIGHT_90, ocFrame::OnRotateright90)
    EVT_UPDATE_UI(ocID_ROTATE_RIGHT_90, ocFrame::OnUpdateRotate)
    EVT_MENU(ocID_ROTATE_LEFT_90, ocFrame::OnRotateleft90)
    EVT_UPDATE_UI(ocID_ROTATE_LEFT_90, ocFrame::OnUpdateRotate)
    EVT_MENU(ocID_ROTATE_180, ocFrame::OnRotate180)
    EVT_UPDATE_UI(ocID_ROTATE_180, ocFrame::OnUpdateRotate)
    EVT_MENU(ocID_DELETE_SELECTED, ocFrame::OnDeleteimages)
    EVT_UPDATE_UI(ocID_DELETE_SELECTED, ocFrame::OnUpdateDeleteimages)
    EVT_MENU(ocID_SHOW_IMPORTED, ocFrame::OnImportmode)
    EVT_UPDATE_UI(ocID_SHOW_IMPORTED, ocFrame::OnUpdateImportimages)
    EVT_MENU(ocID_HOTSPOTS, ocFrame::OnHotspot)
    EVT_UPDATE_UI(ocID_HOTSPOTS, ocFrame::OnUpdateHotspot)
    EVT_MENU(ocID_SHOW_SOURCE, ocFrame::OnShowsource)
    EVT_UPDATE_UI(ocID_SHOW_SOURCE, ocFrame::OnUpdateShowsource)

    // Core events and extension commands.
    EVT_OC(ocEVT_OC_SETMODE, ocFrame::OnOC_SetMode)
    EVT_OC(ocEVT_OC_RESIZE, ocFrame::OnOC_Resize)
    EVT_OC(ocEVT_OC_CONVERTPANORAMA, ocFrame::OnOC_ConvertPanorama)
    EVT_OC(ocEVT_OC_EXTENSION, ocFrame::OnOC_Extension)
    EVT_OC(ocEVT_OC_CLOSEHOTSPOT, ocFrame::OnOC_CloseHotspot)
    EVT_MENU_RANGE(ocID_FIRST_EXTENSION, ocID_LAST_EXTENSION, ocFrame::OnExtension)
    EVT_UPDATE_UI_RANGE(ocID_FIRST_EXTENSION, ocID_LAST_EXTENSION, ocFrame::OnUpdateExtension)

    // Enabling of the commands other windows carry out.
    EVT_UPDATE_UI(ocID_NEW_PROJECT_WIZARD, ocFrame::OnUpdateFileNewWizard)
    EVT_UPDATE_UI(ocID_PROFILE_ORGANIZER, ocFrame::OnUpdateProfileorganizer)
    EVT_UPDATE_UI(ocID_PROJECT_NOTES, ocFrame::OnUpdateStandard)
    EVT_UPDATE_UI(ocID_COLOR_MANAGEMENT, ocFrame::OnUpdateStandard)
    EVT_UPDATE_UI(ocID_COLOR_PANEL, ocFrame::OnUpdateColorpanel)
    EVT_UPDATE_UI(ocID_POSITIVE_NEGATIVE, ocFrame::OnUpdateColorpanel)
    EVT_UPDATE_UI(ocID_HISTOGRAM, ocFrame::OnUpdateHistogram)
    EVT_UPDATE_UI(ocID_SOFT_PROOFING, ocFrame::OnUpdateSoftproofing)

    // Project properties and trimming.
    EVT_MENU(ocID_TRIMMING_PROPERTIES, ocFrame::OnViewTrimming)
    EVT_UPDATE_UI(ocID_TRIMMING_PROPERTIES, ocFrame::OnUpdateTrimming)
    EVT_MENU(ocID_TRIM_RECTANGLE, ocFrame::OnTrimRectangle)
    EVT_UPDATE_UI(ocID_TRIM_RECTANGLE, ocFrame::OnUpdateTrimRectangle)
    EVT_MENU(ocID_TRIM_CORNERS, ocFrame::OnTrimCorners)
    EVT_UPDATE_UI(ocID_TRIM_CORNERS, ocFrame::OnUpdateTrimCorners)
    EVT_MENU(ocID_CAMERA_PROPERTIES, ocFrame::OnViewCameraproperties)
    EVT_UPDATE_UI(ocID_CAMERA_PROPERTIES, ocFrame::OnUpdateStageProperties)
    EVT_MENU(ocID_ALIGNMENT_PROPERTIES, ocFrame::OnViewAlignment)
    EVT_UPDATE_UI(ocID_ALIGNMENT_PROPERTIES, ocFrame::OnUpdateStageProperties)
    EVT_MENU(ocID_BLENDING_PROPERTIES, ocFrame::OnViewBlending)
    EVT_UPDATE_UI(ocID_BLENDING_PROPERTIES, ocFrame::OnUpdateStageProperties)
    EVT_MENU(ocID_FINE_TUNING_PROPERTIES, ocFrame::OnViewFinetuning)
    EVT_UPDATE_UI(ocID_FINE_TUNING_PROPERTIES, ocFrame::OnUpdateStageProperties)

    // View, tool and help commands.
    EVT_MENU(ocID_PROFILE_ORGANIZER, ocFrame::OnProfileorganizer)
    EVT_MENU(ocID_PROJECT_PROPERTIES, ocFrame::OnViewProjectProperties)
    EVT_UPDATE_UI(ocID_PROJECT_PROPERTIES, ocFrame::OnUpdateViewProjectProperties)
    EVT_MENU(ocID_PROJECT_NOTES, ocFrame::OnProjectnotes)
    EVT_MENU(ocID_COLOR_MANAGEMENT, ocFrame::OnViewColormanagement)
    EVT_MENU(ocID_IMAGE_PROPERTIES, ocFrame::OnViewImageproperties)
    EVT_UPDATE_UI(ocID_IMAGE_PROPERTIES, ocFrame::OnUpdateViewImageproperties)
    EVT_UPDATE_UI(ocID_PANORAMIC_PROPERTIES, ocFrame::OnUpdateViewImageproperties)
    EVT_MENU(ocID_IMAGE_NOTES, ocFrame::OnViewImagenotes)
    EVT_UPDATE_UI(ocID_IMAGE_NOTES, ocFrame::OnUpdateViewImageproperties)
    EVT_MENU(ocID_COLOR_PANEL, ocFrame::OnColorpanel)
    EVT_MENU(ocID_POSITIVE_NEGATIVE, ocFrame::OnPositiveNegative)
    EVT_MENU(ocID_HISTOGRAM, ocFrame::OnHistogram)
    EVT_MENU(ocID_SOFT_PROOFING, ocFrame::OnSoftproofing)
    EVT_UPDATE_UI(ocID_APPROVE, ocFrame::OnUpdateApprove)
    EVT_MENU(wxID_CUT, ocFrame::OnEditCommand)
    EVT_MENU(wxID_COPY, ocFrame::OnEditCommand)
    EVT_MENU(wxID_PASTE, ocFrame::OnEditCommand)
    EVT_UPDATE_UI(wxID_CUT, ocFrame::OnUpdateEditCommand)
    EVT_UPDATE_UI(wxID_COPY, ocFrame::OnUpdateEditCommand)
    EVT_UPDATE_UI(wxID_PASTE, ocFrame::OnUpdateEditCommand)
    EVT_HELP(wxID_ANY, ocFrame::OnHelp)
    EVT_MENU(wxID_HELP_CONTEXT, ocFrame::OnHelpContext)
    EVT_UPDATE_UI(wxID_HELP_CONTEXT, ocFrame::OnUpdateHelpContext)
    EVT_MENU(ocID_HELP_BATCH, ocFrame::OnHelpBatch)
    EVT_MENU(ocID_PDF, ocFrame::OnPdf)
    EVT_MENU(ocID_PDF_BATCH, ocFrame::OnPdfBatch)
    EVT_MENU(ocID_SOFTWARE_UPDATE, ocFrame::OnSoftwareUpdate)
    EVT_CHAR(ocFrame::OnChar)
wxEND_EVENT_TABLE()

const double ocFrame::m_ZoomTable[34] = {
    30, 25, 20, 17, 15, 12, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1.0 / 2,
    1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 6, 1.0 / 7, 1.0 / 8, 1.0 / 9, 1.0 / 10, 1.0 / 11, 1.0 / 12, 1.0 / 14,
    1.0 / 17, 1.0 / 20, 1.0 / 25, 1.0 / 33, 1.0 / 50, 1.0 / 100,
};

// Maps the position in the rotation choice to the rotation value. The last two are crossed:
// position 2 means rotation 3 and position 3 means rotation 2, so an index must never be used as a
// rotation or the other way round.
const ImageRotation ocFrame::m_aImportRotationDropdown[4] = {0, 1, 3, 2};

namespace
{
const unsigned int kManagerFlags = 25;
}  // namespace

// The base constructor already makes the native window, with tab traversal added to the style. The
// docking manager starts without a frame, because this object is not complete in the initialiser
// list, and gets it in the body.
ocFrame::ocFrame(wxDocManager* manager, wxFrame* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                 const wxSize& size, long style, const wxString& name)
    : wxDocParentFrame(manager, parent, id, title, pos, size, style | wxTAB_TRAVERSAL, name),
      m_Manager(nullptr, kManagerFlags)
{
    // Create and CreateControls each save this flag, set it and put the saved value back. Called
    // from here they find true and restore true, so the flag falls only at the end of the
    // constructor and not after the first nested step.
    m_Constructing = true;
    ocShowFileTypesInAnyCase();
    // The manager is tied to the frame before any control exists; UnInit in the destructor is the
    // counterpart.
    m_Manager.SetFrame(this);
    // Bound after the document frame's own close handler, so this one runs first and may refuse.
    Bind(wxEVT_CLOSE_WINDOW, &ocFrame::OnCloseWindow, this);
    // On Windows this option makes wxToolBar map bitmap colours to the system's. It is set before
    // Create, since that is where the toolbars are loaded.
    wxSystemOptions::SetOption("msw.remap", 1);
    Create(manager, parent, id, title, pos, size, style);
    m_Constructing = false;
}

// Fills a window that already exists rather than making one: of the arguments only the position is
// used, and the others are there to match the signature. The result is true in every case.
bool ocFrame::Create(wxDocManager*, wxFrame*, wxWindowID, const wxString&, const wxPoint& pos, const wxSize&,
                     long)
{
    const bool constructing = m_Constructing;
    m_Constructing = true;
    // Both stay null until CreateControls assigns them, so code that runs in between meets a null
    // pointer and not an undefined one.
    m_Splitter = nullptr;
    m_StatusBar = nullptr;
    // With this style, validation and data transfer also descend into the children of children.
    // The TransferDataToWindow call below depends on it to reach nested controls.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);

    CreateControls();
    SetIcon(GetIconResource("toolbar_bitmaps/approve.xpm"));

    // The frame is centred first, and a position other than wxDefaultPosition then overrides that.
    Centre(wxBOTH);
    if (pos != wxDefaultPosition)
        Move(pos);

    AddExtensionMenuItems();
    // The frame keeps both tool windows by plain pointer and deletes them itself in the
    // destructor.
    m_ColorTool = new ocColorTool(nullptr, this, wxString(), wxDefaultPosition);
    m_Histogram = new ocHistogram(this);
    m_MouseMode = 0;
    // Replaces the provisional 0 from CreateControls, which would stand for the table's first
    // entry, 30. The table holds exactly 1 at index 15.
    m_ZoomIndex = ClosestZoomIndex(1.0);

    // Values go into the controls first; then the update handlers run once for the frame and all
    // its children, so menus and tools have their proper state without waiting for idle time.
    // m_Constructing is still true while these handlers run.
    TransferDataToWindow();
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
    m_Constructing = constructing;
    return true;
}

// The order matters in several places: the menu bar must be attached before the recent files look
// for their menu in it, the strips must be split before the drop targets are handed out, and the
// import rotation must be read before its tool icon is set.
void ocFrame::CreateControls()
{
    const bool constructing = m_Constructing;
    m_Constructing = true;

    SetMenuBar(CreateMenuBar());

    // The splitter is the sizer's only item, with proportion 1 and wxEXPAND, so it fills whatever
    // area the sizer is given.
    m_Splitter = new ocCentreSplitter(this, wxSP_3DSASH | wxSP_3DBORDER | wxSP_NO_XP_THEME | wxBORDER_NONE, "splitter");
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_Splitter, 1, wxEXPAND);
    SetSizer(sizer);
    // The results above, the imported images below.
    ocThumbWindow* strips[2];
    // The loop variable is a reference to the pointer, so each new window lands in the array. With
    // a plain copy, strips would stay uninitialised for the split below.
    for (ocThumbWindow*& strip : strips)
    {
        strip = new ocThumbWindow(m_Splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxVSCROLL | wxHSCROLL | wxBORDER_NONE, "ThumbWindow");
        // One pixel per scroll unit and an extent of zero: there is nothing to scroll in an empty
        // strip.
        strip->SetScrollbars(1, 1, 0, 0, 0, 0);
    }
    m_Splitter->SplitHorizontally(strips[0], strips[1], 50);

    // Because the bar is made by hand and not through CreateStatusBar, SetStatusBar is needed for
    // the frame to place it at the bottom and resize it.
    m_StatusBar = new wxStatusBar(this, ocID_STATUS_BAR_WINDOW, wxSTB_SIZEGRIP | wxBORDER_NONE, wxPanelNameStr);
    m_StatusBar->SetFieldsCount(2);
    SetStatusBar(m_StatusBar);

    // With a minimum of zero, wxSplitterWindow lets the user drag a pane shut and thereby remove
    // it. One pixel is enough to keep both strips in the split.
    m_Splitter->SetMinimumPaneSize(1);
    // The same 100 pixels that ocCentreSplitter starts with as its wished strip height, so the two
    // agree until something asks for another height.
    m_Splitter->SetSashPosition(100, true);
    SetImportedThumbSize();
    SetComputedThumbSize();

    SetHotkeyLabels();
    AddOptionalHelpItems();
    ocToolBar::SetupToolBarIcons();
    // Sets m_ImportRotation, which the next line passes on to choose the icon.
    ReadImportRotation();
    SetImportToolIcon(m_ImportRotation);
    m_ZoomIndex = 0;
    LoadRecentFiles();
    LoadToolbarsFromRegistry();
    LoadToolbars();
    // A window owns the drop target it is given and deletes it, so each strip needs an object of
    // its own; a shared one would be deleted twice.
    for (wxWindow* pane : {m_Splitter->GetWindow1(), m_Splitter->GetWindow2()})
        pane->SetDropTarget(new ocDropTarget);

    m_Constructing = constructing;
}

ocFrame::~ocFrame()
{
    // An open wizard is finished first, while the controls, tool windows and image pointers it may
    // use are all still there.
    if (m_Wizard)
        WizardDone();
    // The toolbar windows go with the frame; their states outlive it.
    for (ocToolBarState* state : ocToolBar::ToolBars)
        state->m_window = nullptr;
    // Told early, before the members are torn down, and only if the application object still
    // exists.
    if (app)
        app->DestroyingFrame(this);
    // Views of projects still open must not keep this frame as theirs, nor the recent-file list its menus.
    if (wxDocManager* manager = GetDocumentManager())
    {
        for (wxDocument* doc : manager->GetDocumentsVector())
            for (wxView* view : doc->GetViewsVector())
                if (view->GetFrame() == this)
                    view->SetFrame(nullptr);
        // Each menu is offered for removal, which spares a search for the one LoadRecentFiles
        // registered; a menu the history does not know is simply not found in its list.
        if (wxMenuBar* bar = GetMenuBar())
            for (size_t i = 0; i < bar->GetMenuCount(); ++i)
                manager->FileHistoryRemoveMenu(bar->GetMenu(i));
    }
    // The manager has to let go while the frame is still a live window, so this cannot be left to
    // the member's own destructor, which runs after this body.
    m_Manager.UnInit();
    // The image windows, destroyed after the frame, must not find the tool windows any more.
    delete m_Histogram;
    m_Histogram = nullptr;
    delete m_ColorTool;
    m_ColorTool = nullptr;
    // From here to m_WizardCropped the pointers are only cleared, not deleted: the frame merely
    // refers to those windows. Anything that still reaches the frame during the rest of the
    // teardown finds null.
    m_ResultImage = nullptr;
    m_AdviceImageA = nullptr;
    m_AdviceImageB = nullptr;
    m_AdvicePanorama = nullptr;
    m_StepPanel = nullptr;
    m_WizardPreview = nullptr;
    m_WizardRestarted = false;
    m_WizardSharpened = nullptr;
    m_WizardResized = nullptr;
    m_WizardCropped = nullptr;
    // Deleting a null pointer does nothing, so a dialog that was never opened needs no test.
    delete m_FileSaveDialog;
    m_FileSaveDialog = nullptr;
    delete m_FileImportDialog;
    m_FileImportDialog = nullptr;
    if (ocTiming* timing = pTiming->GetWindow())
        delete timing;
    // pTiming outlives the frame, so its pointer is cleared after the delete; otherwise the next
    // GetWindow would return a destroyed window.
    pTiming->SetWindow(nullptr);
}

// Turns the stored rotation into both a position in the choice and a value, and keeps the two in
// step. A stored 3 is found at position 2, giving index 2 and rotation 3; a stored 7 is found
// nowhere, giving index 0 and rotation 0.
void ocFrame::ReadImportRotation()
{
    const int stored = app->GetProfileInt("Settings/Import", "rotation", 0);
    // A rotation outside the four selects the first entry, and imports with it.
    m_ImportRotationIndex = 0;
    for (int i = 0; i < 4; ++i)
        if (m_aImportRotationDropdown[i] == stored)
        {
            m_ImportRotationIndex = i;
            break;
        }
    // Taken from the table again and not from the stored number, so an unknown setting cannot get
    // through as a rotation.
    m_ImportRotation = m_aImportRotationDropdown[m_ImportRotationIndex];
    m_LockRotation = app->GetProfileBool("Settings/Import", "lock rotation", false);
}

// Connects the document manager's file history to the File menu and fills it from the
// configuration. Without a manager, a File menu or a configuration object it leaves everything as
// it is. The menu bar must already be attached, since it is used without a test.
void ocFrame::LoadRecentFiles()
{
    wxDocManager* manager = GetDocumentManager();
    // The title is looked up in translated form, so it has to be the same message the menu bar was
    // built with; otherwise the menu is not found and no recent files appear.
    const int file = GetMenuBar()->FindMenu(_("&File"));
    wxConfigBase* config = wxConfigBase::Get();
    if (!manager || file == wxNOT_FOUND || !config)
        return;
    // The menu is registered before the load because FileHistoryLoad adds the names it reads to
    // the menus known at that moment.
    manager->FileHistoryUseMenu(GetMenuBar()->GetMenu(static_cast<size_t>(file)));
    // The configuration object is shared and remembers its current path, so the root is set again
    // afterwards; relative keys read later would otherwise be looked up in the recent-file group.
    config->SetPath("/Recent File List");
    manager->FileHistoryLoad(*config);
    config->SetPath("/");
}

wxWindow* ocFrame::GetDefaultItem() const
{
    return m_DefaultItem;
}

// Returns the item that was set before, so a caller can put it back later. Only the pointer is
// kept; the frame does not own the window.
wxWindow* ocFrame::SetDefaultItem(wxWindow* item)
{
    wxWindow* previous = m_DefaultItem;
    m_DefaultItem = item;
    return previous;
}

bool ocFrame::ShowToolTips()
{
    return true;
}

void ocFrame::OnCloseWindow(wxCloseEvent& event)
{
    // Closing would lose changes a dialog still holds, or cut a running operation short.
    if (ocLocalizedDialog::UnappliedChangesExcept(nullptr) || app->Progressing())
    {
        // wxWidgets permits Veto only on an event that can be vetoed, hence the test.
        if (event.CanVeto())
            event.Veto();
        return;
    }
    Cor_TraceOff(false);
    // The window's size as it is at the end: wx sends no size event when the window manager's
    // frame came late and the window grew or shrank by it.
    if (MayStoreGeometry() && !IsMaximized())
        StoreGeometry();
    // Passes the event on to the document frame's handler. Without Skip the close would end here
    // and the window would stay open.
    event.Skip();
}

void ocFrame::OnUpdateOculithMenuItems(wxUpdateUIEvent& event)
{
    // The same two conditions under which OnCloseWindow refuses, so Exit is greyed while a close
    // would be turned down; Preferences and About share the rule. Change both places together.
    event.Enable(!ocLocalizedDialog::UnappliedChangesExcept(nullptr) && !app->Progressing());
}

void ocFrame::OnEnglish(wxCommandEvent&)
{
    // Does nothing when there is no application object to switch.
    if (ocApplication* application = ocApplication::Get())
        application->SetLanguage("en_US", nullptr);
}

void ocFrame::OnTimers(wxCommandEvent&)
{
    // Brings up a timing window that already exists and does not create one. Raise follows because
    // a window that is already shown may lie behind others.
    if (ocTiming* timing = pTiming->GetWindow())
    {
        ShowInWorkArea(timing);
        timing->Raise();
    }
}
