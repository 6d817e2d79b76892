// The stitching-points page's reactions to the user's work on stitching points: solving the camera
// again after every edit while the edited point stays where it was on the screen, advice when no
// solution is found, deletions and selections, zooming to the points chosen in the list, the
// switch between semi-automatic and manual stitching, and two diagnostic listings.
#include "wizard/ocWizStitch.h"

#include "frame/ocFrame.h"
#include "views/ocDualWindow.h"
#include "views/ocFieldBox.h"
#include "views/ocPanoramaWindow.h"
#include "wizard/ocWizCamera.h"
#include "wizard/ocWizMethod.h"

#include "align/ocAlignImage.h"
#include "align/ocAlignableImage.h"
#include "decorations/ocActivatedWindow.h"
#include "decorations/ocRect.h"
#include "decorations/ocStitchDecoration.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/utils.h>

#include <algorithm>
#include <cmath>

namespace
{
// Gives null for a null pointer as well as for a decoration of another kind, so callers can run it
// over a mixed decoration list and skip whatever is not a stitching point.
ocStitchDecoration* AsPoint(ocDecoration* decoration)
{
    return dynamic_cast<ocStitchDecoration*>(decoration);
}

// A pixel as a one-pixel box.
ocRect PixelBox(double x, double y)
{
    // Rounds to the nearest pixel, and under the default rounding mode a half goes to the even
    // neighbour: 10.5 gives 10 and 11.5 gives 12. The right and bottom edges are exclusive, so the
    // box of 10.2 runs from 10 to 11 and has width 1, which OnMarkerSelected counts as having no
    // extent to fit.
    const int px = static_cast<int>(std::nearbyint(x));
    const int py = static_cast<int>(std::nearbyint(y));
    return ocRect(px, px + 1, py, py + 1);
}

// Where an image pixel lies in a pane's window.
Vector2 InWindow(ocPanoramaWindow* pane, Vector2 pixel)
{
    // Scaling comes before the scroll is taken off, because the scroll is counted in screen
    // pixels: image pixel 300 at scale 2 with a scroll of 100 lies at 300 * 2 - 100 = 500.
    const ocPoint scroll = pane->GetScroll();
    const double k = pane->GetScale();
    return Vector2(pixel.x * k - scroll.x, pixel.y * k - scroll.y);
}

// The image pixel of an end of a stitching point shown in a pane.
Vector2 PixelOf(ocStitchDecoration* point, bool thisEnd, ocImage* image)
{
    // The spots are measured from the image's centre, so half the image size turns them into
    // pixels from the top left corner: in an image 800 wide, x = -100 becomes 300. Dividing by 2.0
    // keeps the half pixel of an odd size.
    const Vector2 p = thisEnd ? point->GetThisSpotWarped() : point->GetThatSpotWarped();
    return Vector2(p.x + image->m_Width / 2.0, p.y + image->m_Height / 2.0);
}

// Whether the Alt key and the key that stands for the Mac's Command key are both held.
bool DiagnosticKeysHeld()
{
    // The keys are read from the keyboard at the moment of the call, since the command events of
    // the lists carry no modifier keys.
    return wxGetKeyState(WXK_CONTROL) && wxGetKeyState(WXK_ALT);
}
}  // namespace

// Does no solving itself: callers run DetectFromMarkers first, so that the point rows are filled
// from the state after the solve. Without a window the rows are built from a null list.
void ocWizStitch::AfterPointsChanged(ocAlignableImage* first)
{
    ocPanoramaDoc* doc = Document();
    if (doc)
        doc->m_ImagesChanged = true;
    ocPanoramaWindow* window = Window();
    ShowMarkers(first, window ? window->GetDecorationList() : nullptr);
}

