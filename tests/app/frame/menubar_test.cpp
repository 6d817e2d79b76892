// The main frame's menu bar: every menu and item with its label, accelerator, help text and kind,
// the optional Help items, the extension items, the popup menus, and all of their texts again
// after a change of language.
#include "support/app/octest_app.h"
#include "support/octest.h"
#include "support/wx_print.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "frame/ocToolBar.h"
#include "startup/AppResources.h"
#include "startup/ocApplication.h"

#include "services/ocExtensionInfo.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>

namespace
{
// Checks the program's menus against tables of expected entries, in menu order. ExpectMenu does
// the comparing: ItemsOf reads the live menu, a translate function (English or Pseudo) turns the
// table's catalog keys into the expected texts, Shown applies the display rules, and Describe
// makes one string of either side. The tests build a main frame in English, then switch the
// language, put files in the resource folder or register extensions. The application object
// outlives the tests, so the fixtures undo what they change in it: the language, the resource
// folder and the extension list. Resource files and extension records have to be in place before
// the frame is built.
const wxItemKind N = wxITEM_NORMAL;
const wxItemKind C = wxITEM_CHECK;
const wxItemKind R = wxITEM_RADIO;
const wxItemKind S = wxITEM_SEPARATOR;
// A submenu.
const wxItemKind M = wxITEM_MAX;

// Labels and help texts are catalog keys; the menus show them translated.
struct Item
{
    // The command id. It does not fix the texts: 11924 is "&Properties" in the Image menu but
    // "Properties", with another help text, in the thumbnail popup.
    int id;
    wxItemKind kind;
    // Not owned. In the tables it points to a literal; in the items made by ItemsOf and ExpectMenu
    // it points into strings that have to outlive the item.
    const char* label;
    const char* help;  // null: the label's plain words
};

// A translated label as the menu shows it: the mouse-mode hotkeys in brackets instead of after a
// tab, and no tab before an empty accelerator.
std::string Shown(int id, std::string label)
{
    // The tab parts the visible words from the accelerator, as in "&New project\tCtrl+N". That
    // label passes through unchanged, because its accelerator is neither empty nor a mouse-mode
    // hotkey.
    const size_t tab = label.find('\t');
    if (tab == std::string::npos)
        return label;
    // These two are the Drag and Zoom modes: "&Zoom mode\tz,a" becomes "&Zoom mode [z,a]". The
    // check has to come before the general return below, which would leave the tab in.
    if (id == 12083 || id == 12084)
        return label.substr(0, tab) + " [" + label.substr(tab + 1) + "]";
    // "Project properties\t" has its tab at 18 and a size of 19, so the tab is the last character
    // and the first 18 characters are kept.
    return tab + 1 == label.size() ? label.substr(0, tab) : label;
}

// Its texts are empty rather than null, since Describe would print the label for a null help.
// ExpectMenu leaves both texts of a separator empty, in whatever language.
const Item kSep = {wxID_SEPARATOR, S, "", ""};

// Items that several menus share.
const Item kApprove = {11917, N, "&Approve", "Approves the current image operation"};
const Item kShowSource = {11922, N, "Show &source", "Shows the source of this image in the lower pane"};
// An entry of kind M stands for the submenu's own line in its parent. What the submenu holds is in
// a list of its own, here kWizardSteps, and has to be compared by a separate ExpectMenu call.
const Item kRestart = {11923, M, "Restart the &Wizard", ""};
const Item kProperties = {11924, N, "&Properties", "View the properties of the current image"};
const Item kPanoramic = {11925, N, "Pano&ramic properties", "View the panoramic properties of the current image"};
const Item kNotes = {11926, N, "&Notes", "View the notes of the current image"};
const Item kHotspots = {11927, N, "&Hotspots", "Edits hotspots on an image"};
const Item kQuality = {11928, N, "Improve &quality", "Recomputes the image at high-quality (slow)"};
const Item kFineTune = {11918, N, "&Fine tune", "Fine tunes the overlap region(s)"};
const Item kClearFineTuning = {11919, N, "&Clear fine tuning", "Removes fine tuning of the overlap region(s)"};
const Item kRestitch = {11931, N, "Res&titch", "Repeats stitching of a panoramic image"};
const Item kReblend = {11932, N, "Re&blend", "Repeats blending of a panoramic image"};
const Item kAutoBlend = {11933, C, "A&utomatically blend overlaps",
                         "Automatically blend when you edit overlap boundaries"};
const Item kBlendNow = {11934, N, "B&lend overlaps now", "Blend the unblended overlaps now"};
const Item kOverlapRegion = {11937, M, "&Overlap region", ""};

// One top-level menu. Its position in kMenuBar is its index in the menu bar, and the tests further
// down use such indexes directly: 0 for File, 3 for New image, 4 for Image, 7 for Help.
struct Menu
{
    const char* title;
    std::vector<Item> items;
};

// The null help texts make ExpectMenu derive the help from the label, so "Save && print your
// panorama" is expected to have the help "Save & print your panorama".
const std::vector<Item> kWizardSteps = {
    {11000, N, "Import your images", nullptr},          {11700, N, "Choose stitching method", nullptr},
    {11100, N, "Describe your camera", nullptr},        {11200, N, "Control image quality", nullptr},
    {11300, N, "Select panorama type", nullptr},        {11800, N, "Place stitching points", nullptr},
    {11900, N, "Preview at low resolution", nullptr},   {11400, N, "Create your panorama", nullptr},
    {11500, N, "Save && print your panorama", nullptr}, {11600, N, "Learn more about...", nullptr},
};

// Order counts, not the ids: 12434 stands before 12433. The same list describes the submenu in the
// File menu and the separate rotation popup, so a change to one of the two menus has to be made in
// both.
const std::vector<Item> kImportRotations = {
    {12431, R, "&No rotation", "Leaves imported images unrotated"},
    {12432, R, "Rotate &right 90", "Rotates imported images clockwise"},
    {12434, R, "Rotate &left 90", "Rotates imported images counter-clockwise"},
    {12433, R, "Rotate &180", "Rotates imported images 180 degrees"},
    kSep,
    {12450, C, "Lock rotation setting",
     "Prevents the rotation setting from changing when you rotate imported images in-place"},
    {12449, C, "Automatically update rotation setting",
     "Updates the rotation setting whenever you rotate imported images in-place"},
};

const std::vector<Item> kOverlap = {
    {11935, N, "&Open", "Opens an overlap region to adjust image alignment, etc."},
    {11936, N, "&Reset default shape", "Resets selected overlap regions to their default shape"},
};

// The menu bar as a user of an English system sees it, submenus following their item.
const std::vector<Menu> kMenuBar = {
    {"&File",
     {{wxID_NEW, N, "&New project\tCtrl+N", "Create a new project"},
      {11912, N, "New project wi&zard", "Create a new project with the wizard"},
      {wxID_OPEN, N, "&Open project...\tCtrl+O", "Open an existing project"},
      {12057, N, "&Import images...", "Import new images"},
      {12435, M, "&Rotation when importing images", ""},
      {wxID_CLOSE, N, "&Close project", "Close the active project"},
      kSep,
      {wxID_SAVE, N, "&Save project\tCtrl+S", "Save the active project"},
      {wxID_SAVEAS, N, "Save project &as...", "Save the active project with a new name"},
      {12058, N, "Save project archive as...", "Save the active project for archival storage"},
      {12059, N, "Sa&ve current image as...", "Save the current image"},
      kSep,
      {12060, N, "Project properties\t", "View the properties of the project"},
      {12061, N, "Project notes\t", "View the notes of the project"},
      {12062, N, "Profile organizer\t", "Organize profile settings"},
      kSep,
      {12016, N, "Page set&up...", "Change the printing options"},
      {wxID_PREVIEW, N, "Print previe&w", "Preview the current image"},
      {wxID_PRINT, N, "&Print current image...\tCtrl+P", "Print the current image"},
      {wxID_PREFERENCES, N, "Preferences...", ""},
      {wxID_EXIT, N, "E&xit", "Quit the application; prompts to save projects"}}},
    {"&Edit",
     {{wxID_UNDO, N, "&Undo\tCtrl+Z", "Undo the last action"},
      kSep,
      {wxID_CUT, N, "Cu&t\tCtrl+X", "Cut the selection and put it on the Clipboard"},
      {wxID_COPY, N, "&Copy\tCtrl+C", "Copy the selection and put it on the Clipboard"},
      {wxID_PASTE, N, "&Paste\tCtrl+V", "Insert Clipboard contents"},
      kSep,
      {12063, N, "&Delete selected\tDEL", "Deletes selected images"},
      {12064, N, "D&uplicate selected", "Duplicates selected images"},
      {12065, N, "Rotate &right 90", "Rotates imported images clockwise"},
      {12066, N, "Rotate &left 90", "Rotates imported images counter-clockwise"},
      {12067, N, "Rotate &180", "Rotates imported images 180 degrees"},
      {12068, N, "Reverse selected", "Reverses the order of selected images"}}},
    {"T&rim",
     {{12069, R, "Trim marking &corners", "Trims imported images by marking corners"},
      {12070, R, "Trim &rectangle", "Trims imported images with fixed size rectangle"}}},
    {"&New image",
     {{12071, N, "&Stitch", "Stitches imported images into a panorama"},
      {12072, N, "Stitch &360", "Stitches imported images into a 360 degree panorama"},
      {12073, N, "Stitch with the &Wizard", "Stitches selected images with the Wizard"},
      {12437, N, "Clone the stitched image (for HDR)",
       "Creates a new panorama that is stitched identically to the final image in the upper thumbnail list"},
      {12074, N, "&Crop", "Crops current image"},
      {12075, N, "Resi&ze", "Resizes current image"},
      {12076, N, "&Enhance", "Enhances current image"},
      {12077, N, "S&harpen", "Sharpens the image with an unsharp mask"},
      {12446, N, "Convert &panorama",
       "Converts from one panoramic format to another (spherical, cylindrical or cubic)"}}},
    {"&Image",
     {kApprove,
      kShowSource,
      kRestart,
      kSep,
      kProperties,
      kPanoramic,
      kNotes,
      kHotspots,
      kQuality,
      kSep,
      kFineTune,
      kClearFineTuning,
      kRestitch,
      kReblend,
      kSep,
      kAutoBlend,
      kBlendNow,
      kSep,
      kOverlapRegion,
      kSep,
      {12078, N, "Next image or seam\tAlt+Right", "Advances to the next image or seam (to the right)"},
      {12079, N, "Previous image or seam\tAlt+Left", "Returns to the previous image or seam (to the left)"}}},
    {"&View",
     {{12102, M, "&Toolbar", ""},
      {12080, C, "&Status Bar", "Show or hide the status bar"},
      kSep,
      {12081, N, "Show &imported images", "Shows the array of imported images"},
      kSep,
      {12082, R, "&Edit mode", "Edit decorations on the current image"},
      {12083, R, "&Drag mode\td", "Drag the image within the window"},
      {12084, R, "&Zoom mode\tz,a", "Click or drag to zoom in"},
      kSep,
      {12085, N, "Zoom in", "Zooms in on the current image by one step"},
      {12086, N, "Zoom out", "Zooms out on the current image by one step"},
      {12087, N, "&Fit on screen", "Fits the entire image in the window"},
      {12088, N, "Fit &height on screen", "Fits the height of the image in the window"},
      {12089, N, "Fit &width on screen", "Fits the width of the image in the window"},
      {12090, N, "Actual &pixels", "Shows the current image at actual size"}}},
    {"&Tools",
     {{12091, C, "&Color panel", "Shows the color tool"},
      {12092, C, "&Histogram", "Shows the histogram panel"},
      kSep,
      {12412, N, "Co&lor management", "Shows color management dialog"},
      {12093, N, "T&rimming properties", "Shows trimming dialog"},
      {12094, N, "Ca&mera properties", "Shows camera dialog"},
      {12095, N, "&Alignment properties", "Shows alignment dialog"},
      {12096, N, "&Blending properties", "Shows blending dialog"},
      {12097, N, "Fine &tuning properties", "Shows fine tuning dialog"},
      kSep,
      {11913, N, "&Options", "Edit program options"},
      {12098, N, "Reset to English", "Reset menus, buttons, etc. to English"},
      {12099, N, "Timers", "Display program timers"}}},
    {"&Help",
     {{wxID_HELP_CONTENTS, N, "&Help Topics", "List Help topics"},
      {wxID_HELP_CONTEXT, C, "What's this?", "Click on a dialog or toolbar for help"},
      {wxID_ABOUT, N, "&About The Oculith...", "Display program information, version number and copyright"},
      kSep,
      {12454, N, "Check for software &updates", "Check the availability of software updates at The Oculith web site"}}},
};

// The items of a menu as (id, kind, label, help), submenus marked as such.
std::vector<Item> ItemsOf(wxMenu* menu, std::vector<std::string>& texts)
{
    // The items returned hold pointers into `texts`, which gets two strings per menu item. The
    // caller has to reserve room for them beforehand, as a reallocation would leave the earlier
    // items with dangling pointers, and has to keep `texts` alive as long as the items.
    std::vector<Item> items;
    for (size_t i = 0; i < menu->GetMenuItemCount(); ++i)
    {
        wxMenuItem* item = menu->FindItemByPosition(i);
        // GetItemLabel keeps the "&" and the accelerator, which GetItemLabelText would strip, so
        // both are part of the comparison.
        texts.push_back(item->GetItemLabel().utf8_string());
        texts.push_back(item->GetHelp().utf8_string());
        // The label is the last string but one and the help the last, as pushed just above. A
        // submenu is marked M here because GetKind does not tell it from a normal item.
        items.push_back({item->GetId(), item->IsSubMenu() ? M : item->GetKind(), texts[texts.size() - 2].c_str(),
                         texts.back().c_str()});
    }
    return items;
}

std::string Describe(const Item& item)
{
    // Everything goes into one string, so a failed comparison prints the whole item, for example
    // 12080 kind 1 "&Status Bar" "Show or hide the status bar". A null help must not reach the
    // string concatenation, so the label takes its place.
    return std::to_string(item.id) + " kind " + std::to_string(int(item.kind)) + " \"" + item.label + "\" \"" +
           (item.help ? item.help : item.label) + "\"";
}

// Compares a menu with the expected items, `translate` applied to each expected text.
void ExpectMenu(wxMenu* menu, const std::vector<Item>& expected,
                const std::function<std::string(const Item&, bool help)>& translate)
{
    std::vector<std::string> texts;
    // ItemsOf pushes two strings per item, so four times the count rules out a reallocation that
    // would invalidate its pointers.
    texts.reserve(4 * menu->GetMenuItemCount());
    const std::vector<Item> actual = ItemsOf(menu, texts);
    // A fatal assertion in a helper leaves just the helper: the calling test goes on with its next
    // menu. It has to come before the loop, which indexes both lists by the expected size.
    ASSERT_EQ(actual.size(), expected.size()) << menu->GetTitle();
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // A copy, because its two pointers are turned to the local strings below. Those live until
        // the end of this pass, long enough for Describe.
        Item want = expected[i];
        std::string label, help;
        // Separators skip the translation; Pseudo would otherwise put "FR " in front of their
        // empty texts.
        if (want.kind != S)
        {
            // Translation comes before the display rules, so the brackets hold the translated
            // hotkey: "&Drag mode\td" turns into "FR &Glisser\tg" and is expected as "FR &Glisser
            // [g]".
            label = Shown(want.id, translate(want, false));
            // Without help of its own an item's help is its label as plain words.
            help = want.kind == M   ? ""
                   : want.help      ? translate(want, true)
                                    : wxStripMenuCodes(wxString::FromUTF8(translate(want, false)),
                                                       wxStrip_Mnemonics | wxStrip_Accel)
                                          .utf8_string();
        }
        want.label = label.c_str();
        want.help = help.c_str();
        EXPECT_EQ(Describe(actual[i]), Describe(want));
    }
}

