// The "Project properties" dialog: storage defaults per image type in their scrolled rows, the
// imported-image choices that need import paths, the pixel-depth trade-offs, profiles and an
// extension's image type; and the scrolled rows keeping the focused row in view.
#include "dialogs/ocNavigatingScrolledWindow.h"
#include "dialogs/ocProjectProperties.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/ocExtensionInfo.h"
#include "tool_driver.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <memory>

namespace
{
typedef ocProjectProperties ProjectDialog;

// An image type an extension adds.
class ocEmbossedImage : public ocImage
{
    // The run-time class information is what lets wxCLASSINFO name this type when the extension is
    // registered and when its prototype is looked up.
    wxDECLARE_DYNAMIC_CLASS(ocEmbossedImage);
};
wxIMPLEMENT_DYNAMIC_CLASS(ocEmbossedImage, ocImage);

class ProjectProperties : public octest::ToolDialogTest
{
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        // The flag starts cleared so that a later IsModified() tells only of what a dialog stored.
        m_doc.Modify(false);
    }

    void TearDown() override
    {
        // The application's list holds a bare pointer to the extension, so the entry must leave
        // before the fixture frees the object. Taking the last entry is right only while nothing
        // else is appended after AddExtension().
        if (m_extension)
            app->m_extensions.pop_back();
        ToolDialogTest::TearDown();
    }

    // Call this before constructing a dialog, since the rows already exist when the constructor
    // returns.
    void AddExtension()
    {
        m_extension.reset(new ocExtensionInfo{});
        m_extension->m_imageClass = wxCLASSINFO(ocEmbossedImage);
        m_extension->m_imageText = L"embossed";
        app->m_extensions.push_back(m_extension.get());
    }

    // The row check boxes: (save, archive) per row, in the order shown.
    static std::vector<std::pair<wxCheckBox*, wxCheckBox*>> Rows(ProjectDialog& dialog)
    {
        // The pairs rest on the order of the children: save, archive, save, archive. The iterator
        // moves twice per pass, so an odd number of children would run past the end, and a child
        // of another class would give a null pointer.
        std::vector<std::pair<wxCheckBox*, wxCheckBox*>> rows;
        const wxWindowList& boxes = dialog.m_Rows->GetChildren();
        for (auto it = boxes.begin(); it != boxes.end(); ++it)
        {
            wxCheckBox* save = dynamic_cast<wxCheckBox*>(*it);
            wxCheckBox* archive = dynamic_cast<wxCheckBox*>(*++it);
            rows.push_back({save, archive});
        }
        return rows;
    }

    // The name of a row is the label of its archive box, the second of the pair.
    static std::vector<wxString> RowNames(ProjectDialog& dialog)
    {
        std::vector<wxString> names;
        for (const auto& row : Rows(dialog))
            names.push_back(row.second->GetLabel());
        return names;
    }

    ocPanoramaDoc m_doc;
    // This stays null unless a test calls AddExtension(), and TearDown() uses that to decide
    // whether there is an entry to remove.
    std::unique_ptr<ocExtensionInfo> m_extension;
};

// The names are in alphabetical order, and the tests index rows by it: 1 is Cropped, 6 is
// Thumbnail and 8 is Warped.
const std::vector<wxString> kBuiltInRows{"Converted", "Cropped",   "Enhanced", "Resized", "Sharpened",
                                         "Stitched",  "Thumbnail", "Trimmed",  "Warped"};
}  // namespace

TEST_F(ProjectProperties, NewDocumentShowsTheStorageDefaults)
{
    ProjectDialog dialog(&m_doc, m_frame, "", wxDefaultPosition);
    dialog.InitDialog();
    EXPECT_EQ(RowNames(dialog), kBuiltInRows);
    for (const auto& row : Rows(dialog))
    {
        EXPECT_TRUE(row.first->GetValue()) << row.second->GetLabel();
        // Every type has its save box ticked by default, but the thumbnail alone has its archive
        // box ticked.
        EXPECT_EQ(row.second->GetValue(), row.second->GetLabel() == "Thumbnail") << row.second->GetLabel();
    }
    EXPECT_TRUE(octest::Checked(&dialog, ProjectDialog::ID_COPY_IMPORTED));
    EXPECT_TRUE(octest::Checked(&dialog, ProjectDialog::ID_ARCHIVE_IMPORTED));
    EXPECT_TRUE(octest::Enabled(&dialog, ProjectDialog::ID_COPY_IMPORTED));
    for (int id : {ProjectDialog::ID_KEEP_IN_MEMORY, ProjectDialog::ID_USE_45_BIT, ProjectDialog::ID_ENABLE_COLOR_TOOL})
        EXPECT_FALSE(octest::Checked(&dialog, id)) << id;
    // The note may be wrapped, so its line breaks are flattened before the phrase is searched for.
    EXPECT_NE(octest::Flat(dialog.m_Note->GetLabel().utf8_string()).find("A recipe for recreating each image"),
              std::string::npos);
}

