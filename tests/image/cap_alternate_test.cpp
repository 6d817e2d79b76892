// An image cap whose picture is missing, read with a document while a user is there: the message,
// then the real file chooser offering another file, until one opens or the user cancels.
#include "save_support.h"

#include "dialogs/chooser_driver.h"
#include "dialogs/dialog_driver.h"
#include "dialogs/ocFileDialog.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "image/ocImageCap.h"
#include "services/ocApp.h"
#include "support/octest.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>

// Both cases start from the same missing path and differ only in the chooser's answer, so the
// order of the cases must match the order of the scripted steps.
TEST(CapAlternateFile, AMissingPictureOffersAnotherFileAndRemembersTheOneChosen)
{
    octest::Interactive interactive;
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, true);
    const std::string folder = octest::MakeTempDir("capalternate");
    const std::string sky = folder + "/sky.png", gone = folder + "/gone.png";
    // The 40-pixel width identifies this picture in the check below. Nothing creates gone.png, so
    // that path stays missing.
    ASSERT_EQ(octest::Run({"convert", "-size", "40x30", "xc:#1478DC", sky}), 0);
    app->WriteProfileString(kCapSection, wxS("top type"), wxS("Image"));

    octest::ChooserScript<ocFileDialog> chooser;
    chooser
        .Then([&](ocFileDialog* shown) {
            EXPECT_EQ(shown->GetMessage(), "Alternate file for " + gone + " (Image file for top cap)");
            EXPECT_EQ(shown->GetDirectory(), folder + "/");
            EXPECT_EQ(shown->GetFilterIndex(), 0);
            wxArrayString descriptions, patterns;
            EXPECT_EQ(wxParseCommonDialogsFilter(shown->GetWildcard(), descriptions, patterns), 6);
            octest::AcceptPath(shown, sky);
        })
        .Then([](ocFileDialog* shown) { octest::Respond(shown, octest::ChooserCancel); });

    struct Case
    {
        const char* what;
        bool picture;
        std::string remembered;
    };
    for (const Case& c : {Case{"a file chosen", true, sky}, Case{"the choice cancelled", false, gone}})
    {
        // Written again for each case because the first one leaves sky.png in the setting, and the
        // second needs the missing path to reach the chooser.
        app->WriteProfileString(kCapSection, wxS("top filename"), wxString(gone));
        // Arranged before the cap is built, since the constructor itself brings up the modal
        // message and would otherwise wait for an answer.
        octest::PressWhenModal(wxID_OK);  // the "Cannot find" message
        ocImageCap cap(nullptr, kCapSection, wxS("top"), &doc);
        EXPECT_EQ(cap.m_Image != nullptr, c.picture) << c.what;
        if (cap.m_Image)
        {
            EXPECT_EQ(cap.m_Image->m_Width, 40);
        }
        // A chosen file replaces the stored path, while a cancel keeps the missing one.
        EXPECT_EQ(app->GetProfileString(kCapSection, wxS("top filename"), wxString()), c.remembered) << c.what;
    }
    // One chooser per case: a cancel must not bring up another.
    EXPECT_EQ(chooser.m_shown, 2);
}
