/*
 * Edits a colour correction through number fields, sliders and colour wheels for three groups,
 * plus saturation and two check boxes. Each quantity is held as a value with copies for its field,
 * slider and wheel; a handler reads the window, brings the copies into line and calls OnChange. In
 * document mode OnChange copies the result through m_Color into the document, previews it and,
 * when asked, starts a one-shot timer whose tick runs the costlier-to-repeat final step,
 * ColorFinal. m_Revert keeps the correction to go back to, and m_unappliedChanges decides whether
 * hiding the tool asks the user first.
 */
#include "dialogs/ocColorTool.h"

#include "decorations/ocActivatedWindow.h"
#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocProfileKeys.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocPanoramaDoc.h"
#include "frame/ocFrame.h"
#include "services/Cor_Format.h"
#include "views/ocHistogram.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocColorTool, ocProfile);

// The text range covers the fields of the three groups and saturation. Scroll events are bound in
// the constructor instead.
wxBEGIN_EVENT_TABLE(ocColorTool, ocProfile)
    EVT_TIMER(ocColorTool::ID_TIMER, ocColorTool::SendFinalUpdate)
    EVT_CLOSE(ocColorTool::OnClose)
    EVT_COMMAND_RANGE(ocColorTool::ID_FIRST_GROUP, ocColorTool::ID_SATURATION, wxEVT_TEXT, ocColorTool::OnTextUpdated)
    EVT_COMMAND_RANGE(ocColorTool::ID_FIRST_GROUP, ocColorTool::ID_SATURATION, wxEVT_TEXT_ENTER,
                      ocColorTool::OnTextEnter)
    EVT_CHECKBOX(ocColorTool::ID_NEGATIVE, ocColorTool::OnNegative)
    EVT_CHECKBOX(ocColorTool::ID_MONOCHROME, ocColorTool::OnMonochrome)
    EVT_BUTTON(wxID_OK, ocColorTool::OnOkClick)
    EVT_BUTTON(wxID_CANCEL, ocColorTool::OnCancelClick)
wxEND_EVENT_TABLE()

