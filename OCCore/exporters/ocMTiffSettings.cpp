/*
 * Keeps two levels of choice in step: five flags bound to the controls, and a named preset that
 * can overrule some of them. InitDialog ties the preset bits to flags and marks, reads the preset
 * list, loads the saved flags and preset name, and then lets DoPreset overrule the flags. A new
 * selection goes through the same DoPreset, between a transfer from the window and one back to it.
 * The members are the state that both paths share, so the order of these steps matters. OnOk
 * writes the flags and the preset name to the profile.
 */
#include "exporters/ocMTiffSettings.h"

#include "exporters/ocExportSettings.h"
#include "services/ocApp.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/textfile.h>
#include <wx/valgen.h>

#include <algorithm>
#include <cstring>

wxIMPLEMENT_DYNAMIC_CLASS(ocMTiffSettings, ocLocalizedDialog);

wxBEGIN_EVENT_TABLE(ocMTiffSettings, ocLocalizedDialog)
    EVT_CHOICE(ocMTiffSettings::ID_PRESET, ocMTiffSettings::OnPresetSelected)
    EVT_UPDATE_UI(ocMTiffSettings::ID_24_BIT, ocMTiffSettings::OnBitsPerPixelUpdate)
    EVT_UPDATE_UI(ocMTiffSettings::ID_48_BIT, ocMTiffSettings::OnBitsPerPixelUpdate)
    EVT_BUTTON(wxID_OK, ocMTiffSettings::OnOk)
wxEND_EVENT_TABLE()

MapStringToInt ocMTiffSettings::m_MapPresetValue;
MapStringToInt ocMTiffSettings::m_MapPresetDefined;

namespace
{
const ocExportSettings kMTiffSettings("Settings/Multiple TIFF");
const char* const kAlphaKey = "associated alpha";
const char* const kPresetKey = "preset";

// Marks in the order of m_Mark: the preset list first, then the options top to bottom.
enum
{
    // The values index m_Mark, so MarkCount must stay one above the last of them. The two marks of
    // a radio pair must stay adjacent, because CreateControls hands over just the address of the
    // first.
    MarkPreset,
    Mark24Bit,
    Mark48Bit,
    MarkCropped,
    MarkUncropped,
    MarkBlended,
    MarkUnblended,
    MarkUnassociated,
    MarkAssociated,
    MarkUncorrected
};

const struct
{
    const char* token;
    int bit;
} kTokens[] = {{"bpp48", ocMTiffSettings::PresetBpp48},
               {"crop", ocMTiffSettings::PresetCrop},
               {"blend", ocMTiffSettings::PresetBlend},
               {"alpha", ocMTiffSettings::PresetAlpha},
               {"corrected", ocMTiffSettings::PresetCorrected}};

// Alpha is zero for all 13 x 13 pixels, so a mark is switched off by giving it an invisible
// picture rather than by hiding the control.
wxBitmap BlankBitmap()
{
    wxImage blank(13, 13);
    blank.InitAlpha();
    std::fill(blank.GetAlpha(), blank.GetAlpha() + 13 * 13, 0);
    return wxBitmap(blank);
}
}  // namespace

ocMTiffSettings::ocMTiffSettings(wxWindow* parent, ocImage* image)
    : ocExportOptions(ID_DIALOG),
      m_48Bit(false),
      m_Uncropped(false),
      m_Unblended(false),
      m_AssociatedAlpha(false),
      m_Uncorrected(false),
      m_Image(image),
      m_PresetValue(0),
      m_PresetDefined(0)
{
    Create(parent, ID_DIALOG, "Multiple TIFF settings");
}

bool ocMTiffSettings::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style)
{
    // Cleared before the base class call; done afterwards, this would wipe the pointers that
    // CreateControls stores.
    m_PresetList = nullptr;
    std::fill(m_Mark, m_Mark + MarkCount, nullptr);
    return ocExportOptions::Create(parent, id, title, pos, size, style);
}

