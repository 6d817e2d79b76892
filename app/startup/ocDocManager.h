// The program's document manager: one project open at a time, project folders accepted by the
// open dialog, every save made as a project folder, no save while an overlap region is being
// edited unless the user lets the program close it first, and the folder of the last project
// opened or saved remembered for the next dialog.
#pragma once

#include <wx/docview.h>

#include <vector>

class ocDocManager : public wxDocManager
{
    wxDECLARE_DYNAMIC_CLASS(ocDocManager);
    wxDECLARE_EVENT_TABLE();

public:
    ocDocManager(long flags = 0, bool initialize = true);

    wxDocument* CreateDocument(const wxString& path, long flags) override;
    wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int count, wxString& path, long flags,
                                      bool save) override;
    // A recent entry that is no file may be a project folder, which opens; anything else leaves
    // the list with the toolkit's message.
    void OnMRUFileNotExist(unsigned n, const wxString& filename) override;

    // The template for a path the user chose with the filter at `filterIndex` of `templates`;
    // null, after telling the user, when the path is neither a file nor a project folder (the path
    // is then emptied) or no template takes it.
    wxDocTemplate* TemplateForChosenPath(const std::vector<wxDocTemplate*>& templates, wxString& path,
                                         int filterIndex);

    // A project template of this manager: "Oculith Document" shown by "Oculith View".
    wxDocTemplate* MakeTemplate(const wxString& description, const wxString& filter, const wxString& extension);

    // After the user opened `doc`: a project file inside a project folder stands for the folder,
    // and the project's folder becomes both project folders.
    void AdoptProjectFolderOf(wxDocument* doc);
    // The recent list names a project folder, not the project file inside it, and never a
    // recovery copy.
    void AddFileToHistory(const wxString& file) override;
    // Sets both project folders to `folder` and remembers it as the recent project folder.
    static void SetProjectFolders(const wxString& folder);

    void OnFileClose(wxCommandEvent& event);
    void OnFileOpen(wxCommandEvent& event);
    void OnFileNew(wxCommandEvent& event);
    void OnFileSave(wxCommandEvent& event);
    void OnFileSaveAs(wxCommandEvent& event);
    void OnUpdateFileCommand(wxUpdateUIEvent& event);
    void OnUpdatePageLayout(wxUpdateUIEvent& event);

private:
    // False when the user keeps the overlap region open instead of saving.
    bool CloseOverlapBeforeSave();
    // The document's template becomes the project-folder template, the only one associated, and
    // its default folder is the project save folder.
    void PrepareProjectSave(wxDocument* doc);
};

// The parent of the manager's message boxes and file dialogs: the nearest dialog or frame holding
// the keyboard focus, else the application's top window.
wxWindow* wxFindSuitableParent();
