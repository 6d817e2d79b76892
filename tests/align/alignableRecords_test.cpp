// The wrappers' own project records: the full-filter grid and the flat-source spans as files lay
// them out, and a reopened project whose warped image answers its spans and keeps its saved pixels
// without warping again.
#include "align/align_support.h"
#include "document/project_support.h"
#include "support/project_bytes.h"

#include "align/ocAlignableFlatSourceImage.h"
#include "document/ocProjectFile.h"
#include "document/ocSettingRanges.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

using projtest::W;

TEST(AlignableRecords, FlatSourceRecordWithGridAndSpansReadsInStep)
{
    ocAlignableFlatSourceImage kind;
    kind.m_Width = 20;
    kind.m_Height = 3;
    kind.m_Pitch = 2.5;
    kind.m_FocalLength = 300;
    ocAlignableImage next;
    next.m_DeltaX = 77;
    const std::string bytes = octest::Written(ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) {
        f.WriteObjectHeader(&kind);
        kind.ocAlignableImage::Serialize(f);
        f << 2 << 1 << 0;                // columns, rows, spare
        f << 0.5 << 1.5 << 2.5 << 3.5;   // the grid's two pairs, skipped
        f << 3 << 4 << 16 << 20 << 0 << 2 << 18; // three rows of spans; the middle one empty
        f.WriteObject(&next);
    });

    ocAlignableImage *first = nullptr, *second = nullptr;
    const bool usedUp = octest::Read(bytes, ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) {
        ASSERT_NO_THROW(f >> first >> second);
    });
    std::unique_ptr<ocAlignableImage> ownFirst(first), ownSecond(second);
    EXPECT_TRUE(usedUp);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_DeltaX, 77);

    auto* flat = dynamic_cast<ocAlignableFlatSourceImage*>(first);
    ASSERT_NE(flat, nullptr);
    EXPECT_TRUE(flat->Lazy());
    EXPECT_FALSE(flat->WarpStateStale());
    EXPECT_EQ(flat->GetLeftX(0), 4);
    EXPECT_EQ(flat->GetRightX(0), 16);
    EXPECT_EQ(flat->GetLeftX(1), 20);
    EXPECT_EQ(flat->GetRightX(1), 0);
    EXPECT_EQ(flat->GetRightX(2), 18);
    EXPECT_TRUE(flat->Lazy());
}

namespace
{
// A warped image of the project's first photograph, in a panorama of its own, as the stitch
// pipeline leaves one.
ocAlignableFlatSourceImage* AddWarped(projtest::Project& p)
{
    ocPanoramaImage* panorama = new ocPanoramaImage;
    panorama->SetDocument(p.doc.get());
    panorama->SetColor(&p.doc->m_ColorCorrection);
    panorama->m_Type = wxS("stitched");
    panorama->m_FilmPlane = FilmPlaneFlat;
    panorama->m_Projection = ProjectionSpherical;
    ocAlignableFlatSourceImage* warped = aligntest::Wrap<ocAlignableFlatSourceImage>(*p.doc, p.photos[0]).release();
    warped->m_ExposureTable = panorama->m_ExposureTable;
    warped->m_FocalLength = 60;
    warped->SetProjection(ProjectionSpherical);
    panorama->m_Sources.Append(warped);
    p.doc->AddImageToList(warped, &p.doc->m_AllImages);
    p.doc->AddImageToList(panorama, &p.doc->m_ResultImages);
    return warped;
}

// Saves the project and opens it again; the warped image of the reopened project.
ocAlignableFlatSourceImage* SavedAndReopened(projtest::Project& p, std::unique_ptr<ocPanoramaDoc>& back)
{
    const std::string path = p.dir + "/Warped.ocp";
    EXPECT_TRUE(p.doc->OnSaveDocument(W(path)));
    back = projtest::Open(path);
    if (!back)
        return nullptr;
    for (ocImage* image : back->m_ResultImages)
        if (auto* panorama = dynamic_cast<ocPanoramaImage*>(image))
            for (ocImage* source : panorama->m_Sources)
                if (auto* warped = dynamic_cast<ocAlignableFlatSourceImage*>(source))
                    return warped;
    return nullptr;
}
} // namespace

