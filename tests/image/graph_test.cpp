// Dependencies between images: invalidation cascades, thumbnails, marking scans, substitution,
// forgetting files, swapping out and the resident pair of imported images.
#include "probe.h"

#include "image/ocMultiSourceImage.h"
#include "services/Cor_Path.h"
#include "support/octest.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// Links three images in a row: c takes b as its source and b takes a. Only a is flagged as not
// computed, standing for an imported image, while b and c are derived. Each test starts with
// pixels in all three, so a later Lazy() tells that the step under test dropped them.
struct Chain : ::testing::Test
{
    void SetUp() override
    {
        MakeProbeDocument(doc, true);
        a = std::make_unique<ProbeImage>(&doc, 8, 8, wxS("imported"));
        a->m_Computed = false;
        b = std::make_unique<ProbeImage>(&doc, 8, 8);
        c = std::make_unique<ProbeImage>(&doc, 8, 8);
        b->m_Source = a.get();
        c->m_Source = b.get();
        // Runs from the head down, so that each source has its pixels before the image that reads
        // from it is computed.
        for (ProbeImage* image : {a.get(), b.get(), c.get()})
            image->ComputeRaster();
    }

    // A thumbnail of the image: a plain image whose source is the one it shows.
    ocImage* AddThumbnail(ocImage* of)
    {
        ocImage* thumb = new ocImage;
        thumb->m_Document = &doc;
        // The link runs both ways. With m_Source alone this would look like any other derived
        // image; m_Thumbnail on the other side is what sets it apart from a dependent.
        thumb->m_Source = of;
        thumb->SetWidthAndHeight(4, 4);
        of->m_Thumbnail = thumb;
        return thumb;
    }

    // Declared before the images because members are destroyed in reverse order: c, b and a go
    // first, each before its source, while the document they point to still exists.
    ocPanoramaDoc doc;
    std::unique_ptr<ProbeImage> a, b, c;
};
} // namespace

TEST_F(Chain, InvalidatingTheHeadLeavesTheWholeChainLazy)
{
    // Gives b a file and a quality other than normal, so the checks below can see the cascade
    // reset both and not just find defaults.
    b->m_FileName = wxS("/nonexistent/b.tiff");
    b->m_Quality = QualityHigh;
    a->Invalidate();
    for (ProbeImage* image : {a.get(), b.get(), c.get()})
    {
        EXPECT_TRUE(image->Lazy());
        EXPECT_EQ(image->m_Raw, nullptr);
        EXPECT_TRUE(image->m_RawValid.IsEmpty());
    }
    EXPECT_TRUE(b->m_FileName.empty());
    EXPECT_EQ(b->m_Quality, QualityNormal);
    // A file the core did not create is only queued for the project's save to deal with.
    ASSERT_EQ(doc.m_ReleasedFiles.size(), 1u);
    EXPECT_EQ(doc.m_ReleasedFiles[0], wxS("/nonexistent/b.tiff"));

    // Lazy computed images compute again on access, only what is asked.
    c->bands.clear();
    c->ComputeRaw(0, 0, 8, 8, 1, 1);
    // One request for the full 8 x 8 area ends the lazy state. Index 7 * 3 = 21 in row 7 is
    // channel 0 of pixel (7, 7), the far corner of that area.
    EXPECT_FALSE(c->Lazy());
    EXPECT_EQ(c->ScanLine(7)[7 * 3], ProbeImage::Value(7, 7, 0));
}

TEST_F(Chain, BusyImageIgnoresInvalidation)
{
    b->m_Busy = true;
    // The refusal also stops the cascade: c is not busy itself, yet it keeps its pixels because b
    // never passes the invalidation on.
    b->Invalidate();
    EXPECT_FALSE(b->Lazy());
    EXPECT_FALSE(c->Lazy());
    b->m_Busy = false;
}

TEST_F(Chain, ThumbnailsOfComputedImagesGoOutOfDateOthersAreDiscarded)
{
    ocImage* thumbA = AddThumbnail(a.get());
    ocImage* thumbB = AddThumbnail(b.get());
    EXPECT_FALSE(thumbB->DoesDependOn(b.get())) << "a thumbnail is no dependent of its image";

    // One call shows both outcomes. The thumbnail of a, which is not computed, is reset to 0 x 0;
    // that of b, which is computed and reached through the cascade, keeps its size and is only
    // flagged.
    a->Invalidate();
    EXPECT_EQ(thumbA->m_Width, 0);
    EXPECT_EQ(thumbA->m_Height, 0);
    EXPECT_TRUE(thumbB->IsOutOfDate());
    EXPECT_EQ(thumbB->m_Width, 4) << "kept and still drawn until rebuilt";
    EXPECT_TRUE(thumbB->Lazy());

    // Asking for the thumbnail directly discards it even on a computed image, unlike the cascade
    // above.
    b->InvalidateThumbnail();
    EXPECT_EQ(thumbB->m_Width, 0);

    AddThumbnail(c.get());
    c->m_Thumbnail->m_Width = 4;
    c->InvalidateDependents(true);
    EXPECT_EQ(c->m_Thumbnail->m_Width, 0);
}

