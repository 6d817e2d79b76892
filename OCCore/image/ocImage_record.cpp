// The image record of the project file, and the staging of the pixel files a project save puts
// into the project's storage. New files are written under their final name followed by "$" and
// given that name once the whole document record is written, each only where nothing of that name
// exists; the files the previous project names are removed only after the new project stream has
// replaced it. A save that fails at any step leaves the project on disk as it was, and no file the
// project did not write itself is ever moved, replaced or removed.
#include "image/ocImage.h"

#include "document/ocPanoramaDoc.h"
#include "document/ocProjectFile.h"
#include "document/ocSettingRanges.h"
#include "image/ocImageCap.h"
#include "image/ocImageWriters.h"
#include "image/ocMultiSourceImage.h"
#include "image/ocSaveLeftovers.h"
#include "services/CoreGlobals.h"
#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "services/ocException.h"
#include "services/ocSafeFile.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include <unistd.h>

namespace
{
// First versions that carry a field; every version of the upper series passes them all.
constexpr int kOptionsFrom = 3;
constexpr int kComputedFrom = 5;
constexpr int kRotationFrom = 7;
constexpr int kQualityFrom = 8;
constexpr int kFileRotationFrom = 11;
constexpr int kResolutionFrom = 13;
constexpr int kLastFloatResolution = 26;
constexpr int kHotspotsFrom = 29;
constexpr int kProjectionFrom = 30;
constexpr int kFileFlagsFrom = 36;
constexpr int kInProjectFrom = 39;
constexpr int kNotesTitleFrom = 40;
constexpr int kSplitVFovFrom = 54;
constexpr int kNativePathsFrom = 502;
constexpr int kFileInternalFrom = 504;
constexpr int kOtherFileFrom = 505;

// The path format the writer records: the native one of this system.
constexpr int kUnixPathFormat = wxPATH_UNIX;

const wxString kStaged = wxS("$");

bool From(const ocProjectFile& file, int version)
{
    return file.m_Version >= version;
}

void Flag(ocProjectFile& file, bool& flag)
{
    SerializeFlag(file, flag);
}

wxString ToDos(wxString name)
{
    name.Replace(wxS("/"), wxS("\\"));
    return name;
}

wxString FromDos(wxString name)
{
    name.Replace(wxS("\\"), wxS("/"));
    return name;
}

ocPanoramaDoc* Doc(const ocProjectFile& file)
{
    return file.m_Document;
}

// A recovery copy of a project that has been saved touches no file at all.
bool RecoveryOfSavedProject(const ocPanoramaDoc* doc)
{
    return doc && doc->m_AutoSaving && doc->m_SavedAsProject;
}

bool Packing(const ocPanoramaDoc* doc)
{
    return doc && doc->m_WritingPackage;
}

// The project's storage: its folder in project-folder mode, else the project file's path, beside
// which image files are named after it.
wxString BasePath(const wxString& projectFile, const ocPanoramaDoc* doc)
{
    if (doc && doc->m_FolderProject)
        return wxFileName(projectFile).GetPath();
    return projectFile;
}

wxString BasePath(const ocProjectFile& file)
{
    return BasePath(file.m_FileName, Doc(file));
}

// The suffix of a file name from its last ".", without a staging mark, in lower case.
wxString Suffix(const wxString& name)
{
    const int dot = name.Find('.', true);
    if (dot == wxNOT_FOUND)
        return wxString();
    wxString suffix = name.Mid(dot);
    if (suffix.EndsWith(kStaged) || suffix.EndsWith(wxS("#")))
        suffix.RemoveLast();
    return suffix.Lower();
}

// The images made while one image record was read: a failed read deletes them again, except
// thumbnails, which go with their image, and forgets every object read since.
void DeleteImagesMadeSince(ocProjectFile& file, size_t first)
{
    std::vector<ocImage*> made;
    for (size_t i = first; i < file.m_Objects.size(); ++i)
        if (file.m_Objects[i] && file.m_Objects[i]->IsKindOf(wxCLASSINFO(ocImage)))
        {
            made.push_back(static_cast<ocImage*>(file.m_Objects[i]));
            file.m_Objects[i] = nullptr;
        }
    // Every image made goes here; one that lists sources (a panorama its wrappers) must not take
    // them along in its destructor.
    for (ocImage* image : made)
        if (ListOfImages* sources = image->GetSourceImages())
            sources->Clear();
    std::vector<ocImage*> owners;
    for (ocImage* image : made)
        if (std::none_of(made.begin(), made.end(), [image](ocImage* o) { return o->m_Thumbnail == image; }))
            owners.push_back(image);
    for (ocImage* image : owners)
        delete image;
    // What else was read here (decorations, hotspots) went with its image: no later reference may
    // reach it.
    for (size_t i = first; i < file.m_Objects.size(); ++i)
        file.m_Objects[i] = nullptr;
}

int readDepth = 0;
} // namespace

