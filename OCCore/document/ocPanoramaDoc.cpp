/*
 * Brings a panorama document to its starting state and clears away what it owned: images, scratch
 * files, the autosaved copy and the folder marks. Construction and destruction both go through
 * Reset, which first tears down the old project and then, unless the document is going away, fills
 * in fixed defaults, the new-project profile and one prototype per image class. The teardown has
 * to come first, because the check on which files may be deleted reads the old project's name,
 * folder and kind, and the later steps overwrite these. The colour profile getters choose between
 * the document's own profile objects by whether a profile name is set.
 */
#include "document/ocPanoramaDoc.h"

#include "align/ocAlignableImage.h"
#include "document/ocRecoveryCopy.h"
#include "services/Cor_Trace.h"
#include "services/ocExtensionInfo.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(ocPanoramaDoc, wxDocument);

namespace fs = std::filesystem;

namespace
{
// True when `folder` (already canonical) is `root` or lies below it.
bool IsInside(const fs::path& folder, const fs::path& root)
{
    // The root is resolved as the folder was, so links and ".." cannot make equal places look
    // different. A root that does not exist contains nothing.
    std::error_code error;
    const fs::path base = fs::canonical(root, error);
    if (error)
        return false;
    // Compares whole path components, not characters: with root /a/b, the folder /a/b/c is inside,
    // while /a/bc differs at the second name and is not. A folder shorter than the root stops
    // before the root's end and is outside too.
    auto mismatch = std::mismatch(base.begin(), base.end(), folder.begin(), folder.end());
    return mismatch.first == base.end();
}
}  // namespace

const wxString ocPanoramaDoc::FactoryProfile = "Profiles/Factory default settings";
const wxString ocPanoramaDoc::NewProjectProfile = "Profiles/New project default settings";

// Needs the global app with its extensions in place, since Reset(true) walks them to make the
// prototypes.
ocPanoramaDoc::ocPanoramaDoc()
    : wxDocument(nullptr),
      m_WizardPanorama(nullptr),
      m_BuiltPanorama(nullptr),
      m_ResidentImages{nullptr, nullptr},
      m_WizardStep(0),
      m_CurrentImage(nullptr),
      m_ImagesChanged(true),
      m_ShowHighlights(false),
      m_AutoSaveFolder(false),
      m_LoadCompleted(true)
{
    Cor_Trace(10, "1.1", L"%p construct", static_cast<void*>(this));
    Reset(true);
}

// Reset gets false here because prototypes are made after its DeleteAllImages call, so new ones
// would be left with nothing to delete them.
ocPanoramaDoc::~ocPanoramaDoc()
{
    Cor_Trace(10, "1.99", L"%p destroy", static_cast<void*>(this));
    DeleteUnpackedFiles();
    Reset(false);
}

// Files go before their folder, since the folder is removed only when empty. Both records are
// cleared, so a second call does nothing.
void ocPanoramaDoc::DeleteUnpackedFiles()
{
    wxLogNull quiet;  // what cannot be deleted is left behind silently
    for (const wxString& file : m_UnpackedFiles)
        if (wxFileName::FileExists(file))
            wxRemoveFile(file);
    m_UnpackedFiles.Clear();
    if (!m_UnpackFolder.empty())
    {
        // Only an emptied folder goes; anything else the user put there stays.
        wxFileName::Rmdir(m_UnpackFolder);
        m_UnpackFolder.clear();
    }
}

bool ocPanoramaDoc::Close()
{
    return wxDocument::Close();
}

bool ocPanoramaDoc::OnNewDocument()
{
    return wxDocument::OnNewDocument();
}

bool ocPanoramaDoc::DoCloseDocument()
{
    return wxDocument::OnCloseDocument();
}

