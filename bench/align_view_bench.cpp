// Times the two-image alignment view over a pair of photographs of a realistic size, in both
// sample modes: composing its whole raster from the pair's rasters in blend and compare view, a
// zoomed-out band at every fourth pixel, the area recomposed after the right image is nudged, and
// the preview of a fine-tune rectangle with its shift applied.
// Usage: align_view_bench [width height]   (default 6000 x 4000, 24 megapixels a photograph,
// overlapping by a third). Run under an X display (xvfb-run -a).
#include "bench_support.h"

#include "align/ocAlignImage.h"
#include "align/ocAlignRect.h"
#include "align/ocAlignableFullFilterImage.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
using ocbench::Seconds;

void Report(const char* mode, const char* what, double seconds, double pixels)
{
    static const ocbench::Table results(46, 7);
    char label[128];
    std::snprintf(label, sizeof label, "%-7s %s", mode, what);
    results.Report(label, seconds, pixels, "pixel");
}

bool Run(bool wide, int width, int height)
{
    const char* mode = wide ? "16-bit" : "8-bit";
    ocPanoramaDoc doc;
    doc.m_Use45BitPixels = wide ? 1 : 0;
    doc.m_SwapOutImages = false;
    doc.m_ColorCorrection.Compute();
    ocbench::Synthetic left(&doc, width, height), right(&doc, width, height);
    if (left.m_Width != width || right.m_Width != width)
        return false;

    ocPanoramaImage panorama;
    panorama.SetDocument(&doc);
    ocAlignableFullFilterImage* pair[2] = {new ocAlignableFullFilterImage(&left), new ocAlignableFullFilterImage(&right)};
    for (ocAlignableFullFilterImage* w : pair)
    {
        w->SetDocument(&doc);
        w->SetColor(&doc.m_ColorCorrection);
        w->m_Type = wxS("warped");
        panorama.m_Sources.Append(w);
        doc.m_AllImages.Append(w);
    }
    pair[1]->SetReferenceImage(pair[0]);
    pair[1]->m_DeltaX = width * 2 / 3;
    pair[1]->m_DeltaY = 3;
    std::unique_ptr<ocAlignImage> view(new ocAlignImage(&doc, &panorama, pair[0], pair[1]));
    // The pair's own rasters are made once, as a window showing the view would have them.
    pair[0]->ComputeRaster();
    pair[1]->ComputeRaster();
    const double all = static_cast<double>(view->m_Width) * view->m_Height;

    Report(mode, "compose whole raster, blend view", Seconds([&] { view->ComputeRaster(); }), all);
    view->SetView(AlignViewCompare);
    Report(mode, "compose whole raster, compare view", Seconds([&] { view->ComputeRaster(); }), all);
    view->InvalidateRaster();
    Report(mode, "compose at every fourth pixel", Seconds([&] {
               view->ComputeRaster(0, 0, view->m_Width, view->m_Height, 4, 4);
           }),
           all / 16);
    view->ComputeRaster();
    view->SetOffset(pair[1]->m_DeltaX + 1, pair[1]->m_DeltaY, false);
    Report(mode, "recompose after a one-pixel nudge", Seconds([&] { view->ComputeRaster(); }),
           static_cast<double>(width + 1) * (height + 1));

    ocAlignRect rect(width * 2 / 3 + 100, 500, width * 2 / 3 + 900, 1300);
    rect.m_Vector = ocPoint(3, -2);
    const int repeats = 20;
    Report(mode, "fine-tune preview, 800 x 800, 20 times", Seconds([&] {
               for (int i = 0; i < repeats; ++i)
                   view->AlignedRect(&rect);
           }),
           800.0 * 800 * repeats);
    view.reset();
    panorama.m_Sources.Clear();
    for (ocAlignableFullFilterImage* w : pair)
    {
        doc.m_AllImages.DeleteObject(w);
        delete w;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    ocbench::Session session(argc, argv, 6000, 4000);
    const int width = session.Width(), height = session.Height();
    return ocbench::OneThreadThenAll([&] {
               for (bool wide : {false, true})
                   if (!Run(wide, width, height))
                   {
                       std::fprintf(stderr, "could not allocate %d x %d images\n", width, height);
                       return false;
                   }
               return true;
           })
               ? 0
               : 1;
}
