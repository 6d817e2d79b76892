// Times the processing stages on a large synthetic image in both sample modes: Lanczos resizing
// (reductions and an enlargement), thumbnail subsampling, unsharp masking at two radii, a preview
// rectangle of the sharpen stage after a setting changed, and 5 x 5 enhance filtering.
// Usage: stage_bench [width height]   (default 6000 x 4000, 24 megapixels). The document needs the
// application object: run under an X display (xvfb-run -a); settings go to a private folder.
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "stages/ocFilterImage.h"
#include "stages/ocResampledImage.h"
#include "stages/ocUnsharpImage.h"

#include "services/ocApp.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
// A computed image holding a smooth synthetic picture with fine texture, made once.
class Synthetic : public ocImage
{
public:
    Synthetic(ocPanoramaDoc* doc, int w, int h)
    {
        m_Document = doc;
        m_Computed = true;
        m_Type = wxS("warped");
        SetColor(&doc->m_ColorCorrection);
        SetWidthAndHeight(w, h);
        ComputeRaw(0, 0, w, h, 1, 1);
    }

    void ComputeRawRect(int x, int y, int w, int h, int sx, int sy) override
    {
        for (int row = y; row < y + h; row += sy)
            for (int col = x; col < x + w; col += sx)
            {
                const unsigned v[3] = {static_cast<unsigned>(col * 11 + (row & 7) * 900),
                                       static_cast<unsigned>(row * 13 + (col & 3) * 1500),
                                       static_cast<unsigned>((col + row) * 5)};
                const size_t at = static_cast<size_t>(row) * m_Width + col;
                for (int k = 0; k < 3; ++k)
                {
                    if (m_Raw)
                        m_Raw->m_Pixels[at * 3 + k] = static_cast<unsigned short>(v[k] & 0xFFFE);
                    else
                        m_Raster[at * 4 + k] = static_cast<unsigned char>(v[k] >> 4);
                }
                if (!m_Raw)
                    m_Raster[at * 4 + 3] = 0;
            }
    }
};

template <typename F>
double Seconds(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char* mode, const char* what, double seconds, double pixels)
{
    std::printf("%-7s %-46s %8.3f s  %7.1f Mpixel/s\n", mode, what, seconds, pixels / seconds / 1e6);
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

void Run(bool wide, int width, int height)
{
    const char* mode = wide ? "16-bit" : "8-bit";
    ocPanoramaDoc doc;
    doc.m_Use45BitPixels = wide ? 1 : 0;
    doc.m_SwapOutImages = false;
    doc.m_ColorCorrection.Compute();
    Synthetic source(&doc, width, height);
    if (source.m_Width != width)
        std::exit(1);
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
}
} // namespace

class BenchApp : public ocApp
{
};

int main(int argc, char** argv)
{
    char folder[] = "/tmp/stage-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 2;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        setenv(name, folder, 1);
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "cannot initialise wxWidgets (is there an X display?)\n");
        return 2;
    }
    ocApp::CreateConfigStore();
    app->SetInteractive(false);
    const int width = argc > 2 ? std::atoi(argv[1]) : 6000;
    const int height = argc > 2 ? std::atoi(argv[2]) : 4000;
    std::printf("image %d x %d (%.1f megapixels); rates are source pixels per second\n", width, height,
                width * 1e-6 * height);
    Run(true, width, height);
    Run(false, width, height);
    wxEntryCleanup();
    std::filesystem::remove_all(folder);
    return 0;
}
