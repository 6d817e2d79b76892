// The save-image dialog's choices: the file type from the export list with its exporter's own
// options, the file-size estimate, and the web choices loaded from and stored to the settings.
#include "app/options/save_fixture.h"

#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "stages/ocCropImage.h"
#include "stages/ocResampledImage.h"
#include "stages/ocUnsharpImage.h"
#include "image/ocImage.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "webexport/ocExport.h"

#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>

#include <filesystem>
#include <regex>

using savetest::SaveDialogTest;

namespace
{
wxString Label(wxWindow* dialog, int id)
{
    return dialog->FindWindow(id)->GetLabel();
}
}  // namespace

TEST_F(SaveDialogTest, WithoutAnImageTheDialogAnswersCancelAndStaysHidden)
{
    ocSaveImageDialog* dialog = (*frame)->GetFileSaveDialog();
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ((*frame)->GetFileSaveDialog(), dialog);
}

TEST_F(SaveDialogTest, TheTypeListOffersTheExportListAndRemembersTheChoice)
{
    const int png = Filter("PNG");
    Run([&](ocSaveImageDialog* dialog) {
        wxComboBox* list = dynamic_cast<wxComboBox*>(dialog->FindWindow(ocSaveImageDialog::ID_TYPE));
        // A picture that is no panorama makes no layers: every type but the layered ones.
        ASSERT_EQ(list->GetCount(), app->m_exportList.m_descriptions.GetCount() - 2);
        EXPECT_EQ(TypeRow(dialog, "Layered Photoshop image"), -1);
        EXPECT_EQ(TypeRow(dialog, "Multiple TIFF"), -1);
        EXPECT_EQ(list->GetString(0), "JPEG (*.jpg)");
        EXPECT_EQ(list->GetString(Filter("TIFF")), "TIFF (*.tif;*.tiff)");
        EXPECT_EQ(list->GetSelection(), 0);
        // The exporter's own options dialog names the settings button.
        ASSERT_NE(dialog->m_SettingsDialog, nullptr);
        EXPECT_EQ(Label(dialog, ocSaveImageDialog::ID_SETTINGS), dialog->m_SettingsDialog->GetTitle() + "...");

        ChooseType(dialog, "PNG");
        EXPECT_EQ(dialog->GetFilterIndex(), png);
        EXPECT_EQ(dialog->m_TypeName, "PNG");
        EXPECT_EQ(app->GetProfileString("Settings/Export", "file type", ""), "PNG");
        // TIFF makes no web pages: the web choices are closed; PNG makes them.
        ChooseType(dialog, "TIFF");
        EXPECT_FALSE(octest::Enabled(dialog, ocSaveImageDialog::ID_CREATE_HTML));
        ChooseType(dialog, "PNG");
        EXPECT_TRUE(octest::Enabled(dialog, ocSaveImageDialog::ID_CREATE_HTML));

        // Choosing the type already chosen does nothing.
        app->WriteProfileString("Settings/Export", "file type", "JPEG");
        ChooseType(dialog, "PNG");
        EXPECT_EQ(app->GetProfileString("Settings/Export", "file type", ""), "JPEG");
        ChooseType(dialog, "PNG");

        // No exporter behind "All files": no settings, no estimate, no web page.
        ChooseType(dialog, "All files");
        EXPECT_EQ(dialog->m_Export, nullptr);
        EXPECT_EQ(Label(dialog, ocSaveImageDialog::ID_SETTINGS), "Settings...");
        EXPECT_FALSE(octest::Enabled(dialog, ocSaveImageDialog::ID_SETTINGS));
        EXPECT_FALSE(octest::Enabled(dialog, ocSaveImageDialog::ID_COMPUTE_FILESIZE));
        ChooseType(dialog, "PNG");
    });
    // The next save opens on the type chosen last.
    Run([&](ocSaveImageDialog* dialog) {
        EXPECT_EQ(dialog->GetFilterIndex(), png);
        EXPECT_EQ(dynamic_cast<wxComboBox*>(dialog->FindWindow(ocSaveImageDialog::ID_TYPE))->GetSelection(), png);
    });
}

TEST_F(SaveDialogTest, TheExportersOptionsDialogIsShownAndMadeAfresh)
{
    int shown = 0;
    Run([&](ocSaveImageDialog* dialog) {
        wxDialog* first = dialog->m_SettingsDialog;
        ASSERT_NE(first, nullptr);
        const wxString title = first->GetTitle();
        octest::AnswerDialogs answer([&](wxDialog* shownDialog) {
            shown += shownDialog->GetTitle() == title;
            return wxID_OK;
        });
        octest::Press(dialog, ocSaveImageDialog::ID_SETTINGS);
        EXPECT_EQ(shown, 1);
        ASSERT_NE(dialog->m_SettingsDialog, nullptr);
        EXPECT_EQ(dialog->m_SettingsDialog->GetTitle(), title);
    });
    EXPECT_EQ((*frame)->GetFileSaveDialog()->m_SettingsDialog, nullptr);
}

