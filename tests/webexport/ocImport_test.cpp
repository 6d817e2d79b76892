#include "webexport/ocImagemapImport.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Importer, ImagemapImporterIsCreatableByNameAndIdle)
{
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("ocImagemapImport"));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->IsKindOf(wxCLASSINFO(wxHtmlParser)));
    auto* importer = static_cast<ocImagemapImport*>(made.get());
    EXPECT_TRUE(importer->m_Maps.empty());
    EXPECT_EQ(importer->m_Parent, nullptr);
    EXPECT_TRUE(importer->CheckInstallation(nullptr, ImportCheckInteractive));

    // The base wants no viewer element; parsing a page builds nothing and does not fail.
    EXPECT_EQ(importer->Parse("<object><map name=m><area></map></object><img usemap=#m src=a.jpg>"), nullptr);
}
