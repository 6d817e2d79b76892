/*
 * Shows the panorama stitched from reduced copies of the photographs, so that alignment and warp
 * can be judged before the full-size result. Working is the full-size panorama that holds the
 * solution; Preview is the reduced one, made when there is none yet and afterwards resized and
 * refreshed from Working. DoSetActive checks that the pairs are solved, calling DetectFromMarkers
 * if needed, and DoPreview then scales the settings, positions and stitching points, stitches and
 * decorates the result. m_ZoomIndex selects the shrink factor from arShrink, and m_Solved enables
 * the list and the zoom box. A failure goes through ReportFailure, which returns the frame to
 * thumbnails.
 */
#include "wizard/ocWizPreview.h"

#include "frame/ocFrame.h"
#include "views/ocFieldBox.h"
#include "views/ocPanoramaWindow.h"
#include "wizard/ocWizCamera.h"
#include "wizard/ocWizMethod.h"
#include "wizard/ocWizStitch.h"
#include "wizard/ocWizard.h"

#include "align/ocAlignableImage.h"
#include "decorations/ocMask.h"
#include "decorations/ocPolylineDecoration.h"
#include "decorations/ocSeam.h"
#include "decorations/ocStitchDecoration.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"
#include "stages/ocResampledImage.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/valgen.h>

#include <algorithm>
#include <vector>


wxIMPLEMENT_CLASS(ocWizPreview, ocWiz);

// Divisors for the preview size, indexed by m_ZoomIndex and by the rows of the zoom box. They have
// to ascend, since FirstZoomIndex takes the first one that is large enough.
const double ocWizPreview::arShrink[ocWizPreview::ShrinkCount] = {1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                                                  11, 12, 14, 17, 20, 25, 33, 50, 100};

namespace
{
const wchar_t* const CheckedPicture = L"button_bitmaps/checked.xpm";

wxString BackAdvice()
{
    return Cor_Message(_("Please return to the previous Wizard step to adjust the stitching points."));
}

using ocMask::Rint;
}  // namespace

wxBEGIN_EVENT_TABLE(ocWizPreview, ocWiz)
    EVT_UPDATE_UI(ocWiz::PreviewPage, ocWiz::OnWizUpdate)
    EVT_UPDATE_UI(ocWizPreview::PairListId, ocWizPreview::OnImagepairUpdate)
    EVT_LISTBOX_DCLICK(ocWizPreview::PairListId, ocWizPreview::OnImagepairDoubleClicked)
    EVT_LISTBOX(ocWizPreview::PairListId, ocWizPreview::OnImagepairSelected)
    EVT_COMBOBOX(ocWizPreview::ZoomComboId, ocWizPreview::OnZoomPercentSelected)
    EVT_UPDATE_UI(ocWizPreview::ZoomComboId, ocWizPreview::OnZoomPercentUpdate)
    EVT_BUTTON(ocWizPreview::ApplyWarpId, ocWizPreview::OnApplyWarp)
    EVT_UPDATE_UI(ocWizPreview::ApplyWarpId, ocWizPreview::OnApplyWarpUpdate)
    EVT_BUTTON(ocWizPreview::ResetWarpId, ocWizPreview::OnResetWarp)
    EVT_UPDATE_UI(ocWizPreview::ResetWarpId, ocWizPreview::OnResetWarpUpdate)
    EVT_BUTTON(ocWizPreview::DefaultWarpId, ocWizPreview::OnDefaultWarp)
    EVT_UPDATE_UI(ocWizPreview::DefaultWarpId, ocWizPreview::OnDefaultWarpUpdate)
wxEND_EVENT_TABLE()

ocWizPreview::ocWizPreview(ocFrame* frame, ocWizard* wizard)
    : ocWiz(frame, wizard),
      m_Solved(false),
      m_ZoomIndex(-1),
      m_ImagesLabel(nullptr),
      m_CountLabel(nullptr),
      m_CheckIcon(nullptr),
      m_PairList(nullptr),
      m_ZoomCombo(nullptr),
      m_TipText(nullptr),
      m_ScaleU(0.0),
      m_ScaleV(0.0),
      m_DragAnchor(-1),
      m_UpAxis(0, 1, 0),
      m_PitchMin(0.0),
      m_PitchMax(0.0),
      m_RollMin(0.0),
      m_RollMax(0.0)
{
    // Until the first preview is made m_ZoomIndex is -1, which means that no size is chosen;
    // OnZoomPercentSelected and UpdateTips test for it.
    ClearAnchors();
    m_ShowSourceImages = false;
    m_HideComputedThumbnails = true;
    m_ShowComputedThumbnails = false;
    Create(wizard, PreviewPage);
}

