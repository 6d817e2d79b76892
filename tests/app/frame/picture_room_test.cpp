// Room for the picture: the main window filling the screen under a window manager, as a user has
// it, on the smallest screen the program is made for and on larger ones (tests.cmake runs these
// tests on each). In the built-in layout, with the wizard docked on each side in every step of it,
// with the strip of results shown, with the toolbar rows wrapped in a narrow window and widened
// again, and with many toolbars of the user's, the picture (the lower pane's own client area, below
// the strip of results) keeps a third of the window, every ticked toolbar shows all its tools, and
// the toolkit is never asked to squeeze a widget, however the window is resized.
#include "commands_fixture.h"
#include "dock_fixture.h"
#include "small_screen.h"
#include "support/octest.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "frame/ocMenus.h"
#include "frame/ocToolBar.h"
#include "wizard/ocWiz.h"
#include "wizard/ocWizard.h"

#include "document/ocPanoramaDoc.h"

#include <wx/button.h>
#include <wx/config.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace
{
// The rows the docked toolbars take: their different tops on the screen.
size_t ToolbarRows(ocFrame* frame)
{
    std::set<int> tops;
    for (ocToolBarState* state : ocToolBar::ToolBars)
        if (state->m_window && state->m_window->IsShownOnScreen() && state->m_window->GetParent() == frame)
            tops.insert(state->m_window->GetScreenPosition().y);
    return tops.size();
}

// The fewest rows that hold the docked toolbars, in the order they are read, at the window's
// width.
size_t FewestRows(ocFrame* frame)
{
    std::vector<std::pair<wxPoint, int>> toolbars;
    wxDockInfo along;
    along.direction = wxPaneInfo::DockTop;
    for (ocToolBarState* state : ocToolBar::ToolBars)
        if (state->m_window && state->m_window->IsShownOnScreen() && state->m_window->GetParent() == frame)
        {
            const wxPoint at = state->m_window->GetScreenPosition();
            toolbars.push_back({wxPoint(at.y, at.x),
                                frame->m_Manager.PaneLength(along, frame->m_Manager.GetPane(state->m_window))});
        }
    std::sort(toolbars.begin(), toolbars.end(), [](const auto& a, const auto& b) {
        return a.first.x != b.first.x ? a.first.x < b.first.x : a.first.y < b.first.y;
    });
    size_t rows = 0;
    int used = 0;
    for (const auto& toolbar : toolbars)
    {
        if (rows == 0 || used + toolbar.second > frame->GetClientSize().x)
        {
            ++rows;
            used = 0;
        }
        used += toolbar.second;
    }
    return rows;
}

class ScreenRoom : public frametest::CommandFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frametest::WindowManagerRuns()) << "no window manager on the test's screen";
        wxConfigBase::Get()->DeleteGroup(wxS("/Settings/Toolbars"));
        wxConfigBase::Get()->DeleteGroup(wxS("/Settings/Wizard bar"));
        CommandFixture::SetUp();
        frame->LoadToolbarsFromRegistry();
        frame->LoadToolbars();
        Resize(frametest::WorkArea(frame).GetSize());
    }
    void TearDown() override
    {
        frame->WizardDone();
        CommandFixture::TearDown();
        wxConfigBase::Get()->DeleteGroup(wxS("/Settings/Toolbars"));
        wxConfigBase::Get()->DeleteGroup(wxS("/Settings/Wizard bar"));
        ocToolBar::ReadStatesFromStore();
    }

    // The window's outer size set, within what the window manager allows, and come to rest.
    void Resize(const wxSize& size)
    {
        frame->SetSize(size);
        frametest::ShownAndAtRest(frame);
        docktest::Pump();
    }

    // What the user misses: the picture with less than a `share` of the window's height, or
    // overlapping a pane; a ticked toolbar not whole; and what the toolkit complained of.
    std::string Amiss(const std::string& layout, int share = 3)
    {
        std::string found;
        const wxRect picture = frametest::PictureRect(frame);
        const int client = frame->GetClientSize().y;
        if (picture.height * share < client)
            found += "\n  the picture " + std::to_string(picture.height) + " px high of " + std::to_string(client);
        found += Complaints();
        if (frame->m_Wizard && frame->m_Wizard->IsShownOnScreen() && picture.Intersects(frame->m_Wizard->GetScreenRect()))
            found += "\n  the picture lies over the wizard";
        for (const std::string& line : frametest::ToolbarsAmiss(frame))
            found += "\n  " + line;
        return found.empty() ? found : layout + ":" + found;
    }

    // The wizard started, docked at `side` as the stored layout says, and come to rest.
    void StartWizardDockedAt(const char* side)
    {
        wxConfigBase::Get()->Write(wxS("/Settings/Wizard bar/docked"), true);
        wxConfigBase::Get()->Write(wxS("/Settings/Wizard bar/dock at"), wxString(side));
        frame->DoFileNewWizard(nullptr, nullptr, ocID_WIZARD_IMPORT);
        ASSERT_TRUE(frame->m_Wizard);
        frametest::ShownAndAtRest(frame);
        docktest::Pump();
    }

    // The wizard's buttons given less than their natural size, or lying outside the wizard.
    std::string WizardButtonsSqueezed() const
    {
        std::string found;
        const wxRect inside(frame->m_Wizard->GetClientSize());
        for (wxWindow* child : frame->m_Wizard->GetChildren())
            if (dynamic_cast<wxButton*>(child) && child->IsShown() &&
                (child->GetSize().x < child->GetBestSize().x || child->GetSize().y < child->GetBestSize().y ||
                 !inside.Contains(child->GetRect())))
                found += "\n  \"" + child->GetLabel().utf8_string() + "\" " + testing::PrintToString(child->GetRect()) +
                         " in " + testing::PrintToString(inside);
        return found;
    }

    // What the docked wizard cannot do without and lacks: its buttons whole, and some of its page,
    // shown from its top.
    std::string WizardAmiss() const
    {
        std::string found = WizardButtonsSqueezed();
        const ocWiz* page = frame->m_Wizard->GetActivePage();
        if (!page || page->GetSize().y <= 0)
            found += "\n  no page shown";
        else if (page->GetViewStart() != wxPoint(0, 0))
            found += "\n  the page scrolled past its title to " + testing::PrintToString(page->GetViewStart());
        return found;
    }

    // What the toolkit complained of since it was last asked.
    std::string Complaints()
    {
        std::string found;
        for (const std::string& complaint : m_complaints.Take())
            found += "\n  " + complaint;
        return found;
    }

    frametest::ToolkitComplaints m_complaints;
};

