#include "services/ocBrowser.h"

#include <wx/filefn.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

bool ocOpenInBrowser(const wxString& url)
{
    // The toolkit's launcher falls back to "xdg-open" with a file address turned into a file name
    // that keeps its "#section", within a command line split at blanks: neither names a file.
    const wxScopedCharBuffer address = url.utf8_str();
    if (gdk_display_get_default() && gtk_show_uri_on_window(nullptr, address.data(), GDK_CURRENT_TIME, nullptr))
        return true;
    wxString path, xdgOpen;
    if (!wxGetEnv("PATH", &path) || !wxFindFileInPath(&xdgOpen, path, "xdg-open"))
        return false;
    const wxScopedCharBuffer program = xdgOpen.fn_str();
    const char* const argv[] = {program.data(), address.data(), nullptr};
    return wxExecute(argv, wxEXEC_ASYNC) > 0;
}
