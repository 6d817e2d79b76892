/*
 * Builds the controls of the overlap tool window and ties them to their handlers through a static
 * event table. CreateControls stacks the groups in one vertical sizer, binds the controls' values
 * to members through validators and leaves the task-dependent groups hidden. SetRanges then
 * completes the sliders and spin arrows, and ShowTask brings back the groups of the current task.
 * That order matters both when the dialog opens and when a change of language makes the controls
 * anew, because fresh controls have neither their final ranges nor a visible task.
 */
#include "views/ocOverlap.h"

#include "dialogs/ocContinuousButton.h"
#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocRadioValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "dialogs/ocTip.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

// Entries go by id, so they still apply to controls that are made anew. Up and down of a lens spin
// button share one handler, which tells them apart by event type. The scroll entries catch each
// kind of scroll event, which is why the slider handlers filter them.
wxBEGIN_EVENT_TABLE(ocOverlap, ocCompletion)
    EVT_SPIN(ocOverlap::ID_SHIFT_UP_DOWN, ocOverlap::OnShiftUpDown)
    EVT_SPIN(ocOverlap::ID_SHIFT_LEFT_RIGHT, ocOverlap::OnShiftLeftRight)
    EVT_CLOSE(ocOverlap::OnClose)
    EVT_BUTTON(ocOverlap::ID_PREVIOUS_SEAM, ocOverlap::OnPreviousSeam)
    EVT_BUTTON(ocOverlap::ID_NEXT_SEAM, ocOverlap::OnNextSeam)
    EVT_RADIOBUTTON(ocOverlap::ID_TASK_ALIGNMENT, ocOverlap::OnAdjustAlignment)
    EVT_RADIOBUTTON(ocOverlap::ID_TASK_WARP, ocOverlap::OnAdjustWarp)
    EVT_UPDATE_UI(ocOverlap::ID_TASK_WARP, ocOverlap::OnAdjustWarpUpdate)
    EVT_RADIOBUTTON(ocOverlap::ID_TASK_FINETUNING, ocOverlap::OnAdjustFinetuning)
    EVT_RADIOBUTTON(ocOverlap::ID_TASK_EXPOSURE, ocOverlap::OnAdjustExposure)
    EVT_RADIOBUTTON(ocOverlap::ID_BLEND, ocOverlap::OnBlend)
    EVT_RADIOBUTTON(ocOverlap::ID_COMPARE, ocOverlap::OnCompare)
    EVT_TEXT_ENTER(ocOverlap::ID_FOCAL_LENGTH, ocOverlap::OnFocallengthEnter)
    EVT_UPDATE_UI(ocOverlap::ID_FOCAL_LENGTH, ocOverlap::OnWarpCtrlUpdate)
    EVT_SPIN_UP(ocOverlap::ID_FOCAL_LENGTH_SPIN, ocOverlap::OnFocallengthSpin)
    EVT_SPIN_DOWN(ocOverlap::ID_FOCAL_LENGTH_SPIN, ocOverlap::OnFocallengthSpin)
    EVT_UPDATE_UI(ocOverlap::ID_FOCAL_LENGTH_SPIN, ocOverlap::OnWarpCtrlUpdate)
    EVT_BUTTON(ocOverlap::ID_REFINE_FOCAL_LENGTH, ocOverlap::OnRefineFocallengthNow)
    EVT_UPDATE_UI(ocOverlap::ID_REFINE_FOCAL_LENGTH, ocOverlap::OnWarpCtrlUpdate)
    EVT_TEXT_ENTER(ocOverlap::ID_BARREL_AMOUNT, ocOverlap::OnBarrelAmountEnter)
    EVT_UPDATE_UI(ocOverlap::ID_BARREL_AMOUNT, ocOverlap::OnWarpCtrlUpdate)
    EVT_SPIN_UP(ocOverlap::ID_BARREL_AMOUNT_SPIN, ocOverlap::OnBarrelAmountSpin)
    EVT_SPIN_DOWN(ocOverlap::ID_BARREL_AMOUNT_SPIN, ocOverlap::OnBarrelAmountSpin)
    EVT_UPDATE_UI(ocOverlap::ID_BARREL_AMOUNT_SPIN, ocOverlap::OnWarpCtrlUpdate)
    EVT_UPDATE_UI(ocOverlap::ID_REFINE_BARREL, ocOverlap::OnWarpCtrlUpdate)
    EVT_BUTTON(ocOverlap::ID_AUTO_FINE_TUNE, ocOverlap::OnAutoFineTune)
    EVT_BUTTON(ocOverlap::ID_CLEAR_FINE_TUNE, ocOverlap::OnClearFineTune)
    EVT_COMMAND_SCROLL(ocOverlap::ID_EXPOSURE_SLIDER, ocOverlap::OnExposureSlider)
    EVT_UPDATE_UI(ocOverlap::ID_EXPOSURE_SLIDER, ocOverlap::OnExposureUpdate)
    EVT_TEXT_ENTER(ocOverlap::ID_FALLOFF_AMOUNT, ocOverlap::OnFalloffAmountEnter)
    EVT_UPDATE_UI(ocOverlap::ID_FALLOFF_AMOUNT, ocOverlap::OnFalloffCtrlUpdate)
    EVT_COMMAND_SCROLL(ocOverlap::ID_FALLOFF_AMOUNT_SLIDER, ocOverlap::OnFalloffAmountSlider)
    EVT_UPDATE_UI(ocOverlap::ID_FALLOFF_AMOUNT_SLIDER, ocOverlap::OnFalloffCtrlUpdate)
    EVT_TEXT_ENTER(ocOverlap::ID_FALLOFF_SIZE, ocOverlap::OnFalloffSizeEnter)
    EVT_UPDATE_UI(ocOverlap::ID_FALLOFF_SIZE, ocOverlap::OnFalloffCtrlUpdate)
    EVT_COMMAND_SCROLL(ocOverlap::ID_FALLOFF_SIZE_SLIDER, ocOverlap::OnFalloffSizeSlider)
    EVT_UPDATE_UI(ocOverlap::ID_FALLOFF_SIZE_SLIDER, ocOverlap::OnFalloffCtrlUpdate)
    EVT_BUTTON(ocOverlap::ID_REFINE_FALLOFF, ocOverlap::OnRefineFalloffNow)
    EVT_UPDATE_UI(ocOverlap::ID_REFINE_FALLOFF, ocOverlap::OnFalloffCtrlUpdate)