// Gathers the camera settings, runs the panorama's solver, and then stores the pair view's points
// in the pair's first image. The points are stored whether or not a solution was found, so an edit
// that leaves the pair unsolved is still kept. Without a working panorama or a document nothing
// happens.
void ocWizStitch::DetectFromMarkers(bool reset)
{
    ocPanoramaImage* panorama = Panorama();
    ocPanoramaDoc* doc = Document();
    if (!panorama || !doc)
        return;
    // With `reset` the solutions of the pairs are dropped before the run, as a change of method
    // needs. Callers that changed a single pair pass false and call ForgetSolution for that pair
    // beforehand.
    if (reset)
        ClearStitchingSolutions();
    // The camera page's values take precedence over the document's. Without that page the document
    // supplies the focal length and its confidence, and the barrel setting is off.
    ocWizCamera* camera = m_Frame ? m_Frame->m_WizCamera : nullptr;
    const double focalLength = camera ? camera->m_FocalLength : doc->m_FocalLength;
    const Confidence confidence = camera ? static_cast<Confidence>(camera->m_Confidence) : doc->m_FocalLengthConfidence;
    const bool barrel = camera ? camera->m_AutoBarrel : false;
    ocPanoramaWindow* window = Window();
    const bool solved = panorama->DetectFromMarkers(static_cast<StitchingMethod>(Method()), focalLength, confidence,
                                                    barrel, window);
    // A focal length the user marked as certain stays as entered. With another confidence, a
    // successful run brings the document's focal length to the camera page, and the next run
    // starts from that value.
    if (solved && camera && camera->m_Confidence != ConfidenceCertain)
        camera->m_FocalLength = doc->m_FocalLength;

    // The pair view edits clones of the pair's points: they go back into the pair's first image.
    ocAlignImage* pair = window && dynamic_cast<ocDualWindow*>(window)
                             ? dynamic_cast<ocAlignImage*>(window->GetCurrentImage())
                             : nullptr;
    // The pair on screen must belong to the working panorama; otherwise its points would be
    // written back for a panorama that was not the one just solved.
    if (pair && pair->m_Panorama == panorama && pair->GetFirstImage())
    {
        ocAlignableImage* first = pair->GetFirstImage();
        first->SetDecorations(window->GetDecorationList());
        first->FreeFineTuneFromDecorations();
        first->m_FineTuningChanged = true;
        // The window's edits now live in the first image as well, so they no longer count as
        // pending in the window.
        window->SetDecorationsDidChange(false);
        doc->Modify(true);
    }
    // Runs after a failed solve too, so that a pair which has just lost its solution does not keep
    // its old mark.
    ShowImagepairs();
}

