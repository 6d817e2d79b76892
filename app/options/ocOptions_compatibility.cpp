// The "Compatibility" page: storing projects like earlier versions did (separate files, the V4.4
// format), and, for the dialog's document, brightness falloff corrected in the older way.
#include "options/ocOptionsPages.h"

#include "options/ocOptions.h"

#include "dialogs/ocDialogLayout.h"

#include "align/ocAlignableImage.h"
#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/valgen.h>

namespace
{
// Offers two program-wide storage settings and one setting that belongs to the document the dialog
// was opened for. InitDialog copies them from app, the profile and the document into members, the
// validators carry them between members and checkboxes, and Apply writes them back once Validate
// has passed. The checkbox handlers first read the controls into the members, then explain or
// confirm the change and mark the page modified. Until Apply runs, the document and the settings
// in app keep their old values.
const wxString kCompatibilitySection = "Settings/Compatibility";

// An image whose pixels depend on where falloff is corrected: barrel and falloff both corrected.
bool DependsOnFalloffOrder(ocImage* image)
{
    // An image of another type, or a null pointer, casts to null and counts as unaffected. A
    // barrel amount of either sign counts, but falloff needs a positive amount and size: barrel
    // -3, falloff 20 and size 5 give true, while barrel 0 gives false whatever the falloff.
    ocAlignableImage* alignable = dynamic_cast<ocAlignableImage*>(image);
    return alignable && alignable->m_BarrelAmount != 0 && alignable->m_FalloffAmount > 0 &&
           alignable->m_FalloffSize > 0;
}

// Blocks until the tip is closed. The result of ShowModal is dropped, so however the user closes
// the tip, the caller carries on with the change.
void ShowTip(wxWindow* parent, const wxString& tipId, const wxString& text)
{
    ocTip tip(text, tipId, parent, ocCompatibilityOptions::ID, wxOK, wxID_CANCEL);
    tip.ShowModal();
}
}  // namespace

// Run-time creation uses the default constructor, which does not call CreatePage, so m_DocumentBox
// is still null on such an object until its controls are created.
wxIMPLEMENT_DYNAMIC_CLASS(ocCompatibilityOptions, ocOptionsPage);

// Only the falloff checkbox has an update handler, because it alone depends on a document being
// there.
wxBEGIN_EVENT_TABLE(ocCompatibilityOptions, ocOptionsPage)
    EVT_CHECKBOX(ID_NO_FOLDERS, ocCompatibilityOptions::OnChangeV4NoFolderProject)
    EVT_CHECKBOX(ID_V4_FORMAT, ocCompatibilityOptions::OnChangeV4Format)
    EVT_CHECKBOX(ID_FALLOFF, ocCompatibilityOptions::OnFalloffAfterBarrel)
    EVT_UPDATE_UI(ID_FALLOFF, ocCompatibilityOptions::OnFalloffAfterBarrelUpdate)
wxEND_EVENT_TABLE()

ocCompatibilityOptions::ocCompatibilityOptions()
    : ocOptionsPage(ID), m_Delete(false), m_Mdi(false), m_NoFolderProjects(false), m_V4Format(false),
      m_FalloffAfterBarrel(false), m_DocumentBox(nullptr)
{
}

// The members get their defaults before CreatePage runs, so whatever it calls finds false flags
// and a null box. The call stands in this body because virtual calls made during the base
// constructor would not reach this class's overrides.
ocCompatibilityOptions::ocCompatibilityOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                                               long style)
    : ocOptionsPage(id), m_Delete(false), m_Mdi(false), m_NoFolderProjects(false), m_V4Format(false),
      m_FalloffAfterBarrel(false), m_DocumentBox(nullptr)
{
    CreatePage(parent, id, pos, size, style);
}

// Asks the dialog again at each call instead of keeping a pointer. Null means either no options
// dialog or a dialog without a document, and callers have to test for it.
ocPanoramaDoc* ocCompatibilityOptions::Document() const
{
    ocOptions* options = GetOptions();
    return options ? options->m_Doc : nullptr;
}

