#include "managed_screen.h"

#include "support/octest.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace journey
{
namespace
{
using Clock = std::chrono::steady_clock;

const int kStartSeconds = 60;

bool Before(Clock::time_point deadline)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return Clock::now() < deadline;
}

// The display number the server writes once it takes connections; empty until then.
std::string DisplayNumber(const std::string& path)
{
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !text.empty() && text.back() == '\n' ? text.substr(0, text.size() - 1) : std::string();
}

// Whether a window manager that follows the desktop conventions has taken the screen.
bool ManagerRuns(const std::string& display)
{
    ::Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False);
    const bool found = XGetWindowProperty(connection, DefaultRootWindow(connection), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == Success &&
                       data && count == 1;
    if (data)
        XFree(data);
    XCloseDisplay(connection);
    return found;
}
}  // namespace

ManagedScreen::ManagedScreen(int width, int height) : m_folder(octest::MakeTempDir("screen"))
{
    const std::string numberFile = m_folder + "/display";
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Without -noreset the server starts afresh whenever its last client leaves: the check below
    // that the manager runs can be that client, and a manager connecting meanwhile is refused.
    m_server = std::make_unique<octest::Program>(
        std::vector<std::string>{"/bin/sh", "-c",
                                 "exec Xvfb -displayfd 3 -screen 0 " + size + " -nolisten tcp -noreset 3>'" +
                                     numberFile + "'"},
        std::map<std::string, std::string>{});
    const auto deadline = Clock::now() + std::chrono::seconds(kStartSeconds);
    std::string number;
    while ((number = DisplayNumber(numberFile)).empty() && Before(deadline))
    {
    }
    if (number.empty())
        return;
    const std::string display = ":" + number;
    const auto startManager = [&] {
        m_manager = std::make_unique<octest::Program>(
            std::vector<std::string>{"/bin/sh", "-c", "exec openbox --sm-disable"},
            std::map<std::string, std::string>{{"DISPLAY", display}});
    };
    startManager();
    while (!ManagerRuns(display) && Before(deadline))
    {
        // A manager that could not reach the server on a busy machine has ended: it goes again.
        if (m_manager->Wait(0) >= 0)
            startManager();
    }
    m_ready = ManagerRuns(display);
    const char* previous = std::getenv("DISPLAY");
    m_hadDisplay = previous != nullptr;
    m_previousDisplay = previous ? previous : "";
    setenv("DISPLAY", display.c_str(), 1);
}

ManagedScreen::~ManagedScreen()
{
    m_manager.reset();
    m_server.reset();
    if (m_hadDisplay)
        setenv("DISPLAY", m_previousDisplay.c_str(), 1);
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}
}  // namespace journey
