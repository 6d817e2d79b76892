// Customisable toolbars: the command table and its stored words, the built-in toolbars, states
// saved to and read from the settings store, disabled pictures, the press-and-hold and right-click
// menus driven with real pointer input, and what each tool of the table runs in the frame.
#include "commands_fixture.h"
#include "dock_fixture.h"

#include "dialogs/ocNamedBitmap.h"
#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "frame/ocToolBar.h"
#include "services/ocApp.h"
#include "startup/AppResources.h"

#include <wx/config.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace docktest;

namespace
{
std::vector<int> Ids(const wxArrayInt* list)
{
    return list ? std::vector<int>(list->begin(), list->end()) : std::vector<int>();
}

// Fresh states and an empty store group for each test.
struct StoreFixture : ::testing::Test
{
    StoreFixture()
    {
        ocToolBar::SetupToolBarIcons();
        wxConfigBase::Get()->DeleteGroup(wxS("/Settings/Toolbars"));
        ocToolBar::ReadStatesFromStore();
    }
    ~StoreFixture() override
    {
        wxConfigBase::Get()->DeleteGroup(wxS("/Settings/Toolbars"));
        for (ocToolBarState* state : ocToolBar::ToolBars)
            delete state;
        ocToolBar::ToolBars.Clear();
    }
    static wxString Stored(const wxString& path, const wxString& def = wxS("<none>"))
    {
        return wxConfigBase::Get()->Read(path, def);
    }
};
}  // namespace

