// The wizard floating in a window of its own, on the small screen under a window manager: the
// caption strip of that window shows the wizard's name and a close button, as the user sees them
// on the screen.
#include "commands_fixture.h"
#include "dock_fixture.h"
#include "small_screen.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "wizard/ocWizard.h"

#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

#include <set>

namespace
{
// The different colours of a rectangle of the screen.
size_t Colours(const wxRect& rect)
{
    wxBitmap shot(rect.GetSize());
    {
        wxMemoryDC memory(shot);
        wxScreenDC screen;
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    const wxImage image = shot.ConvertToImage();
    std::set<unsigned long> colours;
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x)
            colours.insert((static_cast<unsigned long>(image.GetRed(x, y)) << 16) | (image.GetGreen(x, y) << 8) |
                           image.GetBlue(x, y));
    return colours.size();
}

class SmallScreenWizard : public frametest::CommandFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frametest::WindowManagerRuns()) << "no window manager on the test's screen";
        CommandFixture::SetUp();
    }
    void TearDown() override
    {
        frame->WizardDone();
        CommandFixture::TearDown();
        wxConfigBase::Get()->DeleteGroup(wxS("/Settings/Wizard bar"));
    }
};
}  // namespace

TEST_F(SmallScreenWizard, TheFloatingWizardsCaptionShowsItsNameAndACloseButton)
{
    wxConfigBase::Get()->Write(wxS("/Settings/Wizard bar/docked"), false);
    frame->DoFileNewWizard(nullptr, nullptr, ocID_WIZARD_IMPORT);
    ASSERT_TRUE(frame->m_Wizard);
    wxTopLevelWindow* floating = dynamic_cast<wxTopLevelWindow*>(frame->m_Manager.GetPane(frame->m_Wizard).frame);
    ASSERT_TRUE(floating);
    ASSERT_TRUE(frametest::ShownAndAtRest(floating));
    docktest::Pump();

    // The strip between the window's top and its client area: the name at its left, the close
    // button at its right end.
    const wxRect outer = floating->GetScreenRect();
    const int strip = floating->ClientToScreen(wxPoint(0, 0)).y - outer.y;
    ASSERT_GT(strip, 8) << "no caption strip";
    EXPECT_GT(Colours(wxRect(outer.x + 4, outer.y + 2, outer.width / 2, strip - 4)), 2u) << "no name in the caption";
    EXPECT_GT(Colours(wxRect(outer.GetRight() - strip, outer.y + 2, strip - 4, strip - 4)), 2u)
        << "no close button in the caption";
}
