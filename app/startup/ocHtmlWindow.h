// The HTML view of the program's dialogs. A link that is a number opens that help topic, a link
// to an anchor scrolls the page, and any other link opens as a web page or file.
#pragma once

#include <wx/html/htmlwin.h>

class ocHtmlWindow : public wxHtmlWindow
{
    wxDECLARE_DYNAMIC_CLASS(ocHtmlWindow);

public:
    ocHtmlWindow() = default;
    ocHtmlWindow(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxHW_DEFAULT_STYLE,
                 const wxString& name = "htmlWindow");

    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
};