TEST_F(SaveDialogTest, TheFileSizeEstimateIsTheSizeOfTheExportedFileInWholeKilobytes)
{
    // What the exporter writes for this picture at its current settings.
    ocExport* jpeg = ocSaveImageDialog::ExporterOf(ocSaveImageDialog::FirstRecordOf(Filter("JPEG")));
    ASSERT_NE(jpeg, nullptr);
    const std::string reference = Path("reference.jpg");
    ASSERT_TRUE(jpeg->Export(nullptr, image, wxString::FromUTF8(reference), nullptr, Vector2(1, 1), Vector2(0, 0),
                             wxString(), nullptr, nullptr, nullptr, false, 0, 0));
    const long long bytes = static_cast<long long>(std::filesystem::file_size(reference));
    const long long kbytes = (bytes + 1023) / 1024;

    Run([&](ocSaveImageDialog* dialog) {
        EXPECT_FALSE(octest::Enabled(dialog, ocSaveImageDialog::ID_DESIRED_FILESIZE));
        octest::Press(dialog, ocSaveImageDialog::ID_COMPUTE_FILESIZE);
        EXPECT_EQ(Label(dialog, ocSaveImageDialog::ID_FILESIZE), wxString::Format("%lld KBytes", kbytes));
        EXPECT_EQ(dialog->GetFileSize(), kbytes);
        EXPECT_EQ(dialog->m_WantedFileSize, kbytes);
        octest::Click(dialog, ocSaveImageDialog::ID_ENFORCE_FILESIZE, true);
        EXPECT_TRUE(octest::Enabled(dialog, ocSaveImageDialog::ID_DESIRED_FILESIZE));

        // An estimate that cannot be made closes automatic resizing until the next change; the
        // writer's own report of the folder it cannot write is cancelled.
        {
            savetest::Boxes boxes;
            wxLogNull quiet;
            const wxString temporary = app->m_tempFolder;
            app->m_tempFolder = wxString::FromUTF8(Path("missing/"));
            octest::Press(dialog, ocSaveImageDialog::ID_COMPUTE_FILESIZE);
            app->m_tempFolder = temporary;
        }
        EXPECT_EQ(Label(dialog, ocSaveImageDialog::ID_FILESIZE), "");
        EXPECT_FALSE(octest::Enabled(dialog, ocSaveImageDialog::ID_ENFORCE_FILESIZE));
        EXPECT_FALSE(octest::Enabled(dialog, ocSaveImageDialog::ID_DESIRED_FILESIZE));
        EXPECT_EQ(dialog->GetFileSize(), kbytes);
        ChooseType(dialog, "PNG");
        EXPECT_TRUE(octest::Enabled(dialog, ocSaveImageDialog::ID_ENFORCE_FILESIZE));
    });
    // No estimate leaves a file behind in the temporary folder.
    wxArrayString left;
    Cor_GetAllFiles(app->m_tempFolder, &left, "_ocsave*", wxDIR_FILES);
    EXPECT_TRUE(left.IsEmpty());
}