TEST(ToolBarTable, EveryCommandHasAWordAndRegisteredPictures)
{
    ocToolBar::SetupToolBarIcons();
    ocToolBar::SetupToolBarIcons();
    EXPECT_EQ(ocToolBar::ToolBarIcons.size(), 55u);
    struct Case
    {
        int id;
        const char* word;
    } cases[] = {{5002, "New_project"}, {12084, "Zoom_mode"}, {wxID_HELP_CONTEXT, "What's_this?"}, {12107, ""},
                 {-2, "-"},             {12101, "Zoom_%"},    {12435, "Rotation_when_importing_images"},
                 {999, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(ocToolBar::GetRegistryStringForId(c.id), wxString(c.word)) << c.id;
    EXPECT_EQ(ocToolBar::GetIdForRegistryString(wxS("Rotate_imported_images")), ocToolBar::DroppedId);
    EXPECT_EQ(ocToolBar::GetIdForRegistryString(wxS("No_such_command")), ocToolBar::SeparatorId);

    for (const MapIntToToolbarIcon::value_type& row : ocToolBar::ToolBarIcons)
    {
        EXPECT_EQ(row.second->id, row.first);
        if (row.first != ocToolBar::PlaceholderId)
        {
            EXPECT_EQ(ocToolBar::GetIdForRegistryString(ocToolBar::GetRegistryStringForId(row.first)), row.first);
        }
        for (int size : {16, 24, 32})
        {
            const wxString name = wxString::Format(wxS("%s_%d"), row.second->icon, size);
            ocBitmap picture = ocNamedBitmap::GetByName(name.wc_str());
            ASSERT_TRUE(picture.IsOk()) << name;
            EXPECT_EQ(picture.GetSize(), wxSize(size, size)) << name;
        }
    }
    // The categories offer only commands the toolbars know.
    for (const ToolBarCategory& category : ocToolBar::Category)
        for (const int* id = category.commands; *id; ++id)
            EXPECT_FALSE(ocToolBar::GetRegistryStringForId(*id).empty()) << *id;
}

TEST_F(StoreFixture, BuiltInToolbarsAreMadeOnceAndKeepTheirLists)
{
    ASSERT_EQ(ocToolBar::ToolBars.size(), 6u);
    const char* names[] = {"Standard", "Project", "Import export", "Image", "Tools", "View"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(ocToolBar::ToolBars[i]->m_name, wxString(names[i]));
    ocToolBarState* view = ocToolBar::GetByName(wxS("view"));
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->m_builtIn);
    EXPECT_EQ(view->m_row, 0);
    EXPECT_EQ(view->m_position, 1);
    EXPECT_EQ(view->m_side, -1);
    EXPECT_TRUE(view->m_docked);
    EXPECT_EQ(Ids(view->m_commands), (std::vector<int>{12082, 12083, 12084, 12101, 12085, 12086, 12090, 12087, 12088, 12089}));
    EXPECT_FALSE(ocToolBar::GetByName(wxS("Project"))->m_visible);

    view->m_commands->Clear();
    view->m_commands->Add(5002);
    ocToolBar::SetupToolBarDefaults();
    EXPECT_EQ(ocToolBar::ToolBars.size(), 6u);
    EXPECT_EQ(Ids(view->m_commands), std::vector<int>{5002});
    // A built-in toolbar without a list gets its default list back.
    delete view->m_commands;
    view->m_commands = nullptr;
    ocToolBar::SetupToolBarDefaults();
    EXPECT_EQ(view->m_commands->size(), 10u);
}

TEST_F(StoreFixture, ContentsWordsAreReadWithSeparatorsDroppedWordsAndUnknownCommands)
{
    app->WriteProfileString(wxS("Settings/Toolbars/Mine"), wxS("contents"),
                            wxS("  New_project   -  Zoom_%  Rotate_imported_images Gone_command Zoom_in "));
    app->WriteProfileString(wxS("Settings/Toolbars/standard"), wxS("visible"), wxS("0"));
    ocToolBar::ReadStatesFromStore();
    ASSERT_EQ(ocToolBar::ToolBars.size(), 7u);
    ocToolBarState* mine = ocToolBar::ToolBars[6];
    EXPECT_EQ(mine->m_name, wxS("Mine"));
    EXPECT_FALSE(mine->m_builtIn);
    EXPECT_FALSE(mine->m_visible);
    EXPECT_EQ(mine->m_row, -1);
    EXPECT_EQ(Ids(mine->m_commands), (std::vector<int>{5002, -2, 12101, -2, 12085}));
    // The lower-case group is the built-in "Standard".
    EXPECT_FALSE(ocToolBar::GetByName(wxS("Standard"))->m_visible);
    EXPECT_EQ(ocToolBar::GetByName(wxS("Standard"))->m_commands->size(), 17u);
}

// Places no layout could have stored come into the range a toolbar can take, so that no row after
// the last and no edge past a place is computed beyond the integers.
TEST_F(StoreFixture, PlacesBeyondAnyLayoutComeIntoRange)
{
    const struct
    {
        const char* stored;
        int row, place;
    } cases[] = {{"-2147483648", -1, -32768}, {"-1", -1, -1}, {"0", 0, 0}, {"100", 100, 100},
                 {"32768", 100, 32767}, {"2147483647", 100, 32767}};
    for (const auto& c : cases)
    {
        for (const wxString key : {wxS("row"), wxS("position"), wxS("left"), wxS("top")})
            app->WriteProfileString(wxS("Settings/Toolbars/View"), key, c.stored);
        ocToolBar::ReadStatesFromStore();
        const ocToolBarState* view = ocToolBar::GetByName(wxS("View"));
        EXPECT_EQ(view->m_row, c.row) << c.stored;
        EXPECT_EQ(view->m_position, c.place) << c.stored;
        EXPECT_EQ(view->m_left, c.place) << c.stored;
        EXPECT_EQ(view->m_top, c.place) << c.stored;
    }
}

TEST_F(StoreFixture, AnUnknownDockingWordKeepsTheToolbarsSide)
{
    const struct
    {
        const char* word;
        int side;
    } cases[] = {{"left", 4}, {"bottom", 3}, {"right", 2}, {"top", 1}, {"middle", -1}, {"Left", -1}, {"", -1}};
    for (const auto& c : cases)
    {
        app->WriteProfileString(wxS("Settings/Toolbars/View"), wxS("dock at"), c.word);
        ocToolBar::ReadStatesFromStore();
        EXPECT_EQ(ocToolBar::GetByName(wxS("View"))->m_side, c.side) << c.word;
    }
}

TEST_F(StoreFixture, StatesAreSavedAndRestoredThroughTheStore)
{
    ocToolBarState* view = ocToolBar::GetByName(wxS("View"));
    view->m_side = 3;
    view->m_row = 2;
    view->m_position = 140;
    ocToolBarState* tools = ocToolBar::GetByName(wxS("Tools"));
    tools->m_docked = false;
    tools->m_left = 310;
    tools->m_top = 220;
    tools->m_visible = false;
    ocToolBarState* user = new ocToolBarState(wxS("My tools"), -1, false, true, -1, -1, -1, -1);
    user->m_commands = new wxArrayInt;
    user->m_commands->Add(12057);
    user->m_commands->Add(-2);
    user->m_commands->Add(12435);
    ocToolBar::ToolBars.Add(user);
    app->WriteProfileString(wxS("Settings/Toolbars/Deleted toolbar"), wxS("contents"), wxS("Stitch"));
    ocToolBar::WriteStatesToStore(0);

    EXPECT_EQ(Stored(wxS("/Settings/Toolbars/size")), wxS("small"));
    EXPECT_EQ(Stored(wxS("/Settings/Toolbars/View/contents")),
              wxS("Edit_mode Drag_mode Zoom_mode Zoom_% Zoom_in Zoom_out Actual_pixels Fit_on_screen "
                  "Fit_height_on_screen Fit_width_on_screen"));
    EXPECT_EQ(Stored(wxS("/Settings/Toolbars/View/dock at")), wxS("bottom"));
    EXPECT_EQ(Stored(wxS("/Settings/Toolbars/View/left")), wxS("<none>"));
    EXPECT_EQ(Stored(wxS("/Settings/Toolbars/Tools/left")), wxS("310"));
    for (const char* key : {"dock at", "row", "position"})
        EXPECT_EQ(Stored(wxString(wxS("/Settings/Toolbars/Tools/")) + key), wxS("<none>")) << key;
    EXPECT_EQ(Stored(wxS("/Settings/Toolbars/Standard/dock at")), wxS("top"));  // not yet placed
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup(wxS("/Settings/Toolbars/Deleted toolbar")));
    const wxString path = wxConfigBase::Get()->GetPath();
    EXPECT_TRUE(path.empty() || path == wxS("/")) << path;

    // Read back into fresh states: the same toolbars in the same places.
    ocToolBar::ReadStatesFromStore();
    EXPECT_EQ(ocToolBar::ReadToolBarSize(), 0);
    ASSERT_EQ(ocToolBar::ToolBars.size(), 7u);
    view = ocToolBar::GetByName(wxS("View"));
    EXPECT_EQ(view->m_side, 3);
    EXPECT_EQ(view->m_row, 2);
    EXPECT_EQ(view->m_position, 140);
    tools = ocToolBar::GetByName(wxS("Tools"));
    EXPECT_FALSE(tools->m_docked);
    EXPECT_FALSE(tools->m_visible);
    EXPECT_EQ(tools->m_left, 310);
    EXPECT_EQ(tools->m_top, 220);
    user = ocToolBar::GetByName(wxS("My tools"));
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->m_visible);
    EXPECT_EQ(Ids(user->m_commands), (std::vector<int>{12057, -2, 12435}));

    for (auto [word, size] : {std::pair<const char*, int>{"large", 2}, {"medium", 1}, {"huge", 1}})
    {
        app->WriteProfileString(wxS("Settings/Toolbars"), wxS("size"), word);
        EXPECT_EQ(ocToolBar::ReadToolBarSize(), size) << word;
    }
}

