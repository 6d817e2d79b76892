// The "Image properties" dialog of one image: its size in pixels, its physical size and
// resolution with their unit, the colour profiles that take part in loading it, and for computed
// images how a project stores it. Its openers mark the document modified after OK.
#pragma once

#include "dialogs/ocLocalizedDialog.h"

#include <wx/timer.h>

#include <array>

class ocImage;
class ocTextCtrl;
class wxStaticBox;

class ocImageProperties : public ocLocalizedDialog
{
    wxDECLARE_CLASS(ocImageProperties);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 12153,
        ID_WIDTH = 12154,
        ID_HEIGHT = 12155,
        ID_HORIZONTAL_SIZE = 12139,
        ID_VERTICAL_SIZE = 12140,
        ID_HORIZONTAL_RESOLUTION = 12141,
        ID_VERTICAL_RESOLUTION = 12142,
        ID_UNITS_UNKNOWN = 12143,
        ID_UNITS_INCH = 12144,
        ID_UNITS_CM = 12145,
        ID_ISOMETRIC = 12146,
        ID_SAVE_RECIPE = 12147,
        ID_SAVE_FILE = 12148,
        ID_SAVE_DEFAULT = 12149,
        ID_ARCHIVE_RECIPE = 12150,
        ID_ARCHIVE_FILE = 12151,
        ID_ARCHIVE_DEFAULT = 12152,
        ID_TIP_TIMER = 1017,
    };

    ocImageProperties(ocImage* image, wxWindow* parent);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    void CreateControls() override;
    void InitDialog() override;
    bool TransferDataToWindow() override;
    bool TransferDataToWindow(bool all) override;
    bool TransferDataFromWindow() override;
    static bool ShowToolTips() { return true; }

    int m_Height;
    int m_Width;
    int m_SaveOption;
    int m_ArchiveOption;
    double m_VerticalSize;
    double m_HorizontalSize;
    double m_HorizontalResolution;
    double m_VerticalResolution;
    bool m_Isometric;
    int m_Units;
    wxString m_EmbeddedProfile;
    wxString m_AssignedProfile;
    wxString m_ConvertedProfile;
    ocImage* m_Image;
    bool m_VerticalEditedLast;
    wxTimer m_Timer;

    wxStaticBox* m_SizeBox;
    ocTextCtrl* m_HorizontalSizeField;
    ocTextCtrl* m_VerticalSizeField;
    ocTextCtrl* m_HorizontalResolutionField;
    ocTextCtrl* m_VerticalResolutionField;

protected:
    void ShowPanoramicTip(wxTimerEvent& event);
    void OnHorizontalEdited(wxCommandEvent& event);
    void OnVerticalEdited(wxCommandEvent& event);
    void OnSizeEnter(wxCommandEvent& event);
    void OnPhysicalUpdate(wxUpdateUIEvent& event);
    void OnUnits(wxCommandEvent& event);
    void OnIsometric(wxCommandEvent& event);
    void OnStorageUpdate(wxUpdateUIEvent& event);
    void OnOk(wxCommandEvent& event);

private:
    void Init();
    void RecomputeSizes();
    void ReadProfiles();
    // The two sizes and two resolutions, kept aside while the unit is unknown.
    std::array<double, 4> PhysicalValues() const;
    void SetPhysicalValues(const std::array<double, 4>& values);
    static bool s_FirstOpening;
};
