/*
 * Checks which processing stages a change in the wizard settings makes necessary again, and how
 * the settings record is stored in project files of different versions. Most tests start from
 * Filled, alter one thing and either pass two records through Ask, which gathers the Need answers,
 * or turn a record into bytes with Record and back with ReadInto. The stages form a chain from
 * stitching to sharpening, and a change that affects one stage also forces those after it.
 * Serialize handles both directions, so the layout tests write older records field by field to
 * have an independent source of bytes.
 */
#include "support/octest.h"
#include "support/project_bytes.h"

#include "document/ocProjectFile.h"
#include "document/ocWizSettings.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
// Every section set, every field away from its default value.
ocWizSettings Filled()
{
    // Equal filled records need no stage at all, so in tests that alter one copy the answers come
    // from that change alone. A field added to the record should get a value here that differs
    // from its default, or a lost field would look the same as a kept one.
    ocWizSettings s;
    s.m_MethodSet = true;
    s.m_StitchingMethod = StitchManual;
    s.m_CameraSet = true;
    s.m_CameraFormat = "APS-C";
    s.m_CameraManufacturer = "Make";
    s.m_CameraModel = "Model 7";
    s.m_FilmHeight = 15.6;
    s.m_FilmWidth = 23.5;
    s.m_HFOV = 64.5;
    s.m_FocalLength = 18.0;
    s.m_FocalLengthConverter = true;
    s.m_FocalLengthFactor = 1.5;
    s.m_FocalLengthConfidence = ConfidencePrettySure;
    s.m_AutoBarrelCorrection = true;
    s.m_AutoFalloffCorrection = true;
    s.m_QualitySet = true;
    s.m_AutoExposure = true;
    s.m_AutoCorrection = true;
    s.m_Brightness = 0.625;
    s.m_AutoFineTune = true;
    s.m_AutoImproveQuality = true;
    s.m_Sharpen = true;
    s.m_SharpenAmount = 80;
    s.m_KindSet = true;
    s.m_PanoramaType = "Image file only";
    s.m_360DegreePanorama = true;
    s.m_Projection = ProjectionCylindrical;
    s.m_FinishSet = true;
    s.m_PrepareImage = 1;
    s.m_SpecifyDimension = 1;
    s.m_Dimension = 1200.0;
    s.m_Units = 2;
    return s;
}

// Takes the record by value because Serialize also loads and so may change its object; this way
// const records can be passed as well.
std::string Record(ocWizSettings s, int version = ocProjectFile::kCurrentVersion)
{
    return octest::Written(version, [&](ocProjectFile& f) { s.Serialize(f); });
}

// Reads `bytes` as a file of `version` into `s`; true when exactly the input was used up.
bool ReadInto(ocWizSettings& s, const std::string& bytes, int version)
{
    return octest::Read(bytes, version, [&](ocProjectFile& f) { s.Serialize(f); });
}

// The order of the members is the order of the stages, and both Ask and the constants below fill
// them by position. Reordering them here without changing those would silently mix up the answers.
struct Answers
{
    bool stitch, fineTune, blend, crop, size, sharpen;
};

// The first record is the wanted state, the second the one the panorama was built with.
// NeedImproveQuality has no place in Answers because it is expected to be false for every pair,
// even for two empty records where all the other answers are true.
Answers Ask(const ocWizSettings& current, const ocWizSettings& built)
{
    EXPECT_FALSE(current.NeedImproveQuality(built));
    return {current.NeedStitch(built), current.NeedFineTune(built), current.NeedBlend(built),
            current.NeedCrop(built),   current.NeedSize(built),     current.NeedSharpen(built)};
}

void ExpectAnswers(const Answers& got, const Answers& want, const std::string& what)
{
    EXPECT_EQ(got.stitch, want.stitch) << what << ": NeedStitch";
    EXPECT_EQ(got.fineTune, want.fineTune) << what << ": NeedFineTune";
    EXPECT_EQ(got.blend, want.blend) << what << ": NeedBlend";
    EXPECT_EQ(got.crop, want.crop) << what << ": NeedCrop";
    EXPECT_EQ(got.size, want.size) << what << ": NeedSize";
    EXPECT_EQ(got.sharpen, want.sharpen) << what << ": NeedSharpen";
}

// Each constant is a tail of the chain, named after the first stage that is needed. Size comes
// after crop, so kFromSize leaves crop false.
constexpr Answers kAll{true, true, true, true, true, true};
constexpr Answers kNone{false, false, false, false, false, false};
constexpr Answers kFromFineTune{false, true, true, true, true, true};
constexpr Answers kFromBlend{false, false, true, true, true, true};
constexpr Answers kFromSize{false, false, false, false, true, true};
constexpr Answers kSharpenOnly{false, false, false, false, false, true};
}  // namespace