void ocMTiffSettings::CreateControls()
{
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    m_PresetList = new wxChoice(this, ID_PRESET, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                wxGenericValidator(&m_Preset));
    m_Mark[MarkPreset] = AddMarkedRow(AddGroup(column, _("Preset")), m_PresetList);
    AddRadioPair(AddGroup(column, _("Pixel size")), ID_24_BIT, _("Save 24-bit pixels (8 bits per channel)"),
                 ID_48_BIT, _("Save 48-bit pixels (16 bits per channel)"), &m_48Bit, true, &m_Mark[Mark24Bit]);
    AddRadioPair(AddGroup(column, _("Layer cropping")), ID_CROPPED, _("Crop layers to image bounds"), ID_UNCROPPED,
                 _("Do not crop layers"), &m_Uncropped, true, &m_Mark[MarkCropped]);
    AddRadioPair(AddGroup(column, _("Layer blending")), ID_BLENDED, _("Use alpha to blend layers"), ID_UNBLENDED,
                 _("Do not blend layers"), &m_Unblended, true, &m_Mark[MarkBlended]);
    AddRadioPair(AddGroup(column, _("Alpha channel")), ID_UNASSOCIATED, _("Unassociated alpha channel"),
                 ID_ASSOCIATED, _("Associated alpha channel"), &m_AssociatedAlpha, true,
                 &m_Mark[MarkUnassociated]);
    wxCheckBox* uncorrected = new wxCheckBox(this, ID_UNCORRECTED, _("Save with uncorrected colors"),
                                             wxDefaultPosition, wxDefaultSize, 0,
                                             wxGenericValidator(&m_Uncorrected));
    m_Mark[MarkUncorrected] = AddMarkedRow(AddGroup(column, _("Color correction")), uncorrected);
    AddButtonRow(column);
    SetSizer(column);
}

void ocMTiffSettings::BindPreset(int bit, bool* flag, int trueValue, int falseMark, int trueMark)
{
    // Indexing the map creates the entry on first use. The mark pointers are copied, so the
    // controls must exist before this runs. A negative falseMark stands for an option without a
    // control of its own, as with the lone check box for uncorrected colours.
    PresetInfo& info = m_PresetInfo[bit];
    info.flag = flag;
    info.trueValue = trueValue;
    info.falseMark = falseMark < 0 ? nullptr : m_Mark[falseMark];
    info.trueMark = m_Mark[trueMark];
}

// Fields are separated by tabs; the first is the name, the others are tokens. "Web", "bpp48-" and
// "crop" give defined = 1 | 2 = 3 and value = 2: 48-bit is fixed as off, cropping as on, and the
// rest is left to the user.
bool ocMTiffSettings::ParsePresetLine(const wxString& line, wxString* name, int* value, int* defined)
{
    *value = *defined = 0;
    name->clear();
    bool first = true;
    for (size_t at = 0; at <= line.length();)
    {
        // Tabs count as white space here, so several in a row act as one separator. A '#' ends the
        // line only at the start of a field; inside a name it is an ordinary character.
        while (at < line.length() && wxIsspace(line[at]))
            ++at;
        if (at < line.length() && line[at] == '#')
            break;
        const size_t tab = line.find('\t', at);
        const wxString field = line.substr(at, tab == wxString::npos ? wxString::npos : tab - at);
        at = tab == wxString::npos ? line.length() + 1 : tab + 1;
        if (first)
        {
            if (field.empty())
                return false;
            *name = field;
            first = false;
            continue;
        }
        for (const auto& token : kTokens)
        {
            const size_t n = std::strlen(token.token);
            // What follows the token must be nothing, "+" or "-", otherwise the field is ignored.
            // The min keeps the start within a field shorter than the token.
            const wxString sign = field.substr(std::min(n, field.length()));
            if (!field.Left(n).IsSameAs(token.token, false) || (!sign.empty() && sign != "+" && sign != "-"))
                continue;
            *defined |= token.bit;
            *value = sign == "-" ? (*value & ~token.bit) : (*value | token.bit);
        }
    }
    return !first;
}

void ocMTiffSettings::ReadPresets()
{
    // Without a readable file the list keeps just the "--none--" entry and the dialog works
    // without presets.
    wxTextFile file(app->m_resourceFolder + wxS("mtiff.info"));
    if (!file.Exists() || !file.Open(wxConvUTF8))
        return;
    for (wxString line = file.GetFirstLine(); !file.Eof(); line = file.GetNextLine())
    {
        wxString name;
        int value, defined;
        if (!ParsePresetLine(line, &name, &value, &defined))
            continue;
        // The translated name is both the list entry and the map key, because m_Preset receives
        // the text the list shows. A later line with the same shown name replaces the values of an
        // earlier one.
        const wxString shown = wxGetTranslation(name);
        m_PresetList->Append(shown);
        m_MapPresetValue[shown] = value;
        m_MapPresetDefined[shown] = defined;
    }
    file.Close();
}

