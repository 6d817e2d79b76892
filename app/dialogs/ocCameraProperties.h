// The camera and lens the photographs were taken with: the table of camera formats, the database
// of digital camera makes and models read from "cameras.txt" (shared with the wizard's camera
// page through the static functions), and the "Camera properties" tool dialog that edits the
// document's camera settings.
#pragma once

#include "dialogs/ocProfile.h"
#include "document/ocPanoramaEnums.h"

#include <wx/list.h>
#include <wx/string.h>

class ocImage;
class ocPanoramaDoc;
class wxComboBox;
class wxSizer;
class wxStaticText;
class wxTimerEvent;

// The kind of a camera format: how its focal length is entered and where its film size comes from.
typedef int CameraType;
enum
{
    CameraType35mm = 0,
    CameraTypeAPS = 1,
    CameraTypeCompactDigital = 2,
    CameraTypeDigitalSLR = 3,
    CameraTypeSwingLens = 4,
    CameraTypeOtherFilm = 5,
    CameraTypeOtherDigital35mm = 6,
    CameraTypeOtherDigitalMultiplier = 7,
    CameraTypeOtherDigitalSensor = 8,
};

struct CameraFormat
{
    wxString m_Name;  // English: the key kept in documents and profiles, and the catalogue key
    CameraType m_Type;
    int m_Width;  // mm; 0 when the format does not fix it
    int m_Height;
};

struct DigitalCameraModel
{
    wxString m_Name;
    CameraType m_Type;  // compact digital or digital SLR
    int m_MinFocal;     // mm; a compact's 35mm equivalent zoom range
    int m_MaxFocal;
    double m_SensorWidth;  // mm; 0 by 0 for a compact without a sensor size
    double m_SensorHeight;
};
WX_DECLARE_LIST(DigitalCameraModel, ListOfDigitalCameraModel);

struct DigitalCameraManufacturer
{
    DigitalCameraManufacturer();
    ~DigitalCameraManufacturer();

    wxString m_Name;  // as the first line that introduced the make spelled it
    ListOfDigitalCameraModel m_Models;
    unsigned char m_Types[12];  // set for each camera type the make has models of
};
WX_DECLARE_LIST(DigitalCameraManufacturer, ListOfDigitalCameraManufacturer);

class ocCameraProperties : public ocProfile
{
    wxDECLARE_DYNAMIC_CLASS(ocCameraProperties);
    wxDECLARE_EVENT_TABLE();

public:
    // Control ids, shared with the wizard's camera page.
    enum
    {
        ID_DIALOG = 11971,
        ID_CAMERA_TYPE = 11951,
        ID_FILM_WIDTH = 11952,
        ID_FILM_HEIGHT = 11953,
        ID_MAKE = 11954,
        ID_MODEL = 11955,
        ID_MULTIPLIER = 11956,
        ID_HFOV = 11957,
        ID_DOCUMENT_STITCHING = 11958,
        ID_AUTO_FOCAL_LENGTH = 11959,
        ID_FOCAL_LENGTH = 11960,
        ID_CONFIDENCE_GUESSED = 11961,
        ID_CONFIDENCE_PRETTY_SURE = 11962,
        ID_CONFIDENCE_CERTAIN = 11963,
        ID_CONVERTER = 11964,
        ID_CONVERTER_FACTOR = 11965,
        ID_AUTO_BARREL = 11966,
        ID_BARREL_AMOUNT = 11967,
        ID_AUTO_FALLOFF = 11968,
        ID_FALLOFF_AMOUNT = 11969,
        ID_FALLOFF_SIZE = 11970,
        ID_INSTRUCTIONS = 11972,
        ID_SPHERICAL = 11973,
        ID_CYLINDRICAL = 11974,
        ID_RECOMMENDATION = 11975,
        ID_TIP_TIMER = 1017,
    };
    static const int FormatCount = 12;

    ocCameraProperties();
    ocCameraProperties(ocPanoramaDoc* doc, ocImage* image, wxWindow* parent, wxString profile,
                       const wxPoint& position);

    // --- the format table and the camera database (process-wide) ---
    static const CameraFormat Format[FormatCount];
    static ListOfDigitalCameraManufacturer ManufacturerList;
    static bool fManufacturersInitialized;