std::string English(const Item& item, bool help)
{
    // An empty help is returned as it is; a null one falls back to the label.
    return help && item.help ? item.help : item.label;
}

class MenuBar : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The language belongs to the application and would carry over into the next test. Pending
        // events are run as well, so that nothing the switch has queued is left for that test.
        octest::Application().SetLanguage("en_US", nullptr);
        wxTheApp->ProcessPendingEvents();
    }
};

TEST_F(MenuBar, EveryMenuAndItemCarriesItsLabelAcceleratorHelpAndKind)
{
    octest::MainFrame frame;
    wxMenuBar* bar = frame->GetMenuBar();
    // Fatal, because the loop below asks the bar for a menu at every index of kMenuBar.
    ASSERT_EQ(bar->GetMenuCount(), kMenuBar.size());
    for (size_t i = 0; i < kMenuBar.size(); ++i)
    {
        EXPECT_EQ(bar->GetMenuLabel(i), kMenuBar[i].title);
        ExpectMenu(bar->GetMenu(i), kMenuBar[i].items, English);
    }
    // FindItem searches the whole bar by id, submenus included. These calls are needed because
    // ExpectMenu does not descend: the comparison of the File menu covers the line of item 12435
    // but not what opens from it.
    ExpectMenu(bar->FindItem(12435)->GetSubMenu(), kImportRotations, English);
    ExpectMenu(bar->FindItem(11923)->GetSubMenu(), kWizardSteps, English);
    ExpectMenu(bar->FindItem(11937)->GetSubMenu(), kOverlap, English);
    // View > Toolbar holds one item per toolbar.
    EXPECT_EQ(bar->FindItem(12102)->GetSubMenu()->GetMenuItemCount(), ocToolBar::ToolBars.GetCount());
}
}  // namespace