const char* const kSides[] = {"left", "top", "right", "bottom"};
}  // namespace

TEST_F(ScreenRoom, ThePictureKeepsAThirdOfTheWindowWithTheWizardDockedOnEachSide)
{
    EXPECT_EQ(Amiss("built-in layout"), "");
    EXPECT_EQ(ToolbarRows(frame), FewestRows(frame)) << "built-in layout";
    for (const char* side : kSides)
    {
        ASSERT_NO_FATAL_FAILURE(StartWizardDockedAt(side));
        // Across the top or the bottom of a small screen, under the toolbar rows, the wizard gets
        // less than its arrangement there measured: its page scrolls and its buttons go into more
        // columns, each whole.
        const std::string at = std::string("the wizard docked at the ") + side;
        EXPECT_EQ(Amiss(at), "");
        EXPECT_EQ(WizardButtonsSqueezed(), "") << at;
        // Beside the picture there is room for all the wizard needs across its side.
        if (side == std::string("left") || side == std::string("right"))
        {
            EXPECT_GE(frame->m_Wizard->GetSize().x, frame->m_Wizard->m_Size[WizardLayoutVertical].x) << side;
        }
        frame->WizardDone();
        docktest::Pump();
    }
}

// Narrowed below the smallest screen the rows wrap, as few as hold them; widened again, they
// join as they were.
TEST_F(ScreenRoom, RowsWrappedInANarrowWindowJoinAgainWhenItWidens)
{
    const wxSize full = frame->GetSize();
    const size_t rows = ToolbarRows(frame);
    EXPECT_EQ(rows, FewestRows(frame));
    Resize(wxSize(std::min(640, full.x / 2), full.y));
    EXPECT_EQ(ToolbarRows(frame), FewestRows(frame)) << "narrowed to " << frame->GetSize().x;
    EXPECT_EQ(Complaints(), "") << "narrowed to " << frame->GetSize().x;
    Resize(full);
    EXPECT_EQ(ToolbarRows(frame), rows) << "widened again";
    EXPECT_EQ(Amiss("widened again"), "");
}