// ---- context ----

int ocWizPreview::Method() const
{
    return m_Frame && m_Frame->m_WizMethod ? m_Frame->m_WizMethod->m_Method : 0;
}

ocPanoramaImage* ocWizPreview::Working() const
{
    ocPanoramaDoc* doc = Document();
    return doc ? doc->m_WizardPanorama : nullptr;
}

ocPanoramaImage* ocWizPreview::Preview() const
{
    return m_Frame ? m_Frame->m_WizardPreview : nullptr;
}

ocPanoramaWindow* ocWizPreview::Window() const
{
    return m_Frame ? m_Frame->GetPanoramaWindow() : nullptr;
}

std::vector<ocAlignableImage*> ocWizPreview::SourcesOf(ocPanoramaImage* panorama)
{
    // An image that is not alignable leaves a null entry instead of being dropped, so that index i
    // stays the i-th source and matches row i of the pair list. Callers have to test the entries;
    // a null panorama gives an empty vector.
    std::vector<ocAlignableImage*> sources;
    if (panorama)
        for (ocImage* image : *panorama->GetSourceImages())
            sources.push_back(dynamic_cast<ocAlignableImage*>(image));
    return sources;
}

// ---- controls ----

wxSizer* ocWizPreview::ListBlock()
{
    // The heading does more than label the list: UpdateTips reads where these three controls ended
    // up and puts the list's columns under them.
    wxBoxSizer* block = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* heading = new wxBoxSizer(wxHORIZONTAL);
    block->Add(heading, 0, wxEXPAND);
    heading->Add(5, 5);
    heading->Add(m_ImagesLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP, 5);
    heading->Add(5, 5, 1);
    heading->Add(m_CountLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP, 5);
    heading->Add(m_CheckIcon, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP, 5);
    heading->Add(25, 5);
    block->Add(m_PairList, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    return block;
}

wxSizer* ocWizPreview::ResolutionRow()
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_STATIC, _("Preview resolution")), 0,
             wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    row->Add(m_ZoomCombo, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return row;
}

