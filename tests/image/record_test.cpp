// The image record of the project file: round trips of every field, the defaults and encodings
// of older versions, refusal of short and damaged records without leaving images behind, the
// staging of pixel files in a project save, and which files belong to a project.
#include "probe.h"
#include "support/octest.h"

#include "decorations/ocHotspot.h"
#include "decorations/ocRectDecoration.h"
#include "decorations/ocSpotDecoration.h"
#include "document/ocProjectFile.h"
#include "services/ocException.h"
#include "stages/ocResampledImage.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <pthread.h>

namespace
{
// Runs `write` on a project file over memory and returns the bytes it produced. `doc` may be null
// and `path` empty, as the writers of old records pass them.
std::string Written(int version, ocPanoramaDoc* doc, const wxString& path,
                    const std::function<void(ocProjectFile&)>& write)
{
    wxMemoryOutputStream out;
    {
        // The project file lives in a scope of its own, so that it is gone before the stream is
        // measured and anything it writes while closing is in the copy.
        ocProjectFile file(out);
        file.m_Version = version;
        file.m_Document = doc;
        file.m_FileName = path;
        write(file);
    }
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Reads one image object; null when the record was refused.
ocImage* ReadImage(const std::string& bytes, int version, ocPanoramaDoc* doc, bool* refused = nullptr)
{
    // The stream reads the caller's buffer in place, so `bytes` has to outlive the reading.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    ocProjectFile file(in);
    file.m_Version = version;
    file.m_Document = doc;
    ocImage* image = nullptr;
    try
    {
        file >> image;
        // A reader that skips a trailing field would still fill the image; only the check for the
        // end of the stream shows that record and reader agree on the length.
        EXPECT_TRUE(file.AtEnd());
    }
    catch (const ocException&)
    {
        // The flag is only ever set, so callers start it at false. It tells a refusal from a
        // record that simply holds a null reference, which gives a null image too.
        if (refused)
            *refused = true;
        return nullptr;
    }
    return image;
}

size_t LiveImages()
{
    // The list may not exist yet, which counts as no images. Tests compare two counts rather than
    // expect zero, because images of their own are alive at the time.
    return ocImage::EveryImage ? ocImage::EveryImage->GetCount() : 0;
}

// A document that saves into a project folder of its own.
struct Project
{
    explicit Project(const char* hint) : folder(octest::MakeTempDir(hint))
    {
        // True asks for a 16-bit document. A test that needs 8 bits calls MakeProbeDocument again
        // on the same document.
        MakeProbeDocument(doc, true);
        doc.m_FolderProject = true;
        doc.m_SwapOutImages = false;
        path = wxString::FromUTF8(folder) + wxS("/OCP.ocp");
    }
    wxString File(const wxString& name) const { return wxString::FromUTF8(folder) + wxS("/") + name; }

    // One save of the images as the document does it: begin, the records, end, and once the
    // project stream is in place, the completion.
    std::string Save(std::initializer_list<ocImage*> images)
    {
        // The records stay in memory and the caller gets them as bytes; they are not written to
        // `path`. Pixel files, however, do land on disk in the folder.
        const std::string bytes = Written(ocProjectFile::kCurrentVersion, &doc, path, [&](ocProjectFile& f) {
            ocImage::SerializeBegin(f);
            for (ocImage* image : images)
                f << image;
            ocImage::SerializeEnd(f);
        });
        // Has to follow SerializeEnd: afterwards the tests expect the pixel files under their
        // final names, with none left whose name ends in "$".
        ocImage::CompleteSave(&doc, path);
        return bytes;
    }

    std::string folder;
    wxString path;
    ocPanoramaDoc doc;
};

// Writes the record of the fields a version has, as a writer of that version did.
struct OldRecord
{
    // Has no default and comes first, so that `{12}` means a version 12 record with the other
    // members as they stand below.
    int version;
    // Versions 30 to 53 store a single vertical angle. The reader halves it, so 40 comes back as
    // 20 above and 20 below.
    double vertical = 40.0;
    // The line break matters: before version 40 a record has no title, and the reader makes one
    // from the notes, joining the two lines with " - ".
    wxString notes = wxS("First line\r\nSecond line");

    // Being callable lets the struct itself be passed to Written as its writer. The source
    // reference sits in the middle of the record, which is why the fields are split in two halves:
    // SourceChain puts a whole image in that place.
    void operator()(ocProjectFile& f) const
    {
        BeforeSource(f);
        f.WriteObjectReference(nullptr);
        AfterSource(f);
    }

    void BeforeSource(ocProjectFile& f) const
    {
        // Each test of the version below marks when a field entered the record. Order and width
        // have to match what the reader expects, since the fields carry no labels and one slip
        // shifts all that follow.
        const int v = version;
        if (v >= 8)
            f << 1;
        f << 120 << 80;
        if (v >= 13)
        {
            // The unit, read back as per inch, then the two resolutions. The literals choose the
            // width: up to version 26 they are floats, from 27 on doubles.
            f << 1;
            if (v <= 26)
                f << 300.0f << 150.0f;
            else
                f << 300.0 << 150.0;
        }
    }

    void AfterSource(ocProjectFile& f) const
    {
        const int v = version;
        f << wxString(wxS("warped")) << 2 << 5;
        f.WriteObjectReference(nullptr);
        if (v >= 3)
            f << 1 << 0 << 0 << 1;
        // From version 40 the title has a field of its own, so it is no longer derived from the
        // notes.
        if (v >= 40)
            f << wxString(wxS("Title"));
        if (v >= 3)
            f << notes << 500 << 350;
        if (v >= 7)
            f << 0 << 2;
        if (v >= 30)
        {
            // Projection and horizontal angle: 1 is read as cylindrical, 90.0 as m_HFov. From
            // version 54 the angles above and below the horizon are stored separately, 15 and 25
            // here, which need not be equal.
            f << 1 << 90.0;
            if (v >= 54)
                f << 15.0 << 25.0;
            else
                f << vertical;
        }
        // Two counted lists, both empty; the second exists from version 29 on.
        f.WriteCount(0);
        if (v >= 29)
            f.WriteCount(0);
        if (v >= 5)
            f << 1;
        // The rotation: ReadOld of version 12 expects 3, while version 4, which lacks the field,
        // gets 0.
        if (v >= 11)
            f << 3;
        // Stored with backslashes on purpose: the reader has to turn them into slashes, giving
        // "folder/sub/warped_1.tiff".
        f << wxString(wxS("folder\\sub\\warped_1.tiff"));
        // Says whether the file lies in the project folder. Older records lack it and are read as
        // true, so the 0 written here shows that the field is really used.
        if (v >= 39)
            f << 0;
        if (v >= 36)
            f << 1;
    }
};

// `depth` image records, each the source of the one before, as a file made to exhaust the
// reader's stack holds them.
std::string SourceChain(int depth)
{
    const OldRecord record{ocProjectFile::kFirstCurrentForm};
    // Only needed for its class, which the object header names; the field values come from
    // `record`.
    const ocImage link;
    return Written(record.version, nullptr, wxString(), [&](ocProjectFile& f) {
        // A source is written inside its image, so the front halves come first, then the null that
        // ends the innermost image, then the back halves from the inside out. Depth 2 gives
        // header, front, header, front, null, back, back. All records hold the same values, so the
        // back halves need no matching.
        for (int i = 0; i < depth; ++i)
        {
            f.WriteObjectHeader(&link);
            record.BeforeSource(f);
        }
        f.WriteObjectReference(nullptr);
        for (int i = 0; i < depth; ++i)
            record.AfterSource(f);
    });
}

// Deletes an image read with its sources, which it does not own.
void DeleteChain(ocImage* image)
{
    // The exchange moves `image` on to its source before the old one is deleted, so no freed image
    // is read. A null chain does nothing, and the loop needs no stack however long the chain is.
    while (image)
        delete std::exchange(image, image->m_Source);
}

// A quarter of the stack a thread gets by default: the program's threads have at least that.
constexpr size_t kSmallStack = 2 << 20;

// Runs `work` on a thread of its own whose stack holds `bytes`.
void RunWithStack(size_t bytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer pthreads wants, so the work
    // travels through the void pointer instead.
    auto run = [](void* w) -> void* {
        (*static_cast<const std::function<void()>*>(w))();
        return nullptr;
    };
    // Passing the address of `work` is sound because the join below keeps this call, and with it
    // the reference, alive until the thread is done. An exception must not leave `work`, as it
    // would end the process; ReadImage catches ocException itself.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

std::unique_ptr<ocImage> ReadOld(const OldRecord& record)
{
    // Serialize is called directly, so the bytes hold no object header, unlike those ReadImage
    // takes, which creates the object from its class name.
    auto image = std::make_unique<ocImage>();
    const std::string bytes = Written(record.version, nullptr, wxString(), record);
    wxMemoryInputStream in(bytes.data(), bytes.size());
    ocProjectFile file(in);
    file.m_Version = record.version;
    image->Serialize(file);
    // Catches a field that the writer above and the reader assign to different versions, even
    // where the values happen to look right.
    EXPECT_TRUE(file.AtEnd()) << record.version;
    return image;
}
} // namespace

// Turns off the check that files named in a record exist, because the tests name photographs that
// are never created. The switch is static and so shared by the whole process, hence the former
// value is put back after each test.
class ImageRecord : public testing::Test
{
protected:
    void SetUp() override { formerCheck = ocImage::EnableCheckFileExistenceDuringSerialize(false); }
    void TearDown() override { ocImage::EnableCheckFileExistenceDuringSerialize(formerCheck); }
    bool formerCheck = true;
};

TEST_F(ImageRecord, EveryFieldComesBackFromARecipeRecord)
{
    Project p("roundtrip");
    ProbeImage source(&p.doc, 120, 80, wxS("imported"));
    // Not computed, so the source keeps its file name even as a recipe, whereas the computed image
    // below comes back without one.
    source.m_Computed = false;
    source.m_FileName = p.File(wxS("photo.jpg"));
    source.m_SaveOption = ImageOptionRecipe;
    ProbeImage image(&p.doc, 120, 80, wxS("warped"));
    image.m_Source = &source;
    image.m_SaveOption = ImageOptionRecipe;
    image.m_ArchiveOption = ImageOptionFile;
    image.m_SaveCorrected = true;
    image.m_Quality = QualityHigh;
    image.m_ResolutionUnits = ResolutionPerCentimetre;
    image.m_XResolution = 118.11;
    image.m_YResolution = 59.5;
    // Number and count are set to values other than zero to show that they do not survive: both
    // are expected as 0 after reading.
    image.m_ImageNumber = 3;
    image.m_ImageCount = 7;
    image.m_NotesTitle = wxS("A title");
    // A letter outside ASCII and a line break show that neither the encoding nor the line ends
    // change on the way.
    image.m_NotesText = wxString::FromUTF8("Notes \xC3\xBC\nline two");
    image.m_NotesWidth = 640;
    image.m_NotesHeight = 480;
    image.m_Rotatable = false;
    image.m_Rotation = 2;
    image.m_Projection = ProjectionCylindrical;
    image.m_HFov = 187.5;
    image.m_VFovAbove = 31.25;
    image.m_VFovBelow = 12.5;
    image.m_OtherFileName = p.File(wxS("other.tif"));
    image.m_FileFlags = true;
    image.AddTailDecoration(new ocSpotDecoration(ocPoint(4, 5)));
    image.AddTailDecoration(new ocRectDecoration(1, 2, 30, 40));
    image.AddTailHotspot(new ocRectDecoration(5, 6, 7, 8));
    // Creates m_Thumbnail, so its save option can only be set afterwards.
    image.Thumbnail(40, 40, ThumbFitUnchanged);
    image.m_Thumbnail->m_SaveOption = ImageOptionRecipe;

    const std::string bytes = p.Save({&image});
    // A second document shows that the image is attached to the document it is read for, not to
    // the one it was saved from.
    ocPanoramaDoc other;
    ocImage* read = ReadImage(bytes, ocProjectFile::kCurrentVersion, &other);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->IsKindOf(wxCLASSINFO(ocImage)));
    EXPECT_EQ(read->m_Document, &other);
    EXPECT_EQ(read->m_Quality, QualityHigh);
    EXPECT_EQ(read->m_Width, 120);
    EXPECT_EQ(read->m_Height, 80);
    EXPECT_EQ(read->m_ResolutionUnits, ResolutionPerCentimetre);
    // Compared exactly: 118.11 has no exact binary form, so a passage through a float would
    // already alter it.
    EXPECT_EQ(read->m_XResolution, 118.11);
    EXPECT_EQ(read->m_YResolution, 59.5);
    EXPECT_EQ(read->m_Type, wxS("warped"));
    EXPECT_EQ(read->m_ImageNumber, 0);
    EXPECT_EQ(read->m_ImageCount, 0);
    EXPECT_EQ(read->m_SaveOption, ImageOptionRecipe);
    EXPECT_EQ(read->m_ArchiveOption, ImageOptionFile);
    EXPECT_TRUE(read->m_SaveCorrected);
    EXPECT_FALSE(read->m_ArchiveCorrected);
    EXPECT_EQ(read->m_NotesTitle, image.m_NotesTitle);
    EXPECT_EQ(read->m_NotesText, image.m_NotesText);
    EXPECT_EQ(read->m_NotesWidth, 640);
    EXPECT_EQ(read->m_NotesHeight, 480);
    EXPECT_FALSE(read->m_Rotatable);
    EXPECT_EQ(read->m_Rotation, 2);
    EXPECT_EQ(read->m_Projection, ProjectionCylindrical);
    EXPECT_EQ(read->m_HFov, 187.5);
    EXPECT_EQ(read->m_VFovAbove, 31.25);
    EXPECT_EQ(read->m_VFovBelow, 12.5);
    EXPECT_TRUE(read->m_Computed);
    // Computed but without pixels: the recipe is enough to make them again when they are needed.
    EXPECT_TRUE(read->Lazy());
    // A recipe: no file, to be computed again.
    EXPECT_EQ(read->m_FileName, wxString());
    EXPECT_TRUE(read->m_FileInProjectFolder);
    // Was true before the save, yet a record without a file does not bring it back.
    EXPECT_FALSE(read->m_FileFlags);
    EXPECT_EQ(read->m_OtherFileName, image.m_OtherFileName);
    ASSERT_EQ(read->m_Decorations.GetCount(), 2u);
    EXPECT_TRUE(read->m_Decorations.GetFirst()->GetData()->IsKindOf(wxCLASSINFO(ocSpotDecoration)));
    EXPECT_EQ(read->m_Decorations.GetLast()->GetData()->GetRect(), image.m_Decorations.GetLast()->GetData()->GetRect());
    ASSERT_EQ(read->m_Hotspots.GetCount(), 1u);
    // The source is recorded as the imported photograph it is, named by its file.
    ASSERT_NE(read->m_Source, nullptr);
    EXPECT_EQ(read->m_Source->m_Type, wxS("imported"));
    EXPECT_EQ(read->m_Source->m_FileName, source.m_FileName);
    ASSERT_NE(read->m_Thumbnail, nullptr);
    EXPECT_TRUE(read->m_Thumbnail->IsKindOf(wxCLASSINFO(ocImage)));
    EXPECT_EQ(read->m_Thumbnail->m_Type, wxS("warped thumbnail"));
    // The save changed nothing of the image itself.
    EXPECT_EQ(image.m_FileName, wxString());
    // The image does not own its source, so both are deleted here.
    delete read->m_Source;
    delete read;
}

// A resolution is written into every BMP, PNG and JPEG saved from the picture: one of no number or
// below zero is read as none given (a BMP would otherwise hold -300 per centimetre as 42,949,554),
// and one past any printer comes to the largest kept.
TEST_F(ImageRecord, ResolutionsNoPrinterHasComeIntoRange)
{
    Project p("resolution");
    const struct
    {
        double stored, read;
    } cases[] = {{-300, 0}, {std::nan(""), 0}, {-HUGE_VAL, 0}, {HUGE_VAL, 1000000}, {1e300, 1000000}, {118.11, 118.11}};
    for (const auto& c : cases)
    {
        ProbeImage image(&p.doc, 12, 8, wxS("warped"));
        image.m_SaveOption = ImageOptionRecipe;
        image.m_ResolutionUnits = ResolutionPerCentimetre;
        image.m_XResolution = c.stored;
        // The vertical value is the negated one, so each case tests the other sign too: -300
        // across means 300 down, and infinity across means minus infinity down.
        image.m_YResolution = -c.stored;
        ocPanoramaDoc other;
        std::unique_ptr<ocImage> read(ReadImage(p.Save({&image}), ocProjectFile::kCurrentVersion, &other));
        ASSERT_NE(read, nullptr) << c.stored;
        EXPECT_EQ(read->m_XResolution, c.read) << c.stored;
        // Also fails for a value that is no number, since each comparison with one is false; so
        // the stored NaN has to be replaced here as well.
        EXPECT_GE(read->m_YResolution, 0) << c.stored;
    }
}

TEST_F(ImageRecord, OlderVersionsGetTheirDefaults)
{
    {
        // One version below the resolution fields: the unit is none and the resolution 1.0, not
        // the 300 that version 13 stores.
        const auto v12 = ReadOld({12});
        EXPECT_EQ(v12->m_ResolutionUnits, ResolutionNone);
        EXPECT_EQ(v12->m_XResolution, 1.0);
        EXPECT_EQ(v12->m_Rotation, 3);
        EXPECT_EQ(v12->m_FileName, wxS("folder/sub/warped_1.tiff"));
        EXPECT_TRUE(v12->m_FileInProjectFolder);
        EXPECT_EQ(v12->m_Projection, ProjectionFlat);
    }
    {
        const auto v13 = ReadOld({13});
        EXPECT_EQ(v13->m_ResolutionUnits, ResolutionPerInch);
        EXPECT_EQ(v13->m_XResolution, 300.0);
        EXPECT_EQ(v13->m_YResolution, 150.0);
    }
    {
        // The last version without projection and angles, checked against version 30 just below to
        // pin the boundary from both sides.
        const auto v29 = ReadOld({29});
        EXPECT_EQ(v29->m_Projection, ProjectionFlat);
        EXPECT_EQ(v29->m_HFov, 0.0);
        EXPECT_EQ(v29->m_VFovAbove, 0.0);
    }
    {
        const auto v30 = ReadOld({30});
        EXPECT_EQ(v30->m_Projection, ProjectionCylindrical);
        EXPECT_EQ(v30->m_HFov, 90.0);
        EXPECT_EQ(v30->m_VFovAbove, 20.0);
        EXPECT_EQ(v30->m_VFovBelow, 20.0);
    }
    {
        const auto v39 = ReadOld({39});
        EXPECT_EQ(v39->m_NotesTitle, wxS("First line - Second line"));
        EXPECT_FALSE(v39->m_FileInProjectFolder);
        EXPECT_TRUE(v39->m_FileFlags);
    }
    {
        const auto v54 = ReadOld({54});
        EXPECT_EQ(v54->m_NotesTitle, wxS("Title"));
        EXPECT_EQ(v54->m_VFovAbove, 15.0);
        EXPECT_EQ(v54->m_VFovBelow, 25.0);
    }
    {
        // Version 4 predates the quality (8), the computed flag (5) and the rotation (11), but
        // already has the notes size of version 3.
        const auto v4 = ReadOld({4});
        EXPECT_EQ(v4->m_Quality, QualityNormal);
        EXPECT_FALSE(v4->m_Computed);
        EXPECT_EQ(v4->m_Rotation, 0);
        EXPECT_TRUE(v4->m_Rotatable);
        EXPECT_EQ(v4->m_NotesWidth, 500);
    }
}

TEST_F(ImageRecord, ShortOrDamagedRecordsAreRefusedAndLeaveNoImage)
{
    Project p("short");
    // Source, decoration and thumbnail are nested objects, so that some cuts fall after one or
    // more of them have been built and must be released again.
    ProbeImage source(&p.doc, 30, 20, wxS("warped"));
    source.m_SaveOption = ImageOptionRecipe;
    ProbeImage image(&p.doc, 30, 20, wxS("stitched"));
    image.m_SaveOption = ImageOptionRecipe;
    image.m_Source = &source;
    image.AddTailDecoration(new ocSpotDecoration(ocPoint(1, 1)));
    image.Thumbnail(10, 10, ThumbFitUnchanged);
    image.m_Thumbnail->m_SaveOption = ImageOptionRecipe;
    const std::string bytes = p.Save({&image});

    // Counted once the test's own images exist, so a difference can only come from a refused
    // reading.
    const size_t before = LiveImages();
    // Cuts at each length from nothing to one byte short; the full record is left out because it
    // is valid.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        bool refused = false;
        EXPECT_EQ(ReadImage(bytes.substr(0, length), ocProjectFile::kCurrentVersion, &p.doc, &refused), nullptr);
        EXPECT_TRUE(refused) << length;
        // Stops at the first leak: the count would stay too high and each later cut would fail as
        // well.
        ASSERT_EQ(LiveImages(), before) << "cut at " << length;
    }