namespace
{
// A run whose main window is its first window, which the toolkit shows only once the window manager
// has told it the size of its frame: the toolbars are laid out in a narrow window and the window is
// resized to fill the screen meanwhile, as when the program starts on a busy desktop. Ends with 0
// when the rows, once shown, are as few as hold them, and with 4 when the screen's width holds no
// fewer rows than the narrow window.
const char kShownLate[] = "toolbar-rows-of-a-window-shown-late";
const octest::Routine kShownLateRoutine(kShownLate, [] {
    if (!frametest::WindowManagerRuns())
        return 2;
    wxConfigBase::Get()->DeleteGroup(wxS("/Settings/Toolbars"));
    octest::MainFrame holder;
    ocFrame* frame = holder.get();
    frame->SetSize(wxSize(640, 480));
    frame->Show();
    frame->LoadToolbarsFromRegistry();
    frame->LoadToolbars();
    std::set<int> narrow;
    for (ocToolBarState* state : ocToolBar::ToolBars)
        if (state->m_window && state->m_visible)
            narrow.insert(frame->m_Manager.GetPane(state->m_window).row);
    frame->SetSize(frametest::WorkArea(frame).GetSize());
    if (!frametest::ShownAndAtRest(frame))
        return 3;
    docktest::Pump();
    std::fprintf(stderr, "%zu rows in the narrow window; shown %d px wide in %zu rows, of which %zu hold them\n",
                 narrow.size(), frame->GetSize().x, ToolbarRows(frame), FewestRows(frame));
    if (narrow.size() <= FewestRows(frame))
        return 4;
    return ToolbarRows(frame) == FewestRows(frame) ? 0 : 1;
});
}  // namespace

// Laid out before the window manager has shown the window, the rows wrapped for the size the window
// had join at the size it is shown with.
TEST_F(ScreenRoom, RowsLaidOutBeforeTheWindowIsShownJoinAtTheSizeItIsShownWith)
{
    const int status = octest::RunRoutine(kShownLate, {});
    if (status == 4)
        GTEST_SKIP() << "a window as wide as this screen needs as many rows as a narrow one";
    EXPECT_EQ(status, 0);
}