TEST(WizSettings, EmptyRecordsAlwaysNeedEveryStage)
{
    // Two default records hold the same values and still need everything: a section whose flag is
    // not set never counts as unchanged. Only the filled pair shows that equal values can lead to
    // no work.
    ocWizSettings a, b;
    EXPECT_FALSE(a.m_MethodSet || a.m_CameraSet || a.m_QualitySet || a.m_KindSet || a.m_FinishSet);
    EXPECT_TRUE(a.m_CameraFormat.empty() && a.m_PanoramaType.empty());
    ExpectAnswers(Ask(a, b), kAll, "two default records");
    ExpectAnswers(Ask(Filled(), Filled()), kNone, "two equal filled records");
}

TEST(WizSettings, EachFieldForcesItsStageAndTheLaterOnes)
{
    // Text is compared exactly, so a change of case or a trailing space is enough, and a dimension
    // of 1199.5 against 1200 is not rounded away. The quality section is split by effect: fine
    // tuning starts at its own stage, exposure, correction and brightness at blending, and the
    // sharpening fields touch only the last stage. Panorama type and automatic quality improvement
    // are stored but force nothing.
    const struct
    {
        const char* field;
        std::function<void(ocWizSettings&)> change;
        Answers want;
    } cases[] = {
        {"stitching method", [](ocWizSettings& s) { s.m_StitchingMethod = StitchAutomatic; }, kAll},
        {"camera format", [](ocWizSettings& s) { s.m_CameraFormat = "aps-c"; }, kAll},
        {"camera make", [](ocWizSettings& s) { s.m_CameraManufacturer += " "; }, kAll},
        {"camera model", [](ocWizSettings& s) { s.m_CameraModel = "Model 8"; }, kAll},
        {"film height", [](ocWizSettings& s) { s.m_FilmHeight += 0.1; }, kAll},
        {"film width", [](ocWizSettings& s) { s.m_FilmWidth -= 0.1; }, kAll},
        {"hfov", [](ocWizSettings& s) { s.m_HFOV = 0.0; }, kAll},
        {"focal length", [](ocWizSettings& s) { s.m_FocalLength = 17.0; }, kAll},
        {"converter", [](ocWizSettings& s) { s.m_FocalLengthConverter = false; }, kAll},
        {"converter factor", [](ocWizSettings& s) { s.m_FocalLengthFactor = 2.0; }, kAll},
        {"confidence", [](ocWizSettings& s) { s.m_FocalLengthConfidence = ConfidenceCertain; }, kAll},
        {"auto barrel", [](ocWizSettings& s) { s.m_AutoBarrelCorrection = false; }, kAll},
        {"auto falloff", [](ocWizSettings& s) { s.m_AutoFalloffCorrection = false; }, kAll},
        {"360 degrees", [](ocWizSettings& s) { s.m_360DegreePanorama = false; }, kAll},
        {"projection", [](ocWizSettings& s) { s.m_Projection = ProjectionFlat; }, kAll},
        {"panorama type", [](ocWizSettings& s) { s.m_PanoramaType = "Web page"; }, kNone},
        {"auto fine tune", [](ocWizSettings& s) { s.m_AutoFineTune = false; }, kFromFineTune},
        {"auto exposure", [](ocWizSettings& s) { s.m_AutoExposure = false; }, kFromBlend},
        {"auto correction", [](ocWizSettings& s) { s.m_AutoCorrection = false; }, kFromBlend},
        {"brightness", [](ocWizSettings& s) { s.m_Brightness = 0.5; }, kFromBlend},
        {"auto improve quality", [](ocWizSettings& s) { s.m_AutoImproveQuality = false; }, kNone},
        {"prepare image", [](ocWizSettings& s) { s.m_PrepareImage = 0; }, kFromSize},
        {"specify dimension", [](ocWizSettings& s) { s.m_SpecifyDimension = 0; }, kFromSize},
        {"dimension", [](ocWizSettings& s) { s.m_Dimension = 1199.5; }, kFromSize},
        {"units", [](ocWizSettings& s) { s.m_Units = 0; }, kFromSize},
        {"sharpen", [](ocWizSettings& s) { s.m_Sharpen = false; }, kSharpenOnly},
        {"sharpen amount", [](ocWizSettings& s) { s.m_SharpenAmount = 81; }, kSharpenOnly},
    };
    for (const auto& c : cases)
    {
        ocWizSettings current = Filled();
        c.change(current);
        ExpectAnswers(Ask(current, Filled()), c.want, c.field);
        // The comparison is symmetric in the values.
        ExpectAnswers(Ask(Filled(), current), c.want, std::string(c.field) + " (reversed)");
    }
}

