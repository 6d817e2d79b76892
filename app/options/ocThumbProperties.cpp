/*
 * Asks for the template, title, thumbnail size, scaling method and insert position of a thumbnail
 * index, either a new one or one that exists already. The constructor loads the last accepted
 * choices from the settings and builds the controls, InitDialog fills the template list when the
 * dialog is shown, and validators move values between controls and members. ShowModal without
 * arguments serves a new index, whose result the caller reads from m_Template after OK; ShowModal
 * with a template edits that template in place. m_NewIndex separates the two uses and, with
 * m_Selection and m_Title, decides which controls are enabled.
 */
#include "options/ocThumbProperties.h"

#include "dialogs/ocDialogLayout.h"

#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocRadioValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "services/ocApp.h"
#include "webexport/ocExport.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include <algorithm>

wxIMPLEMENT_CLASS(ocThumbProperties, ocLocalizedDialog);

// The update handlers work out each control's enabled state from the members again and again, so
// code that changes m_Selection or m_Title need not enable or disable anything itself.
wxBEGIN_EVENT_TABLE(ocThumbProperties, ocLocalizedDialog)
    EVT_COMBOBOX(ID_TEMPLATE, ocThumbProperties::OnWebtemplateSelected)
    EVT_UPDATE_UI(ID_TEMPLATE, ocThumbProperties::OnNewUpdate)
    EVT_BUTTON(ID_PREVIEW, ocThumbProperties::OnTemplatePreview)
    EVT_UPDATE_UI(ID_PREVIEW, ocThumbProperties::OnPreviewUpdate)
    EVT_TEXT(ID_TITLE, ocThumbProperties::OnThumbtitleUpdated)
    EVT_TEXT_ENTER(ID_TITLE, ocThumbProperties::OnThumbtitleEnter)
    EVT_UPDATE_UI(ID_TITLE, ocThumbProperties::OnTitleUpdate)
    EVT_UPDATE_UI(ID_WIDTH, ocThumbProperties::OnTemplateAttributesUpdate)
    EVT_UPDATE_UI(ID_HEIGHT, ocThumbProperties::OnTemplateAttributesUpdate)
    EVT_UPDATE_UI(ID_FIT_HEIGHT, ocThumbProperties::OnTemplateAttributesUpdate)
    EVT_UPDATE_UI(ID_FIT_WIDTH, ocThumbProperties::OnTemplateAttributesUpdate)
    EVT_UPDATE_UI(ID_FIT, ocThumbProperties::OnTemplateAttributesUpdate)
    EVT_UPDATE_UI(ID_INSERT_FIRST, ocThumbProperties::OnTemplateAttributesUpdate)
    EVT_UPDATE_UI(ID_INSERT_LAST, ocThumbProperties::OnTemplateAttributesUpdate)
    EVT_BUTTON(wxID_OK, ocThumbProperties::OnOk)
wxEND_EVENT_TABLE()

namespace
{
// The settings group that the constructor reads and OnOk writes; both must use the same key names
// or the choices are not remembered.
const wxString kWizard = "Wizard";
}  // namespace

