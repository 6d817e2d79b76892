#include "support/octest.h"

#include "decorations/ocRect.h"
#include "dialogs/ocLocalizedDialog.h"
#include "services/ocApp.h"

#include <gtest/gtest.h>

TEST(DialogRegistry, NewestFirstAndNoDuplicates)
{
    wxWindow a, b;
    // Use raw registry calls: the windows are not dialogs, so nothing else registers them.
    wxListOfDialogsNode* first = ocApp::AllDialogsAdd(&a);
    EXPECT_EQ(first, ocApp::AllDialogsAdd(&a));
    ocApp::AllDialogsAdd(&b);
    wxListOfDialogsNode* node = ocApp::AllDialogsGetFirst();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetData(), &b);
    ASSERT_NE(node->GetNext(), nullptr);
    EXPECT_EQ(node->GetNext()->GetData(), &a);
    EXPECT_TRUE(ocApp::AllDialogsRemove(&a));
    EXPECT_FALSE(ocApp::AllDialogsRemove(&a));
    EXPECT_TRUE(ocApp::AllDialogsRemove(&b));
    // Dialogs of earlier tests that wait for idle time to be deleted may still be listed.
    for (node = ocApp::AllDialogsGetFirst(); node; node = node->GetNext())
        EXPECT_TRUE(node->GetData() != &a && node->GetData() != &b);
}

TEST(AppCallbacks, CoreVersionsChangeNothing)
{
    EXPECT_EQ(app->GetPanoramaRect(), ocRect(0, 0, 0, 0));
    const wxPoint p = app->UncoverImage(ocRect(10, 50, 20, 60));
    EXPECT_EQ(p, wxPoint(10, 20));
    EXPECT_EQ(app->GetPanoramaWindow(), nullptr);
}

TEST(AppCallbacks, DestroyingAnotherFrameKeepsTheMainFrame)
{
    wxDocParentFrame* main = reinterpret_cast<wxDocParentFrame*>(0x1000);
    app->m_mainFrame = main;
    app->DestroyingFrame(reinterpret_cast<wxDocParentFrame*>(0x2000));
    EXPECT_EQ(app->m_mainFrame, main);
    app->DestroyingFrame(main);
    EXPECT_EQ(app->m_mainFrame, nullptr);
}
