// The stitching-points page on the three hill photographs: its place in the wizard's route, the
// pair list, solving stitching points that a known camera sees (the camera comes back), what Next
// and Back do, when enough pairs count as solved, and the advice after an unsolvable edit.
#include "wizard_fixture.h"

#include "app/views/ui_driver.h"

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

#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <cmath>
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

// The pair lists' hidden diagnostic, open to the tests.
struct Listing : ocWiz
{
    using ocWiz::SolutionListing;
};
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
        Frame()->m_WizCamera->m_AutoFocal = confidence == ConfidenceDetect;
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

    // The pair view of semi-automatic stitching over points no camera explains.
    ocDualWindow* UnsolvablePairView(Confidence confidence = ConfidenceGuess)
    {
        Prepare(StitchSemiAutomatic, confidence);
        AddUnrelatedPoints(0);
        Activate();
        octest::Idle();
        return dynamic_cast<ocDualWindow*>(Frame()->GetPanoramaWindow());
    }

    // Semi-automatic stitching of a pair edited into points no camera explains, the advice whose
    // tip id ends in `accepted` answered Yes and any other No; the dialogs the edit showed.
    std::vector<Shown> AcceptAdvice(Confidence confidence, const wxString& accepted)
    {
        ocDualWindow* view = UnsolvablePairView(confidence);
        EXPECT_NE(view, nullptr);
        if (!view)
            return {};
        Dialogs dialogs([accepted](const Shown& shown) {
            return shown.id.EndsWith(accepted) ? wxID_YES : shown.question ? wxID_NO : wxID_OK;
        });
        Page()->DecorationChanged(view->FindStitchDecoration(view->m_LeftPane, '1'));
        return dialogs.seen;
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
    ocDualWindow* view = dynamic_cast<ocDualWindow*>(Frame()->GetPanoramaWindow());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Page()->CurrentImagePair(), 0);

    // A change of layout keeps the rows and the selection.
    Dock(4);
    Dock(0);
    EXPECT_EQ(Rows(Page()->m_ImagePairs), "1::2,2::3");
    EXPECT_EQ(Page()->m_ImagePairs->GetSelection(), 0);
    // Floating, the tip text leaves out the legend, which stands beside it as controls.
    ASSERT_NE(Page()->m_TipText, nullptr);
    const wxString tip = Page()->m_TipText->GetLabel();
    EXPECT_TRUE(tip.Contains("Select") && tip.Contains("Help")) << tip;
    EXPECT_FALSE(tip.Contains("Match") || tip.Contains("Excellent")) << tip;
    wxString hint = Page()->m_ZoomHint->GetLabel();
    hint.Replace("\n", " ");
    EXPECT_TRUE(hint.Contains("500%"));
    EXPECT_FALSE(hint.Contains("%%"));
    // The keys the view zooms with on this system.
    EXPECT_TRUE(hint.Contains("Hold Ctrl+Shift")) << hint;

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
    ocDualWindow* view = UnsolvablePairView();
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
    // Percent signs are shown single, as the user reads them.
    EXPECT_TRUE(dialogs.seen[2].text.Contains("at 100% zoom")) << dialogs.seen[2].text;
    EXPECT_TRUE(dialogs.seen[3].text.Contains("momentary 500% zoom")) << dialogs.seen[3].text;
    EXPECT_TRUE(dialogs.seen[3].text.Contains("hold Ctrl+Shift while")) << dialogs.seen[3].text;
    EXPECT_FALSE(dialogs.seen[3].text.Contains("COMMAND")) << dialogs.seen[3].text;
    EXPECT_FALSE(dialogs.seen[2].question);
    EXPECT_EQ(Frame()->m_WizMethod->m_Method, StitchSemiAutomatic);
    EXPECT_TRUE(doc->m_ImagesChanged);

    // Nothing more in this activation.
    Page()->DecorationChanged(view->FindStitchDecoration(view->m_LeftPane, '1'));
    EXPECT_EQ(dialogs.seen.size(), expected.size());
}

TEST_F(StitchPageTest, TheZoomTipShowsOnceEvenWhenAnEditArrivesWhileItShows)
{
    ocDualWindow* view = UnsolvablePairView();
    ASSERT_NE(view, nullptr);
    bool nested = false;
    int zoomTips = 0;
    Dialogs dialogs([&](const Shown& shown) {
        if (shown.id == kTipPrefix + "momentary zoom")
        {
            ++zoomTips;
            // The tip's event loop delivers the next edit of a point.
            if (!nested)
            {
                nested = true;
                Page()->DecorationChanged(view->FindStitchDecoration(view->m_LeftPane, '1'));
            }
        }
        return static_cast<int>(shown.question ? wxID_NO : wxID_OK);
    });
    Page()->DecorationChanged(view->FindStitchDecoration(view->m_LeftPane, '1'));
    EXPECT_TRUE(nested);
    EXPECT_EQ(zoomTips, 1);
}

