// The stitching-points page on the three hill photographs: its place in the wizard's route, the
// pair list, solving stitching points that a known camera sees (the camera comes back), what Next
// and Back do, when enough pairs count as solved, and the advice after an unsolvable edit.
#include "wizard_fixture.h"

#include "document/solver_support.h"

#include "frame/ocFrame.h"
#include "views/ocDualWindow.h"
#include "views/ocFieldBox.h"
#include "wizard/ocWizCamera.h"
#include "wizard/ocWizKind.h"
#include "wizard/ocWizMethod.h"
#include "wizard/ocWizStitch.h"
#include "wizard/ocWizardQ.h"

#include "align/ocAlignableImage.h"
#include "decorations/ocStitchDecoration.h"
#include "document/ocPanoramaImage.h"
#include "services/ocApp.h"

#include <functional>
#include <random>
#include <utility>

namespace
{
// One dialog the page showed: its tip id (empty for a message box), its text and whether it asked
// Yes or No.
struct Shown
{
    wxString id;
    wxString text;
    bool question;
};

// Shows every message and tip interactively, records it and answers it.
class Dialogs
{
public:
    explicit Dialogs(std::function<int(const Shown&)> answer = nullptr)
        : m_wasInteractive(app->IsInteractive()),
          m_hook([this, answer](wxDialog* dialog) {
              Shown shown{wxString(), wxString(), false};
              if (ocTip* tip = dynamic_cast<ocTip*>(dialog))
              {
                  shown.id = tip->m_tipId;
                  for (size_t i = 0; i < tip->m_items->GetCount(); ++i)
                      shown.text += tip->m_items->Item(i).m_text + "\n";
                  shown.question = (tip->m_style & wxYES_NO) == wxYES_NO;
              }
              else if (dynamic_cast<ocWizardQ*>(dialog))
                  shown.id = "question";
              seen.push_back(shown);
              if (answer)
                  return answer(shown);
              return static_cast<int>(shown.question ? wxID_NO : wxID_OK);
          })
    {
        app->SetInteractive(true);
    }
    ~Dialogs() { app->SetInteractive(m_wasInteractive); }

    std::vector<Shown> seen;

private:
    bool m_wasInteractive;
    octest::AnswerDialogs m_hook;
};

const wxString kTipPrefix = "wizard quick tip/";
}  // namespace

class StitchPageTest : public WizardTest
{
protected:
    ocWizStitch* Page() const { return Frame()->m_WizStitch; }
    ocPanoramaImage* Panorama() const { return doc->m_WizardPanorama; }

    // The wizard started, the method, the camera's confidence and a ring or a row chosen, and the working
    // panorama made from the three photographs.
    void Prepare(int method, Confidence confidence = ConfidenceGuess, bool ring = false)
    {
        Start();
        Frame()->m_WizKind->m_Panorama360 = ring;
        Frame()->m_WizMethod->m_Method = method;
        Frame()->m_WizCamera->m_Confidence = confidence;
        ASSERT_TRUE(Frame()->WizardCreatePanoramaImage(nullptr));
    }

    void Activate()
    {
        Frame()->m_WizardStep = Frame()->m_WizMethod->m_Method == StitchManualDocument ? 4 : 6;
        Wizard()->SetActivePage(Page());
    }

    std::vector<ocAlignableImage*> Wrappers() const
    {
        std::vector<ocAlignableImage*> list;
        for (ocImage* image : *Panorama()->GetSourceImages())
            list.push_back(dynamic_cast<ocAlignableImage*>(image));
        return list;
    }

    // Stitching points on pair `pair` at the given source positions, with ids 1 to 9, A to Z.
    void AddPoints(int pair, const std::vector<Vector2>& thisSpots, const std::vector<Vector2>& thatSpots)
    {
        std::vector<ocAlignableImage*> w = Wrappers();
        for (size_t k = 0; k < thisSpots.size(); ++k)
        {
            auto* point = new ocStitchDecoration(w[pair], w[pair + 1]);
            point->SetId(static_cast<unsigned char>(k < 9 ? '1' + k : 'A' + k - 9));
            point->SetThisSpotSource(thisSpots[k]);
            point->SetThatSpotSource(thatSpots[k]);
            w[pair]->AddTailDecoration(point);
        }
    }