namespace
{
const char* const kColorTool = "Color tool";

// How one group's quantities sit in the correction: the white and black groups show the level
// and the balance negated, and their sliders span a tenth of the midrange's.
struct GroupFields
{
    double ocColorCorrection::*level;
    double ocColorCorrection::*hue;
    double ocColorCorrection::*balance;
    // Either 1 or -1, so the same factor serves for reading and for writing.
    double sign;
    // In slider steps of a hundredth: 50 allows -0.5 to 0.5, and 500 allows -5 to 5.
    int range;
    const char* levelLabel;
};
// Indexed by Color_Control, so the order must stay white, midrange, black.
const GroupFields kFields[3] = {
    {&ocColorCorrection::m_WhiteLevel, &ocColorCorrection::m_WhiteColor, &ocColorCorrection::m_WhiteBalance, -1, 50,
     "White level"},
    {&ocColorCorrection::m_MidrangeLevel, &ocColorCorrection::m_MidrangeColor, &ocColorCorrection::m_MidrangeBalance, 1,
     500, "Midrange"},
    {&ocColorCorrection::m_BlackLevel, &ocColorCorrection::m_BlackColor, &ocColorCorrection::m_BlackBalance, -1, 50,
     "Black level"}};

// Rounds to the nearest step, and in the default rounding mode a half goes to the even neighbour:
// 0.125 at scale 100 is 12.5 and gives 12.
int SliderPosition(double value, double scale)
{
    return static_cast<int>(std::nearbyint(scale * value));
}

const wxEventType kScrollTypes[] = {wxEVT_SCROLL_TOP,        wxEVT_SCROLL_BOTTOM,     wxEVT_SCROLL_LINEUP,
                                    wxEVT_SCROLL_LINEDOWN,   wxEVT_SCROLL_PAGEUP,     wxEVT_SCROLL_PAGEDOWN,
                                    wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};

// A row of the grid: right-aligned label, number field, slider.
ocTextCtrl* AddRow(wxWindow* parent, wxFlexGridSizer* grid, const wxString& label, int textId, double* text,
                   int* slider, int range)
{
    grid->Add(ocDialogLayout::CreateFieldLabel(parent, label), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // The field shows four significant digits, so a value with more is displayed rounded.
    ocTextCtrl* field = ocDialogLayout::CreateNumberField(parent, textId, ocNumberValidator(text, "%.4g", nullptr));
    grid->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // The slider takes the id that follows its field's. OnScroll relies on this when it works out
    // which quantity moved.
    grid->Add(new wxSlider(parent, textId + 1, 0, -range, range, wxDefaultPosition, wxSize(150, -1), wxSL_HORIZONTAL,
                           wxGenericValidator(slider)),
              1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 3);
    return field;
}

void AddSpacerRows(wxFlexGridSizer* grid, int rows)
{
    // The grid has three columns, so one empty row takes three spacers.
    for (int i = 0; i < rows * 3; ++i)
        grid->AddSpacer(4);
}
}  // namespace

ocColorTool::ocColorTool() : ocColorTool(nullptr, nullptr, wxString(), wxDefaultPosition)
{
}

ocColorTool::ocColorTool(ocPanoramaDoc* doc, wxWindow* parent, wxString profile, const wxPoint& position)
    : ocProfile(ID_DIALOG, kColorTool, profile),
      m_Saturation(0),
      m_SaturationText(0),
      m_SaturationSlider(0),
      m_SaturationField(nullptr),
      m_Monochrome(false),
      m_Negative(false)
{
    // The timer needs its owner before anything can start it, since its ticks arrive here as
    // events with ID_TIMER.
    m_timer.SetOwner(this, ID_TIMER);
    m_doc = doc;
    // One id range takes in the group sliders, the saturation slider and the wheels; OnScroll
    // tells them apart by id. The tag wrapper is needed because Bind wants a typed event and the
    // table holds plain event types.
    for (wxEventType type : kScrollTypes)
        Bind(wxEventTypeTag<wxScrollEvent>(type), &ocColorTool::OnScroll, this, GroupId(ColorWhite, 0), ID_FIRST_WHEEL + ColorBlack);
    Create(parent, ID_DIALOG, kColorTool, position, wxDefaultSize, ocDialogLayout::ToolStyle);
    if (doc)
        LoadFromDocument(doc);
}

// No tick may arrive once the dialog has begun to go away.
ocColorTool::~ocColorTool()
{
    m_timer.Stop();
}

bool ocColorTool::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                         long style)
{
    // Cleared before the window is built, so that pointers set during the building survive.
    m_profileBox = nullptr;
    m_profileCombo = nullptr;
    ocDialogLayout::CreateTool(this, parent, id, title, pos, size, style);
    // The null colour removes any colour of its own, and the window takes the default background.
    SetBackgroundColour(wxNullColour);
    return true;
}

void ocColorTool::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    wxComboBox* combo = nullptr;
    wxStaticBoxSizer* profileBox = ocDialogLayout::AddProfileBox(this, top, &combo);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    wxFlexGridSizer* grid = new wxFlexGridSizer(3, 0, 0);
    grid->AddGrowableCol(2);
    AddSpacerRows(grid, 1);
    // The validators keep pointers into m_Group, so its elements must stay in place as long as the
    // controls exist.
    for (int g = ColorWhite; g <= ColorBlack; ++g)
    {
        Group& group = m_Group[g];
        const int range = kFields[g].range;
        const Color_Control c = static_cast<Color_Control>(g);
        group.levelField = AddRow(this, grid, wxGetTranslation(kFields[g].levelLabel), GroupId(c, LevelText),
                                  &group.levelText, &group.levelSlider, range);
        // Hue moves one unit per slider step, from -180 to 180, while level and balance use
        // hundredths.
        group.hueField = AddRow(this, grid, _("Color"), GroupId(c, HueText), &group.hueText, &group.hueSlider, 180);
        group.balanceField = AddRow(this, grid, _("Balance"), GroupId(c, BalanceText), &group.balanceText,
                                    &group.balanceSlider, range);
        AddSpacerRows(grid, 2);
    }
    m_SaturationField = AddRow(this, grid, _("Saturation"), ID_SATURATION, &m_SaturationText, &m_SaturationSlider, 50);
    // These are the spacer rows: 0 at the top, then two after each group of three, which gives 4
    // and 5, 9 and 10, 14 and 15. Extra height goes between the groups and the control rows keep
    // theirs. A row added above means counting again.
    for (int r : {0, 4, 5, 9, 10, 14, 15})
        grid->AddGrowableRow(r);
    row->Add(grid, 1, wxEXPAND | wxALL, 5);

    wxBoxSizer* wheels = new wxBoxSizer(wxVERTICAL);
    for (int g = ColorWhite; g <= ColorBlack; ++g)
    {
        // The group number is added to the first wheel id, and OnScroll subtracts it again.
        ocColorWheel* wheel = new ocColorWheel(this, ID_FIRST_WHEEL + g, wxDefaultPosition, wxSize(100, 100),
                                               wxBORDER_NONE);
        wheel->SetValidator(ocColorWheelValidator(&m_Group[g].wheel));
        wheels->Add(wheel, 0, wxALL, 5);
    }
    wheels->Add(new wxCheckBox(this, ID_NEGATIVE, _("Negative"), wxDefaultPosition, wxDefaultSize, 0,
                               wxGenericValidator(&m_Negative)),
                0, wxALL, 5);
    wheels->Add(new wxCheckBox(this, ID_MONOCHROME, _("Monochrome"), wxDefaultPosition, wxDefaultSize, 0,
                               wxGenericValidator(&m_Monochrome)),
                0, wxALL, 5);
    row->Add(wheels, 0, wxALL, 5);
    top->Add(row, 1, wxEXPAND);

    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    ocProfile::CreateControls(profileBox, combo);
}