// ---- the toolbar window ----

namespace
{
// Records where menus would pop up instead of showing them.
class RecordingToolBar : public ocToolBar
{
public:
    using ocToolBar::ocToolBar;
    void PopupMenuAt(wxMenu* menu, const wxPoint& where) override { popups.push_back({menu, where}); }
    std::vector<std::pair<wxMenu*, wxPoint>> popups;
};

struct ToolBarScene
{
    ToolBarScene()
    {
        ocToolBar::SetupToolBarIcons();
        ocToolBar::DefineMenu(12057, &rotateMenu, 500);
        ocToolBar::DefineMenu(11923, &restartMenu, 500);
        ocToolBar::DefineContextMenu(5002, &contextMenu);
        rotateMenu.Append(12432, wxS("Rotate right"));
        restartMenu.Append(11000, wxS("Import"));
        contextMenu.Append(5000, wxS("Open"));
        bar = new RecordingToolBar(f.frame, wxID_ANY, wxPoint(0, 0), wxDefaultSize, wxTB_HORIZONTAL | wxTB_FLAT);
        for (int id : {12057, 5002, -2, 11923, 12071, 12081})
        {
            if (id == -2)
            {
                bar->AddSeparator();
                continue;
            }
            const ToolbarIcon* row = ocToolBar::ToolBarIcons[id];
            bar->AddTool(id, row->label, ocNamedBitmap::GetByName((wxString(row->icon) + "_16").wc_str()), ocBitmap());
        }
        bar->EnableTool(12071, false);
        bar->Realize();
        bar->SetSize(bar->GetBestSize());
        f.frame->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { commands.push_back(e.GetId()); });
        Pump();
    }
    ~ToolBarScene()
    {
        for (int id : {12057, 11923, 5002})
        {
            ocToolBar::ToolBarMenu.erase(id);
            ocToolBar::ToolBarMenuDelay.erase(id);
            ocToolBar::ToolBarContextMenu.erase(id);
        }
    }
    // The middle of a tool in toolbar pixels, found by walking the bar.
    wxPoint Middle(int id)
    {
        wxPoint first(-1, -1), last;
        for (int x = 0; x < bar->GetSize().x; ++x)
            for (int y = 0; y < bar->GetSize().y; ++y)
            {
                wxToolBarToolBase* tool = bar->ToolAt(x, y);
                if (tool && tool->GetId() == id)
                {
                    if (first.x < 0)
                        first = wxPoint(x, y);
                    last = wxPoint(x, y);
                }
            }
        return wxPoint((first.x + last.x) / 2, (first.y + last.y) / 2);
    }
    void Press(int id, wxMouseButton button = wxMOUSE_BTN_LEFT)
    {
        pointer.MoveTo(bar->ClientToScreen(Middle(id)));
        pointer.Press(button);
    }
    void Release(wxMouseButton button = wxMOUSE_BTN_LEFT)
    {
        pointer.Release(button);
    }
    void FireHoldTimer()
    {
        wxTimer timer;
        wxTimerEvent tick(timer);
        tick.SetId(ocToolBar::PopupTimerId);
        bar->GetEventHandler()->ProcessEvent(tick);
    }