TEST(WizSettings, ASectionFilledOnOneSideOnlyCountsAsChanged)
{
    // A pointer to member selects the flag, so one loop serves all sections. The result is the
    // earliest stage that the section feeds: quality contains the fine tuning switch and therefore
    // starts there, although most of its fields act later.
    const struct
    {
        const char* section;
        bool ocWizSettings::*flag;
        Answers want;
    } cases[] = {
        {"method", &ocWizSettings::m_MethodSet, kAll},
        {"camera", &ocWizSettings::m_CameraSet, kAll},
        {"kind", &ocWizSettings::m_KindSet, kAll},
        {"quality", &ocWizSettings::m_QualitySet, kFromFineTune},
        {"finish", &ocWizSettings::m_FinishSet, kFromSize},
    };
    for (const auto& c : cases)
    {
        // Only the flag is cleared and the fields keep their equal values, so any stage reported
        // comes from the flag. With it cleared on both sides the records are identical and still
        // count as changed.
        ocWizSettings unset = Filled();
        unset.*c.flag = false;
        ExpectAnswers(Ask(unset, Filled()), c.want, std::string(c.section) + " unset in the current record");
        ExpectAnswers(Ask(Filled(), unset), c.want, std::string(c.section) + " unset in the built record");
        ExpectAnswers(Ask(unset, unset), c.want, std::string(c.section) + " unset in both");
    }
}

TEST(WizSettings, NotANumberIsAlwaysAChange)
{
    ocWizSettings a = Filled(), b = Filled();
    // NaN is unequal even to itself, so an equality test on the values reports a change on every
    // comparison, also when both sides hold the same NaN.
    a.m_HFOV = b.m_HFOV = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(a.NeedStitch(b));
    // Both records are reset first; a leftover NaN in the field of view would force every stage
    // and hide where brightness starts.
    a = b = Filled();
    a.m_Brightness = b.m_Brightness = std::nan("");
    ExpectAnswers(Ask(a, b), kFromBlend, "brightness NaN on both sides");
}

TEST(WizSettings, CopiesCarryEveryField)
{
    const ocWizSettings original = Filled();
    const ocWizSettings copy(original);
    ocWizSettings assigned;
    assigned = original;
    EXPECT_EQ(Record(copy), Record(original));
    EXPECT_EQ(Record(assigned), Record(original));
    ExpectAnswers(Ask(copy, original), kNone, "copy");

    // Creation by name works only while the class is registered with the wxWidgets run-time type
    // information. The kind is asserted before the static_cast relies on it, the cleared method
    // flag shows a default record, and the caller has to delete the object.
    wxObject* made = wxCreateDynamicObject("ocWizSettings");
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsKindOf(wxCLASSINFO(ocWizSettings)));
    EXPECT_FALSE(static_cast<ocWizSettings*>(made)->m_MethodSet);
    delete made;
}

TEST(WizSettings, RecordRoundTripsInBothForms)
{
    for (int version : {ocProjectFile::kCurrentVersion, 58})
    {
        const std::string bytes = Record(Filled(), version);
        ocWizSettings read;
        EXPECT_TRUE(ReadInto(read, bytes, version)) << version;
        // Writing the record again at the same version and comparing bytes covers every stored
        // field, including those such as the panorama type that the stage answers ignore.
        EXPECT_EQ(Record(read, version), bytes) << version;
        EXPECT_EQ(read.m_CameraModel, "Model 7");
        EXPECT_EQ(read.m_StitchingMethod, StitchManual);
        EXPECT_EQ(read.m_FocalLengthConfidence, ConfidencePrettySure);
        EXPECT_EQ(read.m_Dimension, 1200.0);
        EXPECT_EQ(read.m_Units, 2);
        ExpectAnswers(Ask(read, Filled()), kNone, "read back");
    }
}

TEST(WizSettings, FlagsAreWrittenAsWholeWords)
{
    // Even the current form, which stores a plain bool in one byte, gives each flag 32 bits.
    ocWizSettings s;
    // The expected strings are built with an explicit length of 8, because the literals contain
    // zero bytes and would otherwise end early. The first word is the method flag and the second
    // the method, so setting both gives 1 and then 3 for StitchManualDocument.
    const std::string bytes = Record(s);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\0\0\0\0\0\0\0\0", 8));  // method flag, method
    s.m_MethodSet = true;
    s.m_StitchingMethod = StitchManualDocument;
    EXPECT_EQ(Record(s).substr(0, 8), std::string("\1\0\0\0\3\0\0\0", 8));

    // A non-zero word other than 1 still reads as set.
    std::string odd = Record(Filled());
    // This is the low byte of the method flag, so the stored word becomes 7.
    odd[0] = '\x07';
    ocWizSettings read;
    ASSERT_TRUE(ReadInto(read, odd, ocProjectFile::kCurrentVersion));
    EXPECT_TRUE(read.m_MethodSet);
}

