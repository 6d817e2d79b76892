// The flat-source image's record in the project file: the full-filter record, then the per-row
// spans of picture, so that a reopened project knows them without warping.
#include "align/ocAlignableFlatSourceImage.h"

#include "document/ocProjectFile.h"
#include "image/ocImageInfo.h"
#include "services/Cor_Memory.h"

namespace
{
// The last version without spans.
constexpr int kSpansAfter = 50;
} // namespace

void ocAlignableFlatSourceImage::Serialize(ocProjectFile& file)
{
    ocAlignableFullFilterImage::Serialize(file);
    if (file.IsStoring())
    {
        // Spans of older lens values would be taken for current ones when read back.
        const int rows = SpansUsable() ? spanRows : 0;
        file << rows;
        for (int i = 0; i < rows; ++i)
            file << spanLeft[i] << spanRight[i];
        return;
    }
    if (file.m_Version > kSpansAfter)
        ReadSpans(file);
    PrepareWarpState();
}

void ocAlignableFlatSourceImage::ReadSpans(ocProjectFile& file)
{
    int rows = 0;
    file >> rows;
    if (rows < 0 || rows > ocImageLimits::kMaxSide)
        file.Throw();
    const size_t bytes = sizeof(int) * static_cast<size_t>(rows > 0 ? rows : 1);
    spanLeft = static_cast<int*>(Cor_Realloc(spanLeft, bytes));
    spanRight = static_cast<int*>(Cor_Realloc(spanRight, bytes));
    spanRows = 0;
    for (int i = 0; i < rows; ++i)
        file >> spanLeft[i] >> spanRight[i];
    spanRows = rows;
}