void ocPanoramaDoc::Reset(bool loadDefaults)
{
    Cor_Trace(10, "1.3", L"%p reset", static_cast<void*>(this));
    // Images go before DeleteReleasedFiles, so that their destructors have dealt with their own
    // scratch files by then.
    DeleteAllImages();
    m_FileNames.clear();
    m_RemovedFiles.Clear();
    m_ReleasedProjectFiles.Clear();
    // Must run while m_FolderProject, m_ProjectFolder and the file name still describe the old
    // project; MayDeleteReleasedFile judges by them.
    DeleteReleasedFiles();
    RemoveTempFile();
    // The folder marks are dropped only after the files are deleted: until then they tell other
    // running copies that the files there are in use.
    m_StorageLocks.ReleaseAll();

    // These pointers own nothing, and the images they may have pointed to have just been deleted.
    m_CurrentImage = nullptr;
    m_WizardPanorama = nullptr;
    m_BuiltPanorama = nullptr;
    m_ResidentImages[0] = m_ResidentImages[1] = nullptr;
    m_WizardStep = 0;
    m_ImagesChanged = true;
    m_ShowHighlights = false;

    // The fixed values come first and the profile is loaded over them. Notes, page setup and
    // bookkeeping are reset afterwards, so they end at their fixed values whatever the profile
    // did.
    ResetProperties();
    if (loadDefaults)
        ProfileLoad(NewProjectProfile);
    ResetNotesAndPageSetup();
    ResetBookkeeping();
    if (loadDefaults)
    {
        // Called for its side effect: the old prototypes are gone, so each image class gets a new
        // one. Extensions without an image class are passed over.
        for (const ocExtensionInfo* extension : app->m_extensions)
            if (extension->m_imageClass)
                AttributesForImageType(extension->m_imageClass);
        m_ColorCorrection.Compute();
    }

    SetTitle(wxString());
    SetFilename(wxString(), false);
    // Comes after the steps above, so a document that was just reset does not count as changed.
    Modify(false);
    m_LoadCompleted = true;
}

// Finds or creates the prototype of exactly this class; a derived class gets its own. The class
// must derive from ocImage and be creatable, since neither the cast nor the result is checked. The
// document keeps ownership, and the pointer holds until the next DeleteAllImages.
ocImage* ocPanoramaDoc::AttributesForImageType(wxClassInfo* cls)
{
    for (wxListOfImagesNode* node = m_PrototypeImages.GetFirst(); node; node = node->GetNext())
        if (node->GetData()->GetClassInfo() == cls)
            return node->GetData();
    ocImage* prototype = static_cast<ocImage*>(cls->CreateObject());
    prototype->SetDocument(this);
    prototype->SetSaveOption(ImageOptionFile);
    prototype->SetArchiveOption(ImageOptionRecipe);
    m_PrototypeImages.Append(prototype);
    return prototype;
}

// An empty name stands for the default profile. The result points into the document, so callers
// must not delete it. The const twin below has to make the same choice.
ocColorProfile* ocPanoramaDoc::WorkingProfileInUse()
{
    return m_WorkingProfile.empty() ? &m_DefaultWorkingColorProfile : &m_WorkingColorProfile;
}

const ocColorProfile* ocPanoramaDoc::WorkingProfileInUse() const
{
    return m_WorkingProfile.empty() ? &m_DefaultWorkingColorProfile : &m_WorkingColorProfile;
}

// The first name that is set wins: the assigned profile, then the working profile, then the
// default. The last two steps match WorkingProfileInUse.
ocColorProfile* ocPanoramaDoc::AssignProfile()
{
    if (!m_AssignProfile.empty())
        return &m_AssignedColorProfile;
    if (!m_WorkingProfile.empty())
        return &m_WorkingColorProfile;
    return &m_DefaultWorkingColorProfile;
}

void ocPanoramaDoc::DeleteAllImages()
{
    // Alignable wrappers belong to their panoramas, which hand them to DeleteImage as they go.
    wxListOfImagesNode* node = m_AllImages.GetFirst();
    while (node)
    {
        // Taken before the erase, which frees the node.
        wxListOfImagesNode* next = node->GetNext();
        if (node->GetData()->IsKindOf(wxCLASSINFO(ocAlignableImage)))
            m_AllImages.Erase(node);
        node = next;
    }
    // Emptied before the first delete, so no image destructor can meet an already deleted image in
    // these lists.
    m_ImportedImages.Clear();
    m_ResultImages.Clear();
    // An image's destructor may delete images of its own (a panorama its wrappers), so take one
    // image at a time from the front instead of walking the list.
    while (wxListOfImagesNode* first = m_AllImages.GetFirst())
    {
        ocImage* image = first->GetData();
        // Unlinked before the delete, so a destructor that changes m_AllImages never finds the
        // image being destroyed, and the loop is sure to advance.
        m_AllImages.Erase(first);
        delete image;
    }
    m_HighlightedImages.Clear();
    while (wxListOfImagesNode* first = m_PrototypeImages.GetFirst())
    {
        ocImage* image = first->GetData();
        m_PrototypeImages.Erase(first);
        delete image;
    }
}

