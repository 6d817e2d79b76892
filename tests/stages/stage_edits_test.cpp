// Stage results kept across edits: the enhance and sharpen stages compute by rectangles, so that
// while a setting changes only what the window shows is computed. Whatever settings, colour and
// source changes come between the window's paints, the stage's pixels then hold, byte for byte,
// what a new stage of the same settings computes over the whole image.
#include "stage_support.h"
#include "support/image_bytes.h"

#include "stages/ocColorCorrection.h"
#include "stages/ocFilterImage.h"
#include "stages/ocUnsharpImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

namespace
{
constexpr int kWidth = 23;
constexpr int kHeight = 17;

typedef std::function<int(int)> Draw;

// One stage kind: its settings drawn at random, and set on a stage as its dialog sets them.
struct Kind
{
    const char* name;
    std::function<ocImage*(ocImage* source)> make;
    // Draws new settings into the kind's record and describes them.
    std::function<void(const Draw&, std::ostream&)> draw;
    std::function<void(ocImage* stage)> apply;
};

struct FilterSettings
{
    FilterStyle style = FilterKernel3x3;
    double kernel[5][5] = {};
    bool normalize = true;
    double generation = 0.5;
};

struct SharpenSettings
{
    int amount = 100;
    double radius = 1.0;
    int threshold = 0;
};

FilterSettings gFilter;
SharpenSettings gSharpen;

const Kind kKinds[] = {
    {"enhance", [](ocImage* source) { return static_cast<ocImage*>(new ocFilterImage(source)); },
     [](const Draw& draw, std::ostream& log) {
         gFilter.style = draw(3);
         for (auto& row : gFilter.kernel)
             for (double& weight : row)
                 weight = draw(7) - 2;
         gFilter.kernel[2][2] += 6;
         gFilter.normalize = draw(2) != 0;
         gFilter.generation = draw(100) / 50.0;
         log << " filter " << gFilter.style << (gFilter.normalize ? " normalized" : "");
     },
     [](ocImage* image) {
         // As the enhance dialog hands its settings over.
         ocFilterImage* stage = static_cast<ocFilterImage*>(image);
         stage->SetFilterGeneration(gFilter.generation);
         double kernel[5][5];
         std::copy(&gFilter.kernel[0][0], &gFilter.kernel[0][0] + 25, &kernel[0][0]);
         if (gFilter.style == FilterSharpen)
             stage->SetSharpen(gFilter.generation);
         else
             stage->SetKernel(kernel);
         stage->SetNormalize(gFilter.normalize);
         stage->SetStyle(gFilter.style);
     }},
    {"sharpen", [](ocImage* source) { return static_cast<ocImage*>(new ocUnsharpImage(source)); },
     [](const Draw& draw, std::ostream& log) {
         gSharpen.amount = draw(400);
         gSharpen.radius = 0.25 + draw(12) * 0.25;
         gSharpen.threshold = draw(20);
         log << " sharpen " << gSharpen.amount << "/" << gSharpen.radius << "/" << gSharpen.threshold;
     },
     [](ocImage* image) {
         ocUnsharpImage* stage = static_cast<ocUnsharpImage*>(image);
         stage->SetAmount(gSharpen.amount);
         stage->SetRadius(gSharpen.radius);
         stage->SetThreshold(gSharpen.threshold);
     }},
};

std::unique_ptr<ocImage> Made(ocPanoramaDoc& doc, const Kind& kind, ocImage* source)
{
    std::unique_ptr<ocImage> stage(kind.make(source));
    stage->SetDocument(&doc);
    stage->SetColor(&doc.m_ColorCorrection);
    stage->SetWidthAndHeight(source->m_Width, source->m_Height);
    kind.apply(stage.get());
    EXPECT_TRUE(stage->Create());
    return stage;
}

// A photograph's samples, shifted by `phase` so that a source change moves every sample.
PixelFunction Photo(int phase)
{
    return [phase](int x, int y, int k) { return Pattern(x + phase, y + 3 * phase, k); };
}
} // namespace

