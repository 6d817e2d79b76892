/*
 * Converts 16-bit RGB pixels between two matrix profiles through tables prepared in advance. For
 * accepts or refuses a profile pair, and Build then reduces it to three decoding tables, one 3 x 3
 * matrix and three encoding tables. Run looks up each sample, applies the matrix and lets Encode
 * interpolate the result. A null pointer from For means that this route can't serve the pair. Run
 * only reads the tables, so they must have been built completely first.
 */
#include "image/ocMatrixShaper.h"

#include <cmath>

namespace
{
// Steps of the encoding table. It is indexed by the square root of linear light, which spreads
// the steep start of gamma curves over many entries.
constexpr int kEncodeSteps = 65536;

bool IsRGBMatrixShaper(cmsHPROFILE profile)
{
    // Device links and abstract profiles are turned away because they don't describe a single RGB
    // device.
    const cmsProfileClassSignature kind = cmsGetDeviceClass(profile);
    return cmsGetColorSpace(profile) == cmsSigRgbData && cmsGetPCS(profile) == cmsSigXYZData &&
           kind != cmsSigLinkClass && kind != cmsSigAbstractClass && cmsIsMatrixShaper(profile);
}

// The colorants as the columns of a linear RGB -> PCS XYZ matrix; false when a tag is missing.
bool ColorantMatrix(cmsHPROFILE profile, double m[9])
{
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int c = 0; c < 3; c++)
    {
        // The tag data belongs to the profile and must not be freed.
        const cmsCIEXYZ* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[c]));
        if (!xyz)
            return false;
        m[0 * 3 + c] = xyz->X;
        m[1 * 3 + c] = xyz->Y;
        m[2 * 3 + c] = xyz->Z;
    }
    return true;
}

bool Invert(const double m[9], double out[9])
{
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    // A nearly zero determinant means the colorants don't span three dimensions, so there is no
    // usable inverse.
    if (std::fabs(det) < 1e-12)
        return false;
    // The cofactors are listed already transposed, so dividing by the determinant is all that
    // remains.
    const double cof[9] = {m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                           m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                           m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
    for (int i = 0; i < 9; i++)
        out[i] = cof[i] / det;
    return true;
}

const cmsToneCurve* Curve(cmsHPROFILE profile, int channel)
{
    const cmsTagSignature tags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    return static_cast<const cmsToneCurve*>(cmsReadTag(profile, tags[channel]));
}
}  // namespace

std::unique_ptr<ocMatrixShaper> ocMatrixShaper::For(const std::vector<cmsHPROFILE>& profiles,
                                                    const std::vector<cmsUInt32Number>& intents)
{
    // Matrix-shaper profiles render every intent colorimetrically; only absolute scales by the whites.
    if (profiles.size() != 2 || intents[1] == INTENT_ABSOLUTE_COLORIMETRIC || !IsRGBMatrixShaper(profiles[0]) ||
        !IsRGBMatrixShaper(profiles[1]))
        return nullptr;
    std::unique_ptr<ocMatrixShaper> shaper(new ocMatrixShaper);
    if (!shaper->Build(profiles[0], profiles[1]))
        return nullptr;
    return shaper;
}

bool ocMatrixShaper::Build(cmsHPROFILE from, cmsHPROFILE to)
{
    // The product is inverse(to) * from, which leads from linear source RGB through XYZ to linear
    // target RGB. Two profiles with equal colorants give nearly the identity.
    double toXYZ[9], fromXYZ[9], inverse[9];
    if (!ColorantMatrix(from, toXYZ) || !ColorantMatrix(to, fromXYZ) || !Invert(fromXYZ, inverse))
        return false;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
        {
            double sum = 0;
            for (int k = 0; k < 3; k++)
                sum += inverse[r * 3 + k] * toXYZ[k * 3 + c];
            m_matrix[r * 3 + c] = static_cast<float>(sum);
        }

    for (int channel = 0; channel < 3; channel++)
    {
        const cmsToneCurve* decode = Curve(from, channel);
        const cmsToneCurve* forward = Curve(to, channel);
        // Unlike the two curves read from the profiles, the reversed one is owned here and is
        // freed on both the failing and the normal path.
        cmsToneCurve* encode = forward ? cmsReverseToneCurve(forward) : nullptr;
        if (!decode || !encode)
        {
            if (encode)
                cmsFreeToneCurve(encode);
            return false;
        }
        // One entry for each possible 16-bit sample, so Run can index without a range test.
        m_decode[channel].resize(65536);
        for (int v = 0; v < 65536; v++)
            m_decode[channel][v] = cmsEvalToneCurveFloat(decode, v / 65535.0f);
        // The extra entry lets Encode read the right-hand neighbour of the last interval.
        m_encode[channel].resize(kEncodeSteps + 1);
        for (int i = 0; i <= kEncodeSteps; i++)
        {
            // The index is the square root of the light, so entry 32768 has root 0.5 and holds the
            // code for 0.25.
            const double root = static_cast<double>(i) / kEncodeSteps;
            m_encode[channel][i] = cmsEvalToneCurveFloat(encode, static_cast<float>(root * root)) * 65535.0f;
        }
        cmsFreeToneCurve(encode);
    }
    return true;
}

inline unsigned short ocMatrixShaper::Encode(int channel, float linear) const
{
    // Written as a negated test so that NaN also becomes 0 instead of an invalid index.
    if (!(linear > 0.0f))
        linear = 0.0f;
    else if (linear > 1.0f)
        linear = 1.0f;
    const float position = std::sqrt(linear) * kEncodeSteps;
    int index = static_cast<int>(position);
    // Full light gives position 65536. Stepping back to 65535 leaves a fraction of 1, which yields
    // exactly the last entry.
    if (index >= kEncodeSteps)
        index = kEncodeSteps - 1;
    const float* table = m_encode[channel].data() + index;
    const float value = table[0] + (position - index) * (table[1] - table[0]);
    // Adding 0.5 rounds to nearest; values from 65535 up are caught first, so the conversion can't
    // overflow.
    return static_cast<unsigned short>(value <= 0.0f ? 0.0f : value >= 65535.0f ? 65535.0f : value + 0.5f);
}

void ocMatrixShaper::Run(const unsigned short* src, int width, int height, int srcRowBytes, unsigned short* dst,
                         int dstRowBytes) const
{
    const float* m = m_matrix;
    for (int y = 0; y < height; y++)
    {
        // Row distances are in bytes, hence the detour through char pointers.
        const unsigned short* s = reinterpret_cast<const unsigned short*>(
            reinterpret_cast<const unsigned char*>(src) + static_cast<size_t>(y) * srcRowBytes);
        unsigned short* d =
            reinterpret_cast<unsigned short*>(reinterpret_cast<unsigned char*>(dst) + static_cast<size_t>(y) * dstRowBytes);
        for (int x = 0; x < width; x++, s += 3, d += 3)
        {
            const float r = m_decode[0][s[0]], g = m_decode[1][s[1]], b = m_decode[2][s[2]];
            // All three results are computed before any is stored, so source and destination may
            // be the same buffer.
            const unsigned short outR = Encode(0, m[0] * r + m[1] * g + m[2] * b);
            const unsigned short outG = Encode(1, m[3] * r + m[4] * g + m[5] * b);
            const unsigned short outB = Encode(2, m[6] * r + m[7] * g + m[8] * b);
            d[0] = outR;
            d[1] = outG;
            d[2] = outB;
        }
    }
}