// The layered types are offered for the images that make layers, a stitched panorama and a crop of
// it, and not for one sharpened or resized, which they would refuse once a file was named; the
// file chooser offers the types the list offers. A layered type chosen last gives way to the first
// type where it is not offered.
TEST_F(SaveDialogTest, LayeredTypesAreOfferedOnlyForImagesThatMakeLayers)
{
    ListOfImages photos;
    for (const char* name : {"hill/1Hill.JPG", "hill/2Hill.JPG", "hill/3Hill.JPG"})
    {
        ocImage* photo = new ocImage;
        photo->m_Document = doc;
        photo->m_Type = wxS("imported");
        ASSERT_TRUE(photo->OpenFile(wxString::FromUTF8(octest::DataPath(name)), false)) << name;
        doc->AddImageToList(photo, &doc->m_ImportedImages);
        photos.Append(photo);
    }
    ocPanoramaImage* panorama = doc->Stitch(&photos, false);
    ASSERT_NE(panorama, nullptr);
    auto stage = [&](ocImage* made, const char* type) {
        made->m_Type = type;
        made->SetDocument(doc);
        made->SetColor(&doc->m_ColorCorrection);
        doc->AddImageToList(made, &doc->m_ResultImages);
        return made;
    };
    ocCropImage* crop = static_cast<ocCropImage*>(stage(new ocCropImage(panorama), "cropped"));
    crop->SetDefaultCrop(true, doc->m_CropStyle);
    crop->Create();
    ocUnsharpImage* sharpened = new ocUnsharpImage(crop);
    sharpened->SetWidthAndHeight(crop->m_Width, crop->m_Height);
    stage(sharpened, "sharpened");
    ocImage* resized = stage(new ocResampledImage(crop, crop->m_Width / 2, 0, true, AspectWidth, "resized", 0, 0),
                             "resized");

    const struct
    {
        const char* name;
        ocImage* image;
        bool layered;
    } cases[] = {{"panorama", panorama, true},
                 {"crop", crop, true},
                 {"sharpened", sharpened, false},
                 {"resized", resized, false}};
    const int psd = Filter("Layered Photoshop image");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        app->m_exportList.WriteProfileFilter("Settings/Export", "file type", psd);
        image = c.image;
        wxString offered;
        Run([&](ocSaveImageDialog* dialog) {
            EXPECT_EQ(TypeRow(dialog, "Layered Photoshop image") >= 0, c.layered);
            EXPECT_EQ(TypeRow(dialog, "Multiple TIFF") >= 0, c.layered);
            EXPECT_EQ(dialog->GetFilterIndex(), c.layered ? psd : Filter("JPEG"));
            EXPECT_EQ(TypeRow(dialog, c.layered ? "Layered Photoshop image" : "JPEG"),
                      dynamic_cast<wxComboBox*>(dialog->FindWindow(ocSaveImageDialog::ID_TYPE))->GetSelection());
            // Layered files cannot be resized: no estimate at all.
            EXPECT_EQ(octest::Enabled(dialog, ocSaveImageDialog::ID_COMPUTE_FILESIZE), !c.layered);
            m_chooser.Then([&](wxFileDialog* shown) {
                offered = shown->GetWildcard();
                octest::Respond(shown, octest::ChooserCancel);
            });
            octest::Press(dialog, wxID_SAVE);
        });
        EXPECT_FALSE(offered.empty());
        EXPECT_EQ(offered.Contains("*.psd"), c.layered) << offered;
        EXPECT_TRUE(offered.Contains("*.png")) << offered;
    }
}

TEST_F(SaveDialogTest, ScrollingTheOptionsMovesNoHiddenControlBehindTheToolkitsBack)
{
    Run([&](ocSaveImageDialog* dialog) {
        // On a low screen the options scroll; some of them are hidden.
        dialog->FitWithin(wxRect(0, 0, 800, 300));
        dialog->Layout();
        // The toolkit allocates the new size over a few turns of its loop.
        for (int turn = 0; turn < 10; ++turn)
        {
            wxMilliSleep(20);
            octest::Idle();
        }
        int range = 0;
        dialog->m_Body->GetVirtualSize(nullptr, &range);
        ASSERT_GT(range, dialog->m_Body->GetClientSize().y) << "the options do not scroll";
        testing::internal::CaptureStderr();
        for (int step : {3, 6, 9, 0})
        {
            dialog->m_Body->Scroll(0, step);
            octest::Idle();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("Gtk-CRITICAL"), std::string::npos) << said;
    });
}

TEST_F(SaveDialogTest, WebChoicesComeFromTheWizardSettingsAndGoBackAfterASave)
{
    app->WriteProfileBool("Wizard", "create html", true);
    app->WriteProfileBool("Wizard", "update html", true);
    app->WriteProfileString("Wizard", "web template", "Gone away");
    const int answer = Run([&](ocSaveImageDialog* dialog) {
        // Both set load as update only.
        EXPECT_FALSE(dialog->m_CreateHtml);
        EXPECT_TRUE(dialog->m_UpdateHtml);
        EXPECT_TRUE(octest::Checked(dialog, ocSaveImageDialog::ID_UPDATE_HTML));
        EXPECT_FALSE(dialog->m_WebInfo.m_Valid);
        EXPECT_EQ(dialog->m_TemplateTitle->GetLabel(), "Not a valid web page template");

        octest::Select(dialog, ocSaveImageDialog::ID_CREATE_HTML);
        EXPECT_TRUE(octest::Enabled(dialog, ocSaveImageDialog::ID_WEB_TEMPLATE));
        octest::Choose(dialog, ocSaveImageDialog::ID_WEB_TEMPLATE, "Plain");
        EXPECT_TRUE(dialog->m_WebInfo.m_Valid);
        // The shipped template's title is only the code the page fills in: nothing to tell.
        EXPECT_EQ(dialog->m_WebInfo.m_Title, "=title=");
        EXPECT_EQ(dialog->m_TemplateTitle->GetLabel(), "");
        for (const auto& [title, shown] : std::vector<std::pair<wxString, wxString>>{
                 {"Gallery", "Gallery"},
                 {"=title= - Gallery of =author=", "- Gallery of"},
                 {"1 = 2 == 3", "1 = 2 == 3"},
                 {"a =b c= d", "a =b c= d"}})
        {
            dialog->m_WebInfo.m_Title = title;
            dialog->TransferDataToWindow();
            EXPECT_EQ(dialog->m_TemplateTitle->GetLabel(), shown) << title;
        }
        octest::Click(dialog, ocSaveImageDialog::ID_PREVIEW, true);
        image->m_NotesTitle = "Hill";
        image->m_NotesText = "Seen from the valley";
        Save(dialog, "hill.jpg");
    });
    ASSERT_EQ(answer, wxID_OK);
    EXPECT_TRUE(app->GetProfileBool("Wizard", "create html", false));
    EXPECT_FALSE(app->GetProfileBool("Wizard", "update html", true));
    EXPECT_TRUE(app->GetProfileBool("Wizard", "preview", false));
    EXPECT_EQ(app->GetProfileString("Wizard", "web template", ""), "Plain");
}

