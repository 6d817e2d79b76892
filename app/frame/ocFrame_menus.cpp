// The menu bar: its eight menus, their items and texts, and their translation after a language
// change, with the application's popup menus and the extension items.
#include "frame/ocFrame.h"

#include "frame/ocCommandIds.h"
#include "frame/ocMenus.h"
#include "frame/ocToolBar.h"
#include "startup/AppResources.h"
#include "startup/ocApplication.h"

#include "dialogs/ocNamedBitmap.h"
#include "services/ocExtensionInfo.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/splitter.h>

#include <memory>

namespace
{
// Builds the menu bar from the menu tables and keeps its texts, optional help items, extension
// items and command pictures up to date. CreateMenuBar makes the bar first; the help and extension
// items are then inserted into the menus it holds. After a language change LoadLocalizedStrings
// goes over all of these again, ending with the toolbars. RunScrollKeyAccelerator runs menu
// commands whose keys a scrolling window would otherwise take.
wxString BatchHelpLabel()
{
    wxString label = ocMenuTable::Translate(ocHelpTopicsLabel);
    // Removes the mnemonic mark, so this item does not share its access key with the main help
    // item.
    label.Replace("&", "");
    return label + " - Batch Processing";
}

wxString BatchHelpHelp()
{
    return ocMenuTable::Translate(ocHelpTopicsHelp) + " - Batch Processing";
}


// The keys the image windows and strips scroll with.
bool ScrollKey(int code)
{
    switch (code)
    {
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_UP:
    case WXK_DOWN:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_HOME:
    case WXK_END:
        return true;
    default:
        return false;
    }
}

// The enabled item of `menu` or of its submenus whose accelerator is `key`; null when none.
wxMenuItem* ItemWithAccelerator(wxMenu* menu, const wxKeyEvent& key)
{
    const int flags = (key.AltDown() ? wxACCEL_ALT : 0) | (key.ControlDown() ? wxACCEL_CTRL : 0) |
                      (key.ShiftDown() ? wxACCEL_SHIFT : 0);
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        // An item with a submenu is searched through and never matched itself.
        if (wxMenu* submenu = item->GetSubMenu())
        {
            if (wxMenuItem* found = ItemWithAccelerator(submenu, key))
                return found;
            continue;
        }
        // GetAccel hands over a new object, or null when the item has no accelerator, so it is
        // owned here.
        const std::unique_ptr<wxAcceleratorEntry> accelerator(item->GetAccel());
        // The modifiers must match exactly: Ctrl+Left does not run an item whose accelerator is
        // plain Left. Disabled items are passed over.
        if (accelerator && item->IsEnabled() && accelerator->GetKeyCode() == key.GetKeyCode() &&
            accelerator->GetFlags() == flags)
            return item;
    }
    return nullptr;
}
}  // namespace

// Finds the menu item for a scrolling key and sends its command to the frame. True means the key
// was used up; false leaves it to normal handling, so the window can still scroll.
bool ocFrame::RunScrollKeyAccelerator(wxKeyEvent& event)
{
    // A window that scrolls with the key takes it before the menus see it.
    wxMenuBar* bar = GetMenuBar();
    // Steps in only for scrolling keys while a scrolling window has the focus; other accelerators
    // take their usual way.
    if (!bar || !ScrollKey(event.GetKeyCode()) || !dynamic_cast<wxScrollHelper*>(wxWindow::FindFocus()))
        return false;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        if (wxMenuItem* item = ItemWithAccelerator(bar->GetMenu(i), event))
        {
            wxCommandEvent command(wxEVT_MENU, item->GetId());
            command.SetEventObject(this);
            ProcessWindowEvent(command);
            return true;
        }
    return false;
}

wxMenuBar* ocFrame::CreateMenuBar()
{
    wxMenuBar* bar = new wxMenuBar;
    // The menus go on in table order, which LoadLocalizedStrings and ocHelpMenuIndex rely on to
    // find them by position.
    for (const ocMenuOnBar& menu : ocMenuBarMenus)
        bar->Append(ocMenuTable::Build(menu.entries), ocMenuTable::Translate(menu.title));
    return bar;
}

void ocFrame::SetHotkeyLabels()
{
    ocMenuTable::Relabel(GetMenuBar(), ocViewMenuItems, ocMenuEntry::Hotkey);
}

