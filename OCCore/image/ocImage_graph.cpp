// The image graph: which images are computed from which, invalidation of everything downstream
// of a change, laziness, marking scans, source substitution and swapping out.
#include "image/ocImage.h"

#include "align/ocAlignableImage.h"
#include "decorations/ocPairView.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImageCap.h"
#include "image/ocImageWriters.h"
#include "services/Cor_Path.h"
#include "stages/ocColorCorrection.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <cerrno>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The name a file is about to be written under, claimed by making it (Cor_ClaimName). Held open,
// the claim keeps its identity: no file made later under the name is taken for it.
class ClaimedName
{
public:
    ClaimedName() = default;
    ~ClaimedName()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    ClaimedName(const ClaimedName&) = delete;
    ClaimedName& operator=(const ClaimedName&) = delete;

    int Claim(const wxString& path)
    {
        m_path = path;
        return Cor_ClaimName(path, &m_fd);
    }

    // After a write that failed: only the empty claim, untouched, is still ours. A write that got
    // as far as its file has removed it again, and the name may be another copy's claim by now.
    void GiveUp()
    {
        struct stat claim, now;
        if (m_fd >= 0 && fstat(m_fd, &claim) == 0 && lstat(m_path.fn_str(), &now) == 0 &&
            now.st_dev == claim.st_dev && now.st_ino == claim.st_ino)
            unlink(m_path.fn_str());
    }

private:
    wxString m_path;
    int m_fd = -1;
};

// Files the core created itself; only these are deleted when an image lets go of them.
std::set<wxString>& CoreFiles()
{
    static std::set<wxString> files;
    return files;
}

template <typename F>
void ForEveryImage(F f)
{
    if (!ocImage::EveryImage)
        return;
    for (wxListOfImagesNode* node = ocImage::EveryImage->GetFirst(); node; node = node->GetNext())
        f(node->GetData());
}
} // namespace

bool ocImage::DoesDependOn(ocImage* image)
{
    return image && image == m_Source && image->m_Thumbnail != this;
}

bool ocImage::HasDependents()
{
    bool found = false;
    ForEveryImage([&](ocImage* other) { found = found || other->DoesDependOn(this); });
    return found;
}

void ocImage::Unmark()
{
    m_Marked = false;
    if (m_Thumbnail)
        m_Thumbnail->Unmark();
}

void ocImage::UnmarkAll()
{
    ForEveryImage([](ocImage* image) { image->m_Marked = false; });
}

void ocImage::MarkDependents()
{
    ForEveryImage([this](ocImage* other) {
        if (!other->IsMarked() && other->DoesDependOn(this))
        {
            other->Mark(true);
            other->MarkDependents();
        }
    });
}

void ocImage::UnmarkSources()
{
    if (!m_Source)
        return;
    m_Source->Mark(false);
    m_Source->UnmarkSources();
}

void ocImage::EmancipateMarked()
{
    ForEveryImage([](ocImage* image) {
        if (!image->IsMarked())
            return;
        if (image->m_Computed)
            image->LoadRaw(QualityNormal);
        image->m_Computed = false;
        image->m_SaveOption = ImageOptionFile;
        image->m_ArchiveOption = ImageOptionFile;
        image->m_Source = nullptr;
    });
}

void ocImage::MakeLazy()
{
    m_Lazy = true;
    FreeImages(true);
    if (m_Thumbnail)
    {
        m_Thumbnail->MakeLazy();
        m_Thumbnail->ForgetSavedFile();
        if (m_Type != wxS("imported"))
            m_Thumbnail->m_OutOfDate = true;
    }
    MakeDependentsLazy();
}

void ocImage::MakeDependentsLazy()
{
    ForEveryImage([this](ocImage* other) {
        if (!other->Lazy() && other->DoesDependOn(this))
            other->MakeLazy();
    });
}

void ocImage::InvalidateDependents(bool full)
{
    if (m_Computed)
    {
        ForgetSavedFile();
        m_Quality = QualityNormal;
    }
    if (m_Thumbnail)
    {
        m_Thumbnail->MakeLazy();
        m_Thumbnail->ForgetSavedFile();
        if (!full && m_Type != wxS("imported"))
            m_Thumbnail->m_OutOfDate = true;
        else
            m_Thumbnail->m_Width = m_Thumbnail->m_Height = 0;
    }
    ForEveryImage([this](ocImage* other) {
        if (other->DoesDependOn(this))
            other->Invalidate();
    });
}

void ocImage::Invalidate()
{
    if (Busy())
        return;
    MakeLazy();
    InvalidateRaw();
    if (m_DocColor)
        m_Color->LoadFrom(m_DocColor);
    if (m_Computed)
    {
        ForgetSavedFile();
        m_Quality = QualityNormal;
    }
    InvalidateDependents(false);
}

void ocImage::InvalidateRaw()
{
    m_RawValid.Empty();
    InvalidateRaster();
}

void ocImage::InvalidateRaster()
{
    m_RasterValid.Empty();
}

void ocImage::InvalidateThumbnail()
{
    if (!m_Thumbnail || !m_Thumbnail->IsOutOfDate())
        return;
    m_Thumbnail->MakeLazy();
    m_Thumbnail->ForgetSavedFile();
    m_Thumbnail->m_Width = m_Thumbnail->m_Height = 0;
}

