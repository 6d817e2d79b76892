// The toolbar command table with its commands' plain labels and pictures, the command categories,
// the six built-in toolbars, the stable words commands are stored under, and the drop-down menus
// attached to tools. The standard commands carry the toolkit's own ids, as the menus do, so that a
// tool runs what the menu item of its label runs; layouts store words, never these numbers.
#include "frame/ocToolBar.h"

#include "dialogs/ocNamedBitmap.h"

#include <wx/utils.h>

// The number of built-in pictures; reading it keeps their registrations in the program.
extern const int ocToolBarBitmapCount;

// The map owns its rows: AddRow allocates them and Cleanup deletes them.
MapIntToToolbarIcon ocToolBar::ToolBarIcons;
ArrayOfToolBarState ocToolBar::ToolBars;
// DefineMenu fills this map and the delay map together, so an id found in one is also in the
// other.
MapIntToMenu ocToolBar::ToolBarMenu;
MapIntToInt ocToolBar::ToolBarMenuDelay;
MapIntToMenu ocToolBar::ToolBarContextMenu;

namespace
{
// The closing 0 ends the list for whoever walks it, so it must stay last and no command may have
// the id 0. The id 12435 is RotationChoiceId, which has no row in the command table and needs
// handling of its own.
const int FileCategory[] = {wxID_NEW, 11912, wxID_OPEN, 12057,        12435,      wxID_SAVE,
                            12058,    12059, 12016,     wxID_PREVIEW, wxID_PRINT, 0};
const int EditCategory[] = {wxID_CUT, wxID_COPY, wxID_PASTE, 12063, 12065, 12066, 12067, 12068, 0};
const int TrimCategory[] = {12069, 12070, 0};
const int NewImageCategory[] = {12071, 12072, 12073, 12074, 12075, 12077, 11928, 0};
const int ImageCategory[] = {11923, 11917, 11927, 11918, 12063, 0};
// The id 12101 is ZoomChoiceId, the other entry without a row in the command table.
const int ViewCategory[] = {12081, 12082, 12083, 12084, 12101, 12085, 12086, 12090, 12087, 12088, 12089, 0};
const int ToolsCategory[] = {12412, 12411, 12093, 12094, 12095, 12096, 12097, 12091, 12100, 12092, 0};
const int HelpCategory[] = {wxID_HELP_CONTENTS, wxID_ABOUT, wxID_HELP_CONTEXT, 0};

const int S = ocToolBar::SeparatorId;

struct BuiltInToolBar
{
    const wchar_t* name;
    bool visible;
    int row;
    int position;
    int left;
    int top;
    std::vector<int> commands;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. The index is not checked and must be below BuiltInCount.
const BuiltInToolBar& BuiltIn(size_t i)
{
    static const BuiltInToolBar table[] = {
        {L"Standard", true, 0, 0, 20, 20, {wxID_NEW, 11912, wxID_OPEN, wxID_SAVE, 12058, S, 12016, wxID_PREVIEW,
                                           wxID_PRINT, S, wxID_CUT, wxID_COPY, wxID_PASTE, S, wxID_HELP_CONTENTS,
                                           wxID_ABOUT, wxID_HELP_CONTEXT}},
        {L"Project", false, 2, 0, 40, 40, {12057, 12081, S, 12065, 12066, 12067, 12068, S, 12069, 12070, S, 12071, 12072,
                                           12073, 12074, 12075, 12077, 11928, 11927, S, 11918, 11917, 12063, S, 12093,
                                           12094, 12095, 12096, 12097, S, 12091, 12100, 12092}},
        {L"Import export", true, 1, 0, 40, 40, {12057, 12435, 12059, 12081, S, 12065, 12066, 12067, 12068, S, 12069, 12070}},
        {L"Image", true, 1, 1, 60, 60, {12071, 12072, 12073, 11923, 12074, 12075, 12077, 11928, 11927, S, 11918, 11917,
                                        12063}},
        {L"Tools", true, 1, 2, 80, 80, {12412, 12411, S, 12093, 12094, 12095, 12096, 12097, S, 12091, 12100, 12092}},
        {L"View", true, 0, 1, 60, 60, {12082, 12083, 12084, 12101, 12085, 12086, 12090, 12087, 12088, 12089}},
    };
    return table[i];
}
// This must equal the number of rows in BuiltIn's table: SetupToolBarDefaults counts up to it, so
// a row added there without raising it would never become a toolbar.
const size_t BuiltInCount = 6;

// These words stand in stored layouts for the two choices that have no label to derive a word
// from. Changing one would make layouts already stored read as a separator in its place.
const wchar_t* const ZoomChoiceWord = L"Zoom_%";
const wchar_t* const RotationChoiceWord = L"Rotation_when_importing_images";
// This word is only recognised when reading; GetRegistryStringForId never produces it, so it
// vanishes from a layout once that is written again.
const wchar_t* const DroppedWord = L"Rotate_imported_images";
}  // namespace

// The number of entries must stay in step with CategoryCount: fewer would leave entries with null
// pointers at the end.
ToolBarCategory ocToolBar::Category[CategoryCount] = {
    {L"&File", FileCategory},   {L"&Edit", EditCategory},   {L"T&rim", TrimCategory},   {L"&New image", NewImageCategory},
    {L"&Image", ImageCategory}, {L"&View", ViewCategory},   {L"&Tools", ToolsCategory}, {L"&Help", HelpCategory},
};

// The given visibility and placement are stored twice, as the defaults and as the current values,
// so that reading the store changes only the latter. A new state is docked with no side chosen,
// and its command list stays null until SetupToolBarDefaults or the store code makes one.
ocToolBarState::ocToolBarState(wxString name, int id, bool builtIn, bool visible, int row, int position, int left,
                               int top)
    : m_window(nullptr), m_name(name), m_id(id), m_builtIn(builtIn), m_defaultVisible(visible), m_defaultRow(row),
      m_defaultPosition(position), m_defaultLeft(left), m_defaultTop(top), m_commands(nullptr), m_visible(visible),
      m_docked(true), m_side(-1), m_row(row), m_position(position), m_left(left), m_top(top)
{
}

// Only the command list is freed; the window belongs to its parent. Copying is disabled in the
// class, so two states cannot delete the same list.
ocToolBarState::~ocToolBarState()
{
    delete m_commands;
}

// The row keeps the text pointers as they are, so they must point to static texts. Give each id
// one row only: a second would overwrite the pointer to the first, and Cleanup could no longer
// free that one.
void ocToolBar::AddRow(int id, int kind, const wchar_t* label, const wchar_t* help, const wchar_t* icon)
{
    ToolBarIcons[id] = new ToolbarIcon{id, kind, label, help, icon};
}

void ocToolBar::Push(int id, const wchar_t* label, const wchar_t* help, const wchar_t* icon)
{
    AddRow(id, wxITEM_NORMAL, label, help, icon);
}

void ocToolBar::Check(int id, const wchar_t* label, const wchar_t* help, const wchar_t* icon)
{
    AddRow(id, wxITEM_CHECK, label, help, icon);
}

// The toolkit treats neighbouring radio tools as one group in which a single tool is down. That is
// why 12069 and 12070, and likewise 12082 to 12084, stand side by side in the built-in toolbars.
void ocToolBar::Radio(int id, const wchar_t* label, const wchar_t* help, const wchar_t* icon)
{
    AddRow(id, wxITEM_RADIO, label, help, icon);
}

// A filled table is left alone, so repeated calls add nothing; after Cleanup a call fills it
// again. It must run before layouts are read or written, because both turn commands into words
// through these rows.
void ocToolBar::SetupToolBarIcons()
{
    if (!ToolBarIcons.empty() || ocToolBarBitmapCount == 0)
        return;
    // The label also fixes the word a command is stored under: "&New project\tCtrl+N" gives
    // "New_project". Rewording a label therefore makes stored layouts lose that command, whereas
    // moving the "&" or changing the accelerator does no harm. Two labels must not give the same
    // word.
    Push(wxID_NEW, L"&New project\tCtrl+N", L"Create a new project", L"file_new");
    Push(11912, L"New project wi&zard", L"Create a new project with the wizard", L"file_new_wizard");
    Push(wxID_OPEN, L"&Open project...\tCtrl+O", L"Open an existing project", L"file_open");
    Push(wxID_SAVE, L"&Save project\tCtrl+S", L"Save the active project", L"file_save");
    Push(12058, L"Save project archive as...", L"Save the active project for archival storage", L"file_save_archive");
    Push(12059, L"Sa&ve current image as...", L"Save the current image", L"file_save_image");
    Push(wxID_PRINT, L"&Print current image...\tCtrl+P", L"Print the current image", L"file_print");
    Push(wxID_PREVIEW, L"Print previe&w", L"Preview the current image", L"file_print_preview");
    Push(12016, L"Page set&up...", L"Change the printing options", L"file_page_setup");
    Push(wxID_CUT, L"Cu&t\tCtrl+X", L"Cut the selection and put it on the Clipboard", L"edit_cut");
    Push(wxID_COPY, L"&Copy\tCtrl+C", L"Copy the selection and put it on the Clipboard", L"edit_copy");
    Push(wxID_PASTE, L"&Paste\tCtrl+V", L"Insert Clipboard contents", L"edit_paste");
    Push(wxID_HELP_CONTENTS, L"&Help Topics", L"List Help topics", L"help");
    Push(wxID_ABOUT, L"&About The Oculith...", L"Display program information, version number and copyright",
         L"oculith");
    Check(wxID_HELP_CONTEXT, L"What's this?", L"Click on a dialog or toolbar for help", L"help_context");
    Push(12057, L"&Import images...", L"Import new images", L"import_images");
    Push(12081, L"Show &imported images", L"Shows the array of imported images", L"import_mode");
    Push(12065, L"Rotate &right 90", L"Rotates imported images clockwise", L"rotate_right_90");
    Push(12066, L"Rotate &left 90", L"Rotates imported images counter-clockwise", L"rotate_left_90");
    Push(12067, L"Rotate &180", L"Rotates imported images 180 degrees", L"rotate_180");
    Push(12068, L"Reverse selected", L"Reverses the order of selected images", L"reverse");
    Radio(12069, L"Trim marking &corners", L"Trims imported images by marking corners", L"trim_corners");
    Radio(12070, L"Trim &rectangle", L"Trims imported images with fixed size rectangle", L"trim_rectangle");
    Push(12071, L"&Stitch", L"Stitches imported images into a panorama", L"stitch");
    Push(12072, L"Stitch &360", L"Stitches imported images into a 360 degree panorama", L"stitch_360");
    Push(12073, L"Stitch with the &Wizard", L"Stitches selected images with the Wizard", L"stitch_wizard");
    // With null help, StatusText falls back to the label and shows "Restart the Wizard",
    // translated.
    Push(11923, L"Restart the &Wizard", nullptr, L"restart_wizard");
    Push(12074, L"&Crop", L"Crops current image", L"crop");
    Push(12075, L"Resi&ze", L"Resizes current image", L"resize");
    Push(12077, L"S&harpen", L"Sharpens the image with an unsharp mask", L"sharpen");
    Push(11928, L"Improve &quality", L"Recomputes the image at high-quality (slow)", L"q_plus");
    Push(11927, L"&Hotspots", L"Edits hotspots on an image", L"hotspot");
    Push(11918, L"&Fine tune", L"Fine tunes the overlap region(s)", L"finetune");
    Push(11917, L"&Approve", L"Approves the current image operation", L"approve");
    Push(12063, L"&Delete selected\tDEL", L"Deletes selected images", L"delete");
    Push(12412, L"Co&lor management", L"Shows color management dialog", L"tool_colormanagement");
    Check(12411, L"&Soft proofing", L"Simulate appearance of printed colors on screen", L"softproof");
    Push(12093, L"Trimming properties", L"Shows trimming dialog", L"tool_trim");
    Push(12094, L"Ca&mera properties", L"Shows camera dialog", L"tool_camera");
    Push(12095, L"&Alignment properties", L"Shows alignment dialog", L"tool_alignment");
    Push(12096, L"&Blending properties", L"Shows blending dialog", L"tool_blending");
    Push(12097, L"Fine &tuning properties", L"Shows fine tuning dialog", L"tool_finetuning");
    Check(12091, L"&Color panel", L"Shows the color tool", L"tool_color");
    Push(12100, L"Positive/negative", L"Toggle the Negative checkbox on the color panel", L"positive_negative");
    Check(12092, L"&Histogram", L"Shows the histogram panel", L"tool_histogram");
    Radio(12082, L"&Edit mode", L"Edit decorations on the current image", L"select");
    Radio(12083, L"&Drag mode\td", L"Drag the image within the window", L"drag");
    Radio(12084, L"&Zoom mode\tz,a", L"Click or drag to zoom in", L"zoom");
    Push(12085, L"Zoom in", L"Zooms in on the current image by one step", L"zoomin");
    Push(12086, L"Zoom out", L"Zooms out on the current image by one step", L"zoomout");
    Push(12090, L"Actual &pixels", L"Shows the current image at actual size", L"zoomactual");
    Push(12087, L"&Fit on screen", L"Fits the entire image in the window", L"zoomfit");
    Push(12088, L"Fit &height on screen", L"Fits the height of the image in the window", L"zoomheight");
    Push(12089, L"Fit &width on screen", L"Fits the width of the image in the window", L"zoomwidth");
    // This row supplies the picture "blank"; the id appears in no category and in no built-in
    // toolbar.
    Push(PlaceholderId, L"", L"", L"blank");
}

// A missing state is created with its default placement and commands. A state that exists without
// a list gets the default commands but keeps its placement, and one that has a list, even an empty
// one, is left untouched. Calling this again is therefore harmless to a user's changes.
void ocToolBar::SetupToolBarDefaults()
{
    for (size_t i = 0; i < BuiltInCount; ++i)
    {
        const BuiltInToolBar& defaults = BuiltIn(i);
        ocToolBarState* state = GetByName(defaults.name);
        if (!state)
        {
            state = new ocToolBarState(defaults.name, -1, true, defaults.visible, defaults.row, defaults.position,
                                       defaults.left, defaults.top);
            ToolBars.Add(state);
        }
        else if (state->m_commands)
            continue;
        state->m_commands = new wxArrayInt;
        for (int id : defaults.commands)
            state->m_commands->Add(id);
    }
}

// Case is ignored, so "standard" finds "Standard" and names differing only in case count as one
// toolbar. The state still belongs to ToolBars, and the pointer is dead after Cleanup or
// ReadStatesFromStore.
ocToolBarState* ocToolBar::GetByName(wxString name)
{
    for (ocToolBarState* state : ToolBars)
        if (state->m_name.IsSameAs(name, false))
            return state;
    return nullptr;
}

// For example, "&Save project\tCtrl+S" becomes "Save project".
wxString ocToolBar::PlainLabel(const wxString& label)
{
    return wxStripMenuCodes(label, wxStrip_Mnemonics | wxStrip_Accel);
}

// The label is translated before it is stripped, because the catalog is looked up by the full text
// with its mnemonic and accelerator. The row must not be null.
wxString ocToolBar::StatusText(const ToolbarIcon* icon)
{
    return icon->help ? wxGetTranslation(icon->help) : PlainLabel(wxGetTranslation(icon->label));
}

ocBitmap ocToolBar::CommandBitmap(int id, int pixels)
{
    // Using find matters: the [] operator would insert a null row for an unknown id, and the
    // search in GetIdForRegistryString would later follow that null pointer.
    const MapIntToToolbarIcon::const_iterator row = ToolBarIcons.find(id);
    if (row == ToolBarIcons.end() || !row->second->icon)
        return ocBitmap();
    // The size is part of the picture's name: "file_new" at 16 pixels is looked up as
    // "file_new_16".
    const wxString name = wxString::Format("%s_%d", row->second->icon, pixels);
    return ocNamedBitmap::GetByName(name.wc_str());
}

// The word comes from the untranslated label, so a layout stored under one language reads back
// under another. The separator and the two choices are answered first because they have no rows.
wxString ocToolBar::GetRegistryStringForId(int id)
{
    if (id == SeparatorId)
        return wxS("-");
    if (id == ZoomChoiceId)
        return ZoomChoiceWord;
    if (id == RotationChoiceId)
        return RotationChoiceWord;
    MapIntToToolbarIcon::const_iterator row = ToolBarIcons.find(id);
    // An id without a row, DroppedId among them, gives an empty word.
    if (row == ToolBarIcons.end())
        return wxString();
    // A label without a tab is taken whole. "Sa&ve current image as..." ends as
    // "Save_current_image_as...".
    wxString word = wxString(row->second->label).BeforeFirst('\t');
    word.Replace(wxS("&"), wxString());
    // Spaces part the words in a stored layout, so none may remain inside a word.
    word.Replace(wxS(" "), wxS("_"));
    return word;
}

// This undoes GetRegistryStringForId by building the word of each row until one matches, with case
// significant. The fixed words are tested first since no row yields them.
int ocToolBar::GetIdForRegistryString(wxString word)
{
    if (word == wxS("-"))
        return SeparatorId;
    if (word == ZoomChoiceWord)
        return ZoomChoiceId;
    if (word == RotationChoiceWord)
        return RotationChoiceId;
    // The reader skips DroppedId, so this word leaves nothing behind, not even the separator an
    // unknown word would leave.
    if (word == DroppedWord)
        return DroppedId;
    for (const MapIntToToolbarIcon::value_type& row : ToolBarIcons)
        if (GetRegistryStringForId(row.first) == word)
            return row.first;
    // An unknown command becomes a separator.
    return SeparatorId;
}

// The same menu serves both holding the tool and right-clicking it. To give a tool a different
// right-click menu, call DefineContextMenu afterwards; in the other order this call would
// overwrite it. Only the pointer is kept, so the menu must outlive its use here.
void ocToolBar::DefineMenu(int id, wxMenu* menu, int delay)
{
    ToolBarMenu[id] = menu;
    ToolBarMenuDelay[id] = delay;
    ToolBarContextMenu[id] = menu;
}

// Called alone, this gives the tool a right-click menu but no hold menu and no delay.
void ocToolBar::DefineContextMenu(int id, wxMenu* menu)
{
    ToolBarContextMenu[id] = menu;
}

// States must be written to the store before this, since their contents are deleted with them.
// Toolbar windows and menus are not deleted here.
void ocToolBar::Cleanup()
{
    for (MapIntToToolbarIcon::value_type& row : ToolBarIcons)
        delete row.second;
    // Clearing removes the dangling pointers and also lets SetupToolBarIcons fill the table again,
    // as it does so only when the map is empty.
    ToolBarIcons.clear();
    for (ocToolBarState* state : ToolBars)
        delete state;
    // Emptying the array makes GetByName find nothing instead of reading deleted states.
    ToolBars.Clear();
}
