// The stitching-points page: its controls, the pair and point lists, showing a pair, and where
// Back and Next lead. The reactions to edits of the points are in ocWizStitch_solve.cpp.
#include "wizard/ocWizStitch.h"

#include "frame/ocFrame.h"
#include "views/ocDualWindow.h"
#include "views/ocFieldBox.h"
#include "views/ocPanoramaWindow.h"
#include "wizard/ocWizMethod.h"
#include "wizard/ocWizard.h"
#include "wizard/ocWizardQ.h"

#include "align/ocAlignImage.h"
#include "align/ocAlignRect.h"
#include "align/ocAlignableImage.h"
#include "decorations/ocStitchDecoration.h"
#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocRadioValidator.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include "icons/checked.xpm"

#include <algorithm>
#include <utility>
#include <vector>

wxIMPLEMENT_CLASS(ocWizStitch, ocWiz);

// The Split button leads to OnMarkers and the Overlay button to OnEvaluate; both end in SwitchView
// and differ in its argument.
wxBEGIN_EVENT_TABLE(ocWizStitch, ocWiz)
    EVT_UPDATE_UI(ocWiz::StitchPage, ocWiz::OnWizUpdate)
    EVT_LISTBOX_DCLICK(ocWizStitch::ImagePairsId, ocWizStitch::OnImagepairDoubleClicked)
    EVT_LISTBOX(ocWizStitch::ImagePairsId, ocWizStitch::OnImagepairSelected)
    EVT_LISTBOX_DCLICK(ocWizStitch::MarkersId, ocWizStitch::OnMarkerDoubleClicked)
    EVT_LISTBOX(ocWizStitch::MarkersId, ocWizStitch::OnMarkerSelected)
    EVT_RADIOBUTTON(ocWizStitch::SplitId, ocWizStitch::OnMarkers)
    EVT_RADIOBUTTON(ocWizStitch::OverlayId, ocWizStitch::OnEvaluate)
    EVT_CHECKBOX(ocWizStitch::RotateAllId, ocWizStitch::OnRotateAll)
    EVT_UPDATE_UI(ocWizStitch::RotateAllId, ocWizStitch::OnRotateAllUpdate)
wxEND_EVENT_TABLE()

namespace
{
// The static controls share this one id, so FindWindow cannot tell them apart; those needed later
// are kept in members.
const int kHeaderId = 5105;
const int kFields = 3;
const int kDotSize = 13;

const wchar_t* const kDotNone = L"miscellaneous_bitmaps/dot_none.xpm";
const wchar_t* const kChecked = L"button_bitmaps/checked.xpm";
const wchar_t* const kTip = L"miscellaneous_bitmaps/tip.xpm";

// One quality grade. The name is the key for GetBitmapResource, the colour paints both the
// legend's disc and the dots in the lists, and the label is translated where it is shown.
struct DotPicture
{
    const wchar_t* name;
    unsigned char red, green, blue;
    const char* label;
};

// The legend's order: best first.
const DotPicture kDots[] = {
    {L"miscellaneous_bitmaps/dot_excellent.xpm", 0x00, 0xe0, 0x00, "Excellent"},
    {L"miscellaneous_bitmaps/dot_good.xpm", 0x8b, 0xae, 0xd6, "Good"},
    {L"miscellaneous_bitmaps/dot_acceptable.xpm", 0xff, 0xe0, 0x00, "Acceptable"},
    {L"miscellaneous_bitmaps/dot_poor.xpm", 0xff, 0x00, 0x00, "Poor"},
};

// A 13 x 13 disc of the colour on a transparent ground; a fully transparent square when `opaque`
// is false.
wxBitmap Disc(unsigned char red, unsigned char green, unsigned char blue, bool opaque)
{
    wxImage image(kDotSize, kDotSize);
    // Creates the alpha channel, which the per-pixel SetAlpha below requires.
    image.SetAlpha();
    // For 13 pixels the centre is 6 and the radius 6.5, so a pixel is inside up to a squared
    // distance of 42.25. In the leftmost column, the pixel 2 rows off centre gives 36 + 4 = 40 and
    // is painted; 3 rows off gives 45 and stays transparent.
    const double centre = (kDotSize - 1) / 2.0;
    const double radius = kDotSize / 2.0;
    for (int y = 0; y < kDotSize; ++y)
        for (int x = 0; x < kDotSize; ++x)
        {
            image.SetRGB(x, y, red, green, blue);
            const double dx = x - centre, dy = y - centre;
            const bool inside = dx * dx + dy * dy <= radius * radius;
            image.SetAlpha(x, y, opaque && inside ? 255 : 0);
        }
    return wxBitmap(image);
}

// Used twice: as a tip on the page and as the message when IsFullySolved refuses. It asks for one
// solved pair, where the two manual texts ask for each pair.
wxString SemiAutomaticText()
{
    return _("To complete the semi-automatic photo stitch, place enough stitching points to get a checkmark on at "
             "least one pair of images.  5 points are usually sufficient to get a checkmark, but occasionally more "
             "are required.");
}

wxString ManualPhotoText()
{
    return _("To complete the manual photo stitch, place enough stitching points to get a checkmark on each pair of "
             "images.  5 points are usually sufficient to get a checkmark, but occasionally more are required.");
}

wxString ManualDocumentText()
{
    return _("To complete the manual document stitch, place enough stitching points to get a checkmark on each pair "
             "of images.  2 points are usually sufficient to get a checkmark, but occasionally more are required.");
}

// Yes to go on with pairs left unsolved.
bool AskToAdvance(const wxString& text)
{
    // The caller's text states what is still needed, and the offer to go on regardless follows
    // after a blank line. No is the default button, so a hasty Enter keeps the user on the page.
    const wxString question =
        Cor_Message(text) + wxS("\n\n") +
        Cor_Message(_("If you are unable to get checkmarks on all images, you may advance to the next Wizard step "
                      "with incomplete stitching points.  However, this may produce a less satisfactory result."
                      "\n\nAdvance to the next Wizard step with incomplete stitching points?"));
    return app->MessageBox(question, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, 0) == wxID_YES;
}

void Inform(const wxString& text)
{
    app->MessageBox(Cor_Message(text), wxOK, 0);
}

// The largest relative error among the pair's stitching points, -1 when none has one.
double LargestError(ocAlignableImage* first)
{
    // Starting at -1 makes a negative result mean that no point has an error yet; ShowImagepairs
    // then draws no dot. Errors of 0.2 and 0.7 give 0.7, so one bad point decides the colour of
    // the pair.
    double largest = -1;
    // The decoration list also holds alignment rectangles, which the cast leaves out.
    for (ocDecoration* decoration : *first->GetDecorations())
        if (ocStitchDecoration* point = dynamic_cast<ocStitchDecoration*>(decoration))
            if (point->GetRelativeError() > largest)
                largest = point->GetRelativeError();
    return largest;
}
}  // namespace

