#include "startup/ocUiProbe.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textentry.h>
#include <wx/toplevel.h>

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
    if (wxChoice* choice = dynamic_cast<wxChoice*>(window))
        return choice->GetStringSelection();
    if (wxTextEntry* entry = dynamic_cast<wxTextEntry*>(window))
        return entry->GetValue();
    return wxString();
}

std::unique_ptr<ocUiProbe>& TheProbe()
{
    static std::unique_ptr<ocUiProbe> probe;
    return probe;
}
}  // namespace

ocUiProbe::ocUiProbe(const wxString& path) : m_Path(path)
{
}

void ocUiProbe::StartIfRequested()
{
    const char* path = std::getenv("OCULITH_UI_PROBE");
    if (!path || !*path || TheProbe())
        return;
    TheProbe().reset(new ocUiProbe(wxString::FromUTF8(path)));
    TheProbe()->Start(kIntervalMilliseconds);
}

void ocUiProbe::DescribeWindow(wxWindow* window, int depth, wxString* text)
{
    const wxRect r = window->GetScreenRect();
    *text += wxString::Format("window\t%d\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t", depth,
                              window->GetClassInfo()->GetClassName(), window->GetId(), window->IsEnabled() ? 1 : 0,
                              r.x, r.y, r.width, r.height) +
             Field(Label(window)) + "\t" + Field(Value(window)) + "\n";
    for (wxWindow* child : window->GetChildren())
        if (child->IsShown() && !child->IsTopLevel())
            DescribeWindow(child, depth + 1, text);
}

void ocUiProbe::DescribeMenu(wxMenu* menu, const wxString& path, wxString* text)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSeparator())
            continue;
        const wxString itemPath = path + ">" + item->GetItemLabelText();
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        *text += wxString::Format("menu\t%d\t%d\t%s\t", item->IsEnabled() ? 1 : 0,
                                  item->IsCheckable() && item->IsChecked() ? 1 : 0,
                                  item->IsSubMenu() ? "submenu" : "item") +
                 Field(itemPath) + "\t" + (accel ? accel->ToRawString() : wxString()) + "\n";
        if (item->IsSubMenu())
            DescribeMenu(item->GetSubMenu(), itemPath, text);
    }
}

wxString ocUiProbe::Describe()
{
    wxString text;
    if (wxWindow* focus = wxWindow::FindFocus())
        text += "focus\t" + wxString(focus->GetClassInfo()->GetClassName()) + "\t" + Field(Label(focus)) + "\n";
    for (wxWindow* top : wxTopLevelWindows)
        if (top->IsShown())
            DescribeWindow(top, 0, &text);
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