TEST_F(StitchPageTest, AcceptingManualStitchingChangesTheMethodEverywhere)
{
    const wxString advice = "Suggest manual stitching in Place stitching points";
    const std::vector<Shown> seen = AcceptAdvice(ConfidenceDetect, advice);
    // With automatic focal-length detection chosen already, manual stitching is the first advice.
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen[0].id.EndsWith(advice));
    EXPECT_TRUE(seen[0].question);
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
    // The page's next activation takes the working panorama's record from the project's.
    ASSERT_TRUE(Frame()->WizardCreatePanoramaImage(nullptr));
    EXPECT_EQ(Panorama()->m_WizSettings.m_StitchingMethod, StitchManual);
}

TEST_F(StitchPageTest, AcceptingFocalLengthDetectionTicksTheCameraPageBoxAndIsKept)
{
    const wxString advice = "Suggest auto-detect focal length in Place stitching points";
    const std::vector<Shown> seen = AcceptAdvice(ConfidenceGuess, advice);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen[0].id.EndsWith(advice));
    ocWizCamera* camera = Frame()->m_WizCamera;
    EXPECT_EQ(camera->m_Confidence, ConfidenceDetect);
    EXPECT_TRUE(camera->m_AutoFocal);
    EXPECT_EQ(Frame()->m_WizMethod->m_Method, StitchSemiAutomatic);
    // The page's next activation takes the working panorama's record from the project's.
    ASSERT_TRUE(Frame()->WizardCreatePanoramaImage(nullptr));
    EXPECT_TRUE(Panorama()->m_WizSettings.m_CameraSet);
    EXPECT_EQ(Panorama()->m_WizSettings.m_FocalLengthConfidence, ConfidenceDetect);
}

TEST_F(StitchPageTest, ARingPairsTheLastImageWithTheFirst)
{
    Prepare(StitchManual, ConfidenceGuess, true);
    Activate();
    EXPECT_EQ(Rows(Page()->m_ImagePairs), "1::2,2::3,3::1");
    // The hidden solution listing names the pairs as the list does.
    std::vector<ocAlignableImage*> firsts = Wrappers();
    firsts.pop_back();
    const wxString listing = Listing::SolutionListing(Panorama(), firsts);
    EXPECT_TRUE(listing.StartsWith("1::2  ")) << listing;
    EXPECT_TRUE(listing.Contains("\n3::1  ")) << listing;
    // The frame's previous and next commands step through the pairs, wrapping at both ends.
    Frame()->DoPrevImageOrSeam();
    EXPECT_EQ(Page()->m_ImagePairs->GetSelection(), 2);
    Frame()->DoNextImageOrSeam();
    EXPECT_EQ(Page()->m_ImagePairs->GetSelection(), 0);
    Frame()->DoNextImageOrSeam();
    EXPECT_EQ(Page()->m_ImagePairs->GetSelection(), 1);
}

// The hill pair on screen with points of a known camera, solved.
class StitchPairViewTest : public StitchPageTest
{
protected:
    void SetUp() override
    {
        StitchPageTest::SetUp();
        Prepare(StitchSemiAutomatic);
        Frame()->m_WizCamera->m_FocalLength = Millimetres(450);
        AddCameraPoints(solvertest::Camera{450, 0.0, 3.0, 1.0, 0, 400, 300}, 20, 12);
        Activate();
        octest::Idle();
        view = dynamic_cast<ocDualWindow*>(Frame()->GetPanoramaWindow());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(Wrappers()[0]->m_SimplexSolved);
    }

    // Where the point's end on the pane's image lies in the pane's window.
    Vector2 OnScreen(ocPanoramaWindow* pane, ocStitchDecoration* point)
    {
        const Vector2 p = pane == view->m_LeftPane ? point->GetThisSpotWarped() : point->GetThatSpotWarped();
        ocImage* image = pane->GetCurrentImage();
        const double k = pane->GetScale();
        const ocPoint scroll = pane->GetScroll();
        return Vector2((p.x + image->m_Width / 2.0) * k - scroll.x, (p.y + image->m_Height / 2.0) * k - scroll.y);
    }

