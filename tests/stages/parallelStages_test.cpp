// The stages whose rows are computed in bands on the worker threads: each gives the same bytes on
// one thread as on several, in both sample modes.
#include "stage_support.h"

#include "stages/ocConvertedImage.h"
#include "stages/ocFilterImage.h"
#include "stages/ocResampledImage.h"
#include "stages/ocUnsharpImage.h"
#include "support/pool_threads.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// Renders eight stage set-ups over one synthetic panorama on one thread and again on four, and
// requires identical bytes. A StageFactory carries the settings of a set-up and builds the stage
// on demand, because StageBytes makes a new document, source and stage for each run and so shares
// no computed pixels between runs. StageBytes then computes the stage and copies out its buffer,
// 16-bit or raster, for the test to compare. The source handed to a factory must outlive the stage
// made from it.
typedef std::function<std::unique_ptr<ocImage>(ocPanoramaDoc&, ocImage*)> StageFactory;

// Fine detail at every scale, so that a row computed from the wrong rows shows.
int Detail(int x, int y, int k)
{
    // The unsigned factors make the sum unsigned, so it wraps instead of overflowing, and clearing
    // the lowest bit leaves even samples. Detail(8, 2, 1) is 63352 + 209458 + 31 + 34 = 272875,
    // which is 10731 modulo 65536 and so 10730.
    return static_cast<int>((x * 7919u + y * 104729u + k * 31u + ((x * y) >> 3) * 17u) % 65536u) & 0xFFFE;
}

template <typename Stage>
std::unique_ptr<ocImage> Prepared(ocPanoramaDoc& doc, std::unique_ptr<Stage> stage)
{
    stage->SetDocument(&doc);
    stage->SetColor(&doc.m_ColorCorrection);
    return stage;
}

StageFactory Resized(int w, int h, bool filtered)
{
    return [=](ocPanoramaDoc& doc, ocImage* source) {
        return Prepared(doc, std::make_unique<ocResampledImage>(source, w, h, filtered, AspectBoth, wxS("resized"), 0, 0));
    };
}

StageFactory Sharpened(double radius)
{
    return [=](ocPanoramaDoc& doc, ocImage* source) {
        auto stage = MakeStage<ocUnsharpImage>(doc, source);
        stage->SetRadius(radius);
        stage->Create();
        return std::unique_ptr<ocImage>(std::move(stage));
    };
}

StageFactory Enhanced()
{
    return [](ocPanoramaDoc& doc, ocImage* source) {
        auto stage = MakeStage<ocFilterImage>(doc, source);
        double box[5][5];
        std::fill(&box[0][0], &box[0][0] + 25, 1.0);
        stage->SetKernel(box);
        stage->SetStyle(FilterKernel5x5);
        stage->Create();
        return std::unique_ptr<ocImage>(std::move(stage));
    };
}

StageFactory Converted(Projection target)
{
    return [=](ocPanoramaDoc& doc, ocImage* source) {
        auto stage = std::make_unique<ocConvertedImage>(source);
        stage->SetProjection(target);
        auto image = Prepared(doc, std::move(stage));
        // Create is not called on this stage; it is invalidated once its projection, document and
        // colour are set.
        image->Invalidate();
        return image;
    };
}

// The stage's pixels over a spherical panorama of fine detail, computed on `threads` threads.
std::vector<unsigned char> StageBytes(bool wide, int threads, const StageFactory& make)
{
    octest::PoolThreads use(threads);
    ocPanoramaDoc doc;
    MakeDocument(doc, wide);
    FunctionImage source(&doc, 1200, 600, Detail);
    source.m_Projection = ProjectionSpherical;
    // The 1200 columns over 200 degrees and the 600 rows over 50 + 50 degrees both come to 6
    // pixels a degree.
    source.m_HFov = 200;
    source.m_VFovAbove = source.m_VFovBelow = 50;
    std::unique_ptr<ocImage> stage = make(doc, &source);
    stage->LoadRaw(QualityNormal);
    // Read after LoadRaw, so that the count fits the buffer the stage has by then. The 16-bit
    // buffer holds three 2-byte samples a pixel, hence 6 bytes, and the raster 4.
    const size_t pixels = static_cast<size_t>(stage->m_Width) * stage->m_Height;
    if (stage->m_Raw)
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(stage->m_Raw->m_Pixels);
        return std::vector<unsigned char>(p, p + pixels * 6);
    }
    return stage->m_Raster ? std::vector<unsigned char>(stage->m_Raster, stage->m_Raster + pixels * 4)
                           : std::vector<unsigned char>();
}
} // namespace

TEST(ParallelStages, EveryStageComputesTheSameBytesOnOneThreadAndOnMany)
{
    const struct
    {
        const char* name;
        StageFactory make;
    } stages[] = {
        {"Lanczos to 2/3", Resized(800, 400, true)},
        {"Lanczos to 5/4 wide, 1/2 high", Resized(1500, 300, true)},
        {"subsampled to 1/3", Resized(400, 200, false)},
        {"subsampled to twice the size", Resized(2400, 1200, false)},
        {"unsharp mask, radius 3", Sharpened(3.0)},
        {"5 x 5 enhance filter", Enhanced()},
        {"converted to cylindrical", Converted(ProjectionCylindrical)},
        {"converted to a cube", Converted(ProjectionCubicNative)},
    };
    for (bool wide : {true, false})
        for (const auto& stage : stages)
        {
            SCOPED_TRACE(std::string(stage.name) + (wide ? ", 16-bit" : ", 8-bit"));
            const std::vector<unsigned char> alone = StageBytes(wide, 1, stage.make);
            // Without this, two runs that left no buffer would compare equal as empty vectors.
            ASSERT_FALSE(alone.empty());
            EXPECT_TRUE(alone == StageBytes(wide, 4, stage.make));
        }
}