// ---------------------------------------------------------------------------------------------------
// Stream operators

void ReadInRange(ocProjectFile& file, int& v, int low, int high)
{
    file >> v;
    if (v < low || v > high)
        file.Throw();
}

int ReadInRange(ocProjectFile& file, int low, int high)
{
    int v;
    ReadInRange(file, v, low, high);
    return v;
}

ocProjectFile& operator<<(ocProjectFile& file, ocImage* image)
{
    file.WriteObject(image);
    return file;
}

ocProjectFile& operator>>(ocProjectFile& file, ocImage*& image)
{
    image = ReadImageReference(file, wxCLASSINFO(ocImage));
    return file;
}

ocImage* ReadImageReference(ocProjectFile& file, wxClassInfo* expected)
{
    const size_t first = file.m_Objects.size();
    bool isNew = false;
    ocImage* image = static_cast<ocImage*>(file.ReadObjectReference(expected, isNew));
    if (!isNew)
        return image;
    ++readDepth;
    try
    {
        const ocProjectFile::Nested nested(file, image);
        image->Serialize(file);
    }
    catch (...)
    {
        if (--readDepth == 0)
            DeleteImagesMadeSince(file, first);
        throw;
    }
    --readDepth;
    return image;
}

void ReadNamingImages(ocProjectFile& file, const std::function<void()>& read, const std::function<void()>& forget)
{
    const size_t first = file.m_Objects.size();
    try
    {
        read();
    }
    catch (...)
    {
        if (forget)
            forget();
        if (readDepth == 0)
            DeleteImagesMadeSince(file, first);
        throw;
    }
}

void DeleteImagesReadSince(ocProjectFile& file, size_t first)
{
    DeleteImagesMadeSince(file, first);
}

ocProjectFile& operator<<(ocProjectFile& file, const ListOfImages& list)
{
    file.WriteCount(static_cast<int>(list.GetCount()));
    for (ocImage* image : list)
        file << image;
    return file;
}

ocProjectFile& operator>>(ocProjectFile& file, ListOfImages& list)
{
    const int count = file.ReadCount();
    if (count < 0)
        file.Throw();
    list.Clear();
    // As with thumbnails, an image named twice, or a thumbnail named besides its image, is damage:
    // deleting one would leave the list holding an image that is gone.
    std::unordered_set<const ocImage*> named;
    for (int i = 0; i < count; ++i)
    {
        ocImage* image = nullptr;
        file >> image;
        if (image && (!named.insert(image).second || file.m_Thumbnails.count(image)))
            file.Throw();
        list.Append(image);
    }
    return file;
}

// ---------------------------------------------------------------------------------------------------
// The record

bool ocImage::EnableCheckFileExistenceDuringSerialize(bool check)
{
    const bool former = fCheckFileExistenceDuringSerialize;
    fCheckFileExistenceDuringSerialize = check;
    return former;
}

void ocImage::Serialize(ocProjectFile& file)
{
    if (file.IsLoading())
    {
        ReadRecord(file);
        return;
    }
    WriteAttributes(file);
    WriteFileReference(file);
}

void ocImage::WriteAttributes(ocProjectFile& file)
{
    file << static_cast<int>(m_Quality) << m_Width << m_Height << static_cast<int>(m_ResolutionUnits)
         << m_XResolution << m_YResolution;
    file << m_Source;
    file << m_Type << m_ImageNumber << m_ImageCount;
    file << m_Thumbnail;
    Flag(file, m_ArchiveCorrected);
    file << static_cast<int>(m_ArchiveOption);
    Flag(file, m_SaveCorrected);
    file << static_cast<int>(m_SaveOption) << m_NotesTitle << m_NotesText << m_NotesWidth << m_NotesHeight;
    Flag(file, m_Rotatable);
    file << static_cast<int>(m_Rotation) << static_cast<int>(m_Projection) << m_HFov << m_VFovAbove << m_VFovBelow;
    file << m_Decorations << m_Hotspots;
    Flag(file, m_Computed);
}

