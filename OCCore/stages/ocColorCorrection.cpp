/*
 * Turns a set of colour values into six lookup tables, an 8-bit and a 16-bit one per channel.
 * ComputeLevels reduces levels and wheels to a black point, white point and gamma per channel; the
 * member Compute makes a straight line of them, finds where it crosses 0 and 1, and lets the free
 * Compute fill the entries. New values do not reach the tables by themselves, so Compute has to
 * run after LoadFrom or Serialize, while Reset refills existing tables itself. Saturation and the
 * monochrome flag are stored and compared here but do not enter the tables.
 */
#include "stages/ocColorCorrection.h"

#include "decorations/ocDecoration.h"
#include "document/ocProjectFile.h"
#include "document/ocSettingRanges.h"
#include "services/Cor_Memory.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

wxIMPLEMENT_DYNAMIC_CLASS(ocColorCorrection, wxObject);

namespace
{
const double TwoThirdsPi = 2.0943951023931953;
const double ChannelAngle[3] = {0.0, -TwoThirdsPi, TwoThirdsPi};

// Splits one wheel setting over the channels, which sit 120 degrees apart, so the three terms add
// up to zero. Strength 1 at hue 0 gives red 0.5 and green and blue -0.25 each.
double WheelTerm(double strength, double hueDegrees, int channel)
{
    return 0.5 * strength * std::cos(hueDegrees * M_PI / 180.0 - ChannelAngle[channel]);
}

// The upper bound is 65536, not 65535, because the result is a ramp boundary that may lie one past
// the last entry. Not-a-number fails the comparison and gives 0.
int32_t RoundClamped(double v)
{
    double r = std::nearbyint(v);
    if (!(r >= 0.0))
        return 0;
    return r >= 65536.0 ? 65536 : static_cast<int32_t>(r);
}

int32_t ToInt32(double v)
{
    double r = std::nearbyint(v);
    if (!(r > -2147483648.0))
        return INT32_MIN;
    return r >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(r);
}

// Advances the caller's index, so the next section starts where this one stopped. Just the even
// entries are written, so a lookup must clear the sample's lowest bit.
void Fill(ComputeParams* p, int32_t& i, int32_t limit, int32_t fill)
{
    for (; i < (limit & ~1); i += 2)
    {
        p->table16[i] = static_cast<uint16_t>(fill);
        p->table8[i] = static_cast<uint8_t>(fill >> 8);
    }
}
} // namespace

int Compute(ComputeParams* p)
{
    int32_t i = p->start & ~1;
    Fill(p, i, std::max(p->start, p->rampStart), p->lowFill);
    for (int32_t limit = std::min(p->rampEnd, p->end) & ~1; i < limit; i += 2)
    {
        // A ramp edge rounded to an even index can lie slightly outside 0 to 1: a negative base
        // with a fractional gamma gives not-a-number, which ends as 0, and a result above 1 is cut
        // to 65535. With slope 1/65535, offset 0 and gamma 1, entry 32768 gets 32768 and, in the
        // 8-bit table, 128.
        double d = std::pow(i * p->slope + p->offset, p->gamma) * 65535.0 + 0.5;
        int32_t n = 0;
        if (!(d > -1.0))
            n = -1; // below zero, not-a-number included
        else if (d >= 65536.0)
            n = 65536;
        else
            n = static_cast<int32_t>(d);
        n = std::clamp(n, 0, 65535);
        p->table16[i] = static_cast<uint16_t>(n);
        p->table8[i] = static_cast<uint8_t>(n >> 8);
    }
    Fill(p, i, p->end, p->highFill);
    return 0;
}

ocColorCorrection::ocColorCorrection()
    : m_BlackThreshold{0, 0, 0}, m_Table8{nullptr, nullptr, nullptr}, m_Table16{nullptr, nullptr, nullptr}
{
    SetIdentityValues();
}

ocColorCorrection::~ocColorCorrection()
{
    for (int c = 0; c < 3; ++c)
    {
        Cor_Free(m_Table8[c]);
        Cor_Free(m_Table16[c]);
    }
}

