#include "dialogs/ocRLE.h"

#include "dialogs/ocBitmap.h"

#include <wx/image.h>

#include <climits>
#include <cstring>

namespace
{
// The most values one stream byte can stand for: a repeat packet gives 128 values for 2 bytes.
const size_t kValuesPerByte = 64;

size_t PixelCount(const ocRLE& rle)
{
    return static_cast<size_t>(rle.width) * static_cast<size_t>(rle.height);
}

// Plane count, dimensions and plane pointers; the streams themselves are checked by decoding.
bool HeaderIsSound(const ocRLE& rle)
{
    if (rle.planes < 1 || rle.planes > 4 || rle.width <= 0 || rle.height <= 0)
        return false;
    // wxImage sizes its buffers with int arithmetic: three bytes per pixel must fit.
    if (PixelCount(rle) > static_cast<size_t>(INT_MAX) / 3)
        return false;
    for (int i = 0; i < rle.planes; ++i)
    {
        // A stream too short to hold the picture is refused before anything is allocated.
        if (!rle.plane[i] || rle.planeSize[i] > SIZE_MAX / kValuesPerByte ||
            rle.planeSize[i] * kValuesPerByte < PixelCount(rle))
            return false;
    }
    return true;
}

int32_t ReadInt32(const unsigned char* p)
{
    const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    int32_t result;
    std::memcpy(&result, &v, sizeof result);
    return result;
}

bool HasAlphaPlane(const ocRLE& rle)
{
    return rle.planes == 2 || rle.planes == 4;
}

// The plane that feeds colour channel `c` (0 red, 1 green, 2 blue).
int ChannelPlane(const ocRLE& rle, int c)
{
    return rle.planes <= 2 ? 0 : c;
}

void ScaleAlpha(unsigned char* alpha, size_t count, unsigned int opacity)
{
    for (size_t i = 0; i < count; ++i)
        alpha[i] = static_cast<unsigned char>(alpha[i] * opacity / 255);
}

void BlendOver(unsigned char* rgb, const unsigned char* alpha, size_t count, const unsigned char back[3])
{
    for (size_t i = 0; i < count; ++i, rgb += 3)
    {
        const unsigned int a = alpha[i];
        for (int c = 0; c < 3; ++c)
            rgb[c] = static_cast<unsigned char>((back[c] * (255 - a) + rgb[c] * a) / 255);
    }
}
}  // namespace

bool ocRLE::DecodePlane(const unsigned char* stream, size_t size, size_t count, unsigned char* out,
                        size_t stride)
{
    size_t pos = 0;
    size_t produced = 0;
    while (produced < count)
    {
        if (pos >= size)
            return false;
        const unsigned int control = stream[pos++];
        const bool literal = control >= 128;
        const size_t run = literal ? control - 127 : control + 1;
        const size_t take = run < count - produced ? run : count - produced;
        if (literal)
        {
            // Only the values still needed must be present: decoding stops mid-packet.
            if (size - pos < take)
                return false;
            for (size_t i = 0; i < take; ++i)
                out[(produced + i) * stride] = stream[pos + i];
            pos += run;
        }
        else
        {
            if (pos >= size)
                return false;
            const unsigned char value = stream[pos++];
            for (size_t i = 0; i < take; ++i)
                out[(produced + i) * stride] = value;
        }
        produced += take;
    }
    return true;
}

bool ocRLE::IsValid() const
{
    if (!HeaderIsSound(*this))
        return false;
    // A trial decode of each stream into a one-value sink.
    unsigned char sink;
    for (int i = 0; i < planes; ++i)
        if (!DecodePlane(plane[i], planeSize[i], PixelCount(*this), &sink, 0))
            return false;
    return true;
}

ocBitmap ocRLE::ConvertToBitmap(wxColour background, unsigned char alpha) const
{
    if (!HeaderIsSound(*this))
        return ocBitmap();
    const size_t count = PixelCount(*this);
    wxImage image(width, height, false);
    unsigned char* alphaBuffer = nullptr;
    if (HasAlphaPlane(*this) || alpha < 255)
    {
        image.SetAlpha();
        alphaBuffer = image.GetAlpha();
        if (HasAlphaPlane(*this))
        {
            if (!DecodePlane(plane[planes - 1], planeSize[planes - 1], count, alphaBuffer, 1))
                return ocBitmap();
            ScaleAlpha(alphaBuffer, count, alpha);
        }
        else
            std::memset(alphaBuffer, alpha, count);
    }
    unsigned char* rgb = image.GetData();
    for (int c = 0; c < 3; ++c)
    {
        const int p = ChannelPlane(*this, c);
        if (!DecodePlane(plane[p], planeSize[p], count, rgb + c, 3))
            return ocBitmap();
    }
    if (alphaBuffer && background.IsOk())
    {
        const unsigned char back[3] = {background.Red(), background.Green(), background.Blue()};
        BlendOver(rgb, alphaBuffer, count, back);
        image.ClearAlpha();
    }
    ocBitmap bitmap{wxBitmap(image)};
    bitmap.m_source = this;
    return bitmap;
}

bool ocRLE::FromFileData(const unsigned char* data, size_t size, size_t recordOffset, ocRLE& record)
{
    if (!data || recordOffset > size || size - recordOffset < FileRecordSize)
        return false;
    const unsigned char* p = data + recordOffset;
    ocRLE r = {ReadInt32(p), ReadInt32(p + 4), ReadInt32(p + 8), {}, {}};
    if (r.planes < 1 || r.planes > 4)
        return false;
    for (int i = 0; i < r.planes; ++i)
    {
        const uint32_t offset = static_cast<uint32_t>(ReadInt32(p + 12 + 4 * i));
        // A plane starts after the record and inside the data; it may run to the end of the data.
        if (offset < recordOffset + FileRecordSize || offset >= size)
            return false;
        r.plane[i] = data + offset;
        r.planeSize[i] = size - offset;
    }
    if (!r.IsValid())
        return false;
    record = r;
    return true;
}