    DockFrame f;
    wxMenu rotateMenu, restartMenu, contextMenu;
    RecordingToolBar* bar;
    std::vector<int> commands;
    Pointer pointer;
};
}  // namespace

TEST(ToolBarWindow, ToolsAreFoundUnderThePointerAndGetFadedDisabledPictures)
{
    ToolBarScene s;
    const wxPoint middle = s.Middle(5002);
    wxToolBarToolBase* tool = s.bar->ToolAt(middle.x, middle.y);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->GetId(), 5002);
    const wxPoint corner = s.bar->ToolCorner(tool, middle.x, middle.y);
    EXPECT_EQ(s.bar->ToolAt(corner.x, corner.y), tool);
    EXPECT_NE(s.bar->ToolAt(corner.x - 1, corner.y), tool);
    EXPECT_NE(s.bar->ToolAt(corner.x, corner.y + 1), tool);
    EXPECT_EQ(s.bar->ToolAt(-5, -5), nullptr);

    // The disabled picture is the same picture at opacity 32 of 255.
    wxImage normal = ocNamedBitmap::GetByName(L"file_new_16").ConvertToImage();
    wxImage faded = tool->GetDisabledBitmap().ConvertToImage();
    ASSERT_TRUE(normal.HasAlpha());
    ASSERT_TRUE(faded.HasAlpha());
    int opaque = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (normal.GetAlpha(x, y) == 255)
            {
                ++opaque;
                EXPECT_NEAR(faded.GetAlpha(x, y), 32, 1);
                EXPECT_EQ(faded.GetRed(x, y), normal.GetRed(x, y));
            }
    EXPECT_GT(opaque, 20);
}

TEST(ToolBarWindow, ShortPressOnAHeldMenuToolIsAPlainClick)
{
    ToolBarScene s;
    s.Press(12057);
    EXPECT_TRUE(s.bar->IsWaitingForHold());
    EXPECT_TRUE(s.commands.empty());
    s.Release();
    EXPECT_FALSE(s.bar->IsWaitingForHold());
    EXPECT_EQ(s.commands, std::vector<int>{12057});
    EXPECT_TRUE(s.bar->popups.empty());

    // A tool without a hold menu clicks through the platform toolbar as usual.
    s.commands.clear();
    s.Press(12081);
    EXPECT_FALSE(s.bar->IsWaitingForHold());
    s.Release();
    EXPECT_EQ(s.commands, std::vector<int>{12081});
}