void ocMTiffSettings::InitDialog()
{
    // For crop, blend and corrected the flag has the opposite sense of the bit, hence the true
    // value 0: a set crop bit makes m_Uncropped false. For the other two, a set bit makes the flag
    // true.
    BindPreset(PresetBpp48, &m_48Bit, PresetBpp48, Mark24Bit, Mark48Bit);
    BindPreset(PresetCrop, &m_Uncropped, 0, MarkCropped, MarkUncropped);
    BindPreset(PresetBlend, &m_Unblended, 0, MarkBlended, MarkUnblended);
    BindPreset(PresetAlpha, &m_AssociatedAlpha, PresetAlpha, MarkUnassociated, MarkAssociated);
    BindPreset(PresetCorrected, &m_Uncorrected, 0, -1, MarkUncorrected);

    m_PresetList->Clear();
    m_PresetList->Append(_("--none--"));
    ReadPresets();

    // A saved 48-bit choice counts only if this image has deep samples; otherwise the dialog
    // starts at 24 bits.
    m_48Bit = HasDeepSamples(m_Image) && kMTiffSettings.BitsPerPixel() > 24;
    m_Uncropped = kMTiffSettings.Flag(ocExportSettings::Uncropped);
    m_Unblended = kMTiffSettings.Flag(ocExportSettings::Unblended);
    m_AssociatedAlpha = kMTiffSettings.Flag(kAlphaKey);
    m_Uncorrected = kMTiffSettings.Flag(ocExportSettings::Uncorrected);
    m_Preset = app->GetProfileString(kMTiffSettings.Section(), kPresetKey, wxEmptyString);

    m_CheckedBitmap = GetBitmapResource(wxS("icons/checked.xpm"));
    m_BlankBitmap = BlankBitmap();
    // Runs after the saved flags are loaded, so a saved preset wins over them for the options it
    // fixes. The two bitmaps must be ready by now, as the marks are set here.
    DoPreset();
    ocLocalizedDialog::InitDialog();
}

void ocMTiffSettings::SetBitmap(wxStaticBitmap* mark, wxBitmap& bitmap)
{
    if (mark)
        mark->SetBitmap(bitmap);
}

void ocMTiffSettings::DoPreset()
{
    m_PresetValue = m_PresetDefined = 0;
    const MapStringToInt::const_iterator defined = m_MapPresetDefined.find(m_Preset);
    // An unknown name and a preset that defines no bit are treated alike: the selection falls back
    // to "--none--", the marks are blanked and the flags keep their values.
    if (defined == m_MapPresetDefined.end() || defined->second == 0)
    {
        m_Preset = _("--none--");
        for (wxStaticBitmap* mark : m_Mark)
            SetBitmap(mark, m_BlankBitmap);
        return;
    }
    m_PresetValue = m_MapPresetValue[m_Preset];
    m_PresetDefined = defined->second;
    // Walks the bits 1, 2, 4, 8 and 16, each of which InitDialog has bound. A bit the preset
    // leaves undefined blanks both marks and does not touch its flag.
    for (int bit = PresetBpp48; bit <= PresetCorrected; bit <<= 1)
    {
        const PresetInfo& info = m_PresetInfo[bit];
        if (!(m_PresetDefined & bit))
        {
            SetBitmap(info.falseMark, m_BlankBitmap);
            SetBitmap(info.trueMark, m_BlankBitmap);
            continue;
        }
        *info.flag = (m_PresetValue & bit) == info.trueValue;
        SetBitmap(*info.flag ? info.trueMark : info.falseMark, m_CheckedBitmap);
        SetBitmap(*info.flag ? info.falseMark : info.trueMark, m_BlankBitmap);
    }
    SetBitmap(m_Mark[MarkPreset], m_CheckedBitmap);
}

void ocMTiffSettings::OnPresetSelected(wxCommandEvent&)
{
    // Fetches the new preset name together with the user's current choices. Without this step the
    // transfer back would reset options the preset leaves open to older values.
    TransferDataFromWindow();
    DoPreset();
    TransferDataToWindow();
}

void ocMTiffSettings::OnBitsPerPixelUpdate(wxUpdateUIEvent& event)
{
    event.Enable(HasDeepSamples(m_Image));
}

void ocMTiffSettings::OnOk(wxCommandEvent& event)
{
    // If the transfer fails, nothing is saved and the event is not passed on.
    if (!TransferDataFromWindow())
        return;
    kMTiffSettings.SetBitsPerPixel(m_48Bit ? 48 : 24);
    kMTiffSettings.SetFlag(ocExportSettings::Uncropped, m_Uncropped);
    kMTiffSettings.SetFlag(ocExportSettings::Unblended, m_Unblended);
    kMTiffSettings.SetFlag(kAlphaKey, m_AssociatedAlpha);
    kMTiffSettings.SetFlag(ocExportSettings::Uncorrected, m_Uncorrected);
    app->WriteProfileString(kMTiffSettings.Section(), kPresetKey, m_Preset);
    // Passes the click on to further handlers once the settings are stored.
    event.Skip();
}