void ocColorTool::InitDialog()
{
    if (!m_profile.empty())
        LoadControls();
    ocProfile::InitDialog();
}

// Fills the fields but not the window. A white level of 0.2 has sign -1 and becomes -0.2 in the
// field and -20 on the slider. A midrange balance of 0.3 puts the slider at 30 and the wheel at
// 0.15, because the wheel works with half the balance.
void ocColorTool::ReadCorrection(const ocColorCorrection& color)
{
    for (int g = ColorWhite; g <= ColorBlack; ++g)
    {
        const GroupFields& f = kFields[g];
        Group& group = m_Group[g];
        group.level = group.levelText = f.sign * (color.*f.level);
        group.hue = group.hueText = color.*f.hue;
        group.balance = group.balanceText = f.sign * (color.*f.balance);
        group.levelSlider = SliderPosition(group.level, 100);
        group.hueSlider = SliderPosition(group.hue, 1);
        group.balanceSlider = SliderPosition(group.balance, 100);
        group.wheel.balance = 0.5 * group.balance;
        group.wheel.color = group.hue;
    }
    m_Saturation = m_SaturationText = color.m_Saturation;
    m_SaturationSlider = SliderPosition(m_Saturation, 100);
    m_Monochrome = color.m_Monochrome;
    m_Negative = color.m_Negative;
}

// Takes the settled values, not the text copies, so a number typed but not yet entered does not
// count. Applying the sign again undoes what ReadCorrection did.
void ocColorTool::WriteCorrection(ocColorCorrection& color) const
{
    for (int g = ColorWhite; g <= ColorBlack; ++g)
    {
        const GroupFields& f = kFields[g];
        const Group& group = m_Group[g];
        color.*f.level = f.sign * group.level;
        color.*f.hue = group.hue;
        color.*f.balance = f.sign * group.balance;
    }
    color.m_Saturation = m_Saturation;
    color.m_Monochrome = m_Monochrome;
    color.m_Negative = m_Negative;
}

// The forced transfer replaces what the fields show, including text that was being typed.
void ocColorTool::LoadControls()
{
    ReadCorrection(m_Color);
    TransferDataToWindow(true);
}

// Starting a running timer begins the delay again, so a quick series of changes ends in one final
// update. If no timer can be started, the final update runs at once.
void ocColorTool::StartTimer()
{
    if (!m_timer.StartOnce(FinalDelay))
        SendFinal();
}

void ocColorTool::StopTimer()
{
    if (m_timer.IsRunning())
        m_timer.Stop();
}

void ocColorTool::SendFinal()
{
    if (m_doc)
        m_doc->ColorFinal();
}

// The histogram is measured only while it is on show. The cast also covers a parent frame that is
// missing or of another kind.
void ocColorTool::MeasureHistogram()
{
    ocFrame* frame = dynamic_cast<ocFrame*>(GetDocParentFrame());
    if (frame && frame->m_Histogram && frame->m_Histogram->IsShown())
        frame->m_Histogram->ComputeHistogram();
}