void ocFrame::AddOptionalHelpItems()
{
    wxMenu* help = GetMenuBar()->GetMenu(ocHelpMenuIndex);
    const wxString resources = app->m_resourceFolder;
    // The batch topics item exists only if its page is installed. The main help item then gets a
    // suffix to tell the two apart.
    if (wxFileName::FileExists(resources + "help_batch/index.html"))
    {
        help->SetLabel(wxID_HELP_CONTENTS, ocMenuTable::Translate(ocHelpTopicsLabel) + " - The Oculith");
        help->Insert(1, ocID_HELP_BATCH, BatchHelpLabel(), BatchHelpHelp());
    }
    const bool manual = wxFileName::FileExists(resources + "oculith.pdf");
    if (manual)
    {
        help->AppendSeparator();
        help->Append(ocID_PDF, "oculith.pdf", "oculith.pdf");
    }
    if (wxFileName::FileExists(resources + "ocbatch.pdf"))
    {
        // One separator serves both manuals: it is added here only if the first manual did not
        // bring it.
        if (!manual)
            help->AppendSeparator();
        help->Append(ocID_PDF_BATCH, "ocbatch.pdf", "ocbatch.pdf");
    }
}

void ocFrame::RelabelHelpMenu()
{
    wxMenuBar* bar = GetMenuBar();
    // The presence of the item, not of the file, tells whether AddOptionalHelpItems split the help
    // topics, so the labels match the menu as built.
    if (wxMenuItem* batch = bar->FindItem(ocID_HELP_BATCH))
    {
        bar->SetLabel(wxID_HELP_CONTENTS, ocMenuTable::Translate(ocHelpTopicsLabel) + " - The Oculith");
        batch->SetItemLabel(BatchHelpLabel());
        batch->SetHelp(BatchHelpHelp());
    }
    else
        bar->SetLabel(wxID_HELP_CONTENTS, ocMenuTable::Translate(ocHelpTopicsLabel));
    bar->SetHelpString(wxID_HELP_CONTENTS, ocMenuTable::Translate(ocHelpTopicsHelp));
}

void ocFrame::LoadLocalizedStrings()
{
    if (m_Splitter)
        m_Splitter->Refresh();
    if (m_Wizard)
        RelayoutWizardBar();

    wxMenuBar* bar = GetMenuBar();
    // Titles are set by position, so this table and the bar must keep the same order.
    for (size_t i = 0; i < ocMenuBarCount; ++i)
        bar->SetMenuLabel(i, ocMenuTable::Translate(ocMenuBarMenus[i].title));
    for (const ocMenuOnBar& menu : ocMenuBarMenus)
        ocMenuTable::Relabel(bar, menu.entries);
    // Comes after the general relabelling, so that the suffixed help label is the one that stays.
    RelabelHelpMenu();

    if (ocApplication* application = dynamic_cast<ocApplication*>(app))
        application->LoadPopupMenuStrings();
    RelabelExtensionMenuItems();
    LoadToolbars();
}

namespace
{
// Looks the menu up by its translated title, so it finds nothing if the bar still carries titles
// in another language.
wxMenu* MenuTitled(wxMenuBar* bar, const wxString& title)
{
    const int index = bar->FindMenu(title);
    return index == wxNOT_FOUND ? nullptr : bar->GetMenu(static_cast<size_t>(index));
}

size_t FirstSeparator(wxMenu* menu)
{
    const size_t count = menu->GetMenuItemCount();
    for (size_t position = 0; position < count; ++position)
        if (menu->FindItemByPosition(position)->IsSeparator())
            return position;
    // With no separator the whole menu counts as the first group, and the search starts at its
    // end.
    return count;
}

// The menu an extension's command goes in, by its placement (none for 2 and 4), and where the
// alphabetical search for its place starts.
wxMenu* ExtensionMenu(wxMenuBar* bar, int placement, size_t* start)
{
    wxMenu* menu = nullptr;
    switch (placement)
    {
    case 0:
        if ((menu = MenuTitled(bar, _("&Image"))))
            *start = FirstSeparator(menu);
        break;
    case 1:
        if ((menu = MenuTitled(bar, _("&New image"))))
            *start = menu->GetMenuItemCount();
        break;
    case 3:
        if ((menu = MenuTitled(bar, _("&File"))))
        {
            // Items start right after the save-as command, or at the end of the menu if that is
            // not there.
            size_t position = 0;
            *start = menu->FindChildItem(ocID_SAVE_IMAGE_AS, &position) ? position + 1 : menu->GetMenuItemCount();
        }
        break;
    }
    return menu;
}

// The first position from `start` on whose label does not sort before the first 38 characters of
// `label`, or the end of the menu.
size_t AlphabeticalPosition(wxMenu* menu, size_t start, const wxString& label)
{
    // With Blur and Sharpen in the menu, Resize stops at Sharpen and goes in before it. A start at
    // the end of the menu returns the end at once.
    const wxString key = label.substr(0, 38);
    const size_t count = menu->GetMenuItemCount();
    size_t position = start;
    for (; position < count; ++position)
        if (!(menu->FindItemByPosition(position)->GetItemLabelText() < key))
            break;
    return position;
}
}  // namespace

