/*
 * Builds a message box, shows it unless the user has switched it off, and remembers that choice.
 * The constructors store the settings and then create the complete window, so a suppressed box is
 * fully built but never shown. ShowModal asks WouldShow first and returns the caller's suppressed
 * answer if the tip is off; otherwise the button handlers go through EndWith, which copies the
 * check box into m_dontShowAgain before the modal loop ends. ShowModal then stores a value made of
 * a flag digit and a short fragment of the message, which WouldShow and GetFragment read back.
 */
#include "dialogs/ocTip.h"

#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/arrimpl.cpp>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include "../icons/tip.xpm"
#include "../icons/tip_spacer.xpm"

// The macro needs the complete TipItem type and wx/arrimpl.cpp before it, because it generates the
// code that copies and deletes the items.
WX_DEFINE_OBJARRAY(ArrayOfTipItem);

namespace
{
const wxString kTipsSection = "Settings/Tips";
const int kTipDialogId = 56;
const int kDontShowId = 57;

// Replaces every word that holds a path by "...": the stored fragment should name the message,
// not the user's files.
void ShortenPaths(wxString& s)
{
    const wxString blanks = " \n\t";
    for (;;)
    {
        // Each pass removes at least one slash and inserts none, so the loop ends. "Cannot open
        // C:\a\b.jpg now" becomes "Cannot open ... now".
        size_t at = s.find('\\');
        if (at == wxString::npos)
            at = s.find('/');
        if (at == wxString::npos)
            break;
        // A word runs from blank to blank, so a path with a space in it counts as two words and
        // leaves "... ...", which CollapseEllipses then merges.
        size_t start = s.find_last_of(blanks, at);
        start = start == wxString::npos ? 0 : start + 1;
        size_t end = s.find_first_of(blanks, at);
        if (end == wxString::npos)
            end = s.length();
        s.replace(start, end - start, "...");
    }
}

// One Replace pass doesn't rescan its own output: "... ... ..." becomes "... ..." first and "..."
// only on the second pass. Both loops therefore repeat until nothing is replaced, and each
// replacement shortens the text.
void CollapseEllipses(wxString& s)
{
    while (s.Replace("... ...", "...") > 0)
    {
    }
    while (s.Replace("....", "...") > 0)
    {
    }
}

// Cuts off the first paragraph (up to a blank line, which goes with it).
wxString CutParagraph(wxString& text)
{
    // Without a blank line the whole text is the paragraph and the rest becomes empty, which is
    // what ends the loop in AddItem.
    const size_t at = text.find("\n\n");
    wxString paragraph = text.substr(0, at);
    text = at == wxString::npos ? wxString() : text.substr(at + 2);
    return paragraph;
}
}  // namespace

TipItem::TipItem(wxString text, int flags) : m_flags(flags), m_text(text)
{
}

TipItem::TipItem(wxBitmap bitmap, wxString text, int flags) : m_flags(flags), m_bitmap(bitmap), m_text(text)
{
}

wxIMPLEMENT_CLASS(ocTip, ocLocalizedDialog);

wxBEGIN_EVENT_TABLE(ocTip, ocLocalizedDialog)
    EVT_BUTTON(wxID_OK, ocTip::OnOk)
    EVT_BUTTON(wxID_YES, ocTip::OnYes)
    EVT_BUTTON(wxID_NO, ocTip::OnNo)
wxEND_EVENT_TABLE()

ocTip::ocTip(wxString text, wxString tipId, wxWindow* parent, unsigned int helpId, long style,
             long suppressedAnswer)
    : ocLocalizedDialog(helpId), m_items(&m_ownItems)
{
    // The item must be in the list before Init, which already builds the controls from it.
    m_ownItems.Add(TipItem(text, 0));
    Init(tipId, parent, style, suppressedAnswer);
}

ocTip::ocTip(const ArrayOfTipItem* items, wxString tipId, wxWindow* parent, unsigned int helpId,
             long style, long suppressedAnswer)
    : ocLocalizedDialog(helpId), m_items(items)
{
    // The list is read here and again by Fragment after the box has closed, so it must stay alive
    // until ShowModal has returned.
    Init(tipId, parent, style, suppressedAnswer);
}