TEST(AlignableRecords, AReopenedWarpedImageKeepsItsSpansAndSavedPixels)
{
    projtest::Project p("spans");
    ocAlignableFlatSourceImage* warped = AddWarped(p);
    warped->m_Pitch = 6;
    warped->m_Roll = 3;
    warped->m_SaveOption = ImageOptionFile;
    const int row = projtest::Project::kHeight / 2;
    const int left = warped->GetLeftX(row), right = warped->GetRightX(row);
    ASSERT_LT(left, right);

    std::unique_ptr<ocPanoramaDoc> back;
    ocAlignableFlatSourceImage* reopened = SavedAndReopened(p, back);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->m_Source, nullptr);
    const wxString saved = reopened->m_FileName;
    EXPECT_FALSE(saved.empty());
    EXPECT_TRUE(reopened->m_Source->Lazy());

    EXPECT_EQ(reopened->GetLeftX(row), left);
    EXPECT_EQ(reopened->GetRightX(row), right);
    EXPECT_TRUE(reopened->m_Source->Lazy()) << "the photograph was not read to warp it again";
    reopened->LoadRaw(QualityNormal);
    EXPECT_FALSE(reopened->Lazy());
    EXPECT_EQ(reopened->m_FileName, saved) << "the pixels come from the saved file";
    EXPECT_TRUE(reopened->m_Source->Lazy());
}

TEST(AlignableRecords, SpansOfOlderLensValuesAreNotStored)
{
    projtest::Project p("stale");
    ocAlignableFlatSourceImage* warped = AddWarped(p);
    warped->GetLeftX(0);
    ASSERT_EQ(warped->spanRows, projtest::Project::kHeight);
    warped->m_Pitch = 8;

    std::unique_ptr<ocPanoramaDoc> back;
    ocAlignableFlatSourceImage* reopened = SavedAndReopened(p, back);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->m_Pitch, 8);
    // Spans may come back only as the present lens values warp the photograph: a save that warps
    // again stores the new ones, never those of the earlier pitch.
    const int rows = reopened->spanRows;
    ASSERT_TRUE(rows == 0 || rows == projtest::Project::kHeight) << rows;
    for (int row = 0; row < rows; ++row)
    {
        EXPECT_EQ(reopened->spanLeft[row], warped->GetLeftX(row)) << row;
        EXPECT_EQ(reopened->spanRight[row], warped->GetRightX(row)) << row;
    }
}

// Numbers no edit could leave come back where an edit could have put them: an offset of two
// thousand million pixels would size a panorama past any memory, and a tilt, a lens or an
// exposure of no number would reach every pixel. No number is none found, as in a new wrapper:
// an exposure ratio then is measured again, never taken as the end of its range.
TEST(AlignableRecords, ReadNumbersComeIntoTheirRanges)
{
    using namespace ocSettingRange;
    const ocAlignableImage fresh;
    const double reals[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, -1e300, 1e300};
    for (double real : reals)
    {
        ocAlignableImage written;
        written.m_DeltaX = 2000000000;
        written.m_DeltaY = INT_MIN;
        written.m_AlignableWidth = INT_MAX;
        written.m_Roll = written.m_Pitch = written.m_FocalLength = real;
        written.m_ExposureRatio = written.m_Exposure = written.m_ReferenceExposure = real;
        written.m_BarrelAmount = written.m_FalloffAmount = written.m_FalloffSize = real;
        written.m_BlackLevel[1] = -5;
        ocImage* read = nullptr;
        const std::string bytes =
            octest::Written(ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) { f << static_cast<ocImage*>(&written); });
        ASSERT_TRUE(octest::Read(bytes, ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) { f >> read; }));
        std::unique_ptr<ocImage> owned(read);
        auto* back = dynamic_cast<ocAlignableImage*>(read);
        ASSERT_NE(back, nullptr);
        SCOPED_TRACE(real);
        EXPECT_EQ(back->m_DeltaX, kImageOffset.high);
        EXPECT_EQ(back->m_DeltaY, kImageOffset.low);
        EXPECT_EQ(back->m_AlignableWidth, kImageSide.high);
        EXPECT_EQ(back->m_BlackLevel[1], 0);
        const struct
        {
            const char* name;
            double value;
            ocDecimalRange range;
            double fresh;
        } numbers[] = {{"roll", back->m_Roll, kTilt, fresh.m_Roll},
                       {"pitch", back->m_Pitch, kTilt, fresh.m_Pitch},
                       {"focal length", back->m_FocalLength, kLensPixels, fresh.m_FocalLength},
                       {"exposure ratio", back->m_ExposureRatio, kExposureRatio, ocAlignableImage::kUnmeasured},
                       {"exposure", back->m_Exposure, kExposure, fresh.m_Exposure},
                       {"reference exposure", back->m_ReferenceExposure, kExposure, fresh.m_ReferenceExposure},
                       {"barrel", back->m_BarrelAmount, kSolvedLens, fresh.m_BarrelAmount},
                       {"falloff", back->m_FalloffAmount, kSolvedLens, fresh.m_FalloffAmount},
                       {"falloff size", back->m_FalloffSize, kSolvedLens, fresh.m_FalloffSize}};
        for (const auto& n : numbers)
        {
            EXPECT_TRUE(n.value >= n.range.low && n.value <= n.range.high) << n.name << " " << n.value;
            if (std::isnan(real))
            {
                EXPECT_EQ(n.value, n.fresh) << n.name;
            }
        }
    }
}
