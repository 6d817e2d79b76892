/*
 * Turns a text snapshot of a user interface, one tab-separated record per line, into a UiState and
 * answers questions about it. Read fills the lists and the single facts such as focus, and the
 * lookups then scan those lists in file order and give the first match, or null. Widgets form a
 * flat list in which depth and order carry the tree, so subtree and parent searches rely on that
 * order staying as read. Pointers returned point into the state's own lists and hold only while
 * that state lives unchanged.
 */
#include "ui_state.h"

#include <fstream>
#include <sstream>

namespace journey
{
namespace
{
// A line's tab-separated fields, with the probe's escapes undone.
std::vector<std::string> Fields(const std::string& line)
{
    // Starting with one empty field keeps back() valid and gives an empty line one field, so Read
    // can look at f[0] unchecked.
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i)
    {
        const char c = line[i];
        if (c == '\t')
            fields.emplace_back();
        else if (c == '\\' && i + 1 < line.size())
        {
            // Steps past the escaped character, so an escaped tab lands inside the field while a
            // raw one splits it. An escaped backslash yields one backslash; a lone one ending the
            // line is kept.
            const char next = line[++i];
            fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        }
        else
            fields.back() += c;
    }
    return fields;
}

bool StartsWith(const std::string& text, const std::string& start)
{
    // compare clips the count to the text's length, so a shorter text is unequal, and an empty
    // start matches everything.
    return text.compare(0, start.size(), start) == 0;
}
}  // namespace

UiState UiState::Read(const std::string& path)
{
    UiState state;
    std::ifstream in(path);
    std::ostringstream whole;
    whole << in.rdbuf();
    state.text = whole.str();
    std::istringstream lines(state.text);
    std::string line;
    while (std::getline(lines, line))
    {
        const std::vector<std::string> f = Fields(line);
        // Each record's field count is tested before its fields are read, so short or unknown
        // lines are skipped. Numeric fields must hold numbers, as std::stoi throws otherwise.
        if (f[0] == "focus" && f.size() >= 3)
        {
            state.focusClass = f[1];
            state.focusLabel = f[2];
        }
        else if (f[0] == "window" && f.size() >= 11)
        {
            UiWidget w;
            w.depth = std::stoi(f[1]);
            w.cls = f[2];
            w.id = std::stoi(f[3]);
            w.enabled = f[4] == "1";
            w.rect = {std::stoi(f[5]), std::stoi(f[6]), std::stoi(f[7]), std::stoi(f[8])};
            w.label = f[9];
            w.value = f[10];
            if (f.size() >= 13)
            {
                w.image = f[11];
                w.current = f[12] == "current";
            }
            // The size before push_back is this widget's own index. Depths 0, 1, 2, 0, 1 give tops
            // 0, 0, 0, 3, 3; the first window record must therefore have depth 0.
            w.top = w.depth == 0 ? static_cast<int>(state.widgets.size()) : state.widgets.back().top;
            state.widgets.push_back(w);
        }
        else if (f[0] == "menu" && f.size() >= 7)
            state.menus.push_back({f[1] == "1", f[2] == "1", f[3] == "submenu", std::stoi(f[4]), f[5], f[6]});
        else if (f[0] == "chooser" && f.size() >= 3)
            state.choosers.emplace_back(f[1], f[2]);
        else if (f[0] == "presses" && f.size() >= 2)
            state.presses = std::stoi(f[1]);
        else if (f[0] == "capture" && f.size() >= 3)
        {
            state.captureClass = f[1];
            state.captureId = std::stoi(f[2]);
        }
        else if (f[0] == "wheels" && f.size() >= 2)
            state.wheels = std::stoi(f[1]);
        else if (f[0] == "modalloop" && f.size() >= 6 && f[3] == "1")
        {
            // Later active records overwrite earlier ones, so the last in the file stands.
            state.topModalSerial = std::stoi(f[1]);
            state.topModalClass = f[2];
            state.topModalTitle = f[5];
        }
        else if (f[0] == "lastpress" && f.size() >= 3)
        {
            state.pressClass = f[1];
            state.pressId = std::stoi(f[2]);
        }
        else if (f[0] == "menus" && f.size() >= 3)
        {
            state.menuOpens = std::stoi(f[1]);
            state.menuCloses = std::stoi(f[2]);
        }
        else if (f[0] == "highlight" && f.size() >= 3)
        {
            state.highlights = std::stoi(f[1]);
            state.highlighted = std::stoi(f[2]);
        }
    }
    return state;
}

