// Menus described as tables: one table per menu gives each item's id, kind and catalog texts, so
// that the same table builds the menu and translates it again when the language changes.
#pragma once

#include <wx/menuitem.h>

class wxMenu;
class wxMenuBar;
class wxString;

struct ocMenuEntry
{
    enum Flags
    {
        // Built, but left alone by a language change.
        BuildOnly = 1,
        // Built with a placeholder label; its real label comes from `relabel` with the hotkeys
        // after the tab shown in brackets.
        Hotkey = 2,
    };

    int id;                       // wxID_SEPARATOR for a separator; 0 ends a table
    wxItemKind kind;
    const char* label;            // catalog key
    const char* help;             // catalog key; null: the label is the help text
    const ocMenuEntry* submenu;   // the submenu's table, or null
    const char* relabel = nullptr;  // catalog key of the label after a language change, if other
    unsigned flags = 0;
};

namespace ocMenuTable
{
// A new menu with the table's items in their translated texts.
wxMenu* Build(const ocMenuEntry* entries);
// Sets the translated label and help text of every item of the table found on the bar or in the
// menu (submenus get their label only); with `only`, of the entries that carry one of its flags.
void Relabel(wxMenuBar* bar, const ocMenuEntry* entries, unsigned only = 0);
void Relabel(wxMenu* menu, const ocMenuEntry* entries);
// The translation of a catalog key.
wxString Translate(const char* key);
// The translation of a label whose hotkeys follow a tab ("&Drag mode\td"), shown in brackets
// instead ("&Drag mode [d]"); the hotkeys never become accelerators.
wxString HotkeyLabel(const char* key);
}  // namespace ocMenuTable
