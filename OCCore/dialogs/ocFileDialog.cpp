#include "dialogs/ocFileDialog.h"

#include "services/ocApp.h"

#include <wx/arrstr.h>

wxIMPLEMENT_CLASS(ocFileDialog, wxFileDialog);

// The toolkit's own modal run shows the chooser only while ShowModal runs and reports it modal
// just then; claiming modality outside that run would make the toolkit refuse to show it.
ocFileDialog::ocFileDialog(wxWindow* parent, const wxString& message, const wxString& defaultDir,
                           const wxString& defaultFile, const wxString& wildcard, long style, const wxPoint& pos)
    : wxFileDialog(parent, message, defaultDir, defaultFile,
                   (style & wxFD_SAVE) ? wildcard : AnyCaseWildcard(wildcard), style, pos)
{
    ocApp::AllDialogsAdd(this);
    CentreOnParent(wxBOTH);
}

ocFileDialog::~ocFileDialog()
{
    ocApp::AllDialogsRemove(this);
}

namespace
{
// The pattern with each letter outside a bracket class made a class of its two cases.
wxString AnyCasePattern(const wxString& pattern)
{
    wxString out;
    bool inClass = false;
    for (const wxUniChar c : pattern)
    {
        const wxUniChar lower = wxTolower(c), upper = wxToupper(c);
        if (inClass || lower == upper)
            out += c;
        else
            out << '[' << lower << upper << ']';
        if (c == '[')
            inClass = true;
        else if (c == ']')
            inClass = false;
    }
    return out;
}
}  // namespace

wxString ocFileDialog::AnyCaseWildcard(const wxString& wildcard)
{
    // Descriptions and pattern lists alternate, separated by "|"; a lone pattern list has none.
    const wxArrayString parts = wxSplit(wildcard, '|', '\0');
    if (parts.GetCount() < 2)
        return AnyCasePattern(wildcard);
    wxString out;
    for (size_t i = 0; i < parts.GetCount(); ++i)
    {
        if (i > 0)
            out += '|';
        out += i % 2 ? AnyCasePattern(parts[i]) : parts[i];
    }
    return out;
}
