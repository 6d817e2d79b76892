// Writing the layered Photoshop file: header, image resources, the layer and mask information and
// the composite, streamed front to back beside the target. Length fields are patched afterwards;
// every write is checked and the target is replaced only by a complete file.
#include "exporters/ocPsdExport.h"

#include "align/ocAlignableImage.h"
#include "document/ocPanoramaDoc.h"
#include "exporters/ocExportSettings.h"
#include "exporters/ocLayerFiles.h"
#include "image/ocImageWriters.h"
#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "services/ocSafeFile.h"
#include "services/ocScratchFolder.h"
#include "stages/ocResampledImage.h"
#include "stages/ocUnsharpImage.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/strconv.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace ocImageWriters;

namespace
{
// The order matters: WriteLayerRecord takes every kind from LayerExposureMatching upwards for an
// adjustment layer, which has no pixels of its own.
enum LayerType
{
    LayerBackground = 0,
    LayerPhotograph = 1,
    LayerExposureMatching = 2,
    LayerInversion = 3,
    LayerLevels = 4
};

// Level records of red, green, blue and the composite, in the order the records take them.
struct Levels
{
    // Index 3 is the composite, see kComposite. Gamma is kept in hundredths, so 100 leaves the
    // tones alone.
    int inFloor[4], inCeiling[4], outFloor[4], outCeiling[4], gamma[4];
};

// One layer of the file, planned before anything is written. The plan runs from the bottom layer
// to the top one, and id is the position in it, counted from 1. The source is borrowed and null
// where no photograph is involved; adjustment layers have an empty rectangle.
struct PlannedLayer
{
    int id;
    LayerType kind;
    wxString name;
    ocImage* source;
    double ratio;
    int left, top, width, height;
};

const int kComposite = 3;

// Big-endian output with a failure that sticks: after one failed write or seek, or with a null
// file, later calls write nothing. Callers can therefore write long sequences unchecked and test
// Ok at the end. The FILE is not owned.
class PsdStream
{
public:
    explicit PsdStream(FILE* f) : m_f(f), m_ok(f != nullptr) {}
    bool Ok() const { return m_ok; }
    void Bytes(const void* data, size_t n)
    {
        if (m_ok && n)
            m_ok = std::fwrite(data, 1, n, m_f) == n;
    }
    void Zeros(size_t n)
    {
        static const unsigned char zero[16] = {};
        // Writes in pieces of up to 16 bytes; 20 zeros go out as 16 and then 4.
        for (; n; n -= std::min<size_t>(n, 16))
            Bytes(zero, std::min<size_t>(n, 16));
    }
    void U8(unsigned v)
    {
        const unsigned char b = static_cast<unsigned char>(v);
        Bytes(&b, 1);
    }
    void U16(unsigned v)
    {
        const unsigned char b[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
        Bytes(b, 2);
    }
    void U32(uint32_t v)
    {
        const unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                    static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
        Bytes(b, 4);
    }
    void Tag(const char* four) { Bytes(four, 4); }
    long long Tell()
    {
        // Returns -1 once the stream has failed, and a failed ftello makes the stream fail too.
        const off_t at = m_ok ? ftello(m_f) : -1;
        m_ok = m_ok && at >= 0;
        return at;
    }
    // A four-byte length field, filled in by CloseLength with the bytes written after it.
    long long OpenLength()
    {
        const long long at = Tell();
        U32(0);
        return at;
    }
    void CloseLength(long long at)
    {
        // The count leaves out the field's own four bytes: a field at 100 closed at 150 receives
        // 46. Fields may be nested as long as each is closed with its own position.
        const long long end = Tell();
        const long long n = end - at - 4;
        if (!m_ok || n < 0 || n > static_cast<long long>(UINT32_MAX))
        {
            m_ok = false;
            return;
        }
        m_ok = fseeko(m_f, at, SEEK_SET) == 0;
        U32(static_cast<uint32_t>(n));
        // Back to the end, so that the next write continues the file instead of overwriting what
        // follows the field.
        m_ok = m_ok && fseeko(m_f, end, SEEK_SET) == 0;
    }
    // A count of UTF-16 units, then the units big-endian; characters beyond the basic plane take
    // two units.
    void Unicode(const wxString& text)
    {
        const wxCharBuffer units = wxMBConvUTF16BE().cWC2MB(text.wc_str());
        const size_t bytes = text.empty() ? 0 : units.length();
        U32(static_cast<uint32_t>(bytes / 2));
        Bytes(units.data(), bytes);
    }

private:
    FILE* m_f;
    bool m_ok;
};

// A run-length packet holds up to 128 equal bytes in two bytes. A row of 300 bytes needs (300 +
// 127) / 128 = 3 packets, so 6 bytes.
size_t RleRowBytes(size_t n) { return 2 * ((n + 127) / 128); }

// Size of a run-length coded constant channel of `rows` rows of n bytes.
uint64_t ConstantChannelBytes(size_t n, int rows)
{
    // Two bytes of compression code, a two-byte length for each row, then the packed rows. With n
    // = 300 and 10 rows this is 2 + 20 + 60 = 82. WriteConstantChannel must produce exactly this
    // many bytes, since the layer record announces the size before the data is written.
    return 2 + 2ULL * rows + static_cast<uint64_t>(rows) * RleRowBytes(n);
}

void WriteConstantChannel(PsdStream& s, size_t n, int rows, unsigned char value)
{
    // Compression code 1 is run-length coding; the lengths of all rows come before the first row's
    // data.
    s.U16(1);
    for (int y = 0; y < rows; ++y)
        s.U16(static_cast<unsigned>(RleRowBytes(n)));
    std::vector<unsigned char> row;
    for (size_t left = n; left > 0;)
    {
        const size_t m = std::min<size_t>(left, 128);
        // A run of m bytes is coded as 1 - m: 128 gives -127 and 44 gives -43. A single leftover
        // byte gives 0, a literal of one byte, which also takes two bytes, so RleRowBytes stays
        // right.
        row.push_back(static_cast<unsigned char>(1 - static_cast<int>(m)));
        row.push_back(value);
        left -= m;
    }
    // The rows are equal, so one packed row is written again and again. With 16-bit samples the
    // repeated byte fills both halves: 255 becomes 65535.
    for (int y = 0; y < rows; ++y)
        s.Bytes(row.data(), row.size());
}

void ImageResource(PsdStream& s, unsigned id, const std::vector<unsigned char>& data)
{
    s.Tag("8BIM");
    s.U16(id);
    s.U16(0);  // empty name, padded to even
    // The length field holds the true size; the padding byte for odd data is not counted in it.
    s.U32(static_cast<uint32_t>(data.size()));
    s.Bytes(data.data(), data.size());
    if (data.size() % 2)
        s.U8(0);
}

// Collects a resource in memory, because ImageResource writes the size ahead of the data.
struct ByteWriter
{
    std::vector<unsigned char> bytes;
    void U16(unsigned v) { bytes.insert(bytes.end(), {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)}); }
    void U32(uint32_t v)
    {
        U16(v >> 16);
        U16(v & 0xFFFF);
    }
    void Unicode(const wxString& text)
    {
        const wxCharBuffer units = wxMBConvUTF16BE().cWC2MB(text.wc_str());
        const size_t n = text.empty() ? 0 : units.length();
        U32(static_cast<uint32_t>(n / 2));
        bytes.insert(bytes.end(), units.data(), units.data() + n);
    }
};

// Fixed point with 16 fraction bits: 72 becomes 72 * 65536 = 4718592.
uint32_t Fixed(double value) { return static_cast<uint32_t>(std::nearbyint(value * 65536)); }

std::vector<unsigned char> ResolutionData(const ocImage* image)
{
    ByteWriter w;
    double x = 72, y = 72;
    unsigned display = 1, unit = 5;
    if (image->m_ResolutionUnits == 1 || image->m_ResolutionUnits == 2)
    {
        // The resolution is stored per inch whatever unit is displayed, so 100 per centimetre is
        // written as 254. With any other unit value the 72 set above stands.
        const double scale = image->m_ResolutionUnits == 2 ? 2.54 : 1;
        x = image->m_XResolution * scale;
        y = image->m_YResolution * scale;
        display = unit = image->m_ResolutionUnits;
    }
    w.U32(Fixed(x));
    w.U16(display);
    w.U16(unit);
    w.U32(Fixed(y));
    w.U16(display);
    w.U16(unit);
    return w.bytes;
}

// Names the writing and the reading program and states that the file holds a real composite, which
// ExportImage writes at the end.
std::vector<unsigned char> VersionData(bool sixteen)
{
    ByteWriter w;
    w.U32(1);
    w.bytes.push_back(1);
    w.Unicode("Adobe Photoshop");
    w.Unicode(sixteen ? "Adobe Photoshop CS" : "Adobe Photoshop 6.0");
    w.U32(1);
    return w.bytes;
}

// Keeps the document's images in memory while it lives.
class SwappingOff
{
public:
    // Remembers the former setting so that the destructor restores it rather than simply switching
    // swapping on. A null document is accepted and nothing is changed.
    explicit SwappingOff(ocPanoramaDoc* doc) : m_doc(doc), m_was(doc && doc->m_SwapOutImages)
    {
        if (m_doc)
            m_doc->m_SwapOutImages = false;
    }
    ~SwappingOff()
    {
        if (m_doc)
            m_doc->m_SwapOutImages = m_was;
    }
    SwappingOff(const SwappingOff&) = delete;
    SwappingOff& operator=(const SwappingOff&) = delete;

private:
    ocPanoramaDoc* m_doc;
    bool m_was;
};

// The thumbnail resource: the image fitted into 128 x 128, sharpened and saved as a JPEG file in
// the temporary folder, whose bytes follow a header of its geometry. Empty when no thumbnail can
// be made or the user has cancelled.
std::vector<unsigned char> ThumbnailData(ocImage* image)
{
    // The longer side becomes 128: 4000 x 1000 gives 128 x 32. A very long strip such as 20000 x
    // 100 would give a height of 0, and then there is no thumbnail.
    const bool wide = image->m_Width >= image->m_Height;
    const int width = wide ? 128 : image->m_Width * 128 / image->m_Height;
    const int height = wide ? image->m_Height * 128 / image->m_Width : 128;
    if (width < 1 || height < 1)
        return {};
    ocPanoramaDoc* doc = image->m_Document;
    ocColorCorrection* color = doc ? &doc->m_ColorCorrection : nullptr;
    // The thumbnail's stages are small and go at once: nothing of them is swapped out to a file,
    // which a killed export would leave behind.
    const SwappingOff inMemory(doc);
    // The sharpened stage reads from this one. Declared later, it is destroyed first, and the swap
    // setting is restored only after both are gone.
    std::unique_ptr<ocResampledImage> resized(
        new ocResampledImage(image, width, height, true, AspectBoth, wxS("resized"), 0, 0));
    resized->SetDocument(doc);
    resized->SetColor(color);
    if (!resized->Create())
        return {};
    std::unique_ptr<ocUnsharpImage> sharpened(new ocUnsharpImage(resized.get()));
    sharpened->m_NotesTitle = wxS("Thumbnail");
    sharpened->SetDocument(doc);
    sharpened->SetColor(color);
    sharpened->SetWidthAndHeight(width, height);
    if (!sharpened->Create() || (app && app->Progress() != 0))
        return {};

    const wxString path = Cor_TempNam(ocScratchFolder::Path().wc_str(), L"_octhumb", L".jpg");
    std::vector<unsigned char> jpeg;
    if (!path.empty() && sharpened->SaveToFile(path, Samples8, false, nullptr, 0, *wxWHITE, 0, *wxWHITE, 0,
                                               *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone))
    {
        FILE* f = std::fopen(path.fn_str(), "rb");
        if (f && fseeko(f, 0, SEEK_END) == 0)
        {
            const off_t size = ftello(f);
            if (size > 0 && size < (1 << 30) && fseeko(f, 0, SEEK_SET) == 0)
            {
                jpeg.resize(static_cast<size_t>(size));
                // A short read discards everything, as a truncated JPEG must not be embedded. The
                // file is then still closed and removed below.
                if (std::fread(jpeg.data(), 1, jpeg.size(), f) != jpeg.size())
                    jpeg.clear();
            }
        }
        if (f)
            std::fclose(f);
    }
    if (!path.empty())
        wxRemoveFile(path);
    if (jpeg.empty())
        return {};

    ByteWriter w;
    // Row size of an uncompressed 24-bit picture, rounded up to four bytes: a width of 85 needs
    // 255 bytes and gives 256. The header wants this geometry although the picture itself is
    // stored as JPEG.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 24 + 31) / 32 * 4;
    w.U32(1);
    w.U32(static_cast<uint32_t>(width));
    w.U32(static_cast<uint32_t>(height));
    w.U32(rowBytes);
    w.U32(rowBytes * static_cast<uint32_t>(height));
    w.U32(static_cast<uint32_t>(jpeg.size()));
    w.U16(24);
    w.U16(1);
    w.bytes.insert(w.bytes.end(), jpeg.begin(), jpeg.end());
    return w.bytes;
}

// One correction entry as a level record; false when it is neutral.
bool ToLevels(double b, double w, double g, Levels& lv, int k)
{
    auto clamp = [](double v) { return static_cast<int>(std::clamp(std::nearbyint(v), 0.0, 65535.0)); };
    // Starts from a neutral record, so an entry refused below still leaves valid values behind.
    lv.inFloor[k] = 0, lv.outFloor[k] = 0, lv.inCeiling[k] = 255, lv.outCeiling[k] = 255, lv.gamma[k] = 100;
    // The negated comparisons also refuse entries that are not numbers.
    if (!(w > b) || !(g > 0))
        return false;  // not a usable correction
    // A black point inside the range cuts the input: 0.2 gives a floor of 51. One below zero
    // cannot be an input level, so the output is raised instead: b = -0.25 with w = 1 gives 63.75
    // / 1.25 = 51.
    if (b >= 0)
        lv.inFloor[k] = clamp(255 * b);
    else
        lv.outFloor[k] = clamp(-255 * b / (w - b));
    // The same at the white end: 0.8 gives an input ceiling of 204, while w = 1.25 with b = 0
    // lowers the output ceiling to 255 / 1.25 = 204.
    if (w <= 1)
        lv.inCeiling[k] = clamp(255 * w);
    else
        lv.outCeiling[k] = clamp(255 * (1 - b) / (w - b));
    // The record holds the reciprocal in hundredths, so g = 0.5 becomes 200.
    lv.gamma[k] = clamp(100 / g);
    return lv.inFloor[k] != 0 || lv.outFloor[k] != 0 || lv.inCeiling[k] != 255 || lv.outCeiling[k] != 255 ||
           lv.gamma[k] != 100;
}

wxString ImportedName(ocImage* source)
{
    // Prefers the image this one was made from, one step back. The result has neither folder nor
    // extension; when it is empty, WriteLayerRecord falls back to "Layer" and the id.
    const ocImage* imported = source->m_Source ? source->m_Source : source;
    return imported->m_FileName.empty() ? wxString() : wxFileName(imported->m_FileName).GetName();
}

double ExposureRatio(ocImage* source)
{
    const ocAlignableImage* alignable = dynamic_cast<const ocAlignableImage*>(source);
    // Any other kind of image counts as ratio 1, for which no exposure layer is planned.
    return alignable ? alignable->m_ExposureRatio : 1.0;
}

void PascalName(PsdStream& s, const wxString& name)
{
    wxCharBuffer bytes = name.mb_str(*wxConvCurrent);
    // A failed conversion yields a null buffer, which counts as length 0.
    size_t n = bytes.data() ? std::strlen(bytes.data()) : 0;
    if (n == 0 && !name.empty())
    {
        // The locale cannot hold the name; the Unicode block carries it in full anyway.
        bytes = name.utf8_str();
        n = std::strlen(bytes.data());
    }
    n = std::min<size_t>(n, 255);
    s.U8(static_cast<unsigned>(n));
    s.Bytes(bytes.data(), n);
    // Length byte and name together are padded to a multiple of four: 10 bytes of name plus 1 need
    // one zero.
    s.Zeros((4 - (n + 1) % 4) % 4);
}

void Block(PsdStream& s, const char* key, uint32_t length)
{
    // The length is written as given and not patched later, so the caller must follow with exactly
    // that many bytes.
    s.Tag("8BIM");
    s.Tag(key);
    s.U32(length);
}

void LevelsBlock(PsdStream& s, const Levels& lv)
{
    // 292 is the two-byte version plus 29 records of five two-byte values: 2 + 29 * 10.
    Block(s, "levl", 292);
    s.U16(2);
    // The file wants the composite first and then the colours, while Levels keeps the composite
    // last. The 25 records after these four are neutral.
    const int order[4] = {kComposite, 0, 1, 2};
    for (int r = 0; r < 29; ++r)
    {
        const int k = r < 4 ? order[r] : -1;
        s.U16(k < 0 ? 0 : static_cast<unsigned>(lv.inFloor[k]));
        s.U16(k < 0 ? 255 : static_cast<unsigned>(lv.inCeiling[k]));
        s.U16(k < 0 ? 0 : static_cast<unsigned>(lv.outFloor[k]));
        s.U16(k < 0 ? 255 : static_cast<unsigned>(lv.outCeiling[k]));
        s.U16(k < 0 ? 100 : static_cast<unsigned>(lv.gamma[k]));
    }
}

Levels ExposureLevels(double ratio)
{
    Levels lv;
    for (int k = 0; k < 4; ++k)
        lv.inFloor[k] = 0, lv.outFloor[k] = 0, lv.inCeiling[k] = 255, lv.outCeiling[k] = 255, lv.gamma[k] = 100;
    // Scales the brightness through the output ceiling of the composite: a ratio of 0.8 gives 204.
    lv.outCeiling[kComposite] = static_cast<int>(std::clamp(std::nearbyint(255 * ratio), 0.0, 65535.0));
    return lv;
}

void WriteLayerRecord(PsdStream& s, const PlannedLayer& l, int bps, const Levels& correction)
{
    // Writes the description of a layer without its pixels. The channel order and sizes given here
    // must match what ExportImage writes after the last record, or a reader would lose its place.
    const bool adjustment = l.kind >= LayerExposureMatching;
    // Top, left, bottom, right. Layers may start left of or above the image; the cast keeps a
    // negative value as two's complement.
    s.U32(static_cast<uint32_t>(l.top));
    s.U32(static_cast<uint32_t>(l.left));
    s.U32(static_cast<uint32_t>(l.top + l.height));
    s.U32(static_cast<uint32_t>(l.left + l.width));
    const size_t rowBytes = static_cast<size_t>(l.width) * bps;
    if (l.kind == LayerBackground)
    {
        s.U16(3);
        for (int id = 0; id < 3; ++id)
            s.U16(static_cast<unsigned>(id)), s.U32(static_cast<uint32_t>(ConstantChannelBytes(rowBytes, l.height)));
    }
    else
    {
        s.U16(5);
        // Channel -1 is transparency, 0 to 2 are the colours and -2 is the layer mask. The casts
        // of the sizes below cannot cut anything off, because ExportImage has already limited the
        // sum of all channels to 32 bits.
        const int ids[5] = {-1, 0, 1, 2, -2};
        const uint32_t raw = adjustment ? 2 : static_cast<uint32_t>(rowBytes * l.height + 2);
        for (int c = 0; c < 5; ++c)
        {
            s.U16(static_cast<unsigned>(ids[c]) & 0xFFFF);
            s.U32(adjustment || c > 0 ? raw : static_cast<uint32_t>(ConstantChannelBytes(rowBytes, l.height)));
        }
    }
    s.Tag("8BIM");
    s.Tag("norm");
    s.U8(255);
    // Clips the exposure layer to the layer beneath, so that it changes just its own photograph.
    // This relies on the plan placing it directly above that photograph.
    s.U8(l.kind == LayerExposureMatching ? 1 : 0);
    s.U8(l.kind == LayerBackground ? 0x29 : l.kind == LayerPhotograph ? 0x28 : 0x38);
    s.U8(0);
    // Name and blocks vary in length, so the size of this part is patched at the end of the
    // record.
    const long long extra = s.OpenLength();
    if (l.kind == LayerBackground)
        s.U32(0);
    else
    {
        // The mask data takes 16 bytes of rectangle and 4 more. A photograph's mask covers its own
        // rectangle and hides everything outside (0); an adjustment layer has an empty mask whose
        // default of 255 lets it act everywhere.
        s.U32(20);
        const bool photo = l.kind == LayerPhotograph;
        s.U32(photo ? l.top : 0), s.U32(photo ? l.left : 0);
        s.U32(photo ? l.top + l.height : 0), s.U32(photo ? l.left + l.width : 0);
        s.U8(photo ? 0 : 255), s.U8(0), s.U16(0);
    }
    // Five blending ranges of eight bytes, all left at full width so that no tone is excluded.
    s.U32(40);
    for (int i = 0; i < 5; ++i)
        s.U16(0), s.U16(65535), s.U16(0), s.U16(65535);
    const wxString name = l.name.empty() ? wxString::Format("Layer %d", l.id) : l.name;
    PascalName(s, name);

    if (l.kind == LayerInversion)
        Block(s, "nvrt", 0);
    if (l.kind == LayerLevels)
        LevelsBlock(s, correction);
    if (l.kind == LayerExposureMatching)
        LevelsBlock(s, ExposureLevels(l.ratio));
    Block(s, "lnsr", 4);
    s.Tag(l.kind == LayerBackground ? "bgnd" : l.kind == LayerPhotograph ? "layr" : "cont");
    const wxCharBuffer units = wxMBConvUTF16BE().cWC2MB(name.wc_str());
    // The length is the four-byte count plus the units: "Layer 3" gives 4 + 14 = 18. It must agree
    // with what Unicode writes next.
    Block(s, "luni", static_cast<uint32_t>(4 + units.length()));
    s.Unicode(name);
    Block(s, "lyid", 4);
    s.U32(static_cast<uint32_t>(l.id));
    Block(s, "lspf", 4);
    s.U32(l.kind == LayerBackground ? 5 : 0);
    if (adjustment)
    {
        Block(s, "clbl", 4);
        s.U8(1), s.Zeros(3);
        Block(s, "infx", 4);
        s.Zeros(4);
        Block(s, "knko", 4);
        s.Zeros(4);
        Block(s, "lclr", 8);
        s.Zeros(8);
        Block(s, "fxrp", 16);
        s.Zeros(16);
    }
    s.CloseLength(extra);
}

// The layer file's samples of one channel, big-endian, row after row.
void WriteRawChannel(PsdStream& s, const std::vector<unsigned char>& pixels, const PlannedLayer& l, int bps, int c,
                     std::vector<unsigned char>& row, const std::function<void(int)>& rowDone)
{
    // Compression code 0, raw data. These two bytes are the "+ 2" in the channel size of the
    // record.
    s.U16(0);
    const size_t w = static_cast<size_t>(l.width);
    row.resize(w * bps);
    for (int y = 0; y < l.height; ++y)
    {
        // Pixels are interleaved with four samples each, so the row start advances by width * 4 *
        // bps bytes; c picks the sample within the pixel.
        const unsigned char* p = pixels.data() + static_cast<size_t>(y) * w * 4 * bps;
        if (bps == 1)
            for (size_t x = 0; x < w; ++x)
                row[x] = p[x * 4 + c];
        else
            for (size_t x = 0; x < w; ++x)
            {
                uint16_t v;
                // memcpy reads the sample in the machine's byte order without needing alignment;
                // the shifts then give big-endian output on any machine.
                std::memcpy(&v, p + (x * 4 + c) * 2, 2);
                row[2 * x] = static_cast<unsigned char>(v >> 8);
                row[2 * x + 1] = static_cast<unsigned char>(v);
            }
        s.Bytes(row.data(), row.size());
        rowDone(l.width);
    }
}

} // namespace

