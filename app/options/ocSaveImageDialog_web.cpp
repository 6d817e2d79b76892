// The "Web page" and "Thumbnail index" boxes of the save-image dialog: they only prepare the
// dialog's choices. The pages themselves are written by the exporter when the caller exports,
// except a new index page, which is made here from its template as soon as it is asked for.
#include "options/ocSaveImageDialog.h"

#include "options/ocThumbProperties.h"

#include "dialogs/ocFileDialog.h"
#include "dialogs/ocTextCtrl.h"
#include "image/ocImage.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"
#include "webexport/ocExport.h"

#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <memory>

namespace
{
// The file types of the page dialogs; `gap` separates a description from its patterns.
wxString PageWildcard(const wxString& gap)
{
    return _("Web pages") + gap + "(*.html;*.htm)|*.html;*.htm|" + _("All files") + gap + "(*.*)|*.*";
}

wxString Absolute(const wxString& typed)
{
    return wxFileName(typed).IsAbsolute() ? typed : app->m_saveImageFolder + typed;
}
}  // namespace

void ocSaveImageDialog::ReadThumbIndex()
{
    ocExport::ParseTemplate(m_ThumbIndex, &m_ThumbInfo, "<!--thumbtemplate", "thumbnails", true);
}

wxString ocSaveImageDialog::BrowseWebPage()
{
    ocFileDialog dialog(this, _("Web page"), app->m_saveImageFolder, wxString(), PageWildcard(" "),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

// ---------------------------------------------------------------------------------------------------
// Web page

void ocSaveImageDialog::OnNohtml(wxCommandEvent&)
{
    m_CreateHtml = m_UpdateHtml = false;
    TransferDataToWindow();
}

void ocSaveImageDialog::OnCreatehtml(wxCommandEvent&)
{
    m_CreateHtml = true;
    m_UpdateHtml = false;
    TransferDataToWindow();
}

void ocSaveImageDialog::OnUpdatehtml(wxCommandEvent&)
{
    m_CreateHtml = false;
    m_UpdateHtml = true;
    TransferDataToWindow();
}

void ocSaveImageDialog::OnWebpageEnter(wxCommandEvent&)
{
    if (!m_WebPageBox->IsModified())
        return;
    m_WebPage = Absolute(m_WebPageBox->GetValue());
    m_WebPageBox->MarkClean();
    TransferDataToWindow();
}

void ocSaveImageDialog::OnWebbrowse(wxCommandEvent&)
{
    const wxString path = BrowseWebPage();
    if (path.empty())
        return;
    m_WebPage = path;
    m_WebPageChanged = true;
    ChangeSaveFolder(path);
    TransferDataToWindow();
}

void ocSaveImageDialog::OnWebtemplateSelected(wxCommandEvent&)
{
    // Entries carry their place in the application's template list plus one; "(none available)"
    // carries nothing.
    const int selection = m_TemplateList->GetSelection();
    const size_t entry = selection == wxNOT_FOUND
                             ? 0
                             : reinterpret_cast<size_t>(m_TemplateList->GetClientData(static_cast<unsigned>(selection)));
    if (entry == 0 || entry > app->m_webTemplates.size())
    {
        m_WebTemplate.clear();
        m_WebInfo.m_Valid = false;
    }
    else
    {
        m_WebTemplate = app->m_webTemplates[entry - 1]->m_Name;
        m_WebInfo = *app->m_webTemplates[entry - 1];
    }
    TransferDataToWindow();
}

void ocSaveImageDialog::OnTemplatePreview(wxCommandEvent&)
{
    if (!m_WebInfo.m_Valid)
        return;
    std::unique_ptr<ocExport> temporary;
    ocExport* exporter = m_Export;
    if (!exporter)
    {
        temporary = std::make_unique<ocExport>();
        exporter = temporary.get();
    }
    if (!exporter->ExportSampleHtml(this, m_Image, &m_WebInfo).empty())
        exporter->Preview();
}

void ocSaveImageDialog::OnPreview(wxCommandEvent& event)
{
    m_Preview = event.IsChecked();
    TransferDataToWindow();
}

// ---------------------------------------------------------------------------------------------------
// Thumbnail index

void ocSaveImageDialog::OnThumbnail(wxCommandEvent& event)
{
    m_Thumbnail = event.IsChecked();
    TransferDataToWindow();
}

void ocSaveImageDialog::OnThumbindexUpdated(wxCommandEvent&)
{
    // The refresh's own changes leave the box clean.
    if (!m_ThumbIndexBox || !m_ThumbIndexBox->IsModified())
        return;
    m_ThumbIndex = Absolute(m_ThumbIndexBox->GetValue());
    m_ThumbIndexBox->MarkClean();
    ReadThumbIndex();
    TransferDataToWindow();
}

void ocSaveImageDialog::OnThumbbrowse(wxCommandEvent&)
{
    const wxString path = BrowseWebPage();
    if (path.empty())
        return;
    m_ThumbIndex = path;
    m_ThumbIndexChanged = true;
    ChangeSaveFolder(path);
    TransferDataToWindow();
    ReadThumbIndex();
    TransferDataToWindow();
}

void ocSaveImageDialog::OnThumbcreate(wxCommandEvent&)
{
    ocThumbProperties properties(m_Image ? m_Image->m_Document : nullptr, this);
    if (properties.ShowModal() != wxID_OK)
        return;
    ocFileDialog dialog(this, _("Save thumbnail index"), app->m_saveImageFolder, wxString(), PageWildcard(""),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_ThumbIndex = dialog.GetPath();
    m_ThumbIndexChanged = true;
    m_ThumbInfo = properties.m_Template;
    ocExport::ThumbIndexCreate(m_ThumbIndex, m_ThumbInfo);
    ReadThumbIndex();
    TransferDataToWindow();
}

void ocSaveImageDialog::OnThumbchange(wxCommandEvent&)
{
    ocThumbProperties properties(m_Image ? m_Image->m_Document : nullptr, this);
    if (properties.ShowModal(m_ThumbInfo) != wxID_OK)
        return;
    ocExport::ThumbIndexChange(m_ThumbIndex, m_ThumbInfo);
    ReadThumbIndex();
    TransferDataToWindow();
}

void ocSaveImageDialog::OnWhyNotValid(wxCommandEvent&)
{
    // The reason names files: it is shown as it stands, only wrapped.
    app->MessageBox(Cor_Message("%1", m_ThumbInfo.m_Error), wxICON_EXCLAMATION, 0);
}