ocThumbProperties::ocThumbProperties(ocPanoramaDoc*, wxWindow* parent)
    : ocLocalizedDialog(ID_DIALOG), m_Method(-1), m_Insert(-1), m_Height(0), m_Width(0), m_Selection(-1)
{
    // Only the name is known at this point. InitDialog looks it up in the list and replaces
    // m_Template with the full template if it is found.
    m_Template.m_Name = app->GetProfileString(kWizard, "thumbnail template", "Simple index");
    // The settings file may hold any number; the dialog opens with the nearest it offers.
    m_Method = std::clamp(app->GetProfileInt(kWizard, "thumbnail method", 0), int(ThumbMethodFitHeightAndCrop),
                          int(ThumbMethodFit));
    m_Insert = std::clamp(app->GetProfileInt(kWizard, "thumbnail insert", 0), int(ThumbInsertFirst),
                          int(ThumbInsertLast));
    m_Width = std::clamp(app->GetProfileInt(kWizard, "thumbnail width", 120), ThumbnailSideMin, ThumbnailSideMax);
    m_Height = std::clamp(app->GetProfileInt(kWizard, "thumbnail height", 80), ThumbnailSideMin, ThumbnailSideMax);
    m_NewIndex = true;
    Create(parent, ID_DIALOG, "Thumbnail index properties", wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
}

bool ocThumbProperties::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style)
{
    ocDialogLayout::BlockEvents(this);
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    CreateControls();
    // The fit needs the finished sizer and the centring needs the final size, so both come after
    // CreateControls and in this order.
    ocDialogLayout::FitToSizer(this);
    Centre(wxBOTH);
    return true;
}