namespace
{
// The stepping items have ids and texts of their own here, 11920 and 11921, but share Alt+Right
// and Alt+Left with 12078 and 12079 in the menu bar. kImageMenu does the same with 11929 and
// 11930.
const std::vector<Item> kAdviceMenu = {
    kApprove,
    kFineTune,
    kClearFineTuning,
    kSep,
    {11920, N, "Next seam\tAlt+Right", "Advances to the next seam (to the right)"},
    {11921, N, "Previous seam\tAlt+Left", "Returns to the previous seam (to the left)"},
};

const std::vector<Item> kImageMenu = {
    kApprove,
    kShowSource,
    kRestart,
    kSep,
    kProperties,
    kPanoramic,
    kNotes,
    kHotspots,
    kQuality,
    kSep,
    {11929, N, "Next image\tAlt+Right", "Advances to the next image (to the right)"},
    {11930, N, "Previous image\tAlt+Left", "Returns to the previous image (to the left)"},
};

// The Image menu's items in the same order, without hotspots, quality and the closing pair of
// stepping items.
const std::vector<Item> kStitchMenu = {
    kApprove,         kShowSource, kRestart, kSep, kProperties, kPanoramic, kNotes, kSep,           kFineTune,
    kClearFineTuning, kRestitch,   kReblend, kSep, kAutoBlend,  kBlendNow,  kSep,   kOverlapRegion,
};

// Ids 11924 to 11926 recur here with help texts that speak of the thumbnail image. A menu
// relabelled by id alone, with the texts of the menu bar, would fail against this list.
const std::vector<Item> kThumbImageMenu = {
    {11938, N, "Show &image", "Shows this image in the lower pane"},
    kShowSource,
    kRestart,
    kSep,
    {11924, N, "Properties", "View the properties of the thumbnail image"},
    {11925, N, "Panoramic properties", "View the panoramic properties of the thumbnail image"},
    {11926, N, "&Notes", "View the notes of the thumbnail image"},
};

struct Popup
{
    // Makes a new menu that the caller has to delete.
    wxMenu* (*create)();
    const std::vector<Item>* items;
    // The application member that holds the program's own instance of this popup. The language
    // test reads the menu through it instead of creating one, since it wants to see the texts of
    // the menu in use.
    wxMenu* ocApp::*held;
};

// The rotation and wizard popups are not in this table; both popup tests check them with calls of
// their own.
const Popup kPopups[] = {
    {AppResources::CreateAdviceMenu, &kAdviceMenu, &ocApp::m_adviceMenu},
    {AppResources::CreateImageMenu, &kImageMenu, &ocApp::m_imageMenu},
    {AppResources::CreateStitchMenu, &kStitchMenu, &ocApp::m_stitchMenu},
    {AppResources::CreateThumbImageMenu, &kThumbImageMenu, &ocApp::m_thumbImageMenu},
};

TEST_F(MenuBar, PopupMenusCarryTheirItemsAndTheirOwnTexts)
{
    for (const Popup& popup : kPopups)
    {
        // The unique_ptr deletes the menu after its comparison; it is not attached to a frame or a
        // menu bar that would do so.
        std::unique_ptr<wxMenu> menu(popup.create());
        ExpectMenu(menu.get(), *popup.items, English);
    }
    std::unique_ptr<wxMenu> rotation(AppResources::CreateRotateImportedMenu());
    ExpectMenu(rotation.get(), kImportRotations, English);
    std::unique_ptr<wxMenu> restart(AppResources::CreateRestartWizardMenu());
    ExpectMenu(restart.get(), kWizardSteps, English);
    // "&&" shows one "&".
    EXPECT_EQ(restart->FindItem(11500)->GetItemLabelText(), "Save & print your panorama");
}

// Every catalog key of the menus, with a pseudo-translation that marks it.
std::map<std::string, std::string> PseudoTranslations()
{
    // The map is keyed by the source text, so an item that appears in several menus gives one
    // entry, written again with the same value.
    std::map<std::string, std::string> translations;
    auto add = [&](const std::vector<Item>& items)
    {
        for (const Item& item : items)
            if (item.kind != S)
            {
                // The prefix goes in front of the whole key, accelerator included: "&Undo\tCtrl+Z"
                // gives "FR &Undo\tCtrl+Z", so the shortcut is expected to stay as it was.
                translations[item.label] = std::string("FR ") + item.label;
                if (item.help && *item.help)
                    translations[item.help] = std::string("FR ") + item.help;
            }
    };
    for (const Menu& menu : kMenuBar)
    {
        // Menu titles are keys as well, and the item lists do not contain them.
        translations[menu.title] = std::string("FR ") + menu.title;
        add(menu.items);
    }
    for (const auto* items :
         {&kWizardSteps, &kImportRotations, &kOverlap, &kAdviceMenu, &kImageMenu, &kStitchMenu, &kThumbImageMenu})
        add(*items);
    // The hotkeys move with the translation; the relabelled trimming item loses its mnemonic.
    translations["&Drag mode\td"] = "FR &Glisser\tg";
    // Has to follow the loops above, which have already stored "FR &Zoom mode\tz,a" under this
    // key. The blank after the comma differs from the English text on purpose of the check: the
    // program still has to read Z and X from it.
    translations["&Zoom mode\tz,a"] = "FR &Zoom\tz, x";
    // A key without "&", next to the entry for "T&rimming properties" from the Tools menu. The
    // item is built with the marked key, but after a language change it shows the text of this
    // one.
    translations["Trimming properties"] = "FR Trimming properties";
    return translations;
}

// Has to agree with PseudoTranslations, exceptions included. The catalog does hold a translation
// of "Preferences...", so expecting that item in English shows that a language change leaves it
// alone.
std::string Pseudo(const Item& item, bool help)
{
    // Just the label is special: the help of this item follows the general rule and becomes "FR
    // Drag the image within the window". The same goes for the two cases below.
    if (!help && item.id == 12083)
        return "FR &Glisser\tg";
    if (!help && item.id == 12084)
        return "FR &Zoom\tz, x";
    if (!help && item.id == 12093)
        return "FR Trimming properties";
    // The preferences item keeps the texts it was built with.
    if (item.id == wxID_PREFERENCES)
        return English(item, help);
    return "FR " + English(item, help);
}

TEST_F(MenuBar, ALanguageChangeTranslatesEveryItemThePopupMenusAndTheHotkeys)
{
    // The catalog has to be there before SetLanguage asks for "fr". The frame and the popups are
    // made while the program is still in English, so the test sees existing menus change rather
    // than new ones being built in French.
    octest::AddCatalog("fr", PseudoTranslations());
    octest::MainFrame frame;
    ocApplication& application = octest::Application();
    // Fills the application members that are read below through `held`. They are read after the
    // switch, so the test holds whether the menus are relabelled or replaced.
    application.CreatePopupMenus();

    application.SetLanguage("fr", nullptr);
    wxTheApp->ProcessPendingEvents();

    // The same pointer is used again after the return to English, so a language change has to keep
    // the menu bar object and alter its texts in place.
    wxMenuBar* bar = frame->GetMenuBar();
    for (size_t i = 0; i < kMenuBar.size(); ++i)
    {
        EXPECT_EQ(bar->GetMenuLabel(i), std::string("FR ") + kMenuBar[i].title);
        ExpectMenu(bar->GetMenu(i), kMenuBar[i].items, Pseudo);
    }
    ExpectMenu(bar->FindItem(12435)->GetSubMenu(), kImportRotations, Pseudo);
    ExpectMenu(bar->FindItem(11923)->GetSubMenu(), kWizardSteps, Pseudo);
    for (const Popup& popup : kPopups)
        ExpectMenu(app->*popup.held, *popup.items, Pseudo);
    ExpectMenu(application.m_RotateImportedMenu, kImportRotations, Pseudo);
    ExpectMenu(application.m_RestartWizardMenu, kWizardSteps, Pseudo);

    // The key codes are capitals taken from the translated labels: "\tg" gives G, and of "\tz, x"
    // the first letter zooms in and the second zooms out.
    EXPECT_EQ(ocApplication::vkDrag, 'G');
    EXPECT_EQ(ocApplication::vkZoomIn, 'Z');
    EXPECT_EQ(ocApplication::vkZoomOut, 'X');
    // The choice is also written to the settings. The default is an empty string, so a missing
    // entry cannot pass for "fr".
    EXPECT_EQ(app->GetProfileString("Settings/Languages", "language", wxString()), "fr");

    // Back in English, the trimming item has no mnemonic any more.
    application.SetLanguage("en_US", nullptr);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(bar->GetLabel(12093), "Trimming properties");
    EXPECT_EQ(bar->GetLabel(12083), "&Drag mode [d]");
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(ocApplication::vkDrag, 'D');
    EXPECT_EQ(app->GetProfileString("Settings/Languages", "language", wxString()), "en_US");
}

// No catalog is added here, unlike in the pseudo-translation test, so the German texts have to
// come from the catalog the program itself loads.
TEST_F(MenuBar, GermanUsesTheProgramsGermanCatalog)
{
    octest::MainFrame frame;
    octest::Application().SetLanguage("de", nullptr);
    wxTheApp->ProcessPendingEvents();
    wxMenuBar* bar = frame->GetMenuBar();
    EXPECT_EQ(bar->GetMenuLabel(0), "&Datei");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Bearbeiten");
    EXPECT_EQ(bar->GetLabel(11000), "Bilder importieren");
    // The doubled "&" has to survive in the translation too, or the menu would take the blank
    // after it for a mnemonic.
    EXPECT_EQ(bar->GetLabel(11500), "Panorama speichern && drucken");
    // Item 11700 has no help of its own, so its help is its translated label. FromUTF8 is needed
    // for the umlaut, which a plain narrow literal would pass through the current locale's
    // conversion.
    EXPECT_EQ(bar->GetHelpString(11700), wxString::FromUTF8("Stitching-Methode wählen"));
}

// The Help menu with the optional items whose files are in the resource folder.
class HelpMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before it is overwritten, so that TearDown can give later tests the real resource
        // folder back.
        m_resources = app->m_resourceFolder;
        m_folder = octest::MakeTempDir("resources");
        // The program's value ends in a slash while m_folder does not, which is why the test puts
        // "/" in front of its file names.
        app->m_resourceFolder = wxString(m_folder) + "/";
    }
    void TearDown() override { app->m_resourceFolder = m_resources; }

    std::vector<std::string> HelpItems()
    {
        // A new frame for every call, so the menu reflects the files that are in the folder at
        // that moment. The test can therefore add files between two calls.
        octest::MainFrame frame;
        wxMenu* help = frame->GetMenuBar()->GetMenu(7);
        std::vector<std::string> items;
        for (size_t i = 0; i < help->GetMenuItemCount(); ++i)
        {
            wxMenuItem* item = help->FindItemByPosition(i);
            // An entry reads like "12454 Check for software &updates", with the id in front and
            // the mnemonic kept; a separator is "-".
            items.push_back(
                item->IsSeparator() ? "-" : std::to_string(item->GetId()) + " " + item->GetItemLabel().utf8_string());
        }
        return items;
    }

    wxString m_resources;
    std::string m_folder;
};

