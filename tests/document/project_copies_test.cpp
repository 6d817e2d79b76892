// A project whose hotspot list names one large polygon again and again. Each later mention is read
// as a copy of the polygon, so a small file could ask for copies without end: one that asks for far
// more than its size explains is refused as damaged, in a project folder and in a package, while a
// polygon named twice still opens.
#include "project_support.h"

#include "decorations/ocPolygonDecoration.h"

using namespace projtest;

namespace
{
// Saves `p` with a polygon of `corners` corners in the first photograph's hotspot list, named
// `mentions` times, as the project folder `folder` and as the package `package`.
void SaveWithPolygonNamed(Project& p, int corners, int mentions, const std::string& folder,
                          const std::string& package)
{
    auto* polygon = new ocPolygonDecoration(Vector2(0, 0));
    for (int i = 1; i < corners; ++i)
        polygon->AddPoint(Vector2(i % 60, i / 60 % 40));
    ListOfDecorations* list = p.photos[0]->GetHotspots();
    for (int i = 0; i < mentions; ++i)
        list->Append(polygon);
    p.doc->Modify(true);
    EXPECT_TRUE(p.doc->OnSaveDocument(W(folder)));
    p.doc->OnSaveDocument(W(package));
    // The list owns one polygon: the other mentions go without deleting it.
    const bool owns = list->GetDeleteContents();
    list->DeleteContents(false);
    while (list->GetCount() > 1)
        list->DeleteNode(list->GetLast());
    list->DeleteContents(owns);
}
}  // namespace

TEST(ProjectCopies, ADecorationNamedFarMoreOftenThanTheFileExplainsIsRefusedAsDamaged)
{
    Project p;
    const std::string folder = p.dir + "/Copies.ocp", package = p.dir + "/Copies.zip";
    // Before the bound these asked for 500 copies of 20,000 corners, some 400 MB.
    SaveWithPolygonNamed(p, 20000, 500, folder, package);
    ASSERT_TRUE(fs::is_regular_file(folder + "/OCP.ocp"));
    ASSERT_TRUE(fs::is_regular_file(package));
    for (const std::string& path : {folder, package})
    {
        SCOPED_TRACE(path);
        Messages m;
        EXPECT_FALSE(Open(path));
        EXPECT_NE(m.Text().find("is not a valid project file."), std::string::npos) << m.Text();
    }
}

TEST(ProjectCopies, APolygonNamedTwiceOpensWithBothCopies)
{
    Project p;
    const std::string folder = p.dir + "/Twice.ocp", package = p.dir + "/Twice.zip";
    SaveWithPolygonNamed(p, 20000, 2, folder, package);
    for (const std::string& path : {folder, package})
    {
        SCOPED_TRACE(path);
        auto back = Open(path);
        ASSERT_TRUE(back);
        ListOfDecorations* list = back->m_ImportedImages.GetFirst()->GetData()->GetHotspots();
        ASSERT_EQ(list->GetCount(), 2u);
        EXPECT_NE(list->Item(0)->GetData(), list->Item(1)->GetData());
        for (ocDecoration* d : *list)
            EXPECT_EQ(static_cast<ocPolygonDecoration*>(d)->GetCorners().GetCount(), 20000u);
    }
}
