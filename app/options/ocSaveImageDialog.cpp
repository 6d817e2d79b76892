/*
 * Builds the export options, keeps the controls in step with the choices and gives the caller the
 * results. The chosen type drives the rest: OfferTypes decides which filters may be picked,
 * FindExporter turns m_FilterIndex into an exporter, and FetchCapabilities copies that exporter's
 * abilities into flags. The members hold the choices; TransferDataToWindow(bool) writes them to
 * the controls, while the update-UI handlers derive the enabled states from the same flags. The
 * two-argument ShowModal must start each run, because it sets the image the other methods use. It
 * loads the choices from the profile and writes the web choices back only after wxID_OK.
 */
#include "options/ocSaveImageDialog.h"

#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocImageProperties.h"
#include "dialogs/ocLayoutScrolledWindow.h"
#include "dialogs/ocScrollRoom.h"
#include "dialogs/ocNotes.h"
#include "dialogs/ocPanoramicProperties.h"

#include "dialogs/ocFileDialog.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocScreenFit.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "services/ocScratchFolder.h"
#include "webexport/ocExport.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

wxIMPLEMENT_CLASS(ocSaveImageDialog, ocLocalizedDialog);

// wxWidgets polls the EVT_UPDATE_UI entries when idle, so a command handler only changes members
// and the enabled states follow. Controls that obey one condition share a handler, as the three
// radio buttons do with OnHtmlOptionUpdate.
wxBEGIN_EVENT_TABLE(ocSaveImageDialog, ocLocalizedDialog)
    EVT_PAINT(ocSaveImageDialog::OnPaint)
    EVT_COMBOBOX(ID_TYPE, ocSaveImageDialog::OnTypeSelected)
    EVT_BUTTON(ID_SETTINGS, ocSaveImageDialog::OnSettings)
    EVT_UPDATE_UI(ID_SETTINGS, ocSaveImageDialog::OnSettingsUpdate)
    EVT_BUTTON(ID_IMAGE_PROPERTIES, ocSaveImageDialog::OnImageProperties)
    EVT_BUTTON(ID_PANORAMIC_PROPERTIES, ocSaveImageDialog::OnPanoramicProperties)
    EVT_BUTTON(ID_NOTES, ocSaveImageDialog::OnImageNotes)
    EVT_BUTTON(ID_COMPUTE_FILESIZE, ocSaveImageDialog::OnComputeFilesize)
    EVT_UPDATE_UI(ID_COMPUTE_FILESIZE, ocSaveImageDialog::OnComputeFilesizeUpdate)
    EVT_CHECKBOX(ID_ENFORCE_FILESIZE, ocSaveImageDialog::OnEnforceFilesize)
    EVT_UPDATE_UI(ID_ENFORCE_FILESIZE, ocSaveImageDialog::OnEnforceFilesizeUpdate)
    EVT_UPDATE_UI(ID_DESIRED_FILESIZE, ocSaveImageDialog::OnDesiredFilesizeUpdate)
    EVT_RADIOBUTTON(ID_NO_HTML, ocSaveImageDialog::OnNohtml)
    EVT_UPDATE_UI(ID_NO_HTML, ocSaveImageDialog::OnHtmlOptionUpdate)
    EVT_RADIOBUTTON(ID_CREATE_HTML, ocSaveImageDialog::OnCreatehtml)
    EVT_UPDATE_UI(ID_CREATE_HTML, ocSaveImageDialog::OnHtmlOptionUpdate)
    EVT_RADIOBUTTON(ID_UPDATE_HTML, ocSaveImageDialog::OnUpdatehtml)
    EVT_UPDATE_UI(ID_UPDATE_HTML, ocSaveImageDialog::OnHtmlOptionUpdate)
    EVT_TEXT_ENTER(ID_WEB_PAGE, ocSaveImageDialog::OnWebpageEnter)
    EVT_UPDATE_UI(ID_WEB_PAGE, ocSaveImageDialog::OnHtmlUpdate)
    EVT_BUTTON(ID_WEB_BROWSE, ocSaveImageDialog::OnWebbrowse)
    EVT_UPDATE_UI(ID_WEB_BROWSE, ocSaveImageDialog::OnHtmlUpdate)
    EVT_COMBOBOX(ID_WEB_TEMPLATE, ocSaveImageDialog::OnWebtemplateSelected)
    EVT_UPDATE_UI(ID_WEB_TEMPLATE, ocSaveImageDialog::OnWebtemplateUpdate)
    EVT_BUTTON(ID_TEMPLATE_PREVIEW, ocSaveImageDialog::OnTemplatePreview)
    EVT_UPDATE_UI(ID_TEMPLATE_PREVIEW, ocSaveImageDialog::OnTemplatePreviewUpdate)
    EVT_CHECKBOX(ID_PREVIEW, ocSaveImageDialog::OnPreview)
    EVT_UPDATE_UI(ID_PREVIEW, ocSaveImageDialog::OnPreviewUpdate)
    EVT_CHECKBOX(ID_THUMBNAIL, ocSaveImageDialog::OnThumbnail)
    EVT_UPDATE_UI(ID_THUMBNAIL, ocSaveImageDialog::OnHtmlUpdate)
    EVT_BUTTON(ID_THUMB_CREATE, ocSaveImageDialog::OnThumbcreate)
    EVT_UPDATE_UI(ID_THUMB_CREATE, ocSaveImageDialog::OnThumbControlsUpdate)
    EVT_TEXT(ID_THUMB_INDEX, ocSaveImageDialog::OnThumbindexUpdated)
    EVT_UPDATE_UI(ID_THUMB_INDEX, ocSaveImageDialog::OnThumbControlsUpdate)
    EVT_BUTTON(ID_THUMB_BROWSE, ocSaveImageDialog::OnThumbbrowse)
    EVT_UPDATE_UI(ID_THUMB_BROWSE, ocSaveImageDialog::OnThumbControlsUpdate)
    EVT_BUTTON(ID_WHY_NOT_VALID, ocSaveImageDialog::OnWhyNotValid)
    EVT_BUTTON(ID_THUMB_CHANGE, ocSaveImageDialog::OnThumbchange)
    EVT_UPDATE_UI(ID_THUMB_CHANGE, ocSaveImageDialog::OnThumbControlsUpdate)
    EVT_BUTTON(wxID_SAVE, ocSaveImageDialog::OnSave)