    // The pane's view centre in image pixels.
    Vector2 ViewCentre(ocPanoramaWindow* pane)
    {
        const wxSize client = pane->GetClientSize();
        const ocPoint scroll = pane->GetScroll();
        const double k = pane->GetScale();
        return Vector2((scroll.x + client.x / 2.0) / k, (scroll.y + client.y / 2.0) / k);
    }

    ocDualWindow* view = nullptr;
};

TEST_F(StitchPairViewTest, AnEditedPointStaysOnTheScreenWhileTheSolveMovesIt)
{
    ocPanoramaWindow* pane = view->m_LeftPane;
    // A point well off the centre, where a change of lens moves it most.
    ocStitchDecoration* point = nullptr;
    for (ocDecoration* decoration : *pane->GetDecorationList())
    {
        ocStitchDecoration* candidate = dynamic_cast<ocStitchDecoration*>(decoration);
        const Vector2 w = candidate ? candidate->GetThisSpotWarped() : Vector2(0, 0);
        if (candidate && std::hypot(w.x, w.y) > 60 && std::hypot(w.x, w.y) < 120)
            point = candidate;
    }
    ASSERT_NE(point, nullptr);
    // A wrong tilt, which the solve puts right again.
    Panorama()->SetPitch(Wrappers()[0], 12.0, false, view);
    Frame()->SetZoomIndexFor(4);
    const Vector2 at = point->GetThisSpotWarped();
    pane->SetScale(4, Vector2(at.x + pane->GetCurrentImage()->m_Width / 2.0,
                              at.y + pane->GetCurrentImage()->m_Height / 2.0));
    const Vector2 before = OnScreen(pane, point);
    const Vector2 warpedBefore = point->GetThisSpotWarped();

    Dialogs dialogs;
    Page()->DecorationChanged(point);
    EXPECT_NEAR(Wrappers()[0]->m_Pitch, 3.0, 0.3);
    const Vector2 warpedAfter = point->GetThisSpotWarped();
    EXPECT_GT(std::hypot(warpedAfter.x - warpedBefore.x, warpedAfter.y - warpedBefore.y), 2.0);
    const Vector2 after = OnScreen(pane, point);
    EXPECT_NEAR(after.x, before.x, 1.5);
    EXPECT_NEAR(after.y, before.y, 1.5);
    EXPECT_EQ(pane->GetScale(), 4);
    // The solved pair gives no advice; only the zoom tip comes, once.
    ASSERT_EQ(dialogs.seen.size(), 1u);
    EXPECT_EQ(dialogs.seen[0].id, kTipPrefix + "momentary zoom");
}

TEST_F(StitchPairViewTest, DeletingACompletePointSolvesAgainAtTheSelectionChange)
{
    ocPanoramaWindow* pane = view->m_LeftPane;
    ocStitchDecoration* point = view->FindStitchDecoration(pane, '3');
    ASSERT_NE(point, nullptr);
    doc->m_ImagesChanged = false;
    point->SetSelected(true);
    pane->DeleteDecorations();

    EXPECT_EQ(view->FindStitchDecoration(view->m_RightPane, '3'), nullptr);
    EXPECT_FALSE(Page()->m_PointDeleted);
    EXPECT_TRUE(doc->m_ImagesChanged);
    ocAlignableImage* first = Wrappers()[0];
    EXPECT_EQ(first->m_DefinedMarkers, 11);
    int kept = 0;
    for (ocDecoration* decoration : *first->GetDecorations())
    {
        ocStitchDecoration* left = dynamic_cast<ocStitchDecoration*>(decoration);
        kept += left ? 1 : 0;
        EXPECT_NE(left ? left->GetId() : 0, '3');
    }
    EXPECT_EQ(kept, 11);
    EXPECT_EQ(Page()->m_Markers->GetCount(), 11u);
    EXPECT_EQ(Page()->m_Markers->FindString("3", true), wxNOT_FOUND);
    EXPECT_EQ(Page()->m_ImagePairs->GetFieldString(0, 0), "11");
}

