#include "startup/ocUiProbe.h"

#include "frame/ocToolBar.h"
#include "views/ocThumbWindow.h"

#include "document/ocPanoramaDoc.h"

#include <wx/checkbox.h>
#include <wx/ctrlsub.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textentry.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace
{
// Often enough that a driving program never waits long, rarely enough to cost nothing visible.
const int kIntervalMilliseconds = 100;

// One field of a line: no tab or line break inside.
wxString Field(wxString text)
{
    text.Replace("\\", "\\\\");
    text.Replace("\t", "\\t");
    text.Replace("\n", "\\n");
    return text;
}

wxString Label(wxWindow* window)
{
    if (wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(window))
        return top->GetTitle();
    if (wxControl* control = dynamic_cast<wxControl*>(window))
        return control->GetLabelText();
    return window->GetLabel();
}

wxString Value(wxWindow* window)
{
    if (wxDialog* dialog = dynamic_cast<wxDialog*>(window))
        return dialog->IsModal() ? "modal" : "";
    if (wxCheckBox* box = dynamic_cast<wxCheckBox*>(window))
        return box->GetValue() ? "1" : "0";
    if (wxRadioButton* radio = dynamic_cast<wxRadioButton*>(window))
        return radio->GetValue() ? "1" : "0";
    if (wxControlWithItems* items = dynamic_cast<wxControlWithItems*>(window))
        return items->GetStringSelection();
    if (wxTextEntry* entry = dynamic_cast<wxTextEntry*>(window))
        return entry->GetValue();
    return wxString();
}

wxString WindowLine(int depth, const wxString& cls, int id, bool enabled, const wxRect& r, const wxString& label,
                    const wxString& value)
{
    return wxString::Format("window\t%d\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t", depth, cls, id, enabled ? 1 : 0, r.x, r.y,
                            r.width, r.height) +
           Field(label) + "\t" + Field(value) + "\n";
}
}  // namespace

ocUiProbe::ocUiProbe(const wxString& path) : m_Path(path)
{
    wxEvtHandler::AddFilter(this);
    Register();
}

int ocUiProbe::Enter(wxDialog* dialog)
{
    // A dialog's modal loop may tell its start twice, through its own class and its base.
    const auto same = [dialog](const ModalLoop& loop) { return loop.dialog == dialog; };
    if (std::none_of(m_Modal.begin(), m_Modal.end(), same))
        m_Modal.push_back({dialog, ++m_ModalsBegun});
    return wxID_NONE;
}

void ocUiProbe::Exit(wxDialog* dialog)
{
    const auto same = [dialog](const ModalLoop& loop) { return loop.dialog == dialog; };
    m_Modal.erase(std::remove_if(m_Modal.begin(), m_Modal.end(), same), m_Modal.end());
}

// The class and id of the window an event reached.
wxString ocUiProbe::Receiver(const wxEvent& event)
{
    wxWindow* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    return window ? wxString::Format("%s\t%d", window->GetClassInfo()->GetClassName(), window->GetId()) : wxString();
}

int ocUiProbe::FilterEvent(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_MENU_HIGHLIGHT)
    {
        ++m_Highlights;
        m_Highlighted = static_cast<wxMenuEvent&>(event).GetMenuId();
    }
    else if (event.GetEventType() == wxEVT_LEFT_DOWN)
    {
        ++m_Presses;
        m_LastPress = Receiver(event);
    }
    else if (event.GetEventType() == wxEVT_MOUSEWHEEL)
        ++m_Wheels;
    else if (event.GetEventType() == wxEVT_MENU_OPEN)
        ++m_MenuOpens;
    else if (event.GetEventType() == wxEVT_MENU_CLOSE)
        ++m_MenuCloses;
    return Event_Skip;
}

void ocUiProbe::StartIfRequested()
{
    static ocUiProbe* probe = nullptr;
    const char* path = std::getenv("OCULITH_UI_PROBE");
    if (!path || !*path || probe)
        return;
    // It lives as long as the process and watches every event on the way: never deleted.
    probe = new ocUiProbe(wxString::FromUTF8(path));
    probe->Start(kIntervalMilliseconds);
}

void ocUiProbe::DescribeWindow(wxWindow* window, int depth, wxString* text)
{
    *text += WindowLine(depth, window->GetClassInfo()->GetClassName(), window->GetId(), window->IsEnabled(),
                        window->GetScreenRect(), Label(window), Value(window));
    if (ocToolBar* bar = dynamic_cast<ocToolBar*>(window))
        DescribeTools(bar, depth + 1, text);
    if (ocThumbWindow* strip = dynamic_cast<ocThumbWindow*>(window))
        DescribeThumbnails(strip, depth + 1, text);
    for (wxWindow* child : window->GetChildren())
        if (child->IsShown() && !child->IsTopLevel())
            DescribeWindow(child, depth + 1, text);
}

void ocUiProbe::DescribeTools(ocToolBar* bar, int depth, wxString* text)
{
    // The toolkit's tool buttons are no windows of their own: each is told as a "tool" named by
    // its tooltip, as the user finds it.
    for (size_t i = 0; i < bar->GetToolsCount(); ++i)
    {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        const wxRect area = bar->ToolRect(tool);
        if (!tool->IsButton() || area.IsEmpty())
            continue;
        *text += WindowLine(depth, "tool", tool->GetId(), tool->IsEnabled(),
                            wxRect(bar->ClientToScreen(area.GetPosition()), area.GetSize()), tool->GetShortHelp(),
                            tool->IsToggled() ? "1" : "0");
    }
}

