// The machinery the image writers share: the file written beside its target that replaces it
// only once complete, the progress level and timing stage of one write, the choice of sample
// depth, colour profile and resolution, and the composer that streams output rows with margins,
// cuts and cap bands. Internal to the core.
#pragma once

#include "image/ocImage.h"
#include "services/ocSafeFile.h"

#include <cstdio>
#include <string>
#include <vector>

struct OpaqueCMWorldRef;
struct tiff;
class ocColorProfile;
class ocPanoramaDoc;

namespace ocImageWriters
{
// The extension that chooses a format: the path's extension, less one trailing "$" (and "#" when
// `dropHash`), which mark the core's own files.
wxString FormatExtension(const wxString& path, bool dropHash);

// The per-user temporary folder of the core's scratch files, with its trailing separator: the
// application's when it has one, else "$TMPDIR/oculith-<uid>/" made private; empty when refused.
wxString TempFolder();

// The progress level ("Writing name.ext") and timing stage of one write, closed on every return.
class WriteProgress
{
public:
    WriteProgress(const wxString& path, int rows);
    ~WriteProgress();
    WriteProgress(const WriteProgress&) = delete;
    WriteProgress& operator=(const WriteProgress&) = delete;
    void RowDone();
    void Fraction(double fraction);

private:
    int m_rows;
    int m_done = 0;
};

// "Could not write <path>..." with Retry and Cancel, a staged file named by its final name; true
// when the user asks to retry. Unattended, or during a scratch write, the answer is Cancel.
bool AskRetry(const wxString& path);

// While one lives on a thread, the writes there are of the core's scratch files (swap files),
// whose failure leaves the pixels where they were: nobody is asked about them.
class ScratchWrite
{
public:
    ScratchWrite();
    ~ScratchWrite();
    ScratchWrite(const ScratchWrite&) = delete;
    ScratchWrite& operator=(const ScratchWrite&) = delete;
};

// While one lives on a thread, the scratch files written there are made for the user's file it
// names (the layers of a layered file): a failure to write one is told under that name, which the
// user chose, never under the scratch file's, which the user has never seen.
class ScratchFor
{
public:
    explicit ScratchFor(const wxString& path);
    ~ScratchFor();
    ScratchFor(const ScratchFor&) = delete;
    ScratchFor& operator=(const ScratchFor&) = delete;

    // The file to name for a failed write of `scratch`: the innermost living one's, else `scratch`.
    static wxString Told(const wxString& scratch);

private:
    wxString m_path;
    const ScratchFor* m_outer;
};

// Bytes of one BMP row: 4 per pixel for a masked image, else 3, padded to a multiple of 4.
size_t BmpRowBytes(int width, bool masked);
// Whether a BMP file of the image fits the format's 32-bit size fields (2 GB).
bool BmpCanHold(const ocImage& image);
// Tells the user that `path` is not written because BMP cannot hold an image this large; no retry
// can change that.
void TellTooLargeForBmp(const wxString& path);

// Settings of the writers; the defaults when there is no application object.
int SettingInt(const wxString& section, const wxString& key, int def);
bool SettingBool(const wxString& section, const wxString& key, bool def);
wxString SettingString(const wxString& section, const wxString& key, const wxString& def);

// The depth a PNG or TIFF write takes from its request, its settings section and the image.
Samples ResolveSamples(ocImage* image, Samples samples, const wxString& section);

// The working profile to embed (colour management on and a real profile), else null.
ocColorProfile* EmbeddedProfile(ocImage* image);

// The profile bytes of one write, released when the write ends.
class ProfileBytes
{
public:
    explicit ProfileBytes(ocColorProfile* profile);
    ~ProfileBytes();
    ProfileBytes(const ProfileBytes&) = delete;
    ProfileBytes& operator=(const ProfileBytes&) = delete;

    const unsigned char* Data() const { return m_data; }
    unsigned long Size() const { return m_size; }

private:
    ocColorProfile* m_profile;
    unsigned char* m_data = nullptr;
    unsigned long m_size = 0;
};

// The tags every RGB TIFF of the writers carries: its size, `samples` samples of `bits` each (an
// alpha, when there are four, is named by the caller), strips of 128 rows, `compression`, the
// image's resolution and the profile, when there is one.
void SetRgbTiffTags(tiff* t, const ocImage& image, int width, int height, int bits, int samples, int compression,
                    const ProfileBytes& profile);

// The colour world from the working profile to a named output profile (empty: `fallback`), or
// null when colour management is off, the copy is internal, or nothing is to be converted.
OpaqueCMWorldRef* OutputWorld(ocImage* image, bool internalCopy, const wxString& target, bool useWorking);

// Pixels per metre from a resolution in the image's unit.
long PixelsPerMetre(ImageResolutionUnits units, double resolution);

// The text of the file's creator, "<product> V5.2 by <maker>\n".
wxString CreatorText();

// Streams the rows of an 8-bit output: top band, image rows with margins or cuts, bottom band.
class RowComposer
{
public:
    RowComposer(ocImage* image, ocImage::ColorFormat format, int left, const wxColour& leftColour, int right,
                const wxColour& rightColour, int top, const ocImageCap& topCap, int bottom,
                const ocImageCap& bottomCap);
    ~RowComposer();
    RowComposer(const RowComposer&) = delete;
    RowComposer& operator=(const RowComposer&) = delete;

    // Converts every composed pixel through the world (TIFF output profiles).
    void SetWorld(OpaqueCMWorldRef* world) { m_world = world; }
    int Width() const { return m_width; }
    int Rows() const { return m_rows; }
    // Output row i, composed in the row buffer, rows asked in order from 0. In four-byte rows the
    // fourth byte of an image pixel is its alpha: 255 inside the picture, 0 where masked.
    unsigned char* Row(int i);

private:
    void SetMargins();
    void CopyImageRow(int y);
    void Convert(int from, int count);

    ocImage* m_image;
    ocImage::ColorFormat m_format;
    int m_bytes;
    int m_left, m_right, m_top, m_bottom;
    wxColour m_leftColour, m_rightColour;
    int m_width, m_rows;
    int m_x0, m_x1, m_y0, m_y1;
    ocImage::CapInfo m_info;
    std::vector<unsigned char> m_row;
    OpaqueCMWorldRef* m_world = nullptr;
};
} // namespace ocImageWriters