TEST(ToolBarWindow, HoldingPopsTheMenuBelowTheToolAndSendsNoCommand)
{
    ToolBarScene s;
    s.Press(12057);
    ASSERT_TRUE(s.bar->IsWaitingForHold());
    s.FireHoldTimer();
    s.Release();
    EXPECT_TRUE(s.commands.empty());
    ASSERT_EQ(s.bar->popups.size(), 1u);
    EXPECT_EQ(s.bar->popups[0].first, &s.rotateMenu);
    const wxPoint middle = s.Middle(12057);
    wxToolBarToolBase* tool = s.bar->ToolAt(middle.x, middle.y);
    EXPECT_EQ(s.bar->popups[0].second, s.bar->ToolCorner(tool, middle.x, middle.y) + wxPoint(0, 8));
}

TEST(ToolBarWindow, RightPressPopsAContextMenuOnlyWhereThereIsOne)
{
    ToolBarScene s;
    s.Press(11923, wxMOUSE_BTN_RIGHT);
    s.Release(wxMOUSE_BTN_RIGHT);
    ASSERT_EQ(s.bar->popups.size(), 1u);
    EXPECT_EQ(s.bar->popups[0].first, &s.restartMenu);

    // A context menu of its own only; the disabled tool and the separator have none.
    s.Press(5002, wxMOUSE_BTN_RIGHT);
    s.Release(wxMOUSE_BTN_RIGHT);
    ASSERT_EQ(s.bar->popups.size(), 2u);
    EXPECT_EQ(s.bar->popups[1].first, &s.contextMenu);
    ocToolBar::DefineContextMenu(12071, &s.contextMenu);
    s.Press(12071, wxMOUSE_BTN_RIGHT);
    s.Release(wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(s.bar->popups.size(), 2u);
    ocToolBar::ToolBarContextMenu.erase(12071);

    // A right press stops a pending hold.
    s.Press(12057);
    ASSERT_TRUE(s.bar->IsWaitingForHold());
    wxMouseEvent right(wxEVT_RIGHT_DOWN);
    right.SetPosition(wxPoint(-5, -5));
    s.bar->GetEventHandler()->ProcessEvent(right);
    EXPECT_FALSE(s.bar->IsWaitingForHold());
    s.Release();
    EXPECT_TRUE(s.commands.empty());
}

namespace
{
// The toolbars View > Toolbar ticks that are not shown whole inside the frame's client area.
std::vector<wxString> TickedButNotInside(ocFrame* frame)
{
    std::vector<wxString> wrong;
    const wxRect client(frame->GetClientSize());
    for (size_t i = 0; i < ocToolBar::ToolBars.GetCount(); ++i)
    {
        ocToolBarState* state = ocToolBar::ToolBars[i];
        wxUpdateUIEvent tick(ocID_FIRST_TOOLBAR + static_cast<int>(i));
        frame->ProcessWindowEvent(tick);
        const bool ticked = tick.GetSetChecked() && tick.GetChecked();
        if (ticked != state->m_visible)
            wrong.push_back(state->m_name + (ticked ? wxS(" ticked but hidden by the user") : wxS(" not ticked")));
        if (!ticked)
            continue;
        wxToolBar* bar = state->m_window;
        const wxRect where(frame->ScreenToClient(bar->GetScreenPosition()), bar->GetSize());
        if (!bar->IsShown() || !client.Contains(where))
            wrong.push_back(state->m_name + wxString::Format(" at %d,%d %dx%d%s", where.x, where.y, where.width,
                                                             where.height, bar->IsShown() ? "" : ", hidden"));
    }
    return wrong;
}
}  // namespace

// The built-in toolbars, as laid out and with each one let go at its row's far end: at every window
// width from 640 to 1920 pixels, each toolbar the menu ticks is shown whole inside the window.
TEST(ToolBarLayout, EveryTickedToolbarIsShownInsideTheWindowAtEveryWidth)
{
    wxConfigBase::Get()->DeleteGroup(wxS("/Settings/Toolbars"));
    for (ocToolBarState* state : ocToolBar::ToolBars)
        delete state;
    ocToolBar::ToolBars.Clear();
    octest::MainFrame frame;
    frame->SetClientSize(wxSize(800, 560));
    frame->Show();
    ASSERT_TRUE(Pump([&] { return frame->IsShownOnScreen(); }));

    for (int moved = -1; moved < static_cast<int>(ocToolBar::ToolBars.GetCount()); ++moved)
    {
        wxString layout = wxS("built-in layout");
        if (moved >= 0)
        {
            ocToolBarState* state = ocToolBar::ToolBars[static_cast<size_t>(moved)];
            wxPaneInfo& pane = frame->m_Manager.GetPane(state->m_window);
            ASSERT_TRUE(pane.window);
            pane.position = 4000;
            frame->m_Manager.Update();
            layout = state->m_name + wxS(" at its row's end");
        }
        for (int width = 640; width <= 1920; width += 80)
        {
            frame->SetClientSize(wxSize(width, 560));
            Pump([&] { return frame->GetClientSize().x == width; });
            Pump();
            EXPECT_EQ(TickedButNotInside(frame.get()), std::vector<wxString>())
                << layout.utf8_string() << ", " << width << " wide";
        }
    }
}

// ---- what the tools run ----

namespace
{
// One handler the program called for a command: the object and its handler, a table's method or
// a bound functor.
struct Handler
{
    wxEvtHandler* object;
    wxEventFunction method;
    const wxEventFunctor* functor;

    bool operator==(const Handler& other) const
    {
        return object == other.object && method == other.method && functor == other.functor;
    }
};

void PrintTo(const Handler& handler, std::ostream* os)
{
    const wxObject* object = dynamic_cast<const wxObject*>(handler.object);
    *os << (object && object->GetClassInfo() ? wxString(object->GetClassInfo()->GetClassName()).utf8_string()
                                             : std::string("handler"))
        << (handler.method ? " method" : " functor");
}

// The commands sent while it lives and the handlers they reached, which are kept from running: a
// command that opened its dialog or started its work would stop the sweep. The document manager
// looks at every command first, for its recent files, and passes the others on: that look runs.
class CommandsCaught : public wxEventFilter
{
public:
    CommandsCaught()
        : m_watch([this](wxEvtHandler* object, wxEventFunctor& functor, wxEvent& event) {
              const wxEventFunction method = functor.GetEvtMethod();
              if (event.GetEventType() != wxEVT_MENU || method == wxCommandEventHandler(wxDocManager::OnMRUFile))
                  return true;
              handlers.push_back({object, method, method ? nullptr : &functor});
              return false;
          })
    {
        wxEvtHandler::AddFilter(this);
    }
    ~CommandsCaught() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_MENU)
            sent.insert(event.GetId());
        return Event_Skip;
    }

    std::set<int> sent;
    std::vector<Handler> handlers;

private:
    octest::HandlerWatch m_watch;
};