// Has the layer files made, plans all layers, checks the sizes, and only then opens the output and
// streams it. Sizes must be settled in the plan because the records come before the pixel data. A
// return before Commit leaves the target as it was.
bool ocPsdExport::ExportImage()
{
    ocImage* image = m_Image;
    if (!image)
        return false;
    // Returns false itself, so that a failing step can report and leave in one statement.
    auto fail = [this](const wxString& text) {
        if (app)
            app->MessageBox(m_Parent, text, wxOK | wxICON_ERROR, wxID_OK);
        return false;
    };
    const ocExportSettings settings("Settings/PSD");
    const bool uncorrected = settings.Flag(ocExportSettings::Uncorrected);
    // 16-bit output needs both the setting and an image that has such samples; otherwise 8 bits
    // are written.
    const bool sixteen = settings.BitsPerPixel() > 24 && image->Has45BitImage();
    const int bps = sixteen ? 2 : 1;
    const int flags = (settings.Flag(ocExportSettings::Uncropped) ? 1 : 0) |
                      (settings.Flag(ocExportSettings::Unblended) ? 2 : 0) | (uncorrected ? 4 : 0) | (sixteen ? 16 : 8);
    const int width = image->m_Width, height = image->m_Height;
    if (width < 1 || height < 1 || width > MaximumSide || height > MaximumSide)
        return fail(Cor_Message(_("%1 is too large for a layered photoshop image."), m_Path));

    ocImage* panorama = ocLayerFiles::Make(image, flags, m_Path);
    if (!panorama)
        return false;
    ListOfImages* sources = panorama->GetSourceImages();
    ocLayerFiles::Guard guard{sources};
    WriteProgress progress(m_Path, 1);

    // The layer plan.
    std::vector<PlannedLayer> plan;
    plan.push_back({1, LayerBackground, "Background", nullptr, 1, 0, 0, width, height});
    // Progress counts samples: three planes for the composite here, four raw channels for each
    // photograph below. Constant channels are not counted, nor does writing them call rowDone. The
    // unsigned long long factor avoids overflow, as 3 * 30000 * 30000 exceeds an int.
    unsigned long long total = 3ULL * width * height;
    unsigned long long channelBytes = 3 * ConstantChannelBytes(static_cast<size_t>(width) * bps, height);
    for (wxListOfImagesNode* n = sources ? sources->GetFirst() : nullptr; n; n = n->GetNext())
    {
        ocImage* source = n->GetData();
        const ocRect& r = source->m_Layer.m_Rect;
        if (source->m_Layer.m_FileName.empty())
            continue;
        // Refuses empty and oversized rectangles before their products are used for sizes and
        // buffers.
        if (r.right <= r.left || r.bottom <= r.top || r.right - r.left > 2 * MaximumSide ||
            r.bottom - r.top > 2 * MaximumSide)
            return fail(ocSafeFile::NotWritten(m_Path));
        const int lw = r.right - r.left, lh = r.bottom - r.top;
        const wxString name = ImportedName(source);
        const double ratio = ExposureRatio(source);
        plan.push_back({static_cast<int>(plan.size()) + 1, LayerPhotograph, name, source, ratio, r.left, r.top, lw, lh});
        total += 4ULL * lw * lh;
        // One constant transparency channel plus four raw ones, each with its two-byte compression
        // code, just as the pixel loop writes them.
        channelBytes += ConstantChannelBytes(static_cast<size_t>(lw) * bps, lh) + 4 * (2 + 1ULL * lw * lh * bps);
        // Pushed right after its photograph, which the clipping in the layer record depends on.
        if (!uncorrected && ratio != 1.0)
            plan.push_back({static_cast<int>(plan.size()) + 1, LayerExposureMatching, "Exposure matching " + name,
                            source, ratio, 0, 0, 0, 0});
    }
    // With the background alone there is no photograph to write.
    if (plan.size() < 2)
        return false;

    Levels correction;
    bool corrected = false, invert = false;
    wxString levelsName;
    // Neutral start values, so the colour entries stay without effect when only the composite is
    // computed below.
    double black[4] = {0, 0, 0, 0}, white[4] = {1, 1, 1, 1}, gamma[4] = {1, 1, 1, 1};
    if (panorama->Has45BitImage() && panorama->m_Document)
    {
        panorama->m_Document->m_ColorCorrection.ComputeLevels(black, white, gamma);
        invert = panorama->m_Document->m_ColorCorrection.m_Negative && !uncorrected;
        levelsName = "Color correction";
    }
    else
    {
        PanoramaExposure(panorama, &black[kComposite], &white[kComposite], &gamma[kComposite]);
        levelsName = "Exposure correction";
    }
    // ToLevels must stand left of the "||": it fills record k as a side effect, and after a first
    // true result the other order would skip the remaining records.
    for (int k = 0; k < 4; ++k)
        corrected = ToLevels(black[k], white[k], gamma[k], correction, k) || corrected;
    // The inversion lies below the levels, so the levels work on the inverted tones.
    if (invert)
        plan.push_back({static_cast<int>(plan.size()) + 1, LayerInversion, "Negative", nullptr, 1, 0, 0, 0, 0});
    if (corrected && !uncorrected)
        plan.push_back({static_cast<int>(plan.size()) + 1, LayerLevels, levelsName, nullptr, 1, 0, 0, 0, 0});
    // Every length field of the layer section is 32 bits wide, and the count 16 bits signed.
    channelBytes += plan.size() * 1024;
    // Tested before the output is opened, with 1024 bytes allowed for each layer's record.
    // CloseLength would notice an overflow only after gigabytes had been written.
    if (channelBytes > UINT32_MAX || plan.size() > 32767)
        return fail(Cor_Message(_("%1 is too large for a layered photoshop image."), m_Path));

    ocSafeFile file(m_Path);
    // If the file could not be opened, the stream starts out failed, the writes do nothing, and
    // the check at the end reports it.
    PsdStream s(file.IsOpen() ? file.Stream() : nullptr);
    unsigned long long done = 0;
    auto rowDone = [&](int pixels) {
        done += static_cast<unsigned long long>(pixels);
        progress.Fraction(static_cast<double>(done) / static_cast<double>(total));
    };

    // Header and empty colour mode data.
    s.Tag("8BPS");
    s.U16(1);
    s.Zeros(6);
    // Three channels: the composite has no alpha. Height comes before width in this header.
    s.U16(3);
    s.U32(static_cast<uint32_t>(height));
    s.U32(static_cast<uint32_t>(width));
    s.U16(sixteen ? 16 : 8);
    s.U16(3);
    s.U32(0);

    // Image resources.
    const long long resources = s.OpenLength();
    ImageResource(s, 0x03ED, ResolutionData(image));
    ocColorProfile* profile = EmbeddedProfile(image);
    const unsigned char* icc = profile ? profile->ProfileData() : nullptr;
    const size_t iccSize = icc ? profile->ProfileDataSize() : 0;
    // The profile bytes are copied into the resource before ProfileDataFree releases them. Without
    // usable data the file is marked as having no profile instead.
    if (icc && iccSize)
        ImageResource(s, 0x040F, std::vector<unsigned char>(icc, icc + iccSize));
    else
        ImageResource(s, 0x0411, {1});
    if (profile)
        profile->ProfileDataFree();
    // The seed for new layer ids must lie above those in use: with five layers the ids are 1 to 5
    // and the seed is 6.
    ByteWriter seed;
    seed.U32(static_cast<uint32_t>(plan.size() + 1));
    ImageResource(s, 0x0414, seed.bytes);
    const std::vector<unsigned char> thumbnail = ThumbnailData(image);
    if (!thumbnail.empty())
        ImageResource(s, 0x040C, thumbnail);
    ImageResource(s, 0x0421, VersionData(sixteen));
    s.CloseLength(resources);

    // Layer and mask information.
    const long long section = s.OpenLength();
    // With 16-bit samples the regular layer and mask lengths stay zero and the layers follow in a
    // tagged block. The length opened next then serves as that block's length; with 8 bits it is
    // the layer section's own.
    if (sixteen)
    {
        s.U32(0), s.U32(0);
        s.Tag("8BIM"), s.Tag("Lr16");
    }
    const long long info = s.OpenLength();
    s.U16(static_cast<unsigned>(plan.size()));
    // All records come first, then the channel data of all layers in the same order.
    for (const PlannedLayer& l : plan)
        WriteLayerRecord(s, l, bps, correction);
    // The background must end up white. Under a "Negative" layer it is therefore written black,
    // which the inversion turns to white.
    for (int c = 0; c < 3; ++c)
        WriteConstantChannel(s, static_cast<size_t>(width) * bps, height, invert ? 0 : 255);
    std::vector<unsigned char> pixels, row;
    for (const PlannedLayer& l : plan)
    {
        if (l.kind == LayerBackground)
            continue;
        if (l.kind != LayerPhotograph)
        {
            // Five empty channels, each just a compression code, to match the two-byte sizes in
            // the record.
            for (int c = 0; c < 5; ++c)
                s.U16(0);
            continue;
        }
        const size_t bytes = static_cast<size_t>(l.width) * l.height * 4 * bps;
        const bool read = ocLayerFiles::Read(l.source->m_Layer.m_FileName, bytes, pixels);
        // Removed as soon as it is read, and before the result is tested, so that a failed read
        // also leaves no layer file of this source behind.
        ocLayerFiles::Remove(l.source);
        if (!read)
            return fail(ocSafeFile::NotWritten(m_Path));
        // Transparency is fully opaque; the fourth sample of the layer file goes to the mask
        // channel instead. The order here is that of the ids in the record.
        WriteConstantChannel(s, static_cast<size_t>(l.width) * bps, l.height, 255);
        for (int c = 0; c < 4; ++c)
            WriteRawChannel(s, pixels, l, bps, c, row, rowDone);
    }
    // Assigning a new vector releases the memory, which clear() would not, before the composite's
    // pixels are loaded.
    pixels = std::vector<unsigned char>();
    // Pads the section to a multiple of four; 10 bytes get two zeros. The zeros are written before
    // CloseLength and so count in the length.
    const long long padded = s.Tell() - info - 4;
    s.Zeros(static_cast<size_t>((4 - padded % 4) % 4));
    s.CloseLength(info);
    if (sixteen)
        s.Tag("8BIM"), s.Tag("LMsk");
    // Global mask data of 16 bytes: six two-byte values, one byte and three zeros. With 16-bit
    // samples the same length belongs to the tagged block just opened.
    s.U32(16);
    s.U16(0), s.U16(65535), s.U16(0), s.U16(0), s.U16(0), s.U16(50), s.U8(128), s.Zeros(3);
    s.CloseLength(section);

    // The composite: raw planes of red, green and blue.
    s.U16(0);
    // The composite has one compression code for all three planes, unlike the layers, where every
    // channel has its own.
    row.resize(static_cast<size_t>(width) * bps);
    if (sixteen)
        image->LoadRaw(0);
    else
        image->ComputeRaster();
    // Plane by plane, so each image row is fetched three times. The loops end at the first failed
    // write, which is reported below.
    for (int c = 0; c < 3 && s.Ok(); ++c)
        for (int y = 0; y < height && s.Ok(); ++y)
        {
            if (sixteen)
            {
                const unsigned short* line = image->ScanLine(y);
                if (!line)
                    return fail(ocSafeFile::NotWritten(m_Path));
                // Raw lines hold three samples per pixel, the raster lines of the 8-bit case four
                // bytes, hence the different strides.
                for (int x = 0; x < width; ++x)
                    row[2 * x] = static_cast<unsigned char>(line[3 * x + c] >> 8),
                    row[2 * x + 1] = static_cast<unsigned char>(line[3 * x + c]);
            }
            else
            {
                const unsigned char* line = image->RasterLine(y);
                if (!line)
                    return fail(ocSafeFile::NotWritten(m_Path));
                for (int x = 0; x < width; ++x)
                    row[x] = line[4 * x + c];
            }
            s.Bytes(row.data(), row.size());
            rowDone(width);
        }
    // The sticky state covers all writes since the header, so the target is replaced only if every
    // one of them succeeded.
    if (!s.Ok() || !file.Commit())
        return fail(ocSafeFile::NotWritten(m_Path));
    return true;
}