ocWizStitch::ocWizStitch(ocFrame* frame, ocWizard* wizard)
    : ocWiz(frame, wizard),
      m_View(0),
      m_RotateAll(false),
      m_PointDeleted(false),
      m_FirstShow(true),
      m_ZoomTipShown(false),
      m_SuggestedAutoFocal(false),
      m_SuggestedManual(false),
      m_SuggestedReview(false),
      m_ImagesHeader(nullptr),
      m_CountHeader(nullptr),
      m_PairDotHeader(nullptr),
      m_CheckHeader(nullptr),
      m_ImagePairs(nullptr),
      m_PointHeader(nullptr),
      m_PointDotHeader(nullptr),
      m_LeftHeader(nullptr),
      m_RightHeader(nullptr),
      m_Markers(nullptr),
      m_ZoomHintSizer(nullptr),
      m_ZoomHint(nullptr),
      m_TipText(nullptr)
{
    m_ShowSourceImages = false;
    m_HideComputedThumbnails = true;
    m_ShowComputedThumbnails = false;
    Create(wizard, StitchPage);
}

// ---- the document's side ----

int ocWizStitch::Method() const
{
    // Without a method page the stitch counts as automatic.
    return m_Frame && m_Frame->m_WizMethod ? m_Frame->m_WizMethod->m_Method : StitchAutomatic;
}

ocPanoramaImage* ocWizStitch::Panorama() const
{
    ocPanoramaDoc* doc = Document();
    return doc ? doc->m_WizardPanorama : nullptr;
}

ocPanoramaWindow* ocWizStitch::Window() const
{
    return m_Frame ? m_Frame->GetPanoramaWindow() : nullptr;
}

ocDualWindow* ocWizStitch::PairView() const
{
    // Compares the exact class, so a window of a class derived from ocDualWindow with class
    // information of its own would not count.
    ocPanoramaWindow* window = Window();
    return window && window->GetClassInfo() == wxCLASSINFO(ocDualWindow) ? static_cast<ocDualWindow*>(window)
                                                                        : nullptr;
}

ocAlignableImage* ocWizStitch::ShownFirstImage() const
{
    ocPanoramaWindow* window = Window();
    // The window may show something other than a pair, or nothing; both give null.
    ocAlignImage* pair = window ? dynamic_cast<ocAlignImage*>(window->GetCurrentImage()) : nullptr;
    return pair ? pair->GetFirstImage() : nullptr;
}

int ocWizStitch::PairCount() const
{
    ocPanoramaImage* panorama = Panorama();
    // Neighbours in the source list form the pairs, so 4 images make 3 pairs. The cast to int
    // comes before the subtraction: an empty list gives -1, raised to 0, and not a huge unsigned
    // number.
    return panorama ? std::max(0, static_cast<int>(panorama->GetSourceImages()->GetCount()) - 1) : 0;
}