// Measures where the edited end is on the screen, solves, scrolls the pane so the end is back at
// that place, and then refreshes the rows and offers advice. The measuring has to come before the
// solve, which can change the warped position that PixelOf reads.
void ocWizStitch::DecorationChanged(ocDecoration* decoration)
{
    ocPanoramaWindow* window = Window();
    ocStitchDecoration* point = AsPoint(decoration);
    if (!window || !point)
        return;

    // Where the edited end lies on the screen, to keep it there after the solve moves it.
    ocDualWindow* pairView = PairView();
    // Stays null when the window is not exactly a pair view or the decoration belongs to neither
    // pane. The solve still runs then, but no screen position is restored.
    ocPanoramaWindow* pane = nullptr;
    if (pairView && (decoration->GetWindow() == pairView->m_LeftPane ||
                     decoration->GetWindow() == pairView->m_RightPane))
        pane = static_cast<ocPanoramaWindow*>(decoration->GetWindow());
    // The left pane shows the "this" end of a point and the right pane the "that" end. Without a
    // pane the value has no meaning, and both places that use it test `pane` first.
    const bool thisEnd = pane == (pairView ? pairView->m_LeftPane : nullptr);
    ocImage* image = pane ? pane->GetCurrentImage() : nullptr;
    double scale = 1;
    Vector2 onScreen;
    if (pane && image)
    {
        scale = pane->GetScale();
        onScreen = InWindow(pane, PixelOf(point, thisEnd, image));
    }

    // Only the pair view's own handling: a plain window has handled the change already and
    // would report it here again.
    ocDualWindow* anyPairView = dynamic_cast<ocDualWindow*>(window);
    if (anyPairView)
        anyPairView->OnDecorationChanged(decoration);
    ocAlignableImage* first = ShownFirstImage();
    // The old solution was found with the point in its earlier position, so it is dropped before
    // the run; passing false leaves the other pairs' solutions in place.
    ForgetSolution(first);
    DetectFromMarkers(false);

    if (pane && image)
    {
        // The window's position, not its centre, is kept: the solve may show or hide a scroll
        // bar, which moves the centre.
        const Vector2 pixel = PixelOf(point, thisEnd, image);
        // SetScale takes the image pixel to put at the pane's centre. With a client width of 800,
        // scale 2, the end formerly at screen x 500 and now at pixel 320, the centre becomes 320 -
        // (500 - 400) / 2 = 270. The left edge is then pixel 70, and (320 - 70) * 2 = 500 again.
        // The client size is read after the solve because a scroll bar may have changed it.
        const wxSize client = pane->GetClientSize();
        pane->SetScale(scale, Vector2(pixel.x - (onScreen.x - client.x / 2.0) / scale,
                                      pixel.y - (onScreen.y - client.y / 2.0) / scale));
    }

    const bool solved = first && first->m_SimplexSolved;
    AfterPointsChanged(first);
    // The first call came before the solve; this one lets the pair view take in the point as the
    // solve left it.
    if (anyPairView)
        anyPairView->OnDecorationChanged(decoration);
    TransferDataToWindow();
    // OfferAdvice reads and solves through `first` without testing it, so it must not be called
    // without a first image.
    if (first)
        OfferAdvice(first, solved);
    ShowZoomTip();
}

