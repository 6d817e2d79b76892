// Every menu of the program as a table: the menu bar's eight menus and the context and
// drop-down menus, whose items share their texts with the menu bar's.
#include "frame/ocMenus.h"

#include "frame/ocCommandIds.h"

#include <wx/intl.h>

namespace
{
// Short names keep the rows below readable. They are constexpr so that the shared entries built
// from them can be constant as well.
constexpr wxItemKind Normal = wxITEM_NORMAL;
constexpr wxItemKind Check = wxITEM_CHECK;
constexpr wxItemKind Radio = wxITEM_RADIO;
// Only the id matters in this row. Build tests it before it looks at the kind or the texts, and a
// relabel skips the row, so the null label is never translated.
constexpr ocMenuEntry Separator = {wxID_SEPARATOR, wxITEM_SEPARATOR, nullptr, nullptr, nullptr};
// Each table must finish with this row. Build and Relabel stop at its id of 0 and know no other
// length, so without it they would read past the array, and a row placed after it would never be
// reached.
constexpr ocMenuEntry End = {0, wxITEM_NORMAL, nullptr, nullptr, nullptr};

// Stands before kOverlapRegion, which stores the address of this table as its submenu.
const ocMenuEntry kOverlapMenu[] = {
    {ocID_OPEN_OVERLAP, Normal, wxTRANSLATE("&Open"),
     wxTRANSLATE("Opens an overlap region to adjust image alignment, etc."), nullptr},
    {ocID_RESET_OVERLAP, Normal, wxTRANSLATE("&Reset default shape"),
     wxTRANSLATE("Resets selected overlap regions to their default shape"), nullptr},
    End,
};

// The entries from here to kBlendNow are shared: a table that names one gets a copy, so a change
// of id, text or mnemonic here reaches each menu that lists it. wxTRANSLATE only marks a text for
// the catalog and yields it unchanged; the translation happens in ocMenuTable::Translate when a
// menu is built or relabelled. That is why the entries can be compile-time constants and still
// follow a change of language.
constexpr ocMenuEntry kApprove = {ocID_APPROVE, Normal, wxTRANSLATE("&Approve"),
                                  wxTRANSLATE("Approves the current image operation"), nullptr};
// Goes with kClearFineTuning in the Image menu, the advice menu and the stitch menu.
constexpr ocMenuEntry kFineTune = {ocID_FINE_TUNE, Normal, wxTRANSLATE("&Fine tune"),
                                   wxTRANSLATE("Fine tunes the overlap region(s)"), nullptr};
constexpr ocMenuEntry kClearFineTuning = {ocID_CLEAR_FINE_TUNING, Normal, wxTRANSLATE("&Clear fine tuning"),
                                          wxTRANSLATE("Removes fine tuning of the overlap region(s)"), nullptr};
constexpr ocMenuEntry kShowSource = {ocID_SHOW_SOURCE, Normal, wxTRANSLATE("Show &source"),
                                     wxTRANSLATE("Shows the source of this image in the lower pane"), nullptr};
// The null help does not turn the label into help text here, because HelpText returns an empty
// string for an entry with a submenu and a relabel leaves such an item's help alone.
// ocWizardStepItems is defined further down; its declaration in the header is enough, since only
// its address is stored.
constexpr ocMenuEntry kRestartWizard = {ocID_RESTART_WIZARD, Normal, wxTRANSLATE("Restart the &Wizard"), nullptr,
                                        ocWizardStepItems};
// The thumbnail menu has its own rows for this id, for ocID_PANORAMIC_PROPERTIES and for
// ocID_IMAGE_NOTES, because their help speaks of the thumbnail image. A new wording here does not
// reach those rows.
constexpr ocMenuEntry kProperties = {ocID_IMAGE_PROPERTIES, Normal, wxTRANSLATE("&Properties"),
                                     wxTRANSLATE("View the properties of the current image"), nullptr};
// The mnemonic is the r, since kProperties, which stands right above it in the menus, already
// takes the P. The Image menu lists all of these shared entries and their mnemonics are distinct
// there, so a new or renamed entry has to pick a letter that is still free: A, B, C, F, H, L, N,
// O, P, Q, R, S, T, U and W are taken.
constexpr ocMenuEntry kPanoramicProperties = {ocID_PANORAMIC_PROPERTIES, Normal, wxTRANSLATE("Pano&ramic properties"),
                                              wxTRANSLATE("View the panoramic properties of the current image"),
                                              nullptr};
constexpr ocMenuEntry kNotes = {ocID_IMAGE_NOTES, Normal, wxTRANSLATE("&Notes"),
                                wxTRANSLATE("View the notes of the current image"), nullptr};
constexpr ocMenuEntry kHotspots = {ocID_HOTSPOTS, Normal, wxTRANSLATE("&Hotspots"),
                                   wxTRANSLATE("Edits hotspots on an image"), nullptr};
constexpr ocMenuEntry kImproveQuality = {ocID_IMPROVE_QUALITY, Normal, wxTRANSLATE("Improve &quality"),
                                         wxTRANSLATE("Recomputes the image at high-quality (slow)"), nullptr};
constexpr ocMenuEntry kRestitch = {ocID_RESTITCH, Normal, wxTRANSLATE("Res&titch"),
                                   wxTRANSLATE("Repeats stitching of a panoramic image"), nullptr};
constexpr ocMenuEntry kReblend = {ocID_REBLEND, Normal, wxTRANSLATE("Re&blend"),
                                  wxTRANSLATE("Repeats blending of a panoramic image"), nullptr};
// As with kRestartWizard, the null help stays unused because the entry opens a submenu.
constexpr ocMenuEntry kOverlapRegion = {ocID_OVERLAP_REGION, Normal, wxTRANSLATE("&Overlap region"), nullptr,
                                        kOverlapMenu};
// The kind makes this a check item, but a table holds no checked state and Build sets none. The
// item appears in both the Image menu and the stitch context menu, and each built menu has its own
// copy of the mark, so the state must be set on each of them.
constexpr ocMenuEntry kAutoBlend = {ocID_AUTO_BLEND_OVERLAPS, Check, wxTRANSLATE("A&utomatically blend overlaps"),
                                    wxTRANSLATE("Automatically blend when you edit overlap boundaries"), nullptr};
constexpr ocMenuEntry kBlendNow = {ocID_BLEND_OVERLAPS_NOW, Normal, wxTRANSLATE("B&lend overlaps now"),
                                   wxTRANSLATE("Blend the unblended overlaps now"), nullptr};

// The text after a tab is the accelerator, which wxWidgets reads out of the label: "&Open
// project...\tCtrl+O" shows Ctrl+O and binds it to wxID_OPEN. The accelerator is part of the
// catalog key, so a translation has to bring its own tab and key, or the shortcut is gone after a
// relabel. Rows fill the fields by position, so the Preferences row must spell out a null
// `relabel` to reach `flags`; rows that stop at the submenu get a null `relabel` and flags of 0.
const ocMenuEntry kFileMenu[] = {
    {wxID_NEW, Normal, wxTRANSLATE("&New project\tCtrl+N"), wxTRANSLATE("Create a new project"), nullptr},
    {ocID_NEW_PROJECT_WIZARD, Normal, wxTRANSLATE("New project wi&zard"),
     wxTRANSLATE("Create a new project with the wizard"), nullptr},
    {wxID_OPEN, Normal, wxTRANSLATE("&Open project...\tCtrl+O"), wxTRANSLATE("Open an existing project"), nullptr},
    {ocID_IMPORT_IMAGES, Normal, wxTRANSLATE("&Import images..."), wxTRANSLATE("Import new images"), nullptr},
    {ocID_ROTATION_WHEN_IMPORTING, Normal, wxTRANSLATE("&Rotation when importing images"), nullptr,
     ocImportRotationItems},
    {wxID_CLOSE, Normal, wxTRANSLATE("&Close project"), wxTRANSLATE("Close the active project"), nullptr},
    Separator,
    {wxID_SAVE, Normal, wxTRANSLATE("&Save project\tCtrl+S"), wxTRANSLATE("Save the active project"), nullptr},
    {wxID_SAVEAS, Normal, wxTRANSLATE("Save project &as..."), wxTRANSLATE("Save the active project with a new name"),
     nullptr},
    {ocID_SAVE_ARCHIVE, Normal, wxTRANSLATE("Save project archive as..."),
     wxTRANSLATE("Save the active project for archival storage"), nullptr},
    {ocID_SAVE_IMAGE_AS, Normal, wxTRANSLATE("Sa&ve current image as..."), wxTRANSLATE("Save the current image"),
     nullptr},
    Separator,
    {ocID_PROJECT_PROPERTIES, Normal, wxTRANSLATE("Project properties\t"),
     wxTRANSLATE("View the properties of the project"), nullptr},
    {ocID_PROJECT_NOTES, Normal, wxTRANSLATE("Project notes\t"), wxTRANSLATE("View the notes of the project"), nullptr},
    {ocID_PROFILE_ORGANIZER, Normal, wxTRANSLATE("Profile organizer\t"), wxTRANSLATE("Organize profile settings"),
     nullptr},
    Separator,
    {ocID_PAGE_LAYOUT, Normal, wxTRANSLATE("Page set&up..."), wxTRANSLATE("Change the printing options"), nullptr},
    {wxID_PREVIEW, Normal, wxTRANSLATE("Print previe&w"), wxTRANSLATE("Preview the current image"), nullptr},
    {wxID_PRINT, Normal, wxTRANSLATE("&Print current image...\tCtrl+P"), wxTRANSLATE("Print the current image"),
     nullptr},
    {wxID_PREFERENCES, Normal, wxTRANSLATE("Preferences..."), "", nullptr, nullptr, ocMenuEntry::BuildOnly},
    {wxID_EXIT, Normal, wxTRANSLATE("E&xit"), wxTRANSLATE("Quit the application; prompts to save projects"), nullptr},
    End,
};

// The rotate rows share their labels and help texts with ocImportRotationItems, so one translation
// serves both tables. The ids differ: these rows send ocID_ROTATE_RIGHT_90 and its siblings, while
// the rotation setting uses ocID_ROTATE_IMPORTED_RIGHT_90 and its siblings.
const ocMenuEntry kEditMenu[] = {
    {wxID_UNDO, Normal, wxTRANSLATE("&Undo\tCtrl+Z"), wxTRANSLATE("Undo the last action"), nullptr},
    Separator,
    {wxID_CUT, Normal, wxTRANSLATE("Cu&t\tCtrl+X"), wxTRANSLATE("Cut the selection and put it on the Clipboard"),
     nullptr},
    {wxID_COPY, Normal, wxTRANSLATE("&Copy\tCtrl+C"), wxTRANSLATE("Copy the selection and put it on the Clipboard"),
     nullptr},
    {wxID_PASTE, Normal, wxTRANSLATE("&Paste\tCtrl+V"), wxTRANSLATE("Insert Clipboard contents"), nullptr},
    Separator,
    {ocID_DELETE_SELECTED, Normal, wxTRANSLATE("&Delete selected\tDEL"), wxTRANSLATE("Deletes selected images"),
     nullptr},
    {ocID_DUPLICATE_SELECTED, Normal, wxTRANSLATE("D&uplicate selected"), wxTRANSLATE("Duplicates selected images"),
     nullptr},
    {ocID_ROTATE_RIGHT_90, Normal, wxTRANSLATE("Rotate &right 90"), wxTRANSLATE("Rotates imported images clockwise"),
     nullptr},
    {ocID_ROTATE_LEFT_90, Normal, wxTRANSLATE("Rotate &left 90"),
     wxTRANSLATE("Rotates imported images counter-clockwise"), nullptr},
    {ocID_ROTATE_180, Normal, wxTRANSLATE("Rotate &180"), wxTRANSLATE("Rotates imported images 180 degrees"), nullptr},
    {ocID_REVERSE_SELECTED, Normal, wxTRANSLATE("Reverse selected"),
     wxTRANSLATE("Reverses the order of selected images"), nullptr},
    End,
};

// wxWidgets joins neighbouring radio items into one group in which checking one unchecks the
// others. The two rows must stay next to each other, as a separator or an item of another kind
// between them would split the group.
const ocMenuEntry kTrimMenu[] = {
    {ocID_TRIM_CORNERS, Radio, wxTRANSLATE("Trim marking &corners"),
     wxTRANSLATE("Trims imported images by marking corners"), nullptr},
    {ocID_TRIM_RECTANGLE, Radio, wxTRANSLATE("Trim &rectangle"),
     wxTRANSLATE("Trims imported images with fixed size rectangle"), nullptr},
    End,
};

// The help text of the clone row is written as two adjacent literals, which the compiler joins
// into one string. The catalog key is that whole joined text, so moving the break is harmless
// while changing a space at the break makes a different key.
const ocMenuEntry kNewImageMenu[] = {
    {ocID_STITCH, Normal, wxTRANSLATE("&Stitch"), wxTRANSLATE("Stitches imported images into a panorama"), nullptr},
    {ocID_STITCH_360, Normal, wxTRANSLATE("Stitch &360"),
     wxTRANSLATE("Stitches imported images into a 360 degree panorama"), nullptr},
    {ocID_STITCH_WIZARD, Normal, wxTRANSLATE("Stitch with the &Wizard"),
     wxTRANSLATE("Stitches selected images with the Wizard"), nullptr},
    {ocID_STITCH_FOR_HDR, Normal, wxTRANSLATE("Clone the stitched image (for HDR)"),
     wxTRANSLATE("Creates a new panorama that is stitched identically to the final image in the upper thumbnail "
                 "list"),
     nullptr},
    {ocID_CROP, Normal, wxTRANSLATE("&Crop"), wxTRANSLATE("Crops current image"), nullptr},
    {ocID_RESIZE, Normal, wxTRANSLATE("Resi&ze"), wxTRANSLATE("Resizes current image"), nullptr},
    {ocID_ENHANCE, Normal, wxTRANSLATE("&Enhance"), wxTRANSLATE("Enhances current image"), nullptr},
    {ocID_SHARPEN, Normal, wxTRANSLATE("S&harpen"), wxTRANSLATE("Sharpens the image with an unsharp mask"), nullptr},
    {ocID_CONVERT_PANORAMA, Normal, wxTRANSLATE("Convert &panorama"),
     wxTRANSLATE("Converts from one panoramic format to another (spherical, cylindrical or cubic)"), nullptr},
    End,
};

// Made of the shared entries plus two navigation rows of its own. The rows here use the combined
// image-or-seam ids, whereas the context menus have separate ids for images and for seams under
// the same Alt+Right and Alt+Left, so a handler bound to one of these ids does not receive the
// others.
const ocMenuEntry kImageMenu[] = {
    kApprove,
    kShowSource,
    kRestartWizard,
    Separator,
    kProperties,
    kPanoramicProperties,
    kNotes,
    kHotspots,
    kImproveQuality,
    Separator,
    kFineTune,
    kClearFineTuning,
    kRestitch,
    kReblend,
    Separator,
    kAutoBlend,
    kBlendNow,
    Separator,
    kOverlapRegion,
    Separator,
    {ocID_NEXT_IMAGE_OR_SEAM, Normal, wxTRANSLATE("Next image or seam\tAlt+Right"),
     wxTRANSLATE("Advances to the next image or seam (to the right)"), nullptr},
    {ocID_PREVIOUS_IMAGE_OR_SEAM, Normal, wxTRANSLATE("Previous image or seam\tAlt+Left"),
     wxTRANSLATE("Returns to the previous image or seam (to the left)"), nullptr},
    End,
};

// Filled with one check item per toolbar state when the toolbars are loaded.
const ocMenuEntry kToolbarMenu[] = {End};

// Build reads neither `relabel` nor `flags`, so the drag and zoom rows show their placeholder
// labels until a Relabel runs over this table. Passing ocMenuEntry::Hotkey as `only` limits that
// call to these two rows. Edit, drag and zoom mode form one radio group, closed off by the
// separators around them. The toolbar submenu is built empty, and the items it gets later are not
// in its table, so a relabel changes the submenu's own label but not those items.
const ocMenuEntry kViewMenu[] = {
    {ocID_TOOLBAR_MENU, Normal, wxTRANSLATE("&Toolbar"), nullptr, kToolbarMenu},
    {ocID_STATUS_BAR, Check, wxTRANSLATE("&Status Bar"), wxTRANSLATE("Show or hide the status bar"), nullptr},
    Separator,
    {ocID_SHOW_IMPORTED, Normal, wxTRANSLATE("Show &imported images"),
     wxTRANSLATE("Shows the array of imported images"), nullptr},
    Separator,
    {ocID_EDIT_MODE, Radio, wxTRANSLATE("&Edit mode"), wxTRANSLATE("Edit decorations on the current image"), nullptr},
    {ocID_DRAG_MODE, Radio, wxTRANSLATE("$Drag mode"), wxTRANSLATE("Drag the image within the window"), nullptr,
     ocDragModeLabel, ocMenuEntry::Hotkey},
    {ocID_ZOOM_MODE, Radio, wxTRANSLATE("$Zoom mode"), wxTRANSLATE("Click or drag to zoom in"), nullptr,
     ocZoomModeLabel, ocMenuEntry::Hotkey},
    Separator,
    {ocID_ZOOM_IN, Normal, wxTRANSLATE("Zoom in"), wxTRANSLATE("Zooms in on the current image by one step"), nullptr},
    {ocID_ZOOM_OUT, Normal, wxTRANSLATE("Zoom out"), wxTRANSLATE("Zooms out on the current image by one step"),
     nullptr},
    {ocID_ZOOM_FIT, Normal, wxTRANSLATE("&Fit on screen"), wxTRANSLATE("Fits the entire image in the window"), nullptr},
    {ocID_ZOOM_HEIGHT, Normal, wxTRANSLATE("Fit &height on screen"),
     wxTRANSLATE("Fits the height of the image in the window"), nullptr},
    {ocID_ZOOM_WIDTH, Normal, wxTRANSLATE("Fit &width on screen"),
     wxTRANSLATE("Fits the width of the image in the window"), nullptr},
    {ocID_ZOOM_ACTUAL, Normal, wxTRANSLATE("Actual &pixels"), wxTRANSLATE("Shows the current image at actual size"),
     nullptr},
    End,
};

// The trimming row has a `relabel` key but no Hotkey flag: it is built as "T&rimming properties",
// and a relabel sets the translation of "Trimming properties" in its place. Its help text is the
// same both times. The color panel and histogram rows are check items whose marks must be set on
// the built menu.
const ocMenuEntry kToolsMenu[] = {
    {ocID_COLOR_PANEL, Check, wxTRANSLATE("&Color panel"), wxTRANSLATE("Shows the color tool"), nullptr},
    {ocID_HISTOGRAM, Check, wxTRANSLATE("&Histogram"), wxTRANSLATE("Shows the histogram panel"), nullptr},
    Separator,
    {ocID_COLOR_MANAGEMENT, Normal, wxTRANSLATE("Co&lor management"), wxTRANSLATE("Shows color management dialog"),
     nullptr},
    {ocID_TRIMMING_PROPERTIES, Normal, wxTRANSLATE("T&rimming properties"), wxTRANSLATE("Shows trimming dialog"),
     nullptr, wxTRANSLATE("Trimming properties")},
    {ocID_CAMERA_PROPERTIES, Normal, wxTRANSLATE("Ca&mera properties"), wxTRANSLATE("Shows camera dialog"), nullptr},
    {ocID_ALIGNMENT_PROPERTIES, Normal, wxTRANSLATE("&Alignment properties"), wxTRANSLATE("Shows alignment dialog"),
     nullptr},
    {ocID_BLENDING_PROPERTIES, Normal, wxTRANSLATE("&Blending properties"), wxTRANSLATE("Shows blending dialog"),
     nullptr},
    {ocID_FINE_TUNING_PROPERTIES, Normal, wxTRANSLATE("Fine &tuning properties"),
     wxTRANSLATE("Shows fine tuning dialog"), nullptr},
    Separator,
    {ocID_OPTIONS, Normal, wxTRANSLATE("&Options"), wxTRANSLATE("Edit program options"), nullptr},
    {ocID_RESET_TO_ENGLISH, Normal, wxTRANSLATE("Reset to English"),
     wxTRANSLATE("Reset menus, buttons, etc. to English"), nullptr},
    {ocID_TIMERS, Normal, wxTRANSLATE("Timers"), wxTRANSLATE("Display program timers"), nullptr},
    End,
};

// Help Topics is labelled by the frame, which knows whether the batch help is there.
const ocMenuEntry kHelpMenu[] = {
    {wxID_HELP_CONTENTS, Normal, ocHelpTopicsLabel, ocHelpTopicsHelp, nullptr, nullptr, ocMenuEntry::BuildOnly},
    {wxID_HELP_CONTEXT, Check, wxTRANSLATE("What's this?"), wxTRANSLATE("Click on a dialog or toolbar for help"),
     nullptr},
    {wxID_ABOUT, Normal, wxTRANSLATE("&About The Oculith..."),
     wxTRANSLATE("Display program information, version number and copyright"), nullptr},
    Separator,
    {ocID_SOFTWARE_UPDATE, Normal, wxTRANSLATE("Check for software &updates"),
     wxTRANSLATE("Check the availability of software updates at The Oculith web site"), nullptr},
    End,
};

// The two navigation rows move between seams only and have their own ids, although they show the
// same keys as the rows of the Image menu.
const ocMenuEntry kAdviceContextMenu[] = {
    kApprove,
    kFineTune,
    kClearFineTuning,
    Separator,
    {ocID_NEXT_SEAM, Normal, wxTRANSLATE("Next seam\tAlt+Right"),
     wxTRANSLATE("Advances to the next seam (to the right)"), nullptr},
    {ocID_PREVIOUS_SEAM, Normal, wxTRANSLATE("Previous seam\tAlt+Left"),
     wxTRANSLATE("Returns to the previous seam (to the left)"), nullptr},
    End,
};

// The first ten rows, up to the second separator, repeat the start of the Image menu in the same
// order. Only the navigation rows after them are its own, with ids that step through images and
// not seams.
const ocMenuEntry kImageContextMenu[] = {
    kApprove,
    kShowSource,
    kRestartWizard,
    Separator,
    kProperties,
    kPanoramicProperties,
    kNotes,
    kHotspots,
    kImproveQuality,
    Separator,
    {ocID_NEXT_IMAGE, Normal, wxTRANSLATE("Next image\tAlt+Right"),
     wxTRANSLATE("Advances to the next image (to the right)"), nullptr},
    {ocID_PREVIOUS_IMAGE, Normal, wxTRANSLATE("Previous image\tAlt+Left"),
     wxTRANSLATE("Returns to the previous image (to the left)"), nullptr},
    End,
};

// The order of the menu runs across each line and then on to the next, so inserting an entry
// anywhere shifts the ones after it. Compared with the Image menu it leaves out hotspots, quality
// improvement and navigation.
const ocMenuEntry kStitchContextMenu[] = {
    kApprove,  kShowSource, kRestartWizard, Separator,        kProperties,    kPanoramicProperties,
    kNotes,    Separator,   kFineTune,      kClearFineTuning, kRestitch,      kReblend,
    Separator, kAutoBlend,  kBlendNow,      Separator,        kOverlapRegion, End,
};

// The three rows written out near the end reuse the ids of kProperties, kPanoramicProperties and
// kNotes with texts about the thumbnail. Their command id alone therefore does not tell a handler
// whether the thumbnail or the current image is meant.
const ocMenuEntry kThumbImageContextMenu[] = {
    {ocID_SHOW_IMAGE, Normal, wxTRANSLATE("Show &image"), wxTRANSLATE("Shows this image in the lower pane"), nullptr},
    kShowSource,
    kRestartWizard,
    Separator,
    {ocID_IMAGE_PROPERTIES, Normal, wxTRANSLATE("Properties"),
     wxTRANSLATE("View the properties of the thumbnail image"), nullptr},
    {ocID_PANORAMIC_PROPERTIES, Normal, wxTRANSLATE("Panoramic properties"),
     wxTRANSLATE("View the panoramic properties of the thumbnail image"), nullptr},
    {ocID_IMAGE_NOTES, Normal, wxTRANSLATE("&Notes"), wxTRANSLATE("View the notes of the thumbnail image"), nullptr},
    End,
};
}  // namespace