void ocImage::WriteFileTail(ocProjectFile& file, int rotation, const wxString& name, bool internal,
                            bool inProject, bool flags)
{
    file << rotation << (From(file, kNativePathsFrom) ? name : ToDos(name));
    if (From(file, kFileInternalFrom))
        file << static_cast<int>(internal ? 1 : 0);
    if (From(file, kNativePathsFrom))
        file << kUnixPathFormat;
    if (From(file, kOtherFileFrom))
        file << m_OtherFileName;
    file << static_cast<int>(inProject ? 1 : 0) << static_cast<int>(flags ? 1 : 0);
}

int ocImage::StoreFlag(ocProjectFile& file)
{
    ocPanoramaDoc* doc = Doc(file);
    if (doc && doc->m_PrototypeImages.IndexOf(this) != wxNOT_FOUND)
        return 0;
    const bool archiving = doc && doc->m_SavingArchive;
    int flag = archiving ? m_ArchiveOption : m_SaveOption;
    if (flag != ImageOptionRecipe && flag != ImageOptionFile)
        flag = doc && (archiving ? doc->ArchiveImage(this) : doc->SaveImage(this)) ? 1 : 0;
    const bool imported = m_Type == wxS("imported");
    // Pixels that exist nowhere else are always stored.
    if ((!imported && !m_Computed) || (imported && m_FileName.empty()))
        flag = 1;
    return flag;
}

void ocImage::WriteFileReference(ocProjectFile& file)
{
    m_StorePixels = StoreFlag(file);
    m_PackageName.clear();
    const ocPanoramaDoc* doc = Doc(file);
    // A record written to a stream alone, with no project file to store pixels beside, names the
    // files the images have: a name made from no name would be a file in the working folder.
    if (RecoveryOfSavedProject(doc) || BasePath(file).empty())
        WriteFileTail(file, m_Rotation, m_FileName, m_FileInternal, m_FileInProjectFolder, m_FileFlags);
    else if (m_StorePixels == 1 && !Packing(doc))
        StoreIntoProject(file);
    else
        WriteUnstored(file);
}

// Writes the pixels to `name` + "$" as the project's own file; false when the write failed. A
// failure is told naming the project the user chose: the file's own name is one the user never saw.
bool ocImage::WriteStagedPixels(const wxString& name, const wxString& project)
{
    const ocImageWriters::ScratchFor told(project);
    const Samples samples = Has45BitImage() ? Samples16Uncorrected : Samples8;
    return SaveToFile(name + kStaged, samples, true, nullptr, 0, wxColour(), 0, wxColour(), 0, *m_ImageCapNone, 0,
                      *m_ImageCapNone);
}

// An image bound to a file that an earlier image of the save stored as it was names the stored
// file too, with its own rotation: a file many images are bound to is stored once. False when no
// earlier image stored its file.
bool ocImage::ShareStoredFile(ocProjectFile& file)
{
    ocPanoramaDoc* doc = Doc(file);
    if (!doc || m_FileName.empty())
        return false;
    const auto stored = doc->m_StoredFiles.find(m_FileName);
    if (stored == doc->m_StoredFiles.end())
        return false;
    SerializeCompletion shared;
    shared.m_Image = this;
    shared.m_OldName = m_FileName;
    shared.m_NewName = doc->m_SerializeCompletions[stored->second].m_NewName;
    shared.m_Rotation = m_Rotation;
    shared.m_SharesWith = stored->second;
    doc->m_SerializeCompletions.push_back(shared);
    WriteFileTail(file, m_Rotation, shared.m_NewName, m_FileInternal, true, m_FileFlags);
    return true;
}

