// The display's input and pixels: key presses and pointer clicks that the X server treats as the
// user's own (XTest), and screen contents read back with XGetImage.
#include "support/app/octest_program.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <thread>

namespace octest
{
namespace
{
// Long enough for the toolkit to see a press and a release as two events, short enough to type
// a path quickly.
void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
}

unsigned long ModifierKeysym(const std::string& name)
{
    if (name == "ctrl")
        return XK_Control_L;
    if (name == "alt")
        return XK_Alt_L;
    if (name == "shift")
        return XK_Shift_L;
    if (name == "super")
        return XK_Super_L;
    return NoSymbol;
}

unsigned long CharacterKeysym(char c)
{
    // Control characters have no keysym equal to their code, so line feed and tab are mapped to
    // the keys that type them.
    if (c == '\n')
        return XK_Return;
    if (c == '\t')
        return XK_Tab;
    // Printable ASCII keysyms are the characters' own codes.
    return static_cast<unsigned char>(c);
}
}  // namespace

// Uses the mean of the squares minus the square of the mean, in one pass. Two pixels of grey 0 and
// 100 have mean 50 and mean square 5000, so the variance is 2500 and the result 50.
double ScreenPixels::Spread() const
{
    const size_t count = rgb.size() / 3;
    if (count == 0)
        return 0;
    double sum = 0, squares = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const double grey = (rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2]) / 3.0;
        sum += grey;
        squares += grey * grey;
    }
    const double mean = sum / count;
    // Rounding can bring the difference slightly below zero for a flat area, and the square root
    // would then be NaN.
    return std::sqrt(std::max(0.0, squares / count - mean * mean));
}

bool Display::HasInput()
{
    int event = 0, error = 0, major = 0, minor = 0;
    return m_display && XTestQueryExtension(m_display, &event, &error, &major, &minor);
}

void Display::MovePointer(int x, int y)
{
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    // XSync returns once the server has processed the motion, so the pause counts from then and
    // not from a buffered request.
    XSync(m_display, False);
    Pause();
}

void Display::Note(const std::string& input)
{
    constexpr size_t kKept = 20;
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_opened).count();
    std::ostringstream line;
    // Padding keeps the fraction right: 12045 ms is written as 12.045 s, not 12.45.
    line << ms / 1000 << "." << std::setfill('0') << std::setw(3) << ms % 1000 << " s: " << input;
    m_inputs.push_back(line.str());
    if (m_inputs.size() > kKept)
        m_inputs.pop_front();
}

std::string Display::RecentInputs() const
{
    std::string text;
    for (const std::string& input : m_inputs)
        text += input + "\n";
    return text;
}

void Display::Click(int x, int y, int button)
{
    // The title is read before the click, because the click may close the window or bring up
    // another.
    Note("button " + std::to_string(button) + " at " + std::to_string(x) + "," + std::to_string(y) + " on \"" +
         Title(TopLevelAt(x, y)) + "\"");
    MovePointer(x, y);
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), True, CurrentTime);
    XSync(m_display, False);
    Pause();
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), False, CurrentTime);
    XSync(m_display, False);
}

void Display::ClickWith(const std::string& modifier, int x, int y)
{
    const KeyCode held = XKeysymToKeycode(m_display, ModifierKeysym(modifier));
    XTestFakeKeyEvent(m_display, held, True, CurrentTime);
    Click(x, y);
    XTestFakeKeyEvent(m_display, held, False, CurrentTime);
    XSync(m_display, False);
    Pause();
}

void Display::DoubleClick(int x, int y)
{
    // Click does not pause after its release, so the two presses are about 30 ms apart plus server
    // time: one pause before the first release and one after the second pointer move.
    Click(x, y);
    Click(x, y);
}