void ocColorCorrection::SetIdentityValues()
{
    // Levels are offsets from neutral: 0 stands for a white point of 1.0 and a gamma of 1.
    m_WhiteBalance = m_WhiteColor = 0.0;
    m_MidrangeBalance = m_MidrangeColor = 0.0;
    m_BlackBalance = m_BlackColor = 0.0;
    m_Saturation = 0.0;
    m_BlackLevel = m_WhiteLevel = m_MidrangeLevel = 0.0;
    m_Monochrome = false;
    m_Negative = false;
    m_InputScale = 1.0;
}

void ocColorCorrection::LoadFrom(const ocColorCorrection* o)
{
    m_WhiteBalance = o->m_WhiteBalance;
    m_WhiteColor = o->m_WhiteColor;
    m_MidrangeBalance = o->m_MidrangeBalance;
    m_MidrangeColor = o->m_MidrangeColor;
    m_BlackBalance = o->m_BlackBalance;
    m_BlackColor = o->m_BlackColor;
    m_Saturation = o->m_Saturation;
    m_BlackLevel = o->m_BlackLevel;
    m_WhiteLevel = o->m_WhiteLevel;
    m_MidrangeLevel = o->m_MidrangeLevel;
    m_Monochrome = o->m_Monochrome;
    m_Negative = o->m_Negative;
    m_InputScale = o->m_InputScale;
}

void ocColorCorrection::Reset()
{
    SetIdentityValues();
    // Compute allocates the six tables together, so channel 0 answers for the rest.
    if (!HasTables())
        return;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < TableSize; ++i)
        {
            m_Table16[c][i] = static_cast<uint16_t>(i);
            m_Table8[c][i] = static_cast<uint8_t>(i >> 8);
        }
}

bool ocColorCorrection::Equals(const ocColorCorrection* o) const
{
    // Compared as numbers: a value that is not a number never equals anything.
    return m_WhiteBalance == o->m_WhiteBalance && m_WhiteColor == o->m_WhiteColor &&
           m_MidrangeBalance == o->m_MidrangeBalance && m_MidrangeColor == o->m_MidrangeColor &&
           m_BlackBalance == o->m_BlackBalance && m_BlackColor == o->m_BlackColor &&
           m_Saturation == o->m_Saturation && m_BlackLevel == o->m_BlackLevel &&
           m_WhiteLevel == o->m_WhiteLevel && m_MidrangeLevel == o->m_MidrangeLevel &&
           m_Monochrome == o->m_Monochrome && m_Negative == o->m_Negative &&
           m_InputScale == o->m_InputScale;
}

namespace
{
// The first versions with double values and with the black thresholds.
constexpr int kDoubleValuesFrom = 27;
constexpr int kThresholdsFrom = 34;
} // namespace

void ocColorCorrection::Serialize(ocProjectFile& file)
{
    // The order of this array is the layout of the record; moving an entry would misread files
    // already written.
    double* values[] = {&m_WhiteBalance, &m_WhiteColor, &m_MidrangeBalance, &m_MidrangeColor, &m_BlackBalance,
                        &m_BlackColor,   &m_Saturation, &m_BlackLevel,      &m_WhiteLevel,    &m_MidrangeLevel};
    const bool storing = file.IsStoring();
    for (double* v : values)
        if (storing)
            file << *v;
        else if (file.m_Version >= kDoubleValuesFrom)
            file >> *v;
        else
        {
            float f;
            file >> f;
            *v = f;
        }
    SerializeFlag(file, m_Monochrome);
    SerializeFlag(file, m_Negative);
    if (!storing && file.m_Version < kThresholdsFrom)
        return;
    for (int c = 2; c >= 0; --c)
    {
        if (storing)
            file << m_BlackThreshold[c];
        else
            file >> m_BlackThreshold[c];
        ocSettingRange::kBlackLevel.Keep(m_BlackThreshold[c]);
    }
}