TEST_F(StitchPairViewTest, ChoosingAPointInTheListSelectsAndCentresIt)
{
    ocFieldBox* points = Page()->m_Markers;
    const int row = points->FindString("7", true);
    ASSERT_GE(row, 0);
    Frame()->SetZoomIndexFor(4);
    view->SetScale(4);
    points->SetSelection(row);
    wxCommandEvent chosen(wxEVT_LISTBOX, ocWizStitch::MarkersId);
    chosen.SetInt(row);
    Page()->GetEventHandler()->ProcessEvent(chosen);

    for (ocPanoramaWindow* pane : {view->m_LeftPane, view->m_RightPane})
    {
        ocStitchDecoration* point = view->FindStitchDecoration(pane, '7');
        ASSERT_NE(point, nullptr);
        EXPECT_TRUE(point->GetSelected());
        EXPECT_FALSE(view->FindStitchDecoration(pane, '6')->GetSelected());
        // One point fits at any scale: the scale stays and the point comes to the centre.
        EXPECT_EQ(pane->GetScale(), 4);
        const Vector2 p = pane == view->m_LeftPane ? point->GetThisSpotWarped() : point->GetThatSpotWarped();
        ocImage* image = pane->GetCurrentImage();
        const Vector2 centre = ViewCentre(pane);
        EXPECT_NEAR(centre.x, p.x + image->m_Width / 2, 2.0);
        EXPECT_NEAR(centre.y, p.y + image->m_Height / 2, 2.0);
    }

    // Points that do not fit make the view zoom out until they do.
    for (unsigned int row = 0; row < points->GetCount(); ++row)
        points->Select(static_cast<int>(row), true);
    Page()->GetEventHandler()->ProcessEvent(chosen);
    ocPanoramaWindow* pane = view->m_LeftPane;
    EXPECT_LT(pane->GetScale(), 4);
    const wxSize client = pane->GetClientSize();
    for (ocDecoration* decoration : *pane->GetDecorationList())
    {
        ocStitchDecoration* point = dynamic_cast<ocStitchDecoration*>(decoration);
        ASSERT_TRUE(point && point->GetSelected());
        const Vector2 at = OnScreen(pane, point);
        EXPECT_TRUE(at.x >= 0 && at.x < client.x && at.y >= 0 && at.y < client.y) << at.x << " " << at.y;
    }
}

// The hill pair on screen without points, placed with the mouse as the user places them.
class StitchPointPressTest : public StitchPageTest
{
protected:
    void SetUp() override
    {
        StitchPageTest::SetUp();
        Prepare(StitchSemiAutomatic);
        Activate();
        octest::Idle();
        view = dynamic_cast<ocDualWindow*>(Frame()->GetPanoramaWindow());
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->FindStitchDecoration(view->m_LeftPane, '1'), nullptr);
    }

    // A press and release on a pixel of the pane's image; without the snap Alt is held, which
    // keeps the end where it was pressed.
    void Click(ocPanoramaWindow* pane, Vector2 pixel, bool snap)
    {
        const double k = pane->GetScale();
        const ocPoint scroll = pane->GetScroll();
        const wxPoint at(static_cast<int>(pixel.x * k) - scroll.x, static_cast<int>(pixel.y * k) - scroll.y);
        ASSERT_TRUE(wxRect(pane->GetClientSize()).Contains(at)) << at.x << " " << at.y;
        uitest::Driver mouse(pane);
        if (snap)
            mouse.Click(at);
        else
            mouse.Click(at, {WXK_ALT});
        octest::Idle();
    }

    // The ends of point `id` in a list: "L" and "R" for the first and second image's, "" when
    // neither or no such point.
    static std::string Ends(const ListOfDecorations* list, char id)
    {
        for (ocDecoration* decoration : *list)
            if (ocStitchDecoration* point = dynamic_cast<ocStitchDecoration*>(decoration))
                if (point->GetId() == id)
                    return std::string(point->IsThisSpotDefined() ? "L" : "") +
                           (point->IsThatSpotDefined() ? "R" : "");
        return "";
    }

    // The ends the page's point list ticks for `id`.
    std::string Ticked(char id)
    {
        const int row = Page()->m_Markers->FindString(wxString(id), true);
        if (row < 0)
            return "";
        return std::string(Page()->m_Markers->GetFieldBitmap(row, 0).IsOk() ? "L" : "") +
               (Page()->m_Markers->GetFieldBitmap(row, 1).IsOk() ? "R" : "");
    }

    // Another pair chosen in the page's list, and the first one again.
    void LeaveAndReturn()
    {
        for (int pair : {1, 0})
        {
            Page()->m_ImagePairs->SetSelection(pair);
            wxCommandEvent chosen(wxEVT_LISTBOX, ocWizStitch::ImagePairsId);
            chosen.SetInt(pair);
            Page()->GetEventHandler()->ProcessEvent(chosen);
            octest::Idle();
        }
    }

    ocDualWindow* view = nullptr;
};