// Every web template the program offers is described in words, never by the codes its page fills in.
TEST_F(SaveDialogTest, EveryWebTemplateIsDescribedWithoutTheCodesOfItsTitle)
{
    ASSERT_FALSE(app->m_webTemplates.empty());
    app->WriteProfileBool("Wizard", "create html", true);
    Run([&](ocSaveImageDialog* dialog) {
        for (const ExportTemplateInfo* templ : app->m_webTemplates)
        {
            octest::Choose(dialog, ocSaveImageDialog::ID_WEB_TEMPLATE, templ->m_Name);
            const wxString shown = dialog->m_TemplateTitle->GetLabel();
            EXPECT_FALSE(std::regex_search(shown.utf8_string(), std::regex("=[A-Za-z]+=")))
                << templ->m_Name << ": " << shown;
            EXPECT_EQ(shown, templ->Description()) << templ->m_Name;
        }
    });
}

TEST_F(SaveDialogTest, OnFirstUseTheDefaultWebTemplateIsAShippedOne)
{
    app->WriteProfileBool("Wizard", "create html", true);
    Run([&](ocSaveImageDialog* dialog) {
        EXPECT_TRUE(dialog->m_WebInfo.m_Valid) << dialog->m_WebInfo.m_Error;
        EXPECT_NE(dialog->m_TemplateTitle->GetLabel(), "Not a valid web page template");
        wxComboBox* list = dynamic_cast<wxComboBox*>(dialog->FindWindow(ocSaveImageDialog::ID_WEB_TEMPLATE));
        EXPECT_EQ(list->GetStringSelection(), dialog->m_WebTemplate);
    });
}

TEST_F(SaveDialogTest, WithoutWebTemplatesTheListIsClosedAndSaysSo)
{
    std::vector<ExportTemplateInfo*> templates(app->m_webTemplates.begin(), app->m_webTemplates.end());
    app->m_webTemplates.clear();
    app->WriteProfileBool("Wizard", "create html", true);
    Run([&](ocSaveImageDialog* dialog) {
        wxComboBox* list = dynamic_cast<wxComboBox*>(dialog->FindWindow(ocSaveImageDialog::ID_WEB_TEMPLATE));
        ASSERT_EQ(list->GetCount(), 1u);
        EXPECT_EQ(list->GetString(0), "(none available)");
        EXPECT_FALSE(octest::Enabled(dialog, ocSaveImageDialog::ID_WEB_TEMPLATE));
        // The remembered template is not there, and no template is: the title line stays empty.
        EXPECT_EQ(dialog->m_TemplateTitle->GetLabel(), "");
    });
    app->m_webTemplates.assign(templates.begin(), templates.end());
}

// On a screen too low for all the options the dialog keeps to the work area: the options scroll,
// every one of them within the scrolled height, and Save stays on the dialog below them.
TEST_F(SaveDialogTest, OnALowScreenTheOptionsScrollAndSaveStaysOnTheDialog)
{
    ocSaveImageDialog* dialog = (*frame)->GetFileSaveDialog();
    const wxRect area(0, 0, 800, 600);
    dialog->FitWithin(area);
    dialog->Layout();
    EXPECT_LE(dialog->GetSize().y, area.height);
    EXPECT_LE(dialog->GetSize().x, area.width);

    const wxRect client(dialog->GetClientSize());
    const wxRect save = dialog->FindWindow(wxID_SAVE)->GetRect();
    EXPECT_TRUE(client.Contains(save)) << save.x << "," << save.y << " " << save.width << "x" << save.height;

    wxWindow* last = dialog->FindWindow(ocSaveImageDialog::ID_THUMB_CHANGE);
    wxScrolledWindow* options = dynamic_cast<wxScrolledWindow*>(last->GetParent());
    ASSERT_TRUE(options);
    EXPECT_LE(options->GetRect().GetBottom(), save.y);
    EXPECT_GE(options->GetVirtualSize().y, last->GetRect().GetBottom());
}
