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
void ReadValue(ocProjectFile& file, double& v)
{
    if (file.m_Version > kLastFloats)
    {
        file >> v;
        return;
    }
    float f;
    file >> f;
    v = f;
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
    ReadValue(file, m_FocalLength);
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
    ReadValue(file, m_ReferenceExposure);
    ReadValue(file, m_Exposure);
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
        ReadValue(file, m_ExposureRatio);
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
    kImageSide.Keep(m_AlignableWidth);
    kImageSide.Keep(m_AlignableHeight);
    kImageOffset.Keep(m_DeltaX);
    kImageOffset.Keep(m_DeltaY);
    // A number of no number is none found: no tilt, no lens, no correction, an exposure ratio
    // still to measure and the plain exposure.
    kTilt.Keep(m_Pitch, 0.0);
    kTilt.Keep(m_Roll, 0.0);
    kLensPixels.Keep(m_FocalLength, 0.0);
    kSolvedLens.Keep(m_BarrelAmount, 0.0);
    kSolvedLens.Keep(m_FalloffAmount, 0.0);
    kSolvedLens.Keep(m_FalloffSize, 0.0);
    kExposureRatio.Keep(m_ExposureRatio, kUnmeasured);
    kExposure.Keep(m_ReferenceExposure, 1.0);
    kExposure.Keep(m_Exposure, 1.0);
    for (int& level : m_BlackLevel)
        kBlackLevel.Keep(level);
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