ocAlignableImage* ocWizStitch::PairFirst(int pair) const
{
    // Pair p joins images p and p + 1 and is represented by the first of them. The range test also
    // covers a missing panorama, since PairCount is then 0, so Panorama() below cannot be null.
    if (pair < 0 || pair >= PairCount())
        return nullptr;
    return dynamic_cast<ocAlignableImage*>(Panorama()->GetSourceImages()->Item(pair)->GetData());
}

bool ocWizStitch::DotsShown(const ocAlignableImage* first, bool fullySolved)
{
    // A pair shows its dots once it is solved itself, or once the whole set counts as solved. With
    // the semi-automatic method one solved pair is enough for that, so the dots of unsolved pairs
    // can appear too.
    return first && (first->m_SimplexSolved || fullySolved);
}

wxColour ocWizStitch::DotColour(double e)
{
    // The limits belong to the better grade: 0.1 is still excellent, 0.5 good and 1 acceptable,
    // while 0.7 is acceptable and 1.2 poor. The indexes rely on kDots running from best to worst.
    const DotPicture& dot = e > 1 ? kDots[3] : e > 0.5 ? kDots[2] : e > 0.1 ? kDots[1] : kDots[0];
    return wxColour(dot.red, dot.green, dot.blue);
}

// ---- pictures ----

wxBitmap ocWizStitch::GetBitmapResource(const wxString& name)
{
    // The common page pictures come first; the dots and the check mark are made here only when
    // that lookup fails. An unknown name gives a null bitmap, so callers must be ready for one.
    const wxBitmap page = PagePicture(name);
    if (page.IsOk())
        return page;
    if (name == kDotNone)
        return Disc(0, 0, 0, false);
    if (name == kChecked)
        return wxBitmap(checked_xpm);
    for (const DotPicture& dot : kDots)
        if (name == dot.name)
            return Disc(dot.red, dot.green, dot.blue, true);
    return wxNullBitmap;
}

wxIcon ocWizStitch::GetIconResource(const wxString&)
{
    return wxNullIcon;
}

bool ocWizStitch::ShowToolTips()
{
    return true;
}

// ---- controls ----

wxSizer* ocWizStitch::ListColumn(wxWindow* textHeader, const std::vector<std::pair<wxWindow*, bool>>& fieldHeaders,
                                 ocFieldBox* list)
{
    // Puts a row of headers above a list. The stretch spacer pushes the field headers to the
    // right, and the flag beside each header tells whether it also gets a right border. AlignUnder
    // later reads where these headers ended up and places the list's columns accordingly.
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* headers = new wxBoxSizer(wxHORIZONTAL);
    column->Add(headers, 0, wxEXPAND);
    const int around = wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP;
    headers->Add(5, 5);
    headers->Add(textHeader, 0, around, 5);
    headers->AddStretchSpacer();
    for (const auto& header : fieldHeaders)
        headers->Add(header.first, 0, header.second ? around : wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP, 5);
    headers->Add(25, 5);
    column->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    return column;
}