    // A rotation that is no quarter turn, and a negative size, are damage as well.
    ocImage plain;
    plain.m_SaveOption = ImageOptionRecipe;
    plain.m_Computed = true;
    const std::string good = p.Save({&plain});
    // Counted anew because `plain` has joined the living images since.
    const size_t withPlain = LiveImages();
    struct Damage
    {
        const char* name;
        size_t offset; // from the start of the record, after the object header
        int value;
    };
    // Header: tag (4), name length (4), "ocImage" (7).
    const size_t record = 4 + 4 + 7;
    // The quality fills the first four bytes of the record and the width the next four, hence
    // offsets 0 and 4.
    for (const Damage& d : {Damage{"negative width", 4, -5}, Damage{"quality 9", 0, 9}})
    {
        // Starts from the good bytes each time, so that a record has just one damaged field. The
        // value goes in lowest byte first: -5 becomes FB FF FF FF at bytes 19 to 22, and 9 becomes
        // 09 00 00 00 at bytes 15 to 18.
        std::string bad = good;
        for (int k = 0; k < 4; ++k)
            bad[record + d.offset + k] = static_cast<char>((static_cast<unsigned>(d.value) >> (8 * k)) & 0xFF);
        bool refused = false;
        EXPECT_EQ(ReadImage(bad, ocProjectFile::kCurrentVersion, &p.doc, &refused), nullptr) << d.name;
        EXPECT_TRUE(refused) << d.name;
    }
    EXPECT_EQ(LiveImages(), withPlain);
}

