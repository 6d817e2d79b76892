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

// The words the files of `doc`'s images are named by: those of their types and their thumbnails'.
std::set<wxString> ImageWords(const ocPanoramaDoc* doc)
{
    std::set<wxString> words;
    for (const ocImage* image : *ocImage::EveryImage)
        if (image->m_Document == doc)
            for (const wxString& type : {image->m_Type, image->m_Type + wxS(" thumbnail")})
                words.insert(ocImage::FileNameWord(type));
    return words;
}

// A number as the program writes it: decimal digits, never a leading zero.
bool IsFileNumber(const wxString& number)
{
    return !number.empty() && number[0] != '0' && number.find_first_not_of(wxS("0123456789")) == wxString::npos;
}

bool IsPictureExtension(const wxString& extension)
{
    static const wxString kExtensions[] = {"bmp", "dib", "jpg", "jpeg", "jpe", "tif", "tiff", "png", "oci"};
    return std::find(std::begin(kExtensions), std::end(kExtensions), extension) != std::end(kExtensions);
}

class OwnNames
{
public:
    // In a project folder an image file's name is its word, "_", a number and the extension; beside
    // a single project file the project's name and "_" come first. Nothing else is the project's:
    // a neighbour "pano_trip.ocp" names its files "pano_trip_imported_1.jpg", which share the
    // beginning of "pano.ocp"'s but no word of its images.
    OwnNames(const ocPanoramaDoc* doc, const wxString& projectName)
        : m_projectName(projectName),
          m_prefix(doc->m_FolderProject ? wxString() : ocImage::ProjectFilePrefix(wxFileName(projectName).GetName())),
          m_words(ImageWords(doc))
    {
    }

    // Whether `name` is one the program stages a file under: an image file's final name + "$" (a
    // swap file's carries a "$" before its extension too), or "." + the name of a file written
    // beside its target + "." + six hexadecimal digits + ".part".
    bool IsStaged(const wxString& name) const
    {
        if (name.EndsWith(wxS("$")))
            return IsImage(name.Left(name.length() - 1));
        if (ocSafeFile::IsFreshFileOf(name, m_projectName))
            return true;
        const wxString target = ocSafeFile::FreshFileTarget(name);
        return !target.empty() && (IsStaged(target) || IsImage(target));
    }

private:
    bool IsImage(const wxString& name) const
    {
        if (!name.StartsWith(m_prefix))
            return false;
        wxString stem = name.Mid(m_prefix.length()).BeforeLast('.');
        const wxString extension = name.AfterLast('.');
        if (stem.EndsWith(wxS("$")))
            stem.RemoveLast();
        return stem.Contains(wxS("_")) && m_words.count(stem.BeforeLast('_')) && IsFileNumber(stem.AfterLast('_')) &&
               IsPictureExtension(extension);
    }

    wxString m_projectName;
    wxString m_prefix;
    std::set<wxString> m_words;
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
    const OwnNames own(doc, wxFileName(projectFile).GetFullName());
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
