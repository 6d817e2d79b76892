// The core's own raw image format "oci": a 48-byte header, then per row the pixels in blue,
// green, red order at 8, 12 or 16 bits per sample, optionally followed by a row of mask bits;
// all in the byte order of the machine that wrote it. Also the byte-order-aware integer
// readers and writers of the header.
#include "image/ocImage.h"

#include "dialogs/ocTiming.h"
#include "image/ocImageFiles.h"
#include "image/ocImageInfo.h"
#include "image/ocImageServices.h"
#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "services/ocSafeFile.h"

#include <wx/intl.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Writes and reads "oci" files and converts between their stored rows and the image's pixels.
// SaveToOci settles the sample depth, writes the header and then each row, from the 8-bit raster
// directly or from 16-bit scan lines through SamplesToStored. LoadRawOci starts from a header
// already parsed into ocImageInfo and passes each row through StoredToSamples to an ocRowLoad.
// Both sides size their rows with OciRowBytes and OciMaskBytes, which must stay in step with the
// packing. Bit 0 of a 16-bit sample carries the mask, so it is handled apart from the colour.
const int StageWriting = 21;

// Goes through a byte array so that it works for any plain integer type: the 16-bit value 0x0102
// becomes 0x0201.
template <typename T>
T Reversed(T value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
        std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// A failure sticks: once ok is false, later calls read nothing and return 0. A caller can read a
// run of fields and test ok once at the end.
template <typename T>
T ReadValue(FILE* file, bool swap, bool* ok)
{
    if (!*ok)
        return 0;
    T value;
    if (std::fread(&value, sizeof(T), 1, file) != 1)
    {
        *ok = false;
        return 0;
    }
    return swap ? Reversed(value) : value;
}

// Returns the bytes written, so callers compare it with the size of the type.
template <typename T>
size_t WriteValue(FILE* file, bool swap, T value)
{
    if (swap)
        value = Reversed(value);
    return std::fwrite(&value, 1, sizeof(T), file);
}

// 12-bit values (the top 12 bits of each sample) packed two by two into three bytes; an odd
// last value takes two bytes.
void Pack12(const unsigned short* samples, size_t count, unsigned char* d)
{
    size_t i = 0;
    for (; i + 1 < count; i += 2, d += 3)
    {
        // The samples 0xABC0 and 0x1230 give a = 0xABC and b = 0x123, stored as the bytes BC, 3A,
        // 12.
        const unsigned a = samples[i] >> 4, b = samples[i + 1] >> 4;
        d[0] = static_cast<unsigned char>(a);
        d[1] = static_cast<unsigned char>((a >> 8) | (b & 0xF) << 4);
        d[2] = static_cast<unsigned char>(b >> 4);
    }
    // Three samples per pixel make the count odd whenever the width is odd.
    if (i < count)
    {
        const unsigned a = samples[i] >> 4;
        d[0] = static_cast<unsigned char>(a);
        d[1] = static_cast<unsigned char>(a >> 8);
    }
}

// Repeats the top four bits at the bottom, so that 0xFFF widens to full 0xFFFF and 0 stays 0.
// Shifting right by 4 gives the 12 bits back, so packing again loses nothing.
unsigned short Widen12(unsigned v)
{
    return static_cast<unsigned short>(v << 4 | v >> 8);
}

// Undoes Pack12: the bytes BC, 3A, 12 give 0xABC and 0x123, widened to 0xABCA and 0x1231.
void Unpack12(const unsigned char* s, size_t count, unsigned short* samples)
{
    size_t i = 0;
    for (; i + 1 < count; i += 2, s += 3)
    {
        samples[i] = Widen12(s[0] | (s[1] & 0xFu) << 8);
        samples[i + 1] = Widen12(s[1] >> 4 | static_cast<unsigned>(s[2]) << 4);
    }
    if (i < count)
        samples[i] = Widen12(s[0] | (s[1] & 0xFu) << 8);
}

// A stored row (blue, green, red) as 16-bit samples in memory order (red, green, blue).
void StoredToSamples(const unsigned char* stored, int bits, bool swap, int width, unsigned short* rgb)
{
    const size_t count = static_cast<size_t>(width) * 3;
    // Byte order matters only at 16 bits; the 12-bit packing fixes the place of each byte, and
    // 8-bit samples are single bytes.
    if (bits == 12)
        Unpack12(stored, count, rgb);
    else if (bits == 16)
    {
        std::memcpy(rgb, stored, count * 2);
        if (swap)
            for (size_t i = 0; i < count; ++i)
                rgb[i] = static_cast<unsigned short>(rgb[i] >> 8 | rgb[i] << 8);
    }
    else
        for (size_t i = 0; i < count; ++i)
            rgb[i] = static_cast<unsigned short>(stored[i] << 8);
    // Exchanging the first and third sample of each pixel turns blue, green, red into red, green,
    // blue.
    for (size_t i = 0; i < count; i += 3)
        std::swap(rgb[i], rgb[i + 2]);
}

// Samples in memory order as a stored row.
void SamplesToStored(const unsigned short* rgb, int bits, int width, unsigned short* work, unsigned char* stored)
{
    // The reordering goes to work, which needs room for three samples per pixel, so rgb stays
    // unchanged.
    const size_t count = static_cast<size_t>(width) * 3;
    for (size_t i = 0; i < count; i += 3)
    {
        work[i] = rgb[i + 2];
        work[i + 1] = rgb[i + 1];
        work[i + 2] = rgb[i];
    }
    // Only 12 and 16 bits arrive here; SaveToOci stores 8-bit rows itself.
    if (bits == 12)
        Pack12(work, count, stored);
    else
        std::memcpy(stored, work, count * 2);
}

// Pixels fill each mask byte from its lowest bit: x = 10 is bit 2 of byte 1. Without a mask the
// answer is false.
bool MaskBit(const unsigned char* mask, int x)
{
    return mask && (mask[x >> 3] >> (x & 7) & 1);
}

int SettingInt(const wxString& key, int def)
{
    return app ? app->GetProfileInt(wxS("Settings/OCI"), key, def) : def;
}
} // namespace