TEST_F(ImageRecord, SourceChainsAreReadUpToTheDeepestNestingAndRefusedBeyond)
{
    const size_t before = LiveImages();
    const int version = ocProjectFile::kFirstCurrentForm;
    ocImage* deepest = ReadImage(SourceChain(ocProjectFile::kDeepestNesting), version, nullptr);
    ASSERT_NE(deepest, nullptr);
    int depth = 0;
    // Counts the images along the chain, which shows that none was dropped silently at the limit.
    for (const ocImage* image = deepest; image; image = image->m_Source)
        ++depth;
    EXPECT_EQ(depth, ocProjectFile::kDeepestNesting);
    DeleteChain(deepest);

    // The package of a chain 30,000 deep, which once overflowed the stack, is kept in the corpus.
    bool refused = false;
    // One level more than allowed has to be refused, and the images already built on the way down
    // must be released, as the count below checks.
    EXPECT_EQ(ReadImage(SourceChain(ocProjectFile::kDeepestNesting + 1), version, nullptr, &refused), nullptr);
    EXPECT_TRUE(refused);
    EXPECT_EQ(LiveImages(), before);
}

// The records nest no deeper than a thread's stack holds: the deepest chain a file may have is read
// on a thread with a small part of the stack every thread of the program has.
TEST_F(ImageRecord, TheDeepestNestingFitsASmallStack)
{
    // Built on the test's own thread, so that only the reading has to manage with the 2 MiB of the
    // small one.
    const std::string bytes = SourceChain(ocProjectFile::kDeepestNesting);
    ocImage* read = nullptr;
    RunWithStack(kSmallStack, [&] { read = ReadImage(bytes, ocProjectFile::kFirstCurrentForm, nullptr); });
    EXPECT_NE(read, nullptr);
    DeleteChain(read);
}