// Offers up to three pieces of advice in a fixed order: detect the focal length, change to manual
// stitching, review the points. Accepting one of the first two applies it and solves again, and
// the loop goes on while the pair stays unsolved. Each pass that shows a tip first sets that
// advice's flag, so the loop cannot offer the same thing twice and must end.
void ocWizStitch::OfferAdvice(ocAlignableImage* first, bool solved)
{
    enum Advice
    {
        AutoFocal,
        Manual,
        Review
    };
    ocWizCamera* camera = m_Frame ? m_Frame->m_WizCamera : nullptr;
    while (!solved)
    {
        ocPanoramaWindow* window = Window();
        if (!window)
            return;
        // Read afresh in each pass, because accepting the manual advice changes the method and
        // with it the number of points required and the advice that applies.
        const int method = Method();
        int points = 0;
        for (wxListOfDecorationsNode* node = window->FirstDecoration(); node; node = node->GetNext())
            if (ocStitchDecoration* point = AsPoint(node->GetData()))
            {
                // A point with one end still missing means the user is in the middle of placing
                // it, so no advice interrupts them.
                if (!point->IsDefined())
                    return;
                ++points;
            }
        // Advice waits until there are enough points for a failure to mean something: 2 for a
        // document stitch, 9 for the other methods. A photo pair with 8 points gets none; the
        // ninth, if the pair is still unsolved, can bring the first tip.
        if (points < (method == StitchManualDocument ? 2 : 9))
            return;

        ArrayOfTipItem list;
        list.Add(TipItem(_("The Oculith seems to be having trouble finding a solution."), 0));
        Advice advice;
        wxString key;
        // Skipped for document stitching, and when there is no camera page to change.
        if (!m_SuggestedAutoFocal && method != StitchManualDocument && camera && camera->m_Confidence != 0)
        {
            m_SuggestedAutoFocal = true;
            advice = AutoFocal;
            key = "Suggest auto-detect focal length in Place stitching points";
            list.Add(TipItem(_("We recommend that you initially select \"Automatically detect focal length.\"  This "
                               "allows the software the most flexibility in finding the best solution.  You should "
                               "enter the focal length yourself only if you are unable to get satisfactory results "
                               "with the automatic setting."),
                             0));
            list.Add(TipItem(_("Would you like to change to automatic detection and try again?"), 0));
        }
        else if (!m_SuggestedManual && method == StitchSemiAutomatic)
        {
            // Reached when the focal-length advice does not apply or was already given, and then
            // just for the semi-automatic method. Once accepted, the method is manual and this
            // branch no longer matches.
            m_SuggestedManual = true;
            advice = Manual;
            key = "Suggest manual stitching in Place stitching points";
            list.Add(TipItem(_("Manual photo stitching is recommended for hand held images where the tilt angles may "
                               "be different for different images.  You'll place stitching points on all pairs of "
                               "images so that The Oculith can determine the tilt angles."),
                             0));
            list.Add(TipItem(_("Would you like to change to manual stitching and try again?"), 0));
        }
        else if (!m_SuggestedReview)
        {
            // The last resort, which changes no setting: it has a single OK button and ends the
            // loop.
            m_SuggestedReview = true;
            advice = Review;
            if (method == StitchManualDocument)
            {
                key = "Suggest reviewing points in Place stitching points for document stitch";
                list.Add(TipItem(
                    _("For document stitching, it should be possible to find a solution with 2 or more stitching "
                      "points."),
                    0));
            }
            else
            {
                key = "Suggest reviewing points in Place stitching points for photo stitch";
                list.Add(TipItem(
                    _("For photo stitching, it should be possible to find a solution with between 5 and 9 stitching "
                      "points."),
                    0));
            }
            // The catalogue keeps "%%"; the tip shows its items as they stand.
            list.Add(TipItem(Cor_String(_("There may be a misplaced point that you should move or delete.  To find "
                                          "misplaced stitching points, review the placement of your points at 100%% "
                                          "zoom (or larger) in Split screen view or select Overlay view to show the "
                                          "images superimposed upon each other.")),
                             0));
        }
        else
            return;

        // The key is a fixed, untranslated text that tells the tips apart, so it is the same in
        // every language; it must differ for each piece of advice.
        ocTip tip(&list, wxS("wizard quick tip/") + key, this, StitchPage, advice == Review ? wxOK : wxYES_NO,
                  wxID_CANCEL);
        const int answer = tip.ShowModal();
        if (advice == Review)
            return;
        // Declining moves on to the next advice rather than ending. With semi-automatic stitching
        // and 9 points, No to focal-length detection leads straight to the suggestion of manual
        // stitching.
        if (answer != wxID_YES)
            continue;

        if (advice == AutoFocal)
            DetectFocalLength(camera);
        else
            SetMethod(StitchManual);
        ForgetSolution(first);
        // A new method concerns every pair, so the manual advice resets them all; a change of
        // focal-length detection forgets just this pair, in the line before.
        DetectFromMarkers(advice == Manual);
        // This fresh result decides the loop: a solved pair ends it, an unsolved one gets the next
        // advice that applies.
        solved = first->m_SimplexSolved;
        AfterPointsChanged(first);
        if (ocPanoramaDoc* doc = Document())
            doc->Modify(true);
        TransferDataToWindow();
    }
}

void ocWizStitch::ShowZoomTip()
{
    if (m_ZoomTipShown)
        return;
    // Marked before it shows: the tip's own event loop may bring the next edit here.
    m_ZoomTipShown = true;
    const wxString text =
        _("Hold Ctrl+Shift for momentary 500%% zoom.") + wxS("\n\n") +
        _("If there is a single selected stitching point, it will be displayed at the center of the zoomed image.  "
          "Otherwise, the image will zoom at the current mouse position.\n\nTo precisely place a new stitching "
          "point, start by placing the point in one image.  Then move the mouse to the corresponding position in the "
          "other image and hold Ctrl+Shift while you place the corresponding point using 500%% zoom.\n\nTo "
          "precisely adjust an existing stitching point, select the point and then hold Ctrl+Shift while you "
          "adjust its position in both images using 500%% zoom.");
    ocTip tip(Cor_String(text), wxS("wizard quick tip/momentary zoom"), this, StitchPage, wxOK, wxID_CANCEL);
    tip.ShowModal();
}

