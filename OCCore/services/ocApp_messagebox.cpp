// Message boxes: every question and notice to the user. Without the interactive flag the text
// goes to the standard error stream and the box answers itself.
#include "services/ocApp.h"

#include "decorations/ocActivatedWindow.h"
#include "dialogs/ocTip.h"
#include "services/Cor_Format.h"

#include <cstdio>

namespace
{
// What an unattended box answers: Cancel or No where the buttons offer them, and only for the
// exact button-only styles; every other style (icons included) goes ahead with OK.
int UnattendedAnswer(unsigned int style)
{
    switch (style)
    {
    case wxOK | wxCANCEL:
    case wxYES | wxNO | wxCANCEL:
    case ocRETRY | wxCANCEL:
        return wxID_CANCEL;
    case wxYES | wxNO:
        return wxID_NO;
    default:
        return wxID_OK;
    }
}
}  // namespace

int ocApp::MessageBox(wxWindow* parent, wxString text, unsigned int style, int answer)
{
    ocActivatedWindow::ResetLButton();
    if (m_interactive)
    {
        ProcessingComplete();
        ocTip tip(text, wxString(), parent, 0, style, wxID_CANCEL);
        return tip.ShowModal();
    }
    // UTF-8, the terminal's encoding; a wide write would be lost on a stream already used narrow.
    std::fprintf(stderr, "%s\n", static_cast<const char*>(text.utf8_str()));
    std::fflush(stderr);
    return answer != 0 ? answer : UnattendedAnswer(style);
}

int ocApp::MessageBox(wxString text, unsigned int style, int answer)
{
    return MessageBox(nullptr, text, style, answer);
}

bool ocApp::DocumentCantOpenImage(ocPanoramaDoc*, ocImage*, wxString fileName, bool, bool abort)
{
    const wxString text = Cor_String(_("Cannot open file %1."), fileName);
    if (abort)
    {
        ocException error(ocExceptionAbandon);
        error.m_message = text;
        throw error;
    }
    // The text already holds the file name: it is only wrapped, never read as a template again.
    MessageBox(ocTip::Wrap(text), wxOK | wxICON_HAND, 0);
    return false;
}