void ocWizPreview::CreateControls()
{
    ArrayOfFieldBoxItem rows;
    // A rebuilt layout must not lose the pair rows, so they are saved before the list box is
    // destroyed and restored into the new one once it has its two fields.
    const bool keepRows = m_PairList != nullptr;
    if (keepRows)
        m_PairList->SaveItems(rows);
    // These pointers double as tests for whether a control exists, so none may still point at a
    // window that DestroyChildren removes.
    m_ImagesLabel = m_CountLabel = m_TipText = nullptr;
    m_CheckIcon = nullptr;
    m_PairList = nullptr;
    m_ZoomCombo = nullptr;
    DestroyChildren();

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top, true);
    top->Add(MakeTitle(_("Preview at low resolution")), 0, wxALL, 5);
    m_ImagesLabel = new wxStaticText(this, wxID_STATIC, _("Images"));
    m_CountLabel = new wxStaticText(this, wxID_STATIC, _("#"), wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    m_CheckIcon = new wxStaticBitmap(this, wxID_STATIC, GetBitmapResource(CheckedPicture), wxDefaultPosition,
                                     wxSize(13, 13));
    m_PairList = new ocFieldBox(this, PairListId, wxDefaultPosition, wxSize(100, 100), wxSUNKEN_BORDER);
    m_PairList->SetMinSize(wxSize(100, 100));
    m_ZoomCombo = new wxComboBox(this, ZoomComboId, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_READONLY, wxGenericValidator(&m_ZoomIndex));
    wxButton* apply = new wxButton(this, ApplyWarpId, _("Apply warp"));
    wxButton* reset = new wxButton(this, ResetWarpId, _("Reset warp lines"));
    wxButton* standard = new wxButton(this, DefaultWarpId, _("Apply default warp"));
    auto addButtons = [&](wxSizer* sizer) {
        sizer->Add(apply, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
        sizer->Add(reset, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
        sizer->Add(standard, 0, wxEXPAND | wxALL, 5);
    };

    switch (m_Layout)
    {
    case WizardLayoutHorizontal:
    {
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 1);
        row->Add(ListBlock(), 0, wxEXPAND);
        wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
        row->Add(column, 0, wxALIGN_BOTTOM);
        column->Add(ResolutionRow());
        addButtons(column);
        break;
    }
    case WizardLayoutVertical:
        top->Add(ListBlock(), 1);
        top->Add(ResolutionRow());
        addButtons(top);
        break;
    default:
    {
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 1, wxEXPAND);
        wxBoxSizer* left = new wxBoxSizer(wxVERTICAL);
        row->Add(left, 1, wxEXPAND);
        left->Add(ListBlock(), 1);
        wxBoxSizer* controls = new wxBoxSizer(wxVERTICAL);
        left->Add(controls, 0, wxEXPAND);
        controls->Add(ResolutionRow());
        addButtons(controls);
        wxBoxSizer* right = new wxBoxSizer(wxVERTICAL);
        row->Add(right, 1);
        right->Add(NewPicture("wizard_bitmaps/wiz_preview.xpm"), 0, wxALIGN_RIGHT | wxALL, 5);
        right->Add(NewPicture("miscellaneous_bitmaps/tip.xpm"), 0, wxLEFT | wxTOP, 5);
        m_TipText = NewTipText(wxID_STATIC);
        right->Add(m_TipText, 0, wxEXPAND | wxALL, 5);
        break;
    }
    }
    m_PairList->SetFieldCount(2);
    if (keepRows)
        m_PairList->RestoreItems(rows);
    ocWiz::CreateControls();
}

wxBitmap ocWizPreview::GetBitmapResource(const wxString& name)
{
    const wxBitmap registered = PagePicture(name);
    if (registered.IsOk())
        return registered;
    // The solved mark is the stitching page's, so a pair looks the same on both pages.
    if (name == CheckedPicture)
        return ocWizStitch::GetBitmapResource(name);
    return wxNullBitmap;
}

void ocWizPreview::InitDialog()
{
    ClearAnchors();
    ocWiz::InitDialog();
}

bool ocWizPreview::IsPageComplete()
{
    // Thumbnail mode means that no preview is on display, for instance after ReportFailure, and
    // then the page does not count as complete.
    return m_Frame && m_Frame->m_Mode != PanoramaModeThumbnails && GetImageCount() > 1;
}

int ocWizPreview::OnWizardNext()
{
    if (!Validate() || !TransferDataFromWindow())
        return -1;
    return ocWiz::OnWizardNext();
}

int ocWizPreview::OnWizardBack()
{
    return ocWiz::OnWizardBack();
}

void ocWizPreview::OnWizardCancel()
{
    if (IsShown() && m_Frame)
        m_Frame->SetMode(PanoramaModeThumbnails, ChoiceNo);
    ocWiz::OnWizardCancel();
}

// ---- tips ----

ArrayOfTipItem* ocWizPreview::Tip()
{
    // The quick tip's name follows the stitching method.
    const int method = Method();
    // The strings are keys for the tip, not text for the user, and are therefore not translated.
    // The index is the method number, looked up at each call because the method can change between
    // visits; a number outside 0 to 3 gets the general key.
    static const wchar_t* const keys[] = {
        L"Instructions for Preview at low resolution, fully automatic photo stitch",
        L"Instructions for Preview at low resolution, semi-automatic photo stitch",
        L"Instructions for Preview at low resolution, manual photo stitch",
        L"Instructions for Preview at low resolution, manual document stitch",
    };
    m_TipKey = method >= 0 && method <= 3 ? wxString(keys[method]) : wxString("Instructions for Preview at low resolution");
    return ocWiz::Tip();
}

