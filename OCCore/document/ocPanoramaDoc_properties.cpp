// The project properties and the print layout of the document record, in both directions. Each
// item is guarded by the first version that carries it; a reader of an older file converts or
// fills in what that file lacks.
#include "document/ocPanoramaDoc.h"

#include "document/ocProjectFile.h"
#include "document/ocSettingRanges.h"
#include "document/ocTransfer.h"

#include <cmath>

namespace
{
// Rounds to the nearest whole number; under the default rounding mode a tie goes to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
int RoundToInt(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

constexpr double kMillimetresPerInch = 25.4;

// The decimal settings a dialog sets, with the range each is kept in; the kernel's cells follow
// them. The lens corrections are fractions here and percentages in the dialog.
struct DecimalSetting
{
    // A pointer to member, so the one table serves whichever document the walking method is called
    // on.
    double ocPanoramaDoc::*field;
    ocDecimalRange range;
};
// The order here is also the order of the numbers in the list DecimalSettings returns and
// KeepSettingsInRange consumes. Both walk this table, so a new entry is covered by both without
// further change.
const DecimalSetting kDecimalSettings[] = {
    {&ocPanoramaDoc::m_FilmHeight, ocSettingRange::kFilmSize},
    {&ocPanoramaDoc::m_FilmWidth, ocSettingRange::kFilmSize},
    {&ocPanoramaDoc::m_HFOV, ocSettingRange::kFieldOfView},
    {&ocPanoramaDoc::m_FocalLength, ocSettingRange::kFocalLength},
    {&ocPanoramaDoc::m_FocalLengthFactor, ocSettingRange::kFocalLengthFactor},
    {&ocPanoramaDoc::m_BarrelAmount, ocSettingRange::kBarrelAmount.Scaled(0.01)},
    {&ocPanoramaDoc::m_FalloffAmount, ocSettingRange::kFalloff.Scaled(0.01)},
    {&ocPanoramaDoc::m_FalloffSize, ocSettingRange::kFalloff.Scaled(0.01)},
    {&ocPanoramaDoc::m_Brightness, ocSettingRange::kBrightness},
    {&ocPanoramaDoc::m_SharpenRadius, ocSettingRange::kSharpenRadius},
    {&ocPanoramaDoc::m_Generator, ocSettingRange::kGenerator},
};
// Unit flags of the older print layout.
constexpr int kInchUnits = 4;
// Only ever written: the reader tests the inch flag alone and takes its absence as millimetres.
constexpr int kMillimetreUnits = 8;
} // namespace

// The sequence of calls is the layout of the record, and the same call reads or writes. Moving an
// item, or changing its version guard, shifts everything after it in existing files. Values a file
// lacks are either filled in here or stay as the document held them.
void ocPanoramaDoc::TransferProperties(ocProjectFile& file)
{
    const int v = m_Version;
    const bool storing = file.IsStoring();
    ocTransfer io(file);
    // Taken before anything is read, because KeepSettingsInRange needs the earlier decimal values
    // beside the new ones.
    const std::vector<double> before = DecimalSettings();

    if (v > 3)
        io(m_SwapOutImages);
    // These two are in the record at every version, so they are read even when the next block
    // replaces them; skipping them would put the stream out of step.
    io(m_Use45BitPixels, m_Imported8Bit);
    if (!storing && v <= 3)
    {
        // Those files always worked on 16-bit pixels.
        m_Use45BitPixels = 1;
        m_Imported8Bit = false;
    }
    if (v > 46)
        io(m_FalloffAfterBarrel);
    else if (!storing)
        m_FalloffAfterBarrel = true;
    if (v > 2)
    {
        // Holds a place in the record: written as 0, and whatever is read is dropped.
        int reserved = 0;
        io(reserved, m_CopyImportedImages);
    }
    if (v > 504)
        io(m_ArchiveImportedImages);
    // The save and archive flags are split into small guarded groups because later ones were
    // placed between the older ones. A version 503 file, for example, has the sharpened flags but
    // neither the converted ones nor the flag for archiving imported images.
    if (v > 2)
        io(m_SaveTrimmed, m_SaveWarped, m_SaveStitched);
    if (v > 505)
        io(m_SaveConverted);
    if (v > 2)
        io(m_SaveCropped, m_SaveEnhanced);
    if (v > 500)
        io(m_SaveSharpened);
    if (v > 2)
        io(m_SaveResized, m_SaveThumbnail, m_ArchiveTrimmed, m_ArchiveWarped, m_ArchiveStitched);
    if (v > 505)
        io(m_ArchiveConverted);
    if (v > 2)
        io(m_ArchiveCropped, m_ArchiveEnhanced);
    if (v > 500)
        io(m_ArchiveSharpened);
    if (v > 2)
        io(m_ArchiveResized, m_ArchiveThumbnail);

    TransferCamera(file);

    if (v > 47)
        io(m_TiltAuto, m_TiltAmount, m_Pitch, m_PitchTolerance, m_Roll, m_RollTolerance);
    io(m_AlignValue, m_LowResSize, m_SearchRange);
    if (v > 11)
        io(m_MinOverlap, m_MaxOverlap);
    else if (!storing)
    {
        m_MinOverlap = 10;
        m_MaxOverlap = 90;
    }
    if (v > 19)
        io(m_MaxOffset);
    else if (!storing)
        m_MaxOffset = 10;
    if (v > 5)
        io(m_TileType);
    else if (!storing)
        m_TileType = 1;
    io(m_TileParam);
    if (v > 17)
        io(m_TileMethod);
    else if (!storing)
        m_TileMethod = 1;
    io(m_AutoExposure);
    if (v > 16)
    {
        io(m_AutoCorrection);
        // Versions 17 to 26 hold the brightness as a float, later ones as a double. The width must
        // match the version in both directions, or all that follows is misread.
        if (v > 26)
            io(m_Brightness);
        else if (storing)
            file << static_cast<float>(m_Brightness);
        else
        {
            float brightness;
            file >> brightness;
            m_Brightness = brightness;
        }
    }
    else if (!storing)
        m_AutoCorrection = false;
    io(m_AutoFineTune, m_CenterWeightedAlignment);
    if (v > 1)
        io(m_CropValue);
    if (v > 43)
        io(m_CropStyle);
    if (v > 1)
        io(m_NewHeight, m_NewWidth, m_AspectStyle);
    if (v > 5)
    {
        io(m_HorizontallySymmetric, m_VerticallySymmetric, m_CircularlySymmetric, m_Separable, m_Normalize,
           m_FilterType, m_Generator);
        // The kernel goes row by row, one double per cell, with no count in front; its dimensions
        // are therefore part of the format.
        for (auto& row : m_Kernel)
            for (double& k : row)
                io(k);
    }
    if (v > 500)
        io(m_SharpenAmount, m_SharpenRadius, m_SharpenThreshold);
    if (v > 505)
        io(m_NewProjection);
    if (v > 39)
        io(m_NotesTitle);
    if (v > 2)
        io(m_NotesDescription, m_NotesWidth, m_NotesHeight);
    if (!storing && v <= 39)
    {
        // Titles begin with version 40, so an older file gets one made from its description, which
        // must have been read by now. Line ends become dashes: "A\r\nB" turns into "A\r - B" and
        // then, with the carriage return dropped, "A - B".
        m_NotesTitle = m_NotesDescription;
        m_NotesTitle.Replace("\n", " - ");
        m_NotesTitle.Replace("\r", wxString());
    }
    // Only after reading; a save writes the settings as they stand.
    if (!storing)
        KeepSettingsInRange(before);
}

// Returns the table's fields in table order, then the kernel row by row: 11 numbers and 25 cells
// make 36. KeepSettingsInRange relies on exactly this order.
std::vector<double> ocPanoramaDoc::DecimalSettings() const
{
    std::vector<double> values;
    for (const DecimalSetting& setting : kDecimalSettings)
        values.push_back(this->*setting.field);
    for (const auto& row : m_Kernel)
        values.insert(values.end(), std::begin(row), std::end(row));
    return values;
}

// Expects the list DecimalSettings gave before the new values came in. It is indexed without a
// length check, so a list built any other way would pair fields with the wrong numbers or run past
// the end. Both the file reader and ProfileLoad finish their settings with this call.
void ocPanoramaDoc::KeepSettingsInRange(const std::vector<double>& before)
{
    using namespace ocSettingRange;
    auto keep = [](const ocIntRange& range, std::initializer_list<int*> fields) {
        for (int* field : fields)
            range.Keep(*field);
    };
    keep(kIntent, {&m_ConversionIntent, &m_ProofingIntent});
    // One index runs through both loops: the kernel carries on where the table stopped.
    size_t i = 0;
    for (const DecimalSetting& setting : kDecimalSettings)
        setting.range.Keep(this->*setting.field, before[i++]);
    for (auto& row : m_Kernel)
        for (double& k : row)
            kKernel.Keep(k, before[i++]);
    // Derived from the two film sizes, so it is worked out again once the loop above may have
    // changed them.
    m_FilmLongSide = std::max(m_FilmWidth, m_FilmHeight);
    keep(kProjection, {&m_Projection, &m_NewProjection});
    keep(kTrimmedSize, {&m_TrimmedHeight, &m_TrimmedWidth});
    keep(kTrimmingTool, {&m_TrimmingTool});
    keep(kTrimMargin, {&m_BottomMargin, &m_LeftMargin, &m_RightMargin, &m_TopMargin});
    keep(kCropStyle, {&m_CropStyle});
    keep(kLowResSize, {&m_LowResSize});
    keep(kSearchRange, {&m_SearchRange});
    keep(kOverlap, {&m_MinOverlap, &m_MaxOverlap});
    keep(kMaxOffset, {&m_MaxOffset});
    // The tile type and method go through functions that return the value to use, instead of being
    // held to a range.
    m_TileType = TileType(m_TileType);
    m_TileMethod = TileMethod(m_TileMethod);
    keep(kTileParam, {&m_TileParam});
    keep(kNewSize, {&m_NewHeight, &m_NewWidth});
    keep(kAspectStyle, {&m_AspectStyle});
    keep(kSharpenAmount, {&m_SharpenAmount});
    keep(kSharpenThreshold, {&m_SharpenThreshold});
    keep(kFilterType, {&m_FilterType});
}

// The camera block: film, focal length and how far it is trusted, lens corrections, film plane and
// projection.
void ocPanoramaDoc::TransferCamera(ocProjectFile& file)
{
    const int v = m_Version;
    const bool storing = file.IsStoring();
    ocTransfer io(file);

    if (v > 21)
        io(m_CameraFormat, m_CameraManufacturer, m_CameraModel);
    // Up to version 23 the film size is in whole numbers, so a height of 23.6 saved to such a
    // version comes back as 24.
    if (v > 23)
        io(m_FilmHeight, m_FilmWidth);
    else if (storing)
        file << RoundToInt(m_FilmHeight) << RoundToInt(m_FilmWidth);
    else
    {
        int height, width;
        file >> height >> width;
        m_FilmHeight = height;
        m_FilmWidth = width;
    }
    // The long side is not in the record and has to follow from the sizes just read.
    if (!storing)
        m_FilmLongSide = std::max(m_FilmWidth, m_FilmHeight);
    if (v > 57)
        io(m_HFOV);
    io(m_TrimFlag1);
    if (v > 8)
        io(m_CropPositionY, m_CropPositionX);
    io(m_TrimmedHeight, m_TrimmedWidth, m_TrimFlag2, m_TrimmingTool, m_BottomMargin, m_LeftMargin, m_RightMargin,
       m_TopMargin, m_FocalLength);
    if (v > 34)
        io(m_FocalLengthConverter, m_FocalLengthFactor);

    // When saving, the flag is derived from the confidence. When reading, this first value is
    // replaced by the file's flag or, up to version 21, by false.
    bool refine = m_FocalLengthConfidence != ConfidenceCertain;
    if (v > 21)
        io(refine);
    else if (!storing)
        refine = false;
    if (v > 32)
    {
        // Versions 33 to 40 carry both the confidence and the refine flag. If they disagree, a
        // cleared flag wins and the focal length counts as certain.
        io.Choice(m_FocalLengthConfidence, ConfidenceDetect, ConfidenceMeasured);
        if (!storing && v <= 40 && !refine)
            m_FocalLengthConfidence = ConfidenceCertain;
    }
    if (v > 30)
    {
        // Comes after the confidence because, in files of versions 33 to 40, a certain focal
        // length also switches automatic barrel correction off.
        io(m_BarrelAmount, m_AutoBarrelCorrection);
        if (!storing && v <= 40 && m_FocalLengthConfidence == ConfidenceCertain)
            m_AutoBarrelCorrection = false;
    }
    if (v > 32)
        io(m_FalloffAmount, m_FalloffSize, m_AutoFalloffCorrection);
    if (v > 9)
    {
        // Camera names enter the record at version 22. For versions 10 to 21 a swinging film plane
        // is the only hint of the camera, so the format is named from it.
        io.Choice(m_FilmPlane, FilmPlaneFlat, FilmPlaneSwing);
        if (!storing && v <= 21 && m_FilmPlane == FilmPlaneSwing)
            m_CameraFormat = "Swing lens or rotational camera";
    }
    if (v > 15)
    {
        // A projection outside the enumeration ends the transfer with an exception rather than
        // being brought into range, and the test runs when saving too.
        io(m_Projection);
        if (m_Projection < ProjectionSpherical || m_Projection > ProjectionCubicCruciform)
            file.Throw();
    }

    // Two doubles present at every version and written as zero. The first means something only in
    // files up to version 32, where the confidence is derived from it: with refining on, 20 gives
    // detect, 10 gives guess and 3 gives pretty sure. The negated comparison sends a value that is
    // not a number to detect as well.
    double tolerance = 0.0, reserved = 0.0;
    io(tolerance, reserved);
    if (!storing && v <= 32)
    {
        // The tolerance was a percentage of the focal length.
        if (!refine)
            m_FocalLengthConfidence = ConfidenceCertain;
        else if (!(tolerance <= 15))
            m_FocalLengthConfidence = ConfidenceDetect;
        else if (tolerance > 3)
            m_FocalLengthConfidence = ConfidenceGuess;
        else
            m_FocalLengthConfidence = ConfidencePrettySure;
    }
}

// No version guard and no conversion: the fields travel in the units the document holds them in,
// unlike in TransferOlderPrintLayout.
void ocPanoramaDoc::TransferPrintLayout(ocProjectFile& file)
{
    ocTransfer io(file);
    io(m_PaperId, m_PaperWidth, m_PaperHeight, m_PaperBin, m_Landscape, m_PrintLayout, m_PrintUnits,
                     m_PrintMarginLeft, m_PrintMarginRight, m_PrintMarginTop, m_PrintMarginBottom, m_PrintOverlap,
                     m_PrintRegistrationMarks);
}

// The page layout dialog's choices; two-way choices keep the meaning the printout gives any number.
void ocPanoramaDoc::KeepPrintLayoutInRange()
{
    using namespace ocSettingRange;
    // Any number other than 1 becomes 0, which for the units means inches.
    m_Landscape = m_Landscape == 1 ? 1 : 0;
    m_PrintUnits = m_PrintUnits == 1 ? 1 : 0;
    kPrintLayout.Keep(m_PrintLayout);
    // A margin of no number is none.
    for (double* margin : {&m_PrintMarginLeft, &m_PrintMarginRight, &m_PrintMarginTop, &m_PrintMarginBottom})
        kPrintMargin.Keep(*margin, 0.0);
}

// Fifteen integers: paper size in tenths of a millimetre (not read back), a unit flag, the paper in
// thousandths of an inch or hundredths of a millimetre, orientation, layout, margins in those units
// and two flags.
void ocPanoramaDoc::TransferOlderPrintLayout(ocProjectFile& file)
{
    ocTransfer io(file);
    if (file.IsStoring())
    {
        const bool inches = m_PrintUnits == 0;
        const double factor = inches ? 1000.0 : 100.0;
        // The document keeps paper in whole millimetres. A width of 210 is written as 8268
        // thousandths of an inch, or as 21000 hundredths of a millimetre.
        auto paper = [inches](int millimetres) {
            return inches ? RoundToInt(millimetres * 1000.0 / kMillimetresPerInch) : millimetres * 100;
        };
        // The reader depends on these positions. The third and fourth values swap with the
        // orientation: paper 210 wide and 297 high gives 2970, 2100 upright and 2100, 2970 in
        // landscape.
        int values[] = {0,
                        0,
                        (m_Landscape == 1 ? m_PaperWidth : m_PaperHeight) * 10,
                        (m_Landscape == 1 ? m_PaperHeight : m_PaperWidth) * 10,
                        inches ? kInchUnits : kMillimetreUnits,
                        paper(m_PaperWidth),
                        paper(m_PaperHeight),
                        m_Landscape,
                        m_PrintLayout,
                        RoundToInt(m_PrintMarginLeft * factor),
                        RoundToInt(m_PrintMarginRight * factor),
                        RoundToInt(m_PrintMarginTop * factor),
                        RoundToInt(m_PrintMarginBottom * factor),
                        m_PrintOverlap ? 1 : 0,
                        m_PrintRegistrationMarks ? 1 : 0};
        for (int& value : values)
            io(value);
        return;
    }

    // One variable takes the first four integers in turn, since none of them is used.
    int ignored = 0, units = 0, width = 0, height = 0, margins[4] = {};
    io(ignored, ignored, ignored, ignored, units, width, height, m_Landscape, m_PrintLayout, margins[0], margins[1],
       margins[2], margins[3], m_PrintOverlap, m_PrintRegistrationMarks);
    // The older layout names neither a paper nor a bin, so both are reset rather than left over
    // from the previous state.
    m_PaperId = 0;
    m_PaperBin = 0;
    const bool inches = (units & kInchUnits) != 0;
    m_PrintUnits = inches ? 0 : 1;
    const double factor = inches ? 1000.0 : 100.0;
    // Undoes the conversion made when storing: 8268 thousandths of an inch come to 210.007 and
    // round back to 210 millimetres. Margins stay fractional, so 500 becomes 0.5 inch.
    m_PaperWidth = RoundToInt(inches ? width * kMillimetresPerInch / 1000.0 : width / 100.0);
    m_PaperHeight = RoundToInt(inches ? height * kMillimetresPerInch / 1000.0 : height / 100.0);
    m_PrintMarginLeft = margins[0] / factor;
    m_PrintMarginRight = margins[1] / factor;
    m_PrintMarginTop = margins[2] / factor;
    m_PrintMarginBottom = margins[3] / factor;
}

// Files up to version 48 kept no wizard settings; what their panoramas get for two of the flags
// comes from the last integer those records held before the end.
bool ocPanoramaDoc::OlderLastFlag() const
{
    // Tested from the newest version down, each bound being where that field is known to have been
    // read. A version 12 file answers by its filter type, a version 3 file by its aspect style,
    // and version 1 has neither, hence false. The record must already be loaded.
    if (m_Version >= 19)
        return m_PrintRegistrationMarks;
    if (m_Version >= 6)
        return m_FilterType != 0;
    if (m_Version >= 2)
        return m_AspectStyle != 0;
    return false;
}