TEST_F(Chain, ThumbnailAloneIsNoDependent)
{
    ProbeImage lone(&doc, 4, 4);
    EXPECT_FALSE(lone.HasDependents());
    AddThumbnail(&lone);
    EXPECT_FALSE(lone.HasDependents());
    // The counter-check: c names b as its source, so a real dependent is still found.
    EXPECT_TRUE(b->HasDependents());
}

TEST_F(Chain, MarkingAndSwappingOutUnmarkedSources)
{
    // Marks are cleared for all images at once through a static call, so each scan begins by
    // wiping what earlier steps left.
    ocImage::UnmarkAll();
    // Marking is transitive and leaves out the starting image: c is reached only through b, since
    // its own source is not a.
    a->MarkDependents();
    EXPECT_FALSE(a->IsMarked());
    EXPECT_TRUE(b->IsMarked());
    EXPECT_TRUE(c->IsMarked());

    // A swap file that cannot be written leaves the image resident and without a file.
    doc.SetFilename(wxS("/nonexistent/p.ocp"));
    b->SwapOut(true);
    EXPECT_FALSE(b->Lazy());
    EXPECT_TRUE(b->m_FileName.empty());
    doc.SetFilename(wxString());

    ocImage::UnmarkAll();
    a->m_FileName = wxS("/nonexistent/a.jpg");
    // The walk goes up the sources from c, first b and then a.
    c->SwapOutUnmarkedSources();
    EXPECT_TRUE(a->Lazy()) << "a source with a file is freed";
    // b exists nowhere else: a project without a file swaps it into the user's temporary folder.
    EXPECT_TRUE(b->Lazy());
    EXPECT_TRUE(b->m_FileName.StartsWith(Cor_UserTempFolder())) << b->m_FileName;

    ocImage::UnmarkAll();
    b->Mark(true);
    a->ComputeRaster();
    // Here a is unmarked and has a file name, so it would be freed if reached. The mark on b,
    // which lies between c and a, is what protects it.
    c->SwapOutUnmarkedSources();
    EXPECT_FALSE(a->Lazy()) << "the walk stops at the first marked source";

    c->UnmarkSources();
    EXPECT_FALSE(b->IsMarked());
}

TEST_F(Chain, EmancipatedImagesKeepTheirPixelsAndLoseTheirSource)
{
    ocImage::UnmarkAll();
    c->Mark(true);
    // Made lazy first, so the source link is cut on an image whose pixels are not already at hand.
    c->MakeLazy();
    ocImage::EmancipateMarked();
    EXPECT_FALSE(c->m_Computed);
    EXPECT_EQ(c->m_Source, nullptr);
    EXPECT_EQ(c->m_SaveOption, ImageOptionFile);
    EXPECT_EQ(c->m_ArchiveOption, ImageOptionFile);
    c->Mark(false);
    // c was the only image naming b as its source, so clearing that link leaves b without
    // dependents.
    EXPECT_FALSE(b->HasDependents());
}

TEST_F(Chain, SubstitutingASourceInvalidatesOnlyWhenItWasTheSource)
{
    ProbeImage other(&doc, 8, 8);
    // Three cases in turn: a is not the source of c, so nothing happens; c offered as its own
    // source is ignored, as it would close a loop; only replacing b, the actual source,
    // invalidates.
    c->SubstituteSourceImage(a.get(), &other);
    EXPECT_FALSE(c->Lazy());
    c->SubstituteSourceImage(b.get(), c.get());
    EXPECT_FALSE(c->Lazy());
    c->SubstituteSourceImage(b.get(), &other);
    EXPECT_TRUE(c->Lazy()) << "the base keeps its source; single-source stages store the new one";
}