// Compute has to follow the copy, so that what it works out matches the new numbers. Needs a
// document.
void ocColorTool::SetDocumentColor(const ocColorCorrection& color)
{
    m_doc->m_ColorCorrection.LoadFrom(&color);
    m_doc->m_ColorCorrection.Compute();
}

void ocColorTool::SetBlankFill()
{
    // Blank areas of a 16-bit negative are black; everything else has white ones.
    m_doc->m_Background16 = m_doc->m_ColorCorrection.m_Negative && m_doc->m_Use45BitPixels ? 0 : 0xFFFF;
    // The low byte of the 16-bit fill: 0xFFFF gives 0xFF and 0 gives 0.
    m_doc->m_Background8 = static_cast<unsigned char>(m_doc->m_Background16 & 0xFF);
}

// Returns false when the document already holds the old correction, which lets callers skip a
// needless final update. The fill is set after the correction because it depends on the negative
// flag.
bool ocColorTool::Revert()
{
    if (m_doc->m_ColorCorrection.Equals(&m_Revert))
        return false;
    SetDocumentColor(m_Revert);
    SetBlankFill();
    return true;
}

void ocColorTool::OnChange(bool final)
{
    // An earlier change may have a final update waiting; it is dropped here and armed again below
    // if this call wants one.
    StopTimer();
    if (!DocumentMode())
        return;
    Refresh();
    WriteCorrection(m_Color);
    if (!m_doc->m_ColorCorrection.Equals(&m_Color))
    {
        m_unappliedChanges = true;
        SetDocumentColor(m_Color);
        // A visible tool gives a quick preview and leaves the final update to the timer. A hidden
        // one goes straight to the final update, and clearing the flag keeps the timer from
        // repeating it.
        if (IsShown())
        {
            m_doc->ColorPreview();
            MeasureHistogram();
        }
        else
        {
            SendFinal();
            final = false;
        }
    }
    SetBlankFill();
    // Stands outside the comparison on purpose: when a dragged slider is released, the last
    // preview has already put the value into the document, so nothing differs, yet the final
    // update is still due.
    if (final)
        StartTimer();
}

void ocColorTool::SetColor(const ocColorCorrection* color, bool final)
{
    // An equal correction is ignored unless a final update is asked for.
    if (m_Color.Equals(color) && !final)
        return;
    m_Color.LoadFrom(color);
    LoadControls();
    m_unappliedChanges = true;
    // On a stored profile the change stops at the controls.
    if (!DocumentMode())
        return;
    if (!m_doc->m_ColorCorrection.Equals(&m_Color))
    {
        SetDocumentColor(m_Color);
        m_doc->Modify(true);
        m_doc->ColorPreview();
    }
    if (final)
        StartTimer();
}

// Gives out the live member, not a copy. It holds what OnChange, SetColor or a load last put
// there, so a number still being typed is not in it.
ocColorCorrection* ocColorTool::GetColor()
{
    return &m_Color;
}

// Passing false applies the fields without arming the timer, because the final update follows
// directly. The flag is cleared after OnChange, which may set it.
void ocColorTool::AcceptChanges()
{
    StopTimer();
    OnChange(false);
    m_unappliedChanges = false;
    SendFinal();
}

void ocColorTool::TogglePositiveNegative()
{
    m_Negative = !m_Negative;
    // The check box has to show the new state before OnChange, so that window and field agree.
    TransferDataToWindow();
    OnChange(true);
}

// Puts the document back without closing the tool; the final update is left out when there was
// nothing to undo.
void ocColorTool::DiscardChanges()
{
    StopTimer();
    m_unappliedChanges = false;
    if (DocumentMode() && Revert())
        SendFinal();
}

void ocColorTool::SendFinalUpdate(wxTimerEvent&)
{
    if (DocumentMode())
        SendFinal();
    StopTimer();
}

// An empty question tells Show not to ask and to take the answer as yes.
wxString ocColorTool::ApplyQ()
{
    return m_profile.empty() ? wxString(_("Keep color correction?")) : wxString();
}

