// The toolbar window: tools with generated disabled pictures, press-and-hold and right-click
// menus on chosen tools, and context help over a tool.
#include "frame/ocToolBar.h"

#include "dialogs/ocNamedBitmap.h"
#include "services/ocApp.h"

#include <wx/menu.h>
#include <wx/tooltip.h>

wxIMPLEMENT_DYNAMIC_CLASS(ocToolBar, wxToolBar);

wxBEGIN_EVENT_TABLE(ocToolBar, wxToolBar)
    EVT_HELP(wxID_ANY, ocToolBar::OnHelp)
    EVT_LEFT_DOWN(ocToolBar::OnLButtonDown)
    EVT_LEFT_UP(ocToolBar::OnLButtonUp)
    EVT_RIGHT_DOWN(ocToolBar::OnRButtonDown)
    EVT_TIMER(ocToolBar::PopupTimerId, ocToolBar::OnPopupTimer)
wxEND_EVENT_TABLE()

wxSize ocToolBar::m_BitmapSize(0, 0);
// Both offsets are added to the tool's bottom left corner: a corner at (40, 25) opens the menu at
// (40, 33).
int ocToolBar::m_xPopupOffset = 0;
int ocToolBar::m_yPopupOffset = 8;
unsigned char ocToolBar::m_AlphaForDisabledBitmaps = 32;

namespace
{
// The registered picture whose run-length data `bitmap` shows, or null.
ocBitmap* RunLengthMaster(const ocBitmap& bitmap)
{
    // The recorded master is tried first, then the bitmap's own data, and only then are all
    // registered pictures searched.
    if (bitmap.m_master && bitmap.m_master->m_source)
        return bitmap.m_master;
    if (bitmap.m_source)
        return const_cast<ocBitmap*>(&bitmap);
    if (!ocNamedBitmap::Bitmaps)
        return nullptr;
    for (MapStringToBitmap::value_type& entry : *ocNamedBitmap::Bitmaps)
        if (entry.second.m_source && entry.second.ThisIsUnrealizedFor(bitmap))
            return &entry.second;
    return nullptr;
}
}  // namespace

ocToolBar::ocToolBar() : m_popupTimer(this, PopupTimerId)
{
}

