// A screen of its own for one journey: an X server of a chosen size with a window manager on it,
// as a user's desktop has, where the program's windows are stacked and placed by the manager.
// A fixture lists it as a base before `Journey`, so the journey's display connection and the
// program it starts use this screen, as `SmallScreenJourney` does.
#pragma once

#include "journey.h"
#include "support/app/octest_program.h"

#include <memory>
#include <string>

namespace journey
{
class ManagedScreen
{
protected:
    ManagedScreen(int width, int height);
    ~ManagedScreen();

    // Whether the server and its window manager are up.
    bool ScreenReady() const { return m_ready; }

private:
    std::string m_folder;
    std::string m_previousDisplay;
    bool m_hadDisplay = false;
    bool m_ready = false;
    std::unique_ptr<octest::Program> m_server;
    std::unique_ptr<octest::Program> m_manager;
};

// A journey on the smallest screen the program is made for, 800x600.
class SmallScreenJourney : public ManagedScreen, public Journey
{
protected:
    SmallScreenJourney() : ManagedScreen(800, 600) {}

    void SetUp() override
    {
        ASSERT_TRUE(ScreenReady()) << "no X server with a window manager";
        Journey::SetUp();
    }
};
}  // namespace journey
