// Writing the numbered TIFF files: one RGBA file per source photograph, all covering the union of
// the image's frame and every layer, the photograph's warped pixels with their blend weights as
// alpha and transparent black elsewhere, PackBits-compressed row by row. The new set is written
// beside the earlier one and takes its place only once every file is complete, so a failed run
// leaves the earlier set as it was and names the file it could not write.
#include "exporters/ocMTiffExport.h"

#include "align/ocAlignableImage.h"
#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "exporters/ocLayerFiles.h"
#include "image/ocImageWriters.h"
#include "services/Cor_Format.h"
#include "services/Cor_Initialize.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "services/ocFilesUnderWay.h"
#include "services/ocPlacingTogether.h"
#include "services/ocPreviousFile.h"
#include "services/ocSafeFile.h"
#include "stages/ocColorCorrection.h"

#include <wx/filefn.h>
#include <wx/intl.h>

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace ocImageWriters;

namespace
{
// The progress level and timing stage of the run, closed on every return.
class RunProgress
{
public:
    RunProgress(const wxString& name, unsigned long long total) : m_total(std::max(total, 1ULL))
    {
        if (app)
            app->ShowProgress(0, Cor_String(_("Writing %1%2"), name, wxString()).wc_str(), 0, wxString(), wxString());
        pTiming->Start(ocStageTimers::StageWrite);
    }
    ~RunProgress()
    {
        if (app)
            app->HideProgress();
        pTiming->Stop(ocStageTimers::StageWrite);
    }
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    void File(const wxString& name, const wxString& ext)
    {
        if (app)
            app->UpdateProgress(static_cast<double>(m_done) / m_total, Cor_String(_("Writing %1%2"), name, ext).wc_str());
    }
    void RowDone()
    {
        ++m_done;
        if (app)
            app->UpdateProgress(static_cast<double>(m_done) / m_total);
    }

private:
    unsigned long long m_total;
    unsigned long long m_done = 0;
};

struct TiffCloser
{
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

// The layer rectangle of a source with a layer file; right and bottom exclusive.
struct Layer
{
    ocImage* source;
    int left, top, width, height;
};

// The colour of an 8-bit layer sample: the exposure table of the source's rendering applied to
// the sample scaled by its exposure factor.
void ExposureTable(ocImage* source, unsigned char lut[256])
{
    const ocAlignableImage* alignable = dynamic_cast<const ocAlignableImage*>(source);
    const unsigned char* table = alignable ? alignable->m_ExposureTable : nullptr;
    const double factor = alignable ? alignable->m_Exposure : 1.0;
    for (int c = 0; c < 256; ++c)
    {
        const double scaled = c * factor;
        // The table has 256 entries; a factor above 1 would step past it.
        const int index = scaled > 0 ? std::min(static_cast<int>(scaled), 255) : 0;
        lut[c] = table ? table[index] : static_cast<unsigned char>(index);
    }
}

// Changes the saturation of a 16-bit colour, keeping its hue and its largest value.
void Saturate(uint16_t rgb[3], double saturation)
{
    double v[3] = {rgb[0] / 65535.0, rgb[1] / 65535.0, rgb[2] / 65535.0};
    const int top = v[0] >= v[1] && v[0] >= v[2] ? 0 : (v[1] >= v[2] ? 1 : 2);
    const double max = v[top];
    const double min = std::min({v[0], v[1], v[2]});
    const double delta = max - min;
    if (delta <= 0 || max <= 0)
        return;
    const double s = std::pow(delta / max, std::exp2(-saturation));
    const double m = max - s * max;
    const int next = (top + 1) % 3, previous = (top + 2) % 3;
    const double h = (v[next] - v[previous]) / delta;
    if (h >= 0)
        v[next] = m + h * (max - m), v[previous] = m;
    else
        v[previous] = m - h * (max - m), v[next] = m;
    for (int k = 0; k < 3; ++k)
        rgb[k] = static_cast<uint16_t>(std::floor(v[k] * 65535 + 0.5));
}

void Convert8(const unsigned char* in, unsigned char* out, int pixels, const unsigned char* lut)
{
    if (!lut)
    {
        std::memcpy(out, in, static_cast<size_t>(pixels) * 4);
        return;
    }
    for (int x = 0; x < pixels; ++x, in += 4, out += 4)
        out[0] = lut[in[0]], out[1] = lut[in[1]], out[2] = lut[in[2]], out[3] = in[3];
}

void Convert16(const uint16_t* in, uint16_t* out, int pixels, const ocColorCorrection* color)
{
    if (!color)
    {
        std::memcpy(out, in, static_cast<size_t>(pixels) * 8);
        return;
    }
    const uint16_t* const* table = color->m_Table16;
    const bool saturate = color->m_Saturation != 0;
    for (int x = 0; x < pixels; ++x, in += 4, out += 4)
    {
        uint16_t rgb[3] = {table[0][in[0] & 0xFFFE], table[1][in[1] & 0xFFFE], table[2][in[2] & 0xFFFE]};
        if (color->m_Monochrome)
            rgb[0] = rgb[1] = rgb[2] = std::max({rgb[0], rgb[1], rgb[2]});
        else if (saturate && !(rgb[0] == rgb[1] && rgb[1] == rgb[2]))
            Saturate(rgb, color->m_Saturation);
        out[0] = rgb[0], out[1] = rgb[1], out[2] = rgb[2], out[3] = in[3];
    }
}

// The correction the 16-bit samples of a source go through: the one it refers to, else its
// document's.
const ocColorCorrection* Correction(ocImage* source)
{
    const ocColorCorrection* color = source->m_DocColor;
    if (!color && source->m_Document)
        color = &source->m_Document->m_ColorCorrection;
    return color && color->HasTables() ? color : nullptr;
}

// Writes the numbered files of one run: every file covers the same frame, in the run's samples.
class NumberedFileWriter
{
public:
    NumberedFileWriter(ocImage* image, const ocExportSettings& settings, int left, int top, int width, int height,
                       RunProgress& progress)
        : m_image(image),
          m_uncorrected(settings.Flag(ocExportSettings::Uncorrected)),
          m_associated(settings.Flag(wxS("associated alpha"))),
          m_deep(settings.BitsPerPixel() > 24),
          m_left(left),
          m_top(top),
          m_width(width),
          m_height(height),
          m_profile(EmbeddedProfile(image)),
          m_row(static_cast<size_t>(width) * 4 * SampleBytes()),
          m_progress(progress)
    {
    }