wxArrayString ocWizPreview::TipTexts()
{
    wxArrayString texts;
    texts.Add(_("Select from the \"Images\" list box to highlight the overlap between one image and the next."));
    const wxString goBack =
        _("If you are not satisfied with the alignment, return to the previous Wizard step to add or edit the "
          "stitching points.");
    switch (Method())
    {
    case StitchAutomatic:
        texts.Add(_("If you are not satisfied with the image alignment, you may need to use semi-automatic "
                    "or manual stitching instead."));
        break;
    case StitchSemiAutomatic:
        texts.Add(goBack);
        texts.Add(_("If you cannot get satisfactory results, you may need to use manual stitching instead."));
        break;
    case StitchManual:
        texts.Add(goBack);
        texts.Add(_("For manual stitching, you may adjust the image warping by dragging the dots and then "
                    "applying the warp."));
        break;
    default:
        texts.Add(goBack);
        break;
    }
    texts.Add(_("Use the Help button for full instructions."));
    return texts;
}

std::vector<wxWindow*> ocWizPreview::InlineTips()
{
    return {m_TipText};
}

void ocWizPreview::UpdateTips()
{
    ocWiz::UpdateTips();
    if (m_PairList)
    {
        // Screen positions are turned into positions inside the list by subtracting its origin:
        // with the list at x = 200 and the count label at x = 290, field 0 starts at 90. The
        // layout has to be done by then, or the labels have no final place yet.
        const wxPoint origin = m_PairList->ClientToScreen(wxPoint(0, 0));
        m_PairList->m_ItemTextX = m_ImagesLabel->GetScreenPosition().x - origin.x;
        m_PairList->m_ItemTextY = -1;
        m_PairList->SetFieldPos(0, m_CountLabel->GetScreenPosition().x - origin.x, -1);
        m_PairList->SetFieldPos(1, m_CheckIcon->GetScreenPosition().x - origin.x, -1);
        m_PairList->Refresh();
    }
    if (m_ZoomCombo)
    {
        // Filling the box anew drops its selection, so it is set again from m_ZoomIndex. The
        // entries are rounded percentages, such as 33% for a shrink of 3 and 6% for 17 (100 / 17 =
        // 5.88).
        m_ZoomCombo->Clear();
        for (double shrink : arShrink)
            m_ZoomCombo->Append(wxString::Format("%d%%", Rint(100 / shrink)));
        if (m_ZoomIndex >= 0)
            m_ZoomCombo->SetSelection(m_ZoomIndex);
    }
}

// ---- activation ----

void ocWizPreview::ReportFailure(const wxString& text)
{
    app->MessageBox(text + "\n\n" + BackAdvice(), wxOK, 0);
    if (m_Frame)
        m_Frame->SetMode(PanoramaModeThumbnails, ChoiceKeep);
}

void ocWizPreview::DoSetActive()
{
    const int pair = std::max(CurrentImagePair(), 0);
    ocWizCamera* camera = m_Frame ? m_Frame->m_WizCamera : nullptr;
    if (camera)
    {
        // The limits depend on the camera page's focal length, confidence and barrel choice, so
        // they are computed at each activation, when the user may have changed them there.
        const Confidence confidence = static_cast<Confidence>(camera->m_Confidence);
        const ocSimplexVector low = ocPanoramaImage::GetSimplexMin(camera->m_FocalLength, confidence, camera->m_AutoBarrel);
        const ocSimplexVector high =
            ocPanoramaImage::GetSimplexMax(camera->m_FocalLength, confidence, camera->m_AutoBarrel);
        m_PitchMin = low.thisPitch;
        m_PitchMax = high.thisPitch;
        m_RollMin = low.thisRoll;
        m_RollMax = high.thisRoll;
    }

    const std::vector<ocAlignableImage*> sources = SourcesOf(Working());
    if (m_PairList)
    {
        m_PairList->Clear();
        m_PairList->Append(PairLabels(Working()));
        if (pair < static_cast<int>(m_PairList->GetCount()))
            m_PairList->SetSelection(pair);
    }

    m_Solved = true;
    // Source i holds the solution for the pair i and i + 1, so the last source is not examined:
    // four sources have three pairs, 0 to 2. One missing solution is enough to start the
    // detection.
    for (size_t i = 0; i + 1 < sources.size(); ++i)
        if (!sources[i] || !sources[i]->m_SimplexApplied.valid)
        {
            m_Solved = false;
            break;
        }
    bool preview = true;
    if (m_Solved)
        ShowImagepairs();
    else
    {
        // Without a reset, existing solutions are not cleared beforehand. DetectFromMarkers fills
        // the list rows itself when it succeeds, which is why only the solved branch calls
        // ShowImagepairs.
        m_Solved = DetectFromMarkers(false);
        if (!m_Solved)
        {
            ReportFailure(Cor_Message(_("Stitching point analysis did not find an acceptable solution.")));
            preview = false;
        }
    }
    if (preview)
    {
        // The anchors of an earlier visit would tilt the grid the preview draws.
        ClearAnchors();
        DoPreview();
    }
    ocWiz::DoSetActive();
    // Comes after DoPreview, which may have picked m_ZoomIndex, so that the zoom box shows it.
    TransferDataToWindow();
}

