#include "options/ocPageLayout.h"

#include "dialogs/ocNumberValidator.h"
#include "document/ocPanoramaDoc.h"

#include <wx/button.h>
#include <wx/cmndata.h>
#include <wx/printdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

ocPageLayout::ocPageLayout(ocPanoramaDoc* doc, wxPageSetupDialogData* data, wxWindow* parent, const wxPoint& pos)
    : ocLocalizedDialog(ID_PAGE_LAYOUT), m_Doc(doc), m_Data(data),
      m_Margins{doc->m_PrintMarginLeft, doc->m_PrintMarginRight, doc->m_PrintMarginTop, doc->m_PrintMarginBottom}
{
    ocLocalizedDialog::Create(parent, ID_PAGE_LAYOUT, "Page layout", pos);
    CreateControls();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Bind(wxEVT_BUTTON, &ocPageLayout::OnPageSetup, this, ID_PAGE_SETUP);
}

void ocPageLayout::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 5, 5);
    top->Add(grid, 0, wxALL, 5);
    const char* const labels[4] = {"Left margin:", "Right margin:", "Top margin:", "Bottom margin:"};
    for (int i = 0; i < 4; ++i)
    {
        grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation(labels[i])), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                 ocNumberValidator(&m_Margins[i], "%.2f", nullptr)));
    }
    top->Add(new wxButton(this, ID_PAGE_SETUP, _("Page set&up...")), 0, wxALL, 5);
    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
}

bool ocPageLayout::TransferDataFromWindow()
{
    if (!ocLocalizedDialog::TransferDataFromWindow())
        return false;
    m_Doc->m_PrintMarginLeft = m_Margins[0];
    m_Doc->m_PrintMarginRight = m_Margins[1];
    m_Doc->m_PrintMarginTop = m_Margins[2];
    m_Doc->m_PrintMarginBottom = m_Margins[3];
    return true;
}

void ocPageLayout::OnPageSetup(wxCommandEvent&)
{
    wxPageSetupDialog dialog(this, m_Data);
    if (dialog.ShowModal() == wxID_OK)
        *m_Data = dialog.GetPageSetupDialogData();
}
