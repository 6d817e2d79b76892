/*
 * Sets up the process the benchmark programs run in, formats their results and generates their
 * source pictures. A session points the environment at a private folder before wxWidgets starts,
 * and takes both down in reverse order. The two image classes compute each pixel from its position
 * alone, so repeated runs work on the same data. Both write to m_Raw when it exists and to the
 * four-byte m_Raster otherwise.
 */
#include "bench_support.h"

#include "document/ocPanoramaDoc.h"
#include "services/ocApp.h"
#include "services/ocWorkerPool.h"

#include <wx/init.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
class BenchApp : public ocApp
{
};

// The three 16-bit samples of the synthetic picture at (col, row), low bit clear.
inline void Picture(int col, int row, unsigned short v[3])
{
    // The mask also wraps the value at 65536: column 6000 in row 0 gives 66000, stored as 464.
    v[0] = static_cast<unsigned short>((col * 11 + (row & 7) * 900) & 0xFFFE);
    v[1] = static_cast<unsigned short>((row * 13 + (col & 3) * 1500) & 0xFFFE);
    v[2] = static_cast<unsigned short>(((col + row) * 5) & 0xFFFE);
}
} // namespace

namespace ocbench
{
Session::Session(int& argc, char** argv, int width, int height)
    : m_Width(argc > 2 ? std::atoi(argv[1]) : width), m_Height(argc > 2 ? std::atoi(argv[2]) : height)
{
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char folder[] = "/tmp/oc-bench-XXXXXX";
    if (!mkdtemp(folder))
    {
        std::perror("cannot create the private folder");
        std::exit(2);
    }
    m_Folder = folder;
    // Set before wxWidgets and the config store start, so that paths they take from these
    // variables lie in the private folder.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "TMPDIR"})
        setenv(name, folder, 1);
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "cannot initialise wxWidgets (is there an X display?)\n");
        // std::exit does not run the destructor of a half-built Session, so the folder is removed
        // here.
        std::filesystem::remove_all(m_Folder);
        std::exit(2);
    }
    ocApp::CreateConfigStore();
    app->SetInteractive(false);
}

Session::~Session()
{
    wxEntryCleanup();
    std::filesystem::remove_all(m_Folder);
}

bool OneThreadThenAll(const std::function<bool()>& run)
{
    // Read before the loop sets the count to 1. Where it is 1 already, both passes run alike.
    const int all = ocWorkerPool::Threads();
    bool ok = true;
    for (int threads : {1, all})
    {
        ocWorkerPool::SetThreads(threads);
        std::printf("--- %d thread%s ---\n", threads, threads == 1 ? "" : "s");
        // run() stands first so that the second pass still runs after a failed one, while ok stays
        // false.
        ok = run() && ok;
    }
    ocWorkerPool::SetThreads(0);
    return ok;
}

void Table::Report(const std::string& what, double seconds, double units, const char* unit) const
{
    std::printf("%-*s %8.3f s  %*.1f M%s/s\n", m_LabelWidth, what.c_str(), seconds, m_RateWidth, units / seconds / 1e6,
                unit);
}

Synthetic::Synthetic(ocPanoramaDoc* doc, int w, int h)
{
    m_Document = doc;
    m_Computed = true;
    m_Type = wxS("warped");
    SetColor(&doc->m_ColorCorrection);
    SetWidthAndHeight(w, h);
}

// Columns and rows count from the image's corner, so a picture computed in pieces matches one
// computed whole. Pixels between the steps keep their old contents. Nothing is clipped: the
// rectangle must lie inside the image.
void Synthetic::ComputeRawRect(int x, int y, int w, int h, int stepX, int stepY)
{
    unsigned short v[3];
    for (int row = y; row < y + h; row += stepY)
    {
        const size_t first = static_cast<size_t>(row) * m_Width;
        if (m_Raw)
        {
            unsigned short* line = m_Raw->m_Pixels + first * 3;
            for (int col = x; col < x + w; col += stepX)
            {
                Picture(col, row, v);
                unsigned short* p = line + static_cast<size_t>(col) * 3;
                p[0] = v[0], p[1] = v[1], p[2] = v[2];
            }
        }
        else
        {
            unsigned char* line = m_Raster + first * 4;
            for (int col = x; col < x + w; col += stepX)
            {
                Picture(col, row, v);
                unsigned char* p = line + static_cast<size_t>(col) * 4;
                // Keeps bits 4 to 11, so the 8-bit bands wrap every 4096: 4080 gives 255 and 4096
                // gives 0.
                p[0] = static_cast<unsigned char>(v[0] >> 4);
                p[1] = static_cast<unsigned char>(v[1] >> 4);
                p[2] = static_cast<unsigned char>(v[2] >> 4);
                p[3] = 0;
            }
        }
    }
}
namespace
{
// Maps a lattice point and band to 0..16383. The same point gives the same value from every cell
// that touches it, which keeps the noise continuous across cell edges.
unsigned PlaneHash(int64_t i, int64_t j, int k)
{
    uint64_t h = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(j) * 0xC2B2AE3D27D4EB4Full ^
                 static_cast<uint64_t>(k + 1) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<unsigned>((h >> 32) & 0x3FFF);
}

// Bilinear value noise at spacings 64, 16 and 4.
unsigned PlaneValue(int x, int y, int k)
{
    unsigned sum = 8000;
    for (int shift : {6, 4, 2})
    {
        // At shift 6, x = 100 lies in cell 1 at s = 36, so its corners weigh 28 and 36 out of 64.
        const int i = x >> shift, j = y >> shift, s = x & ((1 << shift) - 1), t = y & ((1 << shift) - 1);
        const int n = 1 << shift;
        const unsigned a = PlaneHash(i, j, k) * (n - s) + PlaneHash(i + 1, j, k) * s;
        const unsigned b = PlaneHash(i, j + 1, k) * (n - s) + PlaneHash(i + 1, j + 1, k) * s;
        // The weights add up to n * n, which the shift divides out. The total stays within 8000 +
        // 3 * 16383 = 57149.
        sum += (a * (n - t) + b * t) >> (2 * shift);
    }
    return std::min(sum, 65535u);
}
} // namespace

PlaneView::PlaneView(ocPanoramaDoc* doc, int w, int h, int left, int top) : m_Left(left), m_Top(top)
{
    m_Document = doc;
    m_Computed = true;
    m_Type = wxS("imported");
    SetColor(&doc->m_ColorCorrection);
    SetWidthAndHeight(w, h);
    // Virtual calls made during construction stop at PlaneView, so a derived class's Position has
    // no effect on these pixels.
    ComputeRaw(0, 0, w, h, 1, 1);
}

void PlaneView::Position(int col, int row, int* x, int* y) const
{
    *x = col + m_Left;
    *y = row + m_Top;
}

void PlaneView::ComputeRawRect(int x, int y, int w, int h, int stepX, int stepY)
{
    for (int row = y; row < y + h; row += stepY)
        for (int col = x; col < x + w; col += stepX)
        {
            const size_t at = static_cast<size_t>(row) * m_Width + col;
            int px, py;
            Position(col, row, &px, &py);
            for (int k = 0; k < 3; ++k)
            {
                const unsigned v = PlaneValue(px, py, k);
                if (m_Raw)
                    m_Raw->m_Pixels[at * 3 + k] = static_cast<unsigned short>(v & 0xFFFE);
                else
                    m_Raster[at * 4 + k] = static_cast<unsigned char>(v >> 8);
            }
            if (!m_Raw)
                m_Raster[at * 4 + 3] = 0;
        }
}

} // namespace ocbench