TEST_F(ProjectProperties, OkStoresTheChoicesAndCancelLeavesThem)
{
    ProjectDialog dialog(&m_doc, m_frame, "", wxDefaultPosition);
    EXPECT_EQ(octest::RunModal(dialog, [&] {
                  const auto rows = Rows(dialog);
                  rows[1].first->SetValue(false);  // Cropped: recipe only in the project
                  rows[8].second->SetValue(true);  // Warped: file in the archive
                  octest::Click(&dialog, ProjectDialog::ID_ARCHIVE_IMPORTED, false);
                  octest::Click(&dialog, ProjectDialog::ID_KEEP_IN_MEMORY, true);
                  octest::Press(&dialog, wxID_OK);
              }),
              wxID_OK);
    EXPECT_FALSE(m_doc.m_SaveCropped);
    EXPECT_TRUE(m_doc.m_SaveConverted);
    EXPECT_TRUE(m_doc.m_ArchiveWarped);
    EXPECT_FALSE(m_doc.m_ArchiveImportedImages);
    // The box and the member have opposite senses: ticking "keep in memory" clears the swapping
    // flag.
    EXPECT_FALSE(m_doc.m_SwapOutImages);
    EXPECT_TRUE(m_doc.IsModified());

    // The first dialog left the document modified. Without this reset the last check could not
    // show that cancelling changes nothing.
    m_doc.Modify(false);
    ProjectDialog cancelled(&m_doc, m_frame, "", wxDefaultPosition);
    EXPECT_EQ(octest::RunModal(cancelled, [&] {
                  Rows(cancelled)[0].first->SetValue(false);
                  octest::Click(&cancelled, ProjectDialog::ID_USE_45_BIT, true);
                  octest::Press(&cancelled, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_TRUE(m_doc.m_SaveConverted);
    EXPECT_EQ(m_doc.m_Use45BitPixels, 0);
    EXPECT_FALSE(m_doc.IsModified());
}

// The 45-bit box governs the colour tool box: ticking it ticks and locks the other, and unticking
// it clears and frees the other. The colour tool can then be chosen alone.
TEST_F(ProjectProperties, FortyFiveBitPixelsIncludeTheColourTool)
{
    ProjectDialog dialog(&m_doc, m_frame, "", wxDefaultPosition);
    EXPECT_EQ(octest::RunModal(dialog, [&] {
                  octest::Click(&dialog, ProjectDialog::ID_USE_45_BIT, true);
                  EXPECT_TRUE(octest::Checked(&dialog, ProjectDialog::ID_ENABLE_COLOR_TOOL));
                  EXPECT_FALSE(octest::Enabled(&dialog, ProjectDialog::ID_ENABLE_COLOR_TOOL));
                  octest::Click(&dialog, ProjectDialog::ID_USE_45_BIT, false);
                  EXPECT_FALSE(octest::Checked(&dialog, ProjectDialog::ID_ENABLE_COLOR_TOOL));
                  EXPECT_TRUE(octest::Enabled(&dialog, ProjectDialog::ID_ENABLE_COLOR_TOOL));
                  octest::Click(&dialog, ProjectDialog::ID_ENABLE_COLOR_TOOL, true);
                  octest::Press(&dialog, wxID_OK);
              }),
              wxID_OK);
    // One member holds both choices. The colour tool alone is stored as SampleSize8, while
    // SampleSize16 below stands for 45-bit pixels with the tool included.
    EXPECT_EQ(m_doc.m_Use45BitPixels, SampleSize8);
    EXPECT_FALSE(m_doc.m_Imported8Bit);

    // A 16-bit document opens with both ticked and the colour tool fixed.
    m_doc.m_Use45BitPixels = SampleSize16;
    ProjectDialog deep(&m_doc, m_frame, "", wxDefaultPosition);
    deep.InitDialog();
    EXPECT_TRUE(octest::Checked(&deep, ProjectDialog::ID_USE_45_BIT));
    // The box is asked directly instead of through octest::Enabled(), which would first run a UI
    // update. It must therefore be locked as soon as InitDialog() is done.
    EXPECT_FALSE(deep.m_ColorToolBox->IsEnabled());
}

TEST_F(ProjectProperties, ImportedImagesWithoutPathsCannotBeCopied)
{
    ocImage* image = new ocImage;
    // The new image has no other file name yet, and that is what disables both the copy and the
    // archive box.
    m_doc.AddImageToList(image, &m_doc.m_ImportedImages);
    ProjectDialog dialog(&m_doc, m_frame, "", wxDefaultPosition);
    dialog.InitDialog();
    EXPECT_FALSE(octest::Enabled(&dialog, ProjectDialog::ID_COPY_IMPORTED));
    EXPECT_FALSE(octest::Enabled(&dialog, ProjectDialog::ID_ARCHIVE_IMPORTED));

    image->m_OtherFileName = "/photos/1.jpg";
    // A second dialog is opened after the path is set, so the check does not depend on an open
    // dialog noticing the change.
    ProjectDialog withPath(&m_doc, m_frame, "", wxDefaultPosition);
    withPath.InitDialog();
    EXPECT_TRUE(octest::Enabled(&withPath, ProjectDialog::ID_COPY_IMPORTED));

    // A profile does not depend on the document's images.
    image->m_OtherFileName.clear();
    // The path is cleared again first, so a document dialog would have the box disabled. Here the
    // profile name given to the constructor makes the difference.
    ProjectDialog editor(&m_doc, m_frame, "Profiles/Archive", wxDefaultPosition);
    editor.LoadFromProfile("Profiles/Archive");
    editor.InitDialog();
    EXPECT_TRUE(octest::Enabled(&editor, ProjectDialog::ID_COPY_IMPORTED));
}

// Pressing OK in a dialog opened on a profile writes all its settings there. Loading that profile
// into a document takes the storage choices but leaves the two pixel-depth settings alone.
TEST_F(ProjectProperties, ProfilesHoldEveryKeyButTheDocumentLoadSkipsTwo)
{
    ProjectDialog editor(&m_doc, m_frame, "Profiles/Lean", wxDefaultPosition);
    EXPECT_EQ(octest::RunModal(editor, [&] {
                  Rows(editor)[6].second->SetValue(false);  // Thumbnail archive
                  octest::Click(&editor, ProjectDialog::ID_USE_45_BIT, true);
                  octest::Press(&editor, wxID_OK);
              }),
              wxID_OK);
    const wxString group = "/Profiles/Lean/Project properties/";
    wxConfigBase* config = wxConfigBase::Get();
    EXPECT_EQ(config->Read(group + "use 45-bit pixels", ""), "1");
    // Nobody clicked this box: it is stored as "1" because ticking the 45-bit box ticked it too.
    EXPECT_EQ(config->Read(group + "enable color tool", ""), "1");
    EXPECT_EQ(config->Read(group + "archive thumbnail", ""), "0");
    // Choices left at their defaults are written as well, so the profile is complete.
    EXPECT_EQ(config->Read(group + "save warped", ""), "1");
    EXPECT_EQ(config->Read(group + "keep all images in memory", ""), "0");

    ocPanoramaDoc other;
    other.ProfileLoad("Profiles/Lean");
    EXPECT_FALSE(other.m_ArchiveThumbnail);
    // The profile says "1" for both pixel-depth keys, yet the document keeps its own values. The
    // thumbnail check above shows that the profile was really read.
    EXPECT_EQ(other.m_Use45BitPixels, 0);
    EXPECT_TRUE(other.m_Imported8Bit);

    // Chosen in the box of a document dialog, the profile's values show.
    ProjectDialog dialog(&m_doc, m_frame, "", wxDefaultPosition);
    dialog.InitDialog();
    // The box lists the profile by its bare name, without the "Profiles/" part of the path.
    octest::Choose(&dialog, ocProfile::ID_PROFILE_COMBO, "Lean");
    EXPECT_FALSE(Rows(dialog)[6].second->GetValue());
    EXPECT_TRUE(octest::Checked(&dialog, ProjectDialog::ID_USE_45_BIT));
}

TEST_F(ProjectProperties, AnExtensionsImageTypeGetsItsRowAndPrototypeOptions)
{
    AddExtension();
    ProjectDialog dialog(&m_doc, m_frame, "Profiles/Plugin", wxDefaultPosition);
    std::vector<wxString> expected = kBuiltInRows;
    // Embossed sorts between Cropped and Enhanced, hence position 2. The extension's text is
    // "embossed", so the row shows it with a capital.
    expected.insert(expected.begin() + 2, "Embossed");
    EXPECT_EQ(RowNames(dialog), expected);
    EXPECT_EQ(octest::RunModal(dialog, [&] {
                  const auto rows = Rows(dialog);
                  EXPECT_TRUE(rows[2].first->GetValue());
                  EXPECT_FALSE(rows[2].second->GetValue());
                  rows[2].first->SetValue(false);
                  rows[2].second->SetValue(true);
                  octest::Press(&dialog, wxID_OK);
              }),
              wxID_OK);
    // An extension's type has no member of its own in the document. Its options sit on a prototype
    // image found by class: an unticked save box becomes the recipe option and a ticked archive
    // box the file option.
    const ocImage* prototype = m_doc.AttributesForImageType(wxCLASSINFO(ocEmbossedImage));
    EXPECT_EQ(prototype->m_SaveOption, ImageOptionRecipe);
    EXPECT_EQ(prototype->m_ArchiveOption, ImageOptionFile);
    // The keys are built with the extension's text in lower case, unlike the row label.
    EXPECT_EQ(wxConfigBase::Get()->Read("/Profiles/Plugin/Project properties/save embossed", ""), "0");
    EXPECT_EQ(wxConfigBase::Get()->Read("/Profiles/Plugin/Project properties/archive embossed", ""), "1");
}

TEST_F(ProjectProperties, GermanRowsAreSortedByTheirShownNames)
{
    // Just three names are translated; the others stay English. Sorted as shown, the rows begin
    // Cropped, Enhanced, Entzerrt, whereas sorting by the English names would put Umgewandelt
    // first.
    octest::SwitchToGerman({{"Converted", "Umgewandelt"}, {"Warped", "Entzerrt"}, {"Thumbnail", "Miniatur"}});
    ProjectDialog dialog(&m_doc, m_frame, "", wxDefaultPosition);
    const std::vector<wxString> names = RowNames(dialog);
    // The size is asserted because the lines below index into the list.
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names.front(), "Cropped");
    EXPECT_EQ(names[2], "Entzerrt");
    EXPECT_EQ(names.back(), "Umgewandelt");
}

TEST(NavigatingScrolledWindow, FocusedRowIsScrolledJustIntoView)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "rows", wxDefaultPosition, wxSize(300, 300));
    wxPanel* panel = new wxPanel(frame);
    ocNavigatingScrolledWindow* rows = new ocNavigatingScrolledWindow(panel, wxID_ANY, wxPoint(0, 0), wxSize(200, 100),
                                                                      wxVSCROLL);
    // Scroll units of one pixel make the view start a pixel position, so it can be compared with
    // row coordinates directly.
    rows->SetScrollbars(1, 1, 0, 0);
    // Ten rows of 30 pixels at 0, 30, ... 270; the panel shows 100 pixel rows.
    std::vector<wxWindow*> boxes;
    for (int i = 0; i < 10; ++i)
        boxes.push_back(new wxWindow(rows, wxID_ANY, wxPoint(0, i * 30), wxSize(150, 30)));
    rows->SetVirtualSize(200, 300);
    frame->Show();
    // Borders can make the client area smaller than the 100 pixels asked for, so the expectations
    // are worked out from the real height.
    const int height = rows->GetClientSize().y;
    // Above 60 pixels the second row, ending at pixel 59, is in view without scrolling. Below 300
    // there is something left to scroll.
    ASSERT_GT(height, 60);
    ASSERT_LT(height, 300);

    // The focus event is sent by hand, so the result does not depend on the desktop giving the
    // frame real focus. The return value is the vertical scroll position afterwards.
    auto focus = [&](wxWindow* window) {
        wxChildFocusEvent event(window);
        rows->GetEventHandler()->ProcessEvent(event);
        int x = 0, y = 0;
        rows->GetViewStart(&x, &y);
        return y;
    };
    EXPECT_EQ(focus(boxes[0]), 0);
    EXPECT_EQ(focus(boxes[1]), 0);
    // The first row below the view: its last pixel row passes the client height by this much.
    const int last = boxes[0]->GetRect().y;  // 0 while unscrolled
    int row = 0;
    // With a height of 100 the rows end at 29, 59, 89 and 119, so the loop stops at row 3 and the
    // expected scroll is 90 + 30 - 1 - 100 = 19.
    while ((row + 1) * 30 - 1 <= height)
        ++row;
    const int expected = last + row * 30 + 30 - 1 - height;
    EXPECT_EQ(focus(boxes[row]), expected);
    // Shift+Tab back onto the first row puts its top at the top edge.
    EXPECT_EQ(focus(boxes[0]), 0);
    // The last row ends at pixel 299, so a height of 100 would give 199.
    EXPECT_EQ(focus(boxes[9]), 299 - height);
    // A window of the frame outside the panel moves nothing.
    wxWindow* outside = new wxWindow(panel, wxID_ANY, wxPoint(210, 0), wxSize(20, 20));
    EXPECT_EQ(focus(outside), 299 - height);
    // Destroying the frame takes the panel, the rows and the outside window with it.
    frame->Destroy();
}
