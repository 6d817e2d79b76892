#include "image/ocSaveLeftovers.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/Cor_Path.h"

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

// A file written beside its target until complete, or a file staged under its final name + "$".
bool IsStaged(const wxString& name)
{
    return name.EndsWith(wxS("$")) || (name.StartsWith(wxS(".")) && name.EndsWith(wxS(".part")));
}

// An image file as the program names the files of a project folder: words joined by "_", "_", a
// number and the extension of a picture format the program reads.
bool IsNumberedImage(const wxString& name)
{
    static const wxString kExtensions[] = {"bmp", "dib", "jpg", "jpeg", "jpe", "tif", "tiff", "png", "oci"};
    const wxString stem = name.BeforeLast('.');
    const wxString extension = name.AfterLast('.').Lower();
    const wxString number = stem.AfterLast('_');
    const wxString words = stem.BeforeLast('_');
    if (words.empty() || number.empty() || !number.IsNumber() || number.StartsWith(wxS("-")) ||
        std::find(std::begin(kExtensions), std::end(kExtensions), extension) == std::end(kExtensions))
        return false;
    for (wxUniChar c : words)
        if (!wxIsalpha(c) && c != '_')
            return false;
    return true;
}

// Whether `name` in the project's storage is of the program's making: anything staged in a
// project folder, which is the program's own; beside a single project file only what carries
// the project's name.
bool Leftover(const wxString& name, bool folderProject, const wxString& stem)
{
    if (folderProject)
        return IsStaged(name) || IsNumberedImage(name);
    return IsStaged(name) && (name.StartsWith(stem + wxS("_")) || name.StartsWith(wxS(".") + stem + wxS("_")) ||
                              name.StartsWith(wxS(".") + stem + wxS(".")));
}
} // namespace

void ocRemoveSaveLeftovers(const ocPanoramaDoc* doc, const wxString& projectFile)
{
    wxString folder, stem;
    Cor_SplitPath(projectFile, &folder, &stem, nullptr);
    wxDir dir(folder);
    if (!ocImage::EveryImage || !dir.IsOpened())
        return;
    wxArrayString leftovers;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxString(), wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        if (Leftover(name, doc->m_FolderProject, stem))
            leftovers.Add(folder + name);
    const std::set<FileId> named = NamedFiles(doc);
    wxLogNull quiet;
    struct stat about;
    for (const wxString& path : leftovers)
        if (lstat(path.fn_str(), &about) == 0 && S_ISREG(about.st_mode) && !named.count({about.st_dev, about.st_ino}))
        {
            wxLogDebug("Remove leftover %s", path);
            wxRemoveFile(path);
        }
}