int ocWizPreview::FirstZoomIndex(int extentHeight, int clientHeight)
{
    // Picks a shrink that makes the panorama about 300 pixels high, or as high as a smaller
    // window. An extent of 3000 in a window of 600 gives 3000 / 300 = 10 and so index 9, shrink
    // 10. The search starts at index 2, so the first preview is reduced by at least 3; a client
    // height of 0 with a positive extent divides to infinity and is clamped to 100.
    double ratio = clientHeight > 299 ? extentHeight / 300.0 : static_cast<double>(extentHeight) / clientHeight;
    ratio = std::min(std::max(ratio, 2.0), 100.0);
    int index = 2;
    while (index < ShrinkCount - 1 && arShrink[index] < ratio)
        ++index;
    return index;
}

std::vector<ocPoint> ocWizPreview::SourceBoxes(const std::vector<ocAlignableImage*>& sources, int* extentHeight)
{
    // A source's position is the sum of the offsets after the first; the boxes start at (0, 0).
    std::vector<ocPoint> box(sources.size());
    int minX = 0, minY = 0;
    // Offsets of (100, -20) and (90, 30) put the sources at (0, 0), (100, -20) and (190, 10). The
    // lowest y is -20, so the second loop moves them to (0, 20), (100, 0) and (190, 30); with
    // sources 500 high the extent is 530. Entries must not be null, which DoPreview checks.
    for (size_t k = 1; k < sources.size(); ++k)
    {
        box[k] = ocPoint(box[k - 1].x + sources[k]->m_DeltaX, box[k - 1].y + sources[k]->m_DeltaY);
        minX = std::min(minX, box[k].x);
        minY = std::min(minY, box[k].y);
    }
    *extentHeight = 0;
    for (size_t k = 0; k < sources.size(); ++k)
    {
        box[k] = ocPoint(box[k].x - minX, box[k].y - minY);
        *extentHeight = std::max(*extentHeight, box[k].y + sources[k]->AlignableHeight());
    }
    return box;
}

void ocWizPreview::MakePreview(const std::vector<ocAlignableImage*>& sources, double shrink)
{
    ocPanoramaDoc* doc = Document();
    ocPanoramaImage* working = Working();
    ListOfImages reduced;
    // A ring's last source repeats the first: the preview makes its own repeat.
    const size_t used = sources.size() - (working->GetConnectEnds() ? 1 : 0);
    for (size_t k = 0; k < used; ++k)
    {
        // ResizeCopies computes the same rounded size, for instance 333 by 250 for 4000 by 3000 at
        // shrink 12, so copies made here are left as they are when it runs right afterwards.
        ocImage* image = sources[k]->m_Source;
        ocResampledImage* small = new ocResampledImage(image, Rint(image->m_Width / shrink),
                                                       Rint(image->m_Height / shrink), true, 0, "resized", 0, 0);
        reduced.Append(small);
        small->SetDocument(doc);
        small->SetColor(&doc->m_ColorCorrection);
        doc->AddImageToList(small, &doc->m_AllImages);
    }
    m_Frame->m_WizardPreview = doc->CreatePanoramaImage(static_cast<StitchingMethod>(working->m_StitchingMethod),
                                                        &reduced, working->GetConnectEnds());
}