// Ten toolbars of the user's, of twelve tools each, more than the window has rows for: the
// picture and the docked wizard keep their room, every ticked toolbar shows all its tools, and a
// The rows and places the user gave the toolbars shown (here each on a row of its own, moved along
// it)
// hold through a width change of a few pixels, a change of language and a window narrowed until
// the program wraps them and widened again; a drag stores them as the user arranged them.
TEST_F(ScreenRoom, TheRowsTheUserArrangedHoldThroughWidthAndLanguageChanges)
{
    wxConfigBase* store = wxConfigBase::Get();
    std::vector<std::string> arranged;
    std::vector<ocToolBarState*> shown;
    for (ocToolBarState* state : ocToolBar::ToolBars)
        if (state->m_visible)
            shown.push_back(state);
    for (size_t i = 0; i < shown.size(); ++i)
    {
        const wxString group = wxS("/Settings/Toolbars/") + shown[i]->m_name + wxS("/");
        store->Write(group + wxS("docked"), true);
        store->Write(group + wxS("dock at"), wxS("top"));
        store->Write(group + wxS("row"), static_cast<long>(i));
        store->Write(group + wxS("position"), static_cast<long>(30 * i));
        arranged.push_back(shown[i]->m_name.utf8_string() + " row " + std::to_string(i) + " at " +
                           std::to_string(30 * i));
    }
    frame->LoadToolbarsFromRegistry();
    frame->LoadToolbars();
    const wxSize full = frametest::WorkArea(frame).GetSize();
    Resize(full);
    // Where the toolbars lie, and where the store keeps them.
    const auto places = [&](bool stored) {
        std::vector<std::string> found;
        for (ocToolBarState* state : ocToolBar::ToolBars)
        {
            if (!state->m_visible)
                continue;
            const wxPaneInfo& pane = frame->m_Manager.GetPane(state->m_window);
            const wxString group = wxS("/Settings/Toolbars/") + state->m_name + wxS("/");
            const long row = stored ? store->ReadLong(group + wxS("row"), -1) : pane.row;
            const long position = stored ? store->ReadLong(group + wxS("position"), -1) : pane.position;
            found.push_back(state->m_name.utf8_string() + " row " + std::to_string(row) + " at " +
                            std::to_string(position));
        }
        return found;
    };
    EXPECT_EQ(places(false), arranged) << "as stored";
    Resize(wxSize(full.x - 8, full.y));
    EXPECT_EQ(places(false), arranged) << "8 px narrower";
    Command(ocID_RESET_TO_ENGLISH);
    docktest::Pump();
    EXPECT_EQ(places(false), arranged) << "after a change of language";
    // Narrowed, a drag stores the arrangement, not the rows the program wrapped.
    Resize(wxSize(full.x / 2, full.y));
    wxFrameManagerEvent dragged(wxEVT_AUI_PERSPECTIVE);
    frame->ProcessWindowEvent(dragged);
    EXPECT_EQ(places(true), arranged) << "stored by a drag in a window " << frame->GetSize().x << " px wide";
    Resize(full);
    EXPECT_EQ(places(false), arranged) << "widened again";
    EXPECT_EQ(Amiss("widened again"), "");
}

// toolbar without room is not ticked, in a full window and in one narrowed to 640 px.
TEST_F(ScreenRoom, TenToolbarsOfTheUsersLeaveThePictureAndTheWizardTheirRoom)
{
    // Twelve of the commands the built-in toolbars hold, by the names the store keeps them by.
    wxString contents;
    int tools = 0;
    for (ocToolBarState* state : ocToolBar::ToolBars)
        for (int id : *state->m_commands)
            if (id != ocToolBar::SeparatorId && id != ocToolBar::ZoomChoiceId && id != ocToolBar::RotationChoiceId &&
                tools < 12)
            {
                contents += (tools++ ? " " : "") + ocToolBar::GetRegistryStringForId(id);
            }
    wxConfigBase* store = wxConfigBase::Get();
    for (int i = 0; i < 10; ++i)
    {
        const wxString group = wxString::Format(wxS("/Settings/Toolbars/Mine %d/"), i + 1);
        store->Write(group + wxS("visible"), true);
        store->Write(group + wxS("docked"), true);
        store->Write(group + wxS("dock at"), wxS("top"));
        store->Write(group + wxS("row"), static_cast<long>(i + 5));
        store->Write(group + wxS("position"), 0L);
        store->Write(group + wxS("contents"), contents);
    }
    frame->LoadToolbarsFromRegistry();
    frame->LoadToolbars();
    const wxSize full = frametest::WorkArea(frame).GetSize();
    for (const char* side : {"", "left", "top", "right", "bottom"})
    {
        if (*side)
        {
            ASSERT_NO_FATAL_FAILURE(StartWizardDockedAt(side));
        }
        for (const wxSize& size : {full, wxSize(640, full.y)})
        {
            Resize(size);
            const std::string at = std::string(*side ? "the wizard docked at the " : "no wizard") + side +
                                   ", the window " + std::to_string(frame->GetSize().x) + "x" +
                                   std::to_string(frame->GetSize().y);
            EXPECT_TRUE(frametest::WorkArea(frame).Contains(frametest::FramedRect(frame))) << at;
            EXPECT_EQ(Amiss(at), "");
            if (frame->m_Wizard)
            {
                EXPECT_EQ(WizardAmiss(), "") << at;
            }
        }
        frame->WizardDone();
        docktest::Pump();
    }
}

