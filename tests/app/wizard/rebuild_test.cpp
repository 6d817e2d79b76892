// Building again from the create page after going back from a built panorama: a stitch that does
// not finish leaves the project as it was, and one that finishes takes the built panorama's place.
#include "wizard_fixture.h"

#include "wizard/ocWizKind.h"
#include "wizard/ocWizSave.h"

#include "document/ocPanoramaImage.h"
#include "support/image_bytes.h"

#include <algorithm>
#include <vector>

namespace
{
// What the user has of the project: the photographs and the results in their strips, in order,
// the current image, the built panorama with its lens and settings, the pixels of every result,
// and the project's lens values (the camera properties).
struct ProjectSeen
{
    ProjectSeen(ocFrame* frame, ocPanoramaDoc* doc)
        : imported(doc->m_ImportedImages.begin(), doc->m_ImportedImages.end()),
          results(doc->m_ResultImages.begin(), doc->m_ResultImages.end()),
          current(frame->GetCurrentImage()),
          built(doc->m_BuiltPanorama),
          lens{doc->m_FocalLength, doc->m_BarrelAmount, doc->m_FalloffAmount, doc->m_FalloffSize}
    {
        if (built)
        {
            rendered = built->m_Rendered;
            connectEnds = built->GetConnectEnds();
            wrappers = built->m_Sources.GetCount();
            focalLength = built->m_FocalLength;
            settings = built->m_WizSettings;
        }
        for (ocImage* result : results)
            pixels.push_back(octest::WholeImage(result));
    }

    const std::vector<unsigned char>& PixelsOf(ocImage* result) const
    {
        return pixels.at(std::find(results.begin(), results.end(), result) - results.begin());
    }

    std::vector<ocImage*> imported, results;
    ocImage* current;
    ocPanoramaImage* built;
    std::vector<double> lens;
    bool rendered = false, connectEnds = false;
    size_t wrappers = 0;
    double focalLength = 0;
    ocWizSettings settings;
    std::vector<std::vector<unsigned char>> pixels;
};

void ExpectSame(const ProjectSeen& before, const ProjectSeen& after)
{
    EXPECT_EQ(after.imported, before.imported);
    ASSERT_EQ(after.results, before.results);
    EXPECT_EQ(after.current, before.current);
    ASSERT_EQ(after.built, before.built);
    EXPECT_EQ(after.lens, before.lens);
    EXPECT_EQ(after.rendered, before.rendered);
    EXPECT_EQ(after.connectEnds, before.connectEnds);
    EXPECT_EQ(after.wrappers, before.wrappers);
    EXPECT_EQ(after.focalLength, before.focalLength);
    EXPECT_FALSE(after.settings.NeedSharpen(before.settings));
    EXPECT_FALSE(before.settings.NeedSharpen(after.settings));
    for (size_t i = 0; i < before.results.size(); ++i)
        EXPECT_EQ(octest::Differing(after.pixels[i], before.pixels[i]), 0u) << before.results[i]->m_Type;
}
}  // namespace

// Back from the partial panorama of the hill photographs the user asks for 360 degrees again,
// which they cannot make, first as it was and then on a cylinder: each rebuild asks, and No (also
// the question closed without an answer) leaves the project as it was, however often it is asked:
// the built panorama with its pixels and settings, its results, the current image and the camera
// properties, with the wizard on the create page. Yes then stitches the partial panorama anew in
// the built one's place, on the projection asked for.
TEST_F(WizardTest, NoToARebuildThatCannotCloseLeavesTheProjectAsItWas)
{
    ASSERT_TRUE(WalkToCreatePage(false));
    BuildForTheInternet(900);
    ASSERT_EQ(ActiveId(), ocWiz::SavePage);
    ocPanoramaImage* built = doc->m_BuiltPanorama;
    ASSERT_NE(built, nullptr);

    CircleQuestion question(photos[0]);
    for (const Projection projection : {ProjectionSpherical, ProjectionCylindrical})
    {
        SCOPED_TRACE(projection);
        Press(wxID_BACKWARD);
        ASSERT_EQ(ActiveId(), ocWiz::FinishPage);
        Press(wxID_BACKWARD);
        ASSERT_EQ(ActiveId(), ocWiz::KindPage);
        ocWizKind* kind = Frame()->m_WizKind;
        kind->m_Panorama360 = true;
        kind->m_Projection = projection;
        kind->TransferDataToWindow();
        Press(wxID_FORWARD);
        ASSERT_EQ(ActiveId(), ocWiz::FinishPage);
        const ProjectSeen before(Frame(), doc);

        for (int refusal : {wxID_NO, wxID_CANCEL})
        {
            SCOPED_TRACE(refusal);
            question.answer = refusal;
            const int asked = question.asked;
            BuildForTheInternet(900);
            octest::Idle();
            EXPECT_EQ(question.asked, asked + 1);
            EXPECT_EQ(ActiveId(), ocWiz::FinishPage);
            ExpectSame(before, ProjectSeen(Frame(), doc));
        }

        question.answer = wxID_YES;
        BuildForTheInternet(900);
        ASSERT_EQ(ActiveId(), ocWiz::SavePage);
        ASSERT_EQ(doc->m_BuiltPanorama, built);
        EXPECT_TRUE(built->m_Rendered);
        EXPECT_FALSE(built->GetConnectEnds());
        EXPECT_EQ(built->m_Sources.GetCount(), photos.size());
        EXPECT_EQ(built->m_Projection, projection);
        EXPECT_EQ(std::vector<ocImage*>(doc->m_ResultImages.begin(), doc->m_ResultImages.end()), before.results);
        EXPECT_EQ(Frame()->GetCurrentImage(), Frame()->m_WizSave->m_FinalImage);
        if (projection != before.settings.m_Projection)
        {
            EXPECT_NE(octest::Differing(octest::WholeImage(built), before.PixelsOf(built)), 0u);
        }
    }
}
