// The alignable image's record in the project file: written whole in the current form, read as the
// file's version holds it. A reference that would make the images a ring is refused.
#include "align/ocAlignableImage.h"

#include "decorations/ocStitchDecoration.h"
#include "document/ocProjectFile.h"
#include "document/ocSettingRanges.h"

#include <set>

namespace
{
// First versions that carry a field, and the last ones of older encodings.
constexpr int kAlignableSizeAfter = 49;
constexpr int kReservedAfter = 51;
constexpr int kSimplexAfter = 52;
constexpr int kTiltAfter = 47;
constexpr int kLastFloats = 26;
constexpr int kBarrelAfter = 30;
constexpr int kFalloffAfter = 32;
constexpr int kProjectionFrom = 25;
constexpr int kProjectionUpTo = 29;
constexpr int kExposureKeptAfter = 41;
constexpr int kRatioFrom = 2;
constexpr int kBlackLevelsAfter = 33;

void Flag(ocProjectFile& file, bool& flag)
{
    SerializeFlag(file, flag);
}

void Simplex(ocProjectFile& file, ocSimplexVector& v)
{
    Flag(file, v.valid);
    for (int i = 0; i < ocSimplexVector::Parameters; ++i)
        if (file.IsStoring())
            file << v[i];
        else
            file >> v[i];
    if (file.IsStoring())
        file << v.error;
    else
        file >> v.error;
}

// A double, stored as a float in the oldest files.
double ReadValue(ocProjectFile& file)
{
    if (file.m_Version > kLastFloats)
    {
        double v;
        file >> v;
        return v;
    }
    float f;
    file >> f;
    return f;
}
} // namespace

void ocAlignableImage::Serialize(ocProjectFile& file)
{
    ocImage::Serialize(file);
    if (file.IsStoring())
    {
        file << m_AlignableWidth << m_AlignableHeight << m_DeltaX << m_DeltaY;
        Flag(file, m_AutoExposure);
        Flag(file, m_CenterWeighted);
        file << 0;
        Simplex(file, m_SimplexPair);
        Simplex(file, m_SimplexApplied);
        file << m_DefinedMarkers;
        Flag(file, m_SimplexSolved);
        file << m_Pitch << m_Roll << m_FocalLength << m_BarrelAmount << m_FalloffAmount << m_FalloffSize
             << m_ReferenceExposure << m_Exposure << 0;
        file << m_Reference;
        file << m_ExposureRatio << m_BlackLevel[0] << m_BlackLevel[1] << m_BlackLevel[2];
        return;
    }

    const int v = file.m_Version;
    if (v > kAlignableSizeAfter)
        file >> m_AlignableWidth >> m_AlignableHeight;
    file >> m_DeltaX >> m_DeltaY;
    Flag(file, m_AutoExposure);
    Flag(file, m_CenterWeighted);
    int ignored;
    if (v > kReservedAfter)
        file >> ignored;
    if (v > kSimplexAfter)
    {
        Simplex(file, m_SimplexPair);
        Simplex(file, m_SimplexApplied);
        file >> m_DefinedMarkers;
        Flag(file, m_SimplexSolved);
    }
    if (v > kTiltAfter)
        file >> m_Pitch >> m_Roll;
    m_FocalLength = ReadValue(file);
    if (v > kBarrelAfter)
        file >> m_BarrelAmount;
    if (v > kFalloffAfter)
        file >> m_FalloffAmount >> m_FalloffSize;
    if (v >= kProjectionFrom && v <= kProjectionUpTo)
    {
        file >> m_Projection;
        if (m_Projection < ProjectionSpherical || m_Projection > ProjectionCubicCruciform)
            file.Throw();
    }
    m_ReferenceExposure = ReadValue(file);
    m_Exposure = ReadValue(file);
    const bool keepExposure = v > kExposureKeptAfter || m_AutoExposure;
    if (!keepExposure)
        m_ReferenceExposure = m_Exposure = 1.0;
    file >> ignored;
    SetSizeNormalisers();

    ocAlignableImage* reference = nullptr;
    file >> reference;
    // Each image is placed against the one before it: a chain that returns to this image has no start.
    std::set<const ocAlignableImage*> chain{this};
    for (const ocAlignableImage* r = reference; r; r = r->m_Reference)
        if (!chain.insert(r).second)
            file.Throw();
    m_Reference = reference;

    if (v >= kRatioFrom)
        m_ExposureRatio = ReadValue(file);
    if (!keepExposure)
        m_ExposureRatio = 1.0;
    if (v > kBlackLevelsAfter)
        file >> m_BlackLevel[0] >> m_BlackLevel[1] >> m_BlackLevel[2];
    KeepReadNumbersInRange();
    m_Lazy = true;
    DropDuplicateStitchingPoints();
}

// Numbers no edit could have left come to the nearest an edit could: an offset past any
// panorama would size one beyond memory, a lens or an exposure of no number would spread through
// every pixel.
void ocAlignableImage::KeepReadNumbersInRange()
{
    using namespace ocSettingRange;
    m_AlignableWidth = kImageSide.Clamp(m_AlignableWidth);
    m_AlignableHeight = kImageSide.Clamp(m_AlignableHeight);
    m_DeltaX = kImageOffset.Clamp(m_DeltaX);
    m_DeltaY = kImageOffset.Clamp(m_DeltaY);
    m_Pitch = kTilt.Clamp(m_Pitch);
    m_Roll = kTilt.Clamp(m_Roll);
    m_FocalLength = kLensPixels.Clamp(m_FocalLength);
    m_BarrelAmount = kSolvedLens.Clamp(m_BarrelAmount);
    m_FalloffAmount = kSolvedLens.Clamp(m_FalloffAmount);
    m_FalloffSize = kSolvedLens.Clamp(m_FalloffSize);
    m_ExposureRatio = kExposureRatio.Clamp(m_ExposureRatio);
    m_ReferenceExposure = kExposure.Clamp(m_ReferenceExposure);
    m_Exposure = kExposure.Clamp(m_Exposure);
    for (int& level : m_BlackLevel)
        level = kBlackLevel.Clamp(level);
}

// The first point of each id stays; a later one of the same id is deleted.
void ocAlignableImage::DropDuplicateStitchingPoints()
{
    std::set<unsigned char> seen;
    wxListOfDecorationsNode* node = m_Decorations.GetFirst();
    while (node)
    {
        wxListOfDecorationsNode* next = node->GetNext();
        ocStitchDecoration* point = dynamic_cast<ocStitchDecoration*>(node->GetData());
        if (point)
        {
            const unsigned char id = point->GetId();
            const bool counted = (id >= '0' && id <= '9') || (id >= 'A' && id <= 'Z');
            if (counted && !seen.insert(id).second)
            {
                m_Decorations.Erase(node);
                delete point;
            }
        }
        node = next;
    }
}

ocProjectFile& operator<<(ocProjectFile& file, ocAlignableImage* image)
{
    file.WriteObject(image);
    return file;
}

ocProjectFile& operator>>(ocProjectFile& file, ocAlignableImage*& image)
{
    image = static_cast<ocAlignableImage*>(ReadImageReference(file, wxCLASSINFO(ocAlignableImage)));
    return file;
}