void ocFrame::AddExtensionMenuItems()
{
    // Where each placement's alphabetical search starts is fixed before any item goes in.
    wxMenuBar* bar = GetMenuBar();
    size_t starts[4] = {};
    wxMenu* menus[4] = {};
    for (int placement : {0, 1, 3})
        menus[placement] = ExtensionMenu(bar, placement, &starts[placement]);
    for (ocExtensionInfo* info : app->m_extensions)
    {
        // Noted before the placement is looked at, so NewRotatedCopy finds the extension even when
        // it has no menu item.
        const wxClassInfo* cls = info->m_imageClass;
        if (cls && cls->GetClassName() && wxString(cls->GetClassName()) == "ocRotatedImage")
            m_RotatedImageExtension = info;
        const int placement = info->m_menuPlacement;
        // The range test keeps an unknown placement from reading past the array; placement 2 is in
        // range but its menu stays null.
        wxMenu* menu = placement >= 0 && placement < 4 ? menus[placement] : nullptr;
        if (!menu)
            continue;
        const wxString label = info->m_menuLabel ? wxGetTranslation(info->m_menuLabel) : wxString();
        const wxString help = info->m_menuHelp ? wxGetTranslation(info->m_menuHelp) : wxString();
        // Each item goes in at or after its menu's start, so that start stays valid for the next
        // extension.
        menu->Insert(AlphabeticalPosition(menu, starts[placement], label), info->m_commandId, label, help);
    }
}

void ocFrame::RelabelExtensionMenuItems()
{
    wxMenuBar* bar = GetMenuBar();
    for (ocExtensionInfo* info : app->m_extensions)
    {
        // Extensions of kind 4 are left out, and an extension without an item on the bar is
        // skipped.
        wxMenuItem* item = info->m_kind != 4 ? bar->FindItem(info->m_commandId) : nullptr;
        if (!item)
            continue;
        item->SetItemLabel(info->m_menuLabel ? wxGetTranslation(info->m_menuLabel) : wxString());
        item->SetHelp(info->m_menuHelp ? wxGetTranslation(info->m_menuHelp) : wxString());
    }
}

ocBitmap ocFrame::GetBitmapForId(int id) const
{
    return ocToolBar::CommandBitmap(id, m_ToolbarSize == 0 ? 16 : 32);
}

wxBitmap ocFrame::GetBitmapResource(const wxString& name)
{
    // Strips folder and extension: "toolbar_bitmaps/approve.xpm" becomes "approve". If no picture
    // has that name, "approve_16" is tried next.
    const wxString base = name.AfterLast('/').BeforeFirst('.');
    ocBitmap bitmap = ocNamedBitmap::GetByName(base.wc_str());
    if (!bitmap.IsOk())
        bitmap = ocNamedBitmap::GetByName((base + "_16").wc_str());
    return bitmap.IsOk() ? wxBitmap(bitmap) : wxNullBitmap;
}

wxIcon ocFrame::GetIconResource(const wxString& name)
{
    // Only the approve picture is served as an icon; other names get the null icon.
    if (name != "toolbar_bitmaps/approve.xpm")
        return wxNullIcon;
    // The largest of the approve tool's pictures.
    wxIcon icon;
    icon.CopyFromBitmap(ocNamedBitmap::GetByName(L"approve_32"));
    return icon;
}

// Changes only the name in the shared icon table. Buttons already on a toolbar keep their picture
// until SetImportRotation puts them in anew.
void ocFrame::SetImportToolIcon(ImageRotation rotation)
{
    const MapIntToToolbarIcon::iterator row = ocToolBar::ToolBarIcons.find(ocID_IMPORT_IMAGES);
    if (row == ocToolBar::ToolBarIcons.end())
        return;
    switch (rotation)
    {
    case 1:
        row->second->icon = L"import_right_90";
        break;
    case 2:
        row->second->icon = L"import_180";
        break;
    case 3:
        row->second->icon = L"import_left_90";
        break;
    default:
        row->second->icon = L"import_images";
        break;
    }
}