// A menu item's words as the user reads them: without its mnemonic, its accelerator and the key
// a mode's item names in brackets.
wxString MenuWords(const wxMenuItem* item)
{
    const wxString words = item->GetItemLabelText();
    const size_t key = words.rfind(" [");
    return words.EndsWith("]") && key != wxString::npos ? words.substr(0, key) : words;
}

void ItemsOf(wxMenu* menu, std::vector<wxMenuItem*>* items)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSubMenu())
            ItemsOf(item->GetSubMenu(), items);
        else if (!item->IsSeparator())
            items->push_back(item);
    }
}

class ToolbarCommands : public frametest::CommandFixture
{
protected:
    void TearDown() override
    {
        wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_ALL);
        wxConfigBase::Get()->DeleteGroup(wxS("/Settings/Toolbars"));
        frame->LoadToolbarsFromRegistry();
        frame->LoadToolbars();
        frametest::CommandFixture::TearDown();
    }

    // Every command of the toolbar table on small toolbars of their own, one under the other and
    // none of the built-in ones: the frame shows each tool whole. The toolbars are read as the
    // frame reads every layout, from the stored words.
    void ShowEveryCommand()
    {
        wxConfigBase* store = wxConfigBase::Get();
        store->DeleteGroup(wxS("/Settings/Toolbars"));
        store->Write(wxS("/Settings/Toolbars/size"), wxS("small"));
        for (const char* name : {"Standard", "Project", "Import export", "Image", "Tools", "View"})
            store->Write(wxString(wxS("/Settings/Toolbars/")) + name + wxS("/visible"), false);
        std::vector<wxString> rows(1);
        const ToolbarIcon* previous = nullptr;
        for (const MapIntToToolbarIcon::value_type& row : ocToolBar::ToolBarIcons)
        {
            if (row.first == ocToolBar::PlaceholderId)
                continue;
            // A radio group stays on one toolbar, so that each of its tools can be pressed.
            const bool sameGroup = previous && previous->kind == wxITEM_RADIO && row.second->kind == wxITEM_RADIO;
            if (rows.back().Freq(' ') >= 8 && !sameGroup)
                rows.emplace_back();
            rows.back() += (rows.back().empty() ? wxString() : wxString(wxS(" "))) +
                           ocToolBar::GetRegistryStringForId(row.first);
            previous = row.second;
        }
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const wxString group = wxString::Format(wxS("/Settings/Toolbars/Commands %zu/"), i + 1);
            store->Write(group + wxS("visible"), true);
            store->Write(group + wxS("dock at"), wxS("top"));
            store->Write(group + wxS("row"), static_cast<long>(i));
            store->Write(group + wxS("position"), 0L);
            store->Write(group + wxS("contents"), rows[i]);
        }
        frame->LoadToolbarsFromRegistry();
        frame->LoadToolbars();
        docktest::Pump();
    }

    // The toolbar and the tool of a command.
    ocToolBar* BarOf(int id, wxToolBarToolBase** tool)
    {
        for (ocToolBarState* state : ocToolBar::ToolBars)
            if (state->m_window && state->m_window->IsShownOnScreen() && (*tool = state->m_window->FindById(id)))
                return state->m_window;
        return nullptr;
    }

    // Makes a radio tool pressable: the toolkit sends nothing for the tool of its group already
    // pressed, so another one of the group is pressed in its place.
    static void Release(ocToolBar* bar, wxToolBarToolBase* tool)
    {
        if (tool->GetKind() != wxITEM_RADIO || !tool->IsToggled())
            return;
        const int at = bar->GetToolPos(tool->GetId());
        for (int step : {-1, 1})
        {
            const wxToolBarToolBase* other = bar->GetToolByPos(at + step);
            if (other && other->GetKind() == wxITEM_RADIO)
            {
                bar->ToggleTool(other->GetId(), true);
                return;
            }
        }
    }
};
}  // namespace

