/*
 * Builds the wizard page on which images are imported, turned, ordered and chosen as panorama
 * sources. One set of controls is made first and then arranged for the current layout. Button
 * clicks run through the event table to handlers that call the frame directly, while update
 * handlers enable the same buttons from the state of the frame and the document. Two radio pairs
 * are tied by validators to members that start from the profile, and a click writes the preference
 * back at once, without waiting for Next.
 */
#include "wizard/ocWizImport.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "views/ocThumbWindow.h"
#include "wizard/ocWizard.h"

#include "dialogs/ocNamedBitmap.h"
#include "dialogs/ocRadioValidator.h"
#include "document/ocPanoramaDoc.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

wxIMPLEMENT_CLASS(ocWizImport, ocWiz);

namespace
{
// Only the pictures of the rotate and reverse rows have ids here, because their buttons carry the
// frame's own command ids. The ids must stay distinct within the page, since both the event table
// and FindWindow go by them.
enum
{
    ShowTipsId = 12353,
    DontShowTipsId = 12354,
    ImportId = 12355,
    InsertId = 12356,
    RemoveId = 12357,
    WizardId = 12358,
    ClassicId = 12359,
    ImportBitmapId = 12360,
    TipText1Id = 12361,
    RotateRightBitmapId = 12362,
    Rotate180BitmapId = 12363,
    InsertBitmapId = 12364,
    RotateLeftBitmapId = 12365,
    ReverseBitmapId = 12366,
    RemoveBitmapId = 12367,
    TipText2Id = 12368,
    TipText3Id = 12369,
    TipText4Id = 12370,
};
}  // namespace

// The rotate and reverse buttons use frame command ids but are caught here first. Their handlers
// do not call Skip, so the click ends at the page instead of travelling up to the frame.
wxBEGIN_EVENT_TABLE(ocWizImport, ocWiz)
    EVT_UPDATE_UI(ocWiz::ImportPage, ocWiz::OnWizUpdate)
    EVT_RADIOBUTTON(ShowTipsId, ocWizImport::OnShowTips)
    EVT_RADIOBUTTON(DontShowTipsId, ocWizImport::OnDontShowTips)
    EVT_BUTTON(ImportId, ocWizImport::OnImport)
    EVT_UPDATE_UI(ImportId, ocWizImport::OnImportUpdate)
    EVT_BUTTON(ocID_ROTATE_RIGHT_90, ocWizImport::OnRotateright90)
    EVT_UPDATE_UI(ocID_ROTATE_RIGHT_90, ocWizImport::OnImportUpdate)
    EVT_BUTTON(ocID_ROTATE_LEFT_90, ocWizImport::OnRotateleft90)
    EVT_UPDATE_UI(ocID_ROTATE_LEFT_90, ocWizImport::OnImportUpdate)
    EVT_BUTTON(ocID_ROTATE_180, ocWizImport::OnRotate180)
    EVT_UPDATE_UI(ocID_ROTATE_180, ocWizImport::OnImportUpdate)
    EVT_BUTTON(ocID_REVERSE_SELECTED, ocWizImport::OnReverse)
    EVT_UPDATE_UI(ocID_REVERSE_SELECTED, ocWizImport::OnImportUpdate)
    EVT_BUTTON(InsertId, ocWizImport::OnInsert)
    EVT_UPDATE_UI(InsertId, ocWizImport::OnInsertUpdate)
    EVT_BUTTON(RemoveId, ocWizImport::OnRemove)
    EVT_UPDATE_UI(RemoveId, ocWizImport::OnRemoveUpdate)
    EVT_RADIOBUTTON(WizardId, ocWizImport::OnWizard)
    EVT_RADIOBUTTON(ClassicId, ocWizImport::OnClassic)
wxEND_EVENT_TABLE()