void ocUiProbe::DescribeThumbnails(ocThumbWindow* strip, int depth, wxString* text)
{
    // The thumbnails are painted, not windows: each is told as a "thumb" with its list index as
    // id, its image's type as label and "1" as value when selected, where it shows on the screen,
    // then a name of its image that stays the image's while the program runs, and "current" when
    // the image is the document's current one.
    const ListOfImages* images = strip->GetImageList();
    const ocPanoramaDoc* doc = strip->GetDocument();
    const ListOfImages* selected = strip->SelectedImages();
    const ocPoint scroll = strip->GetScroll();
    const wxRect shown(wxPoint(0, 0), strip->GetClientSize());
    for (size_t i = 0; images && i < images->GetCount(); ++i)
    {
        const ocRect cell = strip->ImageRect(static_cast<int>(i));
        const wxRect area = wxRect(cell.left - scroll.x, cell.top - scroll.y, cell.right - cell.left,
                                   cell.bottom - cell.top)
                                .Intersect(shown);
        if (area.IsEmpty())
            continue;
        ocImage* image = images->Item(i)->GetData();
        wxString line = WindowLine(depth, "thumb", static_cast<int>(i), true,
                                   wxRect(strip->ClientToScreen(area.GetPosition()), area.GetSize()),
                                   image->GetLocalizedType(), selected->Find(image) ? "1" : "0");
        line.insert(line.size() - 1, wxString::Format("\t%p\t%s", static_cast<void*>(image),
                                                      doc && doc->m_CurrentImage == image ? "current" : ""));
        *text += line;
    }
}

void ocUiProbe::DescribeMenu(wxMenu* menu, const wxString& path, wxString* text)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSeparator())
            continue;
        const wxString itemPath = path + ">" + item->GetItemLabelText();
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        *text += wxString::Format("menu\t%d\t%d\t%s\t%d\t", item->IsEnabled() ? 1 : 0,
                                  item->IsCheckable() && item->IsChecked() ? 1 : 0,
                                  item->IsSubMenu() ? "submenu" : "item", item->GetId()) +
                 Field(itemPath) + "\t" + (accel ? accel->ToRawString() : wxString()) + "\n";
        if (item->IsSubMenu())
            DescribeMenu(item->GetSubMenu(), itemPath, text);
    }
}

wxString ocUiProbe::Describe() const
{
    wxString text = wxString::Format("highlight\t%d\t%d\npresses\t%d\nmenus\t%d\t%d\n", m_Highlights, m_Highlighted,
                                     m_Presses, m_MenuOpens, m_MenuCloses);
    text += "lastpress\t" + m_LastPress + "\n";
    text += wxString::Format("wheels\t%d\n", m_Wheels);
    if (wxWindow* capture = wxWindow::GetCapture())
        text += wxString::Format("capture\t%s\t%d\n", capture->GetClassInfo()->GetClassName(), capture->GetId());
    if (wxWindow* focus = wxWindow::FindFocus())
        text += "focus\t" + wxString(focus->GetClassInfo()->GetClassName()) + "\t" + Field(Label(focus)) + "\n";
    for (wxWindow* top : wxTopLevelWindows)
        if (top->IsShown())
            DescribeWindow(top, 0, &text);
    // The modal loops in the order they began, each with whether it still runs and its dialog is
    // shown: a loop asked to end waits for every loop begun inside it.
    for (const ModalLoop& loop : m_Modal)
        text += wxString::Format("modalloop\t%d\t%s\t%d\t%d\t", loop.serial,
                                 loop.dialog->GetClassInfo()->GetClassName(), loop.dialog->IsModal() ? 1 : 0,
                                 loop.dialog->IsShown() ? 1 : 0) +
                Field(Label(loop.dialog)) + "\n";
    // A path typed into a file dialog can come out changed by the dialog's own completion: the
    // driving program reads it back before it accepts the path.
    for (const ModalLoop& loop : m_Modal)
        if (wxFileDialog* chooser = dynamic_cast<wxFileDialog*>(loop.dialog))
            text += "chooser\t" + Field(chooser->GetMessage()) + "\t" + Field(ChooserLocation(chooser)) + "\n";
    for (wxWindow* top : wxTopLevelWindows)
    {
        wxFrame* frame = dynamic_cast<wxFrame*>(top);
        wxMenuBar* bar = frame && frame->IsShown() ? frame->GetMenuBar() : nullptr;
        for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
            DescribeMenu(bar->GetMenu(i), bar->GetMenuLabelText(i), &text);
    }
    return text;
}

void ocUiProbe::Notify()
{
    if (wxFileExists(m_Path + ".held"))
        return;
    const wxString text = Describe();
    if (text == m_Written)
        return;
    // Readers never see half a file: the new one replaces the old in one step.
    const wxString part = m_Path + ".part";
    {
        std::ofstream out(part.fn_str(), std::ios::binary | std::ios::trunc);
        const wxScopedCharBuffer bytes = text.utf8_str();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.length()));
        if (!out.flush())
            return;
    }
    if (std::rename(part.fn_str(), m_Path.fn_str()) == 0)
        m_Written = text;
}
