// The "Overlap region" tool window of the overlap-region mode: it chooses what the user does with
// the overlap of one neighbouring pair (align the images, adjust the lens, fine-tune, match the
// exposure) and keeps the overlap window and its alignment view in step with that task. Every
// adjustment goes at once into the pair's second image, the panorama and the document.
#pragma once

#include "align/ocAlignImage.h"
#include "dialogs/ocCompletion.h"

class ocAlignableImage;
class ocContinuousButton;
class ocPanoramaImage;
class ocPanoramaWindow;
class ocTextCtrl;
class wxScrollEvent;
class wxSizer;
class wxSlider;
class wxSpinEvent;
class wxStaticText;
class wxUpdateUIEvent;

class ocOverlap : public ocCompletion
{
    wxDECLARE_DYNAMIC_CLASS(ocOverlap);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_OVERLAP = 12108,
        ID_FOCAL_LENGTH = 11960,
        ID_BARREL_AMOUNT = 11967,
        ID_FALLOFF_AMOUNT = 11969,
        ID_FALLOFF_SIZE = 11970,
        ID_PREVIOUS_SEAM = 12235,
        ID_NEXT_SEAM = 12236,
        ID_TASK_ALIGNMENT = 12237,
        ID_TASK_WARP = 12238,
        ID_TASK_FINETUNING = 12239,
        ID_TASK_EXPOSURE = 12240,
        ID_BLEND = 12241,
        ID_COMPARE = 12242,
        ID_FOCAL_LENGTH_SPIN = 12243,
        ID_REFINE_FOCAL_LENGTH = 12244,
        ID_BARREL_AMOUNT_SPIN = 12245,
        ID_REFINE_BARREL = 12246,
        ID_SHIFT_LEFT_RIGHT = 12247,
        ID_SHIFT_UP_DOWN = 12248,
        ID_AUTO_FINE_TUNE = 12249,
        ID_CLEAR_FINE_TUNE = 12250,
        ID_EXPOSURE_SLIDER = 12251,
        ID_FALLOFF_AMOUNT_SLIDER = 12252,
        ID_FALLOFF_SIZE_SLIDER = 12253,
        ID_REFINE_FALLOFF = 12254,
        ID_TIP = 12255
    };

    ocOverlap();
    explicit ocOverlap(wxWindow* parent);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style) override;
    void CreateControls() override;
    void InitDialog() override;
    bool LoadDialogStrings() override;

    // Takes the window that shows the overlap and, through its current image, the pair's view;
    // the controls are filled from the pair's second image and the document.
    void SetWindow(ocActivatedWindow* window) override;
    // Switches to a task: only its groups show, the fine-tune rectangles only while fine-tuning,
    // the stitching points never, and the preview rectangle only while matching the exposure.
    virtual void ShowTask(AlignTask task);
    // Whether the overlap window holds fine-tuning tiles.
    bool IsFinetuned();
    // Asks `question` before a change that would undo a fine tuning, and clears the fine tuning
    // when the user agrees; false when the change must not go ahead.
    bool IsWarpable(const wxString& question);
    // Shows `text` in the tip row at the bottom, or hides the row when it is empty; while a slider
    // drag updates the windows the text waits until the drag step is over.
    void ShowTip(const wxString& text, bool fit);
    void SlowUpdate() override;

    // Moves the second image of the pair by (dx, dy) pixels; false when nothing moved.
    bool AdjustImageAlignment(int dx, int dy);
    // Moves the shift of the one selected fine-tuning tile by (dx, dy); false when nothing moved.
    bool AdjustTileAlignment(int dx, int dy);

    static bool ShowToolTips() { return true; }

    AlignTask m_Task = AlignTaskNone;
    // The task radios' value; follows m_Task except while a radio is being read.
    int m_TaskChoice = AlignTaskNone;
    // 0 blend, 1 compare.
    int m_ViewChoice = 0;
    // Millimetres, as shown.
    double m_FocalLength = 0;
    // Percent.
    double m_Barrel = 0;
    bool m_RefineBarrel = false;
    int m_ExposurePosition = 0;
    double m_FalloffAmount = 0;
    int m_FalloffAmountPosition = 0;
    double m_FalloffSize = 0;
    int m_FalloffSizePosition = 0;
    wxString m_ConverterText;
    AlignTask m_ShownTask = AlignTaskNone;
    bool m_SliderDragging = false;
    wxString m_PendingTip;
    // The text ShowTip last put into the tip row.
    wxString m_TipShown;
    ocPanoramaWindow* m_OverlapWindow = nullptr;
    ocAlignImage* m_AlignImage = nullptr;
    ocPanoramaImage* m_Panorama = nullptr;

    wxSizer* m_Top = nullptr;
    wxSizer* m_ViewGroup = nullptr;
    wxSizer* m_FocalLengthGroup = nullptr;
    wxSizer* m_BarrelGroup = nullptr;
    wxSizer* m_FineTuningGroup = nullptr;
    wxSizer* m_AlignmentGroup = nullptr;
    wxSizer* m_ExposureGroup = nullptr;
    wxSizer* m_FalloffGroup = nullptr;
    wxSizer* m_TipRow = nullptr;
    wxStaticText* m_Tip = nullptr;
    ocTextCtrl* m_FocalLengthText = nullptr;
    ocTextCtrl* m_BarrelText = nullptr;
    ocTextCtrl* m_FalloffAmountText = nullptr;
    ocTextCtrl* m_FalloffSizeText = nullptr;