void ocWizStitch::DetectFocalLength(ocWizCamera* camera)
{
    if (camera)
    {
        // Must be set before the next DetectFromMarkers, which reads the confidence from this
        // page.
        camera->m_Confidence = ConfidenceDetect;
        // The camera page shows its detection box from this flag and would otherwise take its
        // manual confidence back at the next focal-length edit.
        camera->m_AutoFocal = true;
    }
    // The working panorama's record is copied from the project's each time this page shows.
    ocPanoramaDoc* doc = Document();
    ocPanoramaImage* panorama = Panorama();
    // Either record may be missing, in which case its entry is null and is passed over.
    for (ocWizSettings* settings : {doc ? &doc->m_WizSettings : nullptr, panorama ? &panorama->m_WizSettings : nullptr})
        if (settings)
        {
            settings->m_CameraSet = true;
            settings->m_FocalLengthConfidence = ConfidenceDetect;
        }
}

// Changes the method and its records but solves nothing; callers follow it with a resetting
// DetectFromMarkers, since the existing solutions belong to the former method. Without a method
// page, the panorama alone takes the new method.
void ocWizStitch::SetMethod(int method)
{
    ocWizMethod* page = m_Frame ? m_Frame->m_WizMethod : nullptr;
    if (page)
        page->m_Method = method;
    ocPanoramaImage* panorama = Panorama();
    if (panorama)
        panorama->m_StitchingMethod = static_cast<StitchingMethod>(method);
    // Comes after both the page and the panorama have the new method, so the tips are chosen for
    // that one.
    UpdateTips();
    if (panorama)
    {
        panorama->m_WizSettings.m_MethodSet = true;
        panorama->m_WizSettings.m_StitchingMethod = panorama->m_StitchingMethod;
    }
    // The working panorama's record is copied from the project's each time this page shows.
    if (page)
        page->SaveWizardSettingsForRecovery();
}

// Notes the deletion without solving. SelectionChanged sees the flag and solves, so several points
// deleted before one selection change cost a single run.
void ocWizStitch::DecorationDeleted(ocDecoration* decoration)
{
    ocPanoramaWindow* window = Window();
    if (!window)
        return;
    if (ocDualWindow* pairView = PairView())
        pairView->OnDecorationDeleted(decoration);
    ocStitchDecoration* point = AsPoint(decoration);
    // Removing a point that had only one end placed leaves the flag alone, and the pair keeps its
    // solution.
    if (point && point->IsDefined())
    {
        m_PointDeleted = true;
        if (ocPanoramaDoc* doc = Document())
            doc->m_ImagesChanged = true;
    }
}

void ocWizStitch::SelectionChanged()
{
    ocPanoramaWindow* window = Window();
    if (!window)
        return;
    if (ocDualWindow* pairView = PairView())
        pairView->OnSelectionChanged();
    ocAlignableImage* first = ShownFirstImage();
    // Completes what DecorationDeleted noted: the pair is solved again from the points that
    // remain, and DetectFromMarkers stores the shortened list in the first image when a pair view
    // is shown. This precedes ShowMarkers so that the rows reflect the new solve.
    if (m_PointDeleted)
    {
        ForgetSolution(first);
        DetectFromMarkers(false);
        m_PointDeleted = false;
    }
    ShowMarkers(first, window->GetDecorationList());
    TransferDataToWindow();
}

