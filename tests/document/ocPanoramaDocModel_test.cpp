/*
 * Runs a document against a real view and checks what every change to its images does to three
 * things: the lists, the modified mark and the updates sent to views. The fixture ties document,
 * view and frame together; the view records each update, and Updates hands over the record and
 * empties it. Tests therefore clear the mark and drain the record after their preparation, then
 * make one change and look. One list, m_AllImages, holds the images of the other lists too, and an
 * image found only there or in the selection does not count as a change to the project.
 */
#include "support/octest.h"

#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/ocApp.h"
#include "services/ocEvent.h"
#include "stages/ocSingleSourceImage.h"

#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/frame.h>

#include <string>
#include <vector>

namespace
{
// A real view on the document that records every update it is sent: the hint kind (-1 for no
// hint) and the image it names.
class RecordingView : public wxView
{
public:
    struct Update
    {
        int kind;
        ocImage* image;
    };

    void OnDraw(wxDC*) override {}
    // Only the image's address is stored, because the image may be deleted before a test looks at
    // the record; tests compare it and do not follow it.
    void OnUpdate(wxView*, wxObject* hint) override
    {
        const ocHint* h = dynamic_cast<const ocHint*>(hint);
        // The cast gives null both for a missing hint and for a hint of another class, so both are
        // recorded as -1.
        m_Updates.push_back({h ? int(h->m_Hint) : -1, h ? h->m_Image : nullptr});
        EXPECT_TRUE(!h || !h->m_List) << "no hint names a list";
    }

    std::vector<Update> m_Updates;
};

// A document with a view in a frame, as the program shows it.
class DocumentModel : public ::testing::Test
{
protected:
    // The view gets its frame first and is then attached to the document, which from then on sends
    // it updates. An autosave request left waiting by earlier work would spoil the counts, so it
    // is removed.
    void SetUp() override
    {
        m_Frame = new wxFrame(nullptr, wxID_ANY, "document");
        m_View = new RecordingView;
        m_View->SetFrame(m_Frame);
        m_View->SetDocument(&m_Doc);
        app->RemoveEventsPostedToFrame(ocEVT_OC_AUTOSAVE);
    }
    void TearDown() override
    {
        // The framework deletes a document whose last view goes, once it need not be saved.
        m_Doc.Modify(false);
        // Deleting the last view also deletes the document, so m_Doc must not be used after this.
        // The frame goes afterwards, since the view refers to it.
        delete m_View;
        m_Frame->Destroy();
        app->RemoveEventsPostedToFrame(ocEVT_OC_AUTOSAVE);
    }

    // The image knows its document but is in no list yet. A test has to add it to one, or nothing
    // will delete it.
    ocImage* NewImage()
    {
        ocImage* image = new ocImage;
        image->SetDocument(&m_Doc);
        return image;
    }
    // The updates since the last call.
    std::vector<RecordingView::Update> Updates()
    {
        // Swapping with an empty vector returns the record and clears it in one step. Calling this
        // without using the result throws away the updates of the preparation.
        std::vector<RecordingView::Update> u;
        u.swap(m_View->m_Updates);
        return u;
    }
    // The address is looked up without being followed, so this may be asked about a deleted image.
    // Ask before creating another image, which could be given the same address.
    bool Alive(ocImage* image) const { return ocImage::EveryImage->Find(image) != nullptr; }

    // The document lives on the heap because the framework deletes it with its last view; as a
    // plain member it would be destroyed twice.
    ocPanoramaDoc& m_Doc = *new ocPanoramaDoc;
    wxFrame* m_Frame = nullptr;
    RecordingView* m_View = nullptr;
};

// A vector can be compared with an expected order in one check, and it survives later changes to
// the list.
std::vector<ocImage*> Items(const ListOfImages& list)
{
    return std::vector<ocImage*>(list.begin(), list.end());
}
}  // namespace

