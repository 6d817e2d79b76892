/*
 * Checks the shared constants and start values, then drives the Cor_ wrappers around libtiff and
 * minizip with real files. One test writes an image through the wrappers and has the external
 * tools tiffinfo and identify read it back, so a garbled argument shows in an independent reader.
 * The ZIP test runs the other way: wxWidgets writes the archive and the wrappers read it. Errors
 * of the TIFF library pass through a replaceable handler, which the file name test swaps for a
 * recorder that fills a string shared across the file.
 */
#include "support/octest.h"

#include "services/Cor_Libraries.h"
#include "services/CoreGlobals.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <tiffio.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <clocale>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>

TEST(CoreGlobals, VersionColoursPensAndThumbnails)
{
    EXPECT_EQ(strCoreVersion, "5.2");
    EXPECT_STREQ(OCCore_BuildString, "{OCCore.2009.01.06.5.2.02760}");
    EXPECT_EQ(colorActive, wxColour(255, 112, 112));
    EXPECT_EQ(colorInactive, colorActive);
    EXPECT_EQ(colorDisabled, wxColour(192, 192, 192));
    EXPECT_EQ(colorSelected, wxColour(255, 16, 16));
    // The pens must still be null at this point, so drawing code cannot count on them before
    // something has created them.
    for (wxPen* pen : {penActive, penInactive, penDisabled, penSelected, penSelecting})
        EXPECT_EQ(pen, nullptr);
    EXPECT_EQ(ImportedThumbnailWidth, 100);
    EXPECT_EQ(ImportedThumbnailHeight, 700);
    EXPECT_EQ(ComputedThumbnailWidth, 500);
    EXPECT_EQ(ComputedThumbnailHeight, 150);
}

namespace
{
std::string g_errorModule;

// Only the module is kept. It is copied, so it outlives the call, and null becomes an empty string
// because a std::string cannot be assigned a null pointer.
void RecordError(const char* module, const char*, va_list)
{
    g_errorModule = module ? module : "";
}
}  // namespace

TEST(CorLibraries, TiffWrittenThroughTheWrappers)
{
    const std::string path = octest::MakeTempDir("tiff") + "/rows.tif";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    TIFF* tif = Cor_TIFFFdOpen(fd, path, "w");
    ASSERT_NE(tif, nullptr);
    const unsigned width = 4, height = 3;
    EXPECT_EQ(Cor_TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width), 1);
    EXPECT_EQ(Cor_TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height), 1);
    EXPECT_EQ(Cor_TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8), 1);
    EXPECT_EQ(Cor_TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3), 1);
    EXPECT_EQ(Cor_TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB), 1);
    EXPECT_EQ(Cor_TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG), 1);
    EXPECT_EQ(Cor_TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1), 1);
    // With contiguous planes the three samples of a pixel lie side by side, so a scanline takes 4
    // * 3 = 12 bytes.
    unsigned char row[width * 3];
    for (unsigned y = 0; y < height; ++y)
    {
        for (unsigned x = 0; x < width; ++x)
        {
            // The largest values are 3 * 60 = 180 and 2 * 100 = 200, so the casts lose nothing.
            // Pixel {3,2} becomes 180,200,7, the value identify has to report.
            row[x * 3] = static_cast<unsigned char>(x * 60);
            row[x * 3 + 1] = static_cast<unsigned char>(y * 100);
            row[x * 3 + 2] = 7;
        }
        EXPECT_EQ(Cor_TIFFWriteScanline(tif, row, y, 0), 1);
    }
    // A row number beyond the TIFF library's range is refused, not truncated.
    EXPECT_EQ(Cor_TIFFWriteScanline(tif, row, 1ul << 32, 0), -1);
    // libtiff completes the image directory on closing, so the tools can read the file only after
    // this.
    Cor_TIFFClose(tif);

    std::string info;
    EXPECT_EQ(octest::Run({"tiffinfo", path}, &info), 0);
    EXPECT_NE(info.find("Image Width: 4 Image Length: 3"), std::string::npos) << info;
    std::string pixel;
    EXPECT_EQ(octest::Run({"identify", "-format", "%[pixel:p{3,2}]", path}, &pixel), 0);
    EXPECT_EQ(pixel, "srgb(180,200,7)");
}