ocToolBar::ocToolBar(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxToolBar(parent, id, pos, size, style, name), m_popupTimer(this, PopupTimerId)
{
    // The size is read once, here, so it must be set before a toolbar is constructed. At 0 by 0
    // the platform's size stays.
    if (m_BitmapSize.x > 0 && m_BitmapSize.y > 0)
        SetToolBitmapSize(m_BitmapSize);
}

ocToolBar::~ocToolBar()
{
    m_popupTimer.Stop();
}

wxToolBarToolBase* ocToolBar::AddTool(int id, const wxString& label, const ocBitmap& bitmap, const ocBitmap& disabled,
                                      wxItemKind kind, const wxString& shortHelp, const wxString& longHelp,
                                      wxObject* clientData)
{
    wxBitmap disabledBitmap = disabled;
    // A valid picture from the caller wins. One is generated only when run-length data is found;
    // otherwise the invalid bitmap is passed on.
    if (!disabled.IsOk())
        if (ocBitmap* master = RunLengthMaster(bitmap))
            disabledBitmap = master->GetRealizedBitmap(wxNullColour, m_AlphaForDisabledBitmaps);
    return wxToolBar::AddTool(id, label, bitmap, disabledBitmap, kind, shortHelp, longHelp, clientData);
}

wxToolBarToolBase* ocToolBar::AddTool(wxToolBarToolBase* tool)
{
    return wxToolBar::AddTool(tool);
}

bool ocToolBar::Realize()
{
    const bool realized = wxToolBar::Realize();
    // Runs on every Realize, even a failed one, and does not affect the result.
    RouteToolPresses();
    return realized;
}

wxPoint ocToolBar::ToolCorner(wxToolBarToolBase* tool, int x, int y) const
{
    // Steps left and then down a pixel at a time while ToolAt still finds the tool, so the start
    // must lie on it. For a tool spanning x 40 to 63 and y 2 to 25, a press at (50, 10) gives (40,
    // 25).
    while (ToolAt(x - 1, y) == tool)
        --x;
    while (ToolAt(x, y + 1) == tool)
        ++y;
    return wxPoint(x, y);
}

bool ocToolBar::HandleToolButton(wxEventType type, const wxPoint& screen)
{
    wxMouseEvent event(type);
    const wxPoint at = ScreenToClient(screen);
    event.SetPosition(at);
    event.SetEventObject(this);
    event.SetId(GetId());
    event.m_leftDown = type == wxEVT_LEFT_DOWN;
    event.m_rightDown = type == wxEVT_RIGHT_DOWN;
    GetEventHandler()->ProcessEvent(event);
    // A handler that skips the event has declined it, so true means that the press was used up.
    return !event.GetSkipped();
}

void ocToolBar::OnRightClick(int toolId, long x, long y)
{
    if (!HandleToolButton(wxEVT_RIGHT_DOWN, wxGetMousePosition()))
        wxToolBar::OnRightClick(toolId, x, y);
}

void ocToolBar::RemoveToolTip()
{
    // The switch holds for the whole program: turning it off hides the tip now showing, and
    // without the second call tips would stay off.
    wxToolTip::Enable(false);
    wxToolTip::Enable(true);
}

void ocToolBar::PopupMenuAt(wxMenu* menu, const wxPoint& where)
{
    PopupMenu(menu, where);
}

wxMenu* ocToolBar::MenuAt(const MapIntToMenu& menus, int x, int y, wxToolBarToolBase*& tool) const
{
    tool = ToolAt(x, y);
    // Separators, embedded controls, disabled tools and ids of 0 or below have no menu. `tool` may
    // be null on return, so callers use it only with a menu.
    if (!tool || !tool->IsButton() || tool->GetId() <= 0 || !tool->IsEnabled())
        return nullptr;
    MapIntToMenu::const_iterator menu = menus.find(tool->GetId());
    return menu == menus.end() ? nullptr : menu->second;
}

void ocToolBar::OnLButtonDown(wxMouseEvent& event)
{
    wxToolBarToolBase* tool = nullptr;
    wxMenu* menu = MenuAt(ToolBarMenu, event.GetX(), event.GetY(), tool);
    if (!menu)
    {
        event.Skip();
        return;
    }
    const wxPoint corner = ToolCorner(tool, event.GetX(), event.GetY());
    // In milliseconds; 0 opens the menu on the press itself.
    const int delay = ToolBarMenuDelay[tool->GetId()];
    if (delay != 0)
    {
        // Held: the menu; released before the hold time: the tool's command. The platform
        // toolbar never sees the press.
        m_popupTimer.SetOwner(this, PopupTimerId);
        m_popupTimer.StartOnce(delay);
        m_pendingMenu = menu;
        m_pendingTool = tool;
        m_pendingX = corner.x;
        m_pendingY = corner.y;
        return;
    }
    RemoveToolTip();
    PopupMenuAt(menu, corner + wxPoint(m_xPopupOffset, m_yPopupOffset));
}

void ocToolBar::OnLButtonUp(wxMouseEvent& event)
{
    // A running timer means that a press is pending. Once it has fired, the menu has opened and
    // the release is no longer a click.
    if (!m_popupTimer.IsRunning())
    {
        event.Skip();
        return;
    }
    m_popupTimer.Stop();
    // The platform toolbar missed the press, so the tool's command has to be sent from here.
    wxCommandEvent command(wxEVT_MENU, m_pendingTool->GetId());
    command.SetEventObject(this);
    command.SetInt(m_pendingTool->IsToggled() ? 1 : 0);
    GetEventHandler()->ProcessEvent(command);
}

void ocToolBar::OnPopupTimer(wxTimerEvent& event)
{
    m_popupTimer.Stop();
    RemoveToolTip();
    PopupMenuAt(m_pendingMenu, wxPoint(m_pendingX + m_xPopupOffset, m_pendingY + m_yPopupOffset));
}

void ocToolBar::OnRButtonDown(wxMouseEvent& event)
{
    // Cancels a pending hold, so its menu cannot open over the context menu and the later left
    // release sends no command.
    m_popupTimer.Stop();
    wxToolBarToolBase* tool = nullptr;
    wxMenu* menu = MenuAt(ToolBarContextMenu, event.GetX(), event.GetY(), tool);
    if (!menu)
    {
        event.Skip();
        return;
    }
    const wxPoint corner = ToolCorner(tool, event.GetX(), event.GetY());
    RemoveToolTip();
    PopupMenuAt(menu, corner + wxPoint(m_xPopupOffset, m_yPopupOffset));
}

void ocToolBar::OnHelp(wxHelpEvent& event)
{
    const wxPoint at = ScreenToClient(event.GetPosition());
    wxToolBarToolBase* tool = ToolAt(at.x, at.y);
    // Empty space and tools without a positive id get the toolbar's general topic.
    app->Help(tool && tool->GetId() > 0 ? tool->GetId() : HelpTopicToolbar);
}
