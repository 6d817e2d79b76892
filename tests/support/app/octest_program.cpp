/*
 * Starts a program as a child process and drives its windows over a separate X connection. Program
 * sends the child's standard error to a temporary file and holds a process descriptor, which
 * Display polls together with the X socket so that a wait can end as soon as the program does.
 * Windows are found by walking the root's children, looking through window manager frames for the
 * clients, and matching process id, type and title. The connection has to be open before windows
 * are queried or moved.
 */
#include "support/app/octest_program.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace octest
{
namespace
{
using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The result is not negative, because poll takes a negative timeout as no limit at all; a
    // passed deadline gives 0, which just checks.
    return left > 0 ? static_cast<int>(left) : 0;
}

// A CARDINAL or ATOM property of one 32-bit value; false when the window lacks it.
bool LongProperty(::Display* display, Window window, const char* name, Atom type, unsigned long* value)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &format, &count, &after, &data) !=
            Success ||
        !data)
        return false;
    // Xlib hands 32-bit items over as an array of long, even where long has 64 bits, hence the
    // cast to unsigned long below.
    const bool found = actualType == type && format == 32 && count == 1;
    if (found)
        *value = *reinterpret_cast<unsigned long*>(data);
    XFree(data);
    return found;
}
// A text property of a window; empty when the window lacks it.
std::string TextProperty(::Display* display, Window window, const char* name, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    std::string text;
    // The length counts 4-byte units, so up to 4096 bytes are read and a longer text is cut.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data)
    {
        text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return text;
}
}  // namespace

Program::Program(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                 const std::string& folder)
{
    char pattern[] = "/tmp/octest-errors-XXXXXX";
    // mkstemp replaces the X characters in place, so pattern holds the real path afterwards.
    const int errors = mkstemp(pattern);
    m_errorsPath = pattern;
    const pid_t test = getpid();
    m_pid = fork();
    if (m_pid == 0)
    {
        // The program goes with the test that drives it: a test that dies (a sanitizer's report,
        // a crash) would otherwise leave it holding the test's output, and ctest waiting on that
        // to its time limit.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no signal would follow; the changed parent
        // id reveals that case. This is why the test's id is taken before the fork.
        if (getppid() != test)
            _exit(127);
        for (const auto& e : env)
            setenv(e.first.c_str(), e.second.c_str(), 1);
        if (errors >= 0)
            dup2(errors, 2);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(127);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // There is no PATH search, and a relative path is resolved in the folder entered above.
        // The call returns only on failure, and _exit then ends the child without running the
        // test's exit handlers or flushing its copied buffers.
        execv(args[0], args.data());
        _exit(127);
    }
    if (errors >= 0)
        close(errors);
    if (m_pid > 0)
        m_pidfd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
}

Program::~Program()
{
    // A status of -2 means the child has not been reaped here, so its id cannot have passed to
    // another process and the kill reaches the right one.
    if (m_pid > 0 && m_status == -2)
    {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_pidfd >= 0)
        close(m_pidfd);
    unlink(m_errorsPath.c_str());
}

// A timeout leaves the status at -2, so a later call can wait again. Once the child is reaped its
// result is kept, and further calls return it at once, including the -1 stored for an end by
// signal.
int Program::Wait(int seconds)
{
    if (m_status != -2)
        return m_status;
    pollfd ended = {m_pidfd, POLLIN, 0};
    if (m_pid <= 0 || m_pidfd < 0 || poll(&ended, 1, seconds * 1000) != 1)
        return -1;
    int status = 0;
    if (waitpid(m_pid, &status, 0) != m_pid)
        return -1;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m_status;
}