TEST_F(ImageRecord, ComputedImagesStorePixelsAsTiffOrBmpWithNoRotation)
{
    for (const bool wide : {true, false})
    {
        SCOPED_TRACE(wide ? "16-bit" : "8-bit");
        Project p(wide ? "store16" : "store8");
        // Replaces the 16-bit setup made by Project, since the depth of the document decides the
        // file format.
        MakeProbeDocument(p.doc, wide);
        ProbeImage image(&p.doc, 16, 12, wxS("stitched"));
        image.m_SaveOption = ImageOptionFile;
        // Set to a quarter turn so that the reset to 0 by the save can be seen below.
        image.m_Rotation = 1;
        image.ComputeRaster();
        // A 16-bit store needs the raw pixels as well as the raster, so the whole 16 by 12 area is
        // computed at step 1.
        if (wide)
            image.ComputeRaw(0, 0, 16, 12, 1, 1);
        p.Save({&image});
        const wxString suffix = wide ? wxS(".tiff") : wxS(".bmp");
        EXPECT_TRUE(image.m_FileName.EndsWith(suffix)) << image.m_FileName;
        EXPECT_TRUE(wxFileExists(image.m_FileName));
        EXPECT_FALSE(wxFileExists(image.m_FileName + wxS("$")));
        EXPECT_EQ(wxFileName(image.m_FileName).GetPath(), wxString::FromUTF8(p.folder));
        EXPECT_EQ(image.m_Rotation, 0);
        std::string identify;
        // An outside program reads the file, so the check does not rest on the program's own
        // reader; it also shows that width and height were not swapped.
        ASSERT_EQ(octest::Run({"identify", "-format", "%w %h", image.m_FileName.ToStdString()}, &identify), 0);
        EXPECT_EQ(identify, "16 12");
    }
}