// The pixels go into the project's storage: written anew, copied in, or renamed in place.
void ocImage::StoreIntoProject(ocProjectFile& file)
{
    if (ShareStoredFile(file))
        return;
    ocPanoramaDoc* doc = Doc(file);
    const wxString base = BasePath(file);
    MapStringToString* counters = doc ? &doc->m_FileNames : nullptr;
    const bool belongs = ProjectOwnsFile(base, doc);
    const wxString suffix = Suffix(m_FileName);
    SerializeCompletion completion;
    completion.m_Image = this;
    completion.m_OldName = m_FileName;
    completion.m_Rotation = m_Rotation;
    bool inProject = true;
    bool written = false;
    bool asItWas = false;

    if (!suffix.empty())
    {
        completion.m_NewName = FreeFileName(base, suffix, counters, belongs);
        if (belongs)
        {
            completion.m_Kind = completion.m_NewName == m_FileName ? SerializeCompletion::KeepOrAdd
                                                                   : SerializeCompletion::Rename;
            written = true;
        }
        else if (CopyFile(m_FileName, completion.m_NewName + kStaged))
        {
            completion.m_Kind = SerializeCompletion::KeepOrAdd;
            written = true;
        }
        asItWas = written;
    }
    if (!written)
    {
        const wxString fresh = FreeFileName(base, Has45BitImage() ? wxS(".tiff") : wxS(".bmp"), counters, belongs);
        if (m_Lazy && !m_FileName.empty())
            LoadRaw(QualityNormal);
        if (m_FileUnread)
        {
            ocException failed(ocExceptionAbandon);
            failed.m_message = Cor_String(
                _("The project could not be saved, because its image file %1 could not be read."), m_FileName);
            throw failed;
        }
        const bool formerInternal = m_FileInternal;
        m_FileInternal = false;
        if (IsWholeAtFullResolution())
        {
            if (!WriteStagedPixels(fresh, base))
            {
                m_FileInternal = formerInternal;
                throw ocException(ocExceptionImageRecord);
            }
            completion.m_NewName = fresh;
            completion.m_Kind = belongs ? SerializeCompletion::Replace : SerializeCompletion::KeepOrAdd;
            completion.m_Rotation = 0;
            written = true;
        }
        else if (!m_Computed)
        {
            // Not in memory as a whole: the image keeps the file it has.
            completion.m_NewName = m_FileName;
            completion.m_Kind = SerializeCompletion::KeepOrAdd;
            m_FileInternal = formerInternal;
            inProject = m_FileInProjectFolder;
        }
        else
        {
            // A computed image that is not complete is computed again when the project opens.
            completion.m_NewName.clear();
            completion.m_Kind = SerializeCompletion::KeepOrAdd;
        }
    }
    completion.m_HoldsPixels = written;
    if (doc && asItWas)
        doc->m_StoredFiles.emplace(completion.m_OldName, static_cast<int>(doc->m_SerializeCompletions.size()));
    if (doc)
        doc->m_SerializeCompletions.push_back(completion);
    WriteFileTail(file, completion.m_Rotation, completion.m_NewName, m_FileInternal, inProject, m_FileFlags);
}

// Large images that now have a file in the project give their memory back.
void ocImage::SwapOutAfterSave(ocPanoramaDoc* doc)
{
    if (!doc || !doc->m_SwapOutImages)
        return;
    const long long pixels = static_cast<long long>(m_Width) * m_Height;
    if (pixels <= static_cast<long long>(ImportedThumbnailWidth) * ImportedThumbnailHeight ||
        pixels <= static_cast<long long>(ComputedThumbnailWidth) * ComputedThumbnailHeight)
        return;
    ocImage* current = doc->m_CurrentImage;
    if (current == this)
        return;
    if (current && !current->Lazy() && current->m_FileName.empty() &&
        !current->IsKindOf(wxCLASSINFO(ocMultiSourceImage)) && current->DoesDependOn(this))
        return;
    FreeImages(true);
}

// No file of the project's storage is touched; a package names the file it will pack.
void ocImage::WriteUnstored(ocProjectFile& file)
{
    ocPanoramaDoc* doc = Doc(file);
    wxString name;
    if (m_Type == wxS("imported"))
    {
        if (m_StorePixels == 1)
        {
            m_PackageName = m_FileName;
            name = wxFileName(m_FileName).GetFullName();
        }
        else
            name = m_FileName;
    }
    else if (m_StorePixels == 1)
    {
        wxString suffix;
        if (m_FileName.empty() && IsWholeAtFullResolution())
        {
            suffix = Has45BitImage() ? wxS(".tiff") : wxS(".bmp");
            const wxString folder = app ? app->m_tempFolder : wxString();
            // The name claimed is the one written, so that nothing else is left in the folder.
            m_FileName = Cor_TempNam(folder.wc_str(), L"_oc_archive", (suffix + wxS("#")).wc_str());
            // The package writer deletes the files made for it, and no others.
            NoteCoreFile(m_FileName);
            m_FileInternal = false;
            const Samples samples = Has45BitImage() ? Samples16Uncorrected : Samples8;
            if (!SaveToFile(m_FileName, samples, true, nullptr, 0, wxColour(), 0, wxColour(), 0, *m_ImageCapNone, 0,
                            *m_ImageCapNone))
            {
                DeleteCoreFile(m_FileName);
                m_FileName.clear();
            }
        }
        else if (!m_FileName.empty())
            suffix = Suffix(m_FileName);
        if (!m_FileName.empty())
        {
            m_PackageName = UniqueFileName(BasePath(file), suffix, doc ? &doc->m_PackedNames : nullptr);
            name = wxFileName(m_PackageName).GetFullName();
        }
    }
    if (name.empty())
        WriteFileTail(file, m_Rotation, wxString(), false, true, false);
    else
        WriteFileTail(file, m_Rotation, name, m_FileInternal,
                      m_FileInProjectFolder || (doc && doc->m_SavingArchive), m_FileFlags);
}

