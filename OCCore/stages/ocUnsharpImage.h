// The sharpen stage: an unsharp mask. Each pixel is compared with a separable Gaussian blur of its
// neighbourhood, and the difference, scaled by the amount and less the threshold, is added back.
// Computed by rectangles, so that while a setting changes only the part on screen is recomputed.
#pragma once

#include "stages/ocSingleSourceImage.h"

#include <vector>

class OCCORE_API ocUnsharpImage : public ocSingleSourceImage
{
    wxDECLARE_DYNAMIC_CLASS(ocUnsharpImage);

public:
    ocUnsharpImage();
    explicit ocUnsharpImage(ocImage* source);

    ocImage* Clone() override;
    // The image record, the amount, radius and threshold; read back lazy.
    void Serialize(ocProjectFile& file) override;
    void CloneInitFrom(ocImage* from) override;
    // The base's, then the new source's size with fresh buffers (nothing valid, not lazy).
    void SetSourceImage(ocImage* source) override;
    void LoadRaw(Quality quality) override { LoadRawFromSource(quality); }
    void ComputeRawRect(int x, int y, int w, int h, int stepX, int stepY) override;
    bool CreateFromDecorations(const ListOfDecorations*) override { return CreateLazyFromSource(); }

    // Each drops the valid pixels and stores the value; no range check.
    void SetAmount(int amount);
    void SetRadius(double radius);
    void SetThreshold(int threshold);

    // The fixed-point Gaussian taps g[-n..n] for a radius (clamped to 0.1 ... 50), stored from
    // index 0.
    static std::vector<int> Kernel(double radius);

    int m_Amount;       // percent
    double m_Radius;    // standard deviation of the blur, pixels
    int m_Threshold;    // in 8-bit levels

private:
    template <typename Mode>
    void Sharpen(const std::vector<int>& columns, const std::vector<int>& rows);
};
