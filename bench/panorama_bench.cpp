// Times the stitch of a realistic panorama through the document's driver and its stages: a row of
// photographs a camera took of one textured sphere, turning by a third of a frame between shots,
// is stitched (roll detection, alignment of every pair, exposure chain, render with seams), then
// rendered again alone, its exposure correction computed, and single pixels routed at high
// quality, in both sample modes.
// Usage: panorama_bench [width height count]   (default 6000 x 4000, five photographs: about a
// 100-megapixel panorama). Run under an X display (xvfb-run -a).
#include "bench_support.h"

#include "align/ocAlignableImage.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using ocbench::Seconds;
const double kPi = 3.14159265358979323846;

const ocbench::Table kResults(44, 7);

std::string Label(bool wide, const char* what)
{
    return std::string(wide ? "16-bit  " : "8-bit   ") + what;
}

// A photograph of the textured plane wrapped round a sphere, taken by a level camera of the
// given pixel focal length turned `heading` radians to the right.
class SphereShot : public ocbench::PlaneView
{
public:
    SphereShot(ocPanoramaDoc* doc, int w, int h, double focal, double heading)
        : PlaneView(doc, w, h, 0, 0), m_Focal(focal), m_Heading(heading)
    {
        InvalidateRaw();
        ComputeRaw(0, 0, w, h, 1, 1);
    }

    // The plane holds the sphere in panorama pixels at the camera's focal length.
    void Position(int col, int row, int* x, int* y) const override
    {
        const double px = col + 0.5 - m_Width / 2.0, py = row + 0.5 - m_Height / 2.0;
        *x = static_cast<int>((std::atan2(px, m_Focal) + m_Heading) * m_Focal + 100000);
        *y = static_cast<int>(std::atan2(py, std::hypot(px, m_Focal)) * m_Focal + 100000);
    }

private:
    double m_Focal;
    double m_Heading;
};

bool Run(bool wide, int width, int height, int count)
{
    ocPanoramaDoc doc;
    doc.m_Use45BitPixels = wide ? 1 : 0;
    doc.m_SwapOutImages = false;
    doc.m_ColorCorrection.Compute();
    // A 28 mm lens on the 36 mm film format, turning by a third of the frame's width per shot.
    doc.m_FocalLength = 28;
    doc.m_FocalLengthConfidence = ConfidenceCertain;
    doc.m_AutoFineTune = false;
    const double focal = width * doc.m_FocalLength / doc.m_FilmLongSide;
    const double step = 2.0 * std::atan(width / (2.0 * focal)) * 2.0 / 3.0;
    ListOfImages photos;
    for (int i = 0; i < count; ++i)
    {
        ocImage* photo = new SphereShot(&doc, width, height, focal, step * i);
        doc.AddImageToList(photo, &doc.m_ImportedImages);
        photos.Append(photo);
    }
    ocPanoramaImage* panorama = nullptr;
    const double sourcePixels = double(width) * height * count;
    kResults.Report(Label(wide, "stitch (roll, align, expose, render)"),
                    Seconds([&] { panorama = doc.Stitch(&photos, false); }), sourcePixels, "pixel");
    if (!panorama)
    {
        std::fprintf(stderr, "the stitch failed\n");
        return false;
    }
    const double pixels = double(panorama->m_Width) * panorama->m_Height;
    std::printf("%spanorama %d x %d (%.1f megapixels)\n", Label(wide, "").c_str(), panorama->m_Width,
                panorama->m_Height, pixels * 1e-6);
    kResults.Report(Label(wide, "render again (kept exposures)"),
                    Seconds([&] { panorama->Render(ChoiceKeep, ChoiceKeep); }), pixels, "pixel");
    doc.m_AutoCorrection = true;
    kResults.Report(Label(wide, "exposure correction (histogram, table)"),
                    Seconds([&] { panorama->ComputeExposureCorrection(); }), pixels, "pixel");
    if (!wide)
        kResults.Report(Label(wide, "exposure correction applied"), Seconds([&] { panorama->CorrectExposure(); }),
                        pixels, "pixel");
    // High-quality pixels along rows through every seam; the first row also brings the wrappers
    // to high quality.
    unsigned short sample[3];
    unsigned long long sum = 0;
    for (const char* what : {"high-quality pixels, first row", "high-quality pixels, next row"})
    {
        const int y = panorama->m_Height / 2 + (what[19] == 'n' ? 1 : 0);
        const double seconds = Seconds([&] {
            for (int x = 0; x < panorama->m_Width; ++x)
            {
                panorama->GetHighQPixelAt(x + 0.5, y + 0.5, sample);
                sum += sample[1];
            }
        });
        kResults.Report(Label(wide, what), seconds, panorama->m_Width, "pixel");
    }
    return sum > 0;
}
} // namespace

int main(int argc, char** argv)
{
    ocbench::Session session(argc, argv, 6000, 4000);
    const int width = session.Width(), height = session.Height();
    const int count = argc > 3 ? std::atoi(argv[3]) : 5;
    std::printf("%d photographs %d x %d (%.1f megapixels each); rates are pixels per second: source pixels for "
                "the stitch, panorama pixels after\n",
                count, width, height, width * 1e-6 * height);
    return ocbench::OneThreadThenAll(
               [&] { return Run(true, width, height, count) && Run(false, width, height, count); })
               ? 0
               : 1;
}
