// The licence agreement shown before the program is first used: the agreement page and the choice
// between "I do not agree" and "I agree".
#pragma once

#include "dialogs/ocLocalizedDialog.h"

class ocHtmlWindow;

class ocEula : public ocLocalizedDialog
{
    wxDECLARE_CLASS(ocEula);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_EULA = 12438,
        ID_HTML = 12439,
        ID_DISAGREE = 12440,
        ID_AGREE = 12441
    };

    explicit ocEula(wxWindow* parent);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    void CreateControls() override;

    // Shows the agreement unless it was accepted under the core's major version; true when the
    // program may go on (accepted now or before).
    static bool Prompt();

    bool m_Accepted;
    ocHtmlWindow* m_HtmlWindow;

protected:
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnOk(wxCommandEvent& event);
};
