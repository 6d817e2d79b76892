// The camera formats and the database of digital cameras behind the camera dialog and the
// wizard's camera page: the list of makes and models is read once from the resource file
// "cameras.txt", one camera a line in tab-separated fields.
#include "dialogs/ocCameraProperties.h"

#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocLocalizedDialog.h"
#include "services/Cor_Format.h"
#include "services/Cor_Text.h"
#include "services/ocApp.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listimpl.cpp>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <cmath>
#include <map>
#include <string>
#include <vector>

// Reads the camera list into memory on first request and answers the questions of the camera pages
// from it. Manufacturers() is the gate to the data: its first call splits the file into lines,
// parses them into models and gathers these under their makes; the lookups, list fillers and name
// fixers then work on that shared list until FreeCameras() empties it. A format travels as an
// index into the Format table, and TypeOfFormat() turns it into the camera type that decides each
// case. The same type drives which controls of a window are enabled and shown, once that window's
// lists and choices are set.
WX_DEFINE_LIST(ListOfDigitalCameraModel);
WX_DEFINE_LIST(ListOfDigitalCameraManufacturer);

// A row's position is the format index used throughout, so the order here is also the order
// LoadCameraFormats() gives the combo box. Several rows may share a type: rows 1 to 4 are all APS
// and differ in name or size. wxTRANSLATE merely marks the names for the catalogue; the
// translation happens where they are shown.
const CameraFormat ocCameraProperties::Format[ocCameraProperties::FormatCount] = {
    {wxTRANSLATE("35mm"), CameraType35mm, 36, 24},
    {wxTRANSLATE("APS film scan"), CameraTypeAPS, 30, 17},
    {wxTRANSLATE("APS hdtv print"), CameraTypeAPS, 30, 17},
    {wxTRANSLATE("APS classic print"), CameraTypeAPS, 25, 17},
    {wxTRANSLATE("APS panoramic print"), CameraTypeAPS, 30, 10},
    {wxTRANSLATE("Digital camera"), CameraTypeCompactDigital, 36, 24},
    {wxTRANSLATE("Digital SLR"), CameraTypeDigitalSLR, 36, 24},
    {wxTRANSLATE("Swing lens or rotational camera"), CameraTypeSwingLens, 0, 0},
    {wxTRANSLATE("Other film size (mm)"), CameraTypeOtherFilm, 36, 24},
    {wxTRANSLATE("Other digital camera -- using 35mm equivalent"), CameraTypeOtherDigital35mm, 36, 24},
    {wxTRANSLATE("Other digital camera -- using focal length multiplier"), CameraTypeOtherDigitalMultiplier, 0, 0},
    {wxTRANSLATE("Other digital camera -- using sensor dimensions"), CameraTypeOtherDigitalSensor, 0, 0},
};

// Owns its makes, and through them their models. Pointers taken from it go stale when
// FreeCameras() runs.
ListOfDigitalCameraManufacturer ocCameraProperties::ManufacturerList;
// Says that loading was begun, not that it succeeded: after a failed read the list stays empty and
// the file is not tried again until FreeCameras() resets this.
bool ocCameraProperties::fManufacturersInitialized = false;

