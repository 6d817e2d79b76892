// Beside the writers: the layer files of a stitched image, the names of the core's own image files
// and copying a file with progress.
#include "image/ocImage.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImageServices.h"
#include "image/ocImageWriters.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "services/ocSafeFile.h"
#include "services/ocScratchFolder.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace ocImageWriters;

namespace
{
// Moves the layers of a stitched image out to scratch files, and also picks names for image files
// and copies files. MakeLayersFor samples the target column by column; a source whose layer buffer
// is held but was not touched by a column is written by WriteLayer and its memory freed.
// WriteLayer and MakeLayersFor share each source's m_Layer, where the buffer goes first and the
// file name stays behind as the result. UniqueFileName numbers names against the document's
// images, and FreeFileName repeats it until the disk has no such file either.
const size_t kCopyBlock = 1048576;

// Writes the rows of a layer buffer into its file, which the core created itself.
bool WriteLayerRows(const wxString& path, const ocImageLayer& layer, const unsigned char* pixels, size_t bytesPerPixel)
{
    // Without O_CREAT the file must already exist, and O_NOFOLLOW makes the open fail if the name
    // is a symbolic link. O_TRUNC drops what an earlier attempt wrote.
    const int fd = path.empty() ? -1 : open(path.fn_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f)
    {
        // A failed fdopen leaves the descriptor open, so it is closed here; after success fclose
        // closes both.
        if (fd >= 0)
            close(fd);
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(std::max(layer.m_Rect.right - layer.m_Rect.left, 0)) * bytesPerPixel;
    // Rows lie m_Step pixels apart in memory but are written back to back. With a step of 128, a
    // rectangle 100 wide and 4 bytes per pixel, 400 bytes are written and the source moves on by
    // 512.
    const size_t stride = static_cast<size_t>(layer.m_Step) * bytesPerPixel;
    bool ok = true;
    for (int y = layer.m_Rect.top; ok && y < layer.m_Rect.bottom; ++y)
        ok = std::fwrite(pixels + static_cast<size_t>(y - layer.m_Rect.top) * stride, 1, rowBytes, f) == rowBytes;
    // The calls stand before "&& ok" so that they run even after a failed row. A full disk may
    // show only when the buffered bytes are flushed.
    ok = std::fflush(f) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}

// The next node is read after f returns, so f must not remove the node it is given.
template <typename F>
void ForEachLayer(ListOfImages* layers, F f)
{
    if (layers)
        for (wxListOfImagesNode* node = layers->GetFirst(); node; node = node->GetNext())
            f(node->GetData());
}
} // namespace

// Both pointers are nulled because WriteLayer and MakeLayersFor take a non-null pointer to mean
// that pixels are held. The file name is kept.
void ocImage::FreeLayer()
{
    std::free(m_Layer.m_Pixels8);
    std::free(m_Layer.m_Pixels16);
    m_Layer.m_Pixels8 = nullptr;
    m_Layer.m_Pixels16 = nullptr;
}

// True also when there is nothing to write. If the user declines a retry, the buffer and name stay
// for MakeLayersFor to clear away.
bool ocImage::WriteLayer(int)
{
    const bool eight = m_Layer.m_Pixels8 != nullptr;
    if (!eight && !m_Layer.m_Pixels16)
        return true;
    const unsigned char* pixels = eight ? m_Layer.m_Pixels8 : reinterpret_cast<unsigned char*>(m_Layer.m_Pixels16);
    // A folder that could not give a name may give one when the user retries.
    for (;;)
    {
        // A name once obtained is kept, so a retry writes over the same file.
        if (m_Layer.m_FileName.empty())
            m_Layer.m_FileName = Cor_TempNam(ocScratchFolder::Path().wc_str(), eight ? L"_oclayer_" : L"_oclayer8_");
        if (WriteLayerRows(m_Layer.m_FileName, m_Layer, pixels, eight ? 4 : 8))
            break;
        if (!AskRetry(ScratchFor::Told(m_Layer.m_FileName.empty() ? ocScratchFolder::Path() : m_Layer.m_FileName)))
            return false;
    }
    FreeLayer();
    return true;
}

// Returns false after a cancel or a failed write, with all layer buffers freed and their files
// removed.
bool ocImage::MakeLayersFor(int x0, int y0, int width, int height, ocImage* stitched, int options)
{
    ListOfImages* layers = stitched ? stitched->GetSourceImages() : nullptr;
    bool* swapOption = m_Document ? &m_Document->m_SwapOutImages : nullptr;
    const bool swapSaved = swapOption && *swapOption;
    // Swapping is off while pixels are sampled and is allowed only around SwapOutUnmarkedSources;
    // the saved setting returns at the end.
    if (swapOption)
        *swapOption = false;
    ocImageServices::ShowProgress(_("Creating layers"));

    ForEachLayer(layers, [](ocImage* layer) {
        layer->FreeLayer();
        layer->m_Layer.m_FileName.clear();
    });
    InvalidateHighQCaches();

    bool ok = true;
    for (int k = 0; ok && k < width; ++k)
    {
        // A walk the user cancelled leaves no layers behind, as a failed one does.
        if (ocImageServices::Cancelled())
        {
            ok = false;
            break;
        }
        const int x = x0 + k;
        // Marks and touched flags are cleared for each column, so that after it they tell which
        // sources this column used.
        UnmarkSources();
        ForEachLayer(layers, [](ocImage* layer) { layer->m_Layer.m_Touched = false; });
        for (int y = y0; y < y0 + height; ++y)
            GetLayerPixelAt(x + 0.5, y + 0.5, x, y, 1.0, options);
        // A layer held but untouched in this column is taken as finished. If a source covers
        // columns 10 to 19, its buffer is written after column 20 instead of staying in memory to
        // the end.
        ForEachLayer(layers, [&](ocImage* layer) {
            const bool held = layer->m_Layer.m_Pixels8 || layer->m_Layer.m_Pixels16;
            if (ok && held && !layer->m_Layer.m_Touched)
                ok = layer->WriteLayer(options);
        });
        if (swapOption)
            *swapOption = swapSaved;
        SwapOutUnmarkedSources();
        if (swapOption)
            *swapOption = false;
        ocImageServices::UpdateProgress(static_cast<double>(k + 1) / width);
    }
    // Layers that reach the last columns are still held here. After a failure the short circuit
    // skips the writes.
    ForEachLayer(layers, [&](ocImage* layer) { ok = ok && layer->WriteLayer(options); });

    if (!ok)
        ForEachLayer(layers, [](ocImage* layer) {
            layer->FreeLayer();
            if (!layer->m_Layer.m_FileName.empty())
            {
                wxRemoveFile(layer->m_Layer.m_FileName);
                layer->m_Layer.m_FileName.clear();
            }
        });
    ocImageServices::HideProgress();
    if (swapOption)
        *swapOption = swapSaved;
    return ok;
}

wxString ocImage::FileNameWord(const wxString& type)
{
    wxString word = type;
    // This must come before the general replacement, which would turn the space into a hyphen: "a
    // b thumbnail" becomes "a-b_thumbnail".
    word.Replace(wxS(" thumbnail"), wxS("_thumbnail"));
    word.Replace(wxS(" "), wxS("-"));
    return word;
}

wxString ocImage::ProjectFilePrefix(const wxString& project)
{
    // Room for the longest word, a number, the extension and the staging marks.
    const size_t kRoom = 48;
    return ocSafeFile::NameWithin(project, kRoom) + wxS("_");
}

// Numbers run per image type and continue from the last one stored: "4" leads to 5, and a missing
// or unreadable entry to 1. An empty base gives an empty name.
wxString ocImage::UniqueFileName(wxString base, wxString suffix, MapStringToString* numbers)
{
    if (base.empty())
        return wxString();
    const wxString part = FileNameWord(m_Type);

    MapStringToString own;
    if (!numbers)
        numbers = m_Document ? &m_Document->m_FileNames : &own;
    long n = 0;
    const auto entry = numbers->find(m_Type);
    if (entry == numbers->end() || !entry->second.ToLong(&n))
        n = 0;

    // With a folder, base is that directory and the name starts with the type word; otherwise base
    // is a project path whose file name becomes part of the prefix.
    const bool inFolder = m_Document && (m_Document->m_AutoSaving ? m_Document->m_AutoSaveFolder
                                                                   : m_Document->m_FolderProject);
    wxString prefix;
    if (inFolder)
    {
        prefix = base;
        if (!wxFileName::IsPathSeparator(prefix.Last()))
            prefix += wxFileName::GetPathSeparator();
        prefix += part + wxS("_");
    }
    else
    {
        wxString folder, name;
        Cor_SplitPath(base, &folder, &name, nullptr);
        prefix = folder + ProjectFilePrefix(name) + part + wxS("_");
    }

    // Case is ignored, so two images of a document never get names that differ only in case.
    auto taken = [this](const wxString& candidate) {
        for (wxListOfImagesNode* node = EveryImage->GetFirst(); node; node = node->GetNext())
        {
            const ocImage* other = node->GetData();
            if (other != this && other->m_Document == m_Document && other->m_FileName.IsSameAs(candidate, false))
                return true;
        }
        return false;
    };
    wxString candidate;
    do
        candidate = prefix + wxString::Format("%ld", ++n) + suffix;
    while (taken(candidate));
    (*numbers)[m_Type] = wxString::Format("%ld", n);
    return candidate;
}

// Each rejected name has already advanced the stored number, so the next call offers a new one.
// With ownFileFree the image may keep its present file name although that file exists.
wxString ocImage::FreeFileName(const wxString& base, const wxString& suffix, MapStringToString* numbers,
                              bool ownFileFree)
{
    // The numbering looks only at the document's images; a file that is already there, of
    // whatever kind, keeps its name, and so does anything under the name the file is staged as.
    auto taken = [](const wxString& candidate) {
        return wxFileName::Exists(candidate, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW);
    };
    wxString name;
    do
        name = UniqueFileName(base, suffix, numbers);
    while (!name.empty() && !(ownFileFree && name == m_FileName) && (taken(name) || taken(name + wxS("$"))));
    return name;
}

bool ocImage::CopyFile(wxString from, wxString to)
{
    wxStructStat st;
    if (wxStat(from, &st) != 0)
        return false;
    // The size taken here is checked against the bytes copied, so a source that grows or shrinks
    // meanwhile makes the copy fail.
    const unsigned long long size = static_cast<unsigned long long>(st.st_size);
    FILE* in = Cor_FOpenRegularFile(from);
    ocSafeFile out(to);
    if (!in || !out.IsOpen() || !out.Stream())
    {
        if (in)
            std::fclose(in);
        return false;
    }

    bool ok = true;
    unsigned long long count = 0;
    {
        WriteProgress progress(to, 1);
        progress.Fraction(0.0);
        std::vector<unsigned char> buffer(static_cast<size_t>(std::min<unsigned long long>(size, kCopyBlock)));
        // The size test keeps an empty file out of the loop: its buffer has no room, so fread
        // would never reach the end, and the fraction would divide by zero.
        while (ok && size > 0 && !std::feof(in) && !std::ferror(in))
        {
            const size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
            ok = got == 0 || out.Write(buffer.data(), got);
            count += got;
            progress.Fraction(static_cast<double>(count) / size);
        }
        ok = ok && !std::ferror(in);
        std::fclose(in);
        progress.Fraction(1.0);
    }
    // Commit is reached only after a complete copy.
    return ok && count == size && out.Commit();
}