// For every command of the toolbar table: the menu item that carries its label has its id, and a
// click on its tool in the frame runs the handler that choosing that menu item runs. A command no
// menu item offers to choose is run by the frame all the same.
TEST_F(ToolbarCommands, EveryToolRunsWhatTheMenuItemOfItsLabelRuns)
{
    ShowEveryCommand();
    // Tools the state of the project disables are pressed all the same.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    wxMenuBar* bar = frame->GetMenuBar();
    std::vector<wxMenuItem*> items;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        ItemsOf(bar->GetMenu(i), &items);

    docktest::Pointer pointer;
    for (const MapIntToToolbarIcon::value_type& row : ocToolBar::ToolBarIcons)
    {
        const int id = row.first;
        if (id == ocToolBar::PlaceholderId)
            continue;
        const wxString label = ocToolBar::PlainLabel(row.second->label);
        SCOPED_TRACE(label.utf8_string() + " " + std::to_string(id));

        std::set<int> sameWords;
        for (wxMenuItem* item : items)
            if (MenuWords(item) == label)
                sameWords.insert(item->GetId());
        wxMenu* menu = nullptr;
        wxMenuItem* item = bar->FindItem(id, &menu);
        if (item)
        {
            EXPECT_EQ(MenuWords(item), label);
        }
        EXPECT_TRUE(sameWords.empty() || sameWords.count(id)) << "the menu's \"" << label << "\" is another command";

        // A submenu's item is no command to choose: its tool runs one of its own.
        const bool chosen = item && !item->IsSubMenu();
        std::vector<Handler> fromMenu;
        if (chosen)
        {
            CommandsCaught caught;
            menu->SendEvent(id, item->IsCheckable() ? 1 : -1);
            fromMenu = caught.handlers;
        }

        wxToolBarToolBase* tool = nullptr;
        ocToolBar* toolbar = BarOf(id, &tool);
        ASSERT_TRUE(toolbar) << "no tool shown";
        toolbar->EnableTool(id, true);
        Release(toolbar, tool);
        const wxRect area = toolbar->ToolRect(tool);
        ASSERT_FALSE(area.IsEmpty());
        const wxPoint middle = toolbar->ClientToScreen(area.GetPosition() + area.GetSize() / 2);
        ASSERT_TRUE(frame->GetScreenRect().Contains(middle));
        CommandsCaught caught;
        pointer.MoveTo(middle);
        pointer.Press();
        pointer.Release();
        docktest::Pump([&] { return !caught.sent.empty(); });
        EXPECT_EQ(caught.sent, std::set<int>{id});
        if (chosen)
        {
            EXPECT_EQ(caught.handlers, fromMenu);
        }
        else
        {
            EXPECT_FALSE(caught.handlers.empty()) << "nothing runs the tool's command";
        }
    }
}