TEST(StageEdits, ComputedInPartsEqualsANewStageAfterEveryEdit)
{
    for (const Kind& kind : kKinds)
        for (bool wide : {false, true})
            for (unsigned seed : {3u, 11u, 404u})
            {
                SCOPED_TRACE(std::string(kind.name) + (wide ? " 16-bit" : " 8-bit") + ", seed " + std::to_string(seed));
                ocPanoramaDoc doc;
                MakeDocument(doc, wide);
                int phase = 0;
                // The document owns the photograph, as it owns an imported one.
                FunctionImage& source = *new FunctionImage(&doc, kWidth, kHeight, Photo(phase));
                source.m_Type = wxS("imported");
                doc.AddImageToList(&source, &doc.m_ImportedImages);
                std::mt19937 random(seed);
                const Draw draw = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
                std::ostringstream log;
                kind.draw(draw, log);
                std::unique_ptr<ocImage> stage = Made(doc, kind, &source);
                for (int step = 0; step < 24; ++step)
                {
                    log << "\n" << step << ":";
                    switch (draw(7))
                    {
                    case 0:
                    case 1:
                        kind.draw(draw, log);
                        kind.apply(stage.get());
                        break;
                    case 2: {
                        // The colour tool's preview of a changed correction.
                        ocColorCorrection& c = doc.m_ColorCorrection;
                        c.m_WhiteLevel = 200 + draw(56);
                        c.m_BlackLevel = draw(40);
                        c.m_Saturation = 0.5 + draw(10) / 10.0;
                        c.Compute();
                        log << " colour " << c.m_BlackLevel << "-" << c.m_WhiteLevel;
                        doc.ColorPreview();
                        break;
                    }
                    case 3:
                        log << " photograph";
                        source.SetFunction(Photo(++phase));
                        break;
                    case 4:
                        // The panel approved with the settings it opened with.
                        log << " same settings";
                        kind.apply(stage.get());
                        break;
                    default:
                        // Only the window's paints.
                        break;
                    }
                    // The window paints a part of the stage, at full size or reduced.
                    for (int paint = draw(3); paint > 0; --paint)
                    {
                        const int x = draw(kWidth), y = draw(kHeight), s = 1 + draw(3);
                        log << " paint " << x << "," << y << "/" << s;
                        stage->ComputeRaster(x, y, 1 + draw(kWidth), 1 + draw(kHeight), s, s);
                    }
                    if (draw(4) != 0)
                        continue;
                    const std::vector<unsigned char> inPlace = octest::WholeImage(stage.get());
                    std::unique_ptr<ocImage> fresh = Made(doc, kind, &source);
                    ASSERT_EQ(octest::Differing(inPlace, octest::WholeImage(fresh.get())), 0u) << log.str();
                }
            }
}

// Approving a panel unchanged hands every setting over again: what is computed stays, as a large
// image would otherwise be computed again for nothing, while any one new value starts anew.
TEST(StageEdits, SettingsHandedOverAgainKeepWhatIsComputed)
{
    for (const Kind& kind : kKinds)
        for (bool wide : {false, true})
        {
            SCOPED_TRACE(std::string(kind.name) + (wide ? " 16-bit" : " 8-bit"));
            ocPanoramaDoc doc;
            MakeDocument(doc, wide);
            FunctionImage source(&doc, kWidth, kHeight, Photo(0));
            std::mt19937 random(7);
            const Draw draw = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
            std::ostringstream log;
            kind.draw(draw, log);
            std::unique_ptr<ocImage> stage = Made(doc, kind, &source);
            const std::vector<unsigned char> computed = octest::WholeImage(stage.get());
            kind.apply(stage.get());
            EXPECT_TRUE(stage->m_RawValid.IsWhole(kWidth, kHeight)) << log.str();
            EXPECT_EQ(octest::Differing(computed, octest::WholeImage(stage.get())), 0u);
            kind.draw(draw, log);
            kind.apply(stage.get());
            EXPECT_FALSE(stage->m_RawValid.IsWhole(kWidth, kHeight)) << log.str();
        }
}