// This label and the three texts below are arrays, so their addresses are fixed and the tables
// above can store them ahead of these definitions. Editing the letter after the tab changes the
// catalog key too, and existing translations no longer match it.
const char ocDragModeLabel[] = wxTRANSLATE("&Drag mode\td");
// Two hotkeys, separated by a comma. A translation has to keep the tab, since HotkeyLabel puts
// brackets only around what follows one.
const char ocZoomModeLabel[] = wxTRANSLATE("&Zoom mode\tz,a");
// The row that uses this text is BuildOnly, so a language change leaves alone whatever label the
// frame has given the item.
const char ocHelpTopicsLabel[] = wxTRANSLATE("&Help Topics");
const char ocHelpTopicsHelp[] = wxTRANSLATE("List Help topics");

// Four menus show this table through kRestartWizard: the Image menu and the image, stitch and
// thumbnail context menus. The rows have null help, so HelpText derives it from the label. In
// "Save && print your panorama" the doubled ampersand is how a menu label shows a plain one; a
// single one would mark a mnemonic.
const ocMenuEntry ocWizardStepItems[] = {
    {ocID_WIZARD_IMPORT, Normal, wxTRANSLATE("Import your images"), nullptr, nullptr},
    {ocID_WIZARD_METHOD, Normal, wxTRANSLATE("Choose stitching method"), nullptr, nullptr},
    {ocID_WIZARD_CAMERA, Normal, wxTRANSLATE("Describe your camera"), nullptr, nullptr},
    {ocID_WIZARD_QUALITY, Normal, wxTRANSLATE("Control image quality"), nullptr, nullptr},
    {ocID_WIZARD_KIND, Normal, wxTRANSLATE("Select panorama type"), nullptr, nullptr},
    {ocID_WIZARD_STITCH, Normal, wxTRANSLATE("Place stitching points"), nullptr, nullptr},
    {ocID_WIZARD_PREVIEW, Normal, wxTRANSLATE("Preview at low resolution"), nullptr, nullptr},
    {ocID_WIZARD_FINISH, Normal, wxTRANSLATE("Create your panorama"), nullptr, nullptr},
    {ocID_WIZARD_SAVE, Normal, wxTRANSLATE("Save && print your panorama"), nullptr, nullptr},
    {ocID_WIZARD_LEARN, Normal, wxTRANSLATE("Learn more about..."), nullptr, nullptr},
    End,
};

