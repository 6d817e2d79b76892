/*
 * Routes the File commands through the toolkit's document manager while presenting a project
 * folder, which holds OCP.ocp, as the document itself. Opening goes from the chosen path to a
 * template and then to a document, which is renamed from the inner file to its folder. Saving
 * first settles an open overlap region, then gives the document the folder template, and
 * afterwards puts the templates back in their opening arrangement. The templates and the current
 * project folders live in the application object.
 */
#include "startup/ocDocManager.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "startup/ocApplication.h"
#include "views/ocPanoramaView.h"

#include "dialogs/ocLocalizedDialog.h"
#include "document/ocPanoramaDoc.h"
#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/ocEvent.h"

#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(ocDocManager, wxDocManager);

wxBEGIN_EVENT_TABLE(ocDocManager, wxDocManager)
    EVT_MENU(wxID_CLOSE, ocDocManager::OnFileClose)
    EVT_MENU(wxID_OPEN, ocDocManager::OnFileOpen)
    EVT_MENU(wxID_NEW, ocDocManager::OnFileNew)
    EVT_MENU(wxID_SAVE, ocDocManager::OnFileSave)
    EVT_MENU(wxID_SAVEAS, ocDocManager::OnFileSaveAs)
    EVT_UPDATE_UI(wxID_CLOSE, ocDocManager::OnUpdateFileCommand)
    EVT_UPDATE_UI(wxID_OPEN, ocDocManager::OnUpdateFileCommand)
    EVT_UPDATE_UI(wxID_NEW, ocDocManager::OnUpdateFileCommand)
    EVT_UPDATE_UI(wxID_SAVE, ocDocManager::OnUpdateFileCommand)
    EVT_UPDATE_UI(wxID_SAVEAS, ocDocManager::OnUpdateFileCommand)
    EVT_UPDATE_UI(ocID_PAGE_LAYOUT, ocDocManager::OnUpdatePageLayout)
    EVT_UPDATE_UI(wxID_PRINT_SETUP, ocDocManager::OnUpdatePageLayout)
wxEND_EVENT_TABLE()

namespace
{
const wxString kProjectFile = "OCP.ocp";

ocApplication* Application()
{
    return ocApplication::Get();
}

wxString WithoutSeparator(const wxString& folder)
{
    return folder.EndsWith(wxFileName::GetPathSeparator()) ? folder.substr(0, folder.length() - 1) : folder;
}

// The project folder that `file`, the project file inside it, stands for; empty for any other file.
wxString FolderProjectOf(const wxString& file)
{
    // Works on the text of the path alone. "/a/Trip.ocp/OCP.ocp" splits into "/a/Trip.ocp/" and
    // "OCP"; the folder then splits into "/a/", "Trip" and ".ocp", which join to "/a/Trip.ocp".
    // Both name tests ignore case.
    wxString folder, name;
    Cor_SplitPath(file, &folder, &name, nullptr);
    if (folder.empty() || !folder.EndsWith(wxFileName::GetPathSeparator()) || !name.IsSameAs("OCP", false))
        return wxString();
    wxString parent, folderName, folderExtension;
    Cor_SplitPath(WithoutSeparator(folder), &parent, &folderName, &folderExtension);
    return folderExtension.IsSameAs(".ocp", false) ? parent + folderName + folderExtension : wxString();
}

// A copy the program wrote for recovery: in the recovery folder, under the program's own prefix.
// It goes once the project is dealt with, so it has no place among the recent files.
bool IsRecoveryCopy(const wxString& project)
{
    const wxFileName name(project);
    // The empty prefix is ruled out first because every name starts with an empty string, so any
    // project in the recovery folder would count as a copy.
    return !app->m_tempPrefix.empty() && name.GetFullName().StartsWith(app->m_tempPrefix) &&
           wxFileName::DirName(name.GetPath()).SameAs(wxFileName::DirName(ocPanoramaDoc::RecoveryFolder()));
}
}  // namespace

wxWindow* wxFindSuitableParent()
{
    for (wxWindow* window = wxWindow::FindFocus(); window; window = window->GetParent())
        if (dynamic_cast<wxDialog*>(window) || dynamic_cast<wxFrame*>(window))
            return window;
    return wxTheApp->GetTopWindow();
}

ocDocManager::ocDocManager(long flags, bool initialize) : wxDocManager(flags, initialize)
{
}

wxDocTemplate* ocDocManager::MakeTemplate(const wxString& description, const wxString& filter,
                                          const wxString& extension)
{
    // Constructing the template associates it with this manager. wxTEMPLATE_VISIBLE keeps it among
    // the filters of SelectDocumentPath, which passes over the others.
    return new wxDocTemplate(this, description, filter, wxString(), extension, "Oculith Document", "Oculith View",
                             wxCLASSINFO(ocPanoramaDoc), wxCLASSINFO(ocPanoramaView), wxTEMPLATE_VISIBLE);
}

