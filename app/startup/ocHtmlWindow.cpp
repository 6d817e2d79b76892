/*
 * Sorts a clicked link by its text alone and sends it to the help, to the base class or to the web
 * page opener.
 */
#include "startup/ocHtmlWindow.h"

#include "services/ocApp.h"

#include <cstdlib>

wxIMPLEMENT_DYNAMIC_CLASS(ocHtmlWindow, wxHtmlWindow);

namespace
{
// Digits only, after an optional sign; an empty link counts as the number 0.
bool IsNumber(const wxString& text)
{
    // Skips one sign: "+12" is checked from index 1, "12" from 0.
    size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    for (; i < text.length(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}
}  // namespace

ocHtmlWindow::ocHtmlWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : wxHtmlWindow(parent, id, pos, size, style, name)
{
}

void ocHtmlWindow::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    const wxString target = link.GetHref();
    // A lone "#" names no anchor, so it falls through to the last branch.
    if (IsNumber(target))
        app->Help(std::atoi(target.utf8_str()));
    else if (target.length() > 1 && target[0] == '#')
        wxHtmlWindow::OnLinkClicked(link);
    else
        app->OpenWebPage(target);
}