TEST(WizSettings, OlderFilesLackTheLaterFields)
{
    // The layout a file of each version holds: which of the method, hfov and sharpening fields.
    const struct
    {
        int version;
        bool method, hfov, sharpen;
    } cases[] = {
        {49, false, false, false}, {50, false, false, false}, {51, false, false, false},
        {52, true, false, false},  {54, true, false, false},  {55, true, false, true},
        {57, true, false, true},   {58, true, true, true},    {507, true, true, true},
    };
    // Among the versions listed, the method appears from 52, the sharpening fields from 55 and the
    // field of view from 58. The list includes versions on both sides of each step, such as 51 and
    // 52, so that a shifted limit shows up.
    const ocWizSettings f = Filled();
    for (const auto& c : cases)
    {
        // The record is written by hand in file order, with the optional parts in the middle and
        // not at the end. A wrong decision about one of them would shift all that follows. Flags
        // are written as the int 1 and not as true, since the current form stores a bool in one
        // byte while the record holds 32-bit flags.
        const std::string bytes = octest::Written(c.version, [&](ocProjectFile& w) {
            if (c.method)
                w << 1 << int(StitchSemiAutomatic);
            w << 1 << f.m_CameraFormat << f.m_CameraManufacturer << f.m_CameraModel << f.m_FilmHeight << f.m_FilmWidth;
            if (c.hfov)
                w << 33.0;
            // The last two numbers are the barrel and falloff switches, given different values so
            // that a swap would be noticed.
            w << f.m_FocalLength << 1 << f.m_FocalLengthFactor << int(f.m_FocalLengthConfidence) << 1 << 0;
            w << 1 << 1 << 0 << f.m_Brightness << 1 << 0;
            if (c.sharpen)
                w << 0 << 40;
            w << 1 << f.m_PanoramaType << 0 << int(ProjectionFlat);
            w << 1 << 2 << 1 << f.m_Dimension << 3;
        });
        ocWizSettings read;
        // The three missing parts behave differently. Without a stored field of view the old value
        // 12.5 stays, whereas a missing method becomes a set section with StitchAutomatic, and
        // missing sharpening becomes switched on with amount 100.
        read.m_HFOV = 12.5;  // what the record held before
        EXPECT_TRUE(ReadInto(read, bytes, c.version)) << "version " << c.version << " read just its record";
        EXPECT_TRUE(read.m_MethodSet) << c.version;
        EXPECT_EQ(read.m_StitchingMethod, c.method ? StitchSemiAutomatic : StitchAutomatic) << c.version;
        EXPECT_EQ(read.m_HFOV, c.hfov ? 33.0 : 12.5) << c.version;
        // Where sharpening is stored it is written as 0 and 40, so the switch reads false; where
        // it is absent the result is true, hence the negation.
        EXPECT_EQ(read.m_Sharpen, !c.sharpen) << c.version;
        EXPECT_EQ(read.m_SharpenAmount, c.sharpen ? 40 : 100) << c.version;
        EXPECT_EQ(read.m_CameraModel, f.m_CameraModel) << c.version;
        EXPECT_FALSE(read.m_AutoFalloffCorrection) << c.version;
        EXPECT_FALSE(read.m_AutoCorrection) << c.version;
        EXPECT_EQ(read.m_Projection, ProjectionFlat) << c.version;
        // The records hold 3 for the units and yield 2, in every version listed, while the round
        // trip test shows that a stored 2 stays 2.
        EXPECT_EQ(read.m_Units, 2) << c.version;
    }
}

TEST(WizSettings, FilesUpToVersion48HoldNoRecord)
{
    const std::string bytes = Record(Filled(), 58);
    // The stream reads straight from the string's memory without copying it, so bytes has to
    // outlive both the stream and the file.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    ocProjectFile file(in);
    // The version must be set before Serialize, which decides by it whether a record is present.
    // At 48 it must leave the stream alone, even though readable bytes are waiting, and keep what
    // the record already holds; position 0 and the unchanged bytes show both. Version 49 is the
    // earliest that the layout test reads.
    file.m_Version = 48;
    ocWizSettings s = Filled();
    s.Serialize(file);
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(Record(s), Record(Filled()));
}

TEST(WizSettings, ACutRecordIsRefused)
{
    const std::string bytes = Record(Filled());
    ocWizSettings s;
    // Three bytes are fewer than one 32-bit word, so the input ends inside the last value and not
    // neatly between two fields. The type of the exception is left open here.
    EXPECT_ANY_THROW(ReadInto(s, bytes.substr(0, bytes.size() - 3), ocProjectFile::kCurrentVersion));
}
