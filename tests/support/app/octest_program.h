// Runs the program itself in the background and acts on its windows the way a user and a window
// manager would, through the test's own connection to the X display. Waits are for events (a
// window mapped, the program ended), each with a generous limit so that a broken program fails
// the test instead of hanging it.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <sys/types.h>

struct _XDisplay;

namespace octest
{
class Program
{
public:
    // Starts `argv` (no shell) with `env` added to the environment, in the folder `folder` (the
    // test's own when empty); standard error is kept.
    Program(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::string& folder = {});
    // Kills the program when it still runs.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t Pid() const { return m_pid; }
    // A descriptor that becomes readable when the program ends.
    int ExitDescriptor() const { return m_pidfd; }
    // The exit status once the program ended within `seconds`; -1 when it did not, or ended by a
    // signal.
    int Wait(int seconds);
    std::string Errors() const;

private:
    pid_t m_pid = -1;
    int m_pidfd = -1;
    int m_status = -2;
    std::string m_errorsPath;
};

struct WindowRect
{
    int x = 0, y = 0, width = 0, height = 0;

    bool operator==(const WindowRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

inline void PrintTo(const WindowRect& r, std::ostream* os)
{
    *os << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
}

// Pixels of a screen rectangle, three bytes (red, green, blue) each, row after row.
struct ScreenPixels
{
    WindowRect rect;
    std::vector<unsigned char> rgb;

    // The standard deviation of the grey values: near 0 for a flat area.
    double Spread() const;
};

class Display
{
public:
    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool IsOpen() const { return m_display != nullptr; }
    // The first mapped main window (a top-level window that is not a dialog) of `program` whose
    // title begins with `title`; 0 when the program ends or `seconds` pass first.
    unsigned long WaitForMainWindow(Program& program, const std::string& title, int seconds);
    // Asks a window to close, as a window manager's close button does.
    void Close(unsigned long window);
    // Closes `window`, then every window of the program that appears, until the program ends;
    // its exit status (-1 when it did not end within `seconds`).
    int CloseUntilExit(Program& program, unsigned long window, int seconds);
    WindowRect Geometry(unsigned long window);
    // The whole screen.
    WindowRect Screen();
    void MoveResize(unsigned long window, const WindowRect& rect);
    std::string Title(unsigned long window);
    // The role a toolkit gives its own windows ("GtkFileChooserDialog"); empty when none.
    std::string Role(unsigned long window);

    // The viewable top-level windows of `program` whose title begins with `title`.
    std::vector<unsigned long> WindowsTitled(Program& program, const std::string& title);
    // The viewable top-level window on top at a screen point; 0 for none.
    unsigned long TopLevelAt(int x, int y);
    // Gives `window` the keyboard, as a window manager does for a new window.
    void Activate(unsigned long window);
    // Puts `window` above the others, as a window manager does for a window the user clicks.
    void Raise(unsigned long window);
    // The windows a window manager manages, from the bottom of its stack to the top (its
    // _NET_CLIENT_LIST_STACKING); empty without one.
    std::vector<unsigned long> ManagedStacking();

    // Input through the XTest extension (octest_input.cpp, which needs libXtst): false from
    // HasInput when the display lacks the extension.
    bool HasInput();
    void MovePointer(int x, int y);
    void Click(int x, int y, int button = 1);
    // A left click with a modifier ("shift", "ctrl") held down.
    void ClickWith(const std::string& modifier, int x, int y);
    void DoubleClick(int x, int y);
    // Presses the left button at the first point, moves to the second in a few steps and releases
    // it there, as a user drags.
    void Drag(int fromX, int fromY, int toX, int toY);
    // A key with modifiers, as "ctrl+s", "alt+f", "Return", "shift+Tab" or "Delete": the last
    // part is an X key name or a single character.
    void Key(const std::string& combination);
    // Types printable ASCII text, with Shift where the keyboard map needs it.
    void Type(const std::string& text);
    ScreenPixels Grab(const WindowRect& rect);
    // The whole screen as a binary PPM file; false when it could not be written.
    bool Screenshot(const std::string& path);
    // The last inputs sent, one a line, oldest first, each with its time and, for a click, the
    // window on top where it went: what a failed journey did just before it failed.
    std::string RecentInputs() const;

private:
    void Note(const std::string& input);
    // The top-level windows from the bottom of the stack to the top: the root's children, or the
    // client windows inside them when a window manager frames them.
    std::vector<unsigned long> TopLevels();
    std::vector<unsigned long> Children(unsigned long window);
    // The client window inside a window manager's frame; the window itself when it is no frame.
    unsigned long ClientOf(unsigned long window);
    unsigned Keycode(unsigned long keysym, bool* shifted);
    void PressKey(unsigned long keysym, const std::vector<unsigned long>& modifiers);

    bool IsMainWindow(unsigned long window);
    bool BelongsTo(unsigned long window, pid_t pid);
    // Viewable, of process `pid`, and titled beginning with `title`.
    bool IsTitled(unsigned long window, pid_t pid, const std::string& title);
    // Waits for the next X event or the end of the program; false when neither came in time.
    bool WaitForEvent(Program& program, int milliseconds);

    ::_XDisplay* m_display = nullptr;
    std::chrono::steady_clock::time_point m_opened = std::chrono::steady_clock::now();
    std::deque<std::string> m_inputs;
};
}  // namespace octest