// Carries the list's selection over to the points in each pane, collects a box around the selected
// ends per pane, lowers the scale until each box fits, and centres the panes on their boxes. The
// pane with more selected ends then becomes the active window.
void ocWizStitch::OnMarkerSelected(wxCommandEvent&)
{
    ocPanoramaWindow* window = Window();
    ocAlignImage* pair = window ? dynamic_cast<ocAlignImage*>(window->GetCurrentImage()) : nullptr;
    if (!pair || !m_Markers || !m_Frame)
        return;
    ocActivatedWindow* active = ocActivatedWindow::pActive;
    // Starts at the current scale, and the fitting below uses std::min, so it can lower this value
    // but not raise it.
    double scale = window->GetScale();

    ocDualWindow* pairView = dynamic_cast<ocDualWindow*>(window);
    // A window that is not a pair view is treated as one pane showing both images; the second
    // entry is then null and the loop skips it.
    ocPanoramaWindow* panes[2] = {pairView ? pairView->m_LeftPane : window, pairView ? pairView->m_RightPane : nullptr};
    ocImage* a = pairView ? panes[0]->GetCurrentImage() : pair->GetFirstImage();
    ocImage* b = pairView ? panes[1]->GetCurrentImage() : pair->GetSecondImage();
    ocRect boxes[2];
    int counts[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
    {
        ocPanoramaWindow* pane = panes[k];
        if (!pane)
            continue;
        for (ocDecoration* decoration : *pane->GetDecorationList())
        {
            ocStitchDecoration* point = AsPoint(decoration);
            if (!point)
                continue;
            // A row is found by the point's identifying character, with case respected so that "a"
            // and "A" stay different points. A point without a row is deselected.
            const int row = m_Markers->FindString(wxString(static_cast<wxChar>(point->GetId())), true);
            point->SetSelected(row >= 0 && m_Markers->IsSelected(row));
            if (!point->GetSelected())
                continue;
            if (k == 0 && point->IsThisSpotDefined() && a)
            {
                const Vector2 p = point->GetThisSpotWarped();
                boxes[0].UnionRect(boxes[0], PixelBox(p.x + a->m_Width / 2, p.y + a->m_Height / 2));
                ++counts[0];
            }
            // The right pane collects these ends in box 1. In a single window they join the "this"
            // ends in box 0, so one complete point adds 2 to counts[0] while counts[1] stays 0.
            if (point->IsThatSpotDefined() && b && (k == 1 || !panes[1]))
            {
                Vector2 p = point->GetThatSpotWarped();
                p = Vector2(p.x + b->m_Width / 2, p.y + b->m_Height / 2);
                // In a single window B lies at its offset from A.
                if (k == 0)
                    if (ocAlignableImage* second = dynamic_cast<ocAlignableImage*>(b))
                        p = Vector2(p.x + second->m_DeltaX, p.y + second->m_DeltaY);
                boxes[k].UnionRect(boxes[k], PixelBox(p.x, p.y));
                ++counts[k];
            }
        }
        int w = pane->GetClientSize().x;
        int h = pane->GetClientSize().y;
        // Leaves 20 pixels of margin so that points do not sit on the window's edge; a very small
        // window keeps its full size.
        if (w > 40)
            w -= 20;
        if (h > 40)
            h -= 20;
        const ocRect& box = boxes[k];
        // A single point gives a box one pixel wide, and that does not limit the scale. Otherwise
        // the scale is what makes the box fit: a window 640 wide leaves 620, and a box of 1240
        // pixels gives 620 / 1240 = 0.5. Both panes lower the same `scale`, so the tighter one
        // decides for both.
        if (box.right - box.left > 1)
            scale = std::min(scale, static_cast<double>(static_cast<float>(w) / (box.right - box.left)));
        if (box.bottom - box.top > 1)
            scale = std::min(scale, static_cast<double>(static_cast<float>(h) / (box.bottom - box.top)));
    }
    // Nothing is selected, or no selected point has a placed end to show, so the view stays where
    // it is.
    if (counts[0] == 0 && counts[1] == 0)
        return;

    // The lower bound applies when fitting has reduced the scale; points very far apart cannot
    // push it below 0.01.
    if (window->GetScale() > scale)
        scale = std::max(0.01, scale);
    const double zoom = ocFrame::GetZoomFloor(scale);
    m_Frame->SetZoomIndexFor(zoom);
    auto centreOf = [](const ocRect& box) {
        const ocPoint c = box.CenterPoint();
        return Vector2(c.x, c.y);
    };
    // counts[1] can rise only when there is a second pane, so both entries of `panes` exist here.
    if (counts[0] > 0 && counts[1] > 0)
    {
        for (int k = 0; k < 2; ++k)
        {
            panes[k]->SetScale(zoom, centreOf(boxes[k]));
            panes[k]->SetScaleNormal(zoom);
        }
        // The pair view takes the scale the left pane reports after SetScale, not the one
        // requested, so that the two agree.
        if (pairView)
        {
            pairView->SetScale(panes[0]->GetScale());
            pairView->SetScaleNormal(panes[0]->GetScale());
        }
    }
    else
    {
        // Selected ends lie in one pane only, or the window is a single one, which gives k = 0.
        // That pane is centred on its box, and in a pair view the other pane is then matched to
        // it.
        const int k = counts[0] > 0 ? 0 : 1;
        panes[k]->SetScale(zoom, centreOf(boxes[k]));
        panes[k]->SetScaleNormal(zoom);
        if (pairView)
        {
            pairView->ScrollToMatch(panes[k], Vector2(0, 0));
            pairView->SetScaleNormal(panes[k]->GetScale());
        }
    }
    // With equal counts, as when each selected point has both ends placed in a pair view, the
    // active pane does not change.
    ocPanoramaWindow* busier = counts[1] > counts[0] ? panes[1] : counts[0] > counts[1] ? panes[0] : nullptr;
    if (busier && busier != active)
        ocActivatedWindow::SetActive(busier);
    TransferDataToWindow();
}

// Reading the controls first brings m_RotateAll up to the box's new state, from which the method
// follows: ticked means semi-automatic, cleared means manual. The change is made after the user
// confirms; on Cancel the method and the solutions stay as they were.
void ocWizStitch::OnRotateAll(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    const int method = m_RotateAll ? StitchSemiAutomatic : StitchManual;
    const wxString text = m_RotateAll ? _("This will change to semi-automatic photo stitching.")
                                      : _("This will change to manual photo stitching.");
    const bool accepted = app->MessageBox(Cor_Message(text), wxOK | wxCANCEL, 0) == wxID_OK;
    if (accepted)
    {
        SetMethod(method);
        // The reset is needed because the method applies to all pairs, not just the one on screen.
        DetectFromMarkers(true);
        AfterPointsChanged(ShownFirstImage());
        if (ocPanoramaDoc* doc = Document())
            doc->Modify(true);
    }
    else
        UpdateTips();
    TransferDataToWindow();
}

void ocWizStitch::OnImagepairDoubleClicked(wxCommandEvent&)
{
    ocPanoramaImage* panorama = Panorama();
    if (!DiagnosticKeysHeld() || !panorama || !m_ImagePairs)
        return;
    std::vector<ocAlignableImage*> firsts;
    // One entry is added per row, even when PairFirst gives null, so that position i in the
    // listing stays pair i.
    for (int i = 0; i < static_cast<int>(m_ImagePairs->GetCount()); ++i)
        firsts.push_back(PairFirst(i));
    // The message box shows its text as it stands, never as a template.
    app->MessageBox(SolutionListing(panorama, firsts), wxOK, 0);
}

// Shows one line per stitching point of the pair on screen, with its character and relative error.
// "%g" drops trailing zeros, so an error of 0.250 on point A reads "A: 0.25".
void ocWizStitch::OnMarkerDoubleClicked(wxCommandEvent&)
{
    ocPanoramaWindow* window = Window();
    if (!DiagnosticKeysHeld() || !window || !dynamic_cast<ocAlignImage*>(window->GetCurrentImage()))
        return;
    wxString text;
    for (ocDecoration* decoration : *window->GetDecorationList())
        if (ocStitchDecoration* point = AsPoint(decoration))
            text += wxString::Format("%c: %g\n", static_cast<wxChar>(point->GetId()), point->GetRelativeError());
    app->MessageBox(text, wxOK, 0);
}