    size_t SampleBytes() const { return m_deep ? 2 : 1; }

    // The layer's pixels (rows of its own width) into `file`, flushed and closed, recorded as file
    // `number` (from 0) of `count` of the set `set`; false on any failed write.
    bool Write(const Layer& l, const std::vector<unsigned char>& pixels, ocSafeFile& file, const wxString& path,
               const std::string& set, size_t number, size_t count)
    {
        const int fd = file.IsOpen() ? file.DuplicateDescriptor() : -1;
        std::unique_ptr<TIFF, TiffCloser> tif(fd >= 0 ? TIFFFdOpen(fd, path.fn_str(), "wm") : nullptr);
        if (!tif)
        {
            if (fd >= 0)
                close(fd);
            return false;
        }
        SetTags(tif.get());
        // What tells a later export that the file is this set's, as the user's files of the same
        // shape of name are not.
        TIFFSetField(tif.get(), TIFFTAG_DOCUMENTNAME, set.c_str());
        TIFFSetField(tif.get(), TIFFTAG_PAGENUMBER, static_cast<uint16_t>(number), static_cast<uint16_t>(count));
        // libtiff keeps whole strips until it flushes them: only the flush shows that they were written.
        const bool rows = WriteRows(tif.get(), l, pixels) && TIFFFlush(tif.get()) == 1;
        tif.reset();
        return rows && file.Close();
    }

private:
    void SetTags(TIFF* t) const
    {
        const uint16_t extra = m_associated ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        SetRgbTiffTags(t, *m_image, m_width, m_height, m_deep ? 16 : 8, 4, COMPRESSION_PACKBITS, m_profile);
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }

    bool WriteRows(TIFF* t, const Layer& l, const std::vector<unsigned char>& pixels)
    {
        const size_t bps = SampleBytes();
        const size_t layerRow = static_cast<size_t>(l.width) * 4 * bps;
        unsigned char lut[256];
        if (!m_deep && !m_uncorrected)
            ExposureTable(l.source, lut);
        const ocColorCorrection* color = m_deep && !m_uncorrected ? Correction(l.source) : nullptr;
        std::vector<unsigned char> row(m_row, 0);
        unsigned char* at = row.data() + static_cast<size_t>(l.left - m_left) * 4 * bps;
        for (int y = 0; y < m_height; ++y)
        {
            const int ly = y + m_top - l.top;
            const bool inside = ly >= 0 && ly < l.height;
            const unsigned char* from = pixels.data() + layerRow * (inside ? ly : 0);
            if (inside && m_deep)
                Convert16(reinterpret_cast<const uint16_t*>(from), reinterpret_cast<uint16_t*>(at), l.width, color);
            else if (inside)
                Convert8(from, at, l.width, m_uncorrected ? nullptr : lut);
            else if (ly == l.height)
                std::fill(at, at + layerRow, 0);
            if (TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0) != 1)
                return false;
            m_progress.RowDone();
        }
        return true;
    }

    ocImage* m_image;
    bool m_uncorrected;
    bool m_associated;
    bool m_deep;
    int m_left, m_top, m_width, m_height;
    ProfileBytes m_profile;
    size_t m_row;
    RunProgress& m_progress;
};
} // namespace

