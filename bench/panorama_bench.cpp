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
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
using ocbench::Seconds;
const double kPi = 3.14159265358979323846;

void Report(const char* mode, const char* what, double seconds, double pixels)
{
    static const ocbench::Table results(44, 7);
    char label[128];
    std::snprintf(label, sizeof label, "%-7s %s", mode, what);
    results.Report(label, seconds, pixels, "pixel");
}

// A photograph of a sphere with irregular texture at every scale, taken by a level camera of the
// given pixel focal length turned `heading` radians to the right.
class SphereShot : public ocImage
{
public:
    SphereShot(ocPanoramaDoc* doc, int w, int h, double focal, double heading) : m_Focal(focal), m_Heading(heading)
    {
        m_Document = doc;
        m_Computed = true;
        m_Type = wxS("imported");
        SetColor(&doc->m_ColorCorrection);
        SetWidthAndHeight(w, h);
        ComputeRaw(0, 0, w, h, 1, 1);
    }

    void ComputeRawRect(int x, int y, int w, int h, int stepX, int stepY) override
    {
        for (int row = y; row < y + h; row += stepY)
        {
            const double py = row + 0.5 - m_Height / 2.0;
            for (int col = x; col < x + w; col += stepX)
            {
                const double px = col + 0.5 - m_Width / 2.0;
                // Panorama pixels on the sphere at the camera's focal length.
                const double u = (std::atan2(px, m_Focal) + m_Heading) * m_Focal + 100000;
                const double v = std::atan2(py, std::hypot(px, m_Focal)) * m_Focal + 100000;
                const size_t at = static_cast<size_t>(row) * m_Width + col;
                for (int k = 0; k < 3; ++k)
                {
                    const unsigned value = Value(static_cast<int>(u), static_cast<int>(v), k);
                    if (m_Raw)
                        m_Raw->m_Pixels[at * 3 + k] = static_cast<unsigned short>(value & 0xFFFE);
                    else
                        m_Raster[at * 4 + k] = static_cast<unsigned char>(value >> 8);
                }
                if (!m_Raw)
                    m_Raster[at * 4 + 3] = 0;
            }
        }
    }

private:
    static unsigned Hash(int64_t i, int64_t j, int k)
    {
        uint64_t h = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(j) * 0xC2B2AE3D27D4EB4Full ^
                     static_cast<uint64_t>(k + 3) * 0x94D049BB133111EBull;
        h ^= h >> 31;
        h *= 0xD6E8FEB86659FD93ull;
        return static_cast<unsigned>((h >> 40) & 0x3FFF);
    }

    // Value noise at spacings 128, 32 and 8, nearest lattice cell blended along x only.
    static unsigned Value(int x, int y, int k)
    {
        unsigned sum = 6000;
        for (int shift : {7, 5, 3})
        {
            const int i = x >> shift, j = y >> shift, s = x & ((1 << shift) - 1);
            sum += (Hash(i, j, k) * ((1 << shift) - s) + Hash(i + 1, j, k) * s) >> shift;
        }
        return std::min(sum, 65535u);
    }

    double m_Focal;
    double m_Heading;
};

bool Run(bool wide, int width, int height, int count)
{
    const char* mode = wide ? "16-bit" : "8-bit";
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
    Report(mode, "stitch (roll, align, expose, render)",
           Seconds([&] { panorama = doc.Stitch(&photos, false); }), sourcePixels);
    if (!panorama)
    {
        std::fprintf(stderr, "the stitch failed\n");
        return false;
    }
    const double pixels = double(panorama->m_Width) * panorama->m_Height;
    std::printf("%-7s panorama %d x %d (%.1f megapixels)\n", mode, panorama->m_Width, panorama->m_Height,
                pixels * 1e-6);
    Report(mode, "render again (kept exposures)",
           Seconds([&] { panorama->Render(ChoiceKeep, ChoiceKeep); }), pixels);
    doc.m_AutoCorrection = true;
    Report(mode, "exposure correction (histogram, table)", Seconds([&] { panorama->ComputeExposureCorrection(); }),
           pixels);
    if (!wide)
        Report(mode, "exposure correction applied", Seconds([&] { panorama->CorrectExposure(); }), pixels);
    // High-quality pixels along rows through every seam; the first row also brings the wrappers
    // to high quality.
    unsigned short sample[3];
    unsigned long long sum = 0;
    for (const char* what : {"high-quality pixels, first row", "high-quality pixels, next row"})
    {
        const int y = panorama->m_Height / 2 + (what[19] == 'n' ? 1 : 0);
        Report(mode, what, Seconds([&] {
                   for (int x = 0; x < panorama->m_Width; ++x)
                   {
                       panorama->GetHighQPixelAt(x + 0.5, y + 0.5, sample);
                       sum += sample[1];
                   }
               }),
               panorama->m_Width);
    }
    return sum > 0;
}
} // namespace

int main(int argc, char** argv)
{
    ocbench::Session session(argc, argv);
    if (!session.Started())
        return 2;
    const int width = argc > 2 ? std::atoi(argv[1]) : 6000;
    const int height = argc > 2 ? std::atoi(argv[2]) : 4000;
    const int count = argc > 3 ? std::atoi(argv[3]) : 5;
    std::printf("%d photographs %d x %d (%.1f megapixels each); rates are pixels per second: source pixels for "
                "the stitch, panorama pixels after\n",
                count, width, height, width * 1e-6 * height);
    return Run(true, width, height, count) && Run(false, width, height, count) ? 0 : 1;
}
