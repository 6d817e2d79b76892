// Times the image model's hot paths on a large synthetic image: band computation into the 16-bit
// working buffer, conversion of the buffer into the display raster through the colour tables
// (plain, saturation and monochrome), and bicubic sampling in 16 and 8 bits.
// Usage: image_bench [width height [samples]]   (default 6000 x 4000, 4 million samples)
// The document needs the application object: run under an X display (xvfb-run -a); settings go to a
// private folder.
#include "bench_support.h"

#include "document/ocPanoramaDoc.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
using ocbench::Seconds;
using ocbench::Synthetic;

const ocbench::Table results(44, 9);

void Convert(Synthetic& image, ocPanoramaDoc& doc, const char* what)
{
    doc.m_ColorCorrection.Compute();
    image.InvalidateRaster();
    const double pixels = static_cast<double>(image.m_Width) * image.m_Height;
    results.Report(what, Seconds([&] { image.ComputeRaster(); }), pixels, "pixel");
}
// Seconds for bicubic samples at the points (x, y pairs) in `at`; one channel of each goes into the
// checksum, so the work cannot be left out.
template <typename Sample, int Channels>
double Scattered(Synthetic& image, const std::vector<double>& at, int channel, unsigned long long& sum)
{
    return Seconds([&] {
        Sample out[Channels];
        for (size_t i = 0; i < at.size(); i += 2)
        {
            image.GetHighQPixelAt(at[i], at[i + 1], out);
            sum += out[channel];
        }
    });
}

// False when the image cannot be made at that size.
bool Run(int width, int height, int samples)
{
    ocPanoramaDoc doc;
    doc.m_Use45BitPixels = 1;
    doc.m_ColorCorrection.Compute();
    Synthetic image(&doc, width, height);
    if (image.m_Width != width)
        return false;
    const double pixels = static_cast<double>(width) * height;

    results.Report("bands into the 16-bit buffer", Seconds([&] { image.ComputeRaw(0, 0, width, height, 1, 1); }), pixels,
                   "pixel");
    image.InvalidateRaw();
    results.Report("bands at step 4 (preview)", Seconds([&] { image.ComputeRaw(0, 0, width, height, 4, 4); }),
                   pixels / 16, "pixel");
    image.ComputeRaw(0, 0, width, height, 1, 1);

    Convert(image, doc, "16-bit to raster, plain tables");
    doc.m_ColorCorrection.m_Saturation = 0.5;
    Convert(image, doc, "16-bit to raster, saturation");
    doc.m_ColorCorrection.m_Saturation = 0.0;
    doc.m_ColorCorrection.m_Monochrome = true;
    Convert(image, doc, "16-bit to raster, monochrome");
    doc.m_ColorCorrection.m_Monochrome = false;

    std::mt19937 random(7);
    std::uniform_real_distribution<double> xs(3.0, width - 3.0), ys(3.0, height - 3.0);
    std::vector<double> at(2 * static_cast<size_t>(samples));
    for (double* p = at.data(); p < at.data() + at.size(); p += 2)
        p[0] = xs(random), p[1] = ys(random);
    image.m_Quality = QualityHigh;
    unsigned long long sum = 0;
    results.Report("bicubic 16-bit, random interior", Scattered<unsigned short, 3>(image, at, 1, sum), samples, "sample");
    results.Report("bicubic 16-bit, along rows", Seconds([&] {
                       unsigned short out[3];
                       const int row = height / 2;
                       for (int i = 0; i < samples; ++i)
                       {
                           image.GetHighQPixelAt(3.25 + (i % (width - 6)), row + 0.75, out);
                           sum += out[0];
                       }
                   }), samples, "sample");
    results.Report("bicubic 8-bit, random interior", Scattered<unsigned char, 4>(image, at, 2, sum), samples, "sample");
    std::printf("(checksum %llu)\n", sum);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    ocbench::Session session(argc, argv, 6000, 4000);
    const int width = session.Width(), height = session.Height();
    const int samples = argc > 3 ? std::atoi(argv[3]) : 4000000;
    std::printf("image %d x %d (%.1f megapixels), %d samples\n", width, height, width * 1e-6 * height, samples);
    return ocbench::OneThreadThenAll([&] { return Run(width, height, samples); }) ? 0 : 1;
}
