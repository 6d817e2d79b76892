// The frame's end of saving: the current image written through the save-image dialog and the
// chosen exporter, the project saved as an archive, the last web page
// exported shown again, and the two file dialogs the frame keeps for the run.
#include "frame/ocFrame.h"

#include "options/ocSaveImageDialog.h"
#include "startup/ocApplication.h"
#include "views/ocPanoramaWindow.h"
#include "wizard/ocWizSave.h"

#include "dialogs/ocFileDialog.h"
#include "dialogs/ocLocalizedDialog.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/Cor_SendFile.h"
#include "services/ocApp.h"
#include "webexport/ocExport.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace
{
// Both save commands stay disabled while the frame has no document, or while a dialog still holds
// changes that were not applied.
bool UsableCommand(const ocFrame* frame)
{
    return frame->m_Doc && !ocLocalizedDialog::UnappliedChangesExcept(nullptr);
}
}  // namespace

// The caller's question must stop just before the address, because the support address and the
// question mark are joined to it here. Only Yes gives true; any other answer means nothing is
// sent.
bool ocFrame::AskSendFile(const wxString& question)
{
    const wxString text = Cor_Message("%1\n%2", question + Cor_SupportAddress() + "?",
                                      _("This will use your internet connection."));
    return app->MessageBox(text, wxYES | wxNO | wxICON_QUESTION, 0) == wxID_YES;
}

// A null exporter counts as a failed export, and the test comes first so that nothing is called
// through it. The HTML to search for is passed only when the user wants an existing page updated;
// otherwise the exporter gets null.
bool ocFrame::ExportAsChosen(ocSaveImageDialog* dialog, ocExport* exporter, ocImage* image, const wxString& path,
                             const ListOfDecorations* hotspots)
{
    return exporter &&
           exporter->Export(this, image, path, hotspots, Vector2(1.0, 1.0), Vector2(0.0, 0.0), dialog->WebPageName(),
                            dialog->WantUpdateHtml() ? dialog->GetFindHtml() : nullptr, dialog->GetWebInfo(),
                            dialog->GetThumbInfo(), dialog->WantPreview(), dialog->GetFileSize(),
                            dialog->WantFileSize());
}

// The dialog is built at the first request and then reused, so callers share one object and must
// not delete it.
ocSaveImageDialog* ocFrame::GetFileSaveDialog()
{
    if (!m_FileSaveDialog)
        m_FileSaveDialog = new ocSaveImageDialog(this);
    return m_FileSaveDialog;
}

ocFileDialog* ocFrame::GetFileImportDialog()
{
    // The folder and the wildcard are read only when the dialog is first built. A later change to
    // either in the application does not reach the dialog through this method.
    if (!m_FileImportDialog)
        m_FileImportDialog = new ocFileDialog(nullptr, _("Import Images"), app->m_importFolder, wxString(),
                                              app->m_importList.m_wildcard,
                                              wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    // The rotation can change between two uses of the kept dialog, so the title is rebuilt at each
    // call. Values 1, 2 and 3 mean right 90, 180 and left 90; any other value reads as no
    // rotation.
    wxString label = m_ImportRotation == 2   ? _("Rotate &180")
                     : m_ImportRotation == 3 ? _("Rotate &left 90")
                     : m_ImportRotation == 1 ? _("Rotate &right 90")
                                             : _("&No rotation");
    // The labels carry a mnemonic mark that a title must not show: for 3, the title becomes
    // "Import Images (Rotate left 90)".
    label.Replace("&", wxEmptyString);
    m_FileImportDialog->SetMessage(_("Import Images") + " (" + label + ")");
    return m_FileImportDialog;
}

// Returns the chosen path, or an empty string when there is no image, the dialog is cancelled or
// the file type has no exporter record. A path that is not empty does not prove that the export
// succeeded.
wxString ocFrame::DoFileSaveImageAs(ocImage* image, ocImage*, const ListOfDecorations* hotspots)
{
    if (!image)
        return wxString();
    ocSaveImageDialog* dialog = GetFileSaveDialog();
    if (dialog->ShowModal(image, hotspots) != wxID_OK)
        return wxString();

    const wxString path = dialog->GetPath();
    wxString folder;
    Cor_SplitPath(path, &folder, nullptr, nullptr);
    // The record picks the exporter below. A negative one ends the save before the wizard, the
    // preview state or the remembered folder has been touched.
    const int record = app->m_exportList.FindFilterFor(path, dialog->GetFilterIndex(),
                                                       _("Can't save %1 because the file type %2 is not supported."));
    if (record < 0)
        return wxString();
    // The wizard's save page learns the path even when the export fails: it was the user's choice.
    if (m_WizSave)
        m_WizSave->m_SavedPath = path;
    ocExport* exporter = ocSaveImageDialog::ExporterOf(record);
    // The earlier preview is forgotten before the export starts, so a failed export, or one
    // without a web page, cannot leave the old page marked as the one to show.
    m_HtmlPreviewFile.clear();
    m_HtmlPreviewReady = false;
    const bool exported = ExportAsChosen(dialog, exporter, image, path, hotspots);
    if (exported)
    {
        // The exporter is known to be non-null here, because ExportAsChosen returns false without
        // one. The preview's file name is kept whether or not a preview was asked for; only the
        // ready flag depends on that choice.
        if (dialog->WantHtml() && exporter->CanCreateHtml() && exporter->CanPreview())
        {
            m_HtmlPreviewFile = exporter->HtmlPreviewFilename();
            m_HtmlPreviewReady = dialog->WantPreview();
        }
        if (dialog->WantSendFile() && AskSendFile(_("Do you want to send your image file to ")))
            Cor_SendFile(path, "Exported image", wxString(), false);
    }
    // The folder is remembered for this run and in the profile, whatever the export returned.
    app->m_saveImageFolder = folder;
    app->WriteProfileFolderName("Settings/Recent folders", "saveimage", folder);
    return path;
}

void ocFrame::OnFileSaveviewas(wxCommandEvent&)
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    // Overlap mode has a window but is turned away with the same message as having none.
    if (!window || m_Mode == PanoramaModeOverlap)
    {
        app->MessageBox(Cor_Message(_("This command saves the current image. You must choose an image by "
                                      "double-clicking its thumbnail before using this command.")),
                        wxOK, 0);
        return;
    }
    SaveImageShownIn(window);
}