namespace
{
// Instruction text per camera type.
const char* const kInstructions[] = {
    wxTRANSLATE("For a 35mm camera, enter the focal length.  If you do not know the exact value, enter an "
                "approximate value as the starting point for refinement."),
    wxTRANSLATE("For an APS camera, enter the focal length.  If you do not know the exact value, enter an "
                "approximate value as the starting point for refinement."),
    wxTRANSLATE("For a digital camera, enter the 35mm equivalent focal length.  If you do not know the exact "
                "value, enter an approximate value as the starting point for refinement."),
    wxTRANSLATE("For a digital SLR, enter the actual focal length.  If you do not know the exact value, enter "
                "an approximate value as the starting point for refinement."),
    wxTRANSLATE("You don't need to specify film size or focal length for a swing lens or rotational camera!"),
    wxTRANSLATE("For a film camera that is not 35mm or APS, enter the film size.  Then enter the focal length.  "
                "If you do not know the exact values, enter approximate values as the starting point for "
                "refinement."),
    wxTRANSLATE("For a digital camera, enter the 35mm equivalent focal length.  If you do not know the exact "
                "value, enter an approximate value as the starting point for refinement."),
    wxTRANSLATE("For a digital camera with a specified focal length multiplier, enter the focal length "
                "multiplier and the actual focal length.  If you do not know the exact values, enter "
                "approximate values as the starting point for refinement."),
    wxTRANSLATE("For a digital camera with specified sensor dimensions, enter the sensor size and the actual "
                "focal length.  If you do not know the exact values, enter approximate values as the starting "
                "point for refinement."),
};

const int kFieldCount = 8;
// Larger files are no camera list; reading them would only tie up memory.
const wxFileOffset kLargestCameraFile = 16 * 1024 * 1024;
// Bounds of a believable camera: the film size fields take sizes up to this many millimetres, and
// no lens is longer than this.
const double kLargestSensor = 10000.0;
// Inclusive: 100000 is accepted, 100001 makes the line absurd.
const int kLongestFocalLength = 100000;

// Missing and absurd are kept apart because they lead to different verdicts: a missing number may
// just mean a heading or an optional field, while an absurd one is counted and reported to the
// user.
enum NumberState
{
    NumberMissing,
    NumberRead,
    NumberAbsurd  // too large for its type, or not finite
};

// The length is passed along, so the copy does not stop at an embedded zero character.
std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// The number at the start of `text` as scanf's "%d" or "%lf" reads it, independent of the locale.
template <class T>
NumberState LeadingNumber(const wxString& text, T& value)
{
    const std::string bytes = Utf8(text);
    const char* p = bytes.c_str();
    const char* end = p + bytes.size();
    // std::from_chars accepts neither leading white space nor a plus sign, so both are stepped
    // over by hand.
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r'))
        ++p;
    // A plus is skipped when something other than a minus follows. For "+28" the parser sees "28";
    // for "+-28" it still sees the plus and reports a missing number instead of reading -28.
    if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-')
        ++p;
    T parsed{};
    // Parsing stops at the first character that does not fit, so "28-112" gives 28, and "12.5"
    // gives 12 when an int is wanted. The caller's value is written only on NumberRead.
    const std::from_chars_result result = std::from_chars(p, end, parsed);
    if (result.ec == std::errc::invalid_argument || result.ptr == p)
        return NumberMissing;
    if (result.ec == std::errc::result_out_of_range)
        return NumberAbsurd;
    // The floating-point parser also accepts "inf" and "nan", which would slip through or upset
    // the later comparisons.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(parsed))
            return NumberAbsurd;
    value = parsed;
    return NumberRead;
}

// Cuts a line into its fields: each begins after a run of spaces and ends at the next tab.
void SplitFields(const wxString& line, wxString fields[kFieldCount])
{
    const size_t length = line.length();
    size_t pos = 0;
    for (int f = 0; f < kFieldCount; ++f)
    {
        // Skips spaces but not tabs, so an empty field keeps its place: in "A", tab, "B", tab,
        // tab, "35" the third field is empty and the fourth is 35. Spaces before the closing tab
        // stay in the field.
        while (pos < length && line[pos] == ' ')
            ++pos;
        size_t end = line.find('\t', pos);
        if (end == wxString::npos)
            end = length;
        fields[f] = line.substr(pos, end - pos);
        // Once the line is used up, pos stays at its length and the remaining fields come out
        // empty, so short lines need no special case.
        pos = end < length ? end + 1 : length;
    }
}

// LineKept alone adds a camera. LineSkipped passes silently, while LineAbsurd adds to the count
// reported after loading.
enum LineVerdict
{
    LineKept,
    LineSkipped,  // a heading, a comment or an incomplete camera
    LineAbsurd    // a camera whose numbers no camera has
};

// Decides on one line of the file and fills the model it describes.
LineVerdict ParseCameraLine(const wxString& line, wxString& make, DigitalCameraModel& model)
{
    wxString fields[kFieldCount];
    // Fields 0 and 1 hold make and model, 2 the kind, 3 and 4 the shortest and longest focal
    // length, 5 and 6 the sensor width and height. A number standing alone in field 5 is a focal
    // length multiplier instead.
    SplitFields(line, fields);
    make = fields[0];
    model.m_Name = fields[1];
    if (make.empty() || model.m_Name.empty())
        return LineSkipped;
    // An empty kind means a compact and "DSLR", in any letter case, an SLR. Any other text drops
    // the line, which also disposes of headings that have a word in this column.
    if (fields[2].empty())
        model.m_Type = CameraTypeCompactDigital;
    else if (fields[2].CmpNoCase("DSLR") == 0)
        model.m_Type = CameraTypeDigitalSLR;
    else
        return LineSkipped;

    int minFocal = 0, maxFocal = 0;
    double width = 0, height = 0;
    const NumberState minRead = LeadingNumber(fields[3], minFocal);
    const NumberState maxRead = LeadingNumber(fields[4], maxFocal);
    const NumberState widthRead = LeadingNumber(fields[5], width);
    const NumberState heightRead = LeadingNumber(fields[6], height);
    if (minRead != NumberRead)
        minFocal = 0;
    // A single focal length, or a reversed range, collapses to the lower value: 35 with an empty
    // field 4 becomes 35 to 35, which later shows as a fixed lens. After this maxFocal is at least
    // minFocal.
    if (maxRead != NumberRead || maxFocal < minFocal)
        maxFocal = minFocal;
    const bool sensorSize = widthRead == NumberRead && heightRead == NumberRead && width > 0 && height > 0;
    const bool cropFactor = !sensorSize && widthRead == NumberRead && width > 0;

    // A compact needs a positive shortest focal length, an SLR a sensor size or a multiplier.
    // Absurd numbers are let past here on purpose, so that the line is reported below rather than
    // skipped without a word.
    if (model.m_Type == CameraTypeCompactDigital ? minFocal <= 0 && minRead != NumberAbsurd
                                                 : !sensorSize && !cropFactor && widthRead != NumberAbsurd &&
                                                       heightRead != NumberAbsurd)
        return LineSkipped;

    model.m_MinFocal = minFocal;
    model.m_MaxFocal = maxFocal;
    // A multiplier is turned into the sensor size it implies by dividing the 36 by 24 mm frame:
    // 1.5 gives 24 by 16 mm. From here on nothing needs to know which of the two the file held.
    model.m_SensorWidth = sensorSize ? width : cropFactor ? 36.0 / width : 0.0;
    model.m_SensorHeight = sensorSize ? height : cropFactor ? 24.0 / width : 0.0;
    // Checking maxFocal covers minFocal too, as it is never the smaller. The size limit also
    // catches tiny multipliers: 0.001 would imply a sensor 36000 mm wide.
    const bool absurd = minRead == NumberAbsurd || maxRead == NumberAbsurd || widthRead == NumberAbsurd ||
                        heightRead == NumberAbsurd || maxFocal > kLongestFocalLength ||
                        model.m_SensorWidth > kLargestSensor || model.m_SensorHeight > kLargestSensor;
    return absurd ? LineAbsurd : LineKept;
}

// The makes of a list as it is read, each found by its name in any letter case; in the list in the
// order of their names once all are read, so that one make a line costs no more than a few.
class MakesRead
{
public:
    // Returns the make of that name, creating it on first sight. The map entry is taken by
    // reference, so a new name starts as a null pointer that is filled in place. "Abc" and "ABC"
    // share one make, spelled as it came first.
    DigitalCameraManufacturer* For(const wxString& name)
    {
        DigitalCameraManufacturer*& make = m_byName[name.Lower()];
        if (!make)
        {
            make = new DigitalCameraManufacturer;
            make->m_Name = name;
        }
        return make;
    }