// Docked on any side of the window filling the screen, the wizard spans that side, with its buttons
// at its far end: no strip of bare background beside it.
TEST_F(ScreenRoom, TheDockedWizardSpansItsSide)
{
    for (const char* side : kSides)
    {
        ASSERT_NO_FATAL_FAILURE(StartWizardDockedAt(side));
        const bool across = side == std::string("top") || side == std::string("bottom");
        const wxRect wizard = frame->m_Wizard->GetScreenRect();
        const wxRect centre = frame->m_Splitter->GetScreenRect();
        // Across the window it is as wide as the window; beside the picture as high as the centre,
        // under its caption.
        if (across)
            EXPECT_GE(wizard.width, frame->GetClientSize().x - 2 * docktest::Border) << side;
        else
            EXPECT_GE(wizard.height + docktest::Caption, centre.height) << side;
        int end = 0;
        for (wxWindow* child : frame->m_Wizard->GetChildren())
            if (dynamic_cast<wxButton*>(child) && child->IsShown())
                end = std::max(end, child->GetRect().GetRight() + 1);
        EXPECT_GE(end, frame->m_Wizard->GetClientSize().x - 20) << side << ": the buttons end at " << end << " of "
                                                                 << frame->m_Wizard->GetClientSize().x;
        frame->WizardDone();
        docktest::Pump();
    }
}

// Every step of the wizard, reached with Next from the first with the photographs imported, opens
// at the top of its page, its title in view, with the wizard docked on each side; before, the
// quality step opened scrolled to its first field.
TEST_F(ScreenRoom, EveryWizardStepOpensAtItsTop)
{
    frametest::Messages questions;
    octest::ImportHill(doc);
    for (const char* side : kSides)
    {
        ASSERT_NO_FATAL_FAILURE(StartWizardDockedAt(side));
        std::vector<int> steps;
        for (ocWiz* page = frame->m_Wizard->GetActivePage(); page && (steps.empty() || page->GetId() != steps.back());
             page = frame->m_Wizard->GetActivePage())
        {
            steps.push_back(page->GetId());
            frametest::ShownAndAtRest(frame);
            docktest::Pump();
            EXPECT_EQ(page->GetViewStart(), wxPoint(0, 0)) << side << ", step " << page->GetId();
            if (page->GetId() == ocWiz::FinishPage)
                break;
            wxCommandEvent next(wxEVT_BUTTON, wxID_FORWARD);
            frame->m_Wizard->ProcessWindowEvent(next);
            viewstest::Flush();
        }
        // Up to the step that creates the panorama: the steps after it are opened by Image >
        // Restart the Wizard (see ThePictureKeepsAThirdBelowTheResultsInEveryStepOfTheWizardAndAfterIt).
        EXPECT_EQ(steps.back(), ocWiz::FinishPage) << side << ": " << testing::PrintToString(steps);
        frame->WizardDone();
        docktest::Pump();
    }
}

// Shrunk to less than the smallest screen with the wizard docked on any side, the window keeps
// what the wizard cannot do without: its buttons whole and some of its page, and the toolkit is
// never asked to lay out a widget in less than it needs.
TEST_F(ScreenRoom, TheDockedWizardKeepsItsButtonsWholeInAShrunkWindow)
{
    const wxSize full = frame->GetSize();
    for (const char* side : kSides)
    {
        ASSERT_NO_FATAL_FAILURE(StartWizardDockedAt(side));
        m_complaints.Take();
        for (const wxSize& size : {wxSize(full.x * 4 / 5, full.y), wxSize(640, 480), full})
        {
            Resize(size);
            const std::string at = std::string("the wizard docked at the ") + side + ", the window " +
                                   std::to_string(frame->GetSize().x) + "x" + std::to_string(frame->GetSize().y) +
                                   " (at least " + std::to_string(frame->GetMinSize().y) + " high)";
            EXPECT_EQ(Complaints(), "") << at;
            EXPECT_EQ(WizardAmiss(), "") << at;
        }
        frame->WizardDone();
        docktest::Pump();
    }
}

