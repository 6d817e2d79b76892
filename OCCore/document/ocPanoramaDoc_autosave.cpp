// The recovery copy of a modified project: written on request through the ordinary project writer
// under a name of its own in the recovery folder, adopted by a document opened from it after a
// crash, and removed when the project is saved under a name, closed or reset.
#include "document/ocPanoramaDoc.h"

#include "document/ocRecoveryCopy.h"
#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/ocSafeFile.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <utility>

namespace
{
// Shared by every document of the process, so that no two copies of one run share a number.
int nTemp = 0;

enum class Claim
{
    Claimed,
    Taken,
    Failed
};

// Claims the copy name `name` (without ".ocp") by its lock: a name another running copy holds, or
// one whose copy or companion files are still there (a folder or a link too), or whose lock's name
// something else has, is taken.
Claim ClaimName(const wxString& name, ocRecoveryLock& lock)
{
    switch (lock.Take(name))
    {
    case ocRecoveryLock::InUse:
    case ocRecoveryLock::Blocked:
        return Claim::Taken;
    case ocRecoveryLock::Failed:
        return Claim::Failed;
    case ocRecoveryLock::Held:
        break;
    }
    if (ocRecoveryCopy::NamesFree(name))
        return Claim::Claimed;
    // A copy a run that is over left keeps its number, and its lock, until the start-up deals with
    // it; a lock file made for a name something else has goes again.
    lock.Release(lock.Made());
    return Claim::Taken;
}

// Where no copy can be locked against the other running copies of the program, none is kept: each
// could take the other's copy for one a crash left. Said once; the options switch it on again.
void RecoveryOff(const wxString& folder)
{
    app->m_autoRecovery = false;
    app->MessageBox(Cor_Message(_("Recovery copies cannot be kept in the folder\n  %1\nIt cannot be written, or its "
                                  "files cannot be locked against other running copies of the program. Automatic "
                                  "recovery will be disabled."),
                                folder),
                    wxOK | wxICON_EXCLAMATION, 0);
}

// Whether the name `path` of a copy of the form `folder` is still the copy, or free again after a
// write that failed.
bool StillTheCopy(const wxString& path, bool folder)
{
    const ocRecoveryCopy::Kind kind = ocRecoveryCopy::At(path);
    return kind == ocRecoveryCopy::Missing || kind == (folder ? ocRecoveryCopy::Folder : ocRecoveryCopy::File);
}

// The file beside a copy's project that names the project the copy was written for: its own
// name is the copy's, so it goes with the copy's other files. `copy` is the copy's path without
// ".ocp".
wxString NameFileOf(const wxString& copy, bool folder)
{
    return folder ? copy + ".ocp" + wxFileName::GetPathSeparator() + "Name.txt" : copy + "_Name.txt";
}

// As quietly as the copy it goes with: one that cannot be written leaves the earlier one, and the
// next copy tries again.
void WriteNameFile(const wxString& path, const wxString& name)
{
    const wxScopedCharBuffer bytes = name.utf8_str();
    ocSafeFile file(path, false);
    if (file.Write(bytes.data(), bytes.length()))
        file.Commit();
}
} // namespace

wxString ocPanoramaDoc::ProjectNameOfCopy(const wxString& copy)
{
    wxString path = copy;
    if (wxFileName(path).GetFullName().IsSameAs("OCP.ocp", false))
        path = wxFileName(path).GetPath();
    if (path.length() <= 4)
        return wxString();
    const wxString nameFile = NameFileOf(path.Left(path.length() - 4), wxFileName::DirExists(path));
    wxString name;
    if (ocRecoveryCopy::At(nameFile) != ocRecoveryCopy::File || !wxFFile(nameFile, "rb").ReadAll(&name, wxConvUTF8))
        return wxString();
    return name;
}

wxString ocPanoramaDoc::RecoveryFolder()
{
    wxString folder = app->GetProfileString("Settings/Automatic recovery", "folder", wxString());
    if (folder.empty())
        folder = Cor_RecoveryFolder();
    if (folder.empty() || !wxFileName::IsPathSeparator(folder.Last()))
        folder += wxFileName::GetPathSeparator();
    return folder;
}