wxSizer* ocWizStitch::PairColumn()
{
    m_ImagesHeader = new wxStaticText(this, kHeaderId, _("Images"));
    m_CountHeader = new wxStaticText(this, kHeaderId, _("#"), wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    // The blank picture has nothing to show; it holds the place from which the dot column takes
    // its position.
    m_PairDotHeader = new wxStaticBitmap(this, kHeaderId, GetBitmapResource(kDotNone));
    m_CheckHeader = new wxStaticBitmap(this, kHeaderId, GetBitmapResource(kChecked));
    m_ImagePairs = new ocFieldBox(this, ImagePairsId, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN);
    // This is the order on screen: count, dot, check. The field numbers differ, with the check
    // mark as field 1 and the dot as field 2; UpdateTips maps one to the other.
    return ListColumn(m_ImagesHeader, {{m_CountHeader, false}, {m_PairDotHeader, false}, {m_CheckHeader, true}},
                      m_ImagePairs);
}

wxSizer* ocWizStitch::PointColumn()
{
    m_PointHeader = new wxStaticText(this, kHeaderId, _("Point"));
    m_PointDotHeader = new wxStaticBitmap(this, kHeaderId, GetBitmapResource(kDotNone));
    m_LeftHeader = new wxStaticText(this, kHeaderId, _("L"));
    m_RightHeader = new wxStaticText(this, kHeaderId, _("R"));
    // Several points can be selected at once. Because the list sorts itself, a new row need not be
    // the last one, so ShowMarkers uses the index that Append returns.
    m_Markers = new ocFieldBox(this, MarkersId, wxDefaultPosition, wxDefaultSize,
                               wxBORDER_SUNKEN | wxLB_EXTENDED | wxLB_SORT);
    return ListColumn(m_PointHeader, {{m_PointDotHeader, false}, {m_LeftHeader, true}, {m_RightHeader, true}},
                      m_Markers);
}

wxSizer* ocWizStitch::Lists()
{
    wxBoxSizer* lists = new wxBoxSizer(wxHORIZONTAL);
    lists->Add(PairColumn(), 1, wxEXPAND);
    lists->Add(5, 5);
    lists->Add(PointColumn(), 1, wxEXPAND);
    return lists;
}

wxSizer* ocWizStitch::ControlColumn()
{
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    // wxRB_GROUP starts a new radio group, which the overlay button made next joins.
    wxRadioButton* split = new wxRadioButton(this, SplitId, _("Split screen (edit points)"), wxDefaultPosition,
                                             wxDefaultSize, wxRB_GROUP);
    column->Add(split, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    column->Add(new wxRadioButton(this, OverlayId, _("Overlay view")), 0, wxALL, 5);
    column->Add(5, 5);
    wxCheckBox* rotateAll = new wxCheckBox(this, RotateAllId, _("Rotate all images the same amount"));
    column->Add(rotateAll, 0, wxALL, 5);
    column->Add(5, 5);
    // Kept in a member so that ZoomMaximumAvailable can show or hide the picture and its text
    // together.
    m_ZoomHintSizer = new wxBoxSizer(wxHORIZONTAL);
    column->Add(m_ZoomHintSizer, 0, wxEXPAND);
    m_ZoomHintSizer->Add(NewPicture(kTip, kHeaderId), 0, wxLEFT | wxTOP | wxBOTTOM, 5);
    m_ZoomHint = NewTipText(kHeaderId);
    m_ZoomHintSizer->Add(m_ZoomHint, 1, wxALL, 5);
    return column;
}

wxSizer* ocWizStitch::Legend()
{
    wxBoxSizer* legend = new wxBoxSizer(wxVERTICAL);
    legend->Add(new wxStaticText(this, kHeaderId, _("Match quality:")), 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 0, 0);
    legend->Add(grid, 0, wxLEFT, 50);
    for (const DotPicture& dot : kDots)
    {
        // Only the last row gets a bottom border. It is recognised by its address, which works
        // because the loop takes the entries by reference; a longer table needs another index
        // here.
        const int last = &dot == &kDots[3] ? wxBOTTOM : 0;
        grid->Add(NewPicture(dot.name, kHeaderId), 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | last, 5);
        grid->Add(new wxStaticText(this, kHeaderId, wxGetTranslation(dot.label)), 0,
                  wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | last, 5);
    }
    return legend;
}

void ocWizStitch::CreateControls()
{
    // The rows outlive the controls: a change of layout must not lose the pairs or their state.
    ArrayOfFieldBoxItem pairs, points;
    // On the first build there are no lists yet, and the arrays stay empty.
    if (m_ImagePairs)
        m_ImagePairs->SaveItems(pairs);
    if (m_Markers)
        m_Markers->SaveItems(points);
    // DestroyChildren deletes these windows and SetSizer below deletes the old sizers, the zoom
    // hint's included. The pointers are cleared beforehand because UpdateTips and
    // ZoomMaximumAvailable take a non-null pointer as a live control.
    m_ImagesHeader = m_CountHeader = nullptr;
    m_PairDotHeader = m_CheckHeader = m_PointDotHeader = nullptr;
    m_PointHeader = m_LeftHeader = m_RightHeader = nullptr;
    m_ImagePairs = m_Markers = nullptr;
    m_ZoomHintSizer = nullptr;
    m_ZoomHint = m_TipText = nullptr;
    DestroyChildren();

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top, true);
    top->Add(MakeTitle(_("Place stitching points")), 0, wxALL, 5);
    // The first two layouts hold the lists and the controls. The default one adds the legend, the
    // page picture and the tip text, so m_TipText stays null in the others.
    switch (m_Layout)
    {
    case WizardLayoutHorizontal:
    {
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 1, wxEXPAND);
        row->Add(Lists(), 0, wxEXPAND);
        row->Add(5, 5);
        wxBoxSizer* controls = new wxBoxSizer(wxVERTICAL);
        row->Add(controls, 1, wxEXPAND);
        controls->Add(5, 5);
        controls->Add(ControlColumn(), 0, wxEXPAND);
        break;
    }
    case WizardLayoutVertical:
    {
        wxBoxSizer* block = new wxBoxSizer(wxVERTICAL);
        top->Add(block, 7, wxALIGN_CENTER_HORIZONTAL);
        block->Add(Lists(), 1, wxEXPAND);
        block->Add(ControlColumn(), 0, wxEXPAND);
        break;
    }
    default:
    {
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 1, wxEXPAND);
        wxBoxSizer* left = new wxBoxSizer(wxVERTICAL);
        row->Add(left, 7, wxEXPAND);
        left->Add(Lists(), 1, wxEXPAND);
        left->Add(Legend(), 0, wxEXPAND);
        left->Add(ControlColumn(), 0, wxEXPAND);
        row->Add(5, 5);
        wxBoxSizer* right = new wxBoxSizer(wxVERTICAL);
        // The columns share the width 7 to 6 after the 5-pixel gap: of 265 pixels the left gets
        // 140 and the right 120, if their minimum sizes allow it.
        row->Add(right, 6, wxEXPAND);
        right->Add(NewPicture("wizard_bitmaps/wiz_stitch.xpm", kHeaderId), 0, wxALIGN_RIGHT | wxALL, 5);
        right->Add(NewPicture(kTip, kHeaderId), 0, wxLEFT | wxTOP, 5);
        m_TipText = NewTipText(kHeaderId);
        right->Add(m_TipText, 1, wxEXPAND | wxALL, 5);
        break;
    }
    }

    // Validators go on once every control exists.
    FindWindow(SplitId)->SetValidator(ocRadioValidator(&m_View, 0, true));
    // The check box works on m_RotateAll, as the split button above works on m_View. The overlay
    // button needs no validator of its own, being the other half of the group.
    FindWindow(RotateAllId)->SetValidator(wxGenericValidator(&m_RotateAll));
    for (ocFieldBox* list : {m_ImagePairs, m_Markers})
        list->SetFieldCount(kFields);
    // The rows return with the state saved at the top of this method, so a change of layout does
    // not call for a new detection.
    m_ImagePairs->RestoreItems(pairs);
    m_Markers->RestoreItems(points);
    ocWiz::CreateControls();
}