wxEND_EVENT_TABLE()

namespace
{
const int kTipWidth = 240;
// Also the size of the empty cells in the cross, so that the gaps are as large as the buttons.
const wxSize kShiftButton(25, 25);

// Held, a shift button steps one pixel, waits, steps nine more single pixels, then grows its step
// to a hundred pixels; a double-click begins at the third rule, with the growing steps.
void InstallShiftSchedule(ocContinuousButton* button, int d)
{
    button->ResetRules();
    // A rule gives a step, a delay and a number of repetitions. With the nine of the next rule,
    // the slow start covers ten pixels.
    button->AddRule(d, 500, 1);
    button->AddRule(d, 100, 9);
    button->AddRule(d, 100, 1);
    // The single steps from 2 to 9 add 44 pixels, which with the eleven before makes 55 at this
    // point.
    for (int k = 2; k <= 9; ++k)
        button->AddRule(k * d, 100, 1);
    // Ten steps of ten bring the total to 155 pixels, and the steps from 20 to 90 that follow
    // bring it to 595.
    button->AddRule(10 * d, 100, 10);
    for (int k = 20; k <= 90; k += 10)
        button->AddRule(k * d, 100, 1);
    button->AddRule(100 * d, 100, 1);
    // Counted from zero, so 2 is the third rule. A rule inserted ahead of it would need this
    // number raised.
    button->m_doubleClickRule = 2;
}

// The new box belongs to `top`; callers use the returned sizer to fill it and, for most groups, to
// show or hide it later.
wxStaticBoxSizer* AddGroup(wxWindow* dialog, wxSizer* top, const wxString& label)
{
    wxStaticBoxSizer* group = ocDialogLayout::CreateGroup(dialog, label, wxVERTICAL);
    top->Add(group, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    return group;
}

// A text field, its spin arrows with their unit, and a control pushed to the right of the row.
ocTextCtrl* AddSpinRow(wxWindow* dialog, wxSizer* group, int textId, double* value, int spinId, const wxString& unit,
                       wxWindow* right)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    // The validator works on the caller's variable through the pointer, so that variable has to
    // outlive the control; here it is a member of the dialog. Four significant digits are shown:
    // 35.678 appears as 35.68 and 123.46 as 123.5, so reading a field back can round its value.
    ocTextCtrl* text =
        ocDialogLayout::CreateNumberField(dialog, textId, ocNumberValidator(value, "%.4g", nullptr));
    row->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // The arrows have no validator and no range here; SetRanges supplies the range and a resting
    // position.
    row->Add(new wxSpinButton(dialog, spinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL), 0,
             wxALIGN_CENTER_VERTICAL);
    row->Add(new wxStaticText(dialog, wxID_STATIC, unit), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    row->AddStretchSpacer();
    row->Add(right, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    group->Add(row, 0, wxEXPAND);
    return text;
}

// The falloff grid's row: caption, field with its unit, and the stretching slider.
ocTextCtrl* AddFalloffRow(wxWindow* dialog, wxFlexGridSizer* grid, const wxString& caption, int textId,
                          double* value, int sliderId, int* position)
{
    // The grid fills from left to right, so the three additions in this function have to match its
    // three columns, or later rows would slip sideways.
    grid->Add(new wxStaticText(dialog, wxID_STATIC, caption), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    wxBoxSizer* field = new wxBoxSizer(wxHORIZONTAL);
    ocTextCtrl* text =
        ocDialogLayout::CreateNumberField(dialog, textId, ocNumberValidator(value, "%.4g", nullptr), 50);
    field->Add(text, 0, wxALIGN_CENTER_VERTICAL);
    field->Add(new wxStaticText(dialog, wxID_STATIC, "%"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 3);
    grid->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // The slider is bound to the whole-number position, while the text field beside it is bound to
    // the exact value. The handlers keep the two in step.
    grid->Add(new wxSlider(dialog, sliderId, 0, 0, 100, wxDefaultPosition, wxSize(120, -1), wxSL_HORIZONTAL,
                           wxGenericValidator(position)),
              1, wxEXPAND | wxALL, 3);
    return text;
}
}  // namespace

// Up, left, right and down, as a cross in a 3 x 3 grid.
void ocOverlap::AddShiftCross(wxSizer* into, const wxString labels[4])
{
    // The three arrays run in parallel, in the order up, left, right, down. Opposite buttons share
    // an id, and only the sign of the step tells them apart.
    const int ids[4] = {ID_SHIFT_UP_DOWN, ID_SHIFT_LEFT_RIGHT, ID_SHIFT_LEFT_RIGHT, ID_SHIFT_UP_DOWN};
    const int steps[4] = {-1, -1, 1, 1};
    // Cells count row by row from zero, so 1 is the top middle and 7 the bottom middle. They have
    // to ascend, because the loop below goes through them just once.
    const int cells[4] = {1, 3, 5, 7};
    wxGridSizer* grid = new wxGridSizer(3, 3, 0, 0);
    int next = 0;
    for (int cell = 0; cell < 9; ++cell)
    {
        // The bound is tested first: once the down button sits in cell 7, `next` is 4 and cell 8
        // would otherwise read past the end of the array.
        if (next < 4 && cells[next] == cell)
        {
            ocContinuousButton* button = new ocContinuousButton(this, ids[next], labels[next], wxDefaultPosition,
                                                                kShiftButton, wxBU_EXACTFIT);
            InstallShiftSchedule(button, steps[next]);
            grid->Add(button, 0, wxALIGN_CENTER);
            ++next;
        }
        else
            grid->Add(kShiftButton.x, kShiftButton.y);
    }
    into->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
}

void ocOverlap::CreateControls()
{
    // A fresh sizer for each run, handed to the window by SetSizer at the end. The group and field
    // pointers are set again along the way, so pointers copied before a change of language must
    // not be used after it.
    m_Top = new wxBoxSizer(wxVERTICAL);

    wxStaticBoxSizer* seam = AddGroup(this, m_Top, _("Seam"));
    wxBoxSizer* seamButtons = new wxBoxSizer(wxHORIZONTAL);
    seamButtons->Add(new wxButton(this, ID_PREVIOUS_SEAM, _("<--- Prev")), 0, wxALL, 3);
    wxButton* close = new wxButton(this, wxID_OK, _("&Close"));
    close->SetDefault();
    seamButtons->Add(close, 0, wxALL, 3);
    seamButtons->Add(new wxButton(this, ID_NEXT_SEAM, _("Next --->")), 0, wxALL, 3);
    seam->Add(seamButtons, 0, wxALIGN_CENTER_HORIZONTAL);
    seam->Add(new wxStaticText(this, wxID_STATIC, _("Choose an Overlap task")), 0, wxALL, 3);
    // Ids and labels run in parallel. The group's choice is kept as a number in m_TaskChoice, so
    // reordering the radios affects which task a number stands for.
    const int taskIds[4] = {ID_TASK_ALIGNMENT, ID_TASK_WARP, ID_TASK_FINETUNING, ID_TASK_EXPOSURE};
    const wxString taskLabels[4] = {_("Image alignment"), _("Focal length && barrel correction"),
                                    ocDialogLayout::ContextLabel("overlap~Fine tuning"),
                                    _("Exposure && falloff correction")};
    for (int k = 0; k < 4; ++k)
    {
        // Only the first radio opens a group; the next three join it. The view radios further down
        // open their own, so choosing a view does not clear the task.
        wxRadioButton* radio = new wxRadioButton(this, taskIds[k], taskLabels[k], wxDefaultPosition, wxDefaultSize,
                                                 k == 0 ? wxRB_GROUP : 0);
        // One validator on the first radio serves the whole group.
        if (k == 0)
            radio->SetValidator(ocRadioValidator(&m_TaskChoice, 0, true));
        seam->Add(radio, 0, wxALL, 3);
    }

    // The help button stands outside the groups that are hidden below, so it stays reachable under
    // each task, as the seam group does.
    wxBoxSizer* help = new wxBoxSizer(wxHORIZONTAL);
    help->AddStretchSpacer();
    help->Add(new wxButton(this, wxID_HELP, _("&Help")), 0, wxALL, 3);
    m_Top->Add(help, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    wxStaticBoxSizer* view = AddGroup(this, m_Top, _("View overlap"));
    wxBoxSizer* viewRow = new wxBoxSizer(wxHORIZONTAL);
    viewRow->Add(new wxRadioButton(this, ID_BLEND, ocDialogLayout::ContextLabel("overlap~Blend"), wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP, ocRadioValidator(&m_ViewChoice, 0, true)),
                 0, wxALL, 3);
    viewRow->Add(new wxRadioButton(this, ID_COMPARE, _("Compare")), 0, wxALL, 3);
    view->Add(viewRow);
    // Kept, like the other group pointers below, so that the group can be shown or hidden as one
    // piece.
    m_ViewGroup = view;

    wxStaticBoxSizer* focal = AddGroup(this, m_Top, _("Focal length"));
    m_FocalLengthText = AddSpinRow(this, focal, ID_FOCAL_LENGTH, &m_FocalLength, ID_FOCAL_LENGTH_SPIN, _("mm"),
                                   new wxButton(this, ID_REFINE_FOCAL_LENGTH, _("Refine +/-50%")));
    // The text given here is only a filler: the validator replaces it with m_ConverterText when
    // data goes to the window.
    wxStaticText* converter = new wxStaticText(this, wxID_STATIC, _("$Wide angle or tele converter: 0.55 X"));
    converter->SetValidator(wxGenericValidator(&m_ConverterText));
    focal->Add(converter, 0, wxALL, 3);
    m_FocalLengthGroup = focal;

    wxStaticBoxSizer* barrel = AddGroup(this, m_Top, _("Correct barrel distortion"));
    // The check box stands beside the barrel amount but acts only through the refine button of the
    // focal length, which reads m_RefineBarrel. Ticking it changes nothing by itself.
    m_BarrelText = AddSpinRow(this, barrel, ID_BARREL_AMOUNT, &m_Barrel, ID_BARREL_AMOUNT_SPIN, "%",
                              new wxCheckBox(this, ID_REFINE_BARREL, _("Refine with focal length"), wxDefaultPosition,
                                             wxDefaultSize, 0, wxGenericValidator(&m_RefineBarrel)));
    m_BarrelGroup = barrel;

    wxStaticBoxSizer* fineTuning = AddGroup(this, m_Top, ocDialogLayout::ContextLabel("overlap~Fine tuning"));
    fineTuning->Add(new wxStaticText(this, wxID_STATIC, _("Adjust tile")), 0, wxALL, 3);
    const wxString arrows[4] = {"^", "<", ">", "v"};
    // Both crosses use the same two ids, and the handlers decide by m_Task whether a step moves a
    // tile or the whole image.
    AddShiftCross(fineTuning, arrows);
    wxBoxSizer* tuneButtons = new wxBoxSizer(wxHORIZONTAL);
    tuneButtons->Add(new wxButton(this, ID_AUTO_FINE_TUNE, _("Auto fine tune")), 0, wxALL, 3);
    tuneButtons->Add(new wxButton(this, ID_CLEAR_FINE_TUNE, _("Clear fine tuning")), 0, wxALL, 3);
    fineTuning->Add(tuneButtons, 0, wxALIGN_CENTER_HORIZONTAL);
    m_FineTuningGroup = fineTuning;

    wxStaticBoxSizer* alignment = AddGroup(this, m_Top, _("Image alignment"));
    alignment->Add(new wxStaticText(this, wxID_STATIC, _("Adjust image")), 0, wxALL, 3);
    // A catalog without its own arrow for a key gives the key back: the arrow characters stand in.
    auto shiftLabel = [](const char* key, const char* fallback) {
        const wxString shown = wxGetTranslation(key);
        return shown == key ? wxString(fallback) : shown;
    };
    const wxString shifts[4] = {shiftLabel("shift~u", "^"), shiftLabel("shift~l", "<"), shiftLabel("shift~r", ">"),
                                shiftLabel("shift~d", "v")};
    AddShiftCross(alignment, shifts);
    m_AlignmentGroup = alignment;

    wxStaticBoxSizer* exposure = AddGroup(this, m_Top, _("Exposure matching"));
    wxBoxSizer* brightness = new wxBoxSizer(wxHORIZONTAL);
    brightness->Add(new wxStaticText(this, wxID_STATIC, _("<--- Brightness")), 1, wxALL, 3);
    brightness->Add(new wxStaticText(this, wxID_STATIC, _("Brightness --->"), wxDefaultPosition, wxDefaultSize,
                                     wxALIGN_RIGHT),
                    1, wxALL, 3);
    exposure->Add(brightness, 0, wxEXPAND);
    // The range of 0 to 100 is provisional. SetRanges widens it to negative values, which has to
    // happen before a darker setting such as -40 is put into the slider.
    exposure->Add(new wxSlider(this, ID_EXPOSURE_SLIDER, 0, 0, 100, wxDefaultPosition, wxDefaultSize,
                               wxSL_HORIZONTAL, wxGenericValidator(&m_ExposurePosition)),
                  0, wxEXPAND | wxALL, 3);
    m_ExposureGroup = exposure;

    wxStaticBoxSizer* falloff = AddGroup(this, m_Top, _("Correct brightness falloff"));
    // Three columns, for caption, field and slider; the number of rows follows from what is added.
    wxFlexGridSizer* grid = new wxFlexGridSizer(3, 0, 0);
    // Columns count from zero, so the slider column takes up the spare width.
    grid->AddGrowableCol(2);
    m_FalloffAmountText = AddFalloffRow(this, grid, _("Amount"), ID_FALLOFF_AMOUNT, &m_FalloffAmount,
                                        ID_FALLOFF_AMOUNT_SLIDER, &m_FalloffAmountPosition);
    m_FalloffSizeText = AddFalloffRow(this, grid, _("Size"), ID_FALLOFF_SIZE, &m_FalloffSize, ID_FALLOFF_SIZE_SLIDER,
                                      &m_FalloffSizePosition);
    falloff->Add(grid, 0, wxEXPAND);
    falloff->Add(new wxButton(this, ID_REFINE_FALLOFF, _("Refine falloff now")), 0, wxALL, 3);
    m_FalloffGroup = falloff;

    wxBoxSizer* tipRow = new wxBoxSizer(wxHORIZONTAL);
    tipRow->Add(new wxStaticBitmap(this, wxID_STATIC, ocTip::GetBitmapResource("icons/tip.xpm"), wxDefaultPosition,
                                   wxSize(36, 26)),
                0, wxALIGN_TOP | wxALL, 3);
    // The filler text is replaced by ShowTip, and the row stays hidden until there is something to
    // say.
    m_Tip = ocDialogLayout::CreateWrappedText(this, ID_TIP, _("$Tip"), kTipWidth);
    tipRow->Add(m_Tip, 1, wxEXPAND | wxALL, 3);
    m_Top->Add(tipRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    m_TipRow = tipRow;

    SetSizer(m_Top);
    // Hides everything but the seam group and the help button. The tip row is included, so a
    // rebuilt window starts without a tip.
    for (wxSizer* group : {m_ViewGroup, m_FocalLengthGroup, m_BarrelGroup, m_FineTuningGroup, m_AlignmentGroup,
                           m_ExposureGroup, m_FalloffGroup, m_TipRow})
        m_Top->Show(group, false, true);
    // Has to agree with what is visible: after the loop above no task's groups are on show,
    // whatever m_Task says.
    m_ShownTask = AlignTaskNone;
    // Hidden groups take no room, so the window is fitted to the seam group and the help button
    // until a task is shown.
    m_Top->Layout();
    ocDialogLayout::FitToSizer(this);
}

void ocOverlap::SetRanges()
{
    // Looks the controls up by id, so CreateControls must have run. The limits of -100 and 100
    // stand for half and double the exposure in OnExposureSlider.
    wxStaticCast(FindWindow(ID_EXPOSURE_SLIDER), wxSlider)->SetRange(-100, 100);
    wxStaticCast(FindWindow(ID_FALLOFF_AMOUNT_SLIDER), wxSlider)->SetRange(0, 100);
    wxStaticCast(FindWindow(ID_FALLOFF_SIZE_SLIDER), wxSlider)->SetRange(0, 100);
    // Counted in tenths, the size of one arrow step: 1000 stands for 100 percent, and 10 to 10000
    // for 1 to 1000 mm. These match the limits that ApplyBarrel and ApplyFocalLength clamp to.
    wxStaticCast(FindWindow(ID_BARREL_AMOUNT_SPIN), wxSpinButton)->SetRange(-1000, 1000);
    wxStaticCast(FindWindow(ID_FOCAL_LENGTH_SPIN), wxSpinButton)->SetRange(10, 10000);
    // Every step is vetoed, so the arrows rest where both of them still step.
    for (int id : {ID_BARREL_AMOUNT_SPIN, ID_FOCAL_LENGTH_SPIN})
    {
        wxSpinButton* spin = wxStaticCast(FindWindow(id), wxSpinButton);
        // The middle is 0 for the barrel and 5005 for the focal length. It has nothing to do with
        // the value shown; at either end of the range one of the arrows would have nowhere to go.
        spin->SetValue((spin->GetMin() + spin->GetMax()) / 2);
    }
}

void ocOverlap::InitDialog()
{
    // Ranges come first, so that values set later are not cut to the provisional limits the
    // controls were made with.
    SetRanges();
    ShowTask(m_Task);
    ocLocalizedDialog::InitDialog();
}

// The controls are made anew in the new language, all hidden: the task's groups come back.
bool ocOverlap::LoadDialogStrings()
{
    // The base class runs before the rest because the lines below need the new controls, not the
    // ones it replaces.
    const bool loaded = ocCompletion::LoadDialogStrings();
    SetRanges();
    // m_Task outlives the rebuild, so the user returns to the same task. This happens even when
    // loading reported failure, and that result is still passed on.
    ShowTask(m_Task);
    return loaded;
}