void ocThumbProperties::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    wxStaticBoxSizer* templ = ocDialogLayout::CreateGroup(this, _("Template for new index"), wxVERTICAL);
    wxBoxSizer* list = new wxBoxSizer(wxHORIZONTAL);
    // The list is sorted, so a row number is no index into the application's templates. The
    // validator keeps the row in m_Selection, and SelectedTemplate translates it.
    list->Add(new wxComboBox(this, ID_TEMPLATE, wxEmptyString, wxDefaultPosition, wxSize(220, -1), 0, nullptr,
                             wxCB_READONLY | wxCB_SORT, wxGenericValidator(&m_Selection)),
              1, wxALIGN_CENTER_VERTICAL);
    list->Add(new wxButton(this, ID_PREVIEW, _("Preview")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    templ->Add(list, 0, wxEXPAND | wxALL, 5);
    wxStaticText* description = new wxStaticText(this, wxID_STATIC, "$Description");
    // The validator replaces the placeholder label with m_TemplateTitle at each transfer to the
    // window.
    description->SetValidator(wxGenericValidator(&m_TemplateTitle));
    templ->Add(description, 0, wxEXPAND | wxALL, 5);
    top->Add(templ, 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* title = ocDialogLayout::CreateGroup(this, _("Title for new index"), wxVERTICAL);
    title->Add(new ocTextCtrl(this, ID_TITLE, wxEmptyString, wxDefaultPosition, wxSize(280, -1), wxTE_PROCESS_ENTER,
                              wxGenericValidator(&m_Title)),
               0, wxEXPAND | wxALL, 5);
    top->Add(title, 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* size = ocDialogLayout::CreateGroup(this, _("Maximum thumbnail size (pixels)"), wxHORIZONTAL);
    const long bounds = ocVALIDATE_MINIMUM | ocVALIDATE_MAXIMUM;
    size->Add(ocDialogLayout::CreateFieldLabel(this, _("W")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    size->Add(ocDialogLayout::CreateNumberField(
                  this, ID_WIDTH, ocNumberValidator(&m_Width, bounds, ThumbnailSideMin, ThumbnailSideMax, nullptr)),
              0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    size->Add(ocDialogLayout::CreateFieldLabel(this, _("H")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    size->Add(ocDialogLayout::CreateNumberField(
                  this, ID_HEIGHT, ocNumberValidator(&m_Height, bounds, ThumbnailSideMin, ThumbnailSideMax, nullptr)),
              0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(size, 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* method = ocDialogLayout::CreateGroup(this, _("Method for creating thumbnail images"), wxVERTICAL);
    // One validator on the first button serves the whole group. wxRB_GROUP starts a group that
    // runs to the next button with that style, so the three buttons must be created one after the
    // other.
    method->Add(new wxRadioButton(this, ID_FIT_HEIGHT, _("Scale image to fit height, then crop width"),
                                  wxDefaultPosition, wxDefaultSize, wxRB_GROUP, ocRadioValidator(&m_Method, 0, false)),
                0, wxALL, 3);
    method->Add(new wxRadioButton(this, ID_FIT_WIDTH, _("Scale image to fit width, then crop height")), 0, wxALL, 3);
    method->Add(new wxRadioButton(this, ID_FIT, _("Scale image to fit width and height")), 0, wxALL, 3);
    top->Add(method, 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* insert = ocDialogLayout::CreateGroup(this, _("Position for new thumbnails"), wxVERTICAL);
    insert->Add(new wxRadioButton(this, ID_INSERT_FIRST, _("Insert the newest thumbnail first"), wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP, ocRadioValidator(&m_Insert, 0, false)),
                0, wxALL, 3);
    insert->Add(new wxRadioButton(this, ID_INSERT_LAST, _("Insert the newest thumbnail last")), 0, wxALL, 3);
    top->Add(insert, 0, wxEXPAND | wxALL, 5);

    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
}

void ocThumbProperties::InitDialog()
{
    // The row is found afresh at each showing, because the list is emptied and filled again. For
    // an existing index the list stays empty and m_Selection stays -1.
    m_Selection = -1;
    wxComboBox* list = static_cast<wxComboBox*>(FindWindow(ID_TEMPLATE));
    list->Clear();
    if (m_NewIndex)
    {
        // Rows carry their place in the application's index templates plus one, so that
        // "(none available)" carries none.
        for (size_t i = 0; i < app->m_indexTemplates.size(); ++i)
            list->Append(app->m_indexTemplates[i]->m_Name, reinterpret_cast<void*>(i + 1));
        const int row = m_Template.m_Name.empty() ? wxNOT_FOUND : list->FindString(m_Template.m_Name, true);
        if (row != wxNOT_FOUND)
        {
            // SelectedTemplate reads m_Selection, so the row must be stored before the call. The
            // size, method and position keep the values from the settings; the template's own
            // replace them only when the user picks another row.
            m_Selection = row;
            m_Template = *SelectedTemplate();
            m_TemplateTitle = m_Template.Description();
        }
        if (app->m_indexTemplates.empty())
            list->Append(_("(none available)"));
    }
    if (m_Selection == -1)
        m_Template.m_Name.clear();
    // The members must be final by now, since the base's initialisation brings them into the
    // controls.
    ocLocalizedDialog::InitDialog();
}

// Returns the application's own template, which callers copy and must not delete, or null when no
// row is selected or the row stands for no template.
const ExportTemplateInfo* ocThumbProperties::SelectedTemplate() const
{
    const wxComboBox* list = static_cast<const wxComboBox*>(FindWindow(ID_TEMPLATE));
    // A list holding just "(none available)" has no client data at all, and wxWidgets does not
    // allow asking for it then.
    if (m_Selection < 0 || m_Selection >= static_cast<int>(list->GetCount()) || !list->HasClientUntypedData())
        return nullptr;
    // A template at index 2 carries 3 in whatever row sorting put it, and 3 - 1 leads back to
    // index 2; 0 means no template.
    const size_t entry = reinterpret_cast<size_t>(list->GetClientData(static_cast<unsigned>(m_Selection)));
    return entry == 0 || entry > app->m_indexTemplates.size() ? nullptr : app->m_indexTemplates[entry - 1];
}

// Without this override the overload below would hide the base's ShowModal from callers.
int ocThumbProperties::ShowModal()
{
    return ocLocalizedDialog::ShowModal();
}

int ocThumbProperties::ShowModal(ExportTemplateInfo& info)
{
    // Everything is copied before the dialog is shown, because InitDialog runs during the showing.
    m_Template = info;
    m_Width = info.m_Width;
    m_Height = info.m_Height;
    m_Method = info.m_Method;
    m_Insert = info.m_Insert;
    m_Title = info.m_Title;
    m_NewIndex = false;
    const int result = ShowModal();
    if (result == wxID_OK)
    {
        // Only these five fields go back, so the template's other fields, its name among them,
        // stay as they were. After Cancel info is unchanged.
        info.m_Width = m_Width;
        info.m_Height = m_Height;
        info.m_Method = m_Method;
        info.m_Insert = m_Insert;
        info.m_Title = m_Title;
    }
    return result;
}

void ocThumbProperties::OnWebtemplateSelected(wxCommandEvent&)
{
    // The transfer overwrites m_Selection, so the old row is kept for comparison. Picking the same
    // row again returns early and leaves sizes the user has typed alone.
    const int previous = m_Selection;
    if (!TransferDataFromWindow() || m_Selection == previous)
        return;
    if (const ExportTemplateInfo* chosen = SelectedTemplate())
    {
        m_Template = *chosen;
        m_Width = chosen->m_Width;
        m_Height = chosen->m_Height;
        m_Method = chosen->m_Method;
        m_Insert = chosen->m_Insert;
        m_TemplateTitle = chosen->Description();
    }
    else
    {
        // "(none available)" stands for no template.
        m_Selection = -1;
        m_Template = ExportTemplateInfo();
        m_TemplateTitle.clear();
    }
    TransferDataToWindow();
}

void ocThumbProperties::OnTemplatePreview(wxCommandEvent&)
{
    if (!m_Template.m_Valid)
        return;
    // The sample is made from m_Template, which receives the dialog's size, method and position
    // only in OnOk, so it shows the template's own values. An empty result means there is nothing
    // to preview.
    ocExport sample;
    if (!sample.ExportSampleIndex(this, nullptr, &m_Template).empty())
        sample.Preview();
}

// Keeps m_Title in step with typing, since OnTemplateAttributesUpdate depends on it.
void ocThumbProperties::OnThumbtitleUpdated(wxCommandEvent&)
{
    // Writing the title box reports a change while the fields after it still show the old values.
    if (!m_transferring)
        TransferDataFromWindow();
}

void ocThumbProperties::OnThumbtitleEnter(wxCommandEvent&)
{
    TransferDataFromWindow();
}

void ocThumbProperties::OnOk(wxCommandEvent& event)
{
    // Refused values must not become the next index's defaults.
    if (!Validate() || !TransferDataFromWindow())
        return;
    app->WriteProfileInt(kWizard, "thumbnail method", m_Method);
    app->WriteProfileInt(kWizard, "thumbnail insert", m_Insert);
    app->WriteProfileInt(kWizard, "thumbnail width", m_Width);
    app->WriteProfileInt(kWizard, "thumbnail height", m_Height);
    const ExportTemplateInfo* chosen = SelectedTemplate();
    app->WriteProfileString(kWizard, "thumbnail template", chosen ? chosen->m_Name : wxString());
    // A caller making a new index takes m_Template after OK, so the accepted values must be in it
    // before the dialog ends.
    m_Template.m_Width = m_Width;
    m_Template.m_Height = m_Height;
    m_Template.m_Method = m_Method;
    m_Template.m_Insert = m_Insert;
    m_Template.m_Title = m_Title;
    // The base ends the dialog.
    event.Skip();
}

void ocThumbProperties::OnNewUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_NewIndex);
}

void ocThumbProperties::OnPreviewUpdate(wxUpdateUIEvent& event)
{
    // Choosing "(none available)" sets m_Selection back to -1, which keeps the button disabled.
    event.Enable(m_NewIndex && m_Selection >= 0);
}

void ocThumbProperties::OnTitleUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_NewIndex && m_Selection >= 0);
}

void ocThumbProperties::OnTemplateAttributesUpdate(wxUpdateUIEvent& event)
{
    // An existing index can be changed at once. A new one needs a template and a title first: with
    // row 0 selected and an empty title these fields are disabled, and the first letter typed
    // enables them.
    event.Enable(!m_NewIndex || (m_Selection >= 0 && !m_Title.empty()));
}
