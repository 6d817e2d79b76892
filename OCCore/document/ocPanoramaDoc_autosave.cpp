// The recovery copy of a modified project: written on request through the ordinary project writer
// under a name of its own in the recovery folder, adopted by a document opened from it after a
// crash, and removed when the project is saved under a name, closed or reset.
#include "document/ocPanoramaDoc.h"

#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/ocSafeFile.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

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

// Claims a name by creating a file of that name; anything there already (a folder or a link too)
// makes it taken.
Claim ClaimName(const wxString& path)
{
    const int fd = open(path.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? Claim::Taken : Claim::Failed;
    close(fd);
    unlink(path.fn_str());
    return Claim::Claimed;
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
    ocSafeFile file(path);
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
    if (!wxFileName::FileExists(nameFile) || !wxFFile(nameFile, "rb").ReadAll(&name, wxConvUTF8))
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
    if (m_AutoSaveName.empty())
    {
        const wxString folder = RecoveryFolder();
        Claim claim = Claim::Taken;
        wxString name;
        while (claim == Claim::Taken)
        {
            name = wxString::Format("%s%s%d", folder, app->m_tempPrefix, ++nTemp);
            claim = ClaimName(name + ".ocp");
        }
        // The next request tries again with the following numbers.
        if (claim == Claim::Failed)
            return;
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

void ocPanoramaDoc::RecoverTempFile()
{
    // A copy written as a project folder was opened by the project file inside it; the copy is
    // the folder, which goes as a whole once the copy is dealt with.
    wxFileName opened(GetFilename());
    if (m_FolderProject && opened.GetFullName().IsSameAs("OCP.ocp", false))
        opened = wxFileName(opened.GetPath());
    m_AutoSaveName = opened.GetFullPath();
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