TEST_F(Chain, SwapOutRefusals)
{
    // With a file name already set, b can be swapped out by the plain call after the loop. Each
    // refusal inside the loop is therefore due to the one condition arranged for it.
    b->m_FileName = wxS("/nonexistent/b.bmp");
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"swap option off", [&] { doc.m_SwapOutImages = false; }},
        {"current image", [&] { doc.m_CurrentImage = b.get(); }},
        {"resident image", [&] { doc.m_ResidentImages[1] = b.get(); }},
        {"out of date", [&] { b->m_OutOfDate = true; }},
        {"swap-out under way", [&] { fSwappingOut = true; }},
    };
    for (const Case& k : cases)
    {
        k.arrange();
        b->SwapOut(true);
        EXPECT_FALSE(b->Lazy()) << k.what;
        EXPECT_NE(b->m_Raw, nullptr) << k.what;
        // Every condition is put back after each case, so that none leaks into the next.
        // fSwappingOut lives outside the fixture and would otherwise carry over into later tests.
        doc.m_SwapOutImages = true;
        doc.m_CurrentImage = doc.m_ResidentImages[1] = nullptr;
        b->m_OutOfDate = false;
        fSwappingOut = false;
    }
    b->SwapOut(true);
    EXPECT_TRUE(b->Lazy());
}

TEST_F(Chain, SwapOutOfPartialOrUntypedImages)
{
    // Takes rows 0 and 1 out of the valid area of an 8-row image, which leaves the 16-bit buffer
    // partly valid.
    c->InvalidateRaw(0, 0, 8, 2);
    c->SwapOut(false);
    EXPECT_EQ(c->m_Raw, nullptr) << "partial buffers are dropped without a write";
    // Losing m_Raw alone does not make an image lazy; c still has the raster computed in SetUp.
    EXPECT_FALSE(c->Lazy());

    b->m_Type = wxS("?");
    b->SwapOut(true);
    EXPECT_NE(b->m_Raw, nullptr);
    EXPECT_FALSE(b->Lazy());
}

// Pixels handed to an image exist nowhere else: in an 8-bit document its raster is not made yet,
// so it counts as partly valid, and a swap-out must still not drop them.
TEST(SwapOut, AnImageBuiltFromPixelsKeepsThem)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, false);
    // 4 x 3 pixels of 3 channels make 36 samples, so index 3 * 3 * 4 - 1 = 35 below is the last
    // one and shows that the buffer survived to its end.
    const std::vector<unsigned short> pixels(4 * 3 * 3, 40000);
    ocImage image(pixels.data(), 4, 3);
    image.SetDocument(&doc);
    image.m_Type = wxS("captured");
    image.SwapOut(true);
    EXPECT_FALSE(image.Lazy());
    ASSERT_NE(image.m_Raw, nullptr);
    EXPECT_EQ(image.m_Raw->m_Pixels[3 * 3 * 4 - 1], 40000);
}

TEST_F(Chain, ForgetSavedFileDeletesOnlyFilesTheCoreCreated)
{
    const std::string dir = octest::MakeTempDir("forget");
    // Both names have the same "$" form and both files exist. Only the first is registered through
    // NoteCoreFile, so that registration alone accounts for the different outcomes.
    const wxString own = wxString::FromUTF8(dir + "/p$.tiff$");
    const wxString foreign = wxString::FromUTF8(dir + "/q$.tiff$");
    octest::WriteFile(own.ToStdString(), "x");
    octest::WriteFile(foreign.ToStdString(), "x");
    ocImage::NoteCoreFile(own);

    b->m_FileName = own;
    b->m_FileInternal = true;
    b->m_FileInProjectFolder = false;
    // Besides deleting the file, this returns the name and both file flags to the state of an
    // image without a file.
    b->ForgetSavedFile();
    EXPECT_FALSE(wxFileExists(own));
    EXPECT_TRUE(b->m_FileName.empty());
    EXPECT_FALSE(b->m_FileInternal);
    EXPECT_TRUE(b->m_FileInProjectFolder);

    // A "$" name that came from anywhere else (a project file) never decides a deletion alone.
    c->m_FileName = foreign;
    c->ForgetSavedFile();
    EXPECT_TRUE(wxFileExists(foreign));
    EXPECT_EQ(doc.m_ReleasedFiles.Last(), foreign);

    // A core file that is already gone is no error.
    ocImage::NoteCoreFile(own);
    b->m_FileName = own;
    b->ForgetSavedFile();
    EXPECT_TRUE(b->m_FileName.empty());
    // The single entry is the foreign file from above; the missing core file is not queued.
    EXPECT_EQ(doc.m_ReleasedFiles.size(), 1u);
}

