// Layer files of a stitched image, the numbered names of the core's image files, and file copies.
#include "save_support.h"

#include "image/ocMultiSourceImage.h"
#include "services/ocApp.h"
#include "services/ocScratchFolder.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// Two sources side by side: the left covers columns 0-29, the right 20-49, over 16 rows. Each
// stores its share of a pixel in its own 8-bit (or 16-bit) layer buffer.
class TwoSourceStitch : public ocMultiSourceImage
{
public:
    // Sets up by hand the size and source list that MakeLayersFor needs. The two sources stay the
    // fixture's to delete, and several stitches can use them in turn.
    TwoSourceStitch(ocPanoramaDoc* doc, ocImage* left, ocImage* right, bool deep) : m_deep(deep)
    {
        m_Document = doc;
        m_Width = 50;
        m_Height = 16;
        m_Sources.Append(left);
        m_Sources.Append(right);
    }

    // Columns 20-29 belong to both sources, so a pixel there is stored twice, once in each layer.
    void GetLayerPixelAt(double, double, int ix, int iy, double, int) override
    {
        if (ix < 30)
            Store(m_Sources[0], 0, 30, ix, iy);
        if (ix >= 20)
            Store(m_Sources[1], 20, 50, ix, iy);
        // Column 45 lies well beyond the left source's last column, 29, so its buffer should
        // already have been written out and released when the walk gets here.
        if (ix == 45)
            leftHeldAtColumn45 = m_Sources[0]->m_Layer.m_Pixels8 || m_Sources[0]->m_Layer.m_Pixels16;
        // Cancelling at row 0 fixes the point of the cancel within the chosen column.
        if (cancelAt == ix && iy == 0)
            app->CancelProgress();
    }

    // Starts true so that a walk that never reaches column 45 fails the check instead of passing
    // it.
    bool leftHeldAtColumn45 = true;
    // The default matches no column, which leaves the walk uncancelled.
    int cancelAt = -1;

private:
    // The right bound is exclusive. The buffer is made on the first pixel a source receives, so a
    // source the walk has not reached holds no memory.
    void Store(ocImage* source, int left, int right, int x, int y)
    {
        ocImageLayer& layer = source->m_Layer;
        const size_t pixels = static_cast<size_t>(right - left) * m_Height;
        // Both pointers must be null before a new buffer is made. A stale 8-bit pointer would skip
        // the allocation and send a deep stitch to a null 16-bit buffer.
        if (!layer.m_Pixels8 && !layer.m_Pixels16)
        {
            layer.m_Rect = ocRect(left, right, 0, m_Height);
            // The step counts pixels, not bytes; the factor 4 for the channels is applied when
            // indexing.
            layer.m_Step = right - left;
            // A pixel has four channels, hence 8 bytes deep and 4 bytes otherwise. calloc leaves
            // the three channels not written here at zero.
            if (m_deep)
                layer.m_Pixels16 = static_cast<unsigned short*>(std::calloc(pixels, 8));
            else
                layer.m_Pixels8 = static_cast<unsigned char*>(std::calloc(pixels, 4));
        }
        // For the right source, x = 20 and y = 1 give 1 * 30 + 0 = 30, the first pixel of its
        // second row. It stores 2001 deep or 21 in 8 bits, the values the file test looks up.
        const size_t at = static_cast<size_t>(y) * layer.m_Step + (x - left);
        if (m_deep)
            layer.m_Pixels16[at * 4] = static_cast<unsigned short>(x * 100 + y);
        else
            layer.m_Pixels8[at * 4] = static_cast<unsigned char>(x + y);
        layer.m_Touched = true;
    }

    bool m_deep;
};

struct Layers : ::testing::Test
{
    // Each source is 30 columns wide, matching the ranges 0-29 and 20-49 of the stitch.
    void SetUp() override
    {
        MakeProbeDocument(doc, true);
        left = new ProbeImage(&doc, 30, 16, wxS("imported"));
        right = new ProbeImage(&doc, 30, 16, wxS("imported"));
    }
    void TearDown() override
    {
        // Clears up after a test that stopped at a failed ASSERT. A name can outlive its file,
        // because the tests remove files without clearing m_FileName, so existence is checked
        // first. This has to come before the sources are deleted.
        for (ocImage* source : {left, right})
            if (wxFileExists(source->m_Layer.m_FileName))
                wxRemoveFile(source->m_Layer.m_FileName);
        delete left;
        delete right;
        // Progress state lives in the shared app object, and a cancel must not reach the next
        // test.
        app->ResetProgress();
    }