void ocDocManager::SetProjectFolders(const wxString& folder)
{
    app->m_projectFolder = folder;
    app->m_startProjectFolder = folder;
    app->WriteProfileString("Settings/Recent folders", "project", app->m_projectFolder);
}

void ocDocManager::OnFileNew(wxCommandEvent& event)
{
    event.Skip();
}

void ocDocManager::OnFileClose(wxCommandEvent& event)
{
    event.Skip();
}

void ocDocManager::OnFileOpen(wxCommandEvent& event)
{
    // Must come before Skip, which hands the command to the toolkit's own handler; that one shows
    // the dialog through SelectDocumentPath.
    if (ocApplication* application = Application())
        application->ArrangeTemplatesForOpen();
    event.Skip();
}

bool ocDocManager::CloseOverlapBeforeSave()
{
    ocApplication* application = Application();
    ocFrame* frame = application ? application->GetFrame() : nullptr;
    // True lets the save go on without a question: there is no frame, no overlap being edited, or
    // m_Wizard is set.
    if (!frame || frame->m_Mode != PanoramaModeOverlap || frame->m_Wizard)
        return true;
    const wxString text = Cor_Message(_("You must close the overlap region before saving the project.\n\nOK -- "
                                        "Closes the overlap region and then saves the project.\nCancel -- Cancels "
                                        "the save."));
    if (app->MessageBox(text, wxOK | wxCANCEL | wxICON_QUESTION, wxID_CANCEL) == wxID_CANCEL)
        return false;
    // ProcessEvent returns only after the handlers have run, so the region is dealt with before
    // the save begins; a queued event would come too late.
    ocEvent approve(ocEVT_OC_APPROVE);
    frame->GetEventHandler()->ProcessEvent(approve);
    return true;
}

void ocDocManager::PrepareProjectSave(wxDocument* doc)
{
    ocApplication* application = Application();
    if (!application)
        return;
    // The toolkit's save dialog takes its filter, folder and default extension from the document's
    // template, so all three steps must precede the save.
    doc->SetDocumentTemplate(application->m_FolderTemplate);
    application->ArrangeTemplatesForSave();
    application->m_FolderTemplate->SetDirectory(app->m_startProjectFolder);
}

void ocDocManager::OnFileSave(wxCommandEvent& event)
{
    wxDocument* doc = GetCurrentDocument();
    if (!doc || !CloseOverlapBeforeSave())
        return;
    PrepareProjectSave(doc);
    // Called directly, because Skip would run the toolkit's save only after this handler had
    // returned and the templates had already changed back.
    wxDocManager::OnFileSave(event);
    if (ocApplication* application = Application())
        application->ArrangeTemplatesForOpen();
}

void ocDocManager::OnFileSaveAs(wxCommandEvent&)
{
    wxDocument* doc = GetCurrentDocument();
    if (!doc || !CloseOverlapBeforeSave())
        return;
    // Both are kept because the name changes before the dialog opens and must come back if the
    // user cancels or the save fails.
    const wxString previousName = doc->GetFilename();
    const wxString previousTitle = doc->GetTitle();
    // The dialog proposes the bare project name, so the project-folder extension is added to it.
    const wxFileName current(previousName);
    // "/a/Trip.ocp" becomes "/a/Trip". The name is provisional, so false keeps the views from
    // being told.
    doc->SetFilename(current.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) + current.GetName(), false);
    PrepareProjectSave(doc);

    if (doc->SaveAs())
    {
        wxString folder;
        // The folder holding the project is remembered, not the project folder itself:
        // "/b/Trip.ocp" gives "/b/".
        Cor_SplitPath(doc->GetFilename(), &folder, nullptr, nullptr);
        SetProjectFolders(folder);
    }
    else
    {
        doc->SetFilename(previousName, false);
        doc->SetTitle(previousTitle);
    }
    // Runs on both outcomes, so the view follows a restored name as well as a new one.
    if (wxView* view = doc->GetFirstView())
        view->OnChangeFilename();
    if (ocApplication* application = Application())
        application->ArrangeTemplatesForOpen();
}

void ocDocManager::OnUpdateFileCommand(wxUpdateUIEvent& event)
{
    // Without Skip the event ends here and the toolkit cannot enable the command again; with it,
    // the toolkit's own rules decide.
    if (ocLocalizedDialog::UnappliedChangesExcept(nullptr))
        event.Enable(false);
    else
        event.Skip();
}

void ocDocManager::OnUpdatePageLayout(wxUpdateUIEvent& event)
{
    event.Enable(false);
}

