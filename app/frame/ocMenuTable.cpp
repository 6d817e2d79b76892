/*
 * Builds wxWidgets menus from entry tables and later writes translated texts into them again. Both
 * walks go entry by entry until an id of 0 and recurse into submenu tables. Relabelling matches
 * items by id through a finder function, so one walk serves a menu bar as well as a single menu.
 * Nothing is kept between calls.
 */
#include "frame/ocMenuTable.h"

#include "frame/ocToolBar.h"

#include <wx/intl.h>
#include <wx/menu.h>

#include <functional>

namespace
{
wxString BuiltLabel(const ocMenuEntry& entry)
{
    return ocMenuTable::Translate(entry.label);
}

wxString RelabelledLabel(const ocMenuEntry& entry)
{
    // This branch reads `relabel` without falling back to `label`, so an entry with the Hotkey
    // flag needs a relabel key.
    if (entry.flags & ocMenuEntry::Hotkey)
        return ocMenuTable::HotkeyLabel(entry.relabel);
    return ocMenuTable::Translate(entry.relabel ? entry.relabel : entry.label);
}

wxString HelpText(const ocMenuEntry& entry)
{
    if (entry.submenu)
        return wxString();
    // A label read as help loses its mnemonic and its accelerator.
    return entry.help ? ocMenuTable::Translate(entry.help) : ocToolBar::PlainLabel(BuiltLabel(entry));
}

typedef std::function<wxMenuItem*(int)> FindItem;

void RelabelWith(const ocMenuEntry* entries, const FindItem& find, unsigned only)
{
    for (const ocMenuEntry* entry = entries; entry->id; ++entry)
    {
        // Submenus are walked before the tests below, so children are still relabelled when their
        // parent is BuildOnly or filtered out by `only`.
        if (entry->submenu)
            RelabelWith(entry->submenu, find, only);
        if (entry->id == wxID_SEPARATOR || (entry->flags & ocMenuEntry::BuildOnly) ||
            (only && !(entry->flags & only)))
            continue;
        wxMenuItem* item = find(entry->id);
        if (!item)
            continue;
        item->SetItemLabel(RelabelledLabel(*entry));
        if (!entry->submenu)
            item->SetHelp(HelpText(*entry));
    }
}
}  // namespace

namespace ocMenuTable
{
wxString Translate(const char* key)
{
    return wxGetTranslation(wxString::FromUTF8(key));
}

wxString HotkeyLabel(const char* key)
{
    wxString label = Translate(key);
    // In "&Zoom mode\tz,a" the tab is at index 10, which gives "&Zoom mode [z,a]". A translation
    // without a tab is returned unchanged.
    const size_t tab = label.find('\t');
    if (tab != wxString::npos)
        label = label.substr(0, tab) + " [" + label.substr(tab + 1) + "]";
    return label;
}

wxMenu* Build(const ocMenuEntry* entries)
{
    wxMenu* menu = new wxMenu;
    for (const ocMenuEntry* entry = entries; entry->id; ++entry)
    {
        if (entry->id == wxID_SEPARATOR)
            menu->AppendSeparator();
        else if (entry->submenu)
            menu->Append(entry->id, BuiltLabel(*entry), Build(entry->submenu), wxString());
        else
            menu->Append(entry->id, BuiltLabel(*entry), HelpText(*entry), entry->kind);
    }
    return menu;
}

void Relabel(wxMenuBar* bar, const ocMenuEntry* entries, unsigned only)
{
    RelabelWith(entries, [bar](int id) { return bar->FindItem(id); }, only);
}

void Relabel(wxMenu* menu, const ocMenuEntry* entries)
{
    RelabelWith(entries, [menu](int id) { return menu->FindItem(id); }, 0);
}
}  // namespace ocMenuTable