TEST_F(DocumentModel, AddingPutsTheImageIntoItsListAndTheOwningList)
{
    ocImage* a = NewImage();
    m_Doc.AddImageToList(a, &m_Doc.m_ImportedImages);
    EXPECT_EQ(Items(m_Doc.m_ImportedImages), std::vector<ocImage*>{a});
    EXPECT_EQ(Items(m_Doc.m_AllImages), std::vector<ocImage*>{a});
    EXPECT_TRUE(m_Doc.IsModified());
    auto u = Updates();
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].kind, PanoramaHintImage);
    EXPECT_EQ(u[0].image, a);

    // Again: no list changes, but the mark and the hint come again.
    m_Doc.Modify(false);
    m_Doc.AddImageToList(a, &m_Doc.m_ImportedImages);
    // Adding is idempotent for the lists: the image is looked for before it is appended, both in
    // its own list and in the owning one.
    EXPECT_EQ(m_Doc.m_ImportedImages.GetCount(), 1u);
    EXPECT_EQ(m_Doc.m_AllImages.GetCount(), 1u);
    EXPECT_TRUE(m_Doc.IsModified());
    EXPECT_EQ(Updates().size(), 1u);

    // A result enters the results and the owning list once each.
    ocImage* r = NewImage();
    m_Doc.AddImageToList(r, &m_Doc.m_ResultImages);
    EXPECT_EQ(Items(m_Doc.m_ResultImages), std::vector<ocImage*>{r});
    EXPECT_EQ(Items(m_Doc.m_AllImages), (std::vector<ocImage*>{a, r}));
}

TEST_F(DocumentModel, SelectionAndToolImagesDoNotMakeTheProjectDirty)
{
    // Neither list is part of what a project saves as its content: one is the selection, the other
    // holds helper images that no visible list names.
    for (ListOfImages* list : {&m_Doc.m_HighlightedImages, &m_Doc.m_AllImages})
    {
        ocImage* image = NewImage();
        m_Doc.AddImageToList(image, list);
        // A highlighted image that was in no list still enters the owning list, so that something
        // is responsible for it.
        EXPECT_TRUE(m_Doc.m_AllImages.Find(image));
        EXPECT_FALSE(m_Doc.IsModified());
        auto u = Updates();
        ASSERT_EQ(u.size(), 1u);
        EXPECT_EQ(u[0].image, image);
    }
    // The call returns how many requests it removed; 0 means that no change above asked for an
    // autosave.
    EXPECT_EQ(app->RemoveEventsPostedToFrame(ocEVT_OC_AUTOSAVE), 0);
}

TEST_F(DocumentModel, HighlightingSendsOneHintPerChange)
{
    ocImage* a = NewImage();
    m_Doc.AddImageToList(a, &m_Doc.m_ImportedImages);
    m_Doc.Modify(false);
    Updates();

    m_Doc.HighlightImage(a, false);  // not highlighted: nothing
    EXPECT_TRUE(Updates().empty());
    m_Doc.HighlightImage(a, true);
    // The second call finds the image highlighted already and sends nothing, so one update is
    // expected for the two calls.
    m_Doc.HighlightImage(a, true);
    auto u = Updates();
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].kind, PanoramaHintImage);
    EXPECT_EQ(u[0].image, a);
    EXPECT_EQ(Items(m_Doc.m_HighlightedImages), std::vector<ocImage*>{a});
    EXPECT_FALSE(m_Doc.IsModified());

    // Unhighlighting the whole selection through the selection list itself.
    ocImage* b = NewImage();
    m_Doc.AddImageToList(b, &m_Doc.m_ImportedImages);
    m_Doc.HighlightImage(b, true);
    Updates();
    // The list being walked is the list being emptied. The walk must not depend on a node that has
    // just been removed, or the second image would stay highlighted.
    m_Doc.HighlightImages(&m_Doc.m_HighlightedImages, false);
    EXPECT_TRUE(m_Doc.m_HighlightedImages.IsEmpty());
    // One hint for each of the two images, A and B, rather than one for the whole selection.
    EXPECT_EQ(Updates().size(), 2u);
    EXPECT_EQ(m_Doc.m_ImportedImages.GetCount(), 2u);
}