ocWizImport::ocWizImport(ocFrame* frame, ocWizard* wizard)
    : ocWiz(frame, wizard),
      m_ImportBitmap(nullptr),
      m_TipText1(nullptr),
      m_TipText2(nullptr),
      m_TipText3(nullptr),
      m_TipText4(nullptr)
{
    m_TipKey = wxS("Instructions for Import your images");
    // The members are radio positions and run opposite to the stored booleans: true becomes 0, the
    // first button of the pair, and false becomes 1. With nothing stored, both start at 0.
    m_InterfaceChoice = GetProfileBool("use wizard", true) ? 0 : 1;
    m_QuickTipChoice = GetProfileBool("show tips", true) ? 0 : 1;
    Create(wizard, ImportPage);
}

// The windows become children of the page, but the returned sizer has no owner until the caller
// adds it to another sizer. The button has proportion 1 and takes the width that the picture
// leaves.
wxSizer* ocWizImport::CommandRow(int pictureId, const wxString& picture, int buttonId, const wxString& label)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, pictureId, GetBitmapResource(picture)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(this, buttonId, label), 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return row;
}

wxSizer* ocWizImport::QuickTipChoices()
{
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    // wxRB_GROUP opens a new group, and the next radio button created joins it, so no other radio
    // button may be created between these two. The validator sits on the first button only and
    // writes to the member through its address.
    wxRadioButton* show = new wxRadioButton(this, ShowTipsId, _("Automatically show quick tips"), wxDefaultPosition,
                                            wxDefaultSize, wxRB_GROUP);
    show->SetValidator(ocRadioValidator(&m_QuickTipChoice, 0, true));
    column->Add(show, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    column->Add(new wxRadioButton(this, DontShowTipsId, _("Do not automatically show quick tips")), 0, wxALL, 5);
    return column;
}

// Each layout calls this once. A second call on the same page would create another pair with the
// same ids, bound to the same member.
wxSizer* ocWizImport::InterfaceChoices()
{
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    wxRadioButton* wizard = new wxRadioButton(this, WizardId, _("Next time use the Wizard interface"),
                                              wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    wizard->SetValidator(ocRadioValidator(&m_InterfaceChoice, 0, true));
    column->Add(wizard, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    column->Add(new wxRadioButton(this, ClassicId, _("Next time use the Classic interface")), 0, wxALL, 5);
    return column;
}

void ocWizImport::CreateControls()
{
    // DestroyChildren deletes the windows these members point to, so they are cleared first. In
    // layouts that create only the first tip, the other three stay null.
    m_ImportBitmap = nullptr;
    m_TipText1 = m_TipText2 = m_TipText3 = m_TipText4 = nullptr;
    DestroyChildren();

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    // The true argument deletes the sizer of the previous layout, so the page can be rebuilt any
    // number of times.
    SetSizer(top, true);
    // The commands are created in one fixed order before the layout is chosen, and tab order
    // follows creation order. In the horizontal layout this leads row by row through the two
    // command columns: right and left, 180 and reverse, insert and remove.
    wxWindow* title = MakeTitle(_("Import your images"));
    wxSizer* import = CommandRow(ImportBitmapId, "toolbar_bitmaps/import_images.xpm", ImportId, _("Import..."));
    // CommandRow returns only the sizer, so the picture is fetched by its id. This works at once
    // because the bitmap is already a child of the page.
    m_ImportBitmap = static_cast<wxStaticBitmap*>(FindWindow(ImportBitmapId));
    wxSizer* right90 =
        CommandRow(RotateRightBitmapId, "toolbar_bitmaps/rotate_right_90.xpm", ocID_ROTATE_RIGHT_90, _("Rotate &right 90"));
    wxSizer* left90 =
        CommandRow(RotateLeftBitmapId, "toolbar_bitmaps/rotate_left_90.xpm", ocID_ROTATE_LEFT_90, _("Rotate &left 90"));
    wxSizer* half = CommandRow(Rotate180BitmapId, "toolbar_bitmaps/rotate_180.xpm", ocID_ROTATE_180, _("Rotate &180"));
    wxSizer* reverse =
        CommandRow(ReverseBitmapId, "toolbar_bitmaps/reverse.xpm", ocID_REVERSE_SELECTED, _("Reverse order"));
    wxSizer* insert = CommandRow(InsertBitmapId, "toolbar_bitmaps/image_insert.xpm", InsertId, _("Insert images"));
    wxSizer* remove = CommandRow(RemoveBitmapId, "toolbar_bitmaps/image_remove.xpm", RemoveId, _("Remove images"));
    m_TipText1 = NewTipText(TipText1Id);

    // Every case has to place the title, all seven command rows and m_TipText1. A row left out
    // would leave its windows without a position and its sizer without an owner.
    switch (m_Layout)
    {
    case WizardLayoutHorizontal:
    {
        top->Add(title, 0, wxALL, 5);
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 0, wxEXPAND);
        // Three columns of equal proportion: import with its orientation tip, then two columns of
        // three commands whose rows line up as pairs.
        wxBoxSizer* first = new wxBoxSizer(wxVERTICAL);
        row->Add(first, 3, wxEXPAND | wxRIGHT, 5);
        first->Add(import, 0, wxEXPAND);
        first->Add(m_TipText1, 0, wxEXPAND | wxALL, 5);
        wxBoxSizer* second = new wxBoxSizer(wxVERTICAL);
        row->Add(second, 3, wxEXPAND | wxRIGHT, 5);
        for (wxSizer* command : {right90, half, insert})
            second->Add(command, 0, wxEXPAND);
        wxBoxSizer* third = new wxBoxSizer(wxVERTICAL);
        row->Add(third, 3, wxEXPAND | wxRIGHT, 5);
        for (wxSizer* command : {left90, reverse, remove})
            third->Add(command, 0, wxEXPAND);
        top->Add(new wxStaticLine(this, wxID_STATIC), 0, wxEXPAND | wxALL, 5);
        wxBoxSizer* choices = new wxBoxSizer(wxHORIZONTAL);
        top->Add(choices, 0, wxEXPAND | wxALL, 5);
        wxBoxSizer* tips = new wxBoxSizer(wxHORIZONTAL);
        choices->Add(tips, 1, wxALIGN_CENTER_VERTICAL);
        tips->Add(NewPicture("miscellaneous_bitmaps/tip.xpm"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        tips->Add(QuickTipChoices(), 0, wxALIGN_CENTER_VERTICAL);
        choices->Add(InterfaceChoices(), 1, wxALIGN_CENTER_VERTICAL);
        break;
    }
    case WizardLayoutVertical:
    {
        top->Add(title, 0, wxALL, 5);
        wxBoxSizer* importRow = new wxBoxSizer(wxHORIZONTAL);
        top->Add(importRow, 0, wxEXPAND);
        // A fixed spacer of 20 on either side insets the import row; the command list below is
        // inset in the same way.
        importRow->Add(20, 5);
        wxBoxSizer* importColumn = new wxBoxSizer(wxVERTICAL);
        importRow->Add(importColumn, 1, wxEXPAND | wxRIGHT, 5);
        importColumn->Add(import, 0, wxEXPAND);
        importRow->Add(20, 5);
        top->Add(m_TipText1, 0, wxEXPAND | wxALL, 5);
        wxBoxSizer* commandRow = new wxBoxSizer(wxHORIZONTAL);
        top->Add(commandRow, 0, wxEXPAND);
        commandRow->Add(20, 5);
        wxBoxSizer* commands = new wxBoxSizer(wxVERTICAL);
        commandRow->Add(commands, 1, wxALIGN_CENTER_VERTICAL);
        for (wxSizer* command : {right90, left90, half, reverse, insert, remove})
            commands->Add(command, 0, wxEXPAND);
        commandRow->Add(20, 5);
        wxBoxSizer* tips = new wxBoxSizer(wxHORIZONTAL);
        top->Add(tips);
        tips->Add(NewPicture("miscellaneous_bitmaps/tip.xpm"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        tips->Add(QuickTipChoices(), 0, wxALIGN_CENTER_VERTICAL);
        top->Add(new wxStaticLine(this, wxID_STATIC), 0, wxEXPAND | wxALL, 5);
        top->Add(InterfaceChoices());
        break;
    }
    // The only layout with the large picture and tips 2 to 4. It leaves out the quick tip radio
    // buttons, so no control here changes m_QuickTipChoice. The upper part is split 3:2 in favour
    // of the import column, the lower part 2:3 in favour of the tips.
    default:
    {
        wxBoxSizer* titleRow = new wxBoxSizer(wxHORIZONTAL);
        top->Add(titleRow, 0, wxEXPAND);
        titleRow->Add(title, 1, wxALL, 5);
        wxBoxSizer* upper = new wxBoxSizer(wxHORIZONTAL);
        top->Add(upper, 0, wxEXPAND);
        upper->Add(40, 5);
        wxBoxSizer* importColumn = new wxBoxSizer(wxVERTICAL);
        upper->Add(importColumn, 3, wxEXPAND | wxRIGHT, 5);
        wxBoxSizer* importRow = new wxBoxSizer(wxHORIZONTAL);
        importColumn->Add(importRow);
        importRow->Add(import, 2, wxALIGN_CENTER_VERTICAL);
        importRow->Add(5, 5, 1);
        importColumn->Add(m_TipText1, 0, wxEXPAND | wxALL, 5);
        wxBoxSizer* pictureColumn = new wxBoxSizer(wxVERTICAL);
        upper->Add(pictureColumn, 2, wxLEFT, 5);
        pictureColumn->Add(NewPicture("wizard_bitmaps/wiz_import.xpm"), 0, wxALIGN_RIGHT | wxALL, 5);

        wxBoxSizer* lower = new wxBoxSizer(wxHORIZONTAL);
        top->Add(lower, 0, wxEXPAND);
        lower->Add(40, 5);
        wxBoxSizer* commands = new wxBoxSizer(wxVERTICAL);
        lower->Add(commands, 2, wxEXPAND | wxRIGHT, 5);
        for (wxSizer* command : {right90, left90, half, reverse, insert, remove})
            commands->Add(command, 0, wxEXPAND);
        wxBoxSizer* tipColumn = new wxBoxSizer(wxVERTICAL);
        lower->Add(tipColumn, 3, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
        m_TipText2 = NewTipText(TipText2Id);
        m_TipText3 = NewTipText(TipText3Id);
        m_TipText4 = NewTipText(TipText4Id);
        for (wxStaticText* tip : {m_TipText2, m_TipText3, m_TipText4})
        {
            wxBoxSizer* tipRow = new wxBoxSizer(wxHORIZONTAL);
            // The border of 5 applies only to sides named in the flags, so the last tip gets no
            // gap below it.
            tipColumn->Add(tipRow, 0, tip == m_TipText4 ? wxEXPAND : wxEXPAND | wxBOTTOM, 5);
            tipRow->Add(NewPicture("miscellaneous_bitmaps/tip.xpm"), 0, wxLEFT | wxTOP | wxBOTTOM, 5);
            tipRow->Add(tip, 1, wxALL, 5);
        }
        tipColumn->Add(5, 5, 1, wxALIGN_CENTER_HORIZONTAL);
        top->Add(new wxStaticLine(this, wxID_STATIC), 0, wxEXPAND | wxALL, 5);
        wxBoxSizer* choices = new wxBoxSizer(wxHORIZONTAL);
        top->Add(choices, 0, wxEXPAND | wxALL, 5);
        choices->Add(5, 5, 1);
        choices->Add(InterfaceChoices(), 1, wxALIGN_CENTER_VERTICAL);
        break;
    }
    }
    // Called last, when the sizer tree is complete and the tip pointers that InlineTips returns
    // are set.
    ocWiz::CreateControls();
}

bool ocWizImport::IsFirstPage()
{
    return true;
}

// A panorama needs at least two images to join, so an empty document or a single image leaves the
// page incomplete.
bool ocWizImport::IsPageComplete()
{
    return GetImageCount() >= 2;
}

int ocWizImport::OnWizardNext()
{
    // If a validator refuses, the base is not called and -1 is returned. Otherwise both radio
    // members are current before the base runs.
    if (!Validate() || !TransferDataFromWindow())
        return -1;
    return ocWiz::OnWizardNext();
}

// The order matters: the texts follow the order of the controls in InlineTips, and the first one
// is the orientation text that Tip() takes out of the quick tip.
wxArrayString ocWizImport::TipTexts()
{
    wxArrayString texts;
    texts.Add(_("Make certain that your images are correctly oriented and in order from left to right in the main "
                "window."));
    texts.Add(_("To move individual images to their correct positions, click and drag them in the main window."));
    texts.Add(_("To delete images, select them in the main window and type the DELETE key."));
    texts.Add(_("Use the Help button at the bottom of each Wizard dialog to view the help for the current Wizard "
                "step."));
    return texts;
}

// Entries are null for tips that the current layout did not create, so whoever walks this list
// must test each one.
std::vector<wxWindow*> ocWizImport::InlineTips()
{
    return {m_TipText1, m_TipText2, m_TipText3, m_TipText4};
}

void ocWizImport::UpdateTips()
{
    ocWiz::UpdateTips();
    ocWiz::InitDialog();
}

// Works on the list that the base call leaves in m_Tips, so that call must come first, and it must
// leave at least two entries for RemoveAt(1). The caller receives a pointer to the member, not a
// copy, so a later call changes what it sees.
ArrayOfTipItem* ocWizImport::Tip()
{
    ocWiz::Tip();
    // The quick tip leaves out the orientation text, which stays beside the import buttons, and
    // ends with the light bulb.
    m_Tips.RemoveAt(1);
    m_Tips.Add(TipItem(ocWizard::GetBitmapResource("button_bitmaps/tip_button.xpm"),
                       _("Use the light bulb button at any time to show the quick tip for the current Wizard step."),
                       0));
    return &m_Tips;
}

// Does nothing before the controls exist. The short name passed here takes the same branch in
// GetBitmapResource as the toolbar path used by CommandRow.
void ocWizImport::UpdateImportRotation()
{
    if (m_ImportBitmap)
        m_ImportBitmap->SetBitmap(GetBitmapResource("import_images"));
}

wxBitmap ocWizImport::GetBitmapResource(const wxString& name)
{
    if (name == wxS("toolbar_bitmaps/import_images.xpm") || name == wxS("import_images"))
    {
        // Indexed by quarter turns to the right, the same count the rotate handlers pass to the
        // frame: 1 is right 90, 2 is 180 and 3 is left 90. A rotation outside 0 to 3, such as 5,
        // selects the unrotated picture.
        static const wchar_t* const byRotation[] = {L"import_images", L"import_right_90", L"import_180",
                                                    L"import_left_90"};
        const int rotation = m_Frame ? m_Frame->m_ImportRotation : 0;
        const ocBitmap picture = ocWiz::GetBitmapResource(byRotation[rotation >= 0 && rotation <= 3 ? rotation : 0]);
        if (picture.IsOk())
            return picture;
    }
    // Reached for every other name, and also for the import picture when the rotated bitmap could
    // not be loaded.
    return PagePicture(name);
}

// ---- handlers ----

void ocWizImport::OnShowTips(wxCommandEvent&)
{
    // Order matters: the member, the preference, the wizard's m_TipsShown and the silenced
    // messages are all brought up to date before PopupTip runs, so this page's tip is shown from
    // the reset state.
    TransferDataFromWindow();
    WriteProfileBool("show tips", true);
    if (m_Wizard)
        m_Wizard->m_TipsShown.clear();
    // Every silenced message comes back, the quick tips among them.
    if (wxConfigBase* config = wxConfigBase::Get())
        config->DeleteGroup(wxS("/Settings/Tips"));
    PopupTip(Tip());
}

// Changes the preference only; m_TipsShown and the silenced messages stay as they are.
void ocWizImport::OnDontShowTips(wxCommandEvent&)
{
    TransferDataFromWindow();
    WriteProfileBool("show tips", false);
}

// The page's buttons call the frame's commands themselves: the frame's menu items may be disabled
// while their state is stale, and a command sent through them would be dropped.
void ocWizImport::OnImport(wxCommandEvent&)
{
    m_Frame->DoImportImages();
    // An import can change the image count that IsPageComplete tests, so the page is activated
    // again afterwards.
    DoSetActive();
}

// Shared by Import, the three rotations and Reverse, which are therefore always open or closed
// together.
void ocWizImport::OnImportUpdate(wxUpdateUIEvent& event)
{
    // As the frame's own image commands: closed once the wizard built its panorama, or was started
    // on a built one, until it ends.
    event.Enable(!m_Frame || !m_Frame->WizardBlocksImages());
}

void ocWizImport::OnRotateright90(wxCommandEvent&)
{
    m_Frame->DoRotateSelected(1);
}

// A left turn is passed as three quarter turns to the right: 3 x 90 = 270 degrees.
void ocWizImport::OnRotateleft90(wxCommandEvent&)
{
    m_Frame->DoRotateSelected(3);
}

void ocWizImport::OnRotate180(wxCommandEvent&)
{
    m_Frame->DoRotateSelected(2);
}

void ocWizImport::OnReverse(wxCommandEvent&)
{
    m_Frame->DoReverseSelected();
}

bool ocWizImport::CanInsertOrRemove(InsertRemove what)
{
    ocPanoramaDoc* doc = Document();
    ocThumbWindow* strip = m_Frame ? m_Frame->CommandStrip() : nullptr;
    // Membership only: the selection's order does not matter here.
    const ListOfImages* selection = strip ? strip->SelectedImages() : nullptr;
    // The highlighted images are the panorama's sources. The first of them must be in this strip's
    // own list, otherwise the selection belongs to other images than the sources do. The tests run
    // left to right, so the strip is used only after a selection proved that it exists.
    if (!doc || !selection || selection->IsEmpty() || doc->m_HighlightedImages.IsEmpty() ||
        !strip->GetImageList()->Find(doc->m_HighlightedImages.GetFirst()->GetData()))
        return false;
    bool someHighlighted = false;
    bool someOther = false;
    // The conditional picks which flag is set, so one pass finds out both whether the selection
    // holds a source and whether it holds an image that is not one.
    for (ocImage* image : *selection)
        (doc->m_HighlightedImages.Find(image) ? someHighlighted : someOther) = true;
    // One new image is enough; sources that are also selected do not matter. With sources A and B
    // and a selection of B and C, Insert is allowed because of C.
    if (what == Insert)
        return someOther;
    if (!someHighlighted)
        return false;
    // Looks for a source that would remain. With sources A and B, selecting B leaves A, so Remove
    // is allowed; selecting A and B leaves none, so it is refused.
    for (ocImage* image : doc->m_HighlightedImages)
        if (!selection->Find(image))
            return true;
    return false;
}

void ocWizImport::OnInsert(wxCommandEvent&)
{
    // Tested again on the click, because the button's state dates from the last update event and
    // the selection may have changed since.
    if (CanInsertOrRemove(Insert))
        m_Frame->DoHighlightSelected(true);
}

void ocWizImport::OnInsertUpdate(wxUpdateUIEvent& event)
{
    event.Enable(CanInsertOrRemove(Insert));
}

void ocWizImport::OnRemove(wxCommandEvent&)
{
    if (CanInsertOrRemove(Remove))
        m_Frame->DoHighlightSelected(false);
}

// Update events arrive repeatedly while the program is idle, so CanInsertOrRemove must stay quick
// and free of side effects.
void ocWizImport::OnRemoveUpdate(wxUpdateUIEvent& event)
{
    event.Enable(CanInsertOrRemove(Remove));
}

// Stored on the click itself, so leaving the wizard without finishing does not undo it. The
// constructor reads the same key the next time.
void ocWizImport::OnWizard(wxCommandEvent&)
{
    TransferDataFromWindow();
    WriteProfileBool("use wizard", true);
}

void ocWizImport::OnClassic(wxCommandEvent&)
{
    TransferDataFromWindow();
    WriteProfileBool("use wizard", false);
}