TEST_F(ImageRecord, LazyComputedImagesStoreNothingAndRecomputeLater)
{
    Project p("lazy");
    ProbeImage image(&p.doc, 16, 12, wxS("warped"));
    image.m_SaveOption = ImageOptionFile;
    image.m_Quality = QualityHigh;
    // Leaves the image without pixels, so there is nothing to store although its option asks for a
    // file.
    image.FreeImages(true);
    const std::string bytes = p.Save({&image});
    EXPECT_EQ(image.m_FileName, wxString());
    // The save also takes the quality back from high to normal.
    EXPECT_EQ(image.m_Quality, QualityNormal);
    wxArrayString files;
    wxDir::GetAllFiles(wxString::FromUTF8(p.folder), &files);
    EXPECT_TRUE(files.IsEmpty());
}

TEST_F(ImageRecord, ImportedPhotographsAreCopiedInAndNeverRemoved)
{
    Project p("copy");
    // A folder apart from the project's, so the save has to copy the file in instead of keeping it
    // where it is.
    const std::string outside = octest::MakeTempDir("photos") + "/beach.jpg";
    ASSERT_EQ(octest::Run({"convert", "-size", "8x6", "xc:red", outside}), 0);
    const wxString photo = wxString::FromUTF8(outside);
    ocImage image;
    image.m_Document = &p.doc;
    image.m_Type = wxS("imported");
    image.m_SaveOption = ImageOptionFile;
    image.m_FileName = photo;
    image.m_Width = 8;
    image.m_Height = 6;
    p.Save({&image});
    EXPECT_TRUE(wxFileExists(photo));
    EXPECT_NE(image.m_FileName, photo);
    EXPECT_TRUE(image.m_FileName.EndsWith(wxS(".jpg")));
    EXPECT_TRUE(ocImage::FileBelongsToDoc(image.m_FileName, wxFileName(p.path).GetPath(), &p.doc));
    // Equal byte for byte: the photograph is copied, not decoded and compressed again.
    EXPECT_EQ(octest::ReadFile(image.m_FileName.ToStdString()), octest::ReadFile(outside));

    // Saving again with nothing changed moves no file: the name stays the same.
    const wxString first = image.m_FileName;
    p.Save({&image});
    EXPECT_EQ(image.m_FileName, first);
    EXPECT_TRUE(wxFileExists(first));
    EXPECT_FALSE(wxFileExists(first + wxS("$")));
}

