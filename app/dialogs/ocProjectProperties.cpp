/*
 * Edits which images a project stores as files and how it trades memory against quality. The
 * values live in plain flags that check boxes point at through validators, and these flags are
 * exchanged with the document, with a profile through ocProfileKeys, or with the controls.
 * Built-in image types use fixed arrays matched by position; types added by extensions use arrays
 * indexed like app->m_extensions. BuildTypes must run before anything loads or shows these flags.
 * OnOkClick takes the controls' values and sets the extension types' options on the document, and
 * RebuildForPixelDepth is the separate step that renews the images after a change of depth.
 */
#include "dialogs/ocProjectProperties.h"
#include "align/ocAlignableImage.h"

#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocNavigatingScrolledWindow.h"
#include "dialogs/ocProfileKeys.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/ocApp.h"
#include "services/ocExtensionInfo.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(ocProjectProperties, ocProfile);

wxBEGIN_EVENT_TABLE(ocProjectProperties, ocProfile)
    EVT_CHECKBOX(ocProjectProperties::ID_COPY_IMPORTED, ocProjectProperties::OnCopyImported)
    EVT_UPDATE_UI(ocProjectProperties::ID_COPY_IMPORTED, ocProjectProperties::OnImportedUpdate)
    EVT_UPDATE_UI(ocProjectProperties::ID_ARCHIVE_IMPORTED, ocProjectProperties::OnImportedUpdate)
    EVT_CHECKBOX(ocProjectProperties::ID_USE_45_BIT, ocProjectProperties::On45bit)
    EVT_BUTTON(wxID_OK, ocProjectProperties::OnOkClick)
wxEND_EVENT_TABLE()

namespace
{
// Must be spelled like this tool's entry in the profile organizer, which looks for a group of that
// name to see whether a profile holds these settings.
const char* const kProjectPropertiesTool = "Project properties";

// The built-in image types, in the order of the flag arrays; their lower-case forms name the
// profile keys ("save converted", "archive converted"...).
const char* const kTypeNames[ocProjectProperties::BuiltInTypes] = {
    wxTRANSLATE("Converted"), wxTRANSLATE("Cropped"),   wxTRANSLATE("Enhanced"),
    wxTRANSLATE("Resized"),   wxTRANSLATE("Sharpened"), wxTRANSLATE("Stitched"),
    wxTRANSLATE("Thumbnail"), wxTRANSLATE("Trimmed"),   wxTRANSLATE("Warped")};

// The extension records that add an image type.
std::vector<const ocExtensionInfo*> ImageExtensions()
{
    std::vector<const ocExtensionInfo*> records;
    // A record without an image class becomes a null entry instead of being left out. Index i thus
    // means the same extension here and in the flag arrays, and callers have to test each entry
    // for null.
    for (const ocExtensionInfo* record : app->m_extensions)
        records.push_back(record && record->m_imageClass ? record : nullptr);
    return records;
}

// The type word of the images an extension record adds.
wxString TypeWord(const ocExtensionInfo* record)
{
    // Without a text of its own, the type goes by its class name.
    return record->m_imageText ? wxString(record->m_imageText) : wxString(record->m_imageClass->GetClassName());
}

wxString WithFirst(wxString text, bool upper)
{
    // Only the first letter changes, to lower case for profile keys and upper case for labels. An
    // empty text has no first letter and is returned as it is.
    if (!text.empty())
        text[0] = upper ? wxToupper(text[0]) : wxTolower(text[0]);
    return text;
}

wxString ExtensionKey(const char* action, const ocExtensionInfo* record)
{
    // Uses the untranslated type word, so the key does not depend on the language. For the word
    // "Polar View" and the action "save" the key is "save polar View", whereas built-in type names
    // are lower-cased throughout.
    return wxString(action) + " " + WithFirst(TypeWord(record), false);
}

wxCheckBox* FlagBox(wxWindow* parent, int id, const wxString& label, bool* flag)
{
    // The validator keeps the pointer, not a copy of the flag. The flag must therefore stay at the
    // same address for as long as the box exists.
    return new wxCheckBox(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(flag));
}
}  // namespace

ocProjectProperties::ocProjectProperties() : ocProjectProperties(nullptr, nullptr, wxString(), wxDefaultPosition)
{
}