void ocPanoramaDoc::DeleteReleasedFiles()
{
    // Names ending in "$" are scratch files; an image that made one itself has already deleted
    // it, so what is left here may be a name read from a project file.
    wxLogNull quiet;
    for (const wxString& file : m_ReleasedFiles)
        if (file.EndsWith("$") && MayDeleteReleasedFile(file))
            wxRemoveFile(file);
    // Refused names are dropped as well; they are not tried again.
    m_ReleasedFiles.Clear();
}

bool ocPanoramaDoc::MayDeleteReleasedFile(const wxString& path) const
{
    // Only a plain file (a link is not followed) inside a folder that belongs to the project or
    // to the core: the unpack folder, a project folder, the core's private temporary folder, or
    // beside a single project file under that project's own "<name>_" prefix.
    std::error_code error;
    const fs::path file(path.utf8_string());
    if (!fs::is_regular_file(fs::symlink_status(file, error)))
        return false;
    // Resolving the parent folder judges the file by where it really lies, even when its name
    // contains ".." or passes through a linked folder.
    const fs::path folder = fs::canonical(file.parent_path(), error);
    if (error)
        return false;

    // A root may be empty, as m_UnpackFolder is after DeleteUnpackedFiles; the loop skips it.
    std::vector<wxString> roots{m_UnpackFolder, app->m_tempFolder};
    if (m_FolderProject)
        roots.push_back(m_ProjectFolder);
    for (const wxString& root : roots)
        if (!root.empty() && IsInside(folder, fs::path(root.utf8_string())))
            return true;

    // A folder project has had its chance above, and an unnamed document has no project file to
    // lie beside.
    if (m_FolderProject || GetFilename().empty())
        return false;
    const wxFileName project(GetFilename());
    const fs::path projectFolder = fs::canonical(fs::path(project.GetPath().utf8_string()), error);
    // Here the folder must match exactly, so subfolders do not count, and rfind from position 0
    // tests for a prefix. For a project named Alps, "Alps_1$" passes and "Beach_1$" does not.
    return !error && folder == projectFolder &&
           file.filename().u8string().rfind(ocImage::ProjectFilePrefix(project.GetName()).utf8_string(), 0) == 0;
}

void ocPanoramaDoc::RemoveTempFile()
{
    // An empty name means there is no autosaved copy. The lock is released only after the copy has
    // been removed.
    if (m_AutoSaveName.empty())
        return;
    // What cannot be deleted is left behind silently, and offered again at the next start.
    ocRecoveryCopy::Remove(m_AutoSaveName + ".ocp", m_AutoSaveFolder);
    m_AutoSaveName.clear();
    m_AutoSaveLock.Release(true);
}

