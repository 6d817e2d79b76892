// Times the processing stages on a large synthetic image in both sample modes: Lanczos resizing
// (reductions and an enlargement), thumbnail subsampling, unsharp masking at two radii, a preview
// rectangle of the sharpen stage after a setting changed, and 5 x 5 enhance filtering.
// Usage: stage_bench [width height]   (default 6000 x 4000, 24 megapixels). The document needs the
// application object: run under an X display (xvfb-run -a); settings go to a private folder.
#include "bench_support.h"

#include "document/ocPanoramaDoc.h"
#include "stages/ocFilterImage.h"
#include "stages/ocResampledImage.h"
#include "stages/ocUnsharpImage.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
using ocbench::Seconds;
using ocbench::Synthetic;

void Report(const char* mode, const char* what, double seconds, double pixels)
{
    static const ocbench::Table results(54, 7);
    char label[128];
    std::snprintf(label, sizeof label, "%-7s %s", mode, what);
    results.Report(label, seconds, pixels, "pixel");
}

template <typename Stage>
void Prepare(Stage& stage, ocPanoramaDoc& doc)
{
    stage.SetDocument(&doc);
    stage.SetColor(&doc.m_ColorCorrection);
}

void Resize(ocPanoramaDoc& doc, Synthetic& source, const char* mode, int w, int h, bool filtered, const char* what)
{
    ocResampledImage stage(&source, w, h, filtered, AspectBoth, wxS("resized"), 0, 0);
    Prepare(stage, doc);
    Report(mode, what, Seconds([&] { stage.LoadRaw(QualityNormal); }), static_cast<double>(source.m_Width) * source.m_Height);
}

template <typename Stage, typename Setup>
std::unique_ptr<Stage> Lazy(ocPanoramaDoc& doc, Synthetic& source, Setup setup)
{
    auto stage = std::make_unique<Stage>(&source);
    Prepare(*stage, doc);
    stage->SetWidthAndHeight(source.m_Width, source.m_Height);
    setup(*stage);
    stage->Create();
    return stage;
}

// False when the image cannot be made at that size.
bool Run(bool wide, int width, int height)
{
    const char* mode = wide ? "16-bit" : "8-bit";
    ocPanoramaDoc doc;
    doc.m_Use45BitPixels = wide ? 1 : 0;
    doc.m_SwapOutImages = false;
    doc.m_ColorCorrection.Compute();
    Synthetic source(&doc, width, height);
    if (source.m_Width != width)
        return false;
    source.ComputeRaw(0, 0, width, height, 1, 1);
    const double pixels = static_cast<double>(width) * height;

    Resize(doc, source, mode, width / 2, height / 2, true, "Lanczos to 1/2");
    Resize(doc, source, mode, width * 2 / 3, height * 2 / 3, true, "Lanczos to 2/3");
    Resize(doc, source, mode, width / 8, height / 8, true, "Lanczos to 1/8");
    Resize(doc, source, mode, width * 5 / 4, height * 5 / 4, true, "Lanczos to 5/4");
    Resize(doc, source, mode, 160, 120, false, "thumbnail 160 x 120 (subsampled)");

    for (double radius : {1.0, 4.0})
    {
        auto sharp = Lazy<ocUnsharpImage>(doc, source, [&](ocUnsharpImage& s) { s.SetRadius(radius); });
        char what[64];
        std::snprintf(what, sizeof what, "unsharp mask, radius %.0f", radius);
        Report(mode, what, Seconds([&] { sharp->LoadRaw(QualityNormal); }), pixels);
        if (radius == 1.0)
        {
            sharp->SetAmount(200);
            Report(mode, "unsharp mask, new amount, preview at step 4",
                   Seconds([&] { sharp->ComputeRaw(0, 0, width, height, 4, 4); }), pixels / 16);
        }
    }
    auto filter = Lazy<ocFilterImage>(doc, source, [](ocFilterImage& f) {
        double box[5][5];
        for (auto& row : box)
            for (double& v : row)
                v = 1.0;
        f.SetKernel(box);
        f.SetStyle(FilterKernel5x5);
    });
    Report(mode, "enhance filter 5 x 5", Seconds([&] { filter->LoadRaw(QualityNormal); }), pixels);
    auto sharpen = Lazy<ocFilterImage>(doc, source, [](ocFilterImage& f) { f.SetSharpen(1.0); });
    Report(mode, "enhance filter 3 x 3 (sharpen)", Seconds([&] { sharpen->LoadRaw(QualityNormal); }), pixels);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    ocbench::Session session(argc, argv, 6000, 4000);
    const int width = session.Width(), height = session.Height();
    std::printf("image %d x %d (%.1f megapixels); rates are source pixels per second\n", width, height,
                width * 1e-6 * height);
    return ocbench::OneThreadThenAll([&] { return Run(true, width, height) && Run(false, width, height); }) ? 0 : 1;
}
