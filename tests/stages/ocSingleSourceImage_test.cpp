// The stage protocol shared by the sharpen and enhance stages: a whole-image computation that the
// user cancels is not kept as a result.
#include "stage_support.h"

#include "services/ocApp.h"
#include "stages/ocFilterImage.h"
#include "stages/ocUnsharpImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One signature returning the base class lets a plain table of function pointers drive the same
// test over both stage classes.
typedef std::unique_ptr<ocSingleSourceImage> (*StageMaker)(ocPanoramaDoc&, ocImage*);

template <typename Stage>
std::unique_ptr<ocSingleSourceImage> Made(ocPanoramaDoc& doc, ocImage* source)
{
    // MakeStage returns the concrete type; the conversion to the base pointer happens here, before
    // Create prepares the stage.
    std::unique_ptr<ocSingleSourceImage> stage = MakeStage<Stage>(doc, source);
    EXPECT_TRUE(stage->Create());
    return stage;
}

struct StageRow
{
    const char* name;
    StageMaker make;
};

const StageRow Stages[] = {{"sharpen", &Made<ocUnsharpImage>}, {"enhance", &Made<ocFilterImage>}};

struct CancelledStage : ::testing::TestWithParam<std::tuple<StageRow, bool>>
{
    void SetUp() override { MakeDocument(doc, std::get<1>(GetParam())); }

    // Every call adds a source of its own, so the cancelled and the finished stage share no
    // pixels. The vector holds pointers, so its growth does not move an image that a stage refers
    // to.
    std::unique_ptr<ocSingleSourceImage> Stage()
    {
        sources.push_back(std::make_unique<FunctionImage>(&doc, 24, 16, [](int x, int y, int k) { return 30000 + 97 * x + 53 * y + k; }));
        return std::get<0>(GetParam()).make(doc, sources.back().get());
    }

    static std::vector<int> Samples(ocImage* image)
    {
        std::vector<int> all;
        for (int y = 0; y < image->m_Height; ++y)
            for (int x = 0; x < image->m_Width; ++x)
                for (int k = 0; k < 3; ++k)
                    all.push_back(Sample(image, x, y, k));
        return all;
    }

    ocPanoramaDoc doc;
    std::vector<std::unique_ptr<FunctionImage>> sources;
};
} // namespace

TEST_P(CancelledStage, IsComputedAgainOnTheNextRead)
{
    // The progress must be cleared before the samples are read, since that read is the
    // recomputation under test. A stage that was never cancelled supplies the reference, which
    // would expose leftovers of the broken-off run.
    auto cancelled = Stage();
    app->ShowProgress(0.0, L"outer", ProgressCancel, wxString(), wxString());
    app->CancelProgress();
    cancelled->LoadRaw(QualityNormal);
    app->HideProgress();
    app->ResetProgress();
    EXPECT_TRUE(cancelled->Lazy());
    EXPECT_TRUE(cancelled->m_RawValid.IsEmpty());

    auto finished = Stage();
    EXPECT_EQ(Samples(cancelled.get()), Samples(finished.get()));
    EXPECT_FALSE(cancelled->Lazy());
}

INSTANTIATE_TEST_SUITE_P(Stages, CancelledStage, ::testing::Combine(::testing::ValuesIn(Stages), ::testing::Bool()),
                         [](const auto& info) {
                             // Yields suffixes such as sharpen16 and enhance8; they must be unique
                             // within the suite.
                             return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "16" : "8");
                         });