size_t ocImageFiles::OciRowBytes(int bits, int width)
{
    const size_t w = static_cast<size_t>(width);
    // At 12 bits two pixels are six samples in 9 bytes, and an odd last pixel takes 3 + 2 = 5. A
    // width of 5 gives 9 * 2 + 5 = 23 bytes.
    return bits == 8 ? 3 * w : bits == 16 ? 6 * w : 9 * (w / 2) + 5 * (w % 2);
}

size_t ocImageFiles::OciMaskBytes(int width)
{
    // Rounds up to whole bytes: 9 pixels need 2.
    return (static_cast<size_t>(width) + 7) / 8;
}

short ocImage::ReadInt16(FILE* file, bool swap, bool* ok)
{
    return ReadValue<short>(file, swap, ok);
}

int ocImage::ReadInt32(FILE* file, bool swap, bool* ok)
{
    return ReadValue<int32_t>(file, swap, ok);
}

long long ocImage::ReadInt64(FILE* file, bool swap, bool* ok)
{
    return ReadValue<int64_t>(file, swap, ok);
}

size_t ocImage::WriteInt16(FILE* file, bool swap, short value)
{
    return WriteValue<int16_t>(file, swap, value);
}

size_t ocImage::WriteInt32(FILE* file, bool swap, int value)
{
    return WriteValue<int32_t>(file, swap, value);
}

size_t ocImage::WriteInt64(FILE* file, bool swap, long long value)
{
    return WriteValue<int64_t>(file, swap, value);
}