ocProjectProperties::ocProjectProperties(ocPanoramaDoc* doc, wxWindow* parent, wxString profile,
                                         const wxPoint& position)
    : ocProfile(ID_DIALOG, kProjectPropertiesTool, profile),
      m_ImportsHavePaths(false),
      m_ArchiveImported(false),
      m_CopyImported(false),
      m_EnableColorTool(false),
      m_KeepAllImagesInMemory(false),
      m_Use45BitPixels(false),
      m_ExtensionCount(0),
      m_Rows(nullptr),
      m_RowsSizer(nullptr),
      m_Note(nullptr),
      m_ColorToolBox(nullptr)
{
    std::fill(std::begin(m_ArchivePerType), std::end(m_ArchivePerType), false);
    std::fill(std::begin(m_SavePerType), std::end(m_SavePerType), false);
    m_doc = doc;
    // Comes before loading and creating: LoadFromDocument fills the extension arrays allocated
    // here, and CreateControls makes a pair of boxes for each entry of m_Types.
    BuildTypes();
    // Without a document the flags keep the false values set above, until a profile is loaded.
    if (doc)
        LoadFromDocument(doc);
    Create(parent, ID_DIALOG, kProjectPropertiesTool, position, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
}

void ocProjectProperties::BuildTypes()
{
    const std::vector<const ocExtensionInfo*> extensions = ImageExtensions();
    m_ExtensionCount = extensions.size();
    // Plain bool arrays, because each box needs the address of its own flag, which
    // std::vector<bool> cannot give. The trailing parentheses start every flag as false.
    m_ExtensionSave.reset(new bool[m_ExtensionCount]());
    m_ExtensionArchive.reset(new bool[m_ExtensionCount]());
    m_Types.clear();
    for (int i = 0; i < BuiltInTypes; ++i)
        m_Types.push_back({wxGetTranslation(kTypeNames[i]), &m_SavePerType[i], &m_ArchivePerType[i]});
    for (size_t i = 0; i < m_ExtensionCount; ++i)
        if (extensions[i])
            m_Types.push_back({WithFirst(ocImage::GetLocalizedType(TypeWord(extensions[i])), true),
                               &m_ExtensionSave[i], &m_ExtensionArchive[i]});
    // Sorts by the translated label. Every entry carries pointers to its own flags, so the rows
    // can be reordered while the arrays keep the order that the document and profile code rely on.
    std::sort(m_Types.begin(), m_Types.end(),
              [](const Type& a, const Type& b) { return CompareTypes(a, b) < 0; });
}

int ocProjectProperties::CompareTypes(const Type& first, const Type& second)
{
    return first.m_Name.CmpNoCase(second.m_Name);
}

bool ocProjectProperties::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    // Cleared first so that no pointer is left from earlier controls; CreateControls sets the ones
    // for the rows, the note and the color tool box.
    m_profileBox = nullptr;
    m_profileCombo = nullptr;
    m_Rows = nullptr;
    m_RowsSizer = nullptr;
    m_Note = nullptr;
    m_ColorToolBox = nullptr;
    ocDialogLayout::CreateTool(this, parent, id, title, pos, size, style);
    // CreateControls makes the note with a placeholder only. The real text is set once the control
    // exists, and the dialog is fitted afterwards because the wrapped text changes the height
    // needed.
    ocDialogLayout::SetWrappedLabel(m_Note, _("A recipe for recreating each image is always saved.  If you select a "
                                              "checkbox, an image file will be saved in addition to the recipe."));
    ocDialogLayout::FitToSizer(this);
    return true;
}

