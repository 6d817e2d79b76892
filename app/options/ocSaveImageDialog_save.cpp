// The Save button of the save-image dialog: the output file is chosen and every choice checked
// against it and its exporter; each refusal leaves the dialog open with the choices as they were,
// and only a save that passed them all ends the dialog with OK.
#include "options/ocSaveImageDialog.h"

#include "dialogs/ocFileDialog.h"
#include "dialogs/ocTip.h"
#include "image/ocImage.h"
#include "services/Cor_Format.h"
#include "services/Cor_Html.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "webexport/ocExport.h"

#include <wx/combobox.h>
#include <wx/intl.h>

#include <algorithm>

namespace
{
const unsigned int kWarning = wxOK | wxICON_EXCLAMATION;
const unsigned int kYesNo = wxYES | wxNO | wxICON_EXCLAMATION;

// A list of files, one a line, names more than one file.
bool ManyFiles(const wxString& list)
{
    const size_t firstBreak = list.find('\n');
    return firstBreak != wxString::npos && firstBreak + 1 < list.length();
}
}  // namespace

void ocSaveImageDialog::OnSave(wxCommandEvent&)
{
    if (!Validate())
        return;
    if (SupportKeysHeld())
        m_SendFile = true;

    wxString folder, name, ext;
    Cor_SplitPath(m_WebPage, &folder, &name, &ext);
    if (!m_WebPage.empty() && !ext.IsSameAs(".html", false) && !ext.IsSameAs(".htm", false))
    {
        m_WebPage = folder + name + ".html";
        m_WebPageChanged = true;
        TransferDataToWindow();
    }

    if (m_EnforceFileSize)
        FindWindow(ID_DESIRED_FILESIZE)->GetValidator()->TransferFromWindow();
    else
        m_WantedFileSize = 0;

    if (!CheckWebChoices())
        return;
    wxString path;
    if (!ChooseOutputPath(path))
        return;
    ChangeSaveFolder(path);
    TransferDataToWindow();

    const int record = app->m_exportList.FindFilterFor(
        path, m_FilterIndex, _("Can't save %1 because the file type %2 is not supported."));
    ocExport* exporter = ExporterOf(record);
    if (!exporter || !AgreeWebChoicesWithExporter(record, exporter))
        return;
    if (!exporter->CanExport(this, ExportCheckInteractive, m_Image))
        return;
    if (WantUpdateHtml() && !FindImageInPage(path))
        return;
    if (!ConfirmOverwrite(exporter, path) || !ConfirmNotes() || !WaitForSharedFiles(exporter, path))
        return;
    m_Path = path;
    EndModal(wxID_OK);
}

bool ocSaveImageDialog::CheckWebChoices()
{
    wxString refusal;
    if (WantCreateHtml() && !m_WebInfo.m_Valid)
        refusal = _("You selected 'Create web page from template' but you have not chosen a web page template.");
    else if (m_CanCreateHtml && m_UpdateHtml && m_WebPage.empty())
        refusal = _("You selected 'Update existing web page' but you have not entered a web page name.");
    else if (WantThumbnail() && !m_ThumbInfo.m_Valid)
        refusal = _("You selected 'Insert thumbnail into index page' but you have not chosen a thumbnail index "
                    "template.");
    if (refusal.empty())
        return true;
    app->MessageBox(Cor_Message(refusal), kWarning, 0);
    return false;
}

// The output file from the file dialog, completed with the chosen type's extension when typed
// without one. The file dialog stays for the next press until a file was chosen.
bool ocSaveImageDialog::ChooseOutputPath(wxString& path)
{
    // The file chooser offers the types the type list offers.
    wxString wildcard;
    for (int filter : m_OfferedFilters)
        wildcard += (wildcard.empty() ? wxString() : wxString("|")) + TypeEntry(filter);
    if (!m_FileDialog)
        m_FileDialog = new ocFileDialog(this, _("Save Image As"), app->m_saveImageFolder, wxString(), wildcard,
                                        wxFD_SAVE);
    m_FileDialog->SetWildcard(wildcard);
    m_FileDialog->SetDirectory(app->m_saveImageFolder);
    m_FileDialog->SetFilename(wxString());
    m_FileDialog->SetFilterIndex(std::max(m_TypeList->GetSelection(), 0));
    if (m_FileDialog->ShowModal() != wxID_OK)
        return false;
    if (SupportKeysHeld())
        m_SendFile = true;
    path = m_FileDialog->GetPath();
    delete m_FileDialog;
    m_FileDialog = nullptr;

    wxString folder, name, ext;
    Cor_SplitPath(path, &folder, &name, &ext);
    const int record = FirstRecordOf(m_FilterIndex);
    if (ext.empty() && record >= 0)
        path = folder + name + app->m_exportList.FilterType(record);
    return true;
}

void ocSaveImageDialog::ChangeSaveFolder(const wxString& path)
{
    wxString folder;
    Cor_SplitPath(path, &folder, nullptr, nullptr);
    app->m_saveImageFolder = folder;
    m_FolderChanged = true;
    app->WriteProfileFolderName("Settings/Recent folders", "saveimage", folder);
}