void ocImage::ReadRecord(ocProjectFile& file)
{
    m_Document = Doc(file);
    m_Quality = From(file, kQualityFrom) ? ReadInRange(file, QualityNormal, QualityHigh) : QualityNormal;
    // A picture larger than any image may be is computed again at the size it can have.
    ReadInRange(file, m_Width, 0, INT_MAX);
    ReadInRange(file, m_Height, 0, INT_MAX);
    ocSettingRange::kImageSide.Keep(m_Width);
    ocSettingRange::kImageSide.Keep(m_Height);
    if (From(file, kResolutionFrom))
    {
        m_ResolutionUnits = ReadInRange(file, ResolutionNone, ResolutionPerCentimetre);
        if (file.m_Version <= kLastFloatResolution)
        {
            float x, y;
            file >> x >> y;
            m_XResolution = x;
            m_YResolution = y;
        }
        else
            file >> m_XResolution >> m_YResolution;
        // Written into every file saved from the picture: a resolution of no number or below
        // zero is none given.
        ocSettingRange::kResolution.Keep(m_XResolution, 0.0);
        ocSettingRange::kResolution.Keep(m_YResolution, 0.0);
    }
    ocImage* source = nullptr;
    file >> source;
    if (source == this)
        file.Throw();
    m_Source = source;
    file >> m_Type >> m_ImageNumber >> m_ImageCount;
    m_ImageNumber = m_ImageCount = 0;
    ReadThumbnail(file);
    if (From(file, kOptionsFrom))
    {
        Flag(file, m_ArchiveCorrected);
        m_ArchiveOption = ReadInRange(file, ImageOptionRecipe, ImageOptionDefault);
        Flag(file, m_SaveCorrected);
        m_SaveOption = ReadInRange(file, ImageOptionRecipe, ImageOptionDefault);
    }
    if (From(file, kNotesTitleFrom))
        file >> m_NotesTitle;
    if (From(file, kOptionsFrom))
        file >> m_NotesText >> m_NotesWidth >> m_NotesHeight;
    if (!From(file, kNotesTitleFrom))
    {
        m_NotesTitle = m_NotesText;
        m_NotesTitle.Replace(wxS("\n"), wxS(" - "));
        m_NotesTitle.Replace(wxS("\r"), wxString());
    }
    if (From(file, kRotationFrom))
    {
        Flag(file, m_Rotatable);
        m_Rotation = ReadInRange(file, 0, 3);
    }
    ReadFieldOfView(file);
    m_Lazy = true;
    file >> m_Decorations;
    if (From(file, kHotspotsFrom))
        file >> m_Hotspots;
    if (From(file, kComputedFrom))
        Flag(file, m_Computed);
    ReadFileReference(file);
    m_Lazy = true;
}

// The file names a thumbnail once, with its image: an image named before would have an owner
// besides the image, and no list may name the thumbnail afterwards.
void ocImage::ReadThumbnail(ocProjectFile& file)
{
    const size_t first = file.m_Objects.size();
    bool isNew = false;
    wxObject* object = file.ReadObjectReference(wxCLASSINFO(ocImage), isNew);
    if (!object)
        return;
    if (!isNew)
        file.Throw();
    delete m_Thumbnail;
    m_Thumbnail = static_cast<ocImage*>(object);
    file.m_Thumbnails.insert(object);
    try
    {
        const ocProjectFile::Nested nested(file, m_Thumbnail);
        m_Thumbnail->Serialize(file);
    }
    catch (...)
    {
        // The thumbnail is this image's; what its record made besides goes now.
        for (size_t i = first; i < file.m_Objects.size(); ++i)
            if (file.m_Objects[i] == m_Thumbnail)
                file.m_Objects[i] = nullptr;
        if (readDepth <= 1)
            DeleteImagesMadeSince(file, first);
        throw;
    }
}