bool ocImage::SaveToOci(wxString path, Samples samples, bool)
{
    ocSafeFile output(path);
    FILE* file = output.Stream();
    if (!file)
        return false;
    wxString base, extension;
    Cor_SplitPath(path, nullptr, &base, &extension);
    ocImageServices::ShowProgress(Cor_String(_("Writing %1%2"), base, extension));
    // The pixels have to be loaded before the depth is chosen and rows are taken.
    if (m_Lazy)
        LoadRaw(QualityNormal);
    pTiming->Start(StageWriting);

    // A default request is settled by the settings: below 25 bits per pixel means 8-bit samples,
    // anything higher means 16-bit ones, corrected unless the setting asks for uncorrected
    // colours.
    if (samples == SamplesDefault)
        samples = SettingInt(wxS("bits per pixel"), 24) < 25 ? Samples8
                  : app && app->GetProfileBool(wxS("Settings/OCI"), wxS("save uncorrected colors"), false)
                      ? Samples16Uncorrected
                      : Samples16Corrected;
    int bits = 8;
    // An image without 16-bit pixels is stored at 8 bits whatever was asked. Otherwise a setting
    // above 36 gives 16 bits per sample and a lower one 12.
    if (Has45BitImage() && samples != Samples8)
        bits = SettingInt(wxS("bits per pixel"), 45) > 36 ? 16 : 12;
    // At 16 bits the mask travels in bit 0 of the samples. The 12-bit packing drops the low four
    // bits and 8-bit rows hold no mask byte, so these need the extra mask row.
    const bool mask = m_Masked && bits != 16;
    if (bits == 8)
        ComputeRaster();

    // The header is 4 bytes of signature, seven 32-bit integers and two 64-bit values: 4 + 28 + 16
    // = 48.
    bool ok = std::fwrite("oci\n", 1, 4, file) == 4;
    for (int value : {1, mask ? 1 : 0, bits, m_Width, m_Height, static_cast<int>(m_ResolutionUnits), 0})
        ok = WriteInt32(file, false, value) == 4 && ok;
    // The resolutions are copied bit for bit, not converted to integers, so their fractions
    // survive.
    long long x, y;
    std::memcpy(&x, &m_XResolution, sizeof x);
    std::memcpy(&y, &m_YResolution, sizeof y);
    ok = WriteInt64(file, false, x) == 8 && WriteInt64(file, false, y) == 8 && ok;

    const size_t rowBytes = ocImageFiles::OciRowBytes(bits, m_Width);
    const size_t maskBytes = mask ? ocImageFiles::OciMaskBytes(m_Width) : 0;
    // Pixels and mask bits share one buffer, so a row goes out in a single write.
    std::vector<unsigned char> stored(rowBytes + maskBytes);
    std::vector<unsigned short> work(static_cast<size_t>(m_Width) * 3), rgb(work.size());
    for (int row = 0; row < m_Height && ok; ++row)
    {
        unsigned char* maskRow = stored.data() + rowBytes;
        // The mask bits are ORed in below, so those of the previous row have to be cleared first.
        std::memset(maskRow, 0, maskBytes);
        if (bits == 8)
        {
            const unsigned char* s = m_Raster ? m_Raster + static_cast<size_t>(row) * m_Width * 4 : nullptr;
            for (int i = 0; s && i < m_Width; ++i, s += 4)
            {
                stored[i * 3] = s[2], stored[i * 3 + 1] = s[1], stored[i * 3 + 2] = s[0];
                if (mask)
                    maskRow[i >> 3] |= static_cast<unsigned char>((s[3] & 1) << (i & 7));
            }
        }
        else
        {
            // The image's own line is needed even when the corrected one is written, because the
            // mask is read from it.
            const unsigned short* own = ScanLine(row);
            const unsigned short* line = samples == Samples16Uncorrected ? own : CorrectedScanLine(row, 0, m_Width);
            if (!line || !own)
                break;
            // Works on a copy, so that putting in the mask bits does not alter the source line.
            std::copy(line, line + rgb.size(), rgb.begin());
            // Corrected colours lose bit 0, which carries the mask: it comes from the image itself.
            if (m_Masked && line != own)
                for (size_t i = 0; i < rgb.size(); ++i)
                    rgb[i] = static_cast<unsigned short>((rgb[i] & 0xFFFE) | (own[i - i % 3] & 1));
            SamplesToStored(rgb.data(), bits, m_Width, work.data(), stored.data());
            for (int i = 0; mask && i < m_Width; ++i)
                maskRow[i >> 3] |= static_cast<unsigned char>((own[i * 3] & 1) << (i & 7));
        }
        ok = std::fwrite(stored.data(), 1, stored.size(), file) == stored.size();
        ocImageServices::UpdateProgress(static_cast<double>(row + 1) / m_Height);
    }
    // After a failed write Commit is not called.
    ok = ok && output.Commit();
    ocImageServices::HideProgress();
    pTiming->Stop(StageWriting);
    return ok;
}