    // Passes ownership to the list, which must be set to delete its contents. The map is emptied
    // so that it keeps no pointers to makes it no longer owns.
    void Into(ListOfDigitalCameraManufacturer& makes)
    {
        for (const auto& named : m_byName)
            makes.Append(named.second);
        m_byName.clear();
    }

private:
    // Names in lower case sort as the names compare regardless of case.
    std::map<wxString, DigitalCameraManufacturer*> m_byName;
};

// The lines of a file's bytes, whatever their line ends; each decoded from UTF-8, or reported
// as unreadable.
void ForEachLine(const std::string& bytes, const std::function<void(const wxString*)>& line)
{
    // Steps over a UTF-8 byte order mark, which would otherwise become part of the first make's
    // name.
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < bytes.size())
    {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        const wxString text = Cor_FromUtf8(bytes.data() + start, end - start);
        // Bytes that decode to nothing are taken as unreadable and passed on as null. A truly
        // empty line is told apart by end == start and arrives as empty text, so blank lines are
        // not counted as damaged.
        line(end == start || !text.empty() ? &text : nullptr);
        // A carriage return followed by a line feed counts as one break and is stepped over
        // together; either one alone ends a line too.
        start = end + ((end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n') ? 2 : 1);
    }
}

// The whole file, or false when it cannot be read; a file too large to be a camera list is
// reported.
bool ReadCameraFile(const wxString& path, std::string& bytes)
{
    // An absent file is not reported here; the camera list simply stays empty.
    if (!wxFileName::FileExists(path))
        return false;
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return false;
    const wxFileOffset length = file.Length();
    if (length > kLargestCameraFile)
    {
        app->MessageBox(Cor_Message(_("The camera list %1 is too large to be read; no cameras are listed."), path),
                        wxOK | wxICON_EXCLAMATION, 0);
        return false;
    }
    // wxFFile gives a negative length on failure. It has to be ruled out before the cast to
    // size_t, which would turn it into a huge size.
    if (length < 0)
        return false;
    bytes.resize(static_cast<size_t>(length));
    // An empty file counts as read and yields no cameras. A short read counts as failure, so a
    // partly read list is not used.
    return length == 0 || file.Read(&bytes[0], bytes.size()) == bytes.size();
}

// Appends the cameras of the resource file to the given list, which is left untouched when the
// file cannot be read. The models are still in file order afterwards; the caller sorts them.
void LoadCameraFile(ListOfDigitalCameraManufacturer& makes)
{
    const wxString path = app->m_resourceFolder + "cameras.txt";
    std::string bytes;
    if (!ReadCameraFile(path, bytes))
        return;
    // Counts undecodable and absurd lines together, so the user gets one message at the end
    // instead of one per line.
    int unusable = 0;
    MakesRead read;
    ForEachLine(bytes, [&](const wxString* line) {
        if (!line)
        {
            ++unusable;
            return;
        }
        wxString make;
        DigitalCameraModel model;
        const LineVerdict verdict = ParseCameraLine(*line, make, model);
        if (verdict == LineAbsurd)
            ++unusable;
        if (verdict != LineKept)
            return;
        // The make is looked up only for a kept line, so a make without a usable model does not
        // appear in the list.
        DigitalCameraManufacturer* entry = read.For(make);
        entry->m_Types[model.m_Type] = 1;
        // The heap copy belongs to the make's model list, whose constructor switched on deletion
        // of its contents.
        entry->m_Models.Append(new DigitalCameraModel(model));
    });
    // Done before the message below: while that is open the list may be asked for again, and the
    // makes are then already in it.
    read.Into(makes);
    if (unusable > 0)
        app->MessageBox(Cor_Message(_("%1!d! lines of the camera list %2 could not be used: they are not readable "
                                      "text or hold sizes or focal lengths that no camera has."),
                                    unusable, path),
                        wxOK | wxICON_EXCLAMATION, 0);
}

// Compares without regard to case, but spaces count. Returns null for an unknown make, loads the
// list if need be, and the result is valid until FreeCameras().
DigitalCameraManufacturer* FindMake(const wxString& make)
{
    ListOfDigitalCameraManufacturer& makes = ocCameraProperties::Manufacturers();
    for (DigitalCameraManufacturer* entry : makes)
        if (entry->m_Name.CmpNoCase(make) == 0)
            return entry;
    return nullptr;
}

// Used for loose name matching: "AB 10" and "AB10" become equal. The text is taken by value, so
// the caller's string keeps its spaces.
wxString WithoutSpaces(wxString text)
{
    text.Replace(" ", wxEmptyString);
    return text;
}

// Refills a list: `names` after the not-in-list entry.
void FillList(wxComboBox* combo, const wxArrayString& names)
{
    combo->Clear();
    combo->Append(names);
    // Goes in front after the names are added, so the names themselves start at index 1.
    combo->Insert(ocCameraProperties::NotInList(), 0);
    Cor_SetDroppedWidthFor(combo);
}

// Ids the window does not have are ignored, which lets windows with different sets of controls
// share one routine.
void EnableControl(wxWindow* window, int id, bool enable)
{
    if (wxWindow* control = window->FindWindow(id))
        control->Enable(enable);
}

// Accepts null for a group the window lacks. Positions are not updated until the window is laid
// out again.
void ShowGroup(wxSizer* group, bool show)
{
    if (group)
        group->ShowItems(show);
}

// Lays the window out again, growing a top-level window whose shown groups no longer fit.
void Relayout(wxWindow* window)
{
    wxSizer* sizer = window->GetSizer();
    if (!sizer)
        return;
    if (window->IsTopLevel())
    {
        const wxSize needed = sizer->ComputeFittingWindowSize(window);
        const wxSize size = window->GetSize();
        // Each direction grows on its own and neither shrinks: a window of 450 by 450 that needs
        // 400 by 500 becomes 450 by 500. This keeps a size the user has enlarged.
        if (needed.x > size.x || needed.y > size.y)
            window->SetSize(wxSize(std::max(needed.x, size.x), std::max(needed.y, size.y)));
        // The minimum follows the groups now shown, so it can drop again when a format needs fewer
        // of them.
        window->SetMinSize(needed);
    }
    window->Layout();
}
}  // namespace

// The flags are a plain array without initial values, so they must be cleared before the loader
// sets some of them. From here on the model list deletes what is removed from it.
DigitalCameraManufacturer::DigitalCameraManufacturer()
{
    for (unsigned char& flag : m_Types)
        flag = 0;
    m_Models.DeleteContents(true);
}

DigitalCameraManufacturer::~DigitalCameraManufacturer()
{
    m_Models.Clear();
}

ListOfDigitalCameraManufacturer& ocCameraProperties::Manufacturers()
{
    if (fManufacturersInitialized)
        return ManufacturerList;
    // Ownership is settled before anything is added, so that clearing the list later also deletes
    // the makes.
    ManufacturerList.DeleteContents(true);
    // Set first: a message shown while loading runs an event loop that may ask again.
    fManufacturersInitialized = true;
    LoadCameraFile(ManufacturerList);
    // The makes arrive in name order from the loader; their models are in file order until sorted
    // here.
    for (DigitalCameraManufacturer* make : ManufacturerList)
        make->m_Models.Sort(CompareModels);
    return ManufacturerList;
}

// Deletes the makes, whose destructors delete their models. Resetting the flag makes the next
// Manufacturers() call read the file afresh, so no make or model pointer may be kept across this
// call.
void ocCameraProperties::FreeCameras()
{
    ManufacturerList.DeleteContents(true);
    ManufacturerList.Clear();
    fManufacturersInitialized = false;
}

// The list's sort passes the addresses of its element pointers, hence the double indirection.
// Names that differ only in case count as equal.
int ocCameraProperties::CompareModels(const DigitalCameraModel** first, const DigitalCameraModel** second)
{
    return (*first)->m_Name.CmpNoCase((*second)->m_Name);
}

// The -1 equals none of the camera types, so an empty selection or a failed name lookup can be
// passed in and falls through the type tests. Code that uses the type as an array index must still
// rule it out.
CameraType ocCameraProperties::TypeOfFormat(int format)
{
    return format >= 0 && format < FormatCount ? Format[format].m_Type : -1;
}

wxString ocCameraProperties::NotInList()
{
    return _("*** My camera is not in the list ***");
}

wxString ocCameraProperties::Recommendation()
{
    return _("We recommend that you initially select \"Automatically detect focal length.\"  This allows the "
             "software the most flexibility in finding the best solution.  You should enter the focal length "
             "yourself only if you are unable to get satisfactory results with the automatic setting.");
}

void ocCameraProperties::LoadCameraFormats(wxComboBox* combo)
{
    combo->Clear();
    for (const CameraFormat& format : Format)
        combo->Append(wxGetTranslation(format.m_Name));
    Cor_SetDroppedWidthFor(combo);
}

// The match is exact, including case; an unknown name gives -1, which TypeOfFormat() accepts.
int ocCameraProperties::CameraFormatForEnglish(wxString name)
{
    for (int i = 0; i < FormatCount; ++i)
        if (Format[i].m_Name == name)
            return i;
    return -1;
}

// Works for names in the language currently active. Should two formats translate alike, the one
// earlier in the table wins.
int ocCameraProperties::CameraFormatForLocalized(wxString name)
{
    for (int i = 0; i < FormatCount; ++i)
        if (wxGetTranslation(Format[i].m_Name) == name)
            return i;
    return -1;
}

wxString ocCameraProperties::InstructionsForCameraFormat(int format)
{
    const CameraType type = TypeOfFormat(format);
    // The texts are indexed by camera type, not by format: format 3, an APS print, has type 1 and
    // gets the APS text. The array must therefore keep the order of the type constants.
    return type < 0 ? wxString() : wxGetTranslation(kInstructions[type]);
}

void ocCameraProperties::LoadDigitalCameraManufacturers(int format, wxComboBox* combo, bool all)
{
    const CameraType type = TypeOfFormat(format);
    // Formats outside the database leave the combo box as it was, unless the full list is asked
    // for.
    if (!all && type != CameraTypeCompactDigital && type != CameraTypeDigitalSLR)
        return;
    wxArrayString names;
    for (DigitalCameraManufacturer* make : Manufacturers())
        if (all || make->m_Types[type])
            names.Add(make->m_Name);
    FillList(combo, names);
}

// Returns false, with the combo box untouched, for a format outside the database unless `all` is
// set. An unknown make still returns true and leaves just the not-in-list entry. With `all` the
// models of the makes follow one another, sorted within a make but not across them.
bool ocCameraProperties::LoadDigitalCameraModels(int format, wxString make, wxComboBox* combo, bool all)
{
    const CameraType type = TypeOfFormat(format);
    if (!all && type != CameraTypeCompactDigital && type != CameraTypeDigitalSLR)
        return false;
    wxArrayString names;
    for (DigitalCameraManufacturer* entry : Manufacturers())
    {
        if (!all && entry->m_Name.CmpNoCase(make) != 0)
            continue;
        for (DigitalCameraModel* model : entry->m_Models)
            if (all || model->m_Type == type)
                names.Add(model->m_Name);
    }
    FillList(combo, names);
    combo->Enable();
    return true;
}

void ocCameraProperties::GetCameraInfo(int format, wxString make, wxString model, int* minFocal, int* maxFocal,
                                       wxString* unitsLabel, double* width, double* height)
{
    // The defaults are written first, so each early return below leaves a usable range of 1 to
    // 1000 mm and a plain unit. Width and height get no default: the caller's values stay unless a
    // camera is found. Any output pointer may be null.
    const wxString mm = _("mm");
    if (minFocal)
        *minFocal = 1;
    if (maxFocal)
        *maxFocal = 1000;
    if (unitsLabel)
        *unitsLabel = mm;
    const CameraType type = TypeOfFormat(format);
    if (type != CameraTypeCompactDigital && type != CameraTypeDigitalSLR)
        return;
    const DigitalCameraManufacturer* entry = FindMake(make);
    if (!entry)
        return;
    const DigitalCameraModel* found = nullptr;
    for (const DigitalCameraModel* candidate : entry->m_Models)
        if (candidate->m_Name.CmpNoCase(model) == 0)
        {
            found = candidate;
            break;
        }
    if (!found)
        return;
    // An SLR is entered with its actual focal length, which depends on the lens mounted, so the
    // wide default range stays and just the sensor size is taken.
    if (type == CameraTypeDigitalSLR)
    {
        if (width)
            *width = found->m_SensorWidth;
        if (height)
            *height = found->m_SensorHeight;
        return;
    }
    if (minFocal)
        *minFocal = found->m_MinFocal;
    if (maxFocal)
        *maxFocal = found->m_MaxFocal;
    // A zoom shows its range after the unit, such as "mm    [35 mm - 105 mm]"; a fixed lens shows
    // the single value.
    if (unitsLabel)
        *unitsLabel = found->m_MinFocal == found->m_MaxFocal
                          ? wxString::Format("%s    [%d %s]", mm, found->m_MinFocal, mm)
                          : wxString::Format("%s    [%d %s - %d %s]", mm, found->m_MinFocal, mm, found->m_MaxFocal, mm);
    // A compact's focal lengths are 35mm equivalents, so the matching film size is the full 36 by
    // 24 frame, whatever sensor size the file gives.
    if (width)
        *width = 36;
    if (height)
        *height = 24;
}

// Replaces a make by the list's own spelling, ignoring case and spaces, so that the stricter
// FindMake() can find it afterwards. A make that is not listed comes back unchanged.
wxString ocCameraProperties::FixManufacturerName(wxString make)
{
    const wxString wanted = WithoutSpaces(make);
    for (DigitalCameraManufacturer* entry : Manufacturers())
        if (WithoutSpaces(entry->m_Name).CmpNoCase(wanted) == 0)
            return entry->m_Name;
    return make;
}

// The make itself is matched with its spaces, so it should have gone through FixManufacturerName()
// first; otherwise the model may come back uncorrected.
wxString ocCameraProperties::FixModelName(wxString make, wxString model)
{
    const DigitalCameraManufacturer* entry = FindMake(make);
    if (!entry)
        return model;
    const wxString wanted = WithoutSpaces(model);
    for (const DigitalCameraModel* candidate : entry->m_Models)
        if (WithoutSpaces(candidate->m_Name).CmpNoCase(wanted) == 0)
            return candidate->m_Name;
    return model;
}

// Returns true at once when the value lies within the camera's range, ends included; otherwise the
// user decides, and true means the value was confirmed. Cameras outside the database are held to 1
// to 1000 mm.
bool ocCameraProperties::CheckFocalLength(wxWindow* parent, int format, wxString make, wxString model,
                                          double focalLength)
{
    const CameraType type = TypeOfFormat(format);
    const bool equivalent = type == CameraTypeCompactDigital || type == CameraTypeOtherDigital35mm;
    int minFocal = 1, maxFocal = 1000;
    GetCameraInfo(format, make, model, &minFocal, &maxFocal, nullptr, nullptr, nullptr);
    if (minFocal <= focalLength && focalLength <= maxFocal)
        return true;

    // Four significant digits: 35.678 appears as 35.68 and 50 without decimals.
    const wxString focal = wxString::Format("%.4g", focalLength);
    wxString message;
    if (minFocal == maxFocal)
        message = Cor_Message(equivalent ? _("You are setting the 35mm equivalent focal length to %1 mm which is not "
                                             "the correct value for your camera (%2!d! mm).\n\nAre you sure you want "
                                             "to use this setting?")
                                         : _("You are setting the focal length to %1 mm which is not the correct "
                                             "value for your camera (%2!d! mm).\n\nAre you sure you want to use this "
                                             "setting?"),
                              focal, minFocal);
    else
        message = Cor_Message(equivalent ? _("You are setting the 35mm equivalent focal length to %1 mm which is "
                                             "outside the range for your camera (%2!d! mm - %3!d! mm).\n\n Are you "
                                             "sure you want to use this setting?")
                                         : _("You are setting the focal length to %1 mm which is outside the range "
                                             "for your camera (%2!d! mm - %3!d! mm).\n\n Are you sure you want to "
                                             "use this setting?"),
                              focal, minFocal, maxFocal);
    // The answer is compared with the button id wxID_OK, which is a different value from the style
    // flag wxOK.
    return app->MessageBox(parent, message, wxOK | wxCANCEL | wxICON_QUESTION, 0) == wxID_OK;
}

// Brings a window in line with a format: first what is enabled, then the texts and the groups
// shown, and last the layout. Call it again after a change to the format, the make or one of the
// choices passed in. Sizers may be null where ShowGroup() handles them.
void ocCameraProperties::EnableControlsForCameraFormat(wxWindow* window, int format, bool hfovUnknown,
                                                       wxSizer* filmSizeGroup, wxSizer* makeModelGroup,
                                                       wxSizer* multiplierGroup, wxSizer* hfovGroup,
                                                       Choice automaticFocalLength, Choice converter,
                                                       Choice automaticBarrel, Choice automaticFalloff,
                                                       bool showLensGroups, wxSizer* lensGroup1, wxSizer* lensGroup2,
                                                       wxSizer* lensGroup3)
{
    const CameraType k = TypeOfFormat(format);
    const bool known = k >= 0;
    const bool database = k == CameraTypeCompactDigital || k == CameraTypeDigitalSLR;
    const bool lens = known && k != CameraTypeSwingLens;
    // Holds back repainting while controls change; the Thaw() at the end must be reached on every
    // path, so no early return belongs in between.
    window->Freeze();

    const bool filmSize = k == CameraTypeOtherFilm || k == CameraTypeOtherDigitalSensor;
    EnableControl(window, ID_FILM_WIDTH, filmSize);
    EnableControl(window, ID_FILM_HEIGHT, filmSize);
    EnableControl(window, ID_HFOV, k == CameraTypeSwingLens && !hfovUnknown);
    EnableControl(window, ID_DOCUMENT_STITCHING, k == CameraTypeSwingLens);
    EnableControl(window, ID_MAKE, database);
    wxComboBox* makes = dynamic_cast<wxComboBox*>(window->FindWindow(ID_MAKE));
    // Models depend on the make, so their list stays disabled until a make is selected.
    EnableControl(window, ID_MODEL,
                  database && makes && makes->GetSelection() != wxNOT_FOUND && !makes->GetStringSelection().empty());
    // The lens blocks are switched as a whole first. The single controls set below come after, as
    // their finer rules would otherwise be overridden.
    for (wxSizer* group : {lensGroup1, lensGroup2, lensGroup3})
        ocLocalizedDialog::EnableSizer(group, lens);

    if (lens)
    {
        // ChoiceKeep, like ChoiceYes, leaves the manual fields disabled; they open only for an
        // explicit ChoiceNo.
        const bool manualFocal = automaticFocalLength == ChoiceNo;
        EnableControl(window, ID_AUTO_FOCAL_LENGTH, true);
        for (int id : {ID_FOCAL_LENGTH, ID_CONFIDENCE_GUESSED, ID_CONFIDENCE_PRETTY_SURE, ID_CONFIDENCE_CERTAIN})
            EnableControl(window, id, manualFocal);
        EnableControl(window, ID_CONVERTER, automaticFocalLength != ChoiceKeep);
        // The factor needs both a focal length setting that is not kept and a converter that is
        // switched on.
        EnableControl(window, ID_CONVERTER_FACTOR, automaticFocalLength != ChoiceKeep && converter == ChoiceYes);
        EnableControl(window, ID_AUTO_BARREL, true);
        EnableControl(window, ID_BARREL_AMOUNT, automaticBarrel == ChoiceNo);
        EnableControl(window, ID_AUTO_FALLOFF, true);
        EnableControl(window, ID_FALLOFF_AMOUNT, automaticFalloff == ChoiceNo);
        EnableControl(window, ID_FALLOFF_SIZE, automaticFalloff == ChoiceNo);
    }

    // For an index outside the table the controls above are disabled, but texts, visible groups
    // and layout stay as they were.
    if (known)
    {
        const wxString instructions = InstructionsForCameraFormat(format);
        if (wxStaticText* text = dynamic_cast<wxStaticText*>(window->FindWindow(ID_INSTRUCTIONS)))
            ocDialogLayout::SetWrappedLabel(text, instructions);
        if (wxStaticText* text = dynamic_cast<wxStaticText*>(window->FindWindow(ID_RECOMMENDATION)))
        {
            // A swing lens camera gets its instructions alone. Otherwise the advice to use
            // automatic detection comes first, and the instructions for entering a value are added
            // when detection is off.
            wxString recommendation = instructions;
            if (k != CameraTypeSwingLens)
                recommendation = automaticFocalLength != ChoiceNo ? Recommendation()
                                                                  : Recommendation() + "\n\n" + instructions;
            ocDialogLayout::SetWrappedLabel(text, recommendation);
        }
        ShowGroup(filmSizeGroup, filmSize);
        ShowGroup(makeModelGroup, database);
        ShowGroup(multiplierGroup, k == CameraTypeOtherDigitalMultiplier);
        ShowGroup(hfovGroup, k == CameraTypeSwingLens);
        // When false, the visibility of the lens groups is left to the caller.
        if (showLensGroups)
            for (wxSizer* group : {lensGroup1, lensGroup2, lensGroup3})
                ShowGroup(group, k != CameraTypeSwingLens);
        // Has to follow the changes of text and visibility, since both affect the size the window
        // needs.
        Relayout(window);
    }
    window->Thaw();
}