// The four radio rows form one group that ends at the separator, so a further rotation belongs
// before it. The two check rows after it are independent of each other as far as the menu goes:
// checking one does not uncheck the other.
const ocMenuEntry ocImportRotationItems[] = {
    {ocID_ROTATE_IMPORTED_NONE, Radio, wxTRANSLATE("&No rotation"), wxTRANSLATE("Leaves imported images unrotated"),
     nullptr},
    {ocID_ROTATE_IMPORTED_RIGHT_90, Radio, wxTRANSLATE("Rotate &right 90"),
     wxTRANSLATE("Rotates imported images clockwise"), nullptr},
    {ocID_ROTATE_IMPORTED_LEFT_90, Radio, wxTRANSLATE("Rotate &left 90"),
     wxTRANSLATE("Rotates imported images counter-clockwise"), nullptr},
    {ocID_ROTATE_IMPORTED_180, Radio, wxTRANSLATE("Rotate &180"), wxTRANSLATE("Rotates imported images 180 degrees"),
     nullptr},
    Separator,
    {ocID_LOCK_ROTATION, Check, wxTRANSLATE("Lock rotation setting"),
     wxTRANSLATE("Prevents the rotation setting from changing when you rotate imported images in-place"), nullptr},
    {ocID_AUTO_UPDATE_ROTATION, Check, wxTRANSLATE("Automatically update rotation setting"),
     wxTRANSLATE("Updates the rotation setting whenever you rotate imported images in-place"), nullptr},
    End,
};