// Needs m_DocumentBox, so CreateControls calls it last. InitDialog calls it again to pick up the
// document's present name: one named Harbor gives "Options for Harbor".
void ocCompatibilityOptions::LabelDocumentBox()
{
    wxString label = _("Document options");
    if (ocPanoramaDoc* doc = Document())
    {
        wxString name;
        doc->GetPrintableName(name);
        label = Cor_String(_("Options for %1"), name);
    }
    m_DocumentBox->GetStaticBox()->SetLabel(label);
}

void ocCompatibilityOptions::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* general = new wxStaticBoxSizer(wxVERTICAL, this, _("General options"));
    // Created without a label because the wrapping below takes the finished checkbox and its
    // character width. At 7 pixels a character the limit is 50 * 7 = 350 pixels.
    wxCheckBox* separate = new wxCheckBox(this, ID_NO_FOLDERS, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                          wxGenericValidator(&m_NoFolderProjects));
    // The long label keeps the page, and the dialog, narrow enough for a small screen.
    separate->SetLabel(ocDialogLayout::WrappedLabel(
        separate,
        _("Store project files and image files separately like V4.x and earlier, not in project folders (packages on "
          "Mac)"),
        50 * separate->GetCharWidth()));
    general->Add(separate, 0, wxALL, 5);
    general->Add(new wxCheckBox(this, ID_V4_FORMAT, _("Store project files in V4.4 format"), wxDefaultPosition,
                                wxDefaultSize, 0, wxGenericValidator(&m_V4Format)),
                 0, wxALL, 5);
    top->Add(general, 0, wxEXPAND | wxALL, 5);
    top->AddSpacer(5);
    m_DocumentBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Document options"));
    m_DocumentBox->Add(new wxCheckBox(this, ID_FALLOFF, _("Correct brightness falloff like V3.x"), wxDefaultPosition,
                                      wxDefaultSize, 0, wxGenericValidator(&m_FalloffAfterBarrel)),
                       0, wxALL, 5);
    top->Add(m_DocumentBox, 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    LabelDocumentBox();
}

void ocCompatibilityOptions::InitDialog()
{
    // m_Delete and m_Mdi have no checkbox on this page. They are loaded so that Apply writes back
    // the values it found.
    m_Delete = app->m_v2Delete;
    m_NoFolderProjects = app->m_v4NoFolderProjects;
    m_V4Format = app->m_v4ProjectFormat;
    m_Mdi = app->GetProfileBool(kCompatibilitySection, "v2_mdi", false);
    LabelDocumentBox();
    ocPanoramaDoc* doc = Document();
    // Without a document the flag is false, which leaves the disabled checkbox unticked.
    m_FalloffAfterBarrel = doc && doc->m_FalloffAfterBarrel;
    ocOptionsPage::InitDialog();
}

bool ocCompatibilityOptions::Validate()
{
    // The controls are read only if the base check passes. On success the members match what the
    // user sees, which Apply relies on.
    return ocOptionsPage::Validate() && TransferDataFromWindow();
}

bool ocCompatibilityOptions::Apply()
{
    if (!Validate())
        return false;
    // Three of the settings go both to app, for the running program, and to the profile, for later
    // runs. v2_mdi goes to the profile alone.
    app->m_v2Delete = m_Delete;
    app->WriteProfileBool(kCompatibilitySection, "v2_delete", m_Delete);
    app->m_v4NoFolderProjects = m_NoFolderProjects;
    app->WriteProfileBool(kCompatibilitySection, "v4_no_folder_projects", m_NoFolderProjects);
    app->m_v4ProjectFormat = m_V4Format;
    app->WriteProfileBool(kCompatibilitySection, "v4_project_format", m_V4Format);
    app->WriteProfileBool(kCompatibilitySection, "v2_mdi", m_Mdi);

    ocPanoramaDoc* doc = Document();
    // Comparing first keeps an unrelated change on the page from invalidating images.
    if (doc && doc->m_FalloffAfterBarrel != m_FalloffAfterBarrel)
    {
        // The flag changes before the images are invalidated, so that a recalculation set off by
        // the loop already finds the new order.
        doc->m_FalloffAfterBarrel = m_FalloffAfterBarrel;
        for (ocImage* image : doc->m_AllImages)
            if (DependsOnFalloffOrder(image))
            {
                image->Invalidate();
                doc->UpdateAllViews(nullptr, nullptr);
            }
    }
    return true;
}

