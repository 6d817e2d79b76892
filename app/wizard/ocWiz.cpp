/*
 * Carries what the wizard's pages share: the step caption, moving data between page and document,
 * stepping on and back, choosing which images the frame shows, and the page's quick tip. Create
 * builds a page hidden; OnSetActive then fills it and sets up the frame's views, and the first
 * paint after that posts the request for the tip. From there one timer drives TryPopupTip until
 * the tip has been shown or is not wanted. The pages share the step number and the computed images
 * in the frame, the settings in the document, and the wizard's record of tips already shown.
 */
#include "wizard/ocWiz.h"

#include "frame/ocFrame.h"
#include "startup/ocApplication.h"
#include "dialogs/ocScrollRoom.h"
#include "views/ocThumbWindow.h"
#include "wizard/ocWizImport.h"
#include "wizard/ocWizMethod.h"
#include "wizard/ocQuickTip.h"
#include "wizard/ocWizard.h"

#include "dialogs/ocDialogLayout.h"
#include "document/ocSettingRanges.h"
#include "dialogs/ocLocalizedDialog.h"

#include "dialogs/ocNamedBitmap.h"
#include "document/ocPanoramaDoc.h"
#include "align/ocAlignImage.h"
#include "align/ocAlignableImage.h"
#include "decorations/ocSeam.h"
#include "views/ocFieldBox.h"
#include "views/ocPanoramaWindow.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Format.h"
#include "services/Cor_Trace.h"
#include "services/ocApp.h"
#include "services/ocEvent.h"

#include <wx/anybutton.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