bool ocColorTool::Show(bool show)
{
    if (show)
    {
        // Loads while the window is still hidden, because only then does LoadFromDocument renew
        // m_Revert. Showing a visible tool again therefore keeps the earlier state to go back to.
        if (!IsShown() && m_doc)
        {
            LoadFromDocument(m_doc);
            TransferDataToWindow(true);
        }
    }
    else if (IsShown() && m_unappliedChanges && m_doc)
    {
        // The waiting final update is done now, so the picture is finished while the question is
        // on the screen.
        StopTimer();
        SendFinal();
        const wxString question = ApplyQ();
        const int answer = question.empty()
                               ? wxID_YES
                               : app->MessageBox(this, Cor_Message(question), wxYES_NO | wxCANCEL | wxICON_QUESTION, 0);
        if (answer == wxID_YES)
            SendFinal();
        else if (answer == wxID_NO)
        {
            SetDocumentColor(m_Revert);
            SetBlankFill();
            SendFinal();
        }
        else
            return false;
        // Kept or thrown away, nothing waits to be applied any more.
        m_unappliedChanges = false;
    }
    // Noted before the base call changes it, so that the window is told only of a real change.
    const bool wasShown = IsShown();
    ocProfile::Show(show);
    if (wasShown != show && m_window)
        m_window->DoOnActivate();
    return true;
}

// Without a document the controls keep their last values, and later changes stay in the tool.
void ocColorTool::SetDoc(ocPanoramaDoc* doc)
{
    if (doc == m_doc)
        return;
    m_doc = doc;
    if (!doc)
        return;
    LoadFromDocument(doc);
    TransferDataToWindow(true);
}

void ocColorTool::LoadFromDocument(ocPanoramaDoc* doc)
{
    m_Color.LoadFrom(&doc->m_ColorCorrection);
    // The state to go back to is the one the tool was opened on.
    if (!IsShown())
        m_Revert.LoadFrom(&doc->m_ColorCorrection);
    ocProfile::LoadFromDocument(doc);
    LoadControls();
}

// Copies the numbers without a preview or a final update; an equal correction is not computed
// again.
void ocColorTool::SaveToDocument(ocPanoramaDoc* doc)
{
    if (!doc->m_ColorCorrection.Equals(&m_Color))
    {
        doc->m_ColorCorrection.LoadFrom(&m_Color);
        doc->m_ColorCorrection.Compute();
    }
    ocProfile::SaveToDocument(doc);
}

// The stored numbers are the correction's own, without the sign turned for display: a white level
// shown as -0.2 is saved as 0.2.
void ocColorTool::ExchangeProfile(ocProfileKeys& keys, ocColorCorrection& color)
{
    keys.Decimal("white level", color.m_WhiteLevel);
    keys.Decimal("white balance", color.m_WhiteBalance);
    keys.Decimal("white color", color.m_WhiteColor);
    keys.Decimal("midrange level", color.m_MidrangeLevel);
    keys.Decimal("midrange balance", color.m_MidrangeBalance);
    keys.Decimal("midrange color", color.m_MidrangeColor);
    keys.Decimal("black level", color.m_BlackLevel);
    keys.Decimal("black balance", color.m_BlackBalance);
    keys.Decimal("black color", color.m_BlackColor);
    keys.Decimal("saturation", color.m_Saturation);
    keys.Flag("monochrome", color.m_Monochrome);
    keys.Flag("negative", color.m_Negative);
}

void ocColorTool::LoadFromProfile(wxString profile)
{
    StopTimer();
    // Keys missing from the profile take the values of a new correction.
    ocColorCorrection stored;
    ocProfileKeys keys(this, profile, true);
    ExchangeProfile(keys, stored);
    // Previews the loaded correction on a document. The final update is left to the timer started
    // below.
    SetColor(&stored, false);
    ocProfile::LoadFromProfile(profile);
    if (DocumentMode())
        StartTimer();
    // SetColor returns early when the correction equals m_Color, and fields edited since then
    // would keep their text; this shows the loaded values in that case too.
    LoadControls();
}

void ocColorTool::SaveToProfile(wxString profile)
{
    ocProfileKeys::Save(this, profile, [this](ocProfileKeys& keys) {
        // A local correction takes what the controls hold, so saving leaves m_Color and the
        // document alone. ExchangeProfile needs something it can write to, because it also loads.
        ocColorCorrection shown;
        WriteCorrection(shown);
        ExchangeProfile(keys, shown);
    });
}