TEST(ImageRecordFiles, WhichFilesBelongToAProject)
{
    ocPanoramaDoc folderProject;
    folderProject.m_FolderProject = true;
    ocPanoramaDoc fileProject;
    fileProject.m_FolderProject = false;
    struct Case
    {
        const char* file;
        const char* base;
        ocPanoramaDoc* doc;
        bool belongs;
    };
    // A file project owns names that start with its own name and an underscore, in its own folder:
    // "pano_imported_3.tiff" qualifies, "pano.tiff" does not. A folder project owns what lies
    // directly in its folder, whatever the name, but nothing in a subfolder. A doubled slash makes
    // no difference and an empty name belongs to none.
    const Case cases[] = {
        {"/a/b/pano_imported_3.tiff", "/a/b/pano.ocp", &fileProject, true},
        {"/a/b/pano_imported_thumbnail_2.bmp", "/a/b/pano.ocp", &fileProject, true},
        {"/a/b/other_imported_3.tiff", "/a/b/pano.ocp", &fileProject, false},
        {"/a/b/pano.tiff", "/a/b/pano.ocp", &fileProject, false},
        {"/a/b/x/pano_imported_3.tiff", "/a/b/pano.ocp", &fileProject, false},
        {"/a//b/pano_imported_3.tiff", "/a/b/pano.ocp", &fileProject, true},
        {"", "/a/b/pano.ocp", &fileProject, false},
        {"/p/Pano.ocp/imported_1.tiff", "/p/Pano.ocp", &folderProject, true},
        {"/p/Pano.ocp/sub/imported_1.tiff", "/p/Pano.ocp", &folderProject, false},
        {"/p/photo.jpg", "/p/Pano.ocp", &folderProject, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ocImage::FileBelongsToDoc(c.file, c.base, c.doc), c.belongs) << c.file << " in " << c.base;

    // The name alone does not make a file the project's: only one a save stored there is.
    ocImage photo;
    photo.m_FileName = wxS("/a/b/pano_beach_1.jpg");
    // The name fits the "pano_" pattern, so only this flag keeps the photograph from counting as
    // the project's.
    photo.m_FileInProjectFolder = false;
    EXPECT_FALSE(photo.ProjectOwnsFile(wxS("/a/b/pano.ocp"), &fileProject));
    photo.m_FileInProjectFolder = true;
    EXPECT_TRUE(photo.ProjectOwnsFile(wxS("/a/b/pano.ocp"), &fileProject));
    // The reverse case: the flag is still true but the name no longer fits, so both conditions are
    // needed.
    photo.m_FileName = wxS("/a/b/other_beach_1.jpg");
    EXPECT_FALSE(photo.ProjectOwnsFile(wxS("/a/b/pano.ocp"), &fileProject));
}