    // The points that a camera of the given pixel focal length, pitch and roll sees on each
    // neighbouring pair of the photographs, taken `step` degrees apart.
    void AddCameraPoints(const solvertest::Camera& camera, double step, int count)
    {
        for (int pair = 0; pair + 1 < static_cast<int>(Wrappers().size()); ++pair)
        {
            solvertest::Camera left = camera, right = camera;
            right.heading = step;
            solvertest::TableSolver table;
            solvertest::MakePoints(left, right, count, 0.0, table, 5 + pair);
            ASSERT_EQ(static_cast<int>(table.thisSpots.size()), count);
            AddPoints(pair, table.thisSpots, table.thatSpots);
        }
    }

    // Nine points that no camera explains.
    void AddUnrelatedPoints(int pair)
    {
        std::mt19937 random(3);
        std::uniform_real_distribution<double> x(-180, 180), y(-130, 130);
        std::vector<Vector2> a, b;
        for (int k = 0; k < 9; ++k)
        {
            a.emplace_back(x(random), y(random));
            b.emplace_back(x(random), y(random));
        }
        AddPoints(pair, a, b);
    }

    // The rows' texts, joined by commas.
    wxString Rows(ocFieldBox* list) const
    {
        wxArrayString rows;
        for (unsigned int i = 0; i < list->GetCount(); ++i)
            rows.Add(list->GetString(i));
        return wxJoin(rows, ',');
    }

    // Millimetres of the camera page for a focal length in the photographs' pixels.
    double Millimetres(double pixels) const
    {
        return pixels / ocCameraSolver::AppliedPixelFocalLength(Wrappers().back(), 1.0);
    }
};

TEST_F(StitchPageTest, FollowsTheKindPageForManualPhotosAndListsThePairs)
{
    Prepare(StitchManual);
    Frame()->m_WizardStep = 5;
    Wizard()->SetActivePage(Frame()->m_WizKind);
    Press(5106);
    ASSERT_EQ(ActiveId(), ocWiz::StitchPage);
    EXPECT_EQ(Caption(), "6/9 - Place stitching points ");
    EXPECT_EQ(doc->m_WizardStep, 11800);
    EXPECT_TRUE(Enabled(5106));
    EXPECT_EQ(Rows(Page()->m_ImagePairs), "1::2,2::3");
    EXPECT_EQ(Page()->m_ImagePairs->GetSelection(), 0);
    EXPECT_FALSE(Page()->m_RotateAll);

    // The pair view opens on the first pair once the frame has delivered its posted switch.
    octest::Idle();
    EXPECT_EQ(Frame()->m_Mode, PanoramaModeOverlap);
    ocDualWindow* view = wxDynamicCast(Frame()->GetPanoramaWindow(), ocDualWindow);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Page()->CurrentImagePair(), 0);

    // A change of layout keeps the rows and the selection.
    Dock(4);
    Dock(0);
    EXPECT_EQ(Rows(Page()->m_ImagePairs), "1::2,2::3");
    EXPECT_EQ(Page()->m_ImagePairs->GetSelection(), 0);

    // Back asks first with two pairs; the wizard step goes back to the kind page in the
    // thumbnail view.
    Dialogs dialogs([](const Shown& shown) { return shown.id == "question" ? ocWizardQ::RightId : wxID_OK; });
    Press(5107);
    ASSERT_EQ(dialogs.seen.size(), 1u);
    EXPECT_EQ(ActiveId(), ocWiz::KindPage);
    EXPECT_EQ(Frame()->m_Mode, PanoramaModeThumbnails);
}

TEST_F(StitchPageTest, BackFromDocumentStitchingGoesToTheQualityPage)
{
    Prepare(StitchManualDocument);
    Activate();
    EXPECT_EQ(Caption(), "4/7 - Place stitching points ");
    // The rotate-all box has no meaning for documents.
    wxUpdateUIEvent update(ocWizStitch::RotateAllId);
    update.SetEventObject(Page()->FindWindow(ocWizStitch::RotateAllId));
    Page()->GetEventHandler()->ProcessEvent(update);
    EXPECT_FALSE(update.GetEnabled());
    Dialogs dialogs([](const Shown&) { return ocWizardQ::RightId; });
    Press(5107);
    EXPECT_EQ(ActiveId(), ocWiz::QualityPage);
}

