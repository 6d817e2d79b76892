// Files that reach the program without a file dialog: projects opened in a row (dropped files),
// and the recovery copies a crashed run left behind, offered one by one at start-up.
#include "startup/ocApplication.h"

#include "startup/ocDocManager.h"
#include "startup/ocDirTraverser.h"

#include "document/ocPanoramaDoc.h"
#include "document/ocRecoveryCopy.h"
#include "services/Cor_Format.h"
#include "services/ocEvent.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <utility>

namespace
{
const wxString kProjectFile = "OCP.ocp";

// The copy's path without ".ocp", as the run that wrote it named it.
wxString CopyName(const wxString& candidate)
{
    return candidate.Left(candidate.length() - 4);
}

// The caller holds the copy's lock, which goes with the copy.
void DeleteCandidate(const wxString& candidate, bool folder, ocRecoveryLock& lock)
{
    wxLogDebug("Remove %s", candidate);
    ocRecoveryCopy::Remove(candidate, folder);
    lock.Release(true);
}

// What has the name of a candidate's project file, never looked at through a link: the candidate
// itself, or "OCP.ocp" inside a folder copy.
ocRecoveryCopy::Kind ProjectOf(const wxString& candidate)
{
    const ocRecoveryCopy::Kind kind = ocRecoveryCopy::At(candidate);
    return kind == ocRecoveryCopy::Folder ? ocRecoveryCopy::ProjectIn(candidate) : kind;
}

// Why a candidate is left as it is, for the one message that lists them.
wxString NotTheProgramsCopy(const wxString& candidate)
{
    return Cor_String(_("%1 is a link, or no file or folder of the program's"), wxFileName(candidate).GetFullName());
}

wxString LockNotTaken(const wxString& candidate, ocRecoveryLock::Result result)
{
    const wxString lock = wxFileName(ocRecoveryLock::FileOf(CopyName(candidate))).GetFullName();
    const wxString text = result == ocRecoveryLock::Blocked
                              ? _("%1: a link or a folder has the name of its lock %2")
                              : _("%1: its lock %2 cannot be made or taken (a write-protected folder, or a disk "
                                  "without locks)");
    return Cor_String(text, wxFileName(candidate).GetFullName(), lock);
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
    wxArrayString leftAlone;
    for (const wxString& candidate : RecoveryCandidates(folder))
    {
        Yield();
        // Looked at before the lock is taken, which makes a file, and again under it.
        ocRecoveryCopy::Kind project = ProjectOf(candidate);
        if (project == ocRecoveryCopy::Foreign)
        {
            leftAlone.Add(NotTheProgramsCopy(candidate));
            continue;
        }
        // A copy another running copy of the program holds is its live work; one whose lock
        // cannot be taken may be too.
        ocRecoveryLock lock;
        const ocRecoveryLock::Result locked = lock.Take(CopyName(candidate));
        if (locked == ocRecoveryLock::Blocked || locked == ocRecoveryLock::Failed)
            leftAlone.Add(LockNotTaken(candidate, locked));
        if (locked != ocRecoveryLock::Held)
            continue;
        project = ProjectOf(candidate);
        const bool folderCopy = ocRecoveryCopy::At(candidate) == ocRecoveryCopy::Folder;
        // A copy whose first save was cut short holds nothing to recover.
        if (folderCopy && project == ocRecoveryCopy::Missing)
        {
            DeleteCandidate(candidate, true, lock);
            continue;
        }
        if (project != ocRecoveryCopy::File)
        {
            lock.Release(lock.Made());
            leftAlone.Add(NotTheProgramsCopy(candidate));
            continue;
        }
        const wxString path = folderCopy ? wxFileName(candidate, kProjectFile).GetFullPath() : candidate;
        // The user knows the project by its name; the copy's own is the program's. Copies of one
        // project, or of projects never saved, differ in when they were written.
        const wxString name = ocPanoramaDoc::ProjectNameOfCopy(path);
        const wxString shown = name.empty() ? path : name;
        const wxString written = wxFileName(path).GetModificationTime().Format("%x %X");
        const int answer = MessageBox(
            Cor_Message(_("Found project file %1. Recover?\n\nYes -- Recover project file.\nNo -- Delete project "
                          "file.\nCancel -- Neither recover nor delete project file."),
                        Cor_String(_("%1 (recovery copy saved %2)"), shown, written)),
            wxYES_NO | wxCANCEL | wxICON_EXCLAMATION, wxID_CANCEL);
        if (answer == wxID_YES && !RecoverProject(path, std::move(lock)))
            leftAlone.Add(NotTheProgramsCopy(candidate));
        else if (answer == wxID_NO &&
                 MessageBox(Cor_Message(_("Are you sure you want to delete %1?"),
                                        Cor_String(_("the recovery copy of %1 saved %2"), shown, written)),
                            wxOK | wxCANCEL | wxICON_EXCLAMATION, wxID_CANCEL) == wxID_OK)
            DeleteCandidate(candidate, folderCopy, lock);
    }
    if (!leftAlone.empty())
        MessageBox(Cor_Message(_("These entries of the recovery folder\n  %1\nwere left as they are and not offered "
                                 "for recovery:\n%2"),
                               folder, wxJoin(leftAlone, '\n', 0)),
                   wxOK | wxICON_EXCLAMATION, 0);
}

bool ocApplication::RecoverProject(const wxString& path, ocRecoveryLock lock)
{
    // A recovery must not change the folder the next open dialog starts in.
    const wxString openFolder = m_projectFolder;
    ocPanoramaDoc* doc = dynamic_cast<ocPanoramaDoc*>(OpenDocumentFile(path));
    bool adopted = true;
    if (doc &&
        wxFileName(doc->GetFilename()).GetFullPath().Contains(wxString(wxFileName::GetPathSeparator()) + m_tempPrefix))
    {
        adopted = doc->RecoverTempFile(std::move(lock));
        // The frame switches on this event with the split choice kept.
        ocEvent thumbnails(ocEVT_OC_SETMODE, PanoramaModeThumbnails);
        thumbnails.m_first = PanoramaModeThumbnails;
        PostEventToFrame(thumbnails);
    }
    ocDocManager::SetProjectFolders(openFolder);
    return adopted;
}