wxDocTemplate* ocDocManager::SelectDocumentPath(wxDocTemplate** templates, int count, wxString& path, long,
                                                bool)
{
    // Holds the templates in the order of their filters, because the dialog's index counts only
    // the filters it shows. If the first of three templates is hidden, choosing the last gives
    // index 1, which is right here but not in `templates`.
    std::vector<wxDocTemplate*> visible;
    wxString filters;
    for (int i = 0; i < count; ++i)
    {
        if (!templates[i]->IsVisible())
            continue;
        visible.push_back(templates[i]);
        if (!filters.empty())
            filters += "|";
        filters += templates[i]->GetDescription() + " (" + templates[i]->GetFileFilter() + ") |" +
                   templates[i]->GetFileFilter();
    }

    int filterIndex = -1;
    path = wxFileSelectorEx(_("Select a file"), GetLastDirectory(), wxString(), &filterIndex, filters, 0,
                            wxFindSuitableParent());
    // The user cancelled, so no message is due.
    if (path.empty())
        return nullptr;
    return TemplateForChosenPath(visible, path, filterIndex);
}

wxDocTemplate* ocDocManager::TemplateForChosenPath(const std::vector<wxDocTemplate*>& templates, wxString& path,
                                                   int filterIndex)
{
    // A project folder is opened by its project file, but keeps the folder's path.
    if (!wxFileName::FileExists(path) && !wxFileName::FileExists(path + wxFileName::GetPathSeparator() + kProjectFile))
    {
        app->MessageBox(_("Sorry, could not open this file."), wxOK | wxICON_EXCLAMATION, 0);
        path.clear();
        return nullptr;
    }
    SetLastDirectory(wxPathOnly(path));

    wxDocTemplate* chosen = nullptr;
    // The filter picked in the dialog wins over the file's extension; -1 or an index past the end
    // leaves the choice to the search by path.
    if (filterIndex >= 0 && static_cast<size_t>(filterIndex) < templates.size())
        chosen = templates[filterIndex];
    if (!chosen)
        chosen = FindTemplateForPath(path);
    if (!chosen)
        app->MessageBox(_("Sorry, the format for this file is unknown."), wxOK | wxICON_EXCLAMATION, 0);
    return chosen;
}

wxDocument* ocDocManager::CreateDocument(const wxString& path, long flags)
{
    // A new document or a silent open leaves the project folders alone. For the rest, the last
    // directory is set before the toolkit's call, since SelectDocumentPath opens its dialog there.
    const bool chosenByUser = !(flags & (wxDOC_NEW | wxDOC_SILENT));
    if (chosenByUser)
        SetLastDirectory(app->m_projectFolder);
    wxDocument* doc = wxDocManager::CreateDocument(path, flags);
    if (doc && chosenByUser)
        AdoptProjectFolderOf(doc);
    return doc;
}

void ocDocManager::AdoptProjectFolderOf(wxDocument* doc)
{
    wxString folder;
    // For "/a/Trip.ocp/OCP.ocp" the project is "/a/Trip.ocp" and the folder "/a/". For a plain
    // "/a/Old.ocp" the project is empty, the document keeps its name, and the folder is again
    // "/a/".
    const wxString project = FolderProjectOf(doc->GetFilename());
    Cor_SplitPath(project.empty() ? doc->GetFilename() : project, &folder, nullptr, nullptr);
    if (!project.empty())
    {
        doc->SetFilename(project, false);
        // SetFilename leaves the title alone, so it is set here, and the view is told once both
        // are in place.
        doc->SetTitle(wxFileName(project).GetFullName());
        if (wxView* view = doc->GetFirstView())
            view->OnChangeFilename();
    }
    SetProjectFolders(folder);
}

void ocDocManager::AddFileToHistory(const wxString& file)
{
    // Mapping comes before the recovery test, which looks at the last name in the path: for a
    // project folder that must be the folder's name, not OCP.ocp.
    const wxString folderProject = FolderProjectOf(file);
    const wxString project = folderProject.empty() ? file : folderProject;
    if (!IsRecoveryCopy(project))
        wxDocManager::AddFileToHistory(project);
}

void ocDocManager::OnMRUFileNotExist(unsigned n, const wxString& filename)
{
    if (!wxFileName::FileExists(filename + wxFileName::GetPathSeparator() + "OCP.ocp"))
    {
        wxDocManager::OnMRUFileNotExist(n, filename);
        return;
    }
    // wxDOC_SILENT makes CreateDocument skip the steps meant for a user's choice in the dialog, so
    // the project folders stay as they were.
    if (!CreateDocument(filename, wxDOC_SILENT))
    {
        RemoveFileFromHistory(n);
        wxLogError(_("The file '%s' couldn't be opened.\nIt has been removed from the most recently used files "
                     "list."),
                   filename);
    }
}