private:
    // The second image of the shown pair: the one aligned against the first.
    ocAlignableImage* SecondImage() const;
    // Focal length in pixels of the pair's photographs for millimetres as shown, and back.
    double FocalLengthPixels(double millimetres) const;
    double FocalLengthMillimetres(double pixels) const;
    void FillFromPair();
    // The ranges of the sliders and spin arrows, which their validators do not set.
    void SetRanges();
    void SetAlignView();
    void RepaintOverlap();
    // Shows the groups of task t and hides the others.
    void ShowGroups(AlignTask t);
    // Asks `question` and, when the user agrees, clears the fine tuning of the shown overlap, with
    // `wholeImage` that of the whole image too; false when the user refused.
    bool ClearFineTuning(const wxString& question, bool wholeImage);
    void AddShiftCross(wxSizer* into, const wxString labels[4]);
    // The three lens values pushed into the panorama, its images and the document.
    void ApplyFocalLength();
    void ApplyBarrel();
    // A barrel amount as a fraction, pushed the same way.
    void ApplyBarrelAmount(double amount);
    void ApplyFalloff(ocWindow* window);
    // A slider drag step: the colour tool and histogram follow the overlap window, which is
    // repainted at once with the colour preview; a tip that came meanwhile is shown afterwards.
    void DragStep();
    void ShowPendingTip();
    // The text entered into a lens field, or an arrow step of its spin arrows, applied by `apply`
    // once `question` allows it.
    void LensTextEntered(ocTextCtrl* text, const char* question, void (ocOverlap::*apply)());
    void LensSpinStep(wxSpinEvent& event, ocTextCtrl* text, const char* question, double& value,
                      void (ocOverlap::*apply)());
    bool FalloffTextEntered(ocTextCtrl* text, double& value, int& position);
    bool FalloffSliderMoved(wxScrollEvent& event, double& value, const int& position);

    void OnShiftUpDown(wxSpinEvent& event);
    void OnShiftLeftRight(wxSpinEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnPreviousSeam(wxCommandEvent& event);
    void OnNextSeam(wxCommandEvent& event);
    void OnAdjustAlignment(wxCommandEvent& event);
    void OnAdjustWarp(wxCommandEvent& event);
    void OnAdjustWarpUpdate(wxUpdateUIEvent& event);
    void OnAdjustFinetuning(wxCommandEvent& event);
    void OnAdjustExposure(wxCommandEvent& event);
    void OnBlend(wxCommandEvent& event);
    void OnCompare(wxCommandEvent& event);
    void OnFocallengthEnter(wxCommandEvent& event);
    void OnFocallengthSpin(wxSpinEvent& event);
    void OnRefineFocallengthNow(wxCommandEvent& event);
    void OnBarrelAmountEnter(wxCommandEvent& event);
    void OnBarrelAmountSpin(wxSpinEvent& event);
    void OnWarpCtrlUpdate(wxUpdateUIEvent& event);
    void OnAutoFineTune(wxCommandEvent& event);
    void OnClearFineTune(wxCommandEvent& event);
    void OnExposureSlider(wxScrollEvent& event);
    void OnExposureUpdate(wxUpdateUIEvent& event);
    void OnFalloffAmountEnter(wxCommandEvent& event);
    void OnFalloffSizeEnter(wxCommandEvent& event);
    void OnFalloffAmountSlider(wxScrollEvent& event);
    void OnFalloffSizeSlider(wxScrollEvent& event);
    void OnFalloffCtrlUpdate(wxUpdateUIEvent& event);
    void OnRefineFalloffNow(wxCommandEvent& event);

    // The controls into the fields; false, after the validator's message, when a number field
    // cannot be read.
    bool ReadControls();
    void SelectTask(AlignTask task);
    void ChangeView();
    void MoveSeam(int type);
    // Whether the lens controls apply: a document of a flat-film camera and a panorama.
    bool LensEditable() const;
};
