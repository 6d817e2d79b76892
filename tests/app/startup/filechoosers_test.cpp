// The file choosers the program shows, its own and those of the toolkit's document framework,
// list the files of their types whatever the letter case of the names, as the toolkit's chooser
// itself decides when it lists a folder.
#include "support/app/octest_app.h"
#include "support/octest.h"

#include "dialogs/chooser_driver.h"
#include "frame/ocFrame.h"
#include "startup/ocDocManager.h"

#include "dialogs/ocFileDialog.h"
#include "services/ocApp.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace
{
// Whether one of the chooser's filters lists `name` without listing every file.
bool Lists(wxFileDialog* dialog, const char* name)
{
    auto passes = [](GtkFileFilter* filter, const char* file) {
        GtkFileFilterInfo info{};
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = file;
        return gtk_file_filter_filter(filter, &info) != FALSE;
    };
    GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog->GetHandle()));
    bool listed = false;
    for (GSList* node = filters; node; node = node->next)
    {
        GtkFileFilter* filter = GTK_FILE_FILTER(node->data);
        listed = listed || (passes(filter, name) && !passes(filter, "notes.txt"));
    }
    g_slist_free(filters);
    return listed;
}

class FileChoosers : public ::testing::Test
{
protected:
    // What the chooser that `show` opens lists of `names`, the chooser then cancelled.
    std::vector<std::string> Listed(const std::function<void()>& show, const std::vector<const char*>& names)
    {
        std::vector<std::string> listed;
        octest::ChooserScript<wxFileDialog> script;
        script.Then([&](wxFileDialog* dialog) {
            for (const char* name : names)
                if (Lists(dialog, name))
                    listed.push_back(name);
            octest::Respond(dialog, octest::ChooserCancel);
        });
        show();
        EXPECT_EQ(script.m_shown, 1);
        return listed;
    }

    void Command(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        app->m_docManager->ProcessEvent(command);
    }

    octest::MainFrame m_frame;
};

TEST_F(FileChoosers, ListTheFilesOfTheirTypesInAnyLetterCase)
{
    EXPECT_EQ(Listed([&] { Command(wxID_OPEN); }, {"PANO.OCP", "trip.zip", "TRIP.ZIP", "Trip.Ocp"}),
              (std::vector<std::string>{"PANO.OCP", "trip.zip", "TRIP.ZIP", "Trip.Ocp"}));

    ASSERT_NE(app->m_docManager->CreateDocument(wxString(), wxDOC_NEW), nullptr);
    EXPECT_EQ(Listed([&] { Command(wxID_SAVEAS); }, {"PANO.OCP", "pano.ocp"}),
              (std::vector<std::string>{"PANO.OCP", "pano.ocp"}));

    ocFileDialog save(m_frame.get(), "Save Image As", wxString(), wxString(), "JPEG (*.jpg)|*.jpg", wxFD_SAVE);
    EXPECT_EQ(Listed([&] { save.ShowModal(); }, {"IMG_0042.JPG", "pano.jpg", "Pano.Jpg", "pano.png"}),
              (std::vector<std::string>{"IMG_0042.JPG", "pano.jpg", "Pano.Jpg"}));
    // The save dialog keeps its type's pattern as written, from which a bare name takes its extension.
    EXPECT_EQ(save.GetWildcard(), "JPEG (*.jpg)|*.jpg");
}
}  // namespace
