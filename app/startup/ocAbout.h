// The About box: the splash picture framed in white, OK, Help, and a "More" button that shows the
// build identities of the program, the core, every extension and every component, one aligned
// line each.
#pragma once

#include "dialogs/ocLocalizedDialog.h"

class ocTextCtrl;
class wxBoxSizer;
class wxButton;
class wxStaticBitmap;
class wxStaticText;

class ocAbout : public ocLocalizedDialog
{
    wxDECLARE_CLASS(ocAbout);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_ABOUT = 11902,
        ID_MORE = 12436
    };

    explicit ocAbout(wxWindow* parent);

    int ShowModal() override;
    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    void CreateControls() override;

    // One details line for the build identity `build` ("{name.yyyy.mm.dd.major.minor.build}"):
    // name and version left-aligned in columns, the date as year/month/day, then `label`. The
    // column widths grow to hold this identity's name and version.
    static wxString FormatBuildString(wxString build, const wchar_t* label, unsigned long* nameWidth,
                                      unsigned long* versionWidth);
    // The fields of a build identity; the version is major.minor.build with the build number's
    // leading zeros dropped (a build number of zeros only stays as written).
    static wxString ParseBuildString(wxString build, wxString* name, wxString* year, wxString* month, wxString* day);
    // How many rows the details control is high for `count` = 5 + extensions + components.
    static int VisibleRows(int count);

    wxStaticText* m_LeftSpacer;
    wxStaticText* m_TopSpacer;
    wxStaticBitmap* m_Picture;
    wxBoxSizer* m_DetailsSizer;
    ocTextCtrl* m_Details;
    wxButton* m_MoreButton;
    wxStaticText* m_BottomSpacer;
    wxStaticText* m_RightSpacer;

protected:
    void OnMoreClick(wxCommandEvent& event);

private:
    // The whole details text; `extras` receives the number of extension and component lines.
    static wxString DetailsText(int* extras);
};