void Display::Drag(int fromX, int fromY, int toX, int toY)
{
    Note("drag from " + std::to_string(fromX) + "," + std::to_string(fromY) + " to " + std::to_string(toX) + "," +
         std::to_string(toY));
    constexpr int kSteps = 8;
    MovePointer(fromX, fromY);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XSync(m_display, False);
    Pause();
    // The steps are spread evenly and the last one lands exactly on the target: from 100 to 180
    // the pointer visits 110, 120 and so on to 180.
    for (int i = 1; i <= kSteps; ++i)
        MovePointer(fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XSync(m_display, False);
    Pause();
}

unsigned Display::Keycode(unsigned long keysym, bool* shifted)
{
    // Code 0 means that no key produces the keysym. Shift is reported when the keysym is on the
    // second level of its key and not on the first: 'A' shares a key with 'a' on a usual layout,
    // so it sets shifted, while 'a' does not.
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    *shifted = code != 0 && XkbKeycodeToKeysym(m_display, code, 0, 0) != keysym &&
               XkbKeycodeToKeysym(m_display, code, 0, 1) == keysym;
    return code;
}

void Display::PressKey(unsigned long keysym, const std::vector<unsigned long>& modifiers)
{
    bool shifted = false;
    const unsigned code = Keycode(keysym, &shifted);
    if (code == 0)
        return;
    std::vector<unsigned> held;
    for (unsigned long modifier : modifiers)
    {
        bool unused = false;
        held.push_back(Keycode(modifier, &unused));
    }
    if (shifted)
        held.push_back(XKeysymToKeycode(m_display, XK_Shift_L));
    for (unsigned modifier : held)
        XTestFakeKeyEvent(m_display, modifier, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XSync(m_display, False);
    Pause();
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    // Modifiers go up after the key and in reverse order, so the key's own release still arrives
    // with them held.
    for (auto m = held.rbegin(); m != held.rend(); ++m)
        XTestFakeKeyEvent(m_display, *m, False, CurrentTime);
    XSync(m_display, False);
    Pause();
}

void Display::Key(const std::string& combination)
{
    Note("key " + combination);
    std::vector<unsigned long> modifiers;
    std::istringstream parts(combination);
    std::string part, last;
    // Each part is held back until the next one shows that it was a modifier: for "ctrl+s", "ctrl"
    // moves to the modifiers when "s" is read, and "s" stays as the key.
    while (std::getline(parts, part, '+'))
    {
        if (!last.empty())
            modifiers.push_back(ModifierKeysym(last));
        last = part;
    }
    const unsigned long keysym = last.size() == 1 ? CharacterKeysym(last[0]) : XStringToKeysym(last.c_str());
    PressKey(keysym, modifiers);
}

void Display::Type(const std::string& text)
{
    Note("type \"" + text + "\"");
    for (char c : text)
        PressKey(CharacterKeysym(c), {});
}

ScreenPixels Display::Grab(const WindowRect& rect)
{
    ScreenPixels pixels;
    pixels.rect = rect;
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), rect.x, rect.y,
                              static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height), AllPlanes,
                              ZPixmap);
    // A failed read leaves rgb empty while rect is set; Spread then gives 0.
    if (!image)
        return pixels;
    pixels.rgb.reserve(static_cast<size_t>(rect.width) * rect.height * 3);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x)
        {
            const unsigned long value = XGetPixel(image, x, y);
            // The shifts expect red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: a value
            // of 0x336699 gives the bytes 0x33, 0x66 and 0x99.
            pixels.rgb.push_back(static_cast<unsigned char>((value & image->red_mask) >> 16));
            pixels.rgb.push_back(static_cast<unsigned char>((value & image->green_mask) >> 8));
            pixels.rgb.push_back(static_cast<unsigned char>(value & image->blue_mask));
        }
    XDestroyImage(image);
    return pixels;
}

bool Display::Screenshot(const std::string& path)
{
    const ScreenPixels screen = Grab(Screen());
    std::ofstream out(path, std::ios::binary);
    // The rgb bytes already have the order a binary PPM wants, so they follow the header
    // unchanged.
    out << "P6\n" << screen.rect.width << " " << screen.rect.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(screen.rgb.data()), static_cast<std::streamsize>(screen.rgb.size()));
    return static_cast<bool>(out.flush());
}
}  // namespace octest