// The index comes from the address, so the widget must be an element of this state's list, not a
// copy.
bool UiState::PressReached(const UiWidget& widget, const std::string& cls, int id) const
{
    const auto pressed = [&](const UiWidget& w) { return w.cls == cls && w.id == id; };
    const size_t index = static_cast<size_t>(&widget - widgets.data());
    if (widget.cls == "tool" || widget.cls == "thumb")
    {
        // For a tool or thumb the press is matched against its parent: the nearest earlier widget
        // of lesser depth.
        for (size_t i = index; i-- > 0;)
            if (widgets[i].depth < widget.depth)
                return pressed(widgets[i]);
        return false;
    }
    // Other widgets match by themselves or by a descendant. With depths 1, 2, 2, 1 a search from
    // the first covers three entries and stops at the fourth.
    for (size_t i = index; i < widgets.size() && (i == index || widgets[i].depth > widget.depth); ++i)
        if (pressed(widgets[i]))
            return true;
    return false;
}

const UiWidget* UiState::Window(const std::string& title) const
{
    for (const UiWidget& w : widgets)
        if (w.depth == 0 && StartsWith(w.label, title))
            return &w;
    return nullptr;
}

const std::string* UiState::ChooserLocation(const std::string& title) const
{
    for (const auto& chooser : choosers)
        if (StartsWith(chooser.first, title))
            return &chooser.second;
    return nullptr;
}

const UiWidget* UiState::First(const std::function<bool(const UiWidget&)>& matches, const std::string& within) const
{
    // Top-level windows are left out, and `within` is the start of the owning window's title, with
    // empty meaning any window.
    for (const UiWidget& w : widgets)
        if (w.depth > 0 && matches(w) && (within.empty() || StartsWith(widgets[w.top].label, within)))
            return &w;
    return nullptr;
}

const UiWidget* UiState::Find(const std::string& label, const std::string& within) const
{
    return First([&](const UiWidget& w) { return w.label == label; }, within);
}

const UiWidget* UiState::FindIn(const std::string& label, const UiWidget& window) const
{
    // Comparing indices rather than titles keeps apart two windows of the same title.
    const int top = static_cast<int>(&window - widgets.data());
    for (const UiWidget& w : widgets)
        if (w.top == top && w.depth > 0 && w.label == label)
            return &w;
    return nullptr;
}

const UiWidget* UiState::FindHolding(const std::string& part, const std::string& within) const
{
    return First([&](const UiWidget& w) { return w.label.find(part) != std::string::npos; }, within);
}

const UiWidget* UiState::FindId(int id, const std::string& within) const
{
    return First([&](const UiWidget& w) { return w.id == id; }, within);
}

const UiWidget* UiState::Thumbnail(const std::string& type, int nth) const
{
    int seen = 0;
    // The count advances only for thumbs of the wanted type, as && stops earlier otherwise. With
    // nth 1 the first gives 0 == 1, the second 1 == 1.
    return First([&](const UiWidget& w) { return w.cls == "thumb" && w.label == type && seen++ == nth; }, {});
}

const UiWidget* UiState::TopModal() const
{
    // Modal dialogs nest: the one opened last takes the input.
    const UiWidget* modal = nullptr;
    // No early exit: a later modal window replaces an earlier one.
    for (const UiWidget& w : widgets)
        if (w.depth == 0 && w.value == "modal")
            modal = &w;
    return modal;
}

bool UiState::Blocked(const UiWidget& widget) const
{
    const UiWidget* modal = TopModal();
    const UiWidget& window = widgets[widget.top];
    // Either source is enough to block: a modal window other than the widget's own, or a recorded
    // modal loop, serial not 0, whose class or title differs from that window's.
    return (modal && modal != &window) ||
           (topModalSerial != 0 && (topModalClass != window.cls || topModalTitle != window.label));
}

const UiWidget* UiState::OfClass(const std::string& cls) const
{
    // Unlike First, this also considers top-level windows.
    for (const UiWidget& w : widgets)
        if (w.cls == cls)
            return &w;
    return nullptr;
}

const UiMenuItem* UiState::Menu(const std::string& path) const
{
    for (const UiMenuItem& m : menus)
        if (m.path == path)
            return &m;
    return nullptr;
}

const UiMenuItem* UiState::MenuItem(int id) const
{
    for (const UiMenuItem& m : menus)
        if (m.id == id)
            return &m;
    return nullptr;
}
}  // namespace journey