// Runs for ticking and unticking alike. If the controls can't be read, there is no tip and the
// page isn't marked modified.
void ocCompatibilityOptions::OnChangeV4NoFolderProject(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    ShowTip(this, "no project folders",
            _("Project files and image files are normally stored inside project folders (packages on Mac).  This "
              "option causes them to be stored as separate files without project folders.") +
                "\n\n" +
                _("This option is significant only when you first save a project.  It has no effect on projects that "
                  "are already saved."));
    SetModified(true);
}

void ocCompatibilityOptions::OnChangeV4Format(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    // wxGetTranslation returns its argument when the catalog has no entry, so getting "~bullet"
    // back means no translation, and the Unicode bullet U+2022 stands in.
    wxString bullet = wxGetTranslation("~bullet");
    if (bullet == "~bullet")
        bullet = wxString(wxUniChar(0x2022));
    const wxString prefix = "    " + bullet + "  ";
    wxString text = _("This option is used to create project files that can be read by V4.4, V4.5, etc.  Not all "
                      "features of The Oculith V5 can be represented in this format.  Some attributes of your project "
                      "may be changed if you select this option.") +
                    "\n\n" +
                    _("This option is significant every time you save a project.  It can be used to change the format "
                      "of projects that are already saved, including ones that are stored in project folders "
                      "(packages on Mac).");
    // The member is current because the transfer above has just read the checkbox. The list of
    // differences is added only when the option was switched on.
    if (m_V4Format)
    {
        text += "\n\n" +
                _("At the current time, V5 format is very similar to V4.4 format.  The following attributes are "
                  "different between V4.4 and V5:") +
                "\n\n" + prefix + _("Page setup values may reset to defaults") + "\n" + prefix +
                _("Color management is not implemented in V4.4") + "\n" + prefix +
                _("Project properties options for imported image files are simpler in V4.4") + "\n\n" +
                _("This option is provided to ease the transition from V4 to V5.  It may be removed from future "
                  "releases of V5 if the differences between V4.4 and V5 project files become too large.");
    }
    // The text differs between on and off, so each state has its own tip id.
    ShowTip(this, m_V4Format ? "V4 format on" : "V4 format off", text);
    SetModified(true);
}

void ocCompatibilityOptions::OnFalloffAfterBarrel(wxCommandEvent&)
{
    ocPanoramaDoc* doc = Document();
    if (!TransferDataFromWindow() || !doc)
        return;
    bool cancelled = false;
    // The comparison is with the document's value, not the previous click. Ticking the box and
    // unticking it again before Apply ends at the document's value and asks nothing the second
    // time.
    if (m_FalloffAfterBarrel != doc->m_FalloffAfterBarrel)
    {
        // The count only picks the wording, while affected decides whether to ask at all. With one
        // panorama and three affected images the question speaks of a single stitched image.
        int panoramas = 0;
        bool affected = false;
        for (ocImage* image : doc->m_AllImages)
        {
            panoramas += dynamic_cast<ocPanoramaImage*>(image) != nullptr;
            // The loop goes on after the first affected image because the count needs the whole
            // list.
            affected |= DependsOnFalloffOrder(image);
        }
        if (affected)
        {
            const wxString question =
                panoramas < 2 ? _("Changing this option will cause the stitched image to be recalculated.")
                              : _("Changing this option will cause one or more stitched images to be recalculated.");
            if (app->MessageBox(Cor_Message(question), wxOK | wxCANCEL, 0) == wxID_CANCEL)
            {
                // The two values differ in this branch, so flipping the member restores the
                // document's: document false, member true, back to false.
                m_FalloffAfterBarrel = !m_FalloffAfterBarrel;
                cancelled = true;
            }
        }
    }
    // After a cancel the checkbox still shows the user's click, and this puts the restored value
    // back into it.
    TransferDataToWindow(true);
    // A cancelled change adds no modified mark, but it doesn't clear one left by another option
    // either.
    if (!cancelled)
        SetModified(true);
}

void ocCompatibilityOptions::OnFalloffAfterBarrelUpdate(wxUpdateUIEvent& event)
{
    event.Enable(Document() != nullptr);
}