void ocColorTool::OnTextUpdated(wxCommandEvent& event)
{
    ocTextCtrl* field = dynamic_cast<ocTextCtrl*>(event.GetEventObject());
    // Text events also arrive when the program fills a field; the modified mark singles out typing
    // by the user. The number itself is applied on Enter.
    if (field && field->IsModified())
        m_unappliedChanges = true;
    // Typing puts off a final update that is already waiting, but does not start one.
    if (m_timer.IsRunning())
        m_timer.StartOnce(FinalDelay);
}

void ocColorTool::TextEntered(double& value, double& text, int& slider, double sliderScale, ColorWheelValue* wheel,
                              bool isHue)
{
    // The references point at the members that the validators fill, so the old value is kept for
    // the comparison at the end. A balance entered as 0.4 moves the slider to 40 and the wheel to
    // 0.2. If the transfer fails, nothing has been changed yet.
    const double old = value;
    if (!TransferDataFromWindow())
        return;
    value = text;
    slider = SliderPosition(value, sliderScale);
    if (wheel)
    {
        if (isHue)
            wheel->color = value;
        else
            wheel->balance = value / 2;
    }
    // A field that held no number shows its value again.
    TransferDataToWindow(true);
    // Pressing Enter on an unchanged number triggers no update.
    if (value != old)
        OnChange(true);
}

// The wheel shows hue and balance but not the level, so none is passed.
void ocColorTool::OnChangeLevelText(Color_Control group)
{
    Group& g = m_Group[group];
    TextEntered(g.level, g.levelText, g.levelSlider, 100, nullptr, false);
}

void ocColorTool::OnChangeColorText(Color_Control group)
{
    Group& g = m_Group[group];
    TextEntered(g.hue, g.hueText, g.hueSlider, 1, &g.wheel, true);
}

void ocColorTool::OnChangeBalanceText(Color_Control group)
{
    Group& g = m_Group[group];
    TextEntered(g.balance, g.balanceText, g.balanceSlider, 100, &g.wheel, false);
}

void ocColorTool::OnTextEnter(wxCommandEvent& event)
{
    const int id = event.GetId();
    // Tested first, because this id belongs to the bound range but not to a group.
    if (id == ID_SATURATION)
    {
        TextEntered(m_Saturation, m_SaturationText, m_SaturationSlider, 100, nullptr, false);
        return;
    }
    // Each group owns six ids, a field and a slider for three quantities. An offset of 8 gives 8 /
    // 6 = 1, the midrange, and 8 % 6 = 2, the item within it.
    const Color_Control group = static_cast<Color_Control>((id - ID_FIRST_GROUP) / 6);
    switch ((id - ID_FIRST_GROUP) % 6)
    {
    case LevelText:
        OnChangeLevelText(group);
        break;
    case HueText:
        OnChangeColorText(group);
        break;
    case BalanceText:
        OnChangeBalanceText(group);
        break;
    }
}

void ocColorTool::Applied(bool changed, wxEventType type)
{
    // Dragging previews each new value; the release arms the final update.
    if (type == wxEVT_SCROLL_THUMBTRACK && !changed)
        return;
    // Keys, page clicks and the release pass true even without a change, so that the final update
    // is armed after a drag.
    OnChange(type != wxEVT_SCROLL_THUMBTRACK);
}

void ocColorTool::SliderMoved(double& value, double& text, int& slider, double scale, wxEventType type,
                              ColorWheelValue* wheel, bool isHue)
{
    const double old = value;
    // The saturation slider goes on whatever the other fields hold.
    if (!TransferDataFromWindow() && &value != &m_Saturation)
        return;
    // The transfer above has put the new position into slider, so 37 at scale 100 becomes 0.37.
    // The field and wheel copies then follow from the value.
    value = slider / scale;
    slider = SliderPosition(value, scale);
    text = value;
    if (wheel)
    {
        if (isHue)
            wheel->color = value;
        else
            wheel->balance = value / 2;
    }
    TransferDataToWindow();
    Applied(value != old, type);
}

void ocColorTool::OnChangeLevelSlider(Color_Control group, wxEventType type)
{
    Group& g = m_Group[group];
    SliderMoved(g.level, g.levelText, g.levelSlider, 100, type, nullptr, false);
}