// The position counts, not just the content: Help stands at index 7 and must agree with
// ocHelpMenuIndex. ocMenuBarCount fixes the size, so an extra menu without a larger count does not
// compile, while a missing one would leave a row with a null title and null table. Relabel works
// on the items inside the menus and never touches these titles, which need translating separately
// when the language changes.
const ocMenuOnBar ocMenuBarMenus[ocMenuBarCount] = {
    {wxTRANSLATE("&File"), kFileMenu},          {wxTRANSLATE("&Edit"), kEditMenu},   {wxTRANSLATE("T&rim"), kTrimMenu},
    {wxTRANSLATE("&New image"), kNewImageMenu}, {wxTRANSLATE("&Image"), kImageMenu}, {wxTRANSLATE("&View"), kViewMenu},
    {wxTRANSLATE("&Tools"), kToolsMenu},        {wxTRANSLATE("&Help"), kHelpMenu},
};

// The tables have internal linkage, so other files reach them through these pointers. A
// namespace-level const would be internal as well; the extern declarations in the header make
// these visible. This one leads to the same table as the View row of ocMenuBarMenus.
const ocMenuEntry* const ocViewMenuItems = kViewMenu;
const ocMenuEntry* const ocAdviceMenuItems = kAdviceContextMenu;
const ocMenuEntry* const ocImageMenuItems = kImageContextMenu;
const ocMenuEntry* const ocStitchMenuItems = kStitchContextMenu;
// Like the pointers above, it gives no length: whoever walks the table has to stop at the id of 0.
const ocMenuEntry* const ocThumbImageMenuItems = kThumbImageContextMenu;