TEST_F(DocumentModel, DeletingTakesTheImageOutOfEveryList)
{
    ocImage* a = NewImage();
    ocImage* result = NewImage();
    m_Doc.AddImageToList(a, &m_Doc.m_ImportedImages);
    m_Doc.AddImageToList(result, &m_Doc.m_ResultImages);
    m_Doc.HighlightImage(a, true);
    m_Doc.SetCurrentImage(a);
    // The image to be deleted is put in the second slot, behind another, to show that its slot is
    // emptied in place and the first one is not disturbed.
    m_Doc.m_ResidentImages[0] = result;
    m_Doc.m_ResidentImages[1] = a;
    m_Doc.Modify(false);
    Updates();

    m_Doc.DeleteImage(a);
    EXPECT_FALSE(Alive(a));
    EXPECT_TRUE(m_Doc.m_ImportedImages.IsEmpty());
    EXPECT_TRUE(m_Doc.m_HighlightedImages.IsEmpty());
    EXPECT_EQ(Items(m_Doc.m_AllImages), std::vector<ocImage*>{result});
    // Every pointer the document keeps to the image has to go with it, the current image and the
    // resident slots as well as the lists; one left behind would dangle.
    EXPECT_EQ(m_Doc.m_CurrentImage, nullptr);
    EXPECT_EQ(m_Doc.m_ResidentImages[0], result);
    EXPECT_EQ(m_Doc.m_ResidentImages[1], nullptr);
    EXPECT_TRUE(m_Doc.IsModified());
    auto u = Updates();
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].kind, -1) << "a deletion refreshes everything";

    m_Doc.Modify(false);
    m_Doc.DeleteImage(result);
    EXPECT_TRUE(m_Doc.m_ResultImages.IsEmpty() && m_Doc.m_AllImages.IsEmpty());
    EXPECT_TRUE(m_Doc.IsModified());
    EXPECT_FALSE(Alive(result));

    m_Doc.DeleteImage(nullptr);  // nothing to delete, views still refreshed
    // One update comes from deleting the result and one from the null call.
    EXPECT_EQ(Updates().size(), 2u);
}

// The document's wizard panoramas name images of its lists; deleting one must not leave the name
// behind for the next save or build to follow.
TEST_F(DocumentModel, DeletingTheWizardsPanoramasForgetsThem)
{
    // Both panoramas are ordinary results as well, so deleting either goes through the same path
    // as any other image.
    ocPanoramaImage* built = new ocPanoramaImage;
    ocPanoramaImage* working = new ocPanoramaImage;
    for (ocPanoramaImage* panorama : {built, working})
    {
        panorama->SetDocument(&m_Doc);
        m_Doc.AddImageToList(panorama, &m_Doc.m_ResultImages);
    }
    m_Doc.m_BuiltPanorama = built;
    m_Doc.m_WizardPanorama = working;

    m_Doc.DeleteImage(built);
    EXPECT_EQ(m_Doc.m_BuiltPanorama, nullptr);
    // Each pointer is compared with the deleted image by itself: losing the built panorama must
    // not reset the one being worked on.
    EXPECT_EQ(m_Doc.m_WizardPanorama, working);
    m_Doc.DeleteImage(working);
    EXPECT_EQ(m_Doc.m_WizardPanorama, nullptr);
}

TEST_F(DocumentModel, DeletingAToolImageLeavesTheMarkAlone)
{
    ocImage* tool = NewImage();
    // The image is in the owning list only. Deleting it refreshes the views like any deletion, but
    // the mark is set just for images in the imported or result lists.
    m_Doc.AddImageToList(tool, &m_Doc.m_AllImages);
    Updates();
    m_Doc.DeleteImage(tool);
    EXPECT_FALSE(m_Doc.IsModified());
    EXPECT_FALSE(Alive(tool));
    auto u = Updates();
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].kind, -1);
}

TEST_F(DocumentModel, DeletingASourceLeavesWhatWasComputedFromIt)
{
    // The caller deletes dependants first; the document deletes exactly what it is given.
    ocImage* source = NewImage();
    // The crop names the source but does not own it, so deleting the crop must leave the source
    // alive and in its list.
    ocImage* crop = new ocSingleSourceImage(source);
    crop->SetDocument(&m_Doc);
    m_Doc.AddImageToList(source, &m_Doc.m_ImportedImages);
    m_Doc.AddImageToList(crop, &m_Doc.m_ResultImages);
    m_Doc.DeleteImage(crop);
    EXPECT_TRUE(Alive(source));
    EXPECT_EQ(Items(m_Doc.m_ImportedImages), std::vector<ocImage*>{source});
    // The source goes second, when nothing computed from it is left to refer to it.
    m_Doc.DeleteImages(&m_Doc.m_ImportedImages);
    EXPECT_FALSE(Alive(source));
    EXPECT_TRUE(m_Doc.m_AllImages.IsEmpty());
}

TEST_F(DocumentModel, DeletingAWholeListThroughItself)
{
    std::vector<ocImage*> made;
    for (int i = 0; i < 4; ++i)
    {
        made.push_back(NewImage());
        m_Doc.AddImageToList(made.back(), &m_Doc.m_ImportedImages);
    }
    // One image is also highlighted, so the deletion has to clear a second list while it walks the
    // first.
    m_Doc.HighlightImage(made[1], true);
    m_Doc.DeleteImages(&m_Doc.m_ImportedImages);
    for (ocImage* image : made)
        EXPECT_FALSE(Alive(image));
    EXPECT_TRUE(m_Doc.m_AllImages.IsEmpty() && m_Doc.m_HighlightedImages.IsEmpty());
}