void ocPanoramaDoc::SaveInTempFile()
{
    if (!IsModified() || !app->m_autoRecovery || m_AllImages.IsEmpty())
        return;
    // The copy's name is looked at again before each write: what has it now may have been put
    // there since, and is then no copy of the program's; the copy takes a new name.
    if (!m_AutoSaveName.empty() && !StillTheCopy(m_AutoSaveName + ".ocp", m_AutoSaveFolder))
    {
        m_AutoSaveName.clear();
        m_AutoSaveLock.Release(true);
    }
    if (m_AutoSaveName.empty())
    {
        const wxString folder = RecoveryFolder();
        Claim claim = Claim::Taken;
        wxString name;
        while (claim == Claim::Taken)
        {
            name = wxString::Format("%s%s%d", folder, app->m_tempPrefix, ++nTemp);
            claim = ClaimName(name, m_AutoSaveLock);
        }
        if (claim == Claim::Failed)
        {
            RecoveryOff(folder);
            return;
        }
        m_AutoSaveName = name;
    }

    const wxString title = GetTitle();
    const wxString file = GetFilename();
    // The copy's own name means nothing to the user, who is offered it by the project's.
    const wxString name = wxDocument::GetUserReadableName();
    m_AutoSaving = true;
    const bool copied = DoSaveDocument(m_AutoSaveName + ".ocp");
    m_AutoSaving = false;
    if (copied)
        WriteNameFile(NameFileOf(m_AutoSaveName, m_AutoSaveFolder), name);
    SetTitle(title);
    if (m_SavedAsProject)
        SetFilename(file, false);
    // The copy is not the project: the document stays modified.
    m_documentModified = true;
}

bool ocPanoramaDoc::RecoverTempFile(ocRecoveryLock lock)
{
    // A copy written as a project folder was opened by the project file inside it; the copy is
    // the folder, which goes as a whole once the copy is dealt with.
    wxFileName opened(GetFilename());
    if (m_FolderProject && opened.GetFullName().IsSameAs("OCP.ocp", false))
        opened = wxFileName(opened.GetPath());
    const wxString copy = opened.GetFullPath();
    const bool own = m_FolderProject ? ocRecoveryCopy::At(copy) == ocRecoveryCopy::Folder &&
                                           ocRecoveryCopy::ProjectIn(copy) == ocRecoveryCopy::File
                                     : ocRecoveryCopy::At(copy) == ocRecoveryCopy::File;
    // What was read stays, as a project never saved: nothing is written to or removed through a
    // name that is no longer the program's copy.
    if (!own)
    {
        SetFilename(wxString(), false);
        m_SavedAsProject = false;
        SetDocumentSaved(false);
        m_documentModified = true;
        return false;
    }
    m_AutoSaveLock = std::move(lock);
    m_AutoSaveName = copy;
    if (m_AutoSaveName.length() >= 4)
        m_AutoSaveName.RemoveLast(4);
    m_AutoSaveFolder = m_FolderProject;
    const wxString name = ProjectNameOfCopy(opened.GetFullPath());
    if (!name.empty())
        SetTitle(name);
    m_Recovered = true;
    m_SavedAsProject = false;
    SetDocumentSaved(false);
    m_documentModified = true;
    if (wxView* view = GetFirstView())
        view->OnChangeFilename();
    return true;
}

bool ocPanoramaDoc::OnSaveModified()
{
    // A recovered project asks even when nothing changed since its copy was written.
    if (!m_AutoSaveName.empty() && !m_SavedAsProject)
        m_documentModified = true;
    if (IsModified())
    {
        const wxString text = Cor_Message(_("Do you want to save changes to %1?"), GetUserReadableName());
        switch (app->MessageBox(text, wxYES_NO | wxCANCEL | wxICON_QUESTION, wxID_CANCEL))
        {
        case wxID_YES:
            if (!Save())
                return false;
            break;
        case wxID_NO:
            Modify(false);
            break;
        default:
            return false;
        }
    }
    RemoveTempFile();
    return true;
}