TEST(Resident, ThirdImportedImageSwapsOutTheOldest)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, true);
    std::unique_ptr<ProbeImage> images[3];
    for (int i = 0; i < 3; ++i)
    {
        images[i] = std::make_unique<ProbeImage>(&doc, 4, 4, wxS("imported"));
        images[i]->m_Computed = false;
        images[i]->m_FileName = wxString::Format("/nonexistent/%d.jpg", i);
        images[i]->ComputeRaw(0, 0, 4, 4, 1, 1);
    }
    ocImage *A = images[0].get(), *B = images[1].get(), *C = images[2].get();
    // Reading a line is what enters an imported image into the pair. A and B fit together; C takes
    // slot 0, B moves to slot 1 and A is swapped out.
    A->ScanLine(0);
    B->ScanLine(0);
    EXPECT_FALSE(A->Lazy());
    C->ScanLine(0);
    EXPECT_TRUE(A->Lazy());
    EXPECT_EQ(doc.m_ResidentImages[0], C);
    EXPECT_EQ(doc.m_ResidentImages[1], B);
    // Reading an image already in the pair does not move it to the front, so slot order follows
    // entry and not latest use.
    B->RasterLine(0);
    EXPECT_EQ(doc.m_ResidentImages[0], C);
    EXPECT_EQ(doc.m_ResidentImages[1], B);
    EXPECT_FALSE(B->Lazy());

    // Computed images never enter the pair.
    ProbeImage computed(&doc, 4, 4);
    computed.ScanLine(0);
    EXPECT_EQ(doc.m_ResidentImages[0], C);
}

TEST(MultiSource, TakesPartInTheGraph)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, true);
    ProbeImage a(&doc, 4, 4), b(&doc, 4, 4), c(&doc, 4, 4), d(&doc, 4, 4);
    a.m_XResolution = 300.0;
    a.m_ResolutionUnits = ResolutionPerInch;
    ListOfImages sources;
    // b is listed twice on purpose, at positions 1 and 3, to test substitution with duplicates.
    for (ocImage* image : {&a, &b, &c, &b})
        sources.Append(image);
    ocMultiSourceImage multi(&sources);
    multi.m_Document = &doc;
    multi.SetWidthAndHeight(4, 4);

    EXPECT_TRUE(multi.DoesDependOn(&a));
    EXPECT_TRUE(multi.DoesDependOn(&c));
    EXPECT_FALSE(multi.DoesDependOn(&d));
    EXPECT_TRUE(c.HasDependents());

    a.Invalidate();
    EXPECT_TRUE(multi.Lazy()) << "invalidating any source invalidates the panorama";

    // Computed again first, since the invalidation left it lazy and the two ignored substitutions
    // below could not be told from effective ones.
    multi.ComputeRaw(0, 0, 4, 4, 1, 1);
    multi.SubstituteSourceImage(&d, &a);
    EXPECT_FALSE(multi.Lazy());
    multi.SubstituteSourceImage(&b, &multi);
    EXPECT_FALSE(multi.Lazy());
    // Replaces every occurrence, turning a, b, c, b into a, d, c, d.
    multi.SubstituteSourceImage(&b, &d);
    EXPECT_TRUE(multi.Lazy());
    EXPECT_EQ(multi.m_Sources.IndexOf(&b), wxNOT_FOUND);
    EXPECT_EQ(multi.m_Sources[1], &d);
    EXPECT_EQ(multi.m_Sources[3], &d);

    // The clone has its own list but shares the source images, so they must outlive it; being
    // declared later, it is destroyed before them.
    std::unique_ptr<ocImage> clone(multi.Clone());
    ListOfImages* cloned = clone->GetSourceImages();
    ASSERT_NE(cloned, nullptr);
    ASSERT_EQ(cloned->GetCount(), 4u);
    EXPECT_EQ((*cloned)[0], &a) << "the same images, not copies";
    EXPECT_EQ(clone->m_XResolution, multi.m_XResolution);

    ocImage::UnmarkAll();
    c.Mark(true);
    for (ProbeImage* image : {&a, &c, &d})
    {
        image->m_FileName = wxS("/nonexistent/source.tif");
        image->ComputeRaw(0, 0, 4, 4, 1, 1);
    }
    multi.SwapOutUnmarkedSources();
    EXPECT_TRUE(a.Lazy());
    EXPECT_TRUE(d.Lazy());
    EXPECT_FALSE(c.Lazy()) << "marked sources are in use";
    multi.UnmarkSources();
    EXPECT_FALSE(c.IsMarked());
}