wxEND_EVENT_TABLE()

namespace
{
// The profile section for the web page choices. ShowModal reads and writes under this name, so
// changing it would lose the choices users have stored.
const wxString kWizard = "Wizard";
}  // namespace

// The base gets only the dialog's ID; the window itself is made by Create. Because that call comes
// from a constructor, the Create of this class runs even when a derived class overrides it.
ocSaveImageDialog::ocSaveImageDialog(wxWindow* parent)
    : ocLocalizedDialog(ID_DIALOG),
      m_FileDialog(nullptr),
      m_Image(nullptr),
      m_Decorations(nullptr),
      m_CanCreateHtml(false),
      m_CanPreview(false),
      m_CanResize(false),
      m_CanComputeSize(true),
      m_CreateHtml(false),
      m_UpdateHtml(false),
      m_SendFile(false),
      m_Thumbnail(false),
      m_Preview(false),
      m_EnforceFileSize(false),
      m_FileSize(0),
      m_WantedFileSize(0),
      m_FolderChanged(false),
      m_WebPageChanged(false),
      m_ThumbIndexChanged(false),
      m_Export(nullptr),
      m_SettingsDialog(nullptr),
      m_FilterIndex(0),
      m_Painted(false)
{
    m_FindHtml.Reset();
    Create(parent, ID_DIALOG, "Save Image As", wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
}

ocSaveImageDialog::~ocSaveImageDialog()
{
    // Normally null by now, since ShowModal deletes the settings dialog after its loop; deleting
    // null does nothing.
    delete m_SettingsDialog;
    // A file dialog left from a cancelled Save goes with us; the registry of dialogs would
    // otherwise delete it later with its parent gone.
    delete m_FileDialog;
}

bool ocSaveImageDialog::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style)
{
    // The constructor does not initialise these control pointers. They are cleared before the
    // window exists, so that code testing one, as ClearEstimate does, finds null and not a stray
    // value.
    m_TypeList = m_TemplateList = nullptr;
    m_FileSizeText = m_TemplateTitle = nullptr;
    m_WebPageBox = m_ThumbIndexBox = nullptr;
    m_IndexTitle = m_IndexSize = m_IndexMethod = m_IndexInsert = nullptr;
    m_InvalidRow = m_DetailsRow = nullptr;
    m_IndexBox = nullptr;
    ocDialogLayout::BlockEvents(this);
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    CreateControls();
    // Must follow CreateControls, which sets m_Body. The lambda reads the member at each call and
    // does not hold a copy of the pointer.
    ocScreenFit::KeepBodyOnScreen(this, [this] { return m_Body; });
    Centre(wxBOTH);
    return true;
}

void ocSaveImageDialog::FitWithin(const wxRect& area)
{
    ocScreenFit::FitBody(this, m_Body, area);
}

