// The projection conversion stage: re-projects a panorama into the spherical, cylindrical or flat
// projection or one of the three cube layouts. The geometry comes from the first panoramic image
// below the stage (passing through pass-through stages); the pixels and size that are sampled are
// those of the direct source. A source chain without a panoramic image is copied unchanged and only
// relabelled.
#pragma once

#include "stages/ocSingleSourceImage.h"

class OCCORE_API ocConvertedImage : public ocSingleSourceImage
{
    wxDECLARE_DYNAMIC_CLASS(ocConvertedImage);

public:
    ocConvertedImage();
    explicit ocConvertedImage(ocImage* source);

    virtual void SetHasHotspots(bool on) { m_HasHotspots = on; }
    virtual bool HasHotspots() { return m_HasHotspots; }
    virtual void SetNeedsMultipleOf96(bool on) { m_NeedsMultipleOf96 = on; }
    virtual bool NeedsMultipleOf96() { return m_NeedsMultipleOf96; }
    // The high-quality sample at output point (x, y): three 16-bit samples for SampleSize16, else
    // four bytes.
    virtual void GetHighQPixelAt(double x, double y, void* out, SampleSize size);

    ocImage* Clone() override;
    // The single-source record alone; read back lazy.
    void Serialize(ocProjectFile& file) override;
    void CloneInitFrom(ocImage* from) override;
    // Takes effect at the next computation, which also recomputes the size.
    void SetProjection(Projection projection) override;
    void GetHighQPixelAt(double x, double y, unsigned char* out) override;
    void GetHighQPixelAt(double x, double y, unsigned short* out) override;
    void LoadRaw(Quality quality) override;

    // The image whose projection and fields of view drive the conversion: the first panoramic
    // image from the source down, passing through single-source stages; else the last image
    // reached. Null without a source.
    ocImage* PanoramicSource();

    // The fourth byte of 8-bit pixels follows the nearest source pixel, and blank pixels get 0
    // there instead of 1.
    bool m_HasHotspots;
    // A cylindrical output width is rounded up to a multiple of 96.
    bool m_NeedsMultipleOf96;

private:
    void InitConverted();
    // Sets the output size and fields of view for a conversion of `panorama` (`sourceWidth` pixels
    // wide) to the stage's projection.
    void SizeOutput(ocImage* panorama, int sourceWidth);
    // Copies the source unchanged and relabels its field of view.
    void CopySource(ocImage* panorama);
    void FinishComputation();
    template <typename Mode>
    void Convert(ocImage* panorama);
    template <typename Mode>
    void CopyPixels();
};
