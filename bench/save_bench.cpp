// Times the JPEG and PNG writers against the libraries used plainly on the same pixels at the same
// settings: libjpeg-turbo's cjpeg (and an in-process libjpeg loop) at quality 75, and a plain
// libpng write of RGB rows with the default compression and filters.
// Usage: xvfb-run -a save_bench [width height [folder]]     (default 8000 x 4000, the run's TMPDIR)
//        xvfb-run -a save_bench width height folder only-jpeg (one save, for /usr/bin/time -v)
#include "bench_support.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "image/ocImageCap.h"

#include <jpeglib.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using ocbench::Seconds;

namespace
{
// Packs the image's 4-byte raster pixels into tight 3-byte RGB rows, dropping the fourth byte.
// Each row is fetched through RasterLine, so nothing is assumed about how rows are laid out in
// memory. The raster must be computed before this is called.
std::vector<unsigned char> RgbRows(ocImage& image)
{
    // The cast comes first so the whole product is worked out in size_t; as int it would overflow
    // beyond about 715 megapixels.
    std::vector<unsigned char> rgb(static_cast<size_t>(image.m_Width) * image.m_Height * 3);
    unsigned char* out = rgb.data();
    for (int y = 0; y < image.m_Height; ++y)
    {
        const unsigned char* in = image.RasterLine(y);
        for (int x = 0; x < image.m_Width; ++x, in += 4, out += 3)
            out[0] = in[0], out[1] = in[1], out[2] = in[2];
    }
    return rgb;
}

void PlainJpeg(const std::vector<unsigned char>& rgb, int w, int h, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Chooses its defaults from in_color_space, so that must be set already, and it resets the
    // quantization tables, so the quality has to come after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < h; ++y)
    {
        // libjpeg takes a non-const row pointer but only reads from it. At width 8000, row 2
        // starts at byte 48,000.
        JSAMPROW row = const_cast<unsigned char*>(rgb.data()) + static_cast<size_t>(y) * w * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Writes out what the compressor still buffers, so it must run before the file is closed.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
}

void PlainPng(const std::vector<unsigned char>& rgb, int w, int h, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, rgb.data() + static_cast<size_t>(y) * w * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// The time covers starting the process, reading the PPM and writing the JPEG, not compression
// alone.
double RunCjpeg(const std::string& ppm, const std::string& out)
{
    return Seconds([&] {
        const pid_t pid = fork();
        if (pid == 0)
        {
            execl("/usr/bin/cjpeg", "cjpeg", "-quality", "75", "-outfile", out.c_str(), ppm.c_str(),
                  static_cast<char*>(nullptr));
            // Reached only when execl fails. Without it the child would go on running the
            // benchmark as a second copy; _exit also skips flushing the stdio buffers inherited
            // from the parent.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
    });
}

// JPEG and PNG saves pass identical arguments; only the extension of the path differs.
bool Save(ocImage& image, const std::string& path)
{
    const wxColour white = *wxWHITE;
    return image.SaveToFile(wxString(path), Samples8, false, nullptr, 0, white, 0, white, 0, *ocImage::m_ImageCapNone,
                            0, *ocImage::m_ImageCapNone);
}

// A ratio below 1 means our writer was faster: 0.5 s against 1.0 s prints 0.50.
void Compare(const char* what, double ours, double reference, const char* against)
{
    std::printf("%-6s ours %7.3f s   %-22s %7.3f s   ratio %.2f\n", what, ours, against, reference, ours / reference);
}
} // namespace

int main(int argc, char** argv)
{
    ocbench::Session session(argc, argv, 8000, 4000);
    const int width = session.Width(), height = session.Height();
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = argc > 3 ? argv[3] : tmp ? tmp : "/tmp";
    const bool onlyJpeg = argc > 4 && std::string(argv[4]) == "only-jpeg";

    ocPanoramaDoc doc;
    doc.m_Use45BitPixels = 1;
    doc.m_ColorCorrection.Compute();
    ocbench::Synthetic image(&doc, width, height);
    if (!image.m_Raw)
        return 1;
    image.ComputeRaster();

    // The process id keeps runs that share a folder from overwriting each other's files.
    const std::string base = folder + "/save_bench_" + std::to_string(getpid());
    // Returns before the RGB copy and the PPM are made, so they don't add to the peak memory
    // measured for the save.
    if (onlyJpeg)
    {
        const bool ok = Save(image, base + ".jpg");
        std::remove((base + ".jpg").c_str());
        // Six bytes a pixel for the 16-bit buffer and four for the raster: 8000 x 4000 gives 192
        // MB and 128 MB.
        std::printf("image %d x %d: 16-bit buffer %.0f MB, raster %.0f MB; saved %s\n", width, height,
                    width * 6e-6 * height, width * 4e-6 * height, ok ? "yes" : "NO");
        return ok ? 0 : 1;
    }

    std::printf("image %d x %d (%.1f megapixels)\n", width, height, width * 1e-6 * height);
    const std::vector<unsigned char> rgb = RgbRows(image);
    const std::string ppm = base + ".ppm";
    {
        FILE* f = std::fopen(ppm.c_str(), "wb");
        std::fprintf(f, "P6\n%d %d\n255\n", width, height);
        std::fwrite(rgb.data(), 1, rgb.size(), f);
        std::fclose(f);
    }

    // Each timing is the best of three runs.
    auto best = [](auto f) {
        double t = 1e9;
        for (int i = 0; i < 3; ++i)
            t = std::min(t, Seconds(f));
        return t;
    };
    // RunCjpeg returns its own timing, so the minimum is taken here instead of through best, which
    // times the call itself.
    double cjpeg = 1e9;
    for (int i = 0; i < 3; ++i)
        cjpeg = std::min(cjpeg, RunCjpeg(ppm, base + "_cjpeg.jpg"));
    const double plainJpeg = best([&] { PlainJpeg(rgb, width, height, base + "_plain.jpg"); });
    const double plainPng = best([&] { PlainPng(rgb, width, height, base + "_plain.png"); });
    const bool ok = ocbench::OneThreadThenAll([&] {
        bool saved = true;
        // Save stands before saved in the condition so it runs even after an earlier failure; the
        // other way round, short-circuiting would skip it and a near-zero time would win as the
        // best.
        const double ourJpeg = best([&] { saved = Save(image, base + "_ours.jpg") && saved; });
        const double ourPng = best([&] { saved = Save(image, base + "_ours.png") && saved; });
        Compare("JPEG", ourJpeg, cjpeg, "cjpeg -quality 75");
        Compare("JPEG", ourJpeg, plainJpeg, "libjpeg in process");
        Compare("PNG", ourPng, plainPng, "plain libpng");
        return saved;
    });
    for (const char* suffix : {".ppm", "_ours.jpg", "_cjpeg.jpg", "_plain.jpg", "_ours.png", "_plain.png"})
        std::remove((base + suffix).c_str());
    return ok ? 0 : 1;
}