void ocPanoramaDoc::ResetProperties()
{
    m_Background16 = 0xFFFF;
    m_Background8 = 0xFF;
    m_Use45BitPixels = 0;
    m_SwapOutImages = true;
    m_Imported8Bit = true;
    m_FalloffAfterBarrel = false;
    m_CopyImportedImages = true;
    m_ArchiveImportedImages = true;
    m_SaveTrimmed = m_SaveWarped = m_SaveStitched = m_SaveConverted = m_SaveCropped = true;
    m_SaveEnhanced = m_SaveSharpened = m_SaveResized = m_SaveThumbnail = true;
    m_ArchiveTrimmed = m_ArchiveWarped = m_ArchiveStitched = m_ArchiveConverted = false;
    m_ArchiveCropped = m_ArchiveEnhanced = m_ArchiveSharpened = m_ArchiveResized = false;
    m_ArchiveThumbnail = true;

    m_EnableColorManagement = true;
    m_WorkingProfile.clear();
    m_ConversionIntent = 0;
    ocColorProfile::LoadProfiles();
    m_AssignProfile = ocColorProfile::sRGBProfile();
    m_EnableSoftProofing = false;
    m_ProofingProfile.clear();
    m_ProofingIntent = 0;

    m_CameraFormat = "35mm";
    m_CameraManufacturer.clear();
    m_CameraModel.clear();
    // The three film sizes belong together: the long side is the larger of height and width, here
    // 36 of 24 x 36.
    m_FilmHeight = 24.0;
    m_FilmWidth = 36.0;
    m_FilmLongSide = 36.0;
    m_HFOV = 0.0;
    m_FocalLength = 40.0;
    m_FocalLengthConverter = false;
    m_FocalLengthFactor = 1.0;
    // While the focal length is to be detected, the pair solves start from the configured limits
    // and not from the 40 mm above.
    m_FocalLengthConfidence = ConfidenceDetect;
    m_BarrelAmount = 0.0;
    m_AutoBarrelCorrection = false;
    m_FalloffAmount = 0.0;
    m_FalloffSize = 0.0;
    m_AutoFalloffCorrection = false;
    m_FilmPlane = FilmPlaneFlat;
    m_Projection = 0;

    m_TiltAuto = true;
    m_TiltAmount = 0;
    m_Pitch = 0.0;
    m_PitchTolerance = 2.0;
    m_Roll = 0.0;
    m_RollTolerance = 2.0;

    m_TrimFlag1 = true;
    m_CropPositionY = 0;
    m_CropPositionX = 0;
    m_TrimmedHeight = 0;
    m_TrimmedWidth = 0;
    m_TrimFlag2 = true;
    m_TrimmingTool = 3;
    m_BottomMargin = m_LeftMargin = m_RightMargin = m_TopMargin = 10;

    m_AlignValue = 100;
    m_LowResSize = 64;
    m_SearchRange = 1;
    m_MinOverlap = 10;
    m_MaxOverlap = 90;
    m_MaxOffset = 10;
    m_TileType = 0;
    m_TileParam = 20;
    m_TileMethod = 1;
    m_AutoExposure = true;
    m_AutoCorrection = true;
    m_Brightness = 0.5;
    m_AutoFineTune = true;
    m_CenterWeightedAlignment = false;

    m_CropValue = 10;
    m_CropStyle = 0;
    m_NewHeight = 100;
    m_NewWidth = 100;
    m_AspectStyle = 1;

    m_HorizontallySymmetric = true;
    m_VerticallySymmetric = true;
    m_CircularlySymmetric = true;
    m_Separable = false;
    m_Normalize = true;
    m_FilterType = 2;
    m_Generator = 1.0;
    // A mild sharpening kernel whose entries sum to 1.
    for (auto& row : m_Kernel)
        for (double& k : row)
            k = 0.0;
    // The sum is 2.0 - 4 x 0.104 - 4 x 0.146 = 2.0 - 0.416 - 0.584 = 1, so evenly coloured areas
    // keep their brightness. Changing one weight means balancing the others.
    m_Kernel[2][2] = 2.0;
    m_Kernel[1][1] = m_Kernel[1][3] = m_Kernel[3][1] = m_Kernel[3][3] = -0.104;
    m_Kernel[1][2] = m_Kernel[2][1] = m_Kernel[2][3] = m_Kernel[3][2] = -0.146;

    m_SharpenAmount = 100;
    m_SharpenRadius = 1.0;
    m_SharpenThreshold = 5;
    m_NewProjection = 0;
}

void ocPanoramaDoc::ResetNotesAndPageSetup()
{
    m_ProjectFolder.clear();
    m_MissingImageFolder.clear();
    m_NotesTitle.clear();
    m_NotesDescription.clear();
    m_NotesWidth = 400;
    m_NotesHeight = 300;
    m_PaperId = 1;  // US Letter
    // Letter size in whole millimetres; it has to agree with the paper id.
    m_PaperWidth = 216;
    m_PaperHeight = 279;
    m_PaperBin = 0;
    m_Landscape = 0;
    m_PrintLayout = 0;
    m_PrintUnits = 0;
    m_PrintMarginLeft = m_PrintMarginRight = m_PrintMarginTop = m_PrintMarginBottom = 0.0;
    m_PrintOverlap = true;
    m_PrintRegistrationMarks = true;
}

void ocPanoramaDoc::ResetBookkeeping()
{
    m_Version = -1;
    // A new document counts as a folder project although its folder is still empty, so until that
    // changes only the unpack and temporary folders allow a released file to be deleted.
    m_FolderProject = true;
    m_Serializing = false;
    m_SavingArchive = false;
    m_WritingPackage = false;
    m_Recovered = false;
    m_SavedAsProject = false;
    m_AutoSaving = false;
}