void ocWizStitch::AlignUnder(ocFieldBox* list, wxWindow* textHeader, wxWindow* const fieldHeaders[3])
{
    // Headers and list may have different parents or offsets, so both positions are taken in
    // screen coordinates and subtracted. With the list at 300 and a header at 420, the column
    // starts at 120. The headers must already be laid out for this to hold.
    const int x0 = list->GetScreenPosition().x;
    list->m_ItemTextX = textHeader->GetScreenPosition().x - x0;
    list->m_ItemTextY = -1;
    list->Refresh();
    // The index in fieldHeaders is the field number, not the place from left to right.
    for (int field = 0; field < kFields; ++field)
        list->SetFieldPos(field, fieldHeaders[field]->GetScreenPosition().x - x0, -1);
}

void ocWizStitch::UpdateTips()
{
    // The layout shows the match-quality legend as controls of its own, so the inline tip has only
    // the texts.
    ocWiz::UpdateTips();
    if (m_ZoomHint)
        SetWrappedTip(m_ZoomHint, Cor_String(_("Hold Ctrl+Shift for momentary 500%% zoom.")));
    if (m_Markers)
    {
        // Fields 0 and 1 are the check marks for the left and right spot, and field 2 is the dot,
        // although its header stands leftmost. ShowMarkers fills the fields by the same numbers.
        wxWindow* const fields[3] = {m_LeftHeader, m_RightHeader, m_PointDotHeader};
        AlignUnder(m_Markers, m_PointHeader, fields);
    }
    if (m_ImagePairs)
    {
        // Field 0 is the count, 1 the check mark and 2 the dot that ShowImagepairs sets.
        wxWindow* const fields[3] = {m_CountHeader, m_CheckHeader, m_PairDotHeader};
        AlignUnder(m_ImagePairs, m_ImagesHeader, fields);
    }
}

wxArrayString ocWizStitch::TipTexts()
{
    wxArrayString texts;
    texts.Add(_("Select from the \"Images\" list box to show a pair of images on screen.  Then select one or more "
                "stitching points to view them or click on an image to place the next point in numerical sequence."));
    // The automatic method adds no text of its own, which leaves two texts; the others have three.
    const int method = Method();
    if (method == StitchManual)
        texts.Add(ManualPhotoText());
    else if (method == StitchManualDocument)
        texts.Add(ManualDocumentText());
    else if (method == StitchSemiAutomatic)
        texts.Add(SemiAutomaticText());
    // This must remain the last entry, because Tip() puts the legend just before it.
    texts.Add(_("Use the Help button for full instructions."));
    return texts;
}

std::vector<wxWindow*> ocWizStitch::InlineTips()
{
    return {m_TipText};
}

ArrayOfTipItem* ocWizStitch::Tip()
{
    // The list is a member that is refilled at each call, so the returned pointer shows the new
    // contents after the next call and must not be deleted by the caller.
    m_Tips.Clear();
    const int method = Method();
    // The order follows the method numbers 0 to 3. Any other number falls back to the general key
    // below.
    static const char* const keys[] = {
        "Instructions for Place stitching points, fully automatic photo stitch",
        "Instructions for Place stitching points, semi-automatic photo stitch",
        "Instructions for Place stitching points, manual photo stitch",
        "Instructions for Place stitching points, manual document stitch",
    };
    m_Tips.Add(TipItem(method >= 0 && method <= 3 ? keys[method] : "Instructions for Place stitching points", 0));
    // The legend of the match-quality dots goes before the closing pointer to the help.
    const wxArrayString texts = TipTexts();
    // Stops one short of the end to keep the help pointer for last. Writing i + 1 on the left
    // avoids the unsigned wrap that size() - 1 would suffer with an empty array.
    for (size_t i = 0; i + 1 < texts.size(); ++i)
        m_Tips.Add(TipItem(texts[i], 0));
    m_Tips.Add(TipItem(_("Match quality:"), 0));
    for (const DotPicture& dot : kDots)
        m_Tips.Add(TipItem(GetBitmapResource(dot.name), wxGetTranslation(dot.label), 3));
    m_Tips.Add(TipItem(texts.Last(), 0));
    return &m_Tips;
}

