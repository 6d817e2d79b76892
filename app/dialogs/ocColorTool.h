// The colour palette of the main frame: levels, three colour wheels, saturation, monochrome and
// negative of the document's colour correction. Every change goes to the document at once and
// shows as a preview in the tool's window; the slow update of the whole document follows two
// seconds after the last change, or at once when the tool is hidden or accepted. Opened by the
// profile organizer on a stored profile instead, it keeps its changes until OK.
#pragma once

#include "dialogs/ocColorWheel.h"
#include "dialogs/ocProfile.h"
#include "stages/ocColorCorrection.h"

class ocPanoramaDoc;
class ocProfileKeys;
class ocTextCtrl;

enum Color_Control
{
    ColorWhite = 0,
    ColorMidrange = 1,
    ColorBlack = 2
};

class ocColorTool : public ocProfile
{
    wxDECLARE_DYNAMIC_CLASS(ocColorTool);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 12001,
        ID_FIRST_GROUP = 11976,  // level text, level slider, hue text, hue slider, balance text, balance slider
        ID_SATURATION = 11994,
        ID_SATURATION_SLIDER = 11995,
        ID_FIRST_WHEEL = 11996,
        ID_NEGATIVE = 11999,
        ID_MONOCHROME = 12000,
        ID_TIMER = 1017
    };
    // Ids within a group, from the group's first id.
    enum
    {
        LevelText = 0,
        LevelSlider = 1,
        HueText = 2,
        HueSlider = 3,
        BalanceText = 4,
        BalanceSlider = 5
    };
    static int GroupId(Color_Control group, int offset) { return ID_FIRST_GROUP + 6 * group + offset; }

    // The milliseconds between the last change and the document's final colour update.
    static const int FinalDelay = 2000;

    ocColorTool();
    ocColorTool(ocPanoramaDoc* doc, wxWindow* parent, wxString profile, const wxPoint& position);
    ~ocColorTool() override;

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    using ocProfile::CreateControls;
    void CreateControls() override;
    void InitDialog() override;
    bool Show(bool show = true) override;
    wxString ApplyQ() override;

    void SetDoc(ocPanoramaDoc* doc) override;
    void LoadFromDocument(ocPanoramaDoc* doc) override;
    void SaveToDocument(ocPanoramaDoc* doc) override;
    void LoadFromProfile(wxString profile) override;
    void SaveToProfile(wxString profile) override;

    // Sets the levels from outside (the histogram); `final` arms the final update.
    virtual void SetColor(const ocColorCorrection* color, bool final);
    virtual ocColorCorrection* GetColor();

    // Shows the tool's correction in the controls.
    void LoadControls();
    // Applies the controls to the document; `final` arms the final update.
    void OnChange(bool final);
    // Stops waiting and sends the final update of what the controls hold.
    void AcceptChanges();
    void TogglePositiveNegative();
    // Puts the document's correction back as it was when the tool was opened.
    void DiscardChanges();
    void SendFinalUpdate(wxTimerEvent& event);

    void OnChangeLevelText(Color_Control group);
    void OnChangeLevelSlider(Color_Control group, wxEventType type);
    void OnChangeColorText(Color_Control group);
    void OnChangeColorSlider(Color_Control group, wxEventType type);
    void OnChangeBalanceText(Color_Control group);
    void OnChangeBalanceSlider(Color_Control group, wxEventType type);
    void OnChangeColorWheel(Color_Control group, wxEventType type);

    // One group's controls: each quantity as a value, the number its field shows and its slider
    // position, as the correction's field reads in the control (negated where the tool shows
    // the opposite).
    struct Group
    {
        double level = 0, hue = 0, balance = 0;
        double levelText = 0, hueText = 0, balanceText = 0;
        int levelSlider = 0, hueSlider = 0, balanceSlider = 0;
        ocTextCtrl* levelField = nullptr;
        ocTextCtrl* hueField = nullptr;
        ocTextCtrl* balanceField = nullptr;
        ColorWheelValue wheel;
    };

    ocColorCorrection m_Color;
    ocColorCorrection m_Revert;
    Group m_Group[3];
    double m_Saturation;
    double m_SaturationText;
    int m_SaturationSlider;
    ocTextCtrl* m_SaturationField;
    bool m_Monochrome;
    bool m_Negative;

protected:
    void OnTextUpdated(wxCommandEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void OnScroll(wxScrollEvent& event);
    void OnNegative(wxCommandEvent& event);
    void OnMonochrome(wxCommandEvent& event);
    void OnOkClick(wxCommandEvent& event);
    void OnCancelClick(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

private:
    bool DocumentMode() const { return m_doc && m_profile.empty(); }
    // The correction's fields as the controls show them, and back.
    void ReadCorrection(const ocColorCorrection& color);
    void WriteCorrection(ocColorCorrection& color) const;
    void ExchangeProfile(ocProfileKeys& keys, ocColorCorrection& color);
    void StartTimer();
    void StopTimer();
    void SendFinal();
    // The document's correction takes `color`, with its tables and the blank-area fill.
    void SetDocumentColor(const ocColorCorrection& color);
    // The frame's histogram, while shown, follows the correction being previewed.
    void MeasureHistogram();
    void SetBlankFill();
    // The document's correction back from the revert copy, when they differ; true when it was.
    bool Revert();
    // A typed number entered in one of a group's fields, or the saturation field.
    void TextEntered(double& value, double& text, int& slider, double sliderScale, ColorWheelValue* wheel,
                     bool isHue);
    // A slider moved for one of a group's quantities, or the saturation.
    void SliderMoved(double& value, double& text, int& slider, double scale, wxEventType type, ColorWheelValue* wheel,
                     bool isHue);
    void Applied(bool changed, wxEventType type);
};