TEST_F(StitchPageTest, SolvingPointsOfAKnownCameraGivesItsFocalLengthAndTilt)
{
    Prepare(StitchSemiAutomatic);
    const solvertest::Camera camera{450, 0.0, 4.0, -2.0, 0, 400, 300};
    Frame()->m_WizCamera->m_FocalLength = Millimetres(450) * 0.9;
    AddCameraPoints(camera, 20, 12);
    Activate();
    EXPECT_TRUE(Page()->m_RotateAll);

    EXPECT_NEAR(Panorama()->m_FocalLength, 450, 4.5);
    EXPECT_NEAR(Frame()->m_WizCamera->m_FocalLength, Millimetres(450), Millimetres(450) * 0.01);
    EXPECT_DOUBLE_EQ(Frame()->m_WizCamera->m_FocalLength, doc->m_FocalLength);
    for (ocAlignableImage* wrapper : Wrappers())
    {
        EXPECT_NEAR(wrapper->m_Pitch, 4.0, 0.3);
        EXPECT_NEAR(wrapper->m_Roll, -2.0, 0.3);
    }
    ocFieldBox* pairs = Page()->m_ImagePairs;
    for (int row = 0; row < 2; ++row)
    {
        EXPECT_EQ(pairs->GetFieldString(row, 0), "12");
        EXPECT_TRUE(pairs->GetFieldBitmap(row, 1).IsOk());
        // Exact points fit the solution excellently.
        EXPECT_EQ(pairs->GetFieldDot(row, 2), wxColour(0, 224, 0));
    }
    // The point list shows pair 1::2: ids 1 to 9, then letters; both ends placed.
    ocFieldBox* points = Page()->m_Markers;
    ASSERT_EQ(points->GetCount(), 12u);
    EXPECT_EQ(points->GetString(0), "1");
    EXPECT_EQ(points->GetString(11), "C");
    EXPECT_TRUE(points->GetFieldBitmap(0, 0).IsOk());
    EXPECT_TRUE(points->GetFieldBitmap(0, 1).IsOk());
    EXPECT_EQ(points->GetFieldDot(0, 2), wxColour(0, 224, 0));

    // A "stitch next behavior" of pairs only steps through the pairs, wrapping, never leaving.
    Page()->WriteProfileString("stitch next behavior", wxString('i', 16));
    Press(5106);
    EXPECT_EQ(Page()->m_ImagePairs->GetSelection(), 1);
    Press(5106);
    EXPECT_EQ(Page()->m_ImagePairs->GetSelection(), 0);
    EXPECT_EQ(ActiveId(), ocWiz::StitchPage);

    // With one pair solved semi-automatic stitching may go on, without a word.
    Page()->WriteProfileString("stitch next behavior", wxString('w', 16));
    Dialogs dialogs;
    Press(5106);
    EXPECT_TRUE(dialogs.seen.empty());
    EXPECT_EQ(ActiveId(), Frame()->m_WizPreview ? ocWiz::PreviewPage : ocWiz::FinishPage);
}

TEST_F(StitchPageTest, EnoughSolvedPairsDependOnTheMethod)
{
    struct Case
    {
        int method;
        bool solved[2];
        int answer;      // to a Yes/No question
        bool result;
        int dialogs;     // shown
        bool question;   // the one shown asks
        const char* says;
    };
    const Case cases[] = {
        {StitchSemiAutomatic, {false, true}, wxID_NO, true, 0, false, ""},
        {StitchSemiAutomatic, {false, false}, wxID_NO, false, 1, false, "semi-automatic photo stitch"},
        {StitchManual, {true, true}, wxID_NO, true, 0, false, ""},
        {StitchManual, {false, false}, wxID_YES, false, 1, false, "manual photo stitch"},
        {StitchManual, {true, false}, wxID_NO, false, 1, true, "Advance to the next Wizard step"},
        {StitchManual, {true, false}, wxID_YES, true, 1, true, "manual photo stitch"},
        {StitchManualDocument, {false, false}, wxID_YES, true, 1, true, "manual document stitch"},
    };
    Prepare(StitchManual);
    Activate();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " solved " << c.solved[0] << c.solved[1]);
        Frame()->m_WizMethod->m_Method = c.method;
        std::vector<ocAlignableImage*> w = Wrappers();
        w[0]->m_SimplexSolved = c.solved[0];
        w[1]->m_SimplexSolved = c.solved[1];
        Dialogs dialogs([&c](const Shown& shown) { return shown.question ? c.answer : wxID_OK; });
        EXPECT_EQ(Page()->IsFullySolved(true), c.result);
        ASSERT_EQ(static_cast<int>(dialogs.seen.size()), c.dialogs);
        if (c.dialogs)
        {
            EXPECT_EQ(dialogs.seen[0].question, c.question);
            EXPECT_TRUE(dialogs.seen[0].text.Contains(c.says)) << dialogs.seen[0].text;
        }
    }
}

