// What the program reports it shows, read from the file its window probe keeps (OCULITH_UI_PROBE):
// widgets with their class, id, enabled state, screen rectangle, label and value, the keyboard
// focus, and the menu items of its main frames.
#pragma once

#include "support/app/octest_program.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace journey
{
struct UiWidget
{
    int depth = 0;  // 0 for a top-level window
    std::string cls;
    int id = 0;
    bool enabled = false;
    octest::WindowRect rect;
    std::string label;  // a top-level window's title; mnemonics removed
    std::string value;  // text fields, the selected item of choices and lists; "1"/"0" for check
                        // and radio buttons; "modal"
    int top = -1;       // index in `widgets` of the top-level window it belongs to
    // A thumbnail's image: a name that stays the image's while the program runs, and whether it is
    // the document's current image.
    std::string image;
    bool current = false;
};

struct UiMenuItem
{
    bool enabled = false;
    bool checked = false;
    bool submenu = false;
    int id = 0;
    std::string path;  // "File>Import images..."
    std::string accelerator;
};

struct UiState
{
    // The probe file as read, to tell whether anything changed.
    std::string text;
    std::string focusClass, focusLabel;
    // Menu items selected so far in open menus, and the id of the last (-1: none).
    int highlights = 0;
    int highlighted = -1;
    // Left-button presses that reached a window of the program so far, and the class and id of
    // the window the last one reached.
    int presses = 0;
    std::string pressClass;
    int pressId = 0;
    // The class and id of the window that holds the mouse capture; empty when none does.
    std::string captureClass;
    int captureId = 0;
    // Turns of the mouse wheel that reached a window of the program so far.
    int wheels = 0;
    // The place in the count of modal loops begun of the innermost one still running (0: none),
    // which tells a dialog that closes slowly from the next one shown in its place, and the class
    // and title of its dialog: the toolkit's file dialogs are no windows the probe describes.
    int topModalSerial = 0;
    std::string topModalClass, topModalTitle;
    // Menus opened and closed so far.
    int menuOpens = 0, menuCloses = 0;
    std::vector<UiWidget> widgets;
    std::vector<UiMenuItem> menus;
    // Each open file dialog's title and the text in its location field.
    std::vector<std::pair<std::string, std::string>> choosers;

    // The contents of a probe file; empty when there is none yet.
    static UiState Read(const std::string& path);

    // The top-level window whose title begins with `title`; null when none is shown.
    const UiWidget* Window(const std::string& title) const;
    // The first widget labelled exactly `label`, inside the top-level window titled beginning with
    // `within` when that is not empty; null when none is shown.
    const UiWidget* Find(const std::string& label, const std::string& within = {}) const;
    // The first widget labelled exactly `label` inside `window`, one of this state's top-level
    // windows: dialogs of one title (tips, message boxes) stack, and only the top one takes input.
    const UiWidget* FindIn(const std::string& label, const UiWidget& window) const;
    // The text in the location field of the file dialog titled beginning with `title`; null
    // when no such dialog is open.
    const std::string* ChooserLocation(const std::string& title) const;
    // The modal dialog that takes the user's input now (the one opened last); null when none.
    const UiWidget* TopModal() const;
    // Whether a modal dialog other than the one `widget` is in keeps the user's clicks from it.
    bool Blocked(const UiWidget& widget) const;
    // The first widget whose label holds `part`, as Find does for whole labels.
    const UiWidget* FindHolding(const std::string& part, const std::string& within = {}) const;
    // The first widget with the window id `id`, as Find does for labels.
    const UiWidget* FindId(int id, const std::string& within = {}) const;
    // The `nth` (from 0) thumbnail shown of an image of type `type` ("imported", "stitched").
    const UiWidget* Thumbnail(const std::string& type, int nth) const;
    // Whether a press that reached the window of class `cls` and id `id` reached `widget` (one of
    // this state's) or one inside it, rather than another window: the widget may move from under
    // the pointer as its window is laid out again after the program last told where it was, when
    // the window manager sizes it, say. Tools and thumbnails are painted by the window that holds
    // them, which takes their presses.
    bool PressReached(const UiWidget& widget, const std::string& cls, int id) const;
    // The first widget of class `cls`; null when none is shown.
    const UiWidget* OfClass(const std::string& cls) const;
    const UiMenuItem* Menu(const std::string& path) const;
    const UiMenuItem* MenuItem(int id) const;

private:
    const UiWidget* First(const std::function<bool(const UiWidget&)>& matches, const std::string& within) const;
};
}  // namespace journey