wxIMPLEMENT_CLASS(ocWiz, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(ocWiz, wxScrolledWindow)
    EVT_PAINT(ocWiz::OnPaint)
    EVT_OC(ocEVT_OC_POPUPTIP, ocWiz::OnPopupTip)
    EVT_TIMER(ocWiz::TipTimerId, ocWiz::OnPopupTipTimer)
wxEND_EVENT_TABLE()

namespace
{
// The settings group that the profile methods below read and write for every page.
const wchar_t* const Section = L"Wizard";
const int kScrollStep = 10;
// How often a quick tip that waits for the user to pause, or comes up, looks again.
const int kTipStepMilliseconds = 100;
}  // namespace

ocWiz::ocWiz(ocFrame* frame, ocWizard* wizard)
    : m_StepFormat(wxS("%1!d!/%3!d! - %2")),
      m_Frame(frame),
      m_Wizard(wizard),
      m_Layout(WizardLayoutFloating),
      m_Initialized(false),
      m_ShowSourceImages(true),
      m_HideComputedThumbnails(false),
      m_ShowComputedThumbnails(false),
      m_FirstPaint(false)
{
    // The id ties the timer to the EVT_TIMER entry of the event table, so its ticks arrive in
    // OnPopupTipTimer.
    m_Timer.SetOwner(this, TipTimerId);
}

ocWiz::~ocWiz()
{
    // Stopped first, so that no tick asks for a tip while the page is being taken apart.
    m_Timer.Stop();
    // The tip goes before the page's children, among which its dialog is.
    m_QuickTip.reset();
}

bool ocWiz::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
{
    const bool created =
        wxScrolledWindow::Create(parent, id, pos, size, style | wxTAB_TRAVERSAL | wxVSCROLL | wxHSCROLL, wxPanelNameStr);
    // A page taller than the room the wizard has on a small screen scrolls; so does one the
    // wizard across a narrow window cannot give its width.
    SetScrollRate(kScrollStep, kScrollStep);
    ocKeepScrollBarsInRoom(this);
    // The page is built out of sight, and is hidden even when creation failed.
    Hide();
    if (!created)
        return false;
    // Called from the page's own constructor, so the page's CreateControls builds its controls.
    CreateControls();
    // The CreateControls of this class makes no sizer, so a page that adds none is left at its
    // given size.
    if (GetSizer())
        ocDialogLayout::FitToSizer(this);
    Centre(wxBOTH);
    return true;
}

// Null without a frame, and also when the frame has no document; callers test the result before
// use.
ocPanoramaDoc* ocWiz::Document() const
{
    return m_Frame ? m_Frame->m_Doc : nullptr;
}

// ---- step caption and layout ----

int ocWiz::StepTotal() const
{
    // Methods 1 and 2 take nine steps, every other method seven. Before there is a method page the
    // method counts as 0, which gives seven.
    const int method = m_Frame && m_Frame->m_WizMethod ? m_Frame->m_WizMethod->m_Method : 0;
    return method == 1 || method == 2 ? 9 : 7;
}

wxString ocWiz::StepCaption() const
{
    // The arguments are numbered in the format, so a translation may reorder them. Step 3 of 7
    // with the title "Crop" reads "3/7 - Crop".
    return Cor_String(wxGetTranslation(m_StepFormat), m_Frame ? m_Frame->m_WizardStep : 0, m_Title, StepTotal());
}

// Runs when the page is created and again on a change of layout. The title control must hold the
// bare title at this point, because its label is taken over as m_Title and the step numbers are
// then put in front of it.
void ocWiz::CreateControls()
{
    wxWindow* title = FindWindow(TitleId);
    if (title)
        m_Title = title->GetLabel();
    // Without a frame or a method page the title keeps its bare text.
    if (!m_Frame || !m_Frame->m_WizMethod)
        return;
    SetLabel(Cor_String(_("Stitching Wizard -- %1"), m_Title));
    if (title)
        ShowCaption(title, StepCaption());
}

void ocWiz::ShowCaption(wxWindow* title, const wxString& caption)
{
    title->SetLabel(caption);
    // The toolkit measures a hidden page's title before its font is in effect: the title takes
    // the width its own font gives the caption, with room for the slant of the last letter.
    const wxSize text = title->GetTextExtent(caption);
    // Half the text height is added to the width: a caption measuring 200 x 20 gets at least 210.
    title->SetMinSize(wxSize(text.x + text.y / 2, text.y));
    Layout();
}

// The id given here is how CreateControls and DoSetActive find the title again. The font depends
// on m_Layout, so the layout has to be set before the title is made.
wxWindow* ocWiz::MakeTitle(const wxString& label)
{
    wxStaticText* title = new wxStaticText(this, TitleId, label);
    const bool floating = m_Layout == WizardLayoutFloating;
    title->SetFont(wxFont(floating ? 16 : 11, wxFONTFAMILY_SWISS, wxFONTSTYLE_ITALIC,
                          floating ? wxFONTWEIGHT_NORMAL : wxFONTWEIGHT_BOLD, false, wxS("Tahoma")));
    return title;
}

void ocWiz::SetLayout(WizardLayout layout)
{
    if (layout == m_Layout)
        return;
    // Set before the controls are built, since MakeTitle reads it.
    m_Layout = layout;
    CreateControls();
    if (wxSizer* sizer = GetSizer())
    {
        sizer->SetSizeHints(this);
        sizer->Fit(this);
    }
    // The fitted width becomes the least width. The height is left open, so the page can be made
    // lower and scroll.
    SetMinSize(wxSize(GetSize().x, -1));
}

// Null, or a control that isn't a static text, is passed over.
void ocWiz::SetWrappedTip(wxWindow* text, const wxString& label)
{
    if (wxStaticText* tip = dynamic_cast<wxStaticText*>(text))
        ocDialogLayout::SetWrappedLabel(tip, label);
}

// ---- data transfer and validation ----

bool ocWiz::TransferDataToWindow()
{
    return TransferDataToWindow(false);
}

bool ocWiz::TransferDataToWindow(bool all)
{
    return ocLocalizedDialog::TransferToChildren(this, all);
}

void ocWiz::InitDialog()
{
    TransferDataToWindow();
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

bool ocWiz::Validate()
{
    // Leaving the page commits what was typed, as Return in each field would.
    return ocDialogLayout::EnterTypedFields(this);
}

// ---- the page protocol ----

bool ocWiz::IsFirstPage()
{
    return false;
}

bool ocWiz::IsPageComplete()
{
    return false;
}

// The caption is worked out anew on each activation, because the step number and the total may
// have changed since the page was built.
void ocWiz::DoSetActive()
{
    if (wxWindow* title = FindWindow(TitleId))
        ShowCaption(title, StepCaption() + " ");
    TransferDataToWindow();
}

wxArrayString ocWiz::TipTexts()
{
    return wxArrayString();
}

std::vector<wxWindow*> ocWiz::InlineTips()
{
    return {};
}

// Spreads the tip texts over the page's inline controls, one each, and the last control takes all
// that remain, set apart by blank lines. With three controls and five texts, the third shows texts
// three to five.
void ocWiz::UpdateTips()
{
    const std::vector<wxWindow*> controls = InlineTips();
    if (controls.empty())
        return;
    const wxArrayString texts = TipTexts();
    // Relies on the check above: with no controls the subtraction would wrap round.
    const size_t last = controls.size() - 1;
    for (size_t i = 0; i < last && i < texts.size(); ++i)
        SetWrappedTip(controls[i], texts[i]);
    wxString rest;
    for (size_t i = last; i < texts.size(); ++i)
        rest += (rest.empty() ? wxString() : wxString(wxS("\n\n"))) + texts[i];
    SetWrappedTip(controls[last], rest);
}

void ocWiz::StoreWizardSettings(ocWizSettings&)
{
}

// The page's own StoreWizardSettings writes into the document's settings, and the document is
// marked as modified whether or not a value changed.
void ocWiz::SaveWizardSettingsForRecovery()
{
    if (ocPanoramaDoc* doc = Document())
    {
        StoreWizardSettings(doc->m_WizSettings);
        doc->Modify(true);
    }
}

// Refills one member list on each call, so the returned pointer shows the latest contents and must
// not be deleted. The key is the first item and the texts follow, the order ocQuickTip expects. A
// page without a key has no tip and returns null.
ArrayOfTipItem* ocWiz::Tip()
{
    if (m_TipKey.empty())
        return nullptr;
    m_Tips.Clear();
    m_Tips.Add(TipItem(m_TipKey, 0));
    for (const wxString& text : TipTexts())
        m_Tips.Add(TipItem(text, 0));
    return &m_Tips;
}

wxString ocWiz::Title()
{
    return wxString();
}

void ocWiz::DecorationChanged(ocDecoration*)
{
}

void ocWiz::DecorationDeleted(ocDecoration*)
{
}

void ocWiz::SelectionChanged()
{
}

void ocWiz::ZoomMaximumAvailable(bool)
{
}

// Returns -1 and leaves the step as it is when a typed value is refused, else 0. The step is
// raised only after the page's data has been taken over, and the settings are saved after that.
int ocWiz::OnWizardNext()
{
    if (!Validate() || !TransferDataFromWindow())
        return -1;
    if (m_Frame)
        ++m_Frame->m_WizardStep;
    SaveWizardSettingsForRecovery();
    return 0;
}

// Going back neither checks nor transfers the fields, so a half-typed value can't hold the user on
// the page.
int ocWiz::OnWizardBack()
{
    if (m_Frame)
        --m_Frame->m_WizardStep;
    SaveWizardSettingsForRecovery();
    return 0;
}

void ocWiz::OnWizardCancel()
{
    if (m_Frame)
        m_Frame->DeleteWizardPreview();
    // Only the page on screen ends the wizard, so a cancel that reaches a hidden page posts no
    // second end.
    if (IsShown())
        OnWizardFinish();
}

void ocWiz::OnWizardFinish()
{
    if (m_Frame)
        m_Frame->ShowComputedThumbnails();
    // The frame takes the wizard down from its queue, after this handler has returned.
    app->PostEventToFrame(ocEvent(ocEVT_OC_WIZARDDONE));
}

void ocWiz::OnSetActive()
{
    // Lets the next OnPaint ask for the tip, once per activation.
    m_FirstPaint = true;
    DoSetActive();
    TransferDataToWindow(true);
    if (ocPanoramaDoc* doc = Document())
    {
        // The document records which page is active, by its id, while the frame's m_WizardStep is
        // the running number shown in the caption.
        doc->m_WizardStep = GetId() + StepCodeOffset;
        // Saving marks the document as modified, which a document without images is spared.
        if (!doc->m_AllImages.IsEmpty())
            SaveWizardSettingsForRecovery();
    }
    if (!m_Frame)
        return;
    // The first flag that is set decides; the later ones are then not looked at.
    if (m_ShowSourceImages)
        ShowSourceImages();
    else if (m_ShowComputedThumbnails)
        m_Frame->ShowComputedThumbnails();
    else if (m_HideComputedThumbnails)
        m_Frame->HideComputedThumbnails();
}

bool ocWiz::ShouldScrollToChildOnFocus(wxWindow* child)
{
    // The control that got the focus when the page opened doesn't scroll the page. Once the focus
    // goes to another child this exception is dropped, and coming back to the first control
    // scrolls as usual.
    if (child == m_OpenedFocus)
        return false;
    m_OpenedFocus = nullptr;
    return ocLayoutScrolledWindow::ShouldScrollToChildOnFocus(child);
}

void ocWiz::OnWizUpdate(wxUpdateUIEvent&)
{
    Enable(true);
}

void ocWiz::DoNextSeam()
{
    StepSeam(1);
}

void ocWiz::DoPrevSeam()
{
    StepSeam(-1);
}

ocFieldBox* ocWiz::PairList() const
{
    return nullptr;
}

void ocWiz::ShowSeam(int)
{
}

void ocWiz::StepSeam(int step)
{
    ocFieldBox* list = PairList();
    const int count = list ? static_cast<int>(list->GetCount()) : 0;
    if (count == 0)
        return;
    // Adding the count keeps the sum from going negative, so the list wraps at both ends: of five
    // pairs, a step back from 0 gives 4 and a step on from 4 gives 0. With nothing selected, -1, a
    // step on gives 0.
    ShowSeam((list->GetSelection() + step + count) % count);
    TransferDataToWindow();
}

void ocWiz::ShowPairRow(ocFieldBox* list, int row, const ocAlignableImage* first, const wxBitmap& check)
{
    // A pair without markers shows an empty field, not a zero.
    list->SetFieldString(row, 0,
                         first->m_DefinedMarkers > 0 ? wxString::Format("%d", first->m_DefinedMarkers) : wxString());
    list->SetFieldBitmap(row, 1, first->m_SimplexSolved ? check : wxNullBitmap);
}

// ---- settings ----

bool ocWiz::GetProfileBool(wxString key, bool def)
{
    return app->GetProfileBool(Section, key, def);
}

int ocWiz::GetProfileInt(wxString key, int def)
{
    return app->GetProfileInt(Section, key, def);
}

double ocWiz::GetProfileFloat(wxString key, double def)
{
    return app->GetProfileFloat(Section, key, def);
}

double ocWiz::GetProfileDecimal(wxString key, double def, const ocDecimalRange& range)
{
    // The range also gets the default, so a stored number is checked before a page sees it.
    return range.Clamp(GetProfileFloat(key, def), def);
}

wxString ocWiz::GetProfileString(wxString key, wxString def)
{
    return app->GetProfileString(Section, key, def);
}

void ocWiz::WriteProfileBool(wxString key, bool value)
{
    app->WriteProfileBool(Section, key, value);
}

void ocWiz::WriteProfileInt(wxString key, int value)
{
    app->WriteProfileInt(Section, key, value);
}

void ocWiz::WriteProfileFloat(wxString key, double value)
{
    app->WriteProfileFloat(Section, key, value);
}

void ocWiz::WriteProfileString(wxString key, wxString value)
{
    app->WriteProfileString(Section, key, value);
}

// ---- quick tips ----

void ocWiz::OnPaint(wxPaintEvent& event)
{
    if (m_FirstPaint)
    {
        m_FirstPaint = false;
        if (m_ShowSourceImages)
            ShowSourceImages();
        // Queued, not called, so the tip is dealt with after this paint has finished.
        GetEventHandler()->AddPendingEvent(ocEvent(ocEVT_OC_POPUPTIP));
    }
    // No paint dc is made here, so the event has to go on to the toolkit's own painting.
    event.Skip();
}

// Starting the timer again replaces a wait still running, so at most one retry is pending.
void ocWiz::RetryTipIn(int milliseconds)
{
    m_Timer.Start(milliseconds, wxTIMER_ONE_SHOT);
}

void ocWiz::OnPopupTip(ocEvent&)
{
    TryPopupTip();
}

void ocWiz::OnPopupTipTimer(wxTimerEvent&)
{
    TryPopupTip();
}

// Both the first request and each timer tick come here, and the order of the tests matters. A page
// out of sight drops its tip, and a tip already up is only followed. After that come the tests for
// images, for a user at rest and for whether the tip is wanted at all. A path that waits starts
// the timer again; a path that gives up doesn't.
void ocWiz::TryPopupTip()
{
    // A tip comes up over its own page only; the page's next activation asks again.
    if (!IsShownOnScreen())
    {
        m_QuickTip.reset();
        return;
    }
    if (m_QuickTip && m_QuickTip->IsUp())
    {
        FollowQuickTip();
        return;
    }
    ocPanoramaDoc* doc = Document();
    // A tip about the images waits until there are images to talk about.
    if (!doc || doc->m_ImportedImages.GetCount() < 2)
    {
        RetryTipIn(1000);
        return;
    }
    // Popping up under a click or among typed keys, the tip would take them from the page.
    if (ocApplication::UserAtWork() || TipMustWait())
    {
        RetryTipIn(kTipStepMilliseconds);
        return;
    }
    const ArrayOfTipItem* tip = Tip();
    if (!TipWanted(tip))
    {
        m_QuickTip.reset();
        return;
    }
    // A tip withdrawn earlier is still held and is used again with its dialog.
    if (!m_QuickTip)
        m_QuickTip = std::make_unique<ocQuickTip>(*tip, this);
    // A tip the user silenced shows nothing here but still counts as up. The next tick finds it
    // Seen, records it as shown and is done with it.
    m_QuickTip->ComeUp();
    RetryTipIn(kTipStepMilliseconds);
}

// Called on each tick while the tip is up. It looks again later, takes the tip down for now, drops
// it for good or turns it modal.
void ocWiz::FollowQuickTip()
{
    switch (m_QuickTip->GetProgress())
    {
    case ocQuickTip::ComingUp:
        RetryTipIn(kTipStepMilliseconds);
        return;
    case ocQuickTip::Interrupted:
        // The user's click or keys went to the page: the tip comes again at the next pause.
        m_QuickTip->Withdraw();
        RetryTipIn(kTipStepMilliseconds);
        return;
    case ocQuickTip::Closed:
        // Closing the tip counts as having seen it, so TipWanted refuses it for as long as this
        // wizard keeps its record.
        m_Wizard->m_TipsShown[m_QuickTip->Key()] = 1;
        m_QuickTip.reset();
        return;
    case ocQuickTip::Seen:
        break;
    }
    // Another window that took the input meanwhile keeps it.
    if (TipMustWait())
    {
        // Withdrawn, the tip no longer counts as up, so the next tick goes through all the tests
        // of TryPopupTip again.
        m_QuickTip->Withdraw();
        RetryTipIn(kTipStepMilliseconds);
        return;
    }
    // ShowModal handles events while it waits, and a timer or paint request among them can reach
    // TryPopupTip, which may reset m_QuickTip. Held in a local, the tip outlives that. It is
    // recorded as shown before it opens, so the same events can't bring it up twice.
    const std::unique_ptr<ocQuickTip> tip = std::move(m_QuickTip);
    m_Wizard->m_TipsShown[tip->Key()] = 1;
    tip->ShowModal();
}

namespace
{
bool FromButton(const wxEvent& event)
{
    return dynamic_cast<wxAnyButton*>(event.GetEventObject()) != nullptr;
}
}  // namespace

// Sees events before the page's handlers do. Under a modal dialog the page's buttons are reported
// as disabled and their clicks end here; other events pass.
bool ocWiz::TryBefore(wxEvent& event)
{
    // A click that reaches a page under a modal dialog would start a second import or save
    // inside the first.
    if (FromButton(event) && ocLocalizedDialog::ModalDialogShown())
    {
        if (event.GetEventType() == wxEVT_UPDATE_UI)
        {
            static_cast<wxUpdateUIEvent&>(event).Enable(false);
            return true;
        }
        if (event.GetEventType() == wxEVT_BUTTON)
            return true;
    }
    return wxScrolledWindow::TryBefore(event);
}

bool ocWiz::Layout()
{
    // Fields shown or tips rewrapped change what the page holds after it was fitted; fitting
    // lays the page out again, which must not fit it once more.
    if (m_LayingOut)
        return wxScrolledWindow::Layout();
    m_LayingOut = true;
    FitInside();
    const bool laidOut = wxScrolledWindow::Layout();
    m_LayingOut = false;
    return laidOut;
}

// The counterpart of TryBefore: a button whose update event nobody answered is enabled. This
// brings back the buttons that were disabled under a modal dialog.
bool ocWiz::TryAfter(wxEvent& event)
{
    if (wxScrolledWindow::TryAfter(event))
        return true;
    if (event.GetEventType() != wxEVT_UPDATE_UI || !FromButton(event))
        return false;
    static_cast<wxUpdateUIEvent&>(event).Enable(true);
    return true;
}

bool ocWiz::TipMustWait()
{
    if (app->Progressing())
    {
        wxLogDebug("Popup tip while progressing");
        return true;
    }
    return ocLocalizedDialog::ModalDialogShown();
}

// Tips are off when the import page's choice is anything but 0 and when the wizard floats.
// Otherwise each key is shown once per wizard. The list is tested for being empty before its first
// item is read.
bool ocWiz::TipWanted(const ArrayOfTipItem* tip)
{
    if (!m_Frame || !m_Wizard || (m_Frame->m_WizImport && m_Frame->m_WizImport->m_QuickTipChoice != 0) ||
        m_Wizard->m_Layout == WizardLayoutFloating)
        return false;
    return tip && !tip->IsEmpty() && m_Wizard->m_TipsShown.find(tip->Item(0).m_text) == m_Wizard->m_TipsShown.end();
}

// Shows a tip modally at once. If it has to wait, the retry goes through TryPopupTip, which asks
// the page for its own Tip() and doesn't remember this argument.
void ocWiz::PopupTip(const ArrayOfTipItem* tip)
{
    if (TipMustWait())
    {
        RetryTipIn(kTipStepMilliseconds);
        return;
    }
    if (!TipWanted(tip))
        return;
    ocQuickTip shown(*tip, this);
    // Recorded first, because events handled during ShowModal may ask for the same tip.
    m_Wizard->m_TipsShown[shown.Key()] = 1;
    shown.ShowModal();
}

// ---- helpers ----

int ocWiz::GetImageCount()
{
    ocPanoramaDoc* doc = Document();
    // Counts the highlighted images, not all images of the document.
    return doc ? static_cast<int>(doc->m_HighlightedImages.GetCount()) : 0;
}

void ocWiz::UncoverImage()
{
    if (!m_Frame || !m_Wizard)
        return;
    wxPaneInfo& pane = m_Frame->m_Manager.GetPane(m_Wizard);
    // Only a floating wizard can be moved off the image by its position; a docked or unmanaged one
    // is left alone.
    if (!pane.window || !(pane.state & wxPaneInfo::PaneFloating))
        return;
    // The edges go in as left, right, top, bottom: a pane at (100, 50) of size 300 x 400 gives
    // 100, 400, 50, 450.
    const ocRect floating(pane.float_pos.x, pane.float_pos.x + pane.float_size.x, pane.float_pos.y,
                          pane.float_pos.y + pane.float_size.y);
    const wxPoint target = app->UncoverImage(floating);
    if (target == pane.float_pos)
        return;
    pane.float_pos = target;
    // The new position takes effect only with the manager's update, and is stored after that.
    m_Frame->m_Manager.Update();
    m_Frame->SaveWizardBarStateToRegistry();
}

// Reduces a resource path to its bare name and looks that up, then the same name with "_24" added:
// "miscellaneous_bitmaps/tip.xpm" is tried as "tip" and then "tip_24". If neither is registered,
// the result is not IsOk().
ocBitmap ocWiz::GetBitmapResource(const wxString& name)
{
    wxString stem = name.AfterLast('/');
    stem = stem.BeforeFirst('.');
    ocBitmap bitmap = ocNamedBitmap::GetByName(stem.wc_str());
    if (bitmap.IsOk())
        return bitmap;
    bitmap = ocNamedBitmap::GetByName((stem + wxS("_24")).wc_str());
    if (bitmap.IsOk())
        return bitmap;
    return ocBitmap(wxNullBitmap);
}

wxBitmap ocWiz::PagePicture(const wxString& name)
{
    const ocBitmap registered = GetBitmapResource(name);
    if (registered.IsOk())
        return registered;
    if (name == wxS("miscellaneous_bitmaps/tip.xpm"))
        return ocTip::GetBitmapResource(wxS("icons/tip.xpm"));
    return wxNullBitmap;
}

wxStaticBitmap* ocWiz::NewPicture(const wxString& name, int id)
{
    return new wxStaticBitmap(this, id, PagePicture(name));
}

wxStaticText* ocWiz::NewTipText(int id)
{
    return new wxStaticText(this, id, _("$Tip"));
}

// No images count as one size. The first image that differs from the first in the list ends the
// check, so the user gets a single message.
bool ocWiz::SourcesHaveOneSize()
{
    ocPanoramaDoc* doc = Document();
    if (!doc || doc->m_HighlightedImages.IsEmpty())
        return true;
    const ocImage* first = doc->m_HighlightedImages.GetFirst()->GetData();
    for (const ocImage* image : doc->m_HighlightedImages)
        if (image->m_Width != first->m_Width || image->m_Height != first->m_Height)
        {
            app->MessageBox(Cor_Message(_("For photo stitching, the images must all be the same size.")), wxOK, 0);
            return false;
        }
    return true;
}

void ocWiz::ClearStitchingSolutions()
{
    ocPanoramaDoc* doc = Document();
    if (!doc || !doc->m_WizardPanorama)
        return;
    // An entry that isn't alignable becomes null in the cast, and ForgetSolution passes over it.
    for (ocImage* image : *doc->m_WizardPanorama->GetSourceImages())
        ForgetSolution(dynamic_cast<ocAlignableImage*>(image));
}

wxArrayString ocWiz::PairLabels(ocPanoramaImage* panorama)
{
    wxArrayString labels;
    const int count = panorama ? static_cast<int>(panorama->GetSourceImages()->GetCount()) : 0;
    if (count < 2)
        return labels;
    // When the ends connect, the last entry of the list stands for the first image again. Five
    // entries then give 1::2, 2::3, 3::4 and 4::1; without the ring they give 1::2 to 4::5.
    const int ring = panorama->GetConnectEnds() ? 1 : 0;
    for (int i = 0; i < count - ring - 1; ++i)
        labels.Add(wxString::Format("%d::%d", i + 1, i + 2));
    if (ring)
        labels.Add(wxString::Format("%d::%d", count - 1, 1));
    return labels;
}

// Each entry of `firsts` belongs to the label at the same position, and the shorter list ends the
// text. A null entry is skipped without shifting the labels after it.
wxString ocWiz::SolutionListing(ocPanoramaImage* panorama, const std::vector<ocAlignableImage*>& firsts)
{
    const wxArrayString labels = PairLabels(panorama);
    wxString text;
    for (size_t i = 0; i < firsts.size() && i < labels.size(); ++i)
    {
        const ocAlignableImage* first = firsts[i];
        if (!first)
            continue;
        text += wxString::Format("%s  %d markers %s\n", labels[i], first->m_DefinedMarkers,
                                 first->m_SimplexSolved ? "done" : "");
        // Up to two lines per pair, for the records marked valid, with the barrel value multiplied
        // by 100.
        for (const ocSimplexVector* record : {&first->m_SimplexPair, &first->m_SimplexApplied})
            if (record->valid)
                text += wxString::Format("    %9.1f %7.1f %7.1f %7.1f %7.1f %7.1f\n", record->focalLength,
                                         100 * record->barrel, record->thisPitch, record->thisRoll, record->thatPitch,
                                         record->thatRoll);
    }
    return text;
}

void ocWiz::ForgetSolution(ocAlignableImage* first)
{
    if (!first)
        return;
    // Only the flags are cleared. The old numbers stay in the records, but SolutionListing no
    // longer prints them.
    first->m_SimplexPair.valid = false;
    first->m_SimplexApplied.valid = false;
}

ocImage* ocWiz::ShowFinalImage()
{
    ocPanoramaDoc* doc = Document();
    if (!doc || !m_Frame)
        return nullptr;
    // Takes the furthest result there is: sharpened, resized, cropped, then the built panorama.
    ocImage* image = m_Frame->m_WizardSharpened   ? m_Frame->m_WizardSharpened
                     : m_Frame->m_WizardResized   ? m_Frame->m_WizardResized
                     : m_Frame->m_WizardCropped   ? m_Frame->m_WizardCropped
                                                  : static_cast<ocImage*>(doc->m_BuiltPanorama);
    if (!image)
        return nullptr;
    doc->SetCurrentImage(nullptr);
    m_Frame->ActivateImage(image, nullptr);
    m_Frame->ZoomHeight(true);
    doc->UpdateAllViews(nullptr, nullptr);
    UncoverImage();
    return image;
}

wxString ocWiz::EndLabel() const
{
    ocPanoramaDoc* doc = Document();
    // "Cancel" is offered only in a restarted wizard whose document still has its wizard panorama.
    return m_Frame && m_Frame->m_WizardRestarted && doc && doc->m_WizardPanorama ? _("&Cancel") : _("Done");
}

void ocWiz::ShowSourceImages()
{
    ocPanoramaDoc* doc = Document();
    if (!m_Frame || !doc)
        return;
    m_Frame->SetMode(PanoramaModeThumbnails, ChoiceKeep);
    ocPanoramaImage* panorama = doc->m_BuiltPanorama ? doc->m_BuiltPanorama : doc->m_WizardPanorama;
    if (!panorama || panorama->GetSourceImages()->IsEmpty())
    {
        m_Frame->HideComputedThumbnails();
        return;
    }
    ListOfImages sources;
    // The panorama lists wrappers, while the strips are searched for the images behind them, so
    // each wrapper is replaced by its source.
    for (ocImage* wrapper : *panorama->GetSourceImages())
        if (wrapper && wrapper->m_Source)
            sources.Append(wrapper->m_Source);
    ocImage* first = sources.IsEmpty() ? nullptr : sources.GetFirst()->GetData();
    // The upper strip shows the computed images, the lower one the imported: the strip that
    // holds the first source gets the whole height and brings the sources into view.
    ocThumbWindow* upper = m_Frame->UpperStrip();
    const bool inUpper = upper && upper->GetImageList() && upper->GetImageList()->Find(first);
    ocThumbWindow* strip = inUpper ? upper : m_Frame->LowerStrip();
    if (!first || !strip || !strip->GetImageList() || !strip->GetImageList()->Find(first))
        return;
    if (inUpper)
        m_Frame->HideImportedThumbnails();
    else
        m_Frame->HideComputedThumbnails();
    strip->ShowImages(&sources);
}

// Gives the zero-based place of the shown pair among neighbouring sources of the wizard's
// panorama, or -1 when the current image names no such pair. A pair image names its two images
// itself; for the preview the first visible seam that leads back to a source does.
int ocWiz::CurrentImagePair()
{
    ocPanoramaDoc* doc = Document();
    ocPanoramaWindow* window = m_Frame ? m_Frame->GetPanoramaWindow() : nullptr;
    if (!doc || !window || !doc->m_WizardPanorama)
        return -1;
    ocImage* current = window->GetCurrentImage();
    ocImage* first = nullptr;
    ocImage* second = nullptr;
    if (ocAlignImage* pair = dynamic_cast<ocAlignImage*>(current))
    {
        if (pair->m_Panorama != doc->m_WizardPanorama)
            return -1;
        first = pair->GetFirstImage();
        second = pair->GetSecondImage();
    }
    else if (dynamic_cast<ocPanoramaImage*>(current))
    {
        // The preview is stitched from reduced copies of the sources: a seam names the copies'
        // wrappers, and the images the copies were made from are the sources'.
        if (current != m_Frame->m_WizardPreview)
            return -1;
        for (wxListOfDecorationsNode* node = window->FirstDecoration(); node && !first; node = node->GetNext())
        {
            ocSeam* seam = dynamic_cast<ocSeam*>(node->GetData());
            if (!seam || !seam->GetVisible())
                continue;
            // Two steps back, from the wrapper to the reduced copy and from there to the image it
            // was made from.
            auto original = [](ocImage* wrapper) -> ocImage* {
                return wrapper && wrapper->m_Source ? wrapper->m_Source->m_Source : nullptr;
            };
            first = original(seam->GetLeftImage());
            second = original(seam->GetRightImage());
        }
        if (!first)
            return -1;
    }
    else
        return -1;

    int index = 0;
    ocImage* previous = nullptr;
    for (ocImage* entry : *doc->m_WizardPanorama->GetSourceImages())
    {
        if (previous && entry)
        {
            // A pair image's two images are compared with the list entries themselves, those found
            // through a seam with the entries' sources. The order counts too. For sources A, B, C
            // the pair B, C is found at the third entry, with index 1.
            if ((previous == first && entry == second) ||
                (previous->m_Source == first && entry->m_Source == second))
                return index;
        }
        if (previous)
            ++index;
        previous = entry;
    }
    return -1;
}