wxString ocFrame::SaveImageShownIn(ocPanoramaWindow* window)
{
    // Hotspots being edited are saved even before they are approved.
    ocImage* image = window->GetCurrentImage();
    const ListOfDecorations* hotspots = nullptr;
    // In hotspot mode the list comes from the window, not from the image. With no current image
    // the list stays null, and DoFileSaveImageAs then returns at once.
    if (m_Mode == PanoramaModeHotspots)
        hotspots = window->GetDecorationList();
    else if (image)
        hotspots = image->GetHotspots();
    return DoFileSaveImageAs(image, window->GetResultImage(), hotspots);
}

void ocFrame::OnFileSaveArchive(wxCommandEvent&)
{
    ocPanoramaDoc* doc = m_Doc;
    ocApplication* application = ocApplication::Get();
    if (!doc || !application)
        return;
    // The name, title, template and archive flag are borrowed for the archive and put back at the
    // end. A new return between here and there would leave the open project posing as an archive.
    const wxString name = doc->GetFilename();
    const wxString title = doc->GetTitle();
    wxString folder, base;
    Cor_SplitPath(name, &folder, &base, nullptr);
    // The extension is dropped, so "trip.abc" is offered as "trip". Passing false keeps the views
    // from being told about this temporary name.
    doc->SetFilename(folder + base, false);
    wxDocTemplate* previous = doc->GetDocumentTemplate();
    doc->SetDocumentTemplate(application->m_ArchiveTemplate);
    application->ArrangeTemplatesForArchive();
    application->m_ArchiveTemplate->SetDirectory(app->m_projectFolder);
    const bool archiving = doc->m_SavingArchive;
    doc->m_SavingArchive = true;

    bool sent = false;
    if (ocSaveImageDialog::SupportKeysHeld() && AskSendFile(_("Do you want to send your project file to ")))
    {
        // A name of our own in the private temporary folder, claimed before the archive replaces it.
        const wxString path = Cor_TempNam(app->m_tempFolder.wc_str(), L"ocproject", L".zip");
        if (!path.empty())
        {
            // The order matters: the archive is written to the claimed name, handed over for
            // sending, and only then removed.
            doc->OnSaveDocument(path);
            Cor_SendFile(path, "Project archive", wxString(), true);
            wxRemoveFile(path);
        }
        sent = true;
    }
    if (!sent)
        // Not the project's Save As: an archive is a copy under a new name.
        doc->ChooseNameAndSave();

    // The earlier value is restored, not plain false, so a flag that was already set stays set.
    doc->m_SavingArchive = archiving;
    doc->SetFilename(name, false);
    doc->SetTitle(title);
    doc->SetDocumentTemplate(previous);
    // The name was restored silently, so the view is told here, once the title and template are
    // the project's own again.
    if (wxView* view = doc->GetFirstView())
        view->OnChangeFilename();
    application->ArrangeTemplatesForOpen();
}

void ocFrame::OnUpdateFileSaveviewas(wxUpdateUIEvent& event)
{
    event.Enable(UsableCommand(this));
}

void ocFrame::OnUpdateFileSaveArchive(wxUpdateUIEvent& event)
{
    event.Enable(UsableCommand(this));
}

