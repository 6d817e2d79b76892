// Opening and saving projects through the document framework: which on-disk form a project takes
// (a project folder holding "OCP.ocp", or a single project file), the project stream written
// beside its target and put in place only when complete, and every failure on these paths
// reported through the application's message boxes.
#include "document/ocPanoramaDoc.h"

#include "document/ocProjectFile.h"
#include "image/ocImage.h"
#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/ocSafeFile.h"

#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <memory>
#include <vector>

#include <sys/stat.h>

namespace
{
const wxString kFolderStream = "OCP.ocp";

wxString Separator()
{
    return wxString(wxFileName::GetPathSeparator());
}

// Whether the extension of `path` is `extension` (with its dot), in any letter case: a file's type
// follows its name however the name is written.
bool HasExtension(const wxString& path, const wxString& extension)
{
    wxString ext;
    Cor_SplitPath(path, nullptr, nullptr, &ext);
    return ext.IsSameAs(extension, false);
}

// The folder of `path` with its trailing separator.
wxString FolderOf(const wxString& path)
{
    wxString folder;
    Cor_SplitPath(path, &folder, nullptr, nullptr);
    return folder;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// The project folder a stream file stands for

bool ocPanoramaDoc::AdoptFolderOf(const wxString& file)
{
    wxString folder, name;
    Cor_SplitPath(file, &folder, &name, nullptr);
    if (folder.empty() || !wxFileName::IsPathSeparator(folder.Last()))
        return false;
    folder.RemoveLast();
    wxString parent, folderName, folderExt;
    Cor_SplitPath(folder, &parent, &folderName, &folderExt);
    if (!name.IsSameAs("OCP", false) || !folderExt.IsSameAs(".ocp", false))
        return false;
    SetFilename(parent + folderName + folderExt, false);
    SetTitle(folderName + folderExt);
    m_FolderProject = true;
    if (wxView* view = GetFirstView())
        view->OnChangeFilename();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Saving

bool ocPanoramaDoc::DoSaveDocument(const wxString& path)
{
    // The framework passes the document's own name, which adopting a project folder changes.
    const wxString file = path;
    const bool folderProject = m_FolderProject;
    const bool autoSaveFolder = m_AutoSaveFolder;
    auto restore = [&] {
        m_SavePath.clear();
        m_FolderProject = folderProject;
        m_AutoSaveFolder = autoSaveFolder;
    };
    // The images name their files by the form being written; a recovery copy's form is its own.
    auto form = [this](bool folder) {
        m_FolderProject = folder;
        if (m_AutoSaving)
            m_AutoSaveFolder = folder;
    };
    if (m_AutoSaving)
        m_FolderProject = m_AutoSaveFolder;
    m_SavePath = file;

    bool saved = false;
    // A project folder this save made goes again when the save fails; it only ever goes empty.
    bool madeFolder = false;
    auto unmake = [&] {
        if (madeFolder)
            wxFileName::Rmdir(file);
    };
    try
    {
        if (wxFileName::FileExists(file))
        {
            form(false);
            if (AdoptFolderOf(file))
                form(true);
            saved = WriteProjectStream(file);
        }
        else if (!wxFileName::DirExists(file) && app->m_v4NoFolderProjects)
        {
            form(false);
            saved = WriteProjectStream(file);
        }
        else
        {
            if (!wxFileName::DirExists(file))
            {
                // Made quietly: the one message names the project, whatever stood in the way.
                if (mkdir(file.fn_str(), 0777) != 0)
                {
                    restore();
                    ReportSaveFailure(file, wxString());
                    return false;
                }
                madeFolder = true;
            }
            form(true);
            m_SavePath += Separator() + kFolderStream;
            saved = WriteProjectStream(m_SavePath);
        }
    }
    catch (const ocException& e)
    {
        // The stream was written beside its target, so the project on disk is as it was.
        restore();
        unmake();
        if (e.m_kind != ocExceptionImageRecord)
            ReportSaveFailure(file, e.m_message);
        return false;
    }

    if (!saved)
        unmake();
    m_SavePath.clear();
    if (m_AutoSaving)
    {
        m_AutoSaveFolder = m_FolderProject;
        m_FolderProject = folderProject;
    }
    else
        m_AutoSaveFolder = autoSaveFolder;
    return saved;
}

// Writes the project stream beside `path` and puts it in place once complete. A record that
// declines to write (the user kept the current format's question open with Cancel) leaves the
// stream empty: nothing is replaced and the save counts as not done. The image files the record
// made already have their names, beside those the previous project names; those go only once the
// new stream has replaced the previous one, and a stream that cannot be put in place takes the new
// files with it. A stream that cannot be written abandons the save, which the caller tells under
// the name the user chose.
bool ocPanoramaDoc::WriteProjectStream(const wxString& path)
{
    wxString folder;
    Cor_SplitPath(path, &folder, nullptr, nullptr);
    m_StorageLocks.Hold(folder);
    // A recovery copy's name is the program's own, in a folder others may write to.
    ocSafeFile target(path, !m_AutoSaving);
    if (!target.IsOpen())
        throw ocException(ocExceptionAbandon);
    ocSafeFileOutputStream out(target);
    SaveObject(out);
    if (out.Written() == 0)
        return false;
    if (!out.IsOk() || !target.Commit())
    {
        AbandonSerializeCompletions();
        throw ocException(ocExceptionAbandon);
    }
    ocImage::CompleteSave(this, path);
    return true;
}

void ocPanoramaDoc::ReportSaveFailure(const wxString& path, const wxString& text)
{
    // A recovery copy that cannot be written is tried again at the next change.
    if (m_AutoSaving)
    {
        wxLogDebug("Autosave to %s failed", path);
        return;
    }
    const wxString message = !text.empty() ? text : Cor_String(_("The project could not be saved to %1."), path);
    app->MessageBox(Cor_Message("%1", message), wxOK | wxICON_ERROR, 0);
}

wxOutputStream& ocPanoramaDoc::SaveObject(wxOutputStream& stream)
{
    ocProjectFile file(stream);
    file.m_FileName = m_SavePath;
    Serialize(file);
    return stream;
}

bool ocPanoramaDoc::OnSaveDocument(const wxString& file)
{
    // Saving an archive writes one whatever the name: the document is never saved in its place.
    if (m_SavingArchive || HasExtension(file, ".zip"))
        return WritePackage(file);
    wxString folder, name;
    Cor_SplitPath(file, &folder, &name, nullptr);
    if (HasExtension(file, ".ocp") && !wxFileName::FileExists(file) &&
        wxFileName::FileExists(folder + name + ".cor"))
    {
        const wxString text = Cor_Message(_("A project already exists with the same name and %1 extension. Saving "
                                            "this project with %2 extension may overwrite some images belonging to "
                                            "the existing project.\n\nSave anyway?"),
                                          wxString(".cor"), wxString(".ocp"));
        if (app->MessageBox(text, wxOK | wxCANCEL | wxICON_EXCLAMATION, 0) != wxID_OK)
            return false;
    }
    if (!wxDocument::OnSaveDocument(file))
        return false;
    // The project on disk is the state the recovery copy held, or a later one.
    RemoveTempFile();
    ReleaseFormerPlaces(file);
    return true;
}

// After a save elsewhere the document keeps nothing where it was saved before: the marks on those
// folders go, so that nothing of this program holds the disk they are on.
void ocPanoramaDoc::ReleaseFormerPlaces(const wxString& file)
{
    std::vector<wxString> kept = {wxFileName::DirExists(file) ? file : FolderOf(file)};
    if (ocImage::EveryImage)
        for (const ocImage* image : *ocImage::EveryImage)
            if (image->m_Document == this && !image->m_FileName.empty())
                kept.push_back(FolderOf(image->m_FileName));
    m_StorageLocks.ReleaseAllBut(kept);
}

bool ocPanoramaDoc::Save()
{
    const wxString name = GetFilename();
    const wxString title = GetTitle();
    if (m_AutoSaveName.empty() || m_SavedAsProject)
    {
        if (!HasExtension(name, ".zip"))
            return wxDocument::Save();
    }
    else
        // A recovered project was never saved under a name of its own: offer none.
        SetFilename(wxString(), false);
    m_documentModified = true;
    return AskNameAndSave(name, title);
}

bool ocPanoramaDoc::SaveAs()
{
    const wxString name = GetFilename();
    const wxString title = GetTitle();
    if (!m_AutoSaveName.empty() && !m_SavedAsProject)
    {
        SetFilename(wxString(), false);
        m_documentModified = true;
    }
    return AskNameAndSave(name, title);
}

// A project saved under its new name no longer needs its recovery copy, and one that was not keeps
// its name and title.
bool ocPanoramaDoc::AskNameAndSave(const wxString& name, const wxString& title)
{
    if (ChooseNameAndSave())
    {
        if (wxView* view = GetFirstView())
            view->OnChangeFilename();
        RemoveTempFile();
        return true;
    }
    SetFilename(name, false);
    SetTitle(title);
    return false;
}

bool ocPanoramaDoc::ChooseNameAndSave()
{
    wxDocTemplate* docTemplate = GetDocumentTemplate();
    if (!docTemplate)
        return false;
    wxString folder = docTemplate->GetDirectory();
    if (folder.empty())
        folder = wxPathOnly(GetFilename());
    if (folder.empty() && GetDocumentManager())
        folder = GetDocumentManager()->GetLastDirectory();
    const wxString filter = docTemplate->GetFileFilter();
    wxString path = wxFileSelector(_("Save As"), folder, wxFileNameFromPath(GetFilename()),
                                   docTemplate->GetDefaultExtension(),
                                   docTemplate->GetDescription() + " (" + filter + ")|" + filter,
                                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT, GetDocumentWindow());
    if (path.empty() || !GiveExtension(path, docTemplate->GetDefaultExtension()) || !OnSaveDocument(path))
        return false;
    SetTitle(wxFileNameFromPath(path));
    SetFilename(path, true);
    if (docTemplate->FileMatchesTemplate(path) && GetDocumentManager())
        GetDocumentManager()->AddFileToHistory(path);
    return true;
}

// The name typed in the save dialog is taken as typed: a project folder without its extension
// would reopen as the stream file inside it, and an archive without it as no archive at all. The
// dialog asked about replacing the name typed, so a name that the extension makes is asked about
// here; false when the user keeps what is there.
bool ocPanoramaDoc::GiveExtension(wxString& path, const wxString& extension)
{
    if (extension.empty() || HasExtension(path, "." + extension))
        return true;
    path += "." + extension;
    if (!wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW))
        return true;
    const wxString text = Cor_Message(_("%1 already exists.\n\nDo you want to replace it?"), path);
    return app->MessageBox(text, wxOK | wxCANCEL | wxICON_EXCLAMATION, 0) == wxID_OK;
}

// ---------------------------------------------------------------------------------------------------
// Opening

wxInputStream& ocPanoramaDoc::LoadObject(wxInputStream& stream)
{
    ocProjectFile file(stream);
    file.m_FileName = GetFilename();
    m_FolderProject = false;
    AdoptFolderOf(file.m_FileName);
    try
    {
        Serialize(file);
        // A record that ends before the file does is not the record of this file.
        if (!file.AtEnd())
            file.Throw();
    }
    catch (const ocException& e)
    {
        // A project folder is the project the user opened, not the stream file inside it.
        wxString shown = file.m_FileName;
        if (m_FolderProject)
            Cor_SplitPath(file.m_FileName, &shown, nullptr, nullptr);
        if (m_FolderProject && wxFileName::IsPathSeparator(shown.Last()))
            shown.RemoveLast();
        Reset(true);
        m_LoadCompleted = false;
        if (e.m_kind == ocExceptionAbandon)
        {
            const wxString text =
                !e.m_message.empty() ? e.m_message : Cor_String(_("%1 is not a valid project file."), shown);
            app->MessageBox(Cor_Message("%1", text), wxOK | wxICON_ERROR, 0);
        }
        else if (e.m_kind != ocExceptionImageRecord)
            throw;
    }
    return stream;
}

bool ocPanoramaDoc::DoOpenDocument(const wxString& file)
{
    wxString name = file;
    if (HasExtension(file, ".zip"))
    {
        const Unpacked unpacked = UnpackPackage(file, name);
        if (unpacked == Unpacked::Failed)
            return false;
        if (unpacked == Unpacked::NotOpened)
            name = file;
    }
    else if (wxFileName::DirExists(file) && wxFileName::FileExists(file + Separator() + kFolderStream))
    {
        name = file + Separator() + kFolderStream;
        SetFilename(name, false);
    }

    if (!ReadProjectStream(name) || !m_LoadCompleted)
        return false;
    app->m_projectFolder = FolderOf(name);
    app->WriteProfileString("Settings/Recent folders", "project", app->m_projectFolder);
    return true;
}

bool ocPanoramaDoc::ReadProjectStream(const wxString& name)
{
    std::unique_ptr<wxFileInputStream> in;
    if (wxFileName::FileExists(name))
    {
        wxLogNull quiet;  // the failure is reported below
        in = std::make_unique<wxFileInputStream>(name);
    }
    if (!in || !in->IsOk())
    {
        app->MessageBox(Cor_Message(_("Cannot open file %1."), name), wxOK | wxICON_ERROR, 0);
        return false;
    }
    wxBufferedInputStream buffered(*in);
    LoadObject(buffered);
    return true;
}