    static ListOfDigitalCameraManufacturer& Manufacturers();
    static void FreeCameras();
    static void LoadCameraFormats(wxComboBox* combo);
    static int CameraFormatForEnglish(wxString name);
    static int CameraFormatForLocalized(wxString name);
    static wxString InstructionsForCameraFormat(int format);
    static void LoadDigitalCameraManufacturers(int format, wxComboBox* combo, bool all);
    static bool LoadDigitalCameraModels(int format, wxString make, wxComboBox* combo, bool all);
    static void GetCameraInfo(int format, wxString make, wxString model, int* minFocal, int* maxFocal,
                              wxString* unitsLabel, double* width, double* height);
    static wxString FixManufacturerName(wxString make);
    static wxString FixModelName(wxString make, wxString model);
    static bool CheckFocalLength(wxWindow* parent, int format, wxString make, wxString model, double focalLength);
    static void EnableControlsForCameraFormat(wxWindow* window, int format, bool hfovUnknown, wxSizer* filmSizeGroup,
                                              wxSizer* makeModelGroup, wxSizer* multiplierGroup, wxSizer* hfovGroup,
                                              Choice automaticFocalLength, Choice converter, Choice automaticBarrel,
                                              Choice automaticFalloff, bool showLensGroups, wxSizer* lensGroup1,
                                              wxSizer* lensGroup2, wxSizer* lensGroup3);
    static int CompareModels(const DigitalCameraModel** first, const DigitalCameraModel** second);
    // The kind of a format index, -1 outside the table.
    static CameraType TypeOfFormat(int format);
    // The translated list entry that leaves the database.
    static wxString NotInList();
    // The translated advice to let the stitcher find the focal length.
    static wxString Recommendation();

    // --- the dialog ---
    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    using ocProfile::CreateControls;
    void CreateControls() override;
    void InitDialog() override;
    bool LoadDialogStrings() override;
    bool Validate() override;
    bool TransferDataToWindow() override;
    bool TransferDataToWindow(bool all) override;
    bool TransferDataFromWindow() override;
    void LoadFromDocument(ocPanoramaDoc* doc) override;
    void SaveToDocument(ocPanoramaDoc* doc) override;
    void LoadFromProfile(wxString profile) override;
    void SaveToProfile(wxString profile) override;
    void EnableControlsForCameraFormat();
    static bool ShowToolTips() { return true; }

    int m_FormatIndex;
    wxString m_EnglishFormat;
    wxString m_LocalizedFormat;
    double m_FilmHeight;
    double m_FilmWidth;
    wxString m_Manufacturer;
    wxString m_Model;
    double m_Multiplier;
    int m_FilmPlane;
    double m_HFOV;
    bool m_DocumentStitching;
    bool m_AutoFocalLength;
    double m_FocalLength;
    wxString m_UnitsLabel;
    int m_Confidence;
    int m_RememberedConfidence;
    bool m_Converter;
    double m_ConverterFactor;
    bool m_AutoBarrel;
    double m_BarrelAmount;
    bool m_AutoFalloff;
    double m_FalloffAmount;
    double m_FalloffSize;
    int m_Projection;
    ocImage* m_Image;

    // Groups the format decides on, and the two lens blocks.
    wxSizer* m_FilmSizeGroup;
    wxSizer* m_MakeModelGroup;
    wxSizer* m_MultiplierGroup;
    wxSizer* m_HFOVGroup;
    wxSizer* m_LensGroup1;
    wxSizer* m_LensGroup2;

protected:
    void ShowNewUnitsTip(wxTimerEvent& event);
    void OnCameraSelected(wxCommandEvent& event);
    void OnManufacturerSelected(wxCommandEvent& event);
    void OnModelSelected(wxCommandEvent& event);
    void OnFieldEnter(wxCommandEvent& event);
    void OnMultiplierEnter(wxCommandEvent& event);
    void OnOptionChecked(wxCommandEvent& event);
    void OnFocallength(wxCommandEvent& event);

private:
    void Init();
    void CameraNotInList();
    // Narrows the lists to the format and make and takes a database camera's film size and units.
    void LookUpCamera();
    // The camera values as loaded from a document or a profile, before the lists follow them.
    void DeriveLoadedValues();
    void RefreshField(int id);
    static bool s_NewUnitsTipArmed;
};
