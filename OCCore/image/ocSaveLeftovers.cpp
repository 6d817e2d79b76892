#include "image/ocSaveLeftovers.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/Cor_Path.h"
#include "services/ocSafeFile.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include <sys/stat.h>

namespace
{
typedef std::pair<dev_t, ino_t> FileId;

// The files the images of `doc` name, by identity, so that another spelling of a path never
// makes a named file look unnamed.
std::set<FileId> NamedFiles(const ocPanoramaDoc* doc)
{
    std::set<FileId> named;
    struct stat about;
    for (const ocImage* image : *ocImage::EveryImage)
        if (image->m_Document == doc)
            for (const wxString* name : {&image->m_FileName, &image->m_OtherFileName})
                if (!name->empty() && stat(name->fn_str(), &about) == 0)
                    named.insert({about.st_dev, about.st_ino});
    return named;
}

// Whether `path` is a regular file itself, not a link; its identity in `id`.
bool RegularFile(const wxString& path, FileId* id)
{
    struct stat about;
    if (lstat(path.fn_str(), &about) != 0 || !S_ISREG(about.st_mode))
        return false;
    *id = {about.st_dev, about.st_ino};
    return true;
}

void RemoveLeftover(const wxString& path)
{
    wxLogDebug("Remove leftover %s", path);
    wxLogNull quiet;
    wxRemoveFile(path);
}

// A name the program gives an image file of the project's storage: words joined by "_" or "-",
// "_", a number and the extension, in lower case as the program gives it, of a picture format.
bool IsNumberedImage(const wxString& name)
{
    static const wxString kExtensions[] = {"bmp", "dib", "jpg", "jpeg", "jpe", "tif", "tiff", "png", "oci"};
    const wxString stem = name.BeforeLast('.');
    const wxString extension = name.AfterLast('.');
    const wxString number = stem.AfterLast('_');
    const wxString words = stem.BeforeLast('_');
    if (words.empty() || number.empty() || !number.IsNumber() || number.StartsWith(wxS("-")) ||
        std::find(std::begin(kExtensions), std::end(kExtensions), extension) == std::end(kExtensions))
        return false;
    for (wxUniChar c : words)
        if (!wxIsalpha(c) && c != '_' && c != '-')
            return false;
    return true;
}

class OwnNames
{
public:
    // In a project folder every image file is named by the program alone; beside a single project
    // file each carries the project's name first.
    OwnNames(const wxString& projectName, bool folderProject)
        : m_projectName(projectName), m_prefix(folderProject ? wxString() : wxFileName(projectName).GetName() + "_")
    {
    }

    // Whether `name` is one the program stages a file under: an image file's final name + "$" (a
    // swap file's carries a "$" before its extension too), or "." + the name of a file written
    // beside its target + "." + six hexadecimal digits + ".part".
    bool IsStaged(const wxString& name) const
    {
        if (name.EndsWith(wxS("$")))
            return IsImage(name.Left(name.length() - 1));
        const wxString target = ocSafeFile::FreshFileTarget(name);
        return !target.empty() && (target == m_projectName || IsStaged(target) || IsImage(target));
    }

private:
    bool IsImage(wxString name) const
    {
        const int dot = name.Find('.', true);
        if (dot != wxNOT_FOUND && dot > 0 && name[dot - 1] == '$')
            name.erase(dot - 1, 1);
        return name.StartsWith(m_prefix) && IsNumberedImage(name.Mid(m_prefix.length()));
    }

    wxString m_projectName;
    wxString m_prefix;
};
} // namespace

void ocRemoveSaveLeftovers(const ocPanoramaDoc* doc, const wxString& projectFile)
{
    wxString folder;
    Cor_SplitPath(projectFile, &folder, nullptr, nullptr);
    // Another copy at work in the folder leaves files there that look like a killed run's.
    if (doc->m_StorageLocks.OthersHold(folder))
        return;
    wxDir dir(folder);
    if (!ocImage::EveryImage || !dir.IsOpened())
        return;
    const OwnNames own(wxFileName(projectFile).GetFullName(), doc->m_FolderProject);
    wxArrayString leftovers;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxString(), wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        if (own.IsStaged(name))
            leftovers.Add(folder + name);
    const std::set<FileId> named = NamedFiles(doc);
    for (const wxString& path : leftovers)
    {
        FileId staged;
        if (!RegularFile(path, &staged))
            continue;
        // A staged file that also stands under its final name is one a killed save had put in
        // place: that name is the program's too. Either name alone goes only where the file stays.
        const wxString placed = path.EndsWith(wxS("$")) ? path.Left(path.length() - 1) : wxString();
        FileId twin;
        const bool twinned = !placed.empty() && RegularFile(placed, &twin) && twin == staged;
        if (twinned && !named.count(staged))
            RemoveLeftover(placed);
        if (twinned || !named.count(staged))
            RemoveLeftover(path);
    }
}
