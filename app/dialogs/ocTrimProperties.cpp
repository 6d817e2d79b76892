/*
 * Edits the size of trimmed images, the four trim margins and the choice of trimming tool. The
 * document and the profile store a tool number while the radio buttons work with an index;
 * IndexOfTool and CurrentTool convert between the two through aTrimToCrop. Entering a margin
 * recomputes the trimmed size from the document's values, so that size plus margins stays
 * constant. Entering a size by hand sets m_SizeEdited, which stops that recomputation until
 * InitDialog runs again.
 */
#include "dialogs/ocTrimProperties.h"

#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocProfileKeys.h"
#include "dialogs/ocRadioValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocPanoramaDoc.h"

#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(ocTrimProperties, ocProfile);

wxBEGIN_EVENT_TABLE(ocTrimProperties, ocProfile)
    EVT_TEXT_ENTER(ocTrimProperties::ID_TRIMMED_WIDTH, ocTrimProperties::OnSizeEnter)
    EVT_TEXT_ENTER(ocTrimProperties::ID_TRIMMED_HEIGHT, ocTrimProperties::OnSizeEnter)
    EVT_TEXT_ENTER(ocTrimProperties::ID_TOP_MARGIN, ocTrimProperties::OnMarginEnter)
    EVT_TEXT_ENTER(ocTrimProperties::ID_LEFT_MARGIN, ocTrimProperties::OnMarginEnter)
    EVT_TEXT_ENTER(ocTrimProperties::ID_RIGHT_MARGIN, ocTrimProperties::OnMarginEnter)
    EVT_TEXT_ENTER(ocTrimProperties::ID_BOTTOM_MARGIN, ocTrimProperties::OnMarginEnter)
wxEND_EVENT_TABLE()

int ocTrimProperties::aTrimToCrop[4] = {3, 2, 1, 0};

namespace
{
const char* const kTrimmingPropertiesTool = "Trimming properties";
const long kBounds = ocVALIDATE_MINIMUM | ocVALIDATE_MAXIMUM;

ocTextCtrl* MarginField(wxWindow* parent, int id, int* value)
{
    return ocDialogLayout::CreateNumberField(parent, id, ocNumberValidator(value, kBounds, ocSettingRange::kTrimMargin.low, ocSettingRange::kTrimMargin.high, nullptr));
}

// The callers mark the key with wxTRANSLATE, which extracts it for the message catalog but does
// not translate it, so ContextLabel receives the raw key.
wxStaticText* CentredLabel(wxWindow* parent, const char* key)
{
    return new wxStaticText(parent, wxID_STATIC, ocDialogLayout::ContextLabel(key), wxDefaultPosition,
                            wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
}
}  // namespace

ocTrimProperties::ocTrimProperties() : ocProfile(ID_DIALOG, kTrimmingPropertiesTool, wxString())
{
    // Gives the members values before Create, because the validators made in CreateControls point
    // straight at them.
    Init();
    Create(nullptr, ID_DIALOG, kTrimmingPropertiesTool, wxDefaultPosition, wxDefaultSize, ocDialogLayout::ToolStyle);
}

ocTrimProperties::ocTrimProperties(ocPanoramaDoc* doc, wxWindow* parent, wxString profile, const wxPoint& position)
    : ocProfile(ID_DIALOG, kTrimmingPropertiesTool, profile)
{
    Init();
    m_doc = doc;
    Create(parent, ID_DIALOG, kTrimmingPropertiesTool, position, wxDefaultSize, ocDialogLayout::ToolStyle);
    // Replaces the defaults of Init with the document's values; with a null document it returns at
    // once.
    LoadFromDocument(doc);
}

void ocTrimProperties::Init()
{
    m_TrimmedHeight = 600;
    m_TrimmedWidth = 400;
    m_BottomMargin = m_LeftMargin = m_RightMargin = m_TopMargin = 10;
    // No button chosen yet; CurrentTool reads -1 as no tool.
    m_TrimIndex = -1;
    m_SizeEdited = false;
}

bool ocTrimProperties::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                              const wxSize& size, long style)
{
    m_profileBox = nullptr;
    m_profileCombo = nullptr;
    m_WidthField = m_HeightField = nullptr;
    ocDialogLayout::CreateTool(this, parent, id, title, pos, size, style);
    return true;
}