// A file of another type than the chosen one may not do what the web choices ask: the dialog
// takes the file's type, and the user either goes on with it or has the choice corrected.
bool ocSaveImageDialog::AgreeWebChoicesWithExporter(int record, ocExport* exporter)
{
    enum Problem
    {
        None,
        CannotCreate,
        CannotView,
        RequiresPage
    };
    Problem problem = None;
    if (WantHtml() && !exporter->CanCreateHtml())
        problem = CannotCreate;
    else if (WantPreview() && !exporter->CanPreview())
        problem = CannotView;
    else if (!WantHtml() && exporter->RequiresHtml())
        problem = RequiresPage;
    if (problem == None)
        return true;

    const int filter = app->m_exportList.m_records[record].m_filterIndex;
    SelectType(filter);
    if (filter != m_FilterIndex)
        TakeType(filter);

    const wxString question =
        problem == CannotCreate ? _("You selected 'Create web page from template' or 'Update existing web page' but "
                                    "the %1 module cannot create a web page.\n\nContinue?")
        : problem == CannotView ? _("You selected 'View in browser' but the %1 module cannot view a web page.\n\n"
                                    "Continue?")
                                : _("You selected neither 'Create web page from template' nor 'Update existing web "
                                    "page' but the %1 module requires a web page.\n\nContinue?");
    if (app->MessageBox(Cor_Message(question, exporter->TypeName()), kYesNo, 0) != wxID_NO)
        return true;
    if (problem == CannotCreate)
    {
        m_WebPage.clear();
        m_WebPageChanged = true;
        m_CreateHtml = m_UpdateHtml = false;
    }
    else if (problem == CannotView)
        m_Preview = false;
    else
    {
        m_CreateHtml = true;
        m_UpdateHtml = false;
    }
    TransferDataToWindow();
    return false;
}

// The page to update must hold the image's code (or a place for it); its positions stay in the
// scanner for the exporter. A long page is read with Cancel: stopped, nothing is saved.
bool ocSaveImageDialog::FindImageInPage(const wxString& path)
{
    wxString name, pageName, pageExtension;
    Cor_SplitPath(path, nullptr, &name, nullptr);
    Cor_SplitPath(m_WebPage, nullptr, &pageName, &pageExtension);
    app->ShowProgress(0, Cor_String(_("Reading %1%2"), pageName, pageExtension).wc_str(), ProgressCancel,
                      _("reading the web page"), wxString());
    wxString text, charset;
    Cor_HtmlRefusal why = Cor_HtmlTaken;
    const bool read = Cor_ReadHtml(m_WebPage, &text, &charset, nullptr, &why);
    const bool scanned = read && m_FindHtml.FindImage(text, ocExport::SafeImageName(name));
    app->HideProgress();
    if (!read)
    {
        const wxString message = Cor_HtmlRefusalMessage(why, m_WebPage);
        if (!message.empty())
            app->MessageBox(message, kWarning, 0);
        m_FindHtml.Reset();
        return false;
    }
    if (!scanned)
        return false;
    if (m_FindHtml.m_ImagePositions.IsEmpty())
    {
        app->MessageBox(Cor_Message(_("Unable to find image %1 in file %2."), path, m_WebPage), kWarning, 0);
        m_FindHtml.Reset();
        return false;
    }
    return true;
}

bool ocSaveImageDialog::WantsDefaultPage()
{
    return WantCreateHtml() && m_WebPage.empty();
}

bool ocSaveImageDialog::ConfirmOverwrite(ocExport* exporter, const wxString& path)
{
    const wxString existing = exporter->ExistingFiles(m_Image, path, WantsDefaultPage(), WantPreview(),
                                                      WantThumbnail(), WantCreateHtml() ? m_WebPage : wxString());
    if (existing.empty())
        return true;
    const wxString question = ManyFiles(existing) ? _("These files already exist. Do you want to replace them?")
                                                  : _("This file already exists. Do you want to replace it?");
    return app->MessageBox(Cor_Message("%1\n%2", existing, question), kYesNo, 0) != wxID_NO;
}

// A new page shows the image's title and description: without them the user may still write
// them in the notes editor first.
bool ocSaveImageDialog::ConfirmNotes()
{
    if (!WantCreateHtml())
        return true;
    const bool noTitle = m_Image->m_NotesTitle.empty();
    const bool noDescription = m_Image->m_NotesText.empty();
    if (!noTitle && !noDescription)
        return true;
    const wxString text =
        noTitle && noDescription
            ? _("You selected 'Create web page' but you have entered neither title nor description for the image.\n\n"
                "Continue?\n\n\"No\" To edit title and description with the Notes dialog.")
        : noDescription ? _("You selected 'Create web page' but you have not entered a description for the image.\n\n"
                            "Continue?\n\n\"No\" To edit title and description with the Notes dialog.")
                        : _("You selected 'Create web page' but you have not entered a title for the image.\n\n"
                            "Continue?\n\n\"No\" To edit title and description with the Notes dialog.");
    const int answer = app->MessageBox(Cor_Message(text), wxYES | wxNO | wxCANCEL | wxICON_EXCLAMATION, 0);
    if (answer == wxID_YES)
        return true;
    if (answer == wxID_NO)
        EditNotes();
    return false;
}

bool ocSaveImageDialog::WaitForSharedFiles(ocExport* exporter, const wxString& path)
{
    for (;;)
    {
        const wxString shared = exporter->SharedFiles(m_Image, path, WantsDefaultPage(), WantPreview(),
                                                      WantThumbnail(), WantHtml() ? m_WebPage : wxString());
        if (shared.empty())
            return true;
        const wxString advice =
            ManyFiles(shared)
                ? _("These files cannot be written because they are open in another application. Please close the "
                    "files before retrying.\n\nRetry -- Retry the save.\nCancel -- Return to the save dialog.")
                : _("This file cannot be written because it is open in another application. Please close the file "
                    "before retrying.\n\nRetry -- Retry the save.\nCancel -- Return to the save dialog.");
        // Unattended, the box gives up rather than retry for ever.
        if (app->MessageBox(Cor_Message("%1%2", shared, advice), ocRETRY | wxCANCEL | wxICON_EXCLAMATION,
                            wxID_CANCEL) == wxID_CANCEL)
            return false;
    }
}