void ocWizStitch::ZoomMaximumAvailable(bool show)
{
    // Can be called while no controls exist, and then does nothing.
    if (!m_ZoomHintSizer || !GetSizer())
        return;
    // The hint's sizer is nested in others, so the search has to be recursive. Layout then closes
    // or opens the gap.
    GetSizer()->Show(m_ZoomHintSizer, show, true);
    Layout();
}

// ---- data ----

bool ocWizStitch::TransferDataToWindow()
{
    return TransferDataToWindow(false);
}

bool ocWizStitch::TransferDataToWindow(bool all)
{
    // Set before the base class copies the members to the controls. Each transfer thus puts the
    // check box back to the method's default: on for semi-automatic, off for the rest.
    m_RotateAll = Method() == StitchSemiAutomatic;
    return ocWiz::TransferDataToWindow(all);
}

bool ocWizStitch::IsPageComplete()
{
    // One pair, and so two images, is the least that can be stitched. Whether the pairs are solved
    // is tested on Next, not here.
    return GetImageCount() > 1;
}

bool ocWizStitch::CurrentlySplit()
{
    // 0 is the value the radio validator ties to the split button.
    return m_View == 0;
}

void ocWizStitch::OnRotateAllUpdate(wxUpdateUIEvent& event)
{
    // Manual document stitching is the one method that does not offer a common rotation.
    event.Enable(Method() != StitchManualDocument);
}

// ---- the lists ----

bool ocWizStitch::IsFullySolved(bool ask)
{
    // With ask false this is a silent verdict, used for the dots and for NextOrBackSituation. With
    // ask true it may show a message, and it can return true with unsolved pairs if the user
    // agrees to go on. For 3 pairs with 2 solved, semi-automatic passes at once, while the other
    // methods put the question.
    ocPanoramaImage* panorama = Panorama();
    if (!panorama || !m_ImagePairs || m_ImagePairs->GetCount() == 0)
    {
        if (ask)
            Inform(_("You must select at least two images to stitch."));
        return false;
    }
    int pairs = 0;
    int solved = 0;
    // Stops before the last image, which begins no pair.
    for (wxListOfImagesNode* node = panorama->GetSourceImages()->GetFirst(); node && node->GetNext();
         node = node->GetNext())
    {
        ++pairs;
        const ocAlignableImage* first = dynamic_cast<ocAlignableImage*>(node->GetData());
        if (first && first->m_SimplexSolved)
            ++solved;
    }
    const int method = Method();
    if (method == StitchSemiAutomatic)
    {
        // One solved pair is enough for this method, and with none there is no offer to go on.
        if (solved > 0)
            return true;
        if (ask)
            Inform(SemiAutomaticText());
        return false;
    }
    if (solved == pairs)
        return true;
    if (!ask)
        return false;
    // Document stitching puts the question even when no pair is solved; the photo methods below
    // refuse in that case.
    if (method == StitchManualDocument)
        return AskToAdvance(ManualDocumentText());
    if (solved == 0)
    {
        // Reached by the automatic method as well as by manual photo stitching.
        Inform(ManualPhotoText());
        return false;
    }
    return AskToAdvance(ManualPhotoText());
}

void ocWizStitch::ShowImagepairs()
{
    if (!Panorama() || !m_ImagePairs)
        return;
    // Worked out once before the loop, as the verdict on the whole set is the same for each row.
    const bool fullySolved = IsFullySolved(false);
    const wxBitmap check = GetBitmapResource(kChecked);
    const int rows = static_cast<int>(m_ImagePairs->GetCount());
    for (int row = 0; row < rows; ++row)
    {
        ocAlignableImage* first = PairFirst(row);
        if (!first)
            continue;
        const double largest = LargestError(first);
        // A dot needs both the permission of DotsShown and at least one point with an error.
        // Otherwise the null colour removes a dot left from an earlier state.
        const bool dot = DotsShown(first, fullySolved) && largest >= 0;
        m_ImagePairs->SetFieldDot(row, 2, dot ? DotColour(largest) : wxNullColour);
        ShowPairRow(m_ImagePairs, row, first, check);
    }
}