// The fields are set before Create because Create runs CreateControls, which reads the style and
// the tip id.
void ocTip::Init(wxString tipId, wxWindow* parent, long style, long suppressedAnswer)
{
    m_tipId = tipId;
    m_style = style;
    m_suppressedAnswer = suppressedAnswer;
    m_dontShowAgain = false;
    Create(parent, kTipDialogId, app->m_productName, wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxTAB_TRAVERSAL);
}

bool ocTip::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style)
{
    m_icon = nullptr;
    m_messageSizer = nullptr;
    m_buttonSizer = nullptr;
    m_dontShowSizer = nullptr;
    m_spacerPicture = nullptr;
    m_hint = nullptr;
    // Command events that the box doesn't handle stop here and don't travel on to the parent
    // window.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    CreateControls();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    CentreOnParent(wxBOTH);
    return true;
}

void ocTip::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxEXPAND | wxALL, 5);
    m_icon = new wxStaticBitmap(this, wxID_STATIC, GetBitmapResource("icons/tip.xpm"));
    row->Add(m_icon, 0, wxALL, 5);
    row->Add(5, 5);
    m_messageSizer = new wxBoxSizer(wxVERTICAL);
    row->Add(m_messageSizer, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    m_buttonSizer = new wxStdDialogButtonSizer;
    top->Add(m_buttonSizer, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    m_dontShowSizer = new wxBoxSizer(wxVERTICAL);
    top->Add(m_dontShowSizer, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    wxBoxSizer* checkRow = new wxBoxSizer(wxHORIZONTAL);
    m_dontShowSizer->Add(checkRow, 0, wxEXPAND);
    m_spacerPicture = new wxStaticBitmap(this, wxID_STATIC, GetBitmapResource("icons/tip_spacer.xpm"));
    checkRow->Add(m_spacerPicture, 0, wxALL, 5);
    // The validator ties the box to m_dontShowAgain, but the value only arrives there through
    // TransferDataFromWindow.
    wxCheckBox* check = new wxCheckBox(this, kDontShowId, _("In the future, do not show this message"),
                                       wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&m_dontShowAgain));
    checkRow->Add(check, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    wxBoxSizer* hintRow = new wxBoxSizer(wxHORIZONTAL);
    m_dontShowSizer->Add(hintRow, 0, wxEXPAND);
    hintRow->Add(new wxStaticBitmap(this, wxID_STATIC, GetBitmapResource("icons/tip_spacer.xpm")), 0, wxALL, 5);
    hintRow->Add(6, 5);
    // A short placeholder, so that this label doesn't widen the box before ShowDontShowArea
    // measures the room left for it.
    m_hint = new wxStaticText(this, wxID_STATIC, "$Tip");
    hintRow->Add(m_hint, 1, wxLEFT | wxRIGHT | wxBOTTOM, 5);

    top->Add(5, 5);

    const wxArtID art = IconArt(m_style);
    if (!art.empty())
        m_icon->SetBitmap(wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX));
    AddButtons();
    for (size_t i = 0; i < m_items->GetCount(); ++i)
        AddItem(m_items->Item(i), i == 0);
    ShowDontShowArea();
}

// The default case takes wxICON_HAND and also every combination of several icon bits.
wxArtID ocTip::IconArt(long style)
{
    switch (style & (wxICON_EXCLAMATION | wxICON_HAND | wxICON_QUESTION | wxICON_INFORMATION))
    {
    case 0:
        return wxArtID();
    case wxICON_QUESTION:
        return wxART_QUESTION;
    case wxICON_INFORMATION:
        return wxART_INFORMATION;
    case wxICON_EXCLAMATION:
        return wxART_WARNING;
    default:
        return wxART_ERROR;
    }
}

void ocTip::AddButtons()
{
    // The labels are only marked for translation here and looked up when a button is made, since
    // the static table is filled just once.
    static const struct
    {
        long bit;
        int id;
        const char* label;
    } kinds[] = {
        {wxOK, wxID_OK, wxTRANSLATE("&OK")},      {ocRETRY, wxID_OK, wxTRANSLATE("&Retry")},
        {wxYES, wxID_YES, wxTRANSLATE("&Yes")},   {wxNO, wxID_NO, wxTRANSLATE("&No")},
        {wxCANCEL, wxID_CANCEL, wxTRANSLATE("&Cancel")},
    };
    wxButton* defaultButton = nullptr;
    for (const auto& kind : kinds)
    {
        if (!(m_style & kind.bit))
            continue;
        wxButton* button = new wxButton(this, kind.id, wxGetTranslation(kind.label));
        m_buttonSizer->AddButton(button);
        const bool affirmative = kind.id == wxID_OK || kind.id == wxID_YES;
        // The order of the table matters: the first affirmative button becomes the default, No
        // replaces it if wxNO_DEFAULT is set, and Cancel steps in only when there is no default
        // yet. With Yes, No, Cancel and wxNO_DEFAULT the result is No.
        if ((affirmative && !defaultButton) || (kind.id == wxID_NO && (m_style & wxNO_DEFAULT)) ||
            (kind.id == wxID_CANCEL && !defaultButton))
            defaultButton = button;
    }
    if (m_helpId != 0)
        m_buttonSizer->AddButton(new wxButton(this, wxID_HELP, _("&Help")));
    // Realize arranges the buttons in the platform's order, so it has to follow the last
    // AddButton.
    m_buttonSizer->Realize();
    if (defaultButton)
        defaultButton->SetDefault();
}

// Makes one pass per paragraph, with the picture beside the first. For a first item with a picture
// and the text "A\n\nB", pass one adds a row with the picture and A, and pass two adds a gap and
// then B alone.
void ocTip::AddItem(const TipItem& item, bool first)
{
    wxBitmap picture = item.m_bitmap;
    wxString text = Wrap(item.m_text);
    int flags = item.m_flags | (first ? 1 : 0);
    while (picture.IsOk() || !text.empty())
    {
        if (!(flags & 1))
            m_messageSizer->Add(5, 10, 0, wxEXPAND);
        wxStaticBitmap* icon = nullptr;
        if (picture.IsOk())
            icon = new wxStaticBitmap(this, wxID_ANY, picture, wxDefaultPosition, picture.GetSize());
        wxStaticText* label = nullptr;
        if (!text.empty())
            label = new wxStaticText(this, wxID_STATIC, wxControl::EscapeMnemonics(CutParagraph(text)));

        // A single control without indentation goes straight into the column; anything else needs
        // a horizontal row.
        if (!(icon && label) && !(flags & 2))
        {
            if (label)
                m_messageSizer->Add(label, 0, wxEXPAND);
            else
                m_messageSizer->Add(icon);
        }
        else
        {
            wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
            if (flags & 2)
                row->Add(20, 5);
            if (icon)
                row->Add(icon);
            if (icon && label)
                row->Add(10, 5);
            if (label)
                row->Add(label, 1);
            m_messageSizer->Add(row, 0, wxEXPAND);
        }
        // Later paragraphs get the gap above them and no picture; clearing the picture also lets
        // the loop end.
        flags &= ~1;
        picture = wxNullBitmap;
    }
}

void ocTip::ShowDontShowArea()
{
    wxSizer* top = GetSizer();
    if (m_tipId.empty())
    {
        top->Hide(m_dontShowSizer, true);
        return;
    }
    // The hint takes the width the rest of the box gives it, and no more.
    top->Fit(this);
    top->SetSizeHints(this);
    // Measured before the long text is set, because the label would afterwards report the width of
    // that text.
    const int width = m_hint->GetSize().GetWidth();
    m_hint->SetLabel(_("To restore the message later, use the \"Popup tips\" tab of the Options dialog box "
                       "(Tools menu)."));
    m_hint->Wrap(width);
}

wxString ocTip::Wrap(const wxString& text)
{
    // Cor_Message reads its argument as a template, so "50%" goes in as "50%%" to come out as
    // "50%".
    wxString literal = text;
    literal.Replace("%", "%%");
    return Cor_Message(literal);
}

int ocTip::ShowModal()
{
    // The caller's fixed answer is returned, not the one the user gave when switching the message
    // off.
    if (!WouldShow(m_tipId))
        return m_suppressedAnswer;
    // Shown without a focus, the toolkit focuses the first button of the row, which is Help, and a
    // Return pressed as the box appears would press it: the default answer holds the keyboard
    // before the box is shown, as in every message box.
    if (wxWindow* answer = GetDefaultItem())
        answer->SetFocus();
    const int result = ocLocalizedDialog::ShowModal();
    if (m_tipId.empty() || !m_dontShowAgain)
        return result;
    const wxString fragment = Fragment();
    // With no text to keep, a plain true is stored; otherwise "1 " and the fragment, whose leading
    // 1 means suppressed.
    if (fragment.empty())
        app->WriteProfileBool(kTipsSection, m_tipId, true);
    else
        app->WriteProfileString(kTipsSection, m_tipId, "1 " + fragment);
    return result;
}

wxString ocTip::Fragment() const
{
    wxString fragment;
    for (size_t i = 0; i < m_items->GetCount(); ++i)
    {
        wxString s = m_items->Item(i).m_text;
        ShortenPaths(s);
        CollapseEllipses(s);
        s = Wrap(s);
        if (s.empty())
            continue;
        // Leading blanks and line breaks go first, or the first line could come out empty.
        s.Trim(false);
        const size_t lineEnd = s.find('\n');
        fragment = s.substr(0, lineEnd);
        s = lineEnd == wxString::npos ? wxString() : s.substr(lineEnd + 1);
        s.Trim(true);
        if (!s.empty())
        {
            fragment += "...";
            // A line that ends in a full stop would now end in four dots: "Saved." plus "..." is
            // cut back to "Saved...".
            CollapseEllipses(fragment);
            break;
        }
    }
    return fragment;
}

// A message without an id is always shown. A stored "1 Saved..." suppresses the tip, "0 Saved..."
// shows it while keeping its fragment, and an empty string falls back to the boolean, whose
// default of false means shown.
bool ocTip::WouldShow(wxString tipId)
{
    if (tipId.empty())
        return true;
    const wxString stored = app->GetProfileString(kTipsSection, tipId, wxString());
    if (stored.empty())
        return !app->GetProfileBool(kTipsSection, tipId, false);
    return stored[0] == '0';
}

wxString ocTip::GetFragment(wxString tipId)
{
    wxString stored = app->GetProfileString(kTipsSection, tipId, wxString());
    if (!stored.empty() && (stored[0] == '0' || stored[0] == '1'))
        stored = stored.Mid(1).Trim(true).Trim(false);
    if (!stored.empty())
        return stored;
    const wxString last = tipId.AfterLast('/');
    // An id whose last part has only lowercase hexadecimal digits says nothing to a reader, so it
    // gives an empty result: "Align/3fa0" gives "", "Align/NoPoints" gives "NoPoints".
    if (last.empty() || last.find_first_not_of("0123456789abcdef") == wxString::npos)
        return wxString();
    return last;
}

wxBitmap ocTip::GetBitmapResource(const wxString& name)
{
    if (name == "icons/tip.xpm")
        return wxBitmap(tip_xpm);
    if (name == "icons/tip_spacer.xpm")
        return wxBitmap(tip_spacer_xpm);
    return wxNullBitmap;
}

wxIcon ocTip::GetIconResource(const wxString&)
{
    return wxNullIcon;
}

// The transfer has to come before EndModal, since ShowModal reads m_dontShowAgain as soon as the
// loop ends. If it fails, the box stays open.
void ocTip::EndWith(int answer)
{
    if (TransferDataFromWindow())
        EndModal(answer);
}

void ocTip::OnOk(wxCommandEvent&)
{
    EndWith(wxID_OK);
}

void ocTip::OnYes(wxCommandEvent&)
{
    EndWith(wxID_YES);
}

void ocTip::OnNo(wxCommandEvent&)
{
    EndWith(wxID_NO);
}