// The options are children of m_Body and the button row is a child of the dialog, which is why
// only the options scroll. Controls without a member are found later by their ID through
// FindWindow, so each such ID must stay unique within the dialog.
void ocSaveImageDialog::CreateControls()
{
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    SetSizer(outer);
    // The options scroll where the screen is too low for all of them; the buttons stay in view.
    m_Body = new ocLayoutScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    // A horizontal rate of 0 turns sideways scrolling off; vertically the body moves in steps of
    // 10 pixels.
    m_Body->SetScrollRate(0, 10);
    ocKeepScrollBarsInRoom(m_Body);
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    m_Body->SetSizer(top);
    // Proportion 1 gives the body all spare height, while the button row, added with 0, keeps its
    // own height.
    outer->Add(m_Body, 1, wxEXPAND);

    wxStaticBoxSizer* type = ocDialogLayout::CreateGroup(m_Body, _("Save as type"), wxVERTICAL);
    const wxString jpeg[] = {_("JPEG")};
    // The single entry is only a start value. InitDialog clears the list and fills it from
    // m_OfferedFilters.
    m_TypeList = new wxComboBox(m_Body, ID_TYPE, jpeg[0], wxDefaultPosition, wxSize(260, -1), 1, jpeg, wxCB_READONLY);
    type->Add(m_TypeList, 0, wxEXPAND | wxALL, 5);
    wxGridSizer* buttons = new wxGridSizer(2, 5, 5);
    buttons->Add(new wxButton(m_Body, ID_SETTINGS, _("Settings...")), 0, wxEXPAND);
    buttons->Add(new wxButton(m_Body, ID_IMAGE_PROPERTIES, _("Image properties...")), 0, wxEXPAND);
    buttons->Add(new wxButton(m_Body, ID_PANORAMIC_PROPERTIES, _("Panoramic image properties...")), 0, wxEXPAND);
    // The doubled ampersand shows as one; a single one would mark the next character as a keyboard
    // shortcut.
    buttons->Add(new wxButton(m_Body, ID_NOTES, _("Title && description...")), 0, wxEXPAND);
    type->Add(buttons, 0, wxEXPAND | wxALL, 5);
    top->Add(type, 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* size = ocDialogLayout::CreateGroup(m_Body, _("File size"), wxVERTICAL);
    wxBoxSizer* compute = new wxBoxSizer(wxHORIZONTAL);
    compute->Add(new wxButton(m_Body, ID_COMPUTE_FILESIZE, _("Compute file size")), 0, wxALIGN_CENTER_VERTICAL);
    m_FileSizeText = new wxStaticText(m_Body, ID_FILESIZE, wxEmptyString, wxDefaultPosition, wxSize(120, -1));
    compute->Add(m_FileSizeText, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    size->Add(compute, 0, wxEXPAND | wxALL, 5);
    wxBoxSizer* wanted = new wxBoxSizer(wxHORIZONTAL);
    wanted->Add(new wxCheckBox(m_Body, ID_ENFORCE_FILESIZE, _("Automatically resize:")), 0, wxALIGN_CENTER_VERTICAL);
    // The validator is given the address of m_WantedFileSize, the KByte figure that WantFileSize
    // reports and OnComputeFilesize fills in, with 1 as its minimum.
    wanted->Add(new ocTextCtrl(m_Body, ID_DESIRED_FILESIZE, wxEmptyString, wxDefaultPosition, wxSize(80, -1), 0,
                               ocNumberValidator(&m_WantedFileSize, ocVALIDATE_MINIMUM, 1, nullptr)),
                0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    wanted->Add(new wxStaticText(m_Body, wxID_STATIC, _("KBytes")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    size->Add(wanted, 0, wxEXPAND | wxALL, 5);
    top->Add(size, 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* web = ocDialogLayout::CreateGroup(m_Body, _("Web page"), wxVERTICAL);
    // wxRB_GROUP starts a new group that the next two buttons join, so choosing one of the three
    // clears the others.
    web->Add(new wxRadioButton(m_Body, ID_NO_HTML, _("No web page"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP), 0,
             wxALL, 3);
    web->Add(new wxRadioButton(m_Body, ID_CREATE_HTML, _("Create new web page from template")), 0, wxALL, 3);
    web->Add(new wxRadioButton(m_Body, ID_UPDATE_HTML, _("Update existing web page")), 0, wxALL, 3);
    web->Add(new wxStaticText(m_Body, wxID_STATIC, _("Web page to create or update")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    wxBoxSizer* page = new wxBoxSizer(wxHORIZONTAL);
    // wxTE_PROCESS_ENTER is what makes the box send the event behind OnWebpageEnter; without it
    // Enter would go to the dialog's normal key handling.
    m_WebPageBox = new ocTextCtrl(m_Body, ID_WEB_PAGE, wxEmptyString, wxDefaultPosition, wxSize(260, -1),
                                  wxTE_PROCESS_ENTER);
    page->Add(m_WebPageBox, 1, wxALIGN_CENTER_VERTICAL);
    page->Add(new wxButton(m_Body, ID_WEB_BROWSE, _("Browse...")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    web->Add(page, 0, wxEXPAND | wxALL, 5);
    web->Add(new wxStaticText(m_Body, wxID_STATIC, _("Template for new web pages")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    wxBoxSizer* templ = new wxBoxSizer(wxHORIZONTAL);
    // wxCB_SORT makes the list order its entries itself, so a position here is not an index into
    // the application's templates. InitDialog attaches that index to each entry instead.
    m_TemplateList = new wxComboBox(m_Body, ID_WEB_TEMPLATE, wxEmptyString, wxDefaultPosition, wxSize(260, -1), 0,
                                    nullptr, wxCB_READONLY | wxCB_SORT);
    templ->Add(m_TemplateList, 1, wxALIGN_CENTER_VERTICAL);
    templ->Add(new wxButton(m_Body, ID_TEMPLATE_PREVIEW, _("Preview")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    web->Add(templ, 0, wxEXPAND | wxALL, 5);
    // A start text only: each branch of TransferDataToWindow(bool) that deals with this label
    // replaces it.
    m_TemplateTitle = new wxStaticText(m_Body, wxID_STATIC, "$Default preview page with help");
    web->Add(m_TemplateTitle, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    web->Add(new wxCheckBox(m_Body, ID_PREVIEW, _("View in browser after saving")), 0, wxALL, 5);
    top->Add(web, 0, wxEXPAND | wxALL, 5);

    m_IndexBox = ocDialogLayout::CreateGroup(m_Body, _("Thumbnail index"), wxVERTICAL);
    wxBoxSizer* insert = new wxBoxSizer(wxHORIZONTAL);
    insert->Add(new wxCheckBox(m_Body, ID_THUMBNAIL, _("Insert thumbnail into index page")), 1,
                wxALIGN_CENTER_VERTICAL);
    insert->Add(new wxButton(m_Body, ID_THUMB_CREATE, _("Create new thumbnail index...")), 0,
                wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    m_IndexBox->Add(insert, 0, wxEXPAND | wxALL, 5);
    m_IndexBox->Add(new wxStaticText(m_Body, wxID_STATIC, _("Thumbnail index page")), 0, wxLEFT | wxRIGHT, 5);
    wxBoxSizer* index = new wxBoxSizer(wxHORIZONTAL);
    m_ThumbIndexBox = new ocTextCtrl(m_Body, ID_THUMB_INDEX, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
    index->Add(m_ThumbIndexBox, 1, wxALIGN_CENTER_VERTICAL);
    index->Add(new wxButton(m_Body, ID_THUMB_BROWSE, _("Browse...")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    m_IndexBox->Add(index, 0, wxEXPAND | wxALL, 5);
    m_InvalidRow = new wxBoxSizer(wxHORIZONTAL);
    m_InvalidRow->Add(new wxStaticText(m_Body, wxID_STATIC, _("Not a valid thumbnail index")), 1,
                      wxALIGN_CENTER_VERTICAL);
    m_InvalidRow->Add(new wxButton(m_Body, ID_WHY_NOT_VALID, _("More info")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    m_IndexBox->Add(m_InvalidRow, 0, wxEXPAND | wxALL, 5);
    m_DetailsRow = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* details = new wxBoxSizer(wxVERTICAL);
    // Walks the addresses of the four member pointers, so each pass both creates a line and stores
    // it. The order in the braces is the order on screen; ShowIndexRows fills in the texts.
    for (wxStaticText** line : {&m_IndexTitle, &m_IndexSize, &m_IndexMethod, &m_IndexInsert})
    {
        *line = new wxStaticText(m_Body, wxID_STATIC, wxEmptyString);
        details->Add(*line, 0, wxEXPAND | wxBOTTOM, 2);
    }
    m_DetailsRow->Add(details, 1, wxEXPAND);
    m_DetailsRow->Add(new wxButton(m_Body, ID_THUMB_CHANGE, _("Change thumbnail settings...")), 0,
                      wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    m_IndexBox->Add(m_DetailsRow, 0, wxEXPAND | wxALL, 5);
    // The warning stays hidden until ShowIndexRows has judged an index page; from then on that
    // method controls both rows.
    m_IndexBox->Show(m_InvalidRow, false);
    top->Add(m_IndexBox, 0, wxEXPAND | wxALL, 5);

    wxStdDialogButtonSizer* row = new wxStdDialogButtonSizer;
    row->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    row->AddButton(new wxButton(this, wxID_HELP, _("&Help")));
    wxButton* save = new wxButton(this, wxID_SAVE, _("&Save"));
    save->SetDefault();
    row->AddButton(save);
    wxButton* no = new wxButton(this, wxID_NO, _("&No"));
    row->AddButton(no);
    row->Realize();
    // The button remains in the row, but a hidden window takes no room in a sizer.
    no->Hide();
    outer->Add(row, 0, wxEXPAND | wxALL, 5);
}

// ---------------------------------------------------------------------------------------------------
// Running the dialog

int ocSaveImageDialog::ShowModal()
{
    return wxID_CANCEL;
}

// The order of the set-up matters. OfferTypes needs the image and may replace the filter index,
// FindExporter must resolve the index that results, and TransferDataToWindow relies on the
// capabilities FindExporter fetched.
int ocSaveImageDialog::ShowModal(ocImage* image, const ListOfDecorations* decorations)
{
    m_Export = nullptr;
    m_Image = image;
    m_Decorations = decorations;
    ClearEstimate();
    // The remembered type may give way in OfferTypes to one that suits this image. That substitute
    // is not written back here, so the stored type survives an image it cannot take.
    m_FilterIndex = app->m_exportList.GetProfileFilter("Settings/Export", "file type", 0);
    OfferTypes();
    m_UpdateHtml = app->GetProfileBool(kWizard, "update html", false);
    // Update wins when the profile holds both flags: true and true give an update and no new page.
    // At most one of the two is therefore set when the dialog opens.
    m_CreateHtml = app->GetProfileBool(kWizard, "create html", false) && !m_UpdateHtml;
    m_Thumbnail = app->GetProfileBool(kWizard, "create thumbnail", false);
    m_Preview = app->GetProfileBool(kWizard, "preview", false);
    m_WebTemplate = app->GetProfileString(kWizard, "web template", "Default preview page");
    m_ThumbIndex = app->GetProfileString(kWizard, "thumbnail index", wxString());
    m_ThumbIndexChanged = true;
    // A page to update is chosen anew for every save.
    m_WebPage.clear();
    m_WebPageChanged = false;
    // A changed flag makes the next refresh write the path box again. A new folder alters every
    // relative path, so this one covers both boxes.
    m_FolderChanged = true;
    FindExporter();
    ReadThumbIndex();
    TransferDataToWindow();
    m_SendFile = false;

    int result;
    {
        // Disables the application's other top-level windows for the length of the loop. The
        // enclosing braces end its life at once afterwards, so they work again before the clean-up
        // below.
        wxWindowDisabler others(this);
        result = ocLocalizedDialog::ShowModal();
    }
    // This dialog was made for the current image; the next run gets its own from
    // FetchCapabilities.
    delete m_SettingsDialog;
    m_SettingsDialog = nullptr;

    // Only OK stores the web choices, so Cancel leaves the profile's values for them alone. The
    // file type is not among them, as TakeType stores it at once. After any other result, the keys
    // held at that moment decide m_SendFile.
    if (result == wxID_OK)
    {
        app->WriteProfileBool(kWizard, "update html", m_UpdateHtml);
        app->WriteProfileBool(kWizard, "create html", m_CreateHtml);
        app->WriteProfileBool(kWizard, "create thumbnail", m_Thumbnail);
        app->WriteProfileBool(kWizard, "preview", m_Preview);
        app->WriteProfileString(kWizard, "web template", m_WebTemplate);
        app->WriteProfileString(kWizard, "thumbnail index", m_ThumbIndex);
    }
    else
        m_SendFile = SupportKeysHeld();
    return result;
}

bool ocSaveImageDialog::SupportKeysHeld()
{
    return wxGetKeyState(WXK_CONTROL) && wxGetKeyState(WXK_ALT);
}

// Several records can share one filter, so this scans for the first match. With filter indexes 0,
// 1, 1, 2, filter 1 gives record 1 and filter 5 gives -1, which ExporterOf turns into null.
int ocSaveImageDialog::FirstRecordOf(int filter)
{
    const ArrayOfExportImportInfo& records = app->m_exportList.m_records;
    for (size_t i = 0; i < records.GetCount(); ++i)
        if (records[i].m_filterIndex == filter)
            return static_cast<int>(i);
    return -1;
}

ocExport* ocSaveImageDialog::ExporterOf(int record)
{
    // The cast yields null for an entry that is not an ocExport, so callers must test the result
    // even for a valid record. Only negative records are caught here; an upper bound is not
    // checked.
    return record < 0 ? nullptr : dynamic_cast<ocExport*>(app->m_exportList.Filter(record));
}

// The index of a wildcard is the filter number. Filters with no exporter are kept in the list;
// only an exporter that refuses the image removes its filter.
void ocSaveImageDialog::OfferTypes()
{
    m_OfferedFilters.clear();
    for (size_t i = 0; i < app->m_exportList.m_wildcards.GetCount(); ++i)
    {
        const int filter = static_cast<int>(i);
        ocExport* exporter = ExporterOf(FirstRecordOf(filter));
        // A layered type refuses an image that was not made of layers, a sharpened or resized
        // panorama among them: it is not offered, rather than refused once a file is named.
        if (!exporter || exporter->CanExport(this, ExportCheckSilent, m_Image))
            m_OfferedFilters.push_back(filter);
    }
    // With filters 0 to 3 and 1 refused, the list holds 0, 2, 3, and a remembered 1 becomes 0.
    // When nothing is offered the index stays as it was.
    if (!m_OfferedFilters.empty() &&
        std::find(m_OfferedFilters.begin(), m_OfferedFilters.end(), m_FilterIndex) == m_OfferedFilters.end())
        m_FilterIndex = m_OfferedFilters.front();
}

wxString ocSaveImageDialog::TypeEntry(int filter)
{
    const ExportImportList& list = app->m_exportList;
    // The filter must be a valid index into both lists, which run in parallel. Only the
    // description is translated; the patterns are appended unchanged.
    return wxGetTranslation(list.m_descriptions[filter]) + " " + list.m_wildcards[filter];
}

// Turns a filter number into a list position, the reverse of OnTypeSelected. With 0, 2, 3 offered,
// filter 2 is position 1, while filter 1 gives wxNOT_FOUND and clears the selection.
void ocSaveImageDialog::SelectType(int filter)
{
    const auto at = std::find(m_OfferedFilters.begin(), m_OfferedFilters.end(), filter);
    m_TypeList->SetSelection(at == m_OfferedFilters.end() ? wxNOT_FOUND
                                                          : static_cast<int>(at - m_OfferedFilters.begin()));
}

void ocSaveImageDialog::FindExporter()
{
    // m_Export and the capability flags describe one type together, so both are renewed whenever
    // the filter index changes.
    m_Export = ExporterOf(FirstRecordOf(m_FilterIndex));
    FetchCapabilities();
}

void ocSaveImageDialog::FetchCapabilities()
{
    // The old settings dialog goes first because MoreDialog below supplies another. This class
    // owns the result and deletes it here, after the modal loop and in the destructor.
    delete m_SettingsDialog;
    m_SettingsDialog = nullptr;
    if (!m_Export)
    {
        // Without an exporter every ability is off, which disables the web page and file size
        // controls through their update handlers; the null settings dialog does the same for its
        // button.
        m_CanCreateHtml = m_CanPreview = m_CanResize = false;
        m_TypeName.clear();
        return;
    }
    m_CanCreateHtml = m_Export->CanCreateHtml();
    m_CanPreview = m_Export->CanPreview();
    m_CanResize = m_Export->CanResizeImage();
    m_SettingsDialog = m_Export->MoreDialog(this, m_Image);
    m_TypeName = m_Export->TypeName();
}

// The settings dialog's own title comes first, then the type's name, then a plain text. With no
// title and a type name of JPEG the untranslated label is "JPEG settings...".
void ocSaveImageDialog::LabelSettingsButton()
{
    wxString label;
    if (m_SettingsDialog && !m_SettingsDialog->GetTitle().empty())
        label = m_SettingsDialog->GetTitle() + "...";
    else if (!m_TypeName.empty())
        label = Cor_String(_("%1 settings..."), wxGetTranslation(m_TypeName));
    else
        label = _("Settings...");
    FindWindow(ID_SETTINGS)->SetLabel(label);
}

void ocSaveImageDialog::InitDialog()
{
    LabelSettingsButton();

    m_TemplateList->Clear();
    // Each entry carries its index in m_webTemplates plus one, since the list sorts itself and
    // positions cannot be used. The first template is stored as 1, which leaves 0 to mean no data,
    // as for the "(none available)" entry.
    for (size_t i = 0; i < app->m_webTemplates.size(); ++i)
        m_TemplateList->Append(app->m_webTemplates[i]->m_Name, reinterpret_cast<void*>(i + 1));
    // The record is copied. When the name is unknown only m_Valid is cleared and the other fields
    // may still describe an earlier template, so test m_Valid before reading them.
    if (const ExportTemplateInfo* chosen = FindWebTemplate(m_WebTemplate))
        m_WebInfo = *chosen;
    else
        m_WebInfo.m_Valid = false;
    if (!HasWebTemplates())
    {
        m_TemplateList->Append(_("(none available)"));
        m_TemplateList->Disable();
    }

    // Entries go in by the order of m_OfferedFilters, because SelectType and OnTypeSelected both
    // map positions through that vector. The text is cut at the first bar, which keeps the file
    // dialog's pattern part out of view.
    m_TypeList->Clear();
    for (int filter : m_OfferedFilters)
        m_TypeList->Append(TypeEntry(filter).BeforeFirst('|'));
    SelectType(m_FilterIndex);

    ClearEstimate();
    // Comes last, so that whatever the base class does finds both lists filled.
    ocLocalizedDialog::InitDialog();
}

bool ocSaveImageDialog::HasWebTemplates() const
{
    return !app->m_webTemplates.empty();
}

const ExportTemplateInfo* ocSaveImageDialog::FindWebTemplate(const wxString& name) const
{
    // The comparison is exact, including case, and the first of two templates with the same name
    // wins.
    for (const ExportTemplateInfo* info : app->m_webTemplates)
        if (info->m_Name == name)
            return info;
    return nullptr;
}

// Called where the output's size may have changed, such as after a new type or new settings. It
// also lifts the block a failed measurement puts on automatic resizing; the figures in m_FileSize
// and m_WantedFileSize stay.
void ocSaveImageDialog::ClearEstimate()
{
    m_CanComputeSize = true;
    if (m_FileSizeText)
        m_FileSizeText->SetLabel(wxEmptyString);
}

// ---------------------------------------------------------------------------------------------------
// Showing the choices

bool ocSaveImageDialog::TransferDataToWindow()
{
    return TransferDataToWindow(false);
}

bool ocSaveImageDialog::TransferDataFromWindow()
{
    // The handlers keep the members current.
    return true;
}

bool ocSaveImageDialog::WebPageActive() const
{
    return m_CanCreateHtml && (m_CreateHtml || m_UpdateHtml);
}

wxString ocSaveImageDialog::Relative(const wxString& path) const
{
    return Cor_RelativePath(app->m_saveImageFolder, true, path, false, false);
}

// Choices the exporter cannot honour are shown as off but mostly kept. With m_CreateHtml set and
// an exporter without web pages, "No web page" is selected, and a later type that can create pages
// brings the choice back.
bool ocSaveImageDialog::TransferDataToWindow(bool)
{
    const bool active = WebPageActive();
    static_cast<wxRadioButton*>(FindWindow(ID_NO_HTML))->SetValue(!active);
    static_cast<wxRadioButton*>(FindWindow(ID_CREATE_HTML))->SetValue(m_CanCreateHtml && m_CreateHtml);
    static_cast<wxRadioButton*>(FindWindow(ID_UPDATE_HTML))->SetValue(m_CanCreateHtml && m_UpdateHtml);
    static_cast<wxCheckBox*>(FindWindow(ID_THUMBNAIL))->SetValue(active && m_Thumbnail);
    static_cast<wxCheckBox*>(FindWindow(ID_PREVIEW))->SetValue(active && m_CanPreview && m_Preview);

    // The search heeds case, as FindWebTemplate does, so the selection and m_WebInfo agree. An
    // unknown name leaves the selection as it is.
    const int shown = m_TemplateList->FindString(m_WebTemplate, true);
    if (shown != wxNOT_FOUND)
        m_TemplateList->SetSelection(shown);

    // Unlike the other choices, the page name is really dropped here: it does not survive a
    // refresh while no web page is active. m_ThumbIndex below keeps its value and only its box is
    // emptied.
    if (!active || m_WebPage.empty())
    {
        m_WebPage.clear();
        m_WebPageBox->SetValue(wxEmptyString);
    }
    else if (m_WebPageChanged || m_FolderChanged)
        m_WebPageBox->SetValue(Relative(m_WebPage));

    // The warning needs both a remembered name and some templates to choose from. With no
    // templates at all the list already says so, and this line stays empty.
    if (m_WebInfo.m_Valid)
        m_TemplateTitle->SetLabel(m_WebInfo.Description());
    else if (!m_WebTemplate.empty() && HasWebTemplates())
        m_TemplateTitle->SetLabel(_("Not a valid web page template"));
    else
        m_TemplateTitle->SetLabel(wxEmptyString);

    if (!active || !m_Thumbnail || m_ThumbIndex.empty())
        m_ThumbIndexBox->SetValue(wxEmptyString);
    else if (m_ThumbIndexChanged || m_FolderChanged)
        m_ThumbIndexBox->SetValue(Relative(m_ThumbIndex));

    // With the flags down, later refreshes leave filled path boxes alone, so they do not overwrite
    // what the user is typing. A box emptied above is filled again only after its own flag or
    // m_FolderChanged has been set.
    m_FolderChanged = m_WebPageChanged = m_ThumbIndexChanged = false;
    // Showing or hiding rows changes the height, so the layout follows it: first the group, then
    // FitInside to give the scroll range its new size, then the dialog. The dialog keeps its outer
    // size and the body scrolls.
    ShowIndexRows();
    m_IndexBox->Layout();
    m_Body->FitInside();
    Layout();
    Refresh();
    return true;
}

// At most one of the two rows is visible: the details for a valid index, the warning for a named
// page that is not valid. An empty name shows neither, as nothing has been chosen yet.
void ocSaveImageDialog::ShowIndexRows()
{
    const bool thumbnails = WebPageActive() && m_Thumbnail;
    const bool details = thumbnails && m_ThumbInfo.m_Valid;
    if (details)
    {
        m_IndexTitle->SetLabel(Cor_String(_("Title: %1"), m_ThumbInfo.m_Title));
        // A width of 120 and a height of 90 read "Maximum thumbnail size 120 x 90" before
        // translation.
        m_IndexSize->SetLabel(
            Cor_String(_("Maximum thumbnail size %1!d! x %2!d!"), m_ThumbInfo.m_Width, m_ThumbInfo.m_Height));
        // Any method other than the two tested is described as fitting the height; in the same
        // way, any insert setting but ThumbInsertLast reads as first.
        m_IndexMethod->SetLabel(m_ThumbInfo.m_Method == ThumbMethodFitWidthAndCrop ? _("Scale to fit width, then crop")
                                : m_ThumbInfo.m_Method == ThumbMethodFit         ? _("Scale to fit")
                                                                                  : _("Scale to fit height, then crop"));
        m_IndexInsert->SetLabel(m_ThumbInfo.m_Insert == ThumbInsertLast ? _("Insert newest thumbnail last")
                                                                         : _("Insert newest thumbnail first"));
    }
    m_IndexBox->Show(m_DetailsRow, details);
    m_IndexBox->Show(m_InvalidRow, thumbnails && !details && !m_ThumbIndex.empty());
}

// ---------------------------------------------------------------------------------------------------
// File type and the exporter's settings

void ocSaveImageDialog::OnPaint(wxPaintEvent& event)
{
    // Lets the normal painting go on; this handler only uses the first paint as the sign that the
    // dialog is on screen.
    event.Skip();
    if (m_Painted)
        return;
    // Set before the check, because a message shown by it can make this dialog repaint and enter
    // here again. It is not reset, so the check at first paint happens once for each dialog object
    // and TakeType repeats it for a new type.
    m_Painted = true;
    if (m_Export)
        m_Export->CheckInstallation(this, ExportCheckInteractive);
}

void ocSaveImageDialog::OnTypeSelected(wxCommandEvent&)
{
    const int previous = m_FilterIndex;
    const int chosen = m_TypeList->GetSelection();
    // The position is -1 when nothing is selected. The test also protects the lookup below, which
    // turns the list position into a filter number.
    if (chosen < 0 || chosen >= static_cast<int>(m_OfferedFilters.size()))
        return;
    m_FilterIndex = m_OfferedFilters[chosen];
    // Picking the same type again keeps the present settings dialog and the size estimate.
    if (m_FilterIndex == previous || !m_Image)
        return;
    TakeType(m_FilterIndex);
}

// FindExporter must run before the label and the controls are refreshed, since both read what it
// fetched.
void ocSaveImageDialog::TakeType(int filter)
{
    m_FilterIndex = filter;
    FindExporter();
    LabelSettingsButton();
    TransferDataToWindow();
    ClearEstimate();
    if (m_Export)
        m_Export->CheckInstallation(this, ExportCheckInteractive);
    // Stored at once and not on OK, so the type is remembered even if the dialog is then
    // cancelled.
    app->m_exportList.WriteProfileFilter("Settings/Export", "file type", m_FilterIndex);
}

void ocSaveImageDialog::OnSettings(wxCommandEvent&)
{
    if (m_SettingsDialog)
    {
        // The exporter stores its settings itself; a fresh options dialog shows them next time.
        m_SettingsDialog->ShowModal();
        // New settings can change what the exporter is able to do, so the flags are read again.
        // This also replaces the dialog that has just closed, so m_SettingsDialog must not be held
        // across the call.
        FetchCapabilities();
        LabelSettingsButton();
        TransferDataToWindow();
    }
    ClearEstimate();
}

// ---------------------------------------------------------------------------------------------------
// The image's own dialogs

void ocSaveImageDialog::OnImageProperties(wxCommandEvent&)
{
    ocImageProperties dialog(m_Image, this);
    // Only OK marks the document as changed, and an image may have no document. The estimate is
    // cleared in either case.
    if (dialog.ShowModal() == wxID_OK && m_Image->m_Document)
        m_Image->m_Document->Modify(true);
    ClearEstimate();
}

void ocSaveImageDialog::OnPanoramicProperties(wxCommandEvent&)
{
    ocPanoramicProperties dialog(m_Image, this);
    if (dialog.ShowModal() == wxID_OK && m_Image->m_Document)
        m_Image->m_Document->Modify(true);
    ClearEstimate();
}

void ocSaveImageDialog::OnImageNotes(wxCommandEvent&)
{
    EditNotes();
}

bool ocSaveImageDialog::EditNotes()
{
    const bool edited = ocNotes::EditImageNotes(m_Image, this);
    if (edited && m_Image->m_Document)
    {
        // The hint names the image and the null sender means no view is left out of the update.
        // The hint lives on the stack, so it is valid only during the call.
        m_Image->m_Document->Modify(true);
        ocHint hint(PanoramaHintImage, m_Image);
        m_Image->m_Document->UpdateAllViews(nullptr, &hint);
    }
    TransferDataToWindow();
    return edited;
}

// ---------------------------------------------------------------------------------------------------
// File size

void ocSaveImageDialog::OnComputeFilesize(wxCommandEvent&)
{
    // The size is measured by a real export to a scratch file, at scale 1 and without web page
    // records, and the file's length is then read. An exporter that cannot resize is not tried, as
    // the figure only serves automatic resizing.
    const int record = FirstRecordOf(m_FilterIndex);
    ocExport* exporter = ExporterOf(record);
    wxString path;
    bool measured = false;
    if (exporter && exporter->CanResizeImage())
    {
        path = Cor_TempNam(ocScratchFolder::Path().wc_str(), L"_ocsave", app->m_exportList.FilterType(record).wc_str());
        // The tests run from left to right, so nothing is written without a file name or after the
        // exporter has refused the image.
        if (!path.empty() && exporter->CanExport(this, ExportCheckTrial, m_Image) &&
            exporter->Export(this, m_Image, path, m_Decorations, Vector2(1, 1), Vector2(0, 0), wxString(), nullptr,
                             nullptr, nullptr, false, 0, 0))
        {
            const wxULongLong length = wxFileName::GetSize(path);
            if (length != wxInvalidSize)
            {
                const int64_t bytes = static_cast<int64_t>(length.GetValue());
                // Rounds up to whole KBytes: 1 byte and 1024 bytes both give 1, and 1025 bytes
                // give 2.
                m_FileSize = (bytes + 1023) >> 10;
                // The measured size becomes the starting point for the wanted size and replaces
                // any earlier number.
                m_WantedFileSize = static_cast<int>(m_FileSize);
                measured = true;
            }
        }
    }
    // Runs after success and failure alike, so a partly written scratch file is removed too. The
    // path is empty when no name was obtained.
    if (!path.empty())
        wxRemoveFile(path);
    if (!measured)
    {
        // Disables the resize box and its number until ClearEstimate or a successful measurement.
        // The compute button depends only on m_CanResize, so the user can try again.
        m_CanComputeSize = false;
        m_FileSizeText->SetLabel(wxEmptyString);
        return;
    }
    m_FileSizeText->SetLabel(Cor_String(_("%1!d! KBytes"), m_FileSize));
    m_CanComputeSize = true;
    TransferDataToWindow();
}

void ocSaveImageDialog::OnEnforceFilesize(wxCommandEvent& event)
{
    m_EnforceFileSize = event.IsChecked();
}

// ---------------------------------------------------------------------------------------------------
// Enabled states

void ocSaveImageDialog::OnSettingsUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_SettingsDialog != nullptr);
}

void ocSaveImageDialog::OnComputeFilesizeUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_CanResize);
}

void ocSaveImageDialog::OnEnforceFilesizeUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_CanResize && m_CanComputeSize);
}

void ocSaveImageDialog::OnDesiredFilesizeUpdate(wxUpdateUIEvent& event)
{
    // Each condition narrows the one before: the exporter can resize, the last measurement did not
    // fail, and the box is ticked.
    event.Enable(m_CanResize && m_CanComputeSize && m_EnforceFileSize);
}

void ocSaveImageDialog::OnHtmlOptionUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_CanCreateHtml);
}

void ocSaveImageDialog::OnHtmlUpdate(wxUpdateUIEvent& event)
{
    event.Enable(WebPageActive());
}

void ocSaveImageDialog::OnWebtemplateUpdate(wxUpdateUIEvent& event)
{
    // A template matters only for a new page, so updating an existing one leaves the list
    // disabled.
    event.Enable(m_CanCreateHtml && m_CreateHtml && HasWebTemplates());
}

void ocSaveImageDialog::OnTemplatePreviewUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_CanCreateHtml && m_CreateHtml && m_WebInfo.m_Valid);
}

void ocSaveImageDialog::OnPreviewUpdate(wxUpdateUIEvent& event)
{
    event.Enable(WebPageActive() && m_CanPreview);
}

void ocSaveImageDialog::OnThumbControlsUpdate(wxUpdateUIEvent& event)
{
    event.Enable(WebPageActive() && m_Thumbnail);
}

// ---------------------------------------------------------------------------------------------------
// The choices

const ExportTemplateInfo* ocSaveImageDialog::GetThumbInfo()
{
    // The pointer leads into this dialog, so the caller must copy the record or finish with it
    // before the dialog is destroyed or run again. The record can still be marked invalid in
    // m_Valid.
    return WantThumbnail() ? &m_ThumbInfo : nullptr;
}

const ExportTemplateInfo* ocSaveImageDialog::GetWebInfo()
{
    return WantHtml() ? &m_WebInfo : nullptr;
}

int64_t ocSaveImageDialog::GetFileSize()
{
    // In KBytes, from the last successful measurement, and 0 before the first one. ClearEstimate
    // empties the label but not this number.
    return m_FileSize;
}

int ocSaveImageDialog::GetFilterIndex()
{
    return m_FilterIndex;
}

ocFindHtml* ocSaveImageDialog::GetFindHtml()
{
    return &m_FindHtml;
}

wxString ocSaveImageDialog::GetPath()
{
    return m_Path;
}

void ocSaveImageDialog::SetFilterIndex(int index)
{
    // Stores the number only; the exporter and its flags still belong to the former type until
    // FindExporter runs. ShowModal replaces the value with the one from the profile.
    m_FilterIndex = index;
}

bool ocSaveImageDialog::WantCreateHtml()
{
    // The stored choice is kept even for an exporter without web pages, so m_CreateHtml alone does
    // not tell whether a page will be made.
    return m_CanCreateHtml && m_CreateHtml;
}

int64_t ocSaveImageDialog::WantFileSize()
{
    // Given whether or not automatic resizing is ticked; m_EnforceFileSize holds that choice.
    return static_cast<int64_t>(m_WantedFileSize);
}

bool ocSaveImageDialog::WantHtml()
{
    return WantCreateHtml() || WantUpdateHtml();
}

bool ocSaveImageDialog::WantPreview()
{
    return WantHtml() && m_Preview;
}

bool ocSaveImageDialog::WantSendFile()
{
    return m_SendFile;
}

bool ocSaveImageDialog::WantThumbnail()
{
    return WantHtml() && m_Thumbnail;
}

bool ocSaveImageDialog::WantUpdateHtml()
{
    // Stricter than WebPageActive, which is true as soon as updating is chosen: here a page must
    // be named as well. WantHtml, WantPreview and WantThumbnail inherit this, so they are false
    // for an update without a page.
    return m_CanCreateHtml && m_UpdateHtml && !m_WebPage.empty();
}

wxString ocSaveImageDialog::WebPageName()
{
    return m_WebPage;
}