void ocTrimProperties::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    wxComboBox* combo = nullptr;
    wxStaticBoxSizer* profileBox = ocDialogLayout::AddProfileBox(this, top, &combo);

    wxStaticBoxSizer* size = ocDialogLayout::CreateGroup(this, _("Trimmed image size (pixels)"), wxHORIZONTAL);
    m_WidthField = ocDialogLayout::CreateNumberField(
        this, ID_TRIMMED_WIDTH, ocNumberValidator(&m_TrimmedWidth, kBounds, ocSettingRange::kTrimmedSize.low, ocSettingRange::kTrimmedSize.high, nullptr), 80);
    m_HeightField = ocDialogLayout::CreateNumberField(
        this, ID_TRIMMED_HEIGHT, ocNumberValidator(&m_TrimmedHeight, kBounds, ocSettingRange::kTrimmedSize.low, ocSettingRange::kTrimmedSize.high, nullptr), 80);
    size->Add(ocDialogLayout::CreateFieldLabel(this, _("W")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    size->Add(m_WidthField, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    size->Add(ocDialogLayout::CreateFieldLabel(this, _("H")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    size->Add(m_HeightField, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(size, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStaticBoxSizer* tool = ocDialogLayout::CreateGroup(this, _("Trimming tool"), wxVERTICAL);
    // The group's one validator sits on its first button. The buttons must be created in the order
    // of aTrimToCrop: corners 0, fixed size 1, cropping style 2, and the hidden one 3.
    tool->Add(new wxRadioButton(this, ID_CORNERS, _("Corners"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                                ocRadioValidator(&m_TrimIndex, 0, true)),
              0, wxALL, 3);
    tool->Add(new wxRadioButton(this, ID_FIXED_SIZE, _("Fixed size rectangle")), 0, wxALL, 3);
    tool->Add(new wxRadioButton(this, ID_CROPPING_STYLE, _("Cropping-style rectangle")), 0, wxALL, 3);
    // Stands, never shown, for no trimming tool: the toolkit keeps one button of a group checked.
    wxRadioButton* none = new wxRadioButton(this, wxID_ANY, wxEmptyString);
    // It joins the group by being created right after the others, without wxRB_GROUP, and is not
    // added to the sizer, so it takes no space.
    none->Hide();
    top->Add(tool, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    // The four edges as a cross around the image.
    wxStaticBoxSizer* edges = ocDialogLayout::CreateGroup(this, _("Trim edges (pixels)"), wxVERTICAL);
    // Cells fill row by row, three to a row, and each label lands directly above its field: T over
    // the top margin in the middle column, L and R over the outer fields one row lower, B over the
    // bottom margin. The empty spacers hold the corner cells; dropping one would shift everything
    // after it.
    wxFlexGridSizer* cross = new wxFlexGridSizer(4, 3, 3, 10);
    cross->AddSpacer(0);
    cross->Add(CentredLabel(this, wxTRANSLATE("trim~T")), 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM);
    cross->AddSpacer(0);
    cross->Add(CentredLabel(this, wxTRANSLATE("trim~L")), 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM);
    cross->Add(MarginField(this, ID_TOP_MARGIN, &m_TopMargin));
    cross->Add(CentredLabel(this, wxTRANSLATE("trim~R")), 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM);
    cross->Add(MarginField(this, ID_LEFT_MARGIN, &m_LeftMargin));
    cross->Add(CentredLabel(this, wxTRANSLATE("trim~B")), 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM);
    cross->Add(MarginField(this, ID_RIGHT_MARGIN, &m_RightMargin));
    cross->AddSpacer(0);
    cross->Add(MarginField(this, ID_BOTTOM_MARGIN, &m_BottomMargin));
    cross->AddSpacer(0);
    edges->Add(cross, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    top->Add(edges, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    ocProfile::CreateControls(profileBox, combo);
}

void ocTrimProperties::InitDialog()
{
    ocProfile::InitDialog();
    // Each time the dialog is initialised, margins may drive the size again.
    m_SizeEdited = false;
}

// Looks up the first three entries; any other number gives index 3, the hidden button. Tool 3
// gives 0, tool 2 gives 1, while 0 or an unknown 7 gives 3.
int ocTrimProperties::IndexOfTool(int tool)
{
    for (int index = 0; index < 3; ++index)
        if (aTrimToCrop[index] == tool)
            return index;
    return 3;
}

int ocTrimProperties::CurrentTool() const
{
    // An index outside 0 to 3, such as the initial -1, falls back to entry 3, which is tool 0. The
    // array is therefore never read out of bounds.
    return aTrimToCrop[m_TrimIndex >= 0 && m_TrimIndex < 4 ? m_TrimIndex : 3];
}

void ocTrimProperties::LoadFromDocument(ocPanoramaDoc* doc)
{
    if (!doc)
        return;
    m_TrimmedHeight = doc->m_TrimmedHeight;
    m_TrimmedWidth = doc->m_TrimmedWidth;
    m_BottomMargin = doc->m_BottomMargin;
    m_LeftMargin = doc->m_LeftMargin;
    m_RightMargin = doc->m_RightMargin;
    m_TopMargin = doc->m_TopMargin;
    m_TrimIndex = IndexOfTool(doc->m_TrimmingTool);
    ocProfile::LoadFromDocument(doc);
}

void ocTrimProperties::SaveToDocument(ocPanoramaDoc* doc)
{
    doc->m_TrimmedHeight = m_TrimmedHeight;
    doc->m_TrimmedWidth = m_TrimmedWidth;
    doc->m_BottomMargin = m_BottomMargin;
    doc->m_LeftMargin = m_LeftMargin;
    doc->m_RightMargin = m_RightMargin;
    doc->m_TopMargin = m_TopMargin;
    // Stores the tool number, not the button index. An unknown number loaded earlier has become
    // index 3 and is written back as 0.
    doc->m_TrimmingTool = CurrentTool();
    ocProfile::SaveToDocument(doc);
}

void ocTrimProperties::ExchangeProfile(ocProfileKeys& keys)
{
    keys.Integer("trimmed height", m_TrimmedHeight, ocSettingRange::kTrimmedSize);
    keys.Integer("trimmed width", m_TrimmedWidth, ocSettingRange::kTrimmedSize);
    keys.Integer("left margin", m_LeftMargin, ocSettingRange::kTrimMargin);
    keys.Integer("right margin", m_RightMargin, ocSettingRange::kTrimMargin);
    keys.Integer("top margin", m_TopMargin, ocSettingRange::kTrimMargin);
    keys.Integer("bottom margin", m_BottomMargin, ocSettingRange::kTrimMargin);
    // The profile keeps the document's tool number, so it goes through a local and is converted
    // back afterwards. This key is given no range; IndexOfTool turns an unexpected number into
    // index 3.
    int tool = CurrentTool();
    keys.Integer("trimming tool", tool);
    m_TrimIndex = IndexOfTool(tool);
}

void ocTrimProperties::LoadFromProfile(wxString profile)
{
    ocProfileKeys::Load(this, profile, [this](ocProfileKeys& keys) { ExchangeProfile(keys); });
}

void ocTrimProperties::SaveToProfile(wxString profile)
{
    ocProfileKeys::Save(this, profile, [this](ocProfileKeys& keys) { ExchangeProfile(keys); });
}

void ocTrimProperties::OnSizeEnter(wxCommandEvent&)
{
    // Reads nothing from the fields; it just makes OnMarginEnter leave a size entered by hand
    // alone.
    m_SizeEdited = true;
}

void ocTrimProperties::OnMarginEnter(wxCommandEvent&)
{
    // The flag is tested first, so after a size was entered the fields are not even read. A failed
    // transfer also ends here, before any size is recomputed.
    if (m_SizeEdited || !TransferDataFromWindow())
        return;
    // The size and its two margins keep the sum the document holds; an automatic size stays so.
    if (m_doc && m_TrimmedWidth != 0)
    {
        // Starts from the document's values rather than the members, so entering margins
        // repeatedly does not add up. With a document width of 400 and margins of 10 and 10 the
        // sum is 420; a left margin of 30 then gives 420 - 30 - 10 = 380.
        m_TrimmedWidth = m_doc->m_TrimmedWidth + m_doc->m_LeftMargin + m_doc->m_RightMargin - m_LeftMargin -
                         m_RightMargin;
        m_WidthField->GetValidator()->TransferToWindow();
    }
    // The height is handled on its own with the top and bottom margins, so one side can be 0 and
    // stay so while the other is recomputed.
    if (m_doc && m_TrimmedHeight != 0)
    {
        m_TrimmedHeight = m_doc->m_TrimmedHeight + m_doc->m_TopMargin + m_doc->m_BottomMargin - m_TopMargin -
                          m_BottomMargin;
        m_HeightField->GetValidator()->TransferToWindow();
    }
    TransferDataToWindow(true);
}