TEST_F(HelpMenu, ManualsAndBatchHelpAddTheirItems)
{
    // The stock ids are turned into text from their constants, so the expected strings do not
    // depend on the library's numbers.
    const std::string topics = std::to_string(wxID_HELP_CONTENTS);
    const std::string context = std::to_string(wxID_HELP_CONTEXT) + " What's this?";
    const std::string about = std::to_string(wxID_ABOUT) + " &About The Oculith...";
    const std::string update = "12454 Check for software &updates";
    EXPECT_EQ(HelpItems(), (std::vector<std::string>{topics + " &Help Topics", context, about, "-", update}));

    // The manual brings a separator of its own: five entries become seven.
    octest::WriteFile(m_folder + "/ocbatch.pdf", "%PDF");
    EXPECT_EQ(HelpItems(), (std::vector<std::string>{topics + " &Help Topics", context, about, "-", update, "-",
                                                     "12453 ocbatch.pdf"}));

    // With all three in place there are nine entries. The manuals share one separator, 12452 goes
    // in front of 12453 although its file came later, and the first item's label now names its
    // subject to tell it from 12451.
    octest::WriteFile(m_folder + "/oculith.pdf", "%PDF");
    std::filesystem::create_directories(m_folder + "/help_batch");
    octest::WriteFile(m_folder + "/help_batch/index.html", "<html></html>");
    EXPECT_EQ(HelpItems(),
              (std::vector<std::string>{topics + " &Help Topics - The Oculith", "12451 Help Topics - Batch Processing",
                                        context, about, "-", update, "-", "12452 oculith.pdf", "12453 ocbatch.pdf"}));
}