void ocImage::ReadFieldOfView(ocProjectFile& file)
{
    if (!From(file, kProjectionFrom))
        return;
    m_Projection = ReadInRange(file, ProjectionSpherical, ProjectionCubicCruciform);
    file >> m_HFov;
    if (From(file, kSplitVFovFrom))
        file >> m_VFovAbove >> m_VFovBelow;
    else
    {
        double vertical;
        file >> vertical;
        m_VFovAbove = m_VFovBelow = 0.5 * vertical;
    }
}

void ocImage::ReadFileReference(ocProjectFile& file)
{
    if (From(file, kFileRotationFrom))
        m_Rotation = ReadInRange(file, 0, 3);
    file >> m_FileName;
    if (From(file, kFileInternalFrom))
        Flag(file, m_FileInternal);
    int pathFormat = wxPATH_DOS;
    if (From(file, kNativePathsFrom))
        file >> pathFormat;
    if (From(file, kOtherFileFrom))
        file >> m_OtherFileName;
    if (From(file, kInProjectFrom))
        Flag(file, m_FileInProjectFolder);
    if (From(file, kFileFlagsFrom))
        Flag(file, m_FileFlags);
    if (pathFormat != kUnixPathFormat)
    {
        m_FileName = FromDos(m_FileName);
        m_OtherFileName = FromDos(m_OtherFileName);
    }
    if (fCheckFileExistenceDuringSerialize && !m_FileName.empty())
        CheckStoredFile();
}

// A computed image whose stored file cannot stand for it any more forgets the file and is computed
// again; an imported image keeps its name, so that the user can be asked for it later.
void ocImage::CheckStoredFile()
{
    int width = 0, height = 0;
    ImageResolutionUnits unit;
    double xResolution, yResolution;
    const bool read = GetSize(&width, &height, &unit, &xResolution, &yResolution, true, true);
    if (!m_Computed || (read && width == m_Width && height >= m_Height))
        return;
    DropStoredFile();
}

// ---------------------------------------------------------------------------------------------------
// Staging of a project save

void ocImage::SerializeBegin(ocProjectFile& file)
{
    ocPanoramaDoc* doc = Doc(file);
    if (!doc || RecoveryOfSavedProject(doc) || Packing(doc))
        return;
    wxLogDebug("SerializeBegin");
    doc->m_FileNames.clear();
    doc->m_PackedNames.clear();
    // What a record written without a project stream behind it left (a copy into memory) is not
    // this save's.
    doc->m_SerializeCompletions.clear();
    doc->m_StoredFiles.clear();
    doc->m_RemovedFiles.Clear();
}

namespace
{
// Gives a new file of the save its final name beside everything the previous project names: a
// staged file gets it as a second name; the project's own file under a new name gets a second name
// (or a copy), so that its old name still holds it until the new project is in place. The staged
// name stays until then too: a save killed meanwhile leaves a file under its final name that the
// next save can prove its own by the staged name beside it. Where the file system makes no second
// names, the staged file is moved.
bool PlaceNewFile(SerializeCompletion& c)
{
    const wxString staged = c.m_NewName + kStaged;
    if (c.m_Kind == SerializeCompletion::Rename && link(c.m_OldName.fn_str(), staged.fn_str()) != 0 &&
        !ocImage::CopyFile(c.m_OldName, staged))
        return false;
    wxLogDebug("Rename %s$ --> %s", c.m_NewName, c.m_NewName);
    if (link(staged.fn_str(), c.m_NewName.fn_str()) == 0)
    {
        c.m_StagedKept = true;
        return true;
    }
    return errno != EEXIST && ocRenameExclusive(staged, c.m_NewName);
}

bool NamedByAnImage(const ocPanoramaDoc* doc, const wxString& name)
{
    for (const ocImage* image : *ocImage::EveryImage)
        if (image->m_Document == doc && image->m_FileName == name)
            return true;
    return false;
}

void RemoveProjectFile(const wxString& name)
{
    wxLogDebug("Remove %s", name);
    wxLogNull quiet;
    wxRemoveFile(name);
}
} // namespace

