// The resize stage: a copy of its source at another size, by a separable two-lobe Lanczos filter in
// fixed point (resizing, reduced copies for export) or by fast bilinear subsampling (thumbnails).
// The output size is worked out from the source's current size at every computation, so that a
// thumbnail follows its image.
#pragma once

#include "stages/ocSingleSourceImage.h"

// Which side of the output follows the source's aspect ratio.
typedef int AspectStyle;
enum
{
    AspectBoth = 0,   // width and height both given
    AspectWidth = 1,  // width given, height follows
    AspectHeight = 2, // height given, width follows
};

class OCCORE_API ocResampledImage : public ocSingleSourceImage
{
    wxDECLARE_DYNAMIC_CLASS(ocResampledImage);

public:
    ocResampledImage();
    ocResampledImage(ocImage* source, int width, int height, bool filtered, AspectStyle style, wxString type,
                     int progressIndex, int progressCount);

    ocImage* Clone() override;
    // The image record, the filtered flag and the aspect style; read back lazy.
    void Serialize(ocProjectFile& file) override;
    void CloneInitFrom(ocImage* from) override;
    void LoadRaw(Quality quality) override;

    // Take effect at the next computation.
    void SetAspectStyle(AspectStyle style) { m_AspectStyle = style; }
    void SetFiltered(bool filtered) { m_Filtered = filtered; }

    // The output size for the source's current size; false when it cannot be decided (a zero
    // side the style needs, or an empty source).
    bool OutputSize(int& w, int& h) const;

    bool m_Filtered;
    AspectStyle m_AspectStyle;
    // The box a thumbnail must fit; used when both sides are greater than 0.
    int m_FitWidth;
    int m_FitHeight;

private:
    // The last output size refused as too large, so that it is told once.
    ocSize m_RefusedSize;
    void LoadRawFiltered();
    void LoadRawSubsampled();
    // Tells the user that an output of w x h pixels is more than an image may hold.
    void RefuseSize(int w, int h);
    // Steps shared by both algorithms: false when the stage is current or was read from its file.
    bool BeginComputation();
    template <typename Mode>
    bool Filter(const std::vector<const void*>& sourceRows, int w, int h);
    template <typename Mode>
    void Subsample(const std::vector<const void*>& sourceRows, int srcW, int srcH);
};
