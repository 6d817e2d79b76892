// Times the painting of a panorama from a neighbouring pair of photographs of a realistic size, in
// both sample modes: each image's own part, the plain transition across a 200-column seam band,
// fine tuning of the pair (both tilings) and the mesh it leaves, the transition morphed along that
// mesh, and the point form of the blend that images derived from the panorama sample through.
// Usage: blend_bench [width height]   (default 6000 x 4000, 24 megapixels a photograph, overlapping
// by a third). Run under an X display (xvfb-run -a).
#include "bench_support.h"

#include "align/ocAlignRect.h"
#include "align/ocAlignableFullFilterImage.h"
#include "decorations/ocSeam.h"
#include "document/ocPanoramaDoc.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
using ocbench::Seconds;

void Report(const char* mode, const char* what, double seconds, double pixels)
{
    static const ocbench::Table results(50, 7);
    char label[128];
    std::snprintf(label, sizeof label, "%-7s %s", mode, what);
    results.Report(label, seconds, pixels, "pixel");
}

std::unique_ptr<ocAlignableFullFilterImage> Wrap(ocPanoramaDoc& doc, ocImage* source, ocAlignableImage* reference)
{
    auto image = std::make_unique<ocAlignableFullFilterImage>(source);
    image->SetDocument(&doc);
    image->SetColor(&doc.m_ColorCorrection);
    image->m_Type = wxS("warped");
    image->SetReferenceImage(reference);
    image->LoadRaw(QualityNormal);
    return image;
}

bool Run(bool wide, int width, int height)
{
    const char* mode = wide ? "16-bit" : "8-bit";
    ocPanoramaDoc doc;
    doc.m_Use45BitPixels = wide ? 1 : 0;
    doc.m_SwapOutImages = false;
    doc.m_ColorCorrection.Compute();
    const int dx = width * 2 / 3;
    // The second photograph lies 2 columns and 1 row beyond its offset: fine tuning finds that.
    ocbench::PlaneView left(&doc, width, height, 0, 0), right(&doc, width, height, dx + 2, 1);
    ocbench::Synthetic panorama(&doc, width + dx, height);
    if (left.m_Width != width || right.m_Width != width || panorama.m_Width != width + dx)
        return false;
    if (!wide)
        left.ComputeRaster(), right.ComputeRaster();

    auto a = Wrap(doc, &left, nullptr);
    auto b = Wrap(doc, &right, a.get());
    b->m_DeltaX = dx;
    b->m_Exposure = 0.9;
    unsigned char tones[256];
    for (int i = 0; i < 256; ++i)
        tones[i] = static_cast<unsigned char>(i);
    a->m_ExposureTable = b->m_ExposureTable = tones;
    ocSeam seam;
    seam.SetLeftImage(a.get());
    seam.SetRightImage(b.get());
    seam.SetSize(1, height);
    const int band = dx + (width - dx) / 2 - 100;
    for (int row = 0; row < height; ++row)
    {
        seam.SetLeftX(band, row);
        seam.SetRightX(band + 200, row);
    }
    // The transition spans the overlap (the reference's middle lies left of it, this image's
    // right of it); each image's own part the rest of its columns.
    const double span = static_cast<double>(width - dx) * height, own = static_cast<double>(dx) * height;

    Report(mode, "own part of the reference", Seconds([&] { a->RenderIntoAt(&panorama, 0, 0, nullptr, &seam); }),
           own);
    Report(mode, "transition, plain blend",
           Seconds([&] { b->RenderBlendIntoAt(&panorama, dx, 0, nullptr, &seam, nullptr); }), span);
    Report(mode, "own part of the second image",
           Seconds([&] { b->RenderIntoAt(&panorama, dx, 0, &seam, nullptr); }), own);

    // Fine tuning with the document's settings (tiles of a 20th of the short side), by successive
    // subdivision and by arrayed tiles; rates are overlap pixels.
    const double overlap = static_cast<double>(width - dx) * height;
    doc.m_TileMethod = 0;
    Report(mode, "fine tuning, arrayed tiles", Seconds([&] { b->FineTune(nullptr); }), overlap);
    doc.m_TileMethod = 1;
    Report(mode, "fine tuning, successive subdivision", Seconds([&] { b->FineTune(nullptr); }), overlap);
    int rects = 0, off = 0;
    for (ocDecoration* d : a->m_Decorations)
        if (auto* r = dynamic_cast<ocAlignRect*>(d))
            ++rects, off += r->m_Vector.x != -2 || r->m_Vector.y != -1;
    std::printf("        %d rectangles, %d of them not (-2, -1)\n", rects, off);
    Report(mode, "mesh from the rectangles", Seconds([&] { b->FineTuneFromDecorations(); }), rects);
    Report(mode, "transition, morphed along the fine-tune mesh",
           Seconds([&] { b->RenderBlendIntoAt(&panorama, dx, 0, nullptr, &seam, nullptr); }), span);

    const int points = 1000000;
    unsigned short deep[3];
    unsigned char narrow[4];
    Report(mode, "point blend in the transition, morphed", Seconds([&] {
               for (int i = 0; i < points; ++i)
               {
                   const double px = width / 2 + (i % 1000) * 0.5 + 0.25, py = 100 + (i / 1000) * 0.5 + 0.25;
                   if (wide)
                       b->GetHighQPixelFor(px, py, deep, dx, 0, nullptr, &seam, nullptr);
                   else
                       b->GetHighQPixelFor(px, py, narrow, dx, 0, nullptr, &seam, nullptr);
               }
           }),
           points);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    ocbench::Session session(argc, argv, 6000, 4000);
    const int width = session.Width(), height = session.Height();
    std::printf("photographs %d x %d (%.1f megapixels) overlapping by a third; rates are panorama pixels per second\n",
                width, height, width * 1e-6 * height);
    return ocbench::OneThreadThenAll([&] { return Run(true, width, height) && Run(false, width, height); }) ? 0 : 1;
}