void ocWizStitch::ShowMarkers(ocAlignableImage* first, const ListOfDecorations* list)
{
    if (!m_Markers)
        return;
    const bool fullySolved = IsFullySolved(false);
    // The list is emptied before the test below, so passing a null list is the way to clear it.
    m_Markers->Clear();
    if (!list)
        return;
    const wxBitmap check = GetBitmapResource(kChecked);
    for (ocDecoration* decoration : *list)
    {
        ocStitchDecoration* point = dynamic_cast<ocStitchDecoration*>(decoration);
        if (!point)
            continue;
        // The id is itself the character shown as the row's name.
        const int row = m_Markers->Append(wxString(static_cast<wxChar>(point->GetId())));
        const double error = point->GetRelativeError();
        const bool dot = point->IsDefined() && error >= 0 && DotsShown(first, fullySolved);
        m_Markers->SetFieldDot(row, 2, dot ? DotColour(error) : wxNullColour);
        // Each side has its own check mark, so a point placed in just one image shows which side
        // is still open.
        m_Markers->SetFieldBitmap(row, 0, point->IsThisSpotDefined() ? check : wxNullBitmap);
        m_Markers->SetFieldBitmap(row, 1, point->IsThatSpotDefined() ? check : wxNullBitmap);
        // The selection is held by the points, and the rebuilt row takes it over.
        m_Markers->Select(row, point->GetSelected());
    }
}

void ocWizStitch::ShowSeam(int pair)
{
    ocPanoramaImage* panorama = Panorama();
    ocAlignableImage* a = PairFirst(pair);
    // If pair is valid, pair + 1 is too, because PairCount is one less than the number of images.
    // A selection of -1 gives null for both images and ends the method below.
    ocAlignableImage* b = PairFirst(pair) ? dynamic_cast<ocAlignableImage*>(
                                                panorama->GetSourceImages()->Item(pair + 1)->GetData())
                                          : nullptr;
    if (!a || !b)
        return;
    if (m_ImagePairs && pair < static_cast<int>(m_ImagePairs->GetCount()))
        m_ImagePairs->SetSelection(pair);
    // The first image carries the decorations of the pair. The alignment rectangles are hidden
    // here and the stitching points shown, since this page works with the points.
    for (ocDecoration* decoration : *a->GetDecorations())
    {
        if (dynamic_cast<ocAlignRect*>(decoration))
            decoration->SetVisible(false);
        else if (dynamic_cast<ocStitchDecoration*>(decoration))
            decoration->SetVisible(true);
    }
    // The view follows m_View, so callers must have copied the radio buttons into it first.
    // m_FirstShow is passed on as true once after each activation and is cleared right after.
    if (m_Frame)
        m_Frame->Advise(panorama, a, b, AlignTaskFocalLengthAndBarrel, m_View == 0 ? ChoiceYes : ChoiceNo,
                        m_FirstShow);
    m_FirstShow = false;
    ZoomMaximumAvailable(true);
    ShowMarkers(a, a->GetDecorations());
}

ocFieldBox* ocWizStitch::PairList() const
{
    return m_ImagePairs;
}

// ---- activation ----

void ocWizStitch::OnSetActive()
{
    ocWiz::OnSetActive();
    // These flags hold for one visit to the page and are reset on each activation.
    m_FirstShow = true;
    m_ZoomTipShown = false;
    m_SuggestedAutoFocal = false;
    m_SuggestedManual = false;
    m_SuggestedReview = false;
}

void ocWizStitch::DoSetActive()
{
    // Comes first because the lists below are built from the document's wizard panorama.
    if (m_Frame)
        m_Frame->WizardCreatePanoramaImage(nullptr);
    // A missing current pair, reported as a negative number, becomes the first pair.
    const int shown = std::max(0, CurrentImagePair());
    ocPanoramaImage* panorama = Panorama();
    ocPanoramaWindow* window = Window();
    ocAlignImage* pair = window && dynamic_cast<ocDualWindow*>(window)
                             ? dynamic_cast<ocAlignImage*>(window->GetCurrentImage())
                             : nullptr;
    // If the window already shows a pair of this same panorama, the rows still fit and are kept.
    // After a change of panorama they would name the wrong images.
    const bool keepLists = pair && panorama && pair->m_Panorama == panorama;
    if (!keepLists && m_ImagePairs)
    {
        m_ImagePairs->Clear();
        const int n = panorama ? static_cast<int>(panorama->GetSourceImages()->GetCount()) : 0;
        if (n > 1)
        {
            m_ImagePairs->Append(PairLabels(panorama));
            // When each pair has a valid stored result, showing it is enough; a single pair
            // without one sends the whole set through DetectFromMarkers.
            bool allStored = true;
            for (int p = 0; p < PairCount(); ++p)
                allStored = allStored && PairFirst(p) && PairFirst(p)->m_SimplexApplied.valid;
            if (allStored)
                ShowImagepairs();
            else
                DetectFromMarkers(false);
        }
    }
    // Runs after the rows exist, because it selects the row of the pair.
    ShowSeam(shown);
    ocWiz::DoSetActive();
}

// ---- leaving ----