void ocImage::InvalidateHighQCaches()
{
    ForEveryImage([](ocImage* image) { image->InvalidateHighQCache(); });
}

void ocImage::NoteCoreFile(const wxString& path)
{
    CoreFiles().insert(path);
}

bool ocImage::DeleteCoreFile(const wxString& path)
{
    auto& created = CoreFiles();
    const auto found = created.find(path);
    if (found == created.end())
        return false;
    // Removing a file that is already gone is not an error.
    if (wxFileExists(path))
        wxRemoveFile(path);
    created.erase(found);
    return true;
}

void ocImage::DeleteCoreFiles()
{
    while (!CoreFiles().empty())
        DeleteCoreFile(*CoreFiles().begin());
}

void ocImage::ForgetSavedFile()
{
    const bool swapFile = !m_FileName.empty() && m_FileName.Last() == wxS('$') && DeleteCoreFile(m_FileName);
    if (!m_FileName.empty() && !swapFile && m_Document)
    {
        m_Document->m_ReleasedFiles.Add(m_FileName);
        // Only a computed image's file can be one the project stored for it.
        if (m_Computed && m_FileInProjectFolder)
            m_Document->m_ReleasedProjectFiles.Add(m_FileName);
    }
    m_FileName.clear();
    m_FileInternal = false;
    m_FileInProjectFolder = true;
}

void ocImage::SubstituteSourceImage(ocImage* old, ocImage* replacement)
{
    if (replacement == this || m_Source != old)
        return;
    SetSourceImage(replacement);
    Invalidate();
}

bool ocImage::WriteSwapFile()
{
    // A document reopened from its recovery copy keeps its swap files beside that copy until the
    // project is saved again.
    ocPanoramaDoc* doc = m_Document;
    wxString base = doc->GetFilename();
    if (doc->m_Recovered && !doc->m_SavedAsProject && !doc->m_AutoSaveName.empty())
        base = doc->m_AutoSaveName + wxS(".ocp");
    // A project never saved has only a name ("unnamed1"): its swap files go to the user's private
    // temporary folder, never into whatever folder the program was started from.
    if (!wxFileName(base).IsAbsolute())
    {
        const wxString temp = Cor_UserTempFolder();
        if (temp.empty())
            return false;
        base = doc->m_FolderProject ? temp : temp + wxFileName(base).GetFullName();
    }
    const bool wide = Has45BitImage();
    const wxString suffix = wide ? wxS("$.tiff$") : wxS("$.bmp$");
    // Another running copy of the program may pick the same name at the same moment: projects never
    // saved share the user's temporary folder. A name someone claimed first is passed over.
    ClaimedName claim;
    wxString name;
    int claimed = EEXIST;
    while (claimed == EEXIST)
    {
        name = FreeFileName(base, suffix, nullptr, false);
        if (!name.empty())
        {
            wxString folder;
            Cor_SplitPath(name, &folder, nullptr, nullptr);
            doc->m_StorageLocks.Hold(folder);
        }
        claimed = name.empty() ? ENOENT : claim.Claim(name);
    }
    if (claimed != 0)
        return false;

    m_FileInternal = false;
    m_FileInProjectFolder = true;
    const wxColour white = *wxWHITE;
    ocImageWriters::ScratchWrite scratch;
    if (!SaveToFile(name, wide ? Samples16Uncorrected : Samples8, true, nullptr, 0, white, 0, white, 0,
                    *m_ImageCapNone, 0, *m_ImageCapNone))
    {
        claim.GiveUp();
        return false;
    }
    m_FileName = name;
    NoteCoreFile(name);
    // The file holds the pixels already turned.
    m_Rotation = 0;
    return true;
}

void ocImage::SwapOut(bool makeLazy)
{
    ocPanoramaDoc* doc = m_Document;
    if (fSwappingOut || !doc || !doc->m_SwapOutImages || m_Lazy || m_OutOfDate || doc->m_CurrentImage == this)
        return;
    if (doc->m_ResidentImages[0] == this || doc->m_ResidentImages[1] == this || ShownInPairView())
        return;
    // Pixels with no file and nothing to compute them from exist only here.
    if (m_FileName.empty() && !m_Source && !m_Computed)
        return;
    const ValidRect& held = Has45BitImage() ? m_RawValid : m_RasterValid;
    if (!held.IsWhole(m_Width, m_Height))
    {
        FreeImages(makeLazy);
        return;
    }
    fSwappingOut = true;
    if (!m_FileName.empty())
        FreeImages(true);
    else if (m_Type != wxS("?") && WriteSwapFile())
        FreeImages(true);
    fSwappingOut = false;
}

// The pair that the document's current view shows side by side, and their photographs, stay in
// memory while it is shown.
bool ocImage::ShownInPairView() const
{
    ocPairView* view = dynamic_cast<ocPairView*>(m_Document->m_CurrentImage);
    if (!view)
        return false;
    for (ocImage* shown : {static_cast<ocImage*>(view->GetFirstImage()), static_cast<ocImage*>(view->GetSecondImage())})
        if (shown && (shown == this || shown->m_Source == this))
            return true;
    return false;
}

void ocImage::SwapOutUnmarkedSources()
{
    if (!m_Source || m_Source->IsMarked())
        return;
    m_Source->SwapOut(true);
    m_Source->SwapOutUnmarkedSources();
}