void ocProjectProperties::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    wxComboBox* combo = nullptr;
    wxStaticBoxSizer* profileBox = ocDialogLayout::AddProfileBox(this, top, &combo);

    wxStaticBoxSizer* imported = ocDialogLayout::CreateGroup(this, _("Copy imported images"), wxHORIZONTAL);
    imported->Add(FlagBox(this, ID_COPY_IMPORTED, _("Project"), &m_CopyImported), 0, wxALL, 5);
    imported->Add(FlagBox(this, ID_ARCHIVE_IMPORTED, _("Archive"), &m_ArchiveImported), 0, wxALL, 5);
    top->Add(imported, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStaticBoxSizer* images = ocDialogLayout::CreateGroup(this, _("Save images (default)"), wxVERTICAL);
    wxBoxSizer* headings = new wxBoxSizer(wxHORIZONTAL);
    headings->Add(new wxStaticText(this, wxID_STATIC, _("Project")), 0, wxRIGHT, 10);
    headings->Add(new wxStaticText(this, wxID_STATIC, _("Archive")));
    images->Add(headings, 0, wxLEFT | wxRIGHT, 5);

    m_Rows = new ocNavigatingScrolledWindow(this, ID_ROWS, wxDefaultPosition, wxSize(-1, 100),
                                            wxVSCROLL | wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    m_Rows->SetScrollbars(1, 1, 0, 0);
    wxFlexGridSizer* rows = new wxFlexGridSizer(2, 2, 20);
    for (Type& type : m_Types)
    {
        // The two boxes of a row belong to one type. The first has no label of its own; the label
        // of the second names the type for both.
        rows->Add(FlagBox(m_Rows, wxID_ANY, wxEmptyString, type.m_Save), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
        rows->Add(FlagBox(m_Rows, wxID_ANY, type.m_Name, type.m_Archive), 0, wxALIGN_CENTER_VERTICAL);
    }
    m_RowsSizer = rows;
    m_Rows->SetSizer(rows);
    const wxSize content = rows->GetMinSize();
    // Leaves room for the vertical scroll bar beside the widest row: content 180 pixels wide with
    // a 17-pixel bar gives 180 + 17 + 10 = 207. The height stays at 100 however many types there
    // are.
    m_Rows->SetMinSize(wxSize(content.x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X) + 10, 100));
    m_Rows->FitInside();
    images->Add(m_Rows, 0, wxEXPAND | wxALL, 5);
    m_Note = ocDialogLayout::CreateWrappedText(this, wxID_STATIC, "$Tip", 300);
    images->Add(m_Note, 0, wxEXPAND | wxALL, 5);
    top->Add(images, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStaticBoxSizer* tradeOffs = ocDialogLayout::CreateGroup(this, _("Time, space, quality trade-offs"), wxVERTICAL);
    tradeOffs->Add(FlagBox(this, ID_KEEP_IN_MEMORY, _("Keep all images in memory"), &m_KeepAllImagesInMemory), 0,
                   wxALL, 5);
    tradeOffs->Add(FlagBox(this, ID_USE_45_BIT, _("Use 45-bit pixels"), &m_Use45BitPixels), 0, wxALL, 5);
    m_ColorToolBox = FlagBox(this, ID_ENABLE_COLOR_TOOL, _("Enable color tool"), &m_EnableColorTool);
    tradeOffs->Add(m_ColorToolBox, 0, wxALL, 5);
    top->Add(tradeOffs, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    ocProfile::CreateControls(profileBox, combo);
}

void ocProjectProperties::InitDialog()
{
    // 45-bit pixels always include the colour tool.
    m_ColorToolBox->Enable(!m_Use45BitPixels);
    ocProfile::InitDialog();
}

bool ocProjectProperties::TransferDataToWindow()
{
    // wxWidgets calls this form; ocProfileKeys::Load calls the other one with true.
    return TransferDataToWindow(false);
}

bool ocProjectProperties::TransferDataToWindow(bool all)
{
    // The row boxes belong to the rows window, which the dialog's own transfer does not reach.
    return m_Rows->TransferDataToWindow() && ocProfile::TransferDataToWindow(all);
}

bool ocProjectProperties::TransferDataFromWindow()
{
    // The rows window needs its own transfer in this direction too. If it fails, the dialog's
    // other controls are not read.
    return m_Rows->TransferDataFromWindow() && ocProfile::TransferDataFromWindow();
}

// The order must match kTypeNames, since flags are paired by position alone: index 0 is Converted
// and index 8 is Warped. The pointers lead into the document, so the same list serves for reading
// and for writing.
std::vector<bool*> ocProjectProperties::DocumentSaveFlags(ocPanoramaDoc* doc)
{
    return {&doc->m_SaveConverted, &doc->m_SaveCropped,   &doc->m_SaveEnhanced,
            &doc->m_SaveResized,   &doc->m_SaveSharpened, &doc->m_SaveStitched,
            &doc->m_SaveThumbnail, &doc->m_SaveTrimmed,   &doc->m_SaveWarped};
}

std::vector<bool*> ocProjectProperties::DocumentArchiveFlags(ocPanoramaDoc* doc)
{
    return {&doc->m_ArchiveConverted, &doc->m_ArchiveCropped,   &doc->m_ArchiveEnhanced,
            &doc->m_ArchiveResized,   &doc->m_ArchiveSharpened, &doc->m_ArchiveStitched,
            &doc->m_ArchiveThumbnail, &doc->m_ArchiveTrimmed,   &doc->m_ArchiveWarped};
}

void ocProjectProperties::LoadFromDocument(ocPanoramaDoc* doc)
{
    // One imported image with an empty m_OtherFileName is enough to disable both import boxes
    // through OnImportedUpdate. With no imported images the flag stays true.
    m_ImportsHavePaths = true;
    for (ocImage* image : doc->m_ImportedImages)
        if (image->m_OtherFileName.empty())
        {
            m_ImportsHavePaths = false;
            break;
        }
    m_CopyImported = doc->m_CopyImportedImages;
    m_ArchiveImported = doc->m_ArchiveImportedImages;
    const std::vector<bool*> save = DocumentSaveFlags(doc);
    const std::vector<bool*> archive = DocumentArchiveFlags(doc);
    for (int i = 0; i < BuiltInTypes; ++i)
    {
        m_SavePerType[i] = *save[i];
        m_ArchivePerType[i] = *archive[i];
    }
    const std::vector<const ocExtensionInfo*> extensions = ImageExtensions();
    // The arrays were sized when the dialog was built, but the extension list is read anew. The
    // smaller count keeps the index inside both.
    for (size_t i = 0; i < std::min(m_ExtensionCount, extensions.size()); ++i)
        if (extensions[i])
        {
            // An extension type has no flag of its own in the document; its options sit on the
            // attribute image the document holds for that class. An option other than
            // ImageOptionFile shows as an unchecked box.
            const ocImage* prototype = doc->AttributesForImageType(extensions[i]->m_imageClass);
            m_ExtensionSave[i] = prototype->m_SaveOption == ImageOptionFile;
            m_ExtensionArchive[i] = prototype->m_ArchiveOption == ImageOptionFile;
        }
    // The document stores the opposite sense for this flag and for the color tool, so both are
    // negated here and again in SaveToDocument.
    m_KeepAllImagesInMemory = !doc->m_SwapOutImages;
    m_Use45BitPixels = doc->m_Use45BitPixels == SampleSize16;
    m_EnableColorTool = !doc->m_Imported8Bit;
    ocProfile::LoadFromDocument(doc);
}

void ocProjectProperties::SaveToDocument(ocPanoramaDoc* doc)
{
    // Covers the built-in types and the general flags. The options of extension types are set in
    // OnOkClick.
    doc->m_CopyImportedImages = m_CopyImported;
    doc->m_ArchiveImportedImages = m_ArchiveImported;
    const std::vector<bool*> save = DocumentSaveFlags(doc);
    const std::vector<bool*> archive = DocumentArchiveFlags(doc);
    for (int i = 0; i < BuiltInTypes; ++i)
    {
        *save[i] = m_SavePerType[i];
        *archive[i] = m_ArchivePerType[i];
    }
    doc->m_SwapOutImages = !m_KeepAllImagesInMemory;
    // The requested depth: the frame compares it with what it had and rebuilds the images.
    doc->m_Use45BitPixels = m_Use45BitPixels ? SampleSize16 : SampleSize8;
    doc->m_Imported8Bit = !m_EnableColorTool;
    ocProfile::SaveToDocument(doc);
}

// The key texts are what stored profiles contain, so changing one makes existing profiles lose
// that setting: on loading, a key not found leaves the flag as it was. The type names are used
// untranslated, which keeps a profile readable under another language.
void ocProjectProperties::ExchangeProfile(ocProfileKeys& keys)
{
    keys.Flag("copy imported images", m_CopyImported);
    keys.Flag("archive imported images", m_ArchiveImported);
    for (int i = 0; i < BuiltInTypes; ++i)
        keys.Flag(("save " + wxString(kTypeNames[i]).Lower()), m_SavePerType[i]);
    for (int i = 0; i < BuiltInTypes; ++i)
        keys.Flag(("archive " + wxString(kTypeNames[i]).Lower()), m_ArchivePerType[i]);
    const std::vector<const ocExtensionInfo*> extensions = ImageExtensions();
    for (size_t i = 0; i < std::min(m_ExtensionCount, extensions.size()); ++i)
        if (extensions[i])
        {
            keys.Flag(ExtensionKey("save", extensions[i]), m_ExtensionSave[i]);
            keys.Flag(ExtensionKey("archive", extensions[i]), m_ExtensionArchive[i]);
        }
    keys.Flag("keep all images in memory", m_KeepAllImagesInMemory);
    keys.Flag("use 45-bit pixels", m_Use45BitPixels);
    keys.Flag("enable color tool", m_EnableColorTool);
}

void ocProjectProperties::LoadFromProfile(wxString profile)
{
    // A profile does not depend on the document's images.
    m_ImportsHavePaths = true;
    ocProfileKeys::Load(this, profile, [this](ocProfileKeys& keys) { ExchangeProfile(keys); });
}

void ocProjectProperties::SaveToProfile(wxString profile)
{
    ocProfileKeys::Save(this, profile, [this](ocProfileKeys& keys) { ExchangeProfile(keys); });
}

void ocProjectProperties::OnCopyImported(wxCommandEvent&)
{
    TransferDataFromWindow();
    TransferDataToWindow();
}

void ocProjectProperties::OnImportedUpdate(wxUpdateUIEvent& event)
{
    // Shared by both import boxes. wxWidgets asks for this state repeatedly, so changing
    // m_ImportsHavePaths is enough and no code has to enable the boxes itself.
    event.Enable(m_ImportsHavePaths);
}

void ocProjectProperties::On45bit(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    // Ticking 45-bit pixels also ticks the color tool and locks its box. Unticking clears the
    // color tool and unlocks the box, so the user can then choose it separately.
    m_EnableColorTool = m_Use45BitPixels;
    m_ColorToolBox->Enable(!m_Use45BitPixels);
    // The color tool flag was changed in the variable only; this shows it in its box.
    TransferDataToWindow();
}

void ocProjectProperties::OnOkClick(wxCommandEvent& event)
{
    // Returning without Skip ends the handling here, so OK goes no further while a control's value
    // cannot be taken.
    if (!TransferDataFromWindow())
        return;
    const std::vector<const ocExtensionInfo*> extensions = ImageExtensions();
    // The test of m_doc in the loop condition skips the whole loop when there is no document to
    // hold the options.
    for (size_t i = 0; m_doc && i < std::min(m_ExtensionCount, extensions.size()); ++i)
        if (extensions[i])
        {
            ocImage* prototype = m_doc->AttributesForImageType(extensions[i]->m_imageClass);
            prototype->SetSaveOption(m_ExtensionSave[i] ? ImageOptionFile : ImageOptionRecipe);
            prototype->SetArchiveOption(m_ExtensionArchive[i] ? ImageOptionFile : ImageOptionRecipe);
        }
    // The values have been taken above. With this cleared, a following ocProfileKeys::Save writes
    // the variables without reading the controls again.
    m_initialised = false;
    // Lets the base class's handling of OK run after this one.
    event.Skip();
}

// The caller notes the sample size and 8-bit flag before the change and passes them in afterwards.
// A difference in either one renews the images: going from SampleSize8 to SampleSize16, for
// instance, or only switching the color tool. The result tells whether that happened.
bool ocProjectProperties::RebuildForPixelDepth(ocPanoramaDoc* doc, int previousSampleSize, bool previousImported8Bit)
{
    if (doc->m_Use45BitPixels == previousSampleSize && doc->m_Imported8Bit == previousImported8Bit)
        return false;
    for (ocImage* image : doc->m_AllImages)
    {
        image->Invalidate();
        // The thumbnail is an image of its own with its own pixels, and an image may have none.
        if (image->m_Thumbnail)
            image->m_Thumbnail->Invalidate();
        // Exposures were matched on samples of the old depth.
        if (ocAlignableImage* alignable = dynamic_cast<ocAlignableImage*>(image))
            alignable->m_ExposureRatio = -1.0;
    }
    // Computed before the views are told, so that they redraw with the new background. The null
    // sender means that no view is left out of the update.
    doc->ComputeBackground();
    doc->UpdateAllViews(nullptr, nullptr);
    return true;
}