bool ocMTiffExport::ExportImage()
{
    ocImage* image = m_Image;
    if (!image)
        return false;
    const int flags = (m_Settings.Flag(ocExportSettings::Uncropped) ? 1 : 0) |
                      (m_Settings.Flag(ocExportSettings::Unblended) ? 2 : 0) |
                      (m_Settings.Flag(ocExportSettings::Uncorrected) ? 4 : 0) |
                      (m_Settings.BitsPerPixel() > 24 ? 16 : 8) | (m_Settings.Flag(wxS("associated alpha")) ? 32 : 0);
    wxString folder, name, ext;
    Cor_SplitPath(m_Path, &folder, &name, &ext);

    ocImage* panorama = ocLayerFiles::Make(image, flags, m_Path);
    if (!panorama)
        return false;
    ListOfImages* sources = panorama->GetSourceImages();
    ocLayerFiles::Guard guard{sources};

    // The frame every file covers: the image and all layers.
    std::vector<Layer> layers;
    int left = 0, top = 0, right = image->m_Width, bottom = image->m_Height;
    for (wxListOfImagesNode* n = sources ? sources->GetFirst() : nullptr; n; n = n->GetNext())
    {
        ocImage* source = n->GetData();
        const ocRect& r = source->m_Layer.m_Rect;
        if (source->m_Layer.m_FileName.empty())
            continue;
        if (r.right <= r.left || r.bottom <= r.top)
            return false;
        layers.push_back({source, r.left, r.top, r.right - r.left, r.bottom - r.top});
        left = std::min(left, r.left), top = std::min(top, r.top);
        right = std::max(right, r.right), bottom = std::max(bottom, r.bottom);
    }
    const int height = bottom - top;
    RunProgress progress(name, static_cast<unsigned long long>(layers.size()) * height);
    NumberedFileWriter writer(image, m_Settings, left, top, right - left, height, progress);
    // The names are those of the most files the panorama can give, as the save dialog listed them.
    const size_t count = std::min<size_t>(sources ? sources->GetCount() : 0, UINT16_MAX);
    const std::string set = std::string((name + ext).fn_str());
    auto failed = [this](const wxString& path) {
        if (app)
            app->MessageBox(m_Parent, ocSafeFile::NotWritten(path),
                            wxOK | wxICON_ERROR, wxID_OK);
        return false;
    };

    // What the run makes beside the set's files is noted, for the next start to take away should
    // the run be killed.
    const wxArrayString recorded = RecordedFiles(m_Path);
    std::vector<wxString> members(recorded.begin(), recorded.end());
    for (size_t i = 0; i < layers.size(); ++i)
        members.push_back(MemberPath(m_Path, i + 1, count));
    const ocFilesUnderWay underWay(members);
    // The new set is written beside the earlier one, which stays until every file is complete.
    std::vector<std::unique_ptr<ocSafeFile>> files;
    wxArrayString paths;
    std::vector<unsigned char> pixels;
    for (size_t i = 0; i < layers.size(); ++i)
    {
        const Layer& l = layers[i];
        const bool read = ocLayerFiles::Read(l.source->m_Layer.m_FileName,
                                             static_cast<size_t>(l.width) * 4 * writer.SampleBytes() * l.height, pixels);
        ocLayerFiles::Remove(l.source);
        paths.Add(MemberPath(m_Path, i + 1, count));
        wxString numbered;
        Cor_SplitPath(paths.Last(), nullptr, &numbered, nullptr);
        progress.File(numbered, ext);
        // The set's names are the program's own: a link there is replaced, never written through.
        files.emplace_back(new ocSafeFile(paths.Last(), false));
        // A file that cannot be written is told about once, below, not also in the library's words.
        Cor_LibraryMessagesToTrace quiet;
        if (!read || !writer.Write(l, pixels, *files.back(), paths.Last(), set, i, count))
            return failed(paths.Last());
    }
    // Every file is whole on the disk, and every earlier file of the set kept beside its name,
    // before the first replaces its earlier one; a set that cannot be put in place whole is put
    // back as it was, by this run or, when it is killed on the way, by the next start or export.
    for (size_t i = 0; i < files.size(); ++i)
        if (!files[i]->Close())
            return failed(paths[i]);
    // The files of an earlier export of the set that the new set does not replace go with it.
    wxArrayString replaced = paths;
    for (const wxString& earlierFile : recorded)
        if (paths.Index(earlierFile) == wxNOT_FOUND)
            replaced.Add(earlierFile);
    std::vector<std::unique_ptr<ocPreviousFile>> earlier;
    ocPlacingTogether together;
    for (size_t i = 0; i < replaced.size(); ++i)
    {
        earlier.emplace_back(new ocPreviousFile(replaced[i], wxString(), false));
        if (!earlier.back()->Safe())
            return failed(replaced[i]);
        together.Add(replaced[i], i < files.size() ? files[i]->FreshName() : wxString(), earlier.back()->Kept());
    }
    together.Begin();
    for (size_t i = 0; i < replaced.size(); ++i)
    {
        if (i < files.size() ? files[i]->Commit() : wxRemoveFile(replaced[i]))
            continue;
        for (size_t j = 0; j < i; ++j)
            earlier[j]->Restore();
        return failed(replaced[i]);
    }
    together.Done();
    // What exports of these names that were cut short left beside them goes too.
    for (const auto& previous : earlier)
        previous->RemoveLeftovers();
    return true;
}