namespace
{
// Words as the status bar may show them: no "&" that marks a menu label's mnemonic (an "&" of
// the words themselves stands before a blank) and no accelerator after a tab.
bool PlainWords(const wxString& text)
{
    for (size_t i = 0; i < text.length(); ++i)
        if (text[i] == '&' && (i + 1 == text.length() || text[i + 1] != ' '))
            return false;
    return text.find('\t') == wxString::npos;
}
}  // namespace

// What the status bar says of every command is plain words: of each tool of the toolbar table
// under the pointer, of each item of the menu bar as it is highlighted, and each item of the
// program's pop-up menus.
TEST_F(ToolbarCommands, TheStatusBarShowsEveryCommandsHelpWithoutMenuCodes)
{
    ShowEveryCommand();
    // A disabled tool gets no pointer: the tools the state of the project disables are enabled.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    wxStatusBar* status = frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    auto shown = [&] { return status->GetStatusText(frame->GetStatusBarPane()); };

    docktest::Pointer pointer;
    for (const MapIntToToolbarIcon::value_type& row : ocToolBar::ToolBarIcons)
    {
        const int id = row.first;
        if (id == ocToolBar::PlaceholderId)
            continue;
        SCOPED_TRACE(ocToolBar::PlainLabel(row.second->label).utf8_string());
        wxToolBarToolBase* tool = nullptr;
        ocToolBar* toolbar = BarOf(id, &tool);
        ASSERT_TRUE(toolbar) << "no tool shown";
        toolbar->EnableTool(id, true);
        status->SetStatusText(wxString(), frame->GetStatusBarPane());
        const wxRect area = toolbar->ToolRect(tool);
        pointer.MoveTo(toolbar->ClientToScreen(area.GetPosition() + area.GetSize() / 2));
        docktest::Pump([&] { return !shown().empty(); });
        EXPECT_FALSE(shown().empty());
        EXPECT_TRUE(PlainWords(shown())) << shown().utf8_string();
    }

    wxMenuBar* bar = frame->GetMenuBar();
    std::vector<wxMenuItem*> items;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        ItemsOf(bar->GetMenu(i), &items);
    for (wxMenuItem* item : items)
    {
        SCOPED_TRACE(item->GetItemLabel().utf8_string());
        wxMenuEvent highlighted(wxEVT_MENU_HIGHLIGHT, item->GetId(), item->GetMenu());
        frame->ProcessWindowEvent(highlighted);
        EXPECT_TRUE(PlainWords(shown())) << shown().utf8_string();
    }
    for (auto make : {AppResources::CreateAdviceMenu, AppResources::CreateImageMenu, AppResources::CreateStitchMenu,
                      AppResources::CreateThumbImageMenu, AppResources::CreateRotateImportedMenu,
                      AppResources::CreateRestartWizardMenu})
    {
        std::unique_ptr<wxMenu> menu(make());
        items.clear();
        ItemsOf(menu.get(), &items);
        for (wxMenuItem* item : items)
            EXPECT_TRUE(PlainWords(item->GetHelp())) << item->GetItemLabel().utf8_string() << ": "
                                                     << item->GetHelp().utf8_string();
    }
}
