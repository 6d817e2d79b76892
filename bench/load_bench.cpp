// Times loading a JPEG into the image model against libjpeg-turbo's own djpeg decoding the same
// file to /dev/null, side by side, and prints the ratio (best of several runs each).
// Usage: xvfb-run -a load_bench photo.jpg [runs]
// A 24-megapixel test file can be made with:
//   convert hill/1Hill.JPG -resize 6000x4000! -quality 92 /tmp/big.jpg
#include "bench_support.h"

#include "document/ocPanoramaDoc.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
using ocbench::Seconds;

double Djpeg(const char* path)
{
    int status = 0;
    const double seconds = Seconds([&] {
        const pid_t pid = fork();
        if (pid == 0)
        {
            execlp("djpeg", "djpeg", "-dct", "int", "-outfile", "/dev/null", path, static_cast<char*>(nullptr));
            _exit(127);
        }
        waitpid(pid, &status, 0);
    });
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        std::fprintf(stderr, "djpeg failed\n");
        std::exit(1);
    }
    return seconds;
}

double Load(const char* path, bool wide)
{
    ocPanoramaDoc doc;
    doc.m_Use45BitPixels = wide ? 1 : 0;
    doc.m_SwapOutImages = false;
    doc.m_EnableColorManagement = false;
    ocImage image;
    image.m_Document = &doc;
    image.m_Type = wxS("imported");
    if (!image.OpenFile(wxString::FromUTF8(path), false))
    {
        std::fprintf(stderr, "cannot open %s\n", path);
        std::exit(1);
    }
    return Seconds([&] { image.LoadRaw(QualityNormal); });
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: load_bench photo.jpg [runs]\n");
        return 2;
    }
    // Documents read their settings through the application object: give it a store of its own.
    ocbench::Session session(argc, argv);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    ocbench::OneThreadThenAll([&] {
        double djpeg = 1e9, narrow = 1e9, wide = 1e9;
        for (int i = 0; i < runs; ++i)
        {
            djpeg = std::min(djpeg, Djpeg(argv[1]));
            narrow = std::min(narrow, Load(argv[1], false));
            wide = std::min(wide, Load(argv[1], true));
        }
        std::printf("djpeg to /dev/null      %8.1f ms\n", djpeg * 1000);
        std::printf("load, 8-bit raster      %8.1f ms   ratio %.2f\n", narrow * 1000, narrow / djpeg);
        std::printf("load, 16-bit pixels     %8.1f ms   ratio %.2f\n", wide * 1000, wide / djpeg);
        return true;
    });
    return 0;
}