// With a stitched panorama the strip of computed images shows above the picture: it yields the
// picture its third in every step of the wizard, restarted from Image > Restart the Wizard and
// docked on each side, and after the wizard's Done.
TEST_F(ScreenRoom, ThePictureKeepsAThirdBelowTheResultsInEveryStepOfTheWizardAndAfterIt)
{
    // The quick tips that pop up on their own are answered.
    frametest::Messages tips;
    octest::ImportHill(doc);
    frame->Stitch(false);
    viewstest::Flush();
    ASSERT_TRUE(frame->SetMode(PanoramaModePanorama, ChoiceKeep));
    ocImage* panorama = frame->GetCurrentImage();
    ASSERT_NE(panorama, nullptr);
    frame->ShowComputedThumbnails();
    frametest::ShownAndAtRest(frame);
    EXPECT_EQ(Amiss("the stitched panorama with the results strip"), "");
    for (const char* side : kSides)
    {
        wxConfigBase::Get()->Write(wxS("/Settings/Wizard bar/docked"), true);
        wxConfigBase::Get()->Write(wxS("/Settings/Wizard bar/dock at"), wxString(side));
        for (const ocMenuEntry* step = ocWizardStepItems; step->id; ++step)
        {
            const std::string at = std::string("the wizard docked at the ") + side + ", step \"" +
                                   wxGetTranslation(step->label).utf8_string() + "\"";
            ASSERT_TRUE(frame->SetMode(PanoramaModePanorama, ChoiceKeep)) << at;
            frame->SetCurrentImage(panorama, nullptr);
            if (!Enabled(step->id))
                continue;
            Command(step->id);
            ASSERT_TRUE(frame->m_Wizard) << at;
            frametest::ShownAndAtRest(frame);
            docktest::Pump();
            EXPECT_EQ(Amiss(at), "");
            EXPECT_EQ(WizardAmiss(), "") << at;
            frame->m_Wizard->GetActivePage()->OnWizardFinish();
            docktest::Pump([&] { return !frame->m_Wizard; });
            ASSERT_FALSE(frame->m_Wizard) << at;
            frametest::ShownAndAtRest(frame);
            docktest::Pump();
            EXPECT_EQ(Amiss(at + ", then Done"), "");
        }
    }
}

// Resized with a project open, as a user drags the window's corner or sets another size at once:
// the panes are laid out at every size without the toolkit being asked to squeeze a scroll bar.
// The photographs imported, the panorama stitched with the strip of results shown, and the wizard
// docked on each side.
TEST_F(ScreenRoom, AProjectResizedLeavesTheToolkitNothingToComplainOf)
{
    frametest::Messages tips;
    octest::ImportHill(doc);
    ASSERT_TRUE(frame->SetMode(PanoramaModeThumbnails, ChoiceKeep));
    const wxSize full = frame->GetSize();
    // At once to less than the window takes, and back; then shorter in steps down to the least
    // height it takes, then narrower down to 640x480, and back.
    std::vector<wxSize> sizes = {wxSize(500, 400), full, wxSize(640, 480), full};
    for (int step = 1; step <= 12; ++step)
        sizes.push_back(wxSize(full.x, full.y - (full.y - frame->GetMinSize().y) * step / 12));
    for (int step = 1; step <= 4; ++step)
        sizes.push_back(wxSize(full.x - (full.x - 640) * step / 4, full.y - (full.y - 480) * step / 4));
    for (size_t i = sizes.size() - 1; i-- > 4;)
        sizes.push_back(sizes[i]);
    sizes.push_back(full);
    for (const char* state : {"imported", "stitched", "left", "top", "right", "bottom"})
    {
        if (state == std::string("stitched"))
        {
            frame->Stitch(false);
            viewstest::Flush();
            ASSERT_TRUE(frame->SetMode(PanoramaModePanorama, ChoiceKeep));
            frame->ShowComputedThumbnails();
        }
        else if (state != std::string("imported"))
        {
            ASSERT_NO_FATAL_FAILURE(StartWizardDockedAt(state));
        }
        Resize(full);
        m_complaints.Take();
        for (const wxSize& size : sizes)
        {
            Resize(size);
            EXPECT_EQ(Complaints(), "") << state << ", the window " << frame->GetSize().x << "x"
                                        << frame->GetSize().y;
        }
        frame->WizardDone();
        docktest::Pump();
    }
}