bool ocWizPreview::ResizeCopies(const std::vector<ocAlignableImage*>& copies, double shrink)
{
    bool resized = false;
    for (ocAlignableImage* copy : copies)
    {
        // A copy's source is the reduced image, and that image's source is the photograph. The
        // size is computed from the photograph each time, so rounding does not pile up over
        // several zoom changes.
        ocImage* reduced = copy ? copy->m_Source : nullptr;
        ocImage* original = reduced ? reduced->m_Source : nullptr;
        if (!original)
            continue;
        const int w = Rint(original->m_Width / shrink), h = Rint(original->m_Height / shrink);
        if (reduced->m_Width != w || reduced->m_Height != h)
        {
            reduced->SetWidthAndHeight(w, h);
            reduced->Invalidate();
            resized = true;
        }
    }
    return resized;
}

void ocWizPreview::TakeWorkingSettings(ocPanoramaImage* preview, const std::vector<ocAlignableImage*>& sources,
                                       const std::vector<ocPoint>& box, double shrink)
{
    ocPanoramaImage* working = Working();
    const std::vector<ocAlignableImage*> copies = SourcesOf(preview);
    // Lengths in pixels, such as the focal length, the size and the offsets, are divided by
    // shrink; projection, angles, barrel amount and falloff are taken as they are.
    preview->m_StitchingMethod = working->m_StitchingMethod;
    preview->SetFilmPlane(working->m_FilmPlane);
    preview->SetProjection(working->m_Projection);
    preview->SetFalloffCorrection(working->m_FalloffAmount, working->m_FalloffSize, UpdateWrappers, nullptr);
    preview->SetFocalLength(working->m_FocalLength / shrink, UpdateWrappers, nullptr);
    preview->SetBarrelAmount(working->m_BarrelAmount, UpdateWrappers, nullptr);
    preview->SetWidthAndHeight(Rint(working->m_Width / shrink), Rint(working->m_Height / shrink));
    const size_t count = std::min(sources.size(), copies.size());
    for (size_t k = 0; k < count; ++k)
        if (copies[k])
        {
            copies[k]->SetProjection(sources[k]->m_Projection);
            preview->SetPitch(copies[k], sources[k]->m_Pitch, true, nullptr);
            preview->SetRoll(copies[k], sources[k]->m_Roll, true, nullptr);
        }
    preview->SetAlignableSize();

    // Each absolute position is rounded on its own, so that rounding errors do not add up.
    ocPoint previous(0, 0);
    for (size_t k = 0; k < count; ++k)
    {
        // At shrink 3 the positions 0, 100, 200 and 300 become 0, 33, 67 and 100, so the offsets
        // are 33, 34 and 33 and the last source lands right. Rounding each offset of 100 by itself
        // would add up to 99.
        const ocPoint q(Rint(box[k].x / shrink), Rint(box[k].y / shrink));
        if (copies[k])
            preview->SetDelta(copies[k]->m_Reference, copies[k], q.x - previous.x, q.y - previous.y, false);
        previous = q;
    }

    for (size_t k = 0; k < count; ++k)
    {
        if (!copies[k])
            continue;
        // Points from the previous preview go first, otherwise each refresh would add another set.
        copies[k]->SetDecorations(nullptr);
        for (ocDecoration* decoration : *sources[k]->GetDecorations())
        {
            ocStitchDecoration* point = dynamic_cast<ocStitchDecoration*>(decoration);
            if (!point || !point->IsDefined())
                continue;
            // A clone is scaled, so the point of the full-size panorama keeps its place: a spot at
            // (1200, 900) becomes (100, 75) at shrink 12.
            ocStitchDecoration* copy = static_cast<ocStitchDecoration*>(point->Clone());
            copy->SetThisSpotSource(point->GetThisSpotSource() / shrink);
            copy->SetThatSpotSource(point->GetThatSpotSource() / shrink);
            copies[k]->AddTailDecoration(copy);
        }
    }
}

