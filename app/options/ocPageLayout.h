// The page-layout dialog: the project's print margins, in the project's unit, and the platform's
// page-setup dialog on the shared page-setup record.
#pragma once

#include "dialogs/ocLocalizedDialog.h"

class ocPanoramaDoc;
class wxPageSetupDialogData;

class ocPageLayout : public ocLocalizedDialog
{
public:
    enum
    {
        ID_PAGE_LAYOUT = 12016,
        ID_PAGE_SETUP = 12017
    };

    ocPageLayout(ocPanoramaDoc* doc, wxPageSetupDialogData* data, wxWindow* parent, const wxPoint& pos);

    void CreateControls() override;
    bool TransferDataFromWindow() override;

private:
    void OnPageSetup(wxCommandEvent& event);

    ocPanoramaDoc* m_Doc;
    wxPageSetupDialogData* m_Data;
    double m_Margins[4];
};