std::string Program::Errors() const
{
    std::ifstream in(m_errorsPath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Display::Display() :
    m_display(XOpenDisplay(nullptr))
{
    // This makes the server report top-level windows as they are mapped, on which the wait loops
    // depend.
    if (m_display)
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
}

Display::~Display()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool Display::BelongsTo(unsigned long window, pid_t pid)
{
    unsigned long owner = 0;
    return LongProperty(m_display, window, "_NET_WM_PID", XA_CARDINAL, &owner) &&
           owner == static_cast<unsigned long>(pid);
}

bool Display::IsMainWindow(unsigned long window)
{
    unsigned long type = 0;
    // A window without the property counts as a main window.
    if (!LongProperty(m_display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM, &type))
        return true;
    return type == XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_NORMAL", False);
}

bool Display::IsTitled(unsigned long window, pid_t pid, const std::string& title)
{
    XWindowAttributes attributes;
    // Searching backwards from position 0 tests for a prefix only: "Save" matches "Save as" but
    // not "Auto Save", and an empty title matches any window of the process.
    return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable &&
           BelongsTo(window, pid) && Title(window).rfind(title, 0) == 0;
}

std::string Display::Title(unsigned long window)
{
    return TextProperty(m_display, window, "_NET_WM_NAME", XInternAtom(m_display, "UTF8_STRING", False));
}

std::string Display::Role(unsigned long window)
{
    return TextProperty(m_display, window, "WM_WINDOW_ROLE", XA_STRING);
}

bool Display::WaitForEvent(Program& program, int milliseconds)
{
    // Events may already sit in Xlib's queue, where polling the socket would not show them.
    // XPending also flushes requests that are still buffered.
    if (XPending(m_display))
        return true;
    pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {program.ExitDescriptor(), POLLIN, 0}};
    // The end of the program wins over an X event that arrives with it.
    return poll(fds, 2, milliseconds) > 0 && !(fds[1].revents & POLLIN);
}

unsigned long Display::WaitForMainWindow(Program& program, const std::string& title, int seconds)
{
    if (!m_display)
        return 0;
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    auto matches = [&](Window window) { return IsTitled(window, program.Pid(), title) && IsMainWindow(window); };
    // Windows mapped before the wait began.
    for (unsigned long window : TopLevels())
        if (matches(window))
            return window;
    while (WaitForEvent(program, MillisecondsLeft(deadline)))
    {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == MapNotify && matches(ClientOf(event.xmap.window)))
            return ClientOf(event.xmap.window);
        // A title set after the window appeared counts too.
        if (event.type == PropertyNotify && matches(event.xproperty.window))
            return event.xproperty.window;
        // The selection on the root does not report property changes of its children, so they are
        // requested for the new window itself.
        if (event.type == MapNotify)
            XSelectInput(m_display, event.xmap.window, PropertyChangeMask);
    }
    return 0;
}

std::vector<unsigned long> Display::Children(unsigned long window)
{
    std::vector<unsigned long> windows;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!m_display || !XQueryTree(m_display, window, &root, &parent, &children, &count))
        return windows;
    windows.assign(children, children + count);
    XFree(children);
    return windows;
}

unsigned long Display::ClientOf(unsigned long window)
{
    XWindowAttributes attributes;
    // Override-redirect windows, such as menus, bypass the window manager and get no frame, so
    // there is no client to look for.
    if (XGetWindowAttributes(m_display, window, &attributes) && attributes.override_redirect)
        return window;
    const Atom state = XInternAtom(m_display, "WM_STATE", False);
    std::vector<unsigned long> pending = {window};
    while (!pending.empty())
    {
        const unsigned long candidate = pending.back();
        pending.pop_back();
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A window manager sets WM_STATE on the windows it manages. A length of 0 fetches no
        // content; the returned type alone tells whether the property exists.
        if (XGetWindowProperty(m_display, candidate, state, 0, 0, False, AnyPropertyType, &type, &format, &count,
                               &after, &data) == Success &&
            data)
            XFree(data);
        if (type != None)
            return candidate;
        for (unsigned long child : Children(candidate))
            pending.push_back(child);
    }
    // Unmanaged: no window manager runs, or it has not taken the window yet.
    return window;
}