// Reads rows straight away, so the file must already stand just behind the header.
void ocImage::LoadRawOci(ocImageInfo* info)
{
    const ocOciHeader& h = info->m_Oci;
    m_FileSampleSize = h.bits == 8 ? SampleSize8 : SampleSize16;
    // A deeper file read into an image without 16-bit pixels keeps the top 8 bits of each sample.
    const bool toRaw = h.bits != 8 && Has45BitImage();
    ocRowLoad load(this);
    if (!load.Begin(h.width, h.height, !toRaw))
        return;
    const int width = h.width;
    const size_t rowBytes = ocImageFiles::OciRowBytes(h.bits, width);
    const size_t maskBytes = h.mask ? ocImageFiles::OciMaskBytes(width) : 0;
    std::vector<unsigned char> stored(rowBytes + maskBytes);
    std::vector<unsigned short> rgb(static_cast<size_t>(width) * 3);
    // Points into the row buffer, so each read renews the mask bits together with the pixels.
    const unsigned char* mask = maskBytes ? stored.data() + rowBytes : nullptr;
    ocRowLoad::Outcome outcome = ocRowLoad::Complete;
    bool damaged = false;
    int y = 0;
    for (; y < h.height; ++y)
    {
        if (load.UserCancelled())
        {
            outcome = ocRowLoad::Cancelled;
            break;
        }
        // A short read ends the loop with y at the first row that is missing. The outcome stays
        // Complete, so a cut-off file is reported but finished like a whole one.
        if (std::fread(stored.data(), 1, stored.size(), info->m_OciFile) != stored.size())
        {
            damaged = true;
            break;
        }
        StoredToSamples(stored.data(), h.bits, info->m_OciSwap, width, rgb.data());
        if (toRaw)
        {
            unsigned short* row = load.Row16(y);
            std::memcpy(row, rgb.data(), rgb.size() * 2);
            // Replaces bit 0 in all three samples from the mask row. Without such a row the
            // samples keep the bit 0 they were stored with.
            for (int x = 0; mask && x < width; ++x)
            {
                const unsigned short bit = MaskBit(mask, x) ? 1 : 0;
                for (int k = 0; k < 3; ++k)
                    row[x * 3 + k] = static_cast<unsigned short>((row[x * 3 + k] & 0xFFFE) | bit);
            }
            load.Put(y, row);
        }
        else
        {
            unsigned char* row = load.Row8(y);
            for (int x = 0; x < width; ++x)
            {
                const unsigned short* s = rgb.data() + x * 3;
                // The top byte is kept, which for an 8-bit file is exactly the stored value, since
                // StoredToSamples shifted it up by 8.
                row[x * 4] = static_cast<unsigned char>(s[0] >> 8);
                row[x * 4 + 1] = static_cast<unsigned char>(s[1] >> 8);
                row[x * 4 + 2] = static_cast<unsigned char>(s[2] >> 8);
                // The mask comes from the mask row if there is one, else from bit 0 of the red
                // sample of a 16-bit file when the image is masked, else it is 0.
                row[x * 4 + 3] = mask ? MaskBit(mask, x) : h.bits == 16 && m_Masked ? s[0] & 1 : 0;
            }
            load.Put(y, row);
        }
        load.RowDone(y + 1, h.height);
    }
    // Covers the rows from y on after a cancel or a short file; after a full read y equals the
    // height and the range is empty.
    load.Fill(y, h.height);
    if (damaged)
        ocImageFiles::ReportDamaged(m_FileName);
    load.Finish(outcome);
}