void ocImage::SerializeEnd(ocProjectFile& file)
{
    ocPanoramaDoc* doc = Doc(file);
    if (!doc || file.IsLoading())
        return;
    if (RecoveryOfSavedProject(doc) || Packing(doc))
    {
        doc->m_PackedNames.clear();
        return;
    }
    wxLogDebug("SerializeEnd");
    doc->m_FileNames.clear();
    for (SerializeCompletion& c : doc->m_SerializeCompletions)
    {
        // A file stored once for several images is in place when it was put there for the first.
        if (c.m_SharesWith >= 0)
            c.m_Placed = doc->m_SerializeCompletions[c.m_SharesWith].m_Placed;
        if (!c.MakesNewFile() || c.m_NewName.empty())
            continue;
        if (!PlaceNewFile(c))
        {
            ocException failed(ocExceptionAbandon);
            failed.m_message =
                Cor_String(_("The project could not be saved, because its image file %1 could not be created."),
                           c.m_NewName);
            throw failed;
        }
        c.m_Placed = true;
    }
    wxLogDebug("SerializeEnd done");
}

void ocImage::CompleteSave(ocPanoramaDoc* doc, const wxString& projectFile)
{
    for (const SerializeCompletion& c : doc->m_SerializeCompletions)
    {
        if (c.m_Kind == SerializeCompletion::Rename || c.m_Kind == SerializeCompletion::Replace)
            doc->m_RemovedFiles.Add(c.m_OldName);
        if (c.m_StagedKept)
            RemoveProjectFile(c.m_NewName + kStaged);
        ocImage* image = c.m_Image;
        // A swap file the project's own file now stands for is of no more use.
        if (c.m_NewName != c.m_OldName)
            DeleteCoreFile(c.m_OldName);
        image->m_FileName = c.m_NewName;
        image->m_Rotation = c.m_Rotation;
        if (c.m_Placed)
            image->m_FileInProjectFolder = true;
        if (c.m_NewName.empty())
            image->m_Quality = QualityNormal;
        if (c.m_HoldsPixels)
            image->SwapOutAfterSave(doc);
    }
    doc->m_SerializeCompletions.clear();
    doc->m_StoredFiles.clear();

    // The previous project stream, which named these files, is gone. Only files of this project's
    // storage go; a file the project stored elsewhere may still be another project's.
    const wxString base = BasePath(projectFile, doc);
    for (const wxString& name : doc->m_RemovedFiles)
        if (!NamedByAnImage(doc, name))
            RemoveProjectFile(name);
    doc->m_RemovedFiles.Clear();
    wxArrayString kept;
    for (const wxString& name : doc->m_ReleasedProjectFiles)
        if (!FileBelongsToDoc(name, base, doc))
            kept.Add(name);
        else if (!NamedByAnImage(doc, name))
            RemoveProjectFile(name);
    doc->m_ReleasedProjectFiles = kept;
    ocRemoveSaveLeftovers(doc, projectFile);
}

bool ocImage::ProjectOwnsFile(const wxString& base, ocPanoramaDoc* doc) const
{
    return m_FileInProjectFolder && FileBelongsToDoc(m_FileName, base, doc);
}

bool ocImage::FileBelongsToDoc(wxString file, wxString base, ocPanoramaDoc* doc)
{
    if (file.empty())
        return false;
    while (file.Replace(wxS("//"), wxS("/")))
        ;
    while (base.Replace(wxS("//"), wxS("/")))
        ;
    bool belongs;
    if (doc && doc->m_FolderProject)
    {
        while (base.length() > 1 && base.EndsWith(wxS("/")))
            base.RemoveLast();
        belongs = wxFileName(file).GetPath(wxPATH_GET_VOLUME) == base;
    }
    else
    {
        wxString folder, name;
        Cor_SplitPath(base, &folder, &name, nullptr);
        const wxString stem = folder + name;
        wxString rest = file;
        belongs = false;
        const int last = rest.Find('_', true);
        if (last != wxNOT_FOUND)
        {
            rest.Truncate(last);
            if (rest.EndsWith(wxS("_thumbnail")))
                rest.Truncate(rest.length() - wxStrlen(wxS("_thumbnail")));
            const int next = rest.Find('_', true);
            if (next != wxNOT_FOUND)
            {
                rest.Truncate(next);
                belongs = rest == stem;
            }
        }
    }
    wxLogDebug("%s %s %s", file, belongs ? "belongs to" : "does not belong to", base);
    return belongs;
}