    ocPanoramaDoc doc;
    ocImage* left = nullptr;
    ocImage* right = nullptr;
};
} // namespace

// Runs both depths over the same two sources, so the second pass also depends on the first having
// reset the layer buffers.
TEST_F(Layers, EachSourceGetsAFileOfItsOwnSizeWrittenOnceTheWalkHasPassedIt)
{
    for (bool deep : {false, true})
    {
        SCOPED_TRACE(deep);
        TwoSourceStitch pano(&doc, left, right, deep);
        ASSERT_TRUE(pano.MakeLayersFor(0, 0, 50, 16, &pano, 0));
        EXPECT_FALSE(pano.leftHeldAtColumn45);
        const size_t bytes = deep ? 8 : 4;
        for (ocImage* source : {left, right})
        {
            const wxString file = source->m_Layer.m_FileName;
            ASSERT_FALSE(file.empty());
            EXPECT_TRUE(file.StartsWith(ocScratchFolder::Path() + (deep ? "_oclayer8_" : "_oclayer_")));
            // The file covers the source's own 30 columns, not the stitch's 50: 1920 bytes in
            // 8-bit form and 3840 deep.
            EXPECT_EQ(fs::file_size(std::string(file.fn_str())), 30 * 16 * bytes);
            // The pointers must be null and not merely freed, as Store decides by them whether to
            // allocate.
            EXPECT_EQ(source->m_Layer.m_Pixels8, nullptr);
            EXPECT_EQ(source->m_Layer.m_Pixels16, nullptr);
        }
        // The right layer's first pixel of row 1 came from column 20.
        const std::string data = octest::ReadFile(std::string(right->m_Layer.m_FileName.fn_str()));
        // Row 1 starts after 30 pixels, at byte 240 deep and byte 120 otherwise.
        if (deep)
            EXPECT_EQ(LE16(data, 30 * 8), 20 * 100 + 1);
        else
            EXPECT_EQ(static_cast<unsigned char>(data[30 * 4]), 21);
        // The layered writers delete the files they read.
        for (ocImage* source : {left, right})
            wxRemoveFile(source->m_Layer.m_FileName);
    }
}

// Failure comes in two ways, a cancel during the walk and a file that cannot be written. Both must
// return false and leave neither buffers, names nor files.
TEST_F(Layers, ACancelledWalkAndACancelledWriteLeaveNoLayersBehind)
{
    TwoSourceStitch pano(&doc, left, right, false);
    pano.cancelAt = 35;  // after the left layer's file exists
    app->ShowProgress(0.0, L"outer", ProgressCancel);
    EXPECT_FALSE(pano.MakeLayersFor(0, 0, 50, 16, &pano, 0));
    app->HideProgress();
    // The cancel went through the shared app object, so it is cleared before the second stitch
    // starts.
    app->ResetProgress();
    const std::string temp(ocScratchFolder::Path().fn_str());
    for (ocImage* source : {left, right})
    {
        // This includes the left source, whose file had been finished before the cancel.
        EXPECT_TRUE(source->m_Layer.m_FileName.empty());
        EXPECT_EQ(source->m_Layer.m_Pixels8, nullptr);
    }
    // Looks in the folder itself, since a leftover file may no longer be named by a source. rfind
    // with position 0 matches only at the start of the name.
    for (const auto& entry : fs::directory_iterator(temp))
        EXPECT_EQ(entry.path().filename().string().rfind("_oclayer", 0), std::string::npos) << entry.path();

    // A layer file that cannot be written is cancelled (the unattended answer) the same way.
    testing::internal::CaptureStderr();
    TwoSourceStitch again(&doc, left, right, false);
    // Declared outside the block so that the limit is lifted before the result and the messages
    // are examined.
    bool made;
    {
        // An 8-bit layer needs 30 * 16 * 4 = 1920 bytes, so writing fails partway.
        FileSizeLimit limit(1000);  // room for the captured messages, not for a layer
        made = again.MakeLayersFor(0, 0, 50, 16, &again, 0);
    }
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Could not write"), std::string::npos) << messages;
    EXPECT_FALSE(made);
    for (const auto& entry : fs::directory_iterator(temp))
        EXPECT_EQ(entry.path().filename().string().rfind("_oclayer", 0), std::string::npos) << entry.path();
}