void ocColorTool::OnChangeColorSlider(Color_Control group, wxEventType type)
{
    Group& g = m_Group[group];
    SliderMoved(g.hue, g.hueText, g.hueSlider, 1, type, &g.wheel, true);
}

void ocColorTool::OnChangeBalanceSlider(Color_Control group, wxEventType type)
{
    Group& g = m_Group[group];
    SliderMoved(g.balance, g.balanceText, g.balanceSlider, 100, type, &g.wheel, false);
}

// One move of the wheel can change two quantities, so it does not go through SliderMoved. A wheel
// balance of 0.25 becomes a balance of 0.5 and slider position 50, and a change in either quantity
// counts.
void ocColorTool::OnChangeColorWheel(Color_Control group, wxEventType type)
{
    Group& g = m_Group[group];
    const double oldHue = g.hue, oldBalance = g.balance;
    if (!TransferDataFromWindow())
        return;
    g.hue = g.hueText = g.wheel.color;
    g.balance = g.balanceText = 2 * g.wheel.balance;
    g.hueSlider = SliderPosition(g.hue, 1);
    g.balanceSlider = SliderPosition(g.balance, 100);
    TransferDataToWindow();
    Applied(g.hue != oldHue || g.balance != oldBalance, type);
}

void ocColorTool::OnScroll(wxScrollEvent& event)
{
    const wxEventType type = event.GetEventType();
    // This type closes a move that the other types have already delivered; handling it would
    // repeat the update.
    if (type == wxEVT_SCROLL_CHANGED)
        return;
    const int id = event.GetId();
    // The wheels have the highest ids in the bound range and must be sorted out before the group
    // arithmetic, which does not hold for them.
    if (id >= ID_FIRST_WHEEL)
    {
        OnChangeColorWheel(static_cast<Color_Control>(id - ID_FIRST_WHEEL), type);
        return;
    }
    if (id == ID_SATURATION_SLIDER)
    {
        SliderMoved(m_Saturation, m_SaturationText, m_SaturationSlider, 100, type, nullptr, false);
        return;
    }
    const Color_Control group = static_cast<Color_Control>((id - ID_FIRST_GROUP) / 6);
    switch ((id - ID_FIRST_GROUP) % 6)
    {
    case LevelSlider:
        OnChangeLevelSlider(group, type);
        break;
    case HueSlider:
        OnChangeColorSlider(group, type);
        break;
    case BalanceSlider:
        OnChangeBalanceSlider(group, type);
        break;
    }
}

// The flag also affects the blank fill, which OnChange sets after the correction.
void ocColorTool::OnNegative(wxCommandEvent&)
{
    TransferDataFromWindow();
    OnChange(true);
}

// A click has no drag phase, so one call both previews and arms the final update.
void ocColorTool::OnMonochrome(wxCommandEvent&)
{
    TransferDataFromWindow();
    OnChange(true);
}

void ocColorTool::OnOkClick(wxCommandEvent& event)
{
    // Without Skip the click goes no further, and the dialog stays open on a bad number.
    if (!Validate() || !TransferDataFromWindow())
        return;
    // Applied as if in document mode, so that a profile's edit reaches the document as well.
    const wxString profile = m_profile;
    m_profile.clear();
    AcceptChanges();
    // Restored before Skip, so that the next handler finds the profile name in place.
    m_profile = profile;
    event.Skip();
}

void ocColorTool::OnCancelClick(wxCommandEvent& event)
{
    // Stopped first, so that no earlier final update comes in after the document has gone back.
    StopTimer();
    if (DocumentMode() && Revert())
        SendFinal();
    // Cleared so that hiding the tool does not ask about changes already undone.
    m_unappliedChanges = false;
    event.Skip();
}

void ocColorTool::OnClose(wxCloseEvent& event)
{
    if (!Validate() || !TransferDataFromWindow())
    {
        // A close that cannot be refused is not vetoed, but the event is not passed on in that
        // case either.
        if (event.CanVeto())
            event.Veto();
        return;
    }
    // Applies what the fields hold and arms the timer. The block below replaces that wait with an
    // immediate final update, since the tool is closing. The flag stays set, so a following
    // Show(false) still asks whether to keep the correction.
    OnChange(true);
    if (m_unappliedChanges)
    {
        StopTimer();
        if (DocumentMode())
            SendFinal();
    }
    event.Skip();
}
