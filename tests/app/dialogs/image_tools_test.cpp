// The resize and convert panorama dialogs: sizes that follow the source's aspect ratio, the empty
// following side allowed without a source, the projection choices and their profile keys.
#include "dialogs/ocConvertPanorama.h"
#include "dialogs/ocResize.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "tool_driver.h"

#include <memory>

namespace
{
// Drives the resize and convert panorama dialogs through their controls and checks what they show,
// what OK stores in the document and which profile keys they write. A test fills m_doc first,
// because the dialog takes its starting values from there, then builds the dialog on the stack and
// either runs it modally or just calls InitDialog. Values stored by one modal run stay in m_doc,
// so later dialogs in the same test start from them. Source supplies the image to work on; a null
// pointer in its place means there is no single source.
typedef ocResize R;
typedef ocConvertPanorama V;

// The dialogs are locals of the test bodies and hold pointers to these members, which live until
// the body has ended.
class ImageTools : public octest::ToolDialogTest
{
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        // Cleared so that IsModified after OK shows that the dialog marked the document; the
        // tests' plain assignments to its fields do not.
        m_doc.Modify(false);
    }

    // The image belongs to the fixture, and the next call frees it. A dialog that still has to
    // read its source must be finished before Source is called again.
    ocImage* Source(int w, int h, Projection projection = ProjectionFlat)
    {
        m_source.reset(new ocImage);
        m_source->m_Width = w;
        m_source->m_Height = h;
        m_source->m_Projection = projection;
        return m_source.get();
    }

    ocPanoramaDoc m_doc;
    std::unique_ptr<ocImage> m_source;
};
}  // namespace

