// Times the image model's hot paths on a large synthetic image: band computation into the 16-bit
// working buffer, conversion of the buffer into the display raster through the colour tables
// (plain, saturation and monochrome), and bicubic sampling in 16 and 8 bits.
// Usage: image_bench [width height [samples]]   (default 6000 x 4000, 4 million samples)
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
// A computed image whose bands are a smooth synthetic picture, written row by row.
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
    }

    void ComputeRawRect(int x, int y, int w, int h, int sx, int sy) override
    {
        for (int row = y; row < y + h; row += sy)
        {
            if (m_Raw)
            {
                unsigned short* p = m_Raw->m_Pixels + (static_cast<size_t>(row) * m_Width + x) * 3;
                for (int col = x; col < x + w; col += sx, p += 3 * sx)
                {
                    p[0] = static_cast<unsigned short>((col * 11) & 0xFFFE);
                    p[1] = static_cast<unsigned short>((row * 13) & 0xFFFE);
                    p[2] = static_cast<unsigned short>(((col + row) * 5) & 0xFFFE);
                }
            }
            else
            {
                unsigned char* p = m_Raster + (static_cast<size_t>(row) * m_Width + x) * 4;
                for (int col = x; col < x + w; col += sx, p += 4 * sx)
                {
                    p[0] = static_cast<unsigned char>(col);
                    p[1] = static_cast<unsigned char>(row);
                    p[2] = static_cast<unsigned char>(col + row);
                    p[3] = 0;
                }
            }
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

void Report(const char* what, double seconds, double units, const char* unit)
{
    std::printf("%-44s %8.3f s  %9.1f M%s/s\n", what, seconds, units / seconds / 1e6, unit);
}

void Convert(Synthetic& image, ocPanoramaDoc& doc, const char* what)
{
    doc.m_ColorCorrection.Compute();
    image.InvalidateRaster();
    const double pixels = static_cast<double>(image.m_Width) * image.m_Height;
    Report(what, Seconds([&] { image.ComputeRaster(); }), pixels, "pixel");
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    const int width = argc > 2 ? std::atoi(argv[1]) : 6000;
    const int height = argc > 2 ? std::atoi(argv[2]) : 4000;
    const int samples = argc > 3 ? std::atoi(argv[3]) : 4000000;
    std::printf("image %d x %d (%.1f megapixels), %d samples\n", width, height, width * 1e-6 * height, samples);

    ocPanoramaDoc doc;
    doc.m_Use45BitPixels = 1;
    doc.m_ColorCorrection.Compute();
    Synthetic image(&doc, width, height);
    if (image.m_Width != width)
        return 1;
    const double pixels = static_cast<double>(width) * height;

    Report("bands into the 16-bit buffer", Seconds([&] { image.ComputeRaw(0, 0, width, height, 1, 1); }), pixels, "pixel");
    image.InvalidateRaw();
    Report("bands at step 4 (preview)", Seconds([&] { image.ComputeRaw(0, 0, width, height, 4, 4); }), pixels / 16, "pixel");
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
    Report("bicubic 16-bit, random interior", Seconds([&] {
               unsigned short out[3];
               for (size_t i = 0; i < at.size(); i += 2)
               {
                   image.GetHighQPixelAt(at[i], at[i + 1], out);
                   sum += out[1];
               }
           }), samples, "sample");
    Report("bicubic 16-bit, along rows", Seconds([&] {
               unsigned short out[3];
               const int row = height / 2;
               for (int i = 0; i < samples; ++i)
               {
                   image.GetHighQPixelAt(3.25 + (i % (width - 6)), row + 0.75, out);
                   sum += out[0];
               }
           }), samples, "sample");
    Report("bicubic 8-bit, random interior", Seconds([&] {
               unsigned char out[4];
               for (size_t i = 0; i < at.size(); i += 2)
               {
                   image.GetHighQPixelAt(at[i], at[i + 1], out);
                   sum += out[2];
               }
           }), samples, "sample");
    std::printf("(checksum %llu)\n", sum);
    return 0;
}