TEST_F(StitchPageTest, MatchQualityDotsChangeAtTheirBounds)
{
    const std::pair<double, wxColour> cases[] = {
        {1.01, wxColour(255, 0, 0)},   {1.0, wxColour(255, 224, 0)},  {0.51, wxColour(255, 224, 0)},
        {0.5, wxColour(139, 174, 214)}, {0.1, wxColour(0, 224, 0)},   {0.0, wxColour(0, 224, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ocWizStitch::DotColour(c.first), c.second) << c.first;
}

TEST_F(StitchPageTest, AnUnsolvableEditOffersEachAdviceOnceAndThenTheZoomTip)
{
    Prepare(StitchSemiAutomatic);
    AddUnrelatedPoints(0);
    Activate();
    octest::Idle();
    ocDualWindow* view = wxDynamicCast(Frame()->GetPanoramaWindow(), ocDualWindow);
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(Wrappers()[0]->m_SimplexSolved);
    ocStitchDecoration* point = view->FindStitchDecoration(view->m_LeftPane, '1');
    ASSERT_NE(point, nullptr);

    // Every advice is declined: the focal length, manual stitching, then the review notice.
    Dialogs dialogs;
    Page()->DecorationChanged(point);
    std::vector<wxString> ids;
    for (const Shown& shown : dialogs.seen)
        ids.push_back(shown.id);
    const std::vector<wxString> expected = {
        kTipPrefix + "Suggest auto-detect focal length in Place stitching points",
        kTipPrefix + "Suggest manual stitching in Place stitching points",
        kTipPrefix + "Suggest reviewing points in Place stitching points for photo stitch",
        kTipPrefix + "momentary zoom",
    };
    EXPECT_EQ(ids, expected);
    EXPECT_TRUE(dialogs.seen[2].text.Contains("between 5 and 9 stitching points"));
    EXPECT_FALSE(dialogs.seen[2].question);
    EXPECT_EQ(Frame()->m_WizMethod->m_Method, StitchSemiAutomatic);
    EXPECT_TRUE(doc->m_ImagesChanged);

    // Nothing more in this activation.
    Page()->DecorationChanged(view->FindStitchDecoration(view->m_LeftPane, '1'));
    EXPECT_EQ(dialogs.seen.size(), expected.size());
}

TEST_F(StitchPageTest, AcceptingManualStitchingChangesTheMethodEverywhere)
{
    Prepare(StitchSemiAutomatic, ConfidenceDetect);
    AddUnrelatedPoints(0);
    Activate();
    octest::Idle();
    ocDualWindow* view = wxDynamicCast(Frame()->GetPanoramaWindow(), ocDualWindow);
    ASSERT_NE(view, nullptr);

    Dialogs dialogs([](const Shown& shown) {
        return shown.id.EndsWith("Suggest manual stitching in Place stitching points") ? wxID_YES : wxID_OK;
    });
    Page()->DecorationChanged(view->FindStitchDecoration(view->m_LeftPane, '1'));
    // With automatic focal-length detection chosen already, manual stitching is the first advice.
    ASSERT_FALSE(dialogs.seen.empty());
    EXPECT_TRUE(dialogs.seen[0].id.EndsWith("Suggest manual stitching in Place stitching points"));
    EXPECT_TRUE(dialogs.seen[0].question);
    EXPECT_EQ(Frame()->m_WizMethod->m_Method, StitchManual);
    EXPECT_EQ(Panorama()->m_StitchingMethod, StitchManual);
    EXPECT_TRUE(Panorama()->m_WizSettings.m_MethodSet);
    EXPECT_EQ(Panorama()->m_WizSettings.m_StitchingMethod, StitchManual);
    EXPECT_FALSE(Page()->m_RotateAll);
    // The edited points went back into the pair's first image.
    int points = 0;
    for (ocDecoration* decoration : *Wrappers()[0]->GetDecorations())
        points += dynamic_cast<ocStitchDecoration*>(decoration) ? 1 : 0;
    EXPECT_EQ(points, 9);
    EXPECT_EQ(Wrappers()[0]->m_DefinedMarkers, 9);
}
