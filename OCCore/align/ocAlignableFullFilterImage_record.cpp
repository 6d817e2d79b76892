// The full-filter image's record in the project file: the alignable record (which leaves the image
// lazy), then a grid that this program writes empty and skips when a file holds one.
#include "align/ocAlignableFullFilterImage.h"

#include "document/ocProjectFile.h"

namespace
{
// The last version without the grid.
constexpr int kGridAfter = 1;
} // namespace

void ocAlignableFullFilterImage::Serialize(ocProjectFile& file)
{
    ocAlignableImage::Serialize(file);
    if (file.IsStoring())
    {
        file << 0 << 0 << 0;
        return;
    }
    if (file.m_Version > kGridAfter)
    {
        int columns = 0, rows = 0, spare = 0;
        file >> columns >> rows >> spare;
        // A grid that outlasts the file ends the read there.
        if (columns != 0 && rows > 0)
            for (long long i = 0, n = static_cast<long long>(columns) * rows; i < n; ++i)
            {
                double x, y;
                file >> x >> y;
            }
    }
}
