// The enhance stage: its source convolved with a 3 x 3 or 5 x 5 kernel of real weights, by default
// a sharpening kernel made from one strength. The kernel editor's switches are kept with the
// kernel so that the editor can be reopened on the stage; only the filter type and the normalize
// switch change the computation.
#pragma once

#include "stages/ocSingleSourceImage.h"

#include <vector>

typedef int FilterStyle;
enum
{
    FilterKernel3x3 = 0,
    FilterKernel5x5 = 1,
    FilterSharpen = 2, // made from a strength; uses the inner 3 x 3 entries
};

class OCCORE_API ocFilterImage : public ocSingleSourceImage
{
    wxDECLARE_DYNAMIC_CLASS(ocFilterImage);

public:
    ocFilterImage();
    explicit ocFilterImage(ocImage* source);

    ocImage* Clone() override;
    // The image record, the symmetries, style, generation and the 25 weights; read back lazy.
    void Serialize(ocProjectFile& file) override;
    void CloneInitFrom(ocImage* from) override;
    void LoadRaw(Quality quality) override { LoadRawFromSource(quality); }
    void ComputeRawRect(int x, int y, int w, int h, int stepX, int stepY) override;
    bool CreateFromDecorations(const ListOfDecorations*) override { return CreateLazyFromSource(); }

    // Every setter drops the valid pixels first.
    virtual void SetCircularlySymmetric(bool on);
    virtual void SetFilterGeneration(double strength);
    virtual void SetHorizontallySymmetric(bool on);
    virtual void SetKernel(double (*kernel)[5]);
    virtual void SetNormalize(bool on);
    virtual void SetSeparable(bool on);
    // A sharpening kernel of strength a that sums to 1: centre 1 + a, the edge neighbours share
    // -a / (4 + 2 sqrt 2) each and the diagonal ones that divided by sqrt 2. The outer ring, the
    // style and the filter generation stay as they are.
    virtual void SetSharpen(double a);
    virtual void SetStyle(FilterStyle style);
    virtual void SetVerticallySymmetric(bool on);
    virtual bool GetCircularlySymmetric() { return m_CircularlySymmetric; }
    virtual double GetFilterGeneration() { return m_FilterGeneration; }
    virtual bool GetHorizontallySymmetric() { return m_HorizontallySymmetric; }
    // The stage's own array; writing through it bypasses the invalidation.
    virtual double (*GetKernel())[5] { return m_Kernel; }
    virtual bool GetNormalize() { return m_Normalize; }
    virtual bool GetSeparable() { return m_Separable; }
    virtual FilterStyle GetStyle() { return m_Style; }
    virtual bool GetVerticallySymmetric() { return m_VerticallySymmetric; }

    bool m_HorizontallySymmetric;
    bool m_VerticallySymmetric;
    bool m_CircularlySymmetric;
    bool m_Separable;
    bool m_Normalize;
    FilterStyle m_Style;
    double m_FilterGeneration;
    // [i][j] weighs the source pixel i - 2 rows below and j - 2 columns right of the output pixel.
    double m_Kernel[5][5];

private:
    template <typename Mode>
    void Convolve(int x0, int x1, int y0, int y1);
};