TEST_F(DocumentModel, MovingImagesWithinAList)
{
    ocImage* img[4];
    for (ocImage*& i : img)
    {
        i = NewImage();
        m_Doc.AddImageToList(i, &m_Doc.m_ImportedImages);
    }
    ocImage *A = img[0], *B = img[1], *C = img[2], *D = img[3];
    ocImage* stranger = NewImage();  // in no list: ignored
    // The owning list takes the stranger so that it has an owner, while it stays unknown to the
    // list being rearranged.
    m_Doc.AddImageToList(stranger, &m_Doc.m_AllImages);

    // The moving images keep the order in which they are given, not the one they had. An anchor
    // that is itself moving passes its role to the next image that stays: for C and A before A,
    // that is B, giving C A B D. With no such image, or an anchor outside the list, they go to the
    // end.
    const struct
    {
        const char* what;
        std::vector<ocImage*> moving;
        ocImage* before;
        std::vector<ocImage*> want;
    } cases[] = {
        {"C A before B", {C, A}, B, {C, A, B, D}},
        {"C A to the end", {C, A}, nullptr, {B, D, C, A}},
        {"C A before A: the anchor passes to B", {C, A}, A, {C, A, B, D}},
        {"D before itself at the end", {D}, D, {A, B, C, D}},
        {"strangers are ignored", {stranger, D}, A, {D, A, B, C}},
        {"anchor outside the list", {B}, stranger, {A, C, D, B}},
    };
    for (const auto& c : cases)
    {
        // The list is refilled directly, so each case starts from A B C D without the marks and
        // hints that AddImageToList would add.
        m_Doc.m_ImportedImages.Clear();
        for (ocImage* i : img)
            m_Doc.m_ImportedImages.Append(i);
        ListOfImages moving;
        for (ocImage* i : c.moving)
            moving.Append(i);
        m_Doc.Modify(false);
        Updates();
        m_Doc.MoveImagesBeforeInList(&moving, c.before, &m_Doc.m_ImportedImages);
        EXPECT_EQ(Items(m_Doc.m_ImportedImages), c.want) << c.what;
        // The mark is set even where the order comes out as it was, as when D is moved before
        // itself.
        EXPECT_TRUE(m_Doc.IsModified()) << c.what;
        auto u = Updates();
        ASSERT_EQ(u.size(), 1u) << c.what;
        EXPECT_EQ(u[0].kind, -1) << c.what;
    }

    ListOfImages none;
    m_Doc.Modify(false);
    // With nothing to move the call returns before marking or refreshing.
    m_Doc.MoveImagesBeforeInList(&none, A, &m_Doc.m_ImportedImages);
    EXPECT_FALSE(m_Doc.IsModified());
    EXPECT_TRUE(Updates().empty());
}

TEST_F(DocumentModel, ColourPreviewAndCommit)
{
    m_Doc.m_Imported8Bit = false;  // imported images keep 16-bit pixels
    ocImage* imported = NewImage();
    imported->m_Type = "imported";
    ocImage* plain = NewImage();
    m_Doc.AddImageToList(imported, &m_Doc.m_ImportedImages);
    m_Doc.AddImageToList(plain, &m_Doc.m_ResultImages);
    // Any non-empty rectangle will do: invalidating an image shows as its rectangle becoming
    // empty.
    const ValidRect whole{0, 8, 0, 8, 1, 1};
    // Both images are made valid again before each step, since the step before has emptied the
    // imported one's rectangle.
    auto paint = [&] { imported->m_RasterValid = plain->m_RasterValid = whole; };
    m_Doc.Modify(false);
    Updates();

    paint();
    // A preview drops the imported pixels so that they are made anew, but leaves the project
    // unmarked and names no image, as the colours of all views change.
    m_Doc.ColorPreview();
    EXPECT_TRUE(imported->m_RasterValid.IsEmpty()) << "made through the old tables";
    EXPECT_FALSE(plain->m_RasterValid.IsEmpty());
    EXPECT_FALSE(m_Doc.IsModified());
    auto u = Updates();
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].kind, PanoramaHintColorPreview);
    EXPECT_EQ(u[0].image, nullptr);

    paint();
    // Committing invalidates the same pixels, but it also marks the document and sends a plain
    // refresh in place of the preview hint.
    m_Doc.ColorFinal();
    EXPECT_TRUE(imported->m_RasterValid.IsEmpty());
    EXPECT_TRUE(m_Doc.IsModified());
    u = Updates();
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].kind, -1);

    // With 16-bit pixels everywhere nothing is invalidated.
    m_Doc.m_Use45BitPixels = 1;
    paint();
    m_Doc.ColorPreview();
    EXPECT_FALSE(imported->m_RasterValid.IsEmpty());
}