ocProjectFile& operator<<(ocProjectFile& file, ocColorCorrection* correction)
{
    file.WriteObject(correction);
    return file;
}

ocProjectFile& operator>>(ocProjectFile& file, ocColorCorrection*& correction)
{
    bool isNew = false;
    correction = static_cast<ocColorCorrection*>(file.ReadObjectReference(wxCLASSINFO(ocColorCorrection), isNew));
    // A back reference names an object read earlier, whose record must not be read again.
    if (!isNew)
        return file;
    try
    {
        const ocProjectFile::Nested nested(file, correction);
        correction->Serialize(file);
    }
    catch (...)
    {
        // The stream forgets the object, so that no later reference reaches it.
        std::replace(file.m_Objects.begin(), file.m_Objects.end(), static_cast<wxObject*>(correction),
                     static_cast<wxObject*>(nullptr));
        delete correction;
        correction = nullptr;
        throw;
    }
    return file;
}

void ocColorCorrection::ComputeLevels(double* black, double* white, double* gamma) const
{
    for (int c = 0; c < 3; ++c)
    {
        black[c] = m_BlackLevel + WheelTerm(m_BlackBalance, m_BlackColor, c);
        white[c] = m_WhiteLevel + WheelTerm(m_WhiteBalance, m_WhiteColor, c) + 1.0;
        // Equal points would make Compute divide by zero. Black level 1 with white level 0 gives 1
        // and 1, and white becomes 2.
        if (black[c] == white[c])
            white[c] = black[c] + 1.0;
        // A midrange level of 1 gives gamma 0.5, which lifts 0.25 to 0.5.
        gamma[c] = std::pow(2.0, -WheelTerm(m_MidrangeBalance, m_MidrangeColor, c)) *
                   std::pow(2.0, -m_MidrangeLevel);
    }
}

void ocColorCorrection::Compute()
{
    double black[3], white[3], gamma[3];
    ComputeLevels(black, white, gamma);
    for (int c = 0; c < 3; ++c)
    {
        if (!m_Table8[c])
            m_Table8[c] = static_cast<uint8_t*>(Cor_Malloc(TableSize * sizeof(uint8_t)));
        if (!m_Table16[c])
            m_Table16[c] = static_cast<uint16_t*>(Cor_Malloc(TableSize * sizeof(uint16_t)));
    }
    for (int c = 0; c < 3; ++c)
    {
        const double b = black[c];
        const double r = 1.0 / (white[c] - b);
        ComputeParams p{};
        p.table8 = m_Table8[c];
        p.table16 = m_Table16[c];
        p.gamma = gamma[c];
        if (m_Negative)
        {
            // The sample is inverted before the levels apply, so black is met at 1 - b. With b 0.2
            // and white 1 the threshold is 52428, the slope -1.25 / 65535 and the offset 1.0.
            m_BlackThreshold[c] = ToInt32((1.0 - b) * 65535.0);
            p.slope = -r / 65535.0;
            p.offset = (1.0 - b) * r;
            p.lowFill = 65535;
            p.highFill = 0;
        }
        else
        {
            m_BlackThreshold[c] = ToInt32(b * 65535.0);
            p.slope = r / 65535.0;
            p.offset = -b * r;
            p.lowFill = 0;
            p.highFill = 65535;
        }
        // The scale acts on the table index: with 2, sample 16384 is treated as 32768 would be
        // with 1.
        p.slope *= m_InputScale;
        // The indices where the line reaches 0 and 1; a falling line reaches 1 first, hence the
        // swap. With b 0.2 and white 1, not negative, they are 13107 and 65535.
        int32_t lo = RoundClamped((0.0 - p.offset) / p.slope);
        int32_t hi = RoundClamped((1.0 - p.offset) / p.slope);
        if (lo > hi)
            std::swap(lo, hi);
        p.start = 0;
        p.rampStart = lo;
        p.rampEnd = hi;
        p.end = TableSize;
        ::Compute(&p);
    }
}