// The number follows the last one stored for the image's type words, and names held by the
// document's other images are passed over. The type words "top thumbnail x" become top_thumbnail-x
// in the file name.
TEST(UniqueFileName, NumbersPerTypeWordSkippingNamesOtherImagesHold)
{
    ocPanoramaDoc doc;
    doc.m_FolderProject = false;
    ProbeImage image(&doc, 2, 2, wxS("top thumbnail x"));
    doc.m_FileNames[wxS("top thumbnail x")] = wxS("4");
    const wxString base = wxS("/p/My Pano.ocp");
    EXPECT_EQ(image.UniqueFileName(base, wxS(".tif"), nullptr), wxS("/p/My Pano_top_thumbnail-x_5.tif"));
    // The number used is written back, so the next name continues from it.
    EXPECT_EQ(doc.m_FileNames[wxS("top thumbnail x")], wxS("5"));

    ProbeImage other(&doc, 2, 2);
    // Number 6 is next but taken here in different letter case. The comparison ignores case, so 7
    // is chosen.
    other.m_FileName = wxS("/P/my pano_TOP_thumbnail-x_6.TIF");
    EXPECT_EQ(image.UniqueFileName(base, wxS(".tif"), nullptr), wxS("/p/My Pano_top_thumbnail-x_7.tif"));
    // Gives the name up again so that it cannot affect the numbers below.
    other.m_FileName.clear();

    // A stored value that is not a number counts as none, and numbering restarts at 1.
    doc.m_FileNames[wxS("top thumbnail x")] = wxS("many");
    EXPECT_EQ(image.UniqueFileName(base, wxS(".tif"), nullptr), wxS("/p/My Pano_top_thumbnail-x_1.tif"));

    // In a folder project the project path is itself the folder: the name goes inside it and drops
    // the project's own name.
    doc.m_FolderProject = true;
    // A map passed by the caller replaces the document's for both reading and storing. It is
    // empty, so the number is 1 although the document has already used 1.
    MapStringToString own;
    EXPECT_EQ(image.UniqueFileName(wxS("/p/My Pano.ocp"), wxS("$.bmp$"), &own),
              wxS("/p/My Pano.ocp/top_thumbnail-x_1$.bmp$"));
    EXPECT_EQ(own[wxS("top thumbnail x")], wxS("1"));
    // Without a project path there is nothing to build on, and the result is empty.
    EXPECT_EQ(image.UniqueFileName(wxString(), wxS(".tif"), nullptr), wxS(""));
}

// Covers an empty file, one of several megabytes, a missing source and a write that fails midway.
TEST(CopyFile, CopiesWholeFilesAndLeavesNothingOnFailure)
{
    const std::string dir = octest::MakeTempDir("copy");
    octest::WriteFile(dir + "/empty", "");
    EXPECT_TRUE(ocImage::CopyFile(wxString(dir + "/empty"), wxString(dir + "/empty2")));
    EXPECT_EQ(octest::ReadFile(dir + "/empty2"), "");

    // The 17 extra bytes keep the size off any round block size, so a short last block has to be
    // copied too.
    std::string big(3 * 1048576 + 17, '\0');
    // The shift term changes the pattern every 4096 bytes: byte 0 is 0 and byte 4096 is 1, so data
    // displaced by 4 KiB does not compare equal.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31 + (i >> 12));
    octest::WriteFile(dir + "/big", big);
    EXPECT_TRUE(ocImage::CopyFile(wxString(dir + "/big"), wxString(dir + "/big2")));
    EXPECT_EQ(octest::ReadFile(dir + "/big2"), big);

    EXPECT_FALSE(ocImage::CopyFile(wxString(dir + "/missing"), wxString(dir + "/m2")));
    // The destination must not be created when the source cannot be opened.
    EXPECT_FALSE(wxFileExists(dir + "/m2"));

    // A copy that runs out of room keeps the file that was there.
    octest::WriteFile(dir + "/kept", "kept");
    bool copied;
    {
        // The limit is about a third of the source, so the copy starts and then fails. The block
        // ends the limit before the results are read.
        FileSizeLimit limit(1048576);
        copied = ocImage::CopyFile(wxString(dir + "/big"), wxString(dir + "/kept"));
    }
    EXPECT_FALSE(copied);
    EXPECT_EQ(octest::ReadFile(dir + "/kept"), "kept");
    // The five are empty, empty2, big, big2 and kept; a sixth would be a partial or temporary file
    // left by the failed copy.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 5);
}