TEST_F(ImageTools, ResizedSideFollowsTheSourceAspectRatio)
{
    // Style 1 makes the width the leading side, so the height is computed: 200 * 750 / 1000 = 150
    // as soon as the dialog opens.
    m_doc.m_AspectStyle = 1;
    m_doc.m_NewWidth = 200;
    R dialog(&m_doc, Source(1000, 750), m_frame, "", wxDefaultPosition);
    const int answer = octest::RunModal(dialog, [&] {
        EXPECT_EQ(octest::Text(&dialog, R::ID_SOURCE_WIDTH), "1000");
        EXPECT_EQ(octest::Text(&dialog, R::ID_SOURCE_HEIGHT), "750");
        EXPECT_FALSE(octest::Enabled(&dialog, R::ID_SOURCE_WIDTH));
        EXPECT_TRUE(octest::Checked(&dialog, R::ID_KEEP_ASPECT));
        EXPECT_EQ(octest::Text(&dialog, R::ID_NEW_HEIGHT), "150");  // followed on opening
        octest::TypeAndEnter(&dialog, R::ID_NEW_WIDTH, "400");
        EXPECT_EQ(octest::Text(&dialog, R::ID_NEW_HEIGHT), "300");
        EXPECT_EQ(dialog.m_AspectStyle, 1);
        // Entering the height swaps the roles: the width becomes 100 * 1000 / 750 = 133.3, shown
        // as 133, and the style turns to 2.
        octest::TypeAndEnter(&dialog, R::ID_NEW_HEIGHT, "100");
        EXPECT_EQ(octest::Text(&dialog, R::ID_NEW_WIDTH), "133");
        EXPECT_EQ(dialog.m_AspectStyle, 2);
        octest::Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(m_doc.m_NewWidth, 133);
    EXPECT_EQ(m_doc.m_NewHeight, 100);
    EXPECT_EQ(m_doc.m_AspectStyle, 2);
    EXPECT_TRUE(m_doc.IsModified());

    struct Case
    {
        int w, h, entered, followed;
    };
    // Extreme shapes check rounding and the lower limit: 1 * 1000 / 3 gives 333, and 100 * 1 /
    // 1000 = 0.1 is raised to 1, since a side of 0 pixels is no image. 1280 * 1080 / 1920 is
    // exactly 720.
    const Case cases[] = {{3, 1000, 1, 333}, {1000, 1, 100, 1}, {1920, 1080, 1280, 720}};
    for (const Case& c : cases)
    {
        // The document still has style 2 from the run above, so typing a width here must also make
        // the width lead again.
        R shaped(&m_doc, Source(c.w, c.h), m_frame, "", wxDefaultPosition);
        shaped.InitDialog();
        octest::TypeAndEnter(&shaped, R::ID_NEW_WIDTH, wxString::Format("%d", c.entered));
        EXPECT_EQ(shaped.m_NewHeight, c.followed) << c.w << "x" << c.h;
    }
}

TEST_F(ImageTools, KeepAspectRatioOffFreesBothSides)
{
    m_doc.m_AspectStyle = 1;
    m_doc.m_NewWidth = 400;
    m_doc.m_NewHeight = 300;
    R dialog(&m_doc, Source(1000, 750), m_frame, "", wxDefaultPosition);
    dialog.InitDialog();
    // Unticking sets style 0, in which neither side follows: the height stays 300 when the width
    // becomes 500.
    octest::Click(&dialog, R::ID_KEEP_ASPECT, false);
    EXPECT_EQ(dialog.m_AspectStyle, 0);
    octest::TypeAndEnter(&dialog, R::ID_NEW_WIDTH, "500");
    EXPECT_EQ(octest::Text(&dialog, R::ID_NEW_HEIGHT), "300");
    // Back on: nothing changes until a size is entered.
    octest::Click(&dialog, R::ID_KEEP_ASPECT, true);
    EXPECT_EQ(octest::Text(&dialog, R::ID_NEW_WIDTH), "500");
    EXPECT_EQ(octest::Text(&dialog, R::ID_NEW_HEIGHT), "300");
    EXPECT_EQ(dialog.m_AspectStyle, 0);
    // The first entry after ticking decides which side leads. The width was entered, so the height
    // becomes 600 * 750 / 1000 = 450, whatever it held before.
    octest::TypeAndEnter(&dialog, R::ID_NEW_WIDTH, "600");
    EXPECT_EQ(octest::Text(&dialog, R::ID_NEW_HEIGHT), "450");
}

TEST_F(ImageTools, EmptyFollowingSideIsAllowedOnlyWithoutASource)
{
    m_doc.m_AspectStyle = 1;
    m_doc.m_NewWidth = 640;
    m_doc.m_NewHeight = 480;
    // The stored height of 480 is not shown, because with style 1 the height is the following side
    // and there is no ratio to compute it from.
    R several(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
    EXPECT_EQ(octest::RunModal(several, [&] {
                  EXPECT_EQ(octest::Text(&several, R::ID_SOURCE_WIDTH), "0");
                  EXPECT_EQ(octest::Text(&several, R::ID_NEW_HEIGHT), "");  // nothing to follow
                  octest::Press(&several, wxID_OK);
              }),
              wxID_OK);
    // No following side can be computed without a source: it is 0, which each image's own
    // aspect ratio replaces when the images are resized.
    EXPECT_EQ(m_doc.m_NewWidth, 640);
    EXPECT_EQ(m_doc.m_NewHeight, 0);
    EXPECT_EQ(m_doc.m_AspectStyle, 1);

    // With a source the same empty field is an error. The document now holds 640 x 0, but opening
    // with a square source fills in the height again, so the test has to clear it.
    R single(&m_doc, Source(100, 100), m_frame, "", wxDefaultPosition);
    std::string refusal;
    EXPECT_EQ(octest::RunModal(single, [&] {
                  octest::Type(&single, R::ID_NEW_HEIGHT, "");
                  refusal = octest::Messages([&] { octest::Press(&single, wxID_OK); });
                  // The refusal must leave the dialog open with the field still usable, so that
                  // the user can correct it. Cancel then ends the modal run.
                  EXPECT_TRUE(single.IsModal());
                  EXPECT_TRUE(single.FindWindow(R::ID_NEW_HEIGHT)->IsEnabled());
                  octest::Press(&single, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(refusal, "Please enter an integer between 1 and 1000000");
}

TEST_F(ImageTools, ResizeProfileKeys)
{
    // The fourth argument names the profile that the dialog edits; its values land in a subgroup
    // named after the tool.
    R editor(&m_doc, nullptr, m_frame, "Profiles/Web", wxDefaultPosition);
    octest::RunModal(editor, [&] {
        octest::Click(&editor, R::ID_KEEP_ASPECT, false);
        octest::Type(&editor, R::ID_NEW_WIDTH, "1024");
        octest::Type(&editor, R::ID_NEW_HEIGHT, "768");
        octest::Press(&editor, wxID_OK);
    });
    const wxString group = "/Profiles/Web/Resize image/";
    EXPECT_EQ(wxConfigBase::Get()->ReadLong(group + "new width", -1), 1024);
    EXPECT_EQ(wxConfigBase::Get()->ReadLong(group + "new height", -1), 768);
    // The default of -1 tells a missing key from a stored 0, which is a valid style.
    EXPECT_EQ(wxConfigBase::Get()->ReadLong(group + "aspect style", -1), 0);

    // Style 2 starts the dialog with the box ticked, so the unticked box after choosing the
    // profile must come from the profile's stored style 0.
    m_doc.m_AspectStyle = 2;
    R dialog(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
    dialog.InitDialog();
    EXPECT_TRUE(octest::Checked(&dialog, R::ID_KEEP_ASPECT));
    octest::Choose(&dialog, ocProfile::ID_PROFILE_COMBO, "Web");
    EXPECT_FALSE(octest::Checked(&dialog, R::ID_KEEP_ASPECT));
    EXPECT_EQ(octest::Text(&dialog, R::ID_NEW_WIDTH), "1024");
}

TEST_F(ImageTools, ConvertShowsTheSourceProjectionAndStoresTheNewOne)
{
    struct Case
    {
        Projection source;
        const char* shown;
    };
    // A flat source has no panoramic projection to name, so its text is the same as without a
    // source.
    const Case cases[] = {{ProjectionCubicQTVR, "Cubic projection (QTVR)"},
                          {ProjectionCylindrical, "Cylindrical projection"},
                          {ProjectionFlat, ""}};
    for (const Case& c : cases)
    {
        V dialog(&m_doc, Source(100, 100, c.source), m_frame, "", wxDefaultPosition);
        dialog.InitDialog();
        EXPECT_EQ(dialog.m_SourceProjection, c.shown);
    }
    V none(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
    none.InitDialog();
    EXPECT_EQ(none.m_SourceProjection, "");

    // Without the setting the perspective choice is hidden, and a perspective choice stays as it is.
    m_doc.m_NewProjection = ProjectionFlat;
    V hidden(&m_doc, Source(100, 100, ProjectionSpherical), m_frame, "", wxDefaultPosition);
    // The document's flat projection has no visible button here, so none of the five is checked.
    // OK must then keep the value instead of falling back to one of them.
    EXPECT_EQ(octest::RunModal(hidden, [&] {
                  EXPECT_FALSE(octest::Shown(&hidden, V::ID_PERSPECTIVE));
                  for (int id : {V::ID_SPHERICAL, V::ID_CYLINDRICAL, V::ID_CUBIC_NATIVE, V::ID_CUBIC_QTVR,
                                 V::ID_CUBIC_CRUCIFORM})
                      EXPECT_FALSE(octest::Checked(&hidden, id)) << id;
                  octest::Press(&hidden, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(m_doc.m_NewProjection, ProjectionFlat);

    // Written before the dialogs below are built, which then show the perspective choice.
    app->WriteProfileBool("Settings/Convert panorama", "perspective projection", true);
    for (int id : {V::ID_PERSPECTIVE, V::ID_CUBIC_NATIVE, V::ID_CUBIC_CRUCIFORM})
    {
        V shown(&m_doc, Source(100, 100, ProjectionSpherical), m_frame, "", wxDefaultPosition);
        EXPECT_EQ(octest::RunModal(shown, [&] {
                      EXPECT_TRUE(octest::Shown(&shown, V::ID_PERSPECTIVE));
                      octest::Select(&shown, id);
                      octest::Press(&shown, wxID_OK);
                  }),
                  wxID_OK);
        // Perspective is stored as ProjectionFlat; the two cubic buttons map to the projections of
        // their own layouts.
        const int expected = id == V::ID_PERSPECTIVE ? ProjectionFlat
                             : id == V::ID_CUBIC_NATIVE ? ProjectionCubicNative
                                                        : ProjectionCubicCruciform;
        EXPECT_EQ(m_doc.m_NewProjection, expected);
    }
}

TEST_F(ImageTools, ConvertProfileAndGermanNames)
{
    V editor(&m_doc, nullptr, m_frame, "Profiles/Cubes", wxDefaultPosition);
    octest::RunModal(editor, [&] {
        octest::Select(&editor, V::ID_CUBIC_QTVR);
        octest::Press(&editor, wxID_OK);
    });
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/Profiles/Cubes/Convert panorama/new projection", -1),
              ProjectionCubicQTVR);
    // A fresh document loads the profile by its path, which shows that the key written by the
    // dialog is the one the document reads.
    ocPanoramaDoc other;
    other.ProfileLoad("Profiles/Cubes");
    EXPECT_EQ(other.m_NewProjection, ProjectionCubicQTVR);

    octest::SwitchToGerman({{"Cubic projection (QTVR)", "Würfelprojektion (QTVR)"},
                            {"New projection", "Neue Projektion"}});
    // Built after the language switch, so that its texts are looked up in the German table.
    V german(&m_doc, Source(600, 100, ProjectionCubicQTVR), m_frame, "", wxDefaultPosition);
    german.InitDialog();
    // A wide literal, because wxString converts a narrow one by the current locale, which need not
    // be UTF-8.
    EXPECT_EQ(german.m_SourceProjection, L"Würfelprojektion (QTVR)");
    EXPECT_EQ(german.FindWindow(V::ID_CUBIC_QTVR)->GetLabel(), L"Würfelprojektion (QTVR)");
}
