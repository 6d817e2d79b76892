// Files that reach the program without a file dialog: projects opened in a row (dropped files),
// and the recovery copies a crashed run left behind, offered one by one at start-up.
#include "startup/ocApplication.h"

#include "startup/ocDocManager.h"
#include "startup/ocDirTraverser.h"

#include "document/ocPanoramaDoc.h"
#include "services/Cor_Format.h"
#include "services/ocEvent.h"

#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <sys/stat.h>

#include <utility>

namespace
{
const wxString kProjectFile = "OCP.ocp";

// A real folder, not a link to one: only then are the files in it the recovery copy's own.
bool IsRealFolder(const wxString& path)
{
    struct stat st;
    return lstat(path.fn_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void Remove(const wxString& path)
{
    wxLogDebug("%s", path);
    wxRemoveFile(path);
}

wxArrayString FilesIn(const wxString& folder, const wxString& pattern)
{
    wxArrayString files;
    wxDir dir(folder);
    wxString name;
    if (dir.IsOpened())
        for (bool more = dir.GetFirst(&name, pattern, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
            files.Add(wxFileName(folder, name).GetFullPath());
    return files;
}

// The copy's path without ".ocp", as the run that wrote it named it.
wxString CopyName(const wxString& candidate)
{
    return candidate.Left(candidate.length() - 4);
}

// The caller holds the copy's lock, which goes with the copy.
void DeleteCandidate(const wxString& candidate, const wxString& recoveryFolder, ocRecoveryLock& lock)
{
    wxLogDebug("Remove %s", candidate);
    if (IsRealFolder(candidate))
    {
        for (const wxString& file : FilesIn(candidate, wxString()))
            Remove(file);
        for (const char* name : {"Desktop.ini", "OCP.ico"})
            if (wxFileExists(wxFileName(candidate, name).GetFullPath()))
                Remove(wxFileName(candidate, name).GetFullPath());
        wxRmdir(candidate);
        lock.Release(true);
        return;
    }
    // The companion files the copy's images were written to: its name, "_" and anything. The name
    // is compared as it is: in a listing's pattern its own characters would act as wildcards.
    const wxString companion = wxFileName(candidate).GetName() + "_";
    for (const wxString& file : FilesIn(recoveryFolder, wxString()))
        if (wxFileName(file).GetFullName().StartsWith(companion))
            Remove(file);
    Remove(candidate);
    lock.Release(true);
}
}  // namespace

wxArrayString ocApplication::RecoveryCandidates(const wxString& folder) const
{
    wxArrayString found;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return found;
    ocDirTraverser traverser(m_tempPrefix, found);
    dir.Traverse(traverser, wxString(), wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    return found;
}

void ocApplication::OfferRecovery()
{
    if (!m_autoRecovery)
        return;
    const wxString folder = ocPanoramaDoc::RecoveryFolder();
    for (const wxString& candidate : RecoveryCandidates(folder))
    {
        Yield();
        // A copy another running copy of the program holds is its live work.
        ocRecoveryLock lock;
        if (lock.Take(CopyName(candidate)) != ocRecoveryLock::Held)
            continue;
        wxString path = candidate;
        if (IsRealFolder(candidate))
        {
            path = wxFileName(candidate, kProjectFile).GetFullPath();
            // A copy whose first save was cut short holds nothing to recover.
            if (!wxFileExists(path))
            {
                DeleteCandidate(candidate, folder, lock);
                continue;
            }
        }
        // The user knows the project by its name; the copy's own is the program's. Copies of one
        // project, or of projects never saved, differ in when they were written.
        const wxString project = ocPanoramaDoc::ProjectNameOfCopy(path);
        const wxString shown = project.empty() ? path : project;
        const wxString written = wxFileName(path).GetModificationTime().Format("%x %X");
        const int answer = MessageBox(
            Cor_Message(_("Found project file %1. Recover?\n\nYes -- Recover project file.\nNo -- Delete project "
                          "file.\nCancel -- Neither recover nor delete project file."),
                        Cor_String(_("%1 (recovery copy saved %2)"), shown, written)),
            wxYES_NO | wxCANCEL | wxICON_EXCLAMATION, wxID_CANCEL);
        if (answer == wxID_YES)
            RecoverProject(path, std::move(lock));
        else if (answer == wxID_NO &&
                 MessageBox(Cor_Message(_("Are you sure you want to delete %1?"),
                                        Cor_String(_("the recovery copy of %1 saved %2"), shown, written)),
                            wxOK | wxCANCEL | wxICON_EXCLAMATION, wxID_CANCEL) == wxID_OK)
            DeleteCandidate(candidate, folder, lock);
    }
}

void ocApplication::RecoverProject(const wxString& path, ocRecoveryLock lock)
{
    // A recovery must not change the folder the next open dialog starts in.
    const wxString openFolder = m_projectFolder;
    ocPanoramaDoc* doc = dynamic_cast<ocPanoramaDoc*>(OpenDocumentFile(path));
    if (!doc)
        return;
    if (wxFileName(doc->GetFilename()).GetFullPath().Contains(wxString(wxFileName::GetPathSeparator()) + m_tempPrefix))
    {
        doc->RecoverTempFile(std::move(lock));
        // The frame switches on this event with the split choice kept.
        ocEvent thumbnails(ocEVT_OC_SETMODE, PanoramaModeThumbnails);
        thumbnails.m_first = PanoramaModeThumbnails;
        PostEventToFrame(thumbnails);
    }
    ocDocManager::SetProjectFolders(openFolder);
}
