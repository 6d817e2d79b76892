// Direct 16-bit matching between two RGB matrix-shaper profiles (sRGB, Adobe RGB, ProPhoto and
// nearly every other working space). LittleCMS precalculates 16-bit transforms on a grid, which
// near black, where a pure gamma curve is steepest, misses by up to a few per cent of full scale;
// this path evaluates the curves and the matrix itself and stays within a level.
#pragma once

#include <lcms2.h>

#include <memory>
#include <vector>

class ocMatrixShaper
{
public:
    // The direct path for a chain, or null when the chain is not two RGB matrix-shaper profiles
    // joined by a relative intent.
    static std::unique_ptr<ocMatrixShaper> For(const std::vector<cmsHPROFILE>& profiles,
                                               const std::vector<cmsUInt32Number>& intents);

    // Matches pixels of three 16-bit samples, red first; src and dst may be the same buffer.
    void Run(const unsigned short* src, int width, int height, int srcRowBytes, unsigned short* dst,
             int dstRowBytes) const;

private:
    ocMatrixShaper() = default;
    bool Build(cmsHPROFILE from, cmsHPROFILE to);
    unsigned short Encode(int channel, float linear) const;

    std::vector<float> m_decode[3];  // sample -> linear light, one entry per 16-bit value
    std::vector<float> m_encode[3];  // linear light -> sample, over the square root of linear light
    float m_matrix[9] = {};          // source linear RGB -> destination linear RGB
};
