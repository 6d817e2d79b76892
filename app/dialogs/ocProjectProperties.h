// The "Project properties" tool dialog: how a project stores its images when saved as a project
// folder and as an archive (the defaults an image's own "Use project default" follows), and the
// time, space and quality trade-offs: images kept in memory, 16-bit pixels and the colour tool.
#pragma once

#include "dialogs/ocProfile.h"

#include <memory>
#include <vector>

class ocNavigatingScrolledWindow;
class ocPanoramaDoc;
class ocProfileKeys;
class wxCheckBox;
class wxSizer;
class wxStaticText;

class ocProjectProperties : public ocProfile
{
    wxDECLARE_DYNAMIC_CLASS(ocProjectProperties);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 12277,
        ID_USE_45_BIT = 12282,
        ID_COPY_IMPORTED = 12283,
        ID_ROWS = 12284,
        ID_KEEP_IN_MEMORY = 12287,
        ID_ENABLE_COLOR_TOOL = 12288,
        ID_ARCHIVE_IMPORTED = 12430,
    };
    static const int BuiltInTypes = 9;

    // After the dialog stored its pixel depth into the document: when the sample size or the
    // 8-bit limit of imported images differs from what the images were made with, every image
    // and thumbnail is made again (exposures to be matched again), the background follows the new
    // depth and the views refresh. True when that happened.
    static bool RebuildForPixelDepth(ocPanoramaDoc* doc, int previousSampleSize, bool previousImported8Bit);

    // One row of per-type choices: the type's shown name and the two flags it edits.
    struct Type
    {
        wxString m_Name;
        bool* m_Save;
        bool* m_Archive;
    };

    ocProjectProperties();
    ocProjectProperties(ocPanoramaDoc* doc, wxWindow* parent, wxString profile, const wxPoint& position);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    using ocProfile::CreateControls;
    void CreateControls() override;
    void InitDialog() override;
    bool TransferDataToWindow() override;
    bool TransferDataToWindow(bool all) override;
    bool TransferDataFromWindow() override;
    void LoadFromDocument(ocPanoramaDoc* doc) override;
    void SaveToDocument(ocPanoramaDoc* doc) override;
    void LoadFromProfile(wxString profile) override;
    void SaveToProfile(wxString profile) override;
    static bool ShowToolTips() { return true; }
    static int CompareTypes(const Type& first, const Type& second);

    bool m_ImportsHavePaths;
    bool m_ArchiveImported;
    bool m_CopyImported;
    // Converted, Cropped, Enhanced, Resized, Sharpened, Stitched, Thumbnail, Trimmed, Warped.
    bool m_ArchivePerType[BuiltInTypes];
    bool m_SavePerType[BuiltInTypes];
    bool m_EnableColorTool;
    bool m_KeepAllImagesInMemory;
    bool m_Use45BitPixels;
    // Per extension record: the save and archive flags of the image type it adds.
    size_t m_ExtensionCount;
    std::unique_ptr<bool[]> m_ExtensionSave;
    std::unique_ptr<bool[]> m_ExtensionArchive;
    std::vector<Type> m_Types;

    ocNavigatingScrolledWindow* m_Rows;
    wxSizer* m_RowsSizer;
    wxStaticText* m_Note;
    wxCheckBox* m_ColorToolBox;

protected:
    void OnCopyImported(wxCommandEvent& event);
    void OnImportedUpdate(wxUpdateUIEvent& event);
    void On45bit(wxCommandEvent& event);
    void OnOkClick(wxCommandEvent& event);

private:
    void BuildTypes();
    void ExchangeProfile(ocProfileKeys& keys);
    // The per-type flags of the document, in the order of the two arrays.
    static std::vector<bool*> DocumentSaveFlags(ocPanoramaDoc* doc);
    static std::vector<bool*> DocumentArchiveFlags(ocPanoramaDoc* doc);
};