// Extension records as the core's loader leaves them.
class ExtensionMenus : public ::testing::Test
{
protected:
    // To be called before the frame is built, since the menus are filled from the application's
    // list. The fixture owns the record and the application gets a plain pointer, which stays
    // valid when m_records grows because the records are allocated one by one.
    ocExtensionInfo* Add(int id, int placement, const wchar_t* label, wxClassInfo* cls = nullptr)
    {
        m_records.push_back(std::make_unique<ocExtensionInfo>());
        ocExtensionInfo* info = m_records.back().get();
        info->m_commandId = id;
        info->m_menuPlacement = placement;
        info->m_menuLabel = label;
        info->m_menuHelp = L"Extension help";
        info->m_imageClass = cls;
        app->m_extensions.push_back(info);
        return info;
    }
    // Runs before m_records is destroyed, so the application is not left with pointers to deleted
    // records.
    void TearDown() override { app->m_extensions.clear(); }

    std::vector<std::unique_ptr<ocExtensionInfo>> m_records;
};

std::vector<std::string> Labels(wxMenu* menu)
{
    std::vector<std::string> labels;
    // The plain text, without "&" or accelerator; a separator gives an empty string and still
    // takes up its position.
    for (size_t i = 0; i < menu->GetMenuItemCount(); ++i)
        labels.push_back(menu->FindItemByPosition(i)->GetItemLabelText().utf8_string());
    return labels;
}