void ocWizPreview::DoPreview()
{
    ocPanoramaDoc* doc = Document();
    ocPanoramaImage* working = Working();
    if (!doc || !working || !m_Frame)
        return;
    const bool fresh = Preview() == nullptr;
    working->SetAlignableSize();
    const std::vector<ocAlignableImage*> sources = SourcesOf(working);
    // SourceBoxes and MakePreview use the entries without testing them, so a single null source
    // stops the preview here.
    for (ocAlignableImage* source : sources)
        if (!source)
            return;
    int extentHeight = 0;
    const std::vector<ocPoint> box = SourceBoxes(sources, &extentHeight);

    // The mode is switched before the window is asked for, as the height of its client area
    // decides the first shrink.
    m_Frame->SetMode(PanoramaModeSingleImage, ChoiceKeep);
    ocPanoramaWindow* window = Window();
    if (fresh)
    {
        m_ZoomIndex = FirstZoomIndex(extentHeight, window ? window->GetClientSize().y : 0);
        MakePreview(sources, arShrink[m_ZoomIndex]);
    }
    ocPanoramaImage* preview = Preview();
    if (!preview)
        return;
    const double shrink = arShrink[m_ZoomIndex];
    // ResizeCopies stands before the || so that it runs in any case and is not skipped by
    // short-circuit evaluation.
    const bool rebuilt = ResizeCopies(SourcesOf(preview), shrink) || fresh;
    TakeWorkingSettings(preview, sources, box, shrink);

    // Fine tuning is switched off for this one stitch; the document's setting is put back before
    // the error is examined, so a failed stitch does not leave it off.
    const bool fineTune = doc->m_AutoFineTune;
    doc->m_AutoFineTune = false;
    // A stitch that made or resized nothing is quick enough to need no progress window.
    app->SilentProgress(!rebuilt);
    const wxString error = preview->Stitch(true, ConfidenceCertain, false, false);
    app->SilentProgress(false);
    doc->m_AutoFineTune = fineTune;
    if (!error.empty())
    {
        ReportFailure(error);
        return;
    }

    // Only a new preview sets the zoom to 1; a refresh leaves the zoom the user has set.
    if (fresh)
        m_Frame->ZoomTo(1.0);
    m_Frame->SetCurrentImage(preview, nullptr);
    // Asked for again, because showing another image may have changed the window.
    window = Window();
    if (window)
        preview->Decorate(window, nullptr);
    SetupStitchedCoordinateSystem();
    TransferDataToWindow();
    // ShowSeam hides the polyline decorations, so ShowWarp has to follow it, or its work could be
    // undone.
    ShowSeam(m_PairList ? m_PairList->GetSelection() : -1);
    ShowWarp();
    UncoverImage();
}

// ---- solving ----

bool ocWizPreview::DetectFromMarkers(bool reset)
{
    ocPanoramaWindow* window = Window();
    ocPanoramaImage* working = Working();
    ocWizCamera* camera = m_Frame ? m_Frame->m_WizCamera : nullptr;
    if (!working || !camera)
        return false;
    if (reset)
        ClearStitchingSolutions();
    if (!working->DetectFromMarkers(static_cast<StitchingMethod>(Method()), camera->m_FocalLength,
                                    static_cast<Confidence>(camera->m_Confidence), camera->m_AutoBarrel, window))
        return false;
    // With a certain focal length the user's number stands; otherwise the camera page takes over
    // the document's value after solving, and the next detection starts from it.
    if (camera->m_Confidence != ConfidenceCertain)
        camera->m_FocalLength = Document()->m_FocalLength;
    ShowImagepairs();
    return true;
}

void ocWizPreview::ShowImagepairs()
{
    ocPanoramaImage* working = Working();
    if (!working || !m_PairList)
        return;
    const std::vector<ocAlignableImage*> sources = SourcesOf(working);
    const wxBitmap check = GetBitmapResource(CheckedPicture);
    const int rows = static_cast<int>(m_PairList->GetCount());
    for (int i = 0; i < rows && i < static_cast<int>(sources.size()); ++i)
        if (sources[i])
            ShowPairRow(m_PairList, i, sources[i], check);
}

// ---- seams ----

