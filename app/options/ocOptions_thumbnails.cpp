// The "Thumbnails" page: the bounding boxes of imported and computed thumbnails.
#include "options/ocOptionsPages.h"

#include "frame/ocFrame.h"

#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocSettingRanges.h"
#include "services/CoreGlobals.h"
#include "services/ocApp.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{
// Group that Apply writes the four sizes under. Renaming it, or a key in Apply, would leave sizes
// saved earlier unread under their old place.
const wxString kThumbnailsSection = "Settings/Thumbnails";
// The lower bound also seeds the four members in both constructors, so they hold a value within
// the range before InitDialog loads the real ones.
const int kLeast = ocSettingRange::kThumbnailSize.low;
const int kMost = ocSettingRange::kThumbnailSize.high;
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ocThumbnailOptions, ocOptionsPage);

wxBEGIN_EVENT_TABLE(ocThumbnailOptions, ocOptionsPage)
    EVT_TEXT(ID_IMPORTED_WIDTH, ocThumbnailOptions::OnSizeUpdated)
    EVT_TEXT(ID_IMPORTED_HEIGHT, ocThumbnailOptions::OnSizeUpdated)
    EVT_TEXT(ID_COMPUTED_WIDTH, ocThumbnailOptions::OnSizeUpdated)
    EVT_TEXT(ID_COMPUTED_HEIGHT, ocThumbnailOptions::OnSizeUpdated)
    EVT_TEXT_ENTER(ID_IMPORTED_WIDTH, ocThumbnailOptions::OnTransferFromWindow)
    EVT_TEXT_ENTER(ID_IMPORTED_HEIGHT, ocThumbnailOptions::OnTransferFromWindow)
    EVT_TEXT_ENTER(ID_COMPUTED_WIDTH, ocThumbnailOptions::OnTransferFromWindow)
    EVT_TEXT_ENTER(ID_COMPUTED_HEIGHT, ocThumbnailOptions::OnTransferFromWindow)
wxEND_EVENT_TABLE()

ocThumbnailOptions::ocThumbnailOptions()
    : ocOptionsPage(ID), m_ImportedWidth(kLeast), m_ImportedHeight(kLeast), m_ComputedWidth(kLeast),
      m_ComputedHeight(kLeast)
{
}

ocThumbnailOptions::ocThumbnailOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : ocOptionsPage(id), m_ImportedWidth(kLeast), m_ImportedHeight(kLeast), m_ComputedWidth(kLeast),
      m_ComputedHeight(kLeast)
{
    // Called from this constructor's body, after the members are set, so the page is built on
    // initialised values and as an object of this class rather than of its base.
    CreatePage(parent, id, pos, size, style);
}

void ocThumbnailOptions::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    // Builds one titled line with a width and a height field. Each validator holds the address of
    // a page member, so text moves between field and member without further code here. Passing
    // both flags makes kLeast and kMost count together.
    auto row = [&](const wxString& title, int widthId, int* width, int heightId, int* height) {
        top->Add(new wxStaticText(this, wxID_STATIC, title), 0, wxALL, 5);
        wxBoxSizer* fields = new wxBoxSizer(wxHORIZONTAL);
        const long both = ocVALIDATE_MINIMUM | ocVALIDATE_MAXIMUM;
        fields->Add(ocDialogLayout::CreateFieldLabel(this, _("W")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        fields->Add(ocDialogLayout::CreateNumberField(this, widthId, ocNumberValidator(width, both, kLeast, kMost, nullptr)),
                    0, wxALL, 5);
        fields->Add(ocDialogLayout::CreateFieldLabel(this, _("H")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        fields->Add(ocDialogLayout::CreateNumberField(this, heightId, ocNumberValidator(height, both, kLeast, kMost, nullptr)),
                    0, wxALL, 5);
        top->Add(fields, 0, wxLEFT, 10);
    };
    row(_("Imported thumbnail size"), ID_IMPORTED_WIDTH, &m_ImportedWidth, ID_IMPORTED_HEIGHT, &m_ImportedHeight);
    row(_("Computed thumbnail size"), ID_COMPUTED_WIDTH, &m_ComputedWidth, ID_COMPUTED_HEIGHT, &m_ComputedHeight);
    SetSizer(top);
}

// Copies the globals into the members before the base call, because the validators fill the fields
// from the members. In the other order the fields could show the values of an earlier opening.
void ocThumbnailOptions::InitDialog()
{
    m_ImportedWidth = ImportedThumbnailWidth;
    m_ImportedHeight = ImportedThumbnailHeight;
    m_ComputedWidth = ComputedThumbnailWidth;
    m_ComputedHeight = ComputedThumbnailHeight;
    ocOptionsPage::InitDialog();
}

// Checking alone leaves the members as they were; the transfer that follows copies the accepted
// text into them. Apply relies on this, as it reads the members and not the fields.
bool ocThumbnailOptions::Validate()
{
    return ocOptionsPage::Validate() && TransferDataFromWindow();
}

bool ocThumbnailOptions::Apply()
{
    if (!Validate())
        return false;
    // Pairs each global with its new value and its settings key, so that one loop updates the
    // running program and the stored settings alike. Nothing is written until all four fields have
    // passed, so a bad height cannot leave a new width behind.
    const struct
    {
        int* global;
        int value;
        const char* key;
    } sizes[] = {
        {&ImportedThumbnailWidth, m_ImportedWidth, "imported width"},
        {&ImportedThumbnailHeight, m_ImportedHeight, "imported height"},
        {&ComputedThumbnailWidth, m_ComputedWidth, "computed width"},
        {&ComputedThumbnailHeight, m_ComputedHeight, "computed height"},
    };
    for (const auto& s : sizes)
    {
        *s.global = s.value;
        app->WriteProfileInt(kThumbnailsSection, s.key, s.value);
    }
    // The strips take the new bounds now, not at the next start.
    if (ocFrame* frame = MainFrame())
    {
        // Both calls come after the loop, when all four globals already hold their new values.
        frame->SetImportedThumbSize();
        frame->SetComputedThumbSize();
    }
    return true;
}

// wxWidgets sends EVT_TEXT when code sets a field's text as well as when the user types, so this
// can run while the fields are being filled. The field's id goes to FieldEdited, which takes it
// from there.
void ocThumbnailOptions::OnSizeUpdated(wxCommandEvent& event)
{
    FieldEdited(event.GetId());
}