TEST_F(ExtensionMenus, ItemsGoInTheirMenuInAlphabeticalPlaces)
{
    // Static, so that it outlives the record that points to it.
    static wxClassInfo rotated(L"ocRotatedImage", nullptr, nullptr, 0, nullptr);
    // The second argument picks the menu, as the checks below show: 1 is New image, 3 is File, 0
    // with an image class is the Image menu, and 2 gives no item in the bar. The labels are
    // registered out of order so that sorting shows.
    Add(3000, 1, L"Zebra stripes");
    Add(3001, 1, L"Aardvark tint");
    ocExtensionInfo* rotate = Add(3002, 0, L"Rotate by any angle", &rotated);
    Add(3003, 3, L"Export as a web gallery");
    Add(3004, 2, L"Nowhere");
    // Two labels alike in their first 38 characters: the later one goes in front.
    const std::wstring prefix = L"Panorama tool with a very long name, 1";
    ASSERT_EQ(prefix.size(), 38u);
    const std::wstring first = prefix + L" (alpha)", second = prefix + L" (zulu)";
    // Registered with "(alpha)" first. A sort by the full label would keep that order, whereas the
    // expected result has "(zulu)" in front.
    Add(3005, 1, first.c_str());
    Add(3006, 1, second.c_str());
    octest::MainFrame frame;
    wxMenuBar* bar = frame->GetMenuBar();

    // Sorted among themselves at the end of the New image menu, by their first 38 characters, and
    // shown in full.
    std::vector<std::string> newImage = Labels(bar->GetMenu(3));
    // Nine built-in items and the four extensions with placement 1. Fatal, because the range below
    // starts at position 9.
    ASSERT_EQ(newImage.size(), 13u);
    EXPECT_EQ(std::vector<std::string>(newImage.begin() + 9, newImage.end()),
              (std::vector<std::string>{"Aardvark tint", wxString(second).utf8_string(), wxString(first).utf8_string(),
                                        "Zebra stripes"}));
    // In the Image menu from its first separator on, before the first label that does not sort
    // before it: every later label of that menu does.
    std::vector<std::string> image = Labels(bar->GetMenu(4));
    // The closest label is "Restitch", which still sorts before "Rotate" as "e" comes before "o",
    // so the new item ends up last.
    EXPECT_EQ(image.back(), "Rotate by any angle");
    // Compares pointers: the frame has to keep this very record, not just show a menu item for it.
    EXPECT_EQ(frame->m_RotatedImageExtension, rotate);
    // In the File menu from the item after the image saving item, a separator.
    std::vector<std::string> file = Labels(bar->GetMenu(0));
    // Searched without its mnemonic, since Labels strips the "&" of "Sa&ve".
    const auto saveImage = std::find(file.begin(), file.end(), "Save current image as...");
    ASSERT_NE(saveImage, file.end());
    EXPECT_EQ(*(saveImage + 1), "");
    EXPECT_EQ(*(saveImage + 2), "Export as a web gallery");
    EXPECT_EQ(*(saveImage + 3), "Project properties");
    EXPECT_EQ(bar->GetHelpString(3003), "Extension help");
    EXPECT_EQ(bar->FindItem(3004), nullptr);
}
}  // namespace