TEST(CorLibraries, TiffNameReachesTheLibraryAsMultibyteText)
{
    const std::string folder = octest::MakeTempDir("tiffname");
    const std::string empty = folder + "/empty.tif";
    // Without a header the open for reading fails, and libtiff then reports the error with the
    // file name as module.
    octest::WriteFile(empty, "");
    // Copied because a later setlocale call may overwrite the text behind the returned pointer.
    const std::string saved = setlocale(LC_CTYPE, nullptr);
    for (const char* locale : {"C.UTF-8", "C"})
    {
        ASSERT_NE(setlocale(LC_CTYPE, locale), nullptr) << locale;
        const Cor_TIFFErrorHandler previous = Cor_TIFFSetErrorHandler(RecordError);
        g_errorModule.clear();
        const int fd = open(empty.c_str(), O_RDONLY);
        EXPECT_EQ(Cor_TIFFFdOpen(fd, wxString(L"leer-\u00e4.tif"), "r"), nullptr);
        close(fd);
        EXPECT_EQ(Cor_TIFFSetErrorHandler(previous), RecordError);
        // The bytes c3 a4 are the UTF-8 form of U+00E4. They are expected under the C locale too,
        // so the conversion must not depend on LC_CTYPE.
        EXPECT_EQ(g_errorModule, "leer-\xc3\xa4.tif") << locale;
    }
    setlocale(LC_CTYPE, saved.c_str());
}

TEST(CorLibraries, ZipReadThroughTheWrappers)
{
    const std::string big(5000, 'z');
    wxMemoryOutputStream memory;
    {
        // The inner scope matters: the stream writes the central directory when destroyed, which
        // has to happen before the memory is copied.
        wxZipOutputStream zip(memory);
        zip.PutNextEntry("a.txt");
        zip.Write("hello", 5);
        zip.PutNextEntry("dir/b.bin");
        zip.Write(big.data(), big.size());
    }
    std::string bytes(memory.GetSize(), '\0');
    memory.CopyTo(&bytes[0], bytes.size());
    const std::string folder = octest::MakeTempDir("zip");
    octest::WriteFile(folder + "/archiv-\xc3\xb6.zip", bytes);

    void* archive = Cor_unzOpen(wxString::FromUTF8(folder + "/archiv-\xc3\xb6.zip").wc_str());
    ASSERT_NE(archive, nullptr);
    std::vector<std::string> names;
    for (int status = Cor_unzGoToFirstFile(archive); status == UNZ_OK; status = Cor_unzGoToNextFile(archive))
    {
        unz_file_info info;
        // minizip adds the closing NUL only if the name is shorter than the buffer; the longest
        // one here has 9 characters.
        char name[64];
        ASSERT_EQ(Cor_unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        names.push_back(std::string(name) + ":" + std::to_string(info.uncompressed_size));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt:5", "dir/b.bin:5000"}));
    EXPECT_EQ(Cor_unzGoToNextFile(archive), UNZ_END_OF_LIST_OF_FILE);

    EXPECT_EQ(Cor_unzLocateFile(archive, "missing.txt", 1), UNZ_END_OF_LIST_OF_FILE);
    // Mode 2 ignores letter case. A successful search also makes the entry current, which the
    // following open relies on.
    ASSERT_EQ(Cor_unzLocateFile(archive, "DIR/B.BIN", 2), UNZ_OK);
    ASSERT_EQ(Cor_unzOpenCurrentFile(archive), UNZ_OK);
    std::string content;
    char buffer[1024];
    int n;
    // The 5000 bytes arrive as four full buffers and one of 904. Zero means the end and a negative
    // number an error, hence the check of n after the loop.
    while ((n = Cor_unzReadCurrentFile(archive, buffer, sizeof buffer)) > 0)
        content.append(buffer, static_cast<size_t>(n));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(content, big);
    // minizip compares the checksum here once an entry was read to its end, so this result covers
    // the data as well.
    EXPECT_EQ(Cor_unzCloseCurrentFile(archive), UNZ_OK);
    EXPECT_EQ(Cor_unzClose(archive), UNZ_OK);

    EXPECT_EQ(Cor_unzOpen(wxString::FromUTF8(folder + "/none.zip").wc_str()), nullptr);
}