int ocWizStitch::NextOrBackSituation(bool next)
{
    // Packs four yes-or-no facts into an index from 0 to 15: 8 for several pairs, 4 for a method
    // other than semi-automatic, 2 for solved, 1 for standing at the end in the direction of
    // travel. Three pairs, manual, unsolved, with the last one selected give 8 + 4 + 1 = 13 on
    // Next.
    const int rows = m_ImagePairs ? static_cast<int>(m_ImagePairs->GetCount()) : 0;
    const int selection = m_ImagePairs ? m_ImagePairs->GetSelection() : -1;
    int index = 0;
    if (rows >= 2)
        index += 8;
    if (Method() != StitchSemiAutomatic)
        index += 4;
    if (IsFullySolved(false))
        index += 2;
    if (next ? selection == rows - 1 : selection == 0)
        index += 1;
    return index;
}

bool ocWizStitch::LeaveForWizardStep(bool next)
{
    // The profile holds one letter per situation. In the default, indexes 0 to 7 are w, so with
    // fewer than two pairs the wizard step is taken at once; from 8 on the user is asked.
    const wxString behaviour = GetProfileString(next ? "stitch next behavior" : "stitch back behavior",
                                                "wwwwwwww????????");
    const size_t index = static_cast<size_t>(NextOrBackSituation(next));
    // A string too short for the index counts as a question mark.
    const wxChar choice = behaviour.length() > index ? static_cast<wxChar>(behaviour[index]) : wxChar('?');
    if (choice == 'W' || choice == 'w')
        return true;
    // An i moves to the neighbouring pair without asking, and any character other than w or i
    // asks.
    if (choice != 'I' && choice != 'i')
    {
        ocWizardQ question(next ? _("Advance to the next image pair or to the next Wizard step?")
                                : _("Back to the previous image pair or to the previous Wizard step?"),
                           next ? _("Next image pair") : _("Previous image pair"),
                           next ? _("Next Wizard step") : _("Previous Wizard step"), false, this);
        const int answer = question.ShowModal();
        if (answer == ocWizardQ::RightId)
            return true;
        // Closing the question without a choice changes neither the pair nor the page.
        if (answer != ocWizardQ::LeftId)
            return false;
    }
    if (next)
        DoNextSeam();
    else
        DoPrevSeam();
    // The move went to another pair, so the callers must keep the wizard on this page.
    return false;
}

int ocWizStitch::OnWizardNext()
{
    if (!Validate() || !TransferDataFromWindow())
        return -1;
    // The order matters: the question about incomplete points comes up only after it is settled
    // that the user is leaving the page and not just moving to the next pair.
    if (!LeaveForWizardStep(true) || !IsFullySolved(true))
        return -1;
    return ocWiz::OnWizardNext();
}

int ocWizStitch::OnWizardBack()
{
    // Going back does not require solved pairs, so IsFullySolved is not asked to speak up here.
    if (!TransferDataFromWindow() || !LeaveForWizardStep(false))
        return -1;
    if (m_Frame)
    {
        m_Frame->SetMode(PanoramaModeThumbnails, ChoiceNo);
        m_Frame->DeleteWizardPreview();
    }
    if (ocWiz::OnWizardBack() == -1)
        return -1;
    // The base class is consulted only for a refusal; the target page is chosen here. Document
    // stitching returns to the quality page, the other methods to the kind page.
    return Method() == StitchManualDocument ? QualityPage : KindPage;
}

void ocWizStitch::OnWizardCancel()
{
    // A page that is not showing leaves the frame's mode alone.
    if (IsShown() && m_Frame)
        m_Frame->SetMode(PanoramaModeThumbnails, ChoiceNo);
    ocWiz::OnWizardCancel();
}

// ---- controls' events ----

void ocWizStitch::OnImagepairSelected(wxCommandEvent&)
{
    ocPanoramaImage* panorama = Panorama();
    if (panorama && panorama->GetSourceImages()->GetCount() > 1)
        ShowSeam(m_ImagePairs->GetSelection());
    TransferDataToWindow();
}

void ocWizStitch::OnMarkers(wxCommandEvent&)
{
    SwitchView(true);
}

void ocWizStitch::OnEvaluate(wxCommandEvent&)
{
    SwitchView(false);
}

void ocWizStitch::SwitchView(bool split)
{
    // Brings m_View up to date with the radio buttons, which ShowSeam reads further down.
    if (!TransferDataFromWindow())
        return;
    // In overlap mode the pair is already on screen, so switching the split is enough. In another
    // mode ShowSeam sets up the selected pair from the start.
    if (m_Frame && m_Frame->m_Mode == PanoramaModeOverlap)
    {
        m_Frame->SetMode(PanoramaModeOverlap, split ? ChoiceYes : ChoiceNo);
        // The hint needs the split view and a window scale below 5, and is hidden otherwise.
        ocPanoramaWindow* window = Window();
        // The overlay only shows the points: no zoom to place them.
        ZoomMaximumAvailable(split && window && window->GetScale() < 5);
    }
    else
        ShowSeam(m_ImagePairs->GetSelection());
    TransferDataToWindow();
}