TEST_F(DocumentModel, AtMostOneAutosaveRequestWaits)
{
    m_Doc.Modify(false);
    EXPECT_EQ(app->RemoveEventsPostedToFrame(ocEVT_OC_AUTOSAVE), 0) << "clearing the mark asks for nothing";
    m_Doc.Modify(true);
    m_Doc.Modify(true);
    m_Doc.AddImageToList(NewImage(), &m_Doc.m_ImportedImages);
    m_Doc.PostAutoSave();
    // Four calls in a row each ask for an autosave, and one request is left waiting.
    EXPECT_EQ(app->RemoveEventsPostedToFrame(ocEVT_OC_AUTOSAVE), 1);
}

TEST_F(DocumentModel, RecoveredDocumentsSayItInTheirName)
{
    m_Doc.SetTitle("Hill");
    wxString name;
    EXPECT_TRUE(m_Doc.GetPrintableName(name));
    EXPECT_EQ(name, "Hill");
    m_Doc.m_Recovered = true;
    EXPECT_TRUE(m_Doc.GetPrintableName(name));
    // The prefix is added when the name is read and is not stored in the title, which is why the
    // plain name returns once the flag is cleared.
    EXPECT_EQ(name, "Recovered Hill");
    EXPECT_EQ(m_Doc.GetUserReadableName(), "Recovered Hill");
    m_Doc.m_Recovered = false;
    EXPECT_EQ(m_Doc.GetUserReadableName(), "Hill");
}

TEST_F(DocumentModel, ResultsTakeAReplacementSource)
{
    ocImage* old = NewImage();
    ocImage* replacement = NewImage();
    ocImage* result = new ocSingleSourceImage(old);
    ocImage* tool = new ocSingleSourceImage(old);
    m_Doc.AddImageToList(old, &m_Doc.m_ImportedImages);
    m_Doc.AddImageToList(replacement, &m_Doc.m_ImportedImages);
    m_Doc.AddImageToList(result, &m_Doc.m_ResultImages);
    // The tool has the same source as the result but is only in the owning list, so the
    // substitution passes it by.
    m_Doc.AddImageToList(tool, &m_Doc.m_AllImages);
    m_Doc.SubstituteSourceImage(old, replacement);
    EXPECT_EQ(result->m_Source, replacement);
    EXPECT_EQ(tool->m_Source, old) << "only results are asked";
    // The tool still names the old image, so it is deleted while that image exists.
    m_Doc.DeleteImage(tool);
}

TEST_F(DocumentModel, PrototypesOnePerExactClass)
{
    ocImage* base = m_Doc.AttributesForImageType(wxCLASSINFO(ocImage));
    // Asking again returns the same object, so attributes set on a prototype are found by the next
    // caller.
    EXPECT_EQ(m_Doc.AttributesForImageType(wxCLASSINFO(ocImage)), base);
    ocImage* derived = m_Doc.AttributesForImageType(wxCLASSINFO(ocSingleSourceImage));
    // The derived class gets a prototype of its own; a search that accepted base classes would
    // return the first one.
    EXPECT_NE(derived, base);
    EXPECT_EQ(derived->GetClassInfo(), wxCLASSINFO(ocSingleSourceImage));
    EXPECT_EQ(derived->m_Document, &m_Doc);
    EXPECT_EQ(derived->m_SaveOption, ImageOptionFile);
    EXPECT_EQ(derived->m_ArchiveOption, ImageOptionRecipe);
    EXPECT_EQ(m_Doc.m_PrototypeImages.GetCount(), 2u);
    // Prototypes have a list of their own and stay out of the owning list, so making one neither
    // marks the document nor reaches the views.
    EXPECT_TRUE(m_Doc.m_AllImages.IsEmpty());
    EXPECT_FALSE(m_Doc.IsModified());
    EXPECT_TRUE(Updates().empty());
}
