// The project's colour adjustment: levels, three colour wheels, saturation, monochrome and
// negative. It turns its values into per-channel lookup tables that map a 16-bit sample (lowest
// bit cleared) to a corrected 8-bit and 16-bit sample; images apply the document's tables when they
// build their display raster and corrected scan lines.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/object.h>

#include <cstdint>

class ocProjectFile;

// One slice of one channel's pair of tables, filled by Compute(ComputeParams*).
struct OCCORE_API ComputeParams
{
    uint8_t* table8;
    uint16_t* table16;
    double slope;
    double offset;
    double gamma;
    int32_t start;
    int32_t rampStart;
    int32_t rampEnd;
    int32_t end;
    int32_t lowFill;
    int32_t highFill;
};

OCCORE_API int Compute(ComputeParams* params);

class OCCORE_API ocColorCorrection : public wxObject
{
    wxDECLARE_DYNAMIC_CLASS(ocColorCorrection);

public:
    static const int TableSize = 65536;

    ocColorCorrection();
    ~ocColorCorrection() override;
    ocColorCorrection(const ocColorCorrection&) = delete;
    ocColorCorrection& operator=(const ocColorCorrection&) = delete;

    // Copies the values (not the tables, not the black thresholds).
    virtual void LoadFrom(const ocColorCorrection* other);
    // Identity values; existing tables are refilled with the identity at once.
    virtual void Reset();
    virtual bool Equals(const ocColorCorrection* other) const;
    // The correction's record in a project file: the ten values, the two flags and the black
    // thresholds (blue first), as the file's version holds them. Neither the input scale nor the
    // tables are stored; the owner computes the tables after reading.
    virtual void Serialize(ocProjectFile& file);

    void Identity() { Reset(); }
    // Black point, white point and gamma of each channel (red, green, blue).
    void ComputeLevels(double* black, double* white, double* gamma) const;
    // Allocates missing tables and rebuilds all six tables and the black thresholds.
    void Compute();

    bool HasTables() const { return m_Table8[0] != nullptr; }

    double m_WhiteBalance;
    double m_WhiteColor;
    double m_MidrangeBalance;
    double m_MidrangeColor;
    double m_BlackBalance;
    double m_BlackColor;
    double m_Saturation;
    double m_BlackLevel;
    double m_WhiteLevel;
    double m_MidrangeLevel;
    bool m_Monochrome;
    bool m_Negative;
    double m_InputScale;
    int32_t m_BlackThreshold[3];
    uint8_t* m_Table8[3];
    uint16_t* m_Table16[3];

private:
    void SetIdentityValues();
};

// The correction as an object of the project file: a back reference once written, else its header
// and record.
OCCORE_API ocProjectFile& operator<<(ocProjectFile& file, ocColorCorrection* correction);
OCCORE_API ocProjectFile& operator>>(ocProjectFile& file, ocColorCorrection*& correction);