void ocWizPreview::ShowSeam(int a)
{
    const std::vector<ocAlignableImage*> sources = SourcesOf(Working());
    // Pair a needs a source a + 1, so the last valid value is two less than the number of sources;
    // -1, no selection, is ignored and leaves the view as it is.
    if (a < 0 || a + 1 >= static_cast<int>(sources.size()))
        return;
    ocImage* left = sources[a] ? sources[a]->m_Source : nullptr;
    ocImage* right = sources[a + 1] ? sources[a + 1]->m_Source : nullptr;
    if (m_PairList)
        m_PairList->SetSelection(a);
    ocPanoramaWindow* window = Window();
    if (!window)
        return;
    // The preview's wrappers hold downscaled copies; the copies' own sources are the photographs.
    auto original = [](ocImage* wrapper) -> ocImage* {
        return wrapper && wrapper->m_Source ? wrapper->m_Source->m_Source : nullptr;
    };
    for (wxListOfDecorationsNode* node = window->FirstDecoration(); node; node = node->GetNext())
    {
        ocDecoration* decoration = node->GetData();
        if (ocSeam* seam = dynamic_cast<ocSeam*>(decoration))
        {
            seam->SetMovable(false);
            // Both sides have to match in order, so in a ring of two images the seam from the
            // first to the second is told from the one back to the first.
            const bool shown = original(seam->GetLeftImage()) == left && original(seam->GetRightImage()) == right;
            seam->SetVisible(shown);
            if (shown)
            {
                const ocPoint centre = seam->GetBounds().CenterPoint();
                window->SetScale(window->GetScale(), Vector2(centre.x, centre.y));
            }
        }
        else if (dynamic_cast<ocPolylineDecoration*>(decoration))
            decoration->SetVisible(false);
    }
}

ocFieldBox* ocWizPreview::PairList() const
{
    return m_PairList;
}

// ---- handlers ----

void ocWizPreview::OnImagepairUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_Solved);
}

void ocWizPreview::OnZoomPercentUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_Solved);
}

void ocWizPreview::OnDefaultWarpUpdate(wxUpdateUIEvent& event)
{
    event.Enable(Method() == StitchManual);
}

void ocWizPreview::OnImagepairSelected(wxCommandEvent&)
{
    ocPanoramaImage* working = Working();
    if (working && working->GetSourceImages()->GetCount() > 1 && m_PairList)
        ShowSeam(m_PairList->GetSelection());
    TransferDataToWindow();
}

void ocWizPreview::OnImagepairDoubleClicked(wxCommandEvent&)
{
    ocPanoramaImage* working = Working();
    // The listing of the solution is shown only with both Ctrl and Alt held down; a plain double
    // click does nothing.
    if (!wxGetKeyState(WXK_CONTROL) || !wxGetKeyState(WXK_ALT) || !working || !m_PairList)
        return;
    std::vector<ocAlignableImage*> firsts = SourcesOf(working);
    // Sources beyond the rows of the list are cut off, for example the last of five when the list
    // has four rows.
    firsts.resize(std::min(firsts.size(), static_cast<size_t>(m_PairList->GetCount())));
    app->MessageBox(SolutionListing(working, firsts), wxOK, 0);
}

void ocWizPreview::OnZoomPercentSelected(wxCommandEvent&)
{
    // The transfer overwrites m_ZoomIndex through the validator, so the old index is kept for the
    // comparison and for the ratio.
    const int old = m_ZoomIndex;
    if (!TransferDataFromWindow() || m_ZoomIndex == old)
        return;
    if (old >= 0 && m_ZoomIndex >= 0)
    {
        // Anchors are positions in the preview and grow with it: from shrink 4 to shrink 2 the
        // ratio is 2, and an anchor at (50, 30) moves to (100, 60).
        const double ratio = arShrink[old] / arShrink[m_ZoomIndex];
        for (int k = 0; k < AnchorCount; ++k)
            if (m_AnchorSet[k])
                m_AnchorPos[k] = Vector2(m_AnchorPos[k].x * ratio, m_AnchorPos[k].y * ratio);
    }
    DoPreview();
}

void ocWizPreview::OnDefaultWarp(wxCommandEvent&)
{
    // Drops the present solutions and solves afresh from the stitching points. On failure m_Solved
    // is false, which disables the list and the zoom box, and the return comes before the anchors
    // are cleared.
    m_Solved = DetectFromMarkers(true);
    if (!m_Solved)
    {
        ReportFailure(Cor_Message(_("Stitching point analysis did not find an acceptable solution.")));
        return;
    }
    ClearAnchors();
    DoPreview();
    TransferDataToWindow();
    if (ocPanoramaDoc* doc = Document())
        doc->m_ImagesChanged = true;
}