// Both ends of a point placed with the mouse stay, whichever pane is pressed first, with the snap
// or without: both panes and the point list show them, and the pair keeps them when the user
// goes to another pair and back. Two presses in one pane start two points; the other pane's press
// completes the first.
TEST_F(StitchPointPressTest, BothEndsOfAPointPlacedWithTheMouseAreKept)
{
    // Hill pixels of the same spot in the two photographs.
    const Vector2 left(320, 120), right(170, 142), secondLeft(250, 170);
    const struct
    {
        const char* name;
        bool leftFirst, onePane, snap;
    } cases[] = {{"left pane first", true, false, true},
                 {"right pane first", false, false, true},
                 {"left pane first, no snap", true, false, false},
                 {"right pane first, no snap", false, false, false},
                 {"two presses in the left pane first", true, true, true}};
    Dialogs dialogs;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts on a pair without points.
        for (ocDecoration* decoration : *view->m_LeftPane->GetDecorationList())
            decoration->SetSelected(true);
        view->m_LeftPane->DeleteDecorations();
        octest::Idle();
        ASSERT_EQ(Ends(view->m_RightPane->GetDecorationList(), '1'), "");
        // The first press of a case is no second half of a double-click of the case before.
        wxMilliSleep(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) + 100);

        if (c.leftFirst)
        {
            Click(view->m_LeftPane, left, c.snap);
            if (c.onePane)
                Click(view->m_LeftPane, secondLeft, c.snap);
            Click(view->m_RightPane, right, c.snap);
        }
        else
        {
            Click(view->m_RightPane, right, c.snap);

            Click(view->m_LeftPane, left, c.snap);
        }
        EXPECT_EQ(Ends(view->m_LeftPane->GetDecorationList(), '1'), "LR");
        EXPECT_EQ(Ends(view->m_RightPane->GetDecorationList(), '1'), "LR");
        EXPECT_EQ(Ticked('1'), "LR");
        if (c.onePane)
        {
            EXPECT_EQ(Ticked('2'), "L");
        }

        LeaveAndReturn();
        EXPECT_EQ(Ends(Wrappers()[0]->GetDecorations(), '1'), "LR");
        EXPECT_EQ(Ends(view->m_LeftPane->GetDecorationList(), '1'), "LR");
        EXPECT_EQ(Ticked('1'), "LR");
    }
}

TEST_F(StitchPageTest, TheRotateAllBoxSwitchesBetweenSemiAutomaticAndManualAfterConfirmation)
{
    Prepare(StitchSemiAutomatic);
    Activate();
    wxCheckBox* box = dynamic_cast<wxCheckBox*>(Page()->FindWindow(ocWizStitch::RotateAllId));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->GetValue());
    auto click = [&](bool ticked) {
        box->SetValue(ticked);
        wxCommandEvent event(wxEVT_CHECKBOX, ocWizStitch::RotateAllId);
        event.SetInt(ticked);
        event.SetEventObject(box);
        Page()->GetEventHandler()->ProcessEvent(event);
    };
    {
        // Cancel keeps the method and puts the tick back.
        Dialogs dialogs([](const Shown&) { return wxID_CANCEL; });
        click(false);
        ASSERT_EQ(dialogs.seen.size(), 1u);
        EXPECT_TRUE(dialogs.seen[0].text.Contains("manual photo stitching"));
        EXPECT_EQ(Frame()->m_WizMethod->m_Method, StitchSemiAutomatic);
        EXPECT_TRUE(box->GetValue());
    }
    doc->m_ImagesChanged = false;
    Dialogs dialogs;
    click(false);
    EXPECT_EQ(Frame()->m_WizMethod->m_Method, StitchManual);
    EXPECT_EQ(Panorama()->m_StitchingMethod, StitchManual);
    EXPECT_TRUE(Panorama()->m_WizSettings.m_MethodSet);
    EXPECT_EQ(doc->m_WizSettings.m_StitchingMethod, StitchManual);
    EXPECT_TRUE(doc->m_ImagesChanged);
    EXPECT_FALSE(box->GetValue());
    click(true);
    EXPECT_TRUE(dialogs.seen.back().text.Contains("semi-automatic photo stitching"));
    EXPECT_EQ(Frame()->m_WizMethod->m_Method, StitchSemiAutomatic);
    EXPECT_TRUE(box->GetValue());
}
