// Sets of photographs stitched as 360 degree panoramas under the wizard's defaults: every round a
// person shoots by hand closes its circle without a question, and every set that does not go
// round is asked about, whatever overlap correlation finds between its ends; No then leaves the
// document as it was.
#include "round_support.h"

#include "dialogs/ocTip.h"
#include "services/ocApp.h"
#include "support/app/octest_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

using namespace panotest;

namespace
{
// Answers the question whether photographs that do not close a circle are stitched as a partial
// panorama with No, and every other question as a run without a user does, counting the first.
struct CircleQuestion
{
    CircleQuestion()
        : interactive(app->IsInteractive()), hook([this](wxDialog* dialog) {
              wxString text;
              if (ocTip* tip = dynamic_cast<ocTip*>(dialog))
                  for (size_t i = 0; i < tip->m_items->GetCount(); ++i)
                      text += tip->m_items->Item(i).m_text;
              if (!text.Contains("do not close a full circle"))
                  return static_cast<int>(wxID_YES);
              ++asked;
              return static_cast<int>(wxID_NO);
          })
    {
        app->SetInteractive(true);
    }
    ~CircleQuestion() { app->SetInteractive(interactive); }

    int asked = 0;
    bool interactive;
    octest::AnswerDialogs hook;
};

// What a stitch of a set as a 360 degree panorama did: whether it asked, and the panorama.
struct RoundStitch
{
    int asked;
    ocPanoramaImage* panorama;
};

RoundStitch StitchAsRing(RoundScene& scene)
{
    CircleQuestion question;
    ocPanoramaImage* panorama = scene.doc.Stitch(&scene.selection, true);
    return RoundStitch{question.asked, panorama};
}

// Runs `each` over the sets made by `make` from the seeds 1 .. count, for either film plane, and
// tells how long the table took.
template <typename Make, typename Each>
void Table(const char* name, int count, Make make, Each each)
{
    const auto start = std::chrono::steady_clock::now();
    for (int seed = 1; seed <= count; ++seed)
        for (FilmPlane plane : {FilmPlaneFlat, FilmPlaneSwing})
        {
            const Round round = make(seed, plane);
            SCOPED_TRACE(round.Describe());
            each(round);
        }
    std::printf("%s: %d sets in %.1f s\n", name, 2 * count,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
} // namespace

TEST(Rounds, EveryRoundShotByHandClosesItsCircle)
{
    Table("rounds", 12, &Round::Full, [](const Round& round) {
        RoundScene scene(round);
        const RoundStitch stitched = StitchAsRing(scene);
        EXPECT_EQ(stitched.asked, 0);
        ASSERT_TRUE(stitched.panorama);
        EXPECT_TRUE(stitched.panorama->GetConnectEnds());
        EXPECT_EQ(stitched.panorama->m_Sources.GetCount(), static_cast<size_t>(round.views + 1));
    });
}

TEST(Rounds, EverySetThatDoesNotGoRoundIsAskedAndNoLeavesTheDocumentAsItWas)
{
    auto asked = [](const Round& round) {
        RoundScene scene(round);
        scene.doc.Modify(false);
        const size_t images = scene.doc.m_AllImages.GetCount();
        const double focalLength = scene.doc.m_FocalLength;
        const RoundStitch stitched = StitchAsRing(scene);
        EXPECT_EQ(stitched.asked, 1);
        EXPECT_FALSE(stitched.panorama);
        EXPECT_EQ(scene.doc.m_AllImages.GetCount(), images);
        EXPECT_TRUE(scene.doc.m_ResultImages.IsEmpty());
        EXPECT_EQ(scene.doc.m_FocalLength, focalLength);
        EXPECT_FALSE(scene.doc.IsModified());
    };
    Table("sets of 60 to 320 degrees", 6, &Round::Short, asked);
    Table("rounds a photograph short", 6, &Round::OnePhotographShort, asked);
}
