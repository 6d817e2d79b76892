/*
 * Edits a new image size in pixels and can make one side follow the other in the proportion of the
 * source image. m_AspectStyle holds the state behind this: 0 leaves the sides independent, 1 makes
 * the height follow the width, 2 the width the height. Values move from the document or a profile
 * into the members, which validators tie to the fields, and go back the same way. Follow needs
 * both fields and the source size, so the controls must exist and InitDialog must have read the
 * source before it can give a useful result.
 */
#include "dialogs/ocResize.h"

#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocProfileKeys.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocResize, ocProfile);

// The other side is computed on Enter; typing alone runs none of these handlers.
wxBEGIN_EVENT_TABLE(ocResize, ocProfile)
    EVT_TEXT_ENTER(ocResize::ID_NEW_WIDTH, ocResize::OnWidthEnter)
    EVT_TEXT_ENTER(ocResize::ID_NEW_HEIGHT, ocResize::OnHeightEnter)
    EVT_CHECKBOX(ocResize::ID_KEEP_ASPECT, ocResize::OnKeepAspectRatio)
wxEND_EVENT_TABLE()

namespace
{
const char* const kResizeImageTool = "Resize image";

// The other side of a size whose side `given` is measured against `from`, in the proportion of
// `to` to `from`, rounded to the nearest pixel.
int Following(int given, int from, int to)
{
    if (from == 0)
        return 0;
    // Widening to long long before multiplying keeps two large sides from overflowing an int. Half
    // of `from` added before the floor does the rounding: given 1000, from 3000 and to 2000,
    // 2001500 / 3000 is 667.2, hence 667.
    const double product = static_cast<double>(static_cast<long long>(to) * given);
    return static_cast<int>(std::floor((product + from * 0.5) / from));
}

// Adds the "W" and "H" fields of one size to a group.
void AddSize(wxWindow* parent, wxSizer* group, wxWindow* width, wxWindow* height)
{
    group->Add(ocDialogLayout::CreateFieldLabel(parent, _("W")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    group->Add(width, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    group->Add(ocDialogLayout::CreateFieldLabel(parent, _("H")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    group->Add(height, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

// An empty field that may stay empty is kept out of the validation.
class SkipEmpty
{
public:
    // A field holding nothing but spaces counts as empty. When there is nothing to skip m_field is
    // null, and constructor and destructor both leave the field alone.
    SkipEmpty(ocTextCtrl* field, bool mayStayEmpty)
        : m_field(mayStayEmpty && wxString(field->GetValue()).Trim(true).empty() ? field : nullptr)
    {
        if (m_field)
            m_field->Disable();
    }
    ~SkipEmpty()
    {
        if (m_field)
            m_field->Enable();
    }

private:
    ocTextCtrl* m_field;
};
}  // namespace

ocResize::ocResize() : ocResize(nullptr, nullptr, nullptr, wxString(), wxDefaultPosition)
{
}

ocResize::ocResize(ocPanoramaDoc* doc, ocImage* source, wxWindow* parent, wxString profile, const wxPoint& position)
    : ocProfile(ID_DIALOG, kResizeImageTool, profile),
      m_NewHeight(0),
      m_NewWidth(0),
      m_KeepAspectRatio(false),
      m_SourceHeight(0),
      m_SourceWidth(0),
      m_AspectStyle(0),
      m_WidthField(nullptr),
      m_HeightField(nullptr)
{
    m_doc = doc;
    m_source = source;
    // The default constructor passes no document, and LoadFromDocument dereferences its argument,
    // hence the test.
    if (doc)
        LoadFromDocument(doc);
    Create(parent, ID_DIALOG, kResizeImageTool, position, wxDefaultSize, ocDialogLayout::ToolStyle);
}

bool ocResize::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                      long style)
{
    m_profileBox = nullptr;
    m_profileCombo = nullptr;
    m_WidthField = m_HeightField = nullptr;
    ocDialogLayout::CreateTool(this, parent, id, title, pos, size, style);
    return true;
}

void ocResize::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    wxComboBox* combo = nullptr;
    wxStaticBoxSizer* profileBox = ocDialogLayout::AddProfileBox(this, top, &combo);

    wxStaticBoxSizer* source = ocDialogLayout::CreateGroup(this, _("Source image size (pixels)"), wxHORIZONTAL);
    ocTextCtrl* sourceWidth =
        ocDialogLayout::CreateNumberField(this, ID_SOURCE_WIDTH, ocNumberValidator(&m_SourceWidth, 0, nullptr), 80);
    ocTextCtrl* sourceHeight =
        ocDialogLayout::CreateNumberField(this, ID_SOURCE_HEIGHT, ocNumberValidator(&m_SourceHeight, 0, nullptr), 80);
    // The source size is shown for reference and cannot be edited; InitDialog fills the two
    // members behind it.
    sourceWidth->Disable();
    sourceHeight->Disable();
    AddSize(this, source, sourceWidth, sourceHeight);
    top->Add(source, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    const long bounds = ocVALIDATE_MINIMUM | ocVALIDATE_MAXIMUM | ocVALIDATE_BLANK_ZERO;
    wxStaticBoxSizer* target = ocDialogLayout::CreateGroup(this, _("New image size (pixels)"), wxVERTICAL);
    wxBoxSizer* fields = new wxBoxSizer(wxHORIZONTAL);
    m_WidthField = ocDialogLayout::CreateNumberField(
        this, ID_NEW_WIDTH, ocNumberValidator(&m_NewWidth, bounds, 1, ocSettingRange::kNewSize.high, nullptr), 80);
    m_HeightField = ocDialogLayout::CreateNumberField(
        this, ID_NEW_HEIGHT, ocNumberValidator(&m_NewHeight, bounds, 1, ocSettingRange::kNewSize.high, nullptr), 80);
    AddSize(this, fields, m_WidthField, m_HeightField);
    target->Add(fields);
    target->Add(new wxCheckBox(this, ID_KEEP_ASPECT, _("Keep aspect ratio"), wxDefaultPosition, wxDefaultSize, 0,
                               wxGenericValidator(&m_KeepAspectRatio)),
                0, wxALL, 5);
    top->Add(target, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    ocProfile::CreateControls(profileBox, combo);
}

int ocResize::HeightFollowing(int width) const
{
    return Following(width, m_SourceWidth, m_SourceHeight);
}

int ocResize::WidthFollowing(int height) const
{
    return Following(height, m_SourceHeight, m_SourceWidth);
}

// Writes the computed side to its member and its own field, leaving the other fields as they are.
// Style 0 changes nothing.
void ocResize::Follow(bool atLeastOne)
{
    if (m_AspectStyle == 1)
    {
        m_NewHeight = HeightFollowing(m_NewWidth);
        // A very flat source can round to nothing: 4000 x 10 with a new width of 100 gives 3000 /
        // 4000, floored to 0, which is raised to 1. Without a source size the 0 stays.
        if (atLeastOne && m_SourceWidth != 0)
            m_NewHeight = std::max(m_NewHeight, 1);
        m_HeightField->GetValidator()->TransferToWindow();
    }
    else if (m_AspectStyle == 2)
    {
        m_NewWidth = WidthFollowing(m_NewHeight);
        if (atLeastOne && m_SourceHeight != 0)
            m_NewWidth = std::max(m_NewWidth, 1);
        m_WidthField->GetValidator()->TransferToWindow();
    }
}

void ocResize::InitDialog()
{
    m_KeepAspectRatio = m_AspectStyle != 0;
    m_SourceHeight = m_source ? m_source->m_Height : 0;
    m_SourceWidth = m_source ? m_source->m_Width : 0;
    // Has to come after the source size is read, since the proportion is taken from it. Without a
    // source the following side becomes 0.
    Follow(false);
    ocProfile::InitDialog();
}

bool ocResize::Validate()
{
    // With several images (or a profile) the following side may stay empty.
    const bool noSource = m_source == nullptr;
    // Both guards are named locals so that they last until the base validation has returned; their
    // destructors then enable the fields again. At most one of them acts, because the style cannot
    // be 1 and 2 at once.
    SkipEmpty height(m_HeightField, noSource && m_AspectStyle == 1);
    SkipEmpty width(m_WidthField, noSource && m_AspectStyle == 2);
    return ocProfile::Validate();
}

void ocResize::SizeEntered(int style)
{
    if (m_KeepAspectRatio)
        m_AspectStyle = style;
    TransferDataFromWindow();
    // Tested again because the transfer may have changed the flag through the check box's
    // validator. With the aspect not kept, the entered size is stored and the other side stays as
    // typed.
    if (!m_KeepAspectRatio)
        return;
    m_AspectStyle = style;
    Follow(true);
    TransferDataToWindow();
}

void ocResize::OnWidthEnter(wxCommandEvent&)
{
    SizeEntered(1);
}

void ocResize::OnHeightEnter(wxCommandEvent&)
{
    SizeEntered(2);
}

void ocResize::OnKeepAspectRatio(wxCommandEvent&)
{
    TransferDataFromWindow();
    // Unticking drops the style, so neither side follows any more. Ticking keeps the style as it
    // is: at 0 Follow does nothing, and the next size entered decides which side leads.
    if (!m_KeepAspectRatio)
        m_AspectStyle = 0;
    else
        Follow(false);
    TransferDataToWindow();
}

void ocResize::LoadFromDocument(ocPanoramaDoc* doc)
{
    m_AspectStyle = doc->m_AspectStyle;
    m_KeepAspectRatio = m_AspectStyle != 0;
    m_NewHeight = doc->m_NewHeight;
    m_NewWidth = doc->m_NewWidth;
    ocProfile::LoadFromDocument(doc);
}

void ocResize::SaveToDocument(ocPanoramaDoc* doc)
{
    doc->m_NewHeight = m_NewHeight;
    doc->m_NewWidth = m_NewWidth;
    doc->m_AspectStyle = m_AspectStyle;
    ocProfile::SaveToDocument(doc);
}

// Serves loading and saving alike, so the key names and ranges are the same both ways. The check
// box has no key of its own and is derived from the style afterwards.
void ocResize::ExchangeProfile(ocProfileKeys& keys)
{
    keys.Integer("new height", m_NewHeight, ocSettingRange::kNewSize);
    keys.Integer("new width", m_NewWidth, ocSettingRange::kNewSize);
    keys.Integer("aspect style", m_AspectStyle, ocSettingRange::kAspectStyle);
    m_KeepAspectRatio = m_AspectStyle != 0;
}

void ocResize::LoadFromProfile(wxString profile)
{
    ocProfileKeys::Load(this, profile, [this](ocProfileKeys& keys) { ExchangeProfile(keys); });
}

void ocResize::SaveToProfile(wxString profile)
{
    ocProfileKeys::Save(this, profile, [this](ocProfileKeys& keys) { ExchangeProfile(keys); });
}