std::vector<unsigned long> Display::TopLevels()
{
    // A window manager puts each client window into a frame of its own: the frames stand in the
    // root's stacking order, the clients inside them carry the titles and owners.
    std::vector<unsigned long> windows;
    for (unsigned long window : Children(DefaultRootWindow(m_display)))
        windows.push_back(ClientOf(window));
    return windows;
}

std::vector<unsigned long> Display::ManagedStacking()
{
    std::vector<unsigned long> windows;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(m_display, "_NET_CLIENT_LIST_STACKING", False);
    if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), property, 0, 4096, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) != Success ||
        !data)
        return windows;
    if (type == XA_WINDOW && format == 32)
    {
        const unsigned long* ids = reinterpret_cast<unsigned long*>(data);
        windows.assign(ids, ids + count);
    }
    XFree(data);
    return windows;
}

std::vector<unsigned long> Display::WindowsTitled(Program& program, const std::string& title)
{
    std::vector<unsigned long> found;
    for (unsigned long window : TopLevels())
        if (IsTitled(window, program.Pid(), title))
            found.push_back(window);
    return found;
}

unsigned long Display::TopLevelAt(int x, int y)
{
    // The server lists the root's children from the bottom of the stack to the top.
    unsigned long top = 0;
    // Each match replaces the one below it, so the last one is the topmost. Edges are half open: a
    // window at x 10 with width 100 covers 10 to 109.
    for (unsigned long window : TopLevels())
    {
        XWindowAttributes a;
        const WindowRect r = Geometry(window);
        if (XGetWindowAttributes(m_display, window, &a) && a.map_state == IsViewable && x >= r.x &&
            x < r.x + r.width && y >= r.y && y < r.y + r.height)
            top = window;
    }
    return top;
}

// The window must be viewable, or the server answers the focus request with an error.
void Display::Activate(unsigned long window)
{
    // No raise: without a window manager to keep dialogs above their parents, raising a main
    // window could bury a dialog that opened a moment before.
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    XSync(m_display, False);
}

void Display::Raise(unsigned long window)
{
    XRaiseWindow(m_display, window);
    XSync(m_display, False);
}

// Sends a message that the program itself acts on: it may ask a question first or stay open. The
// window is not destroyed from here.
void Display::Close(unsigned long window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
}

int Display::CloseUntilExit(Program& program, unsigned long window, int seconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    Close(window);
    while (WaitForEvent(program, MillisecondsLeft(deadline)))
    {
        XEvent event;
        XNextEvent(m_display, &event);
        // A question the program asks on its way out is answered by closing it.
        if (event.type == MapNotify && BelongsTo(event.xmap.window, program.Pid()))
            Close(event.xmap.window);
    }
    // Reached when the program ended or the time ran out. One second is added to the truncated
    // remainder, so 2500 ms left becomes 3 and 0 becomes 1, which leaves a moment to collect the
    // status.
    return program.Wait(MillisecondsLeft(deadline) / 1000 + 1);
}

WindowRect Display::Geometry(unsigned long window)
{
    XWindowAttributes attributes;
    WindowRect rect;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the origin is translated to root coordinates. On failure width and height stay 0,
    // and no point counts as inside the rectangle.
    if (!XGetWindowAttributes(m_display, window, &attributes) ||
        !XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &rect.x, &rect.y, &child))
        return rect;
    rect.width = attributes.width;
    rect.height = attributes.height;
    return rect;
}

WindowRect Display::Screen()
{
    return Geometry(DefaultRootWindow(m_display));
}

void Display::MoveResize(unsigned long window, const WindowRect& rect)
{
    // Under a window manager this is a request that it may change, and XFlush does not wait for
    // the result.
    XMoveResizeWindow(m_display, window, rect.x, rect.y, static_cast<unsigned>(rect.width),
                      static_cast<unsigned>(rect.height));
    XFlush(m_display);
}
}  // namespace octest
