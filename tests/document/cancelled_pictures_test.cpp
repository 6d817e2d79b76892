// Pictures read or computed while the user's Cancel stands stop at once. What such a run leaves is
// not the picture: saved and reopened, the project shows every picture as a project saved without
// the Cancel does.
#include "stitched_support.h"

#include "services/ocApp.h"

#include <gtest/gtest.h>

#include <vector>

using namespace stitchtest;

namespace
{
// The project's images in record order: photographs, wrappers, results.
std::vector<ocImage*> Images(ocPanoramaDoc& doc)
{
    std::vector<ocImage*> images;
    for (ListOfImages* list : {&doc.m_ImportedImages, &doc.m_AllImages, &doc.m_ResultImages})
        for (wxListOfImagesNode* node = list->GetFirst(); node; node = node->GetNext())
            images.push_back(node->GetData());
    return images;
}

// Every picture of the project at `path`, computed whole in a project of its own.
std::vector<std::vector<unsigned char>> Shown(const std::string& path)
{
    std::unique_ptr<ocPanoramaDoc> doc = Open(path);
    std::vector<std::vector<unsigned char>> pictures;
    if (doc)
        for (ocImage* image : Images(*doc))
            pictures.push_back(Pixels(image));
    app->ProcessIdle();
    return pictures;
}
}  // namespace

TEST(CancelledPictures, APictureCutShortByCancelIsNeverSavedAsThePicture)
{
    const Plane planes[] = {
        {"spherical 8-bit", FilmPlaneSwing, false, 0},
        {"spherical 16-bit", FilmPlaneSwing, true, 0},
        {"flat 8-bit", FilmPlaneFlat, false, 60},
        {"flat 16-bit", FilmPlaneFlat, true, 60},
    };
    for (const Plane& kind : planes)
        for (const Quality quality : {QualityNormal, QualityHigh})
        {
            SCOPED_TRACE(std::string(kind.name) + (quality == QualityHigh ? ", high quality" : ", normal quality"));
            Stitched s(kind);
            const std::string saved = s.dir + "/saved.ocp";
            ASSERT_TRUE(s.doc->OnSaveDocument(W(saved)));
            app->ProcessIdle();
            const auto expected = Shown(saved);

            std::unique_ptr<ocPanoramaDoc> doc = Open(saved);
            ASSERT_TRUE(doc);
            // A run whose Cancel was pressed: the project's pictures are asked for meanwhile, as its
            // windows and its steps ask for them.
            app->ShowProgress(0, L"working", ProgressCancel, "work", wxString());
            app->CancelProgress();
            for (ocImage* image : Images(*doc))
                image->LoadRaw(quality);
            app->HideProgress();
            app->ProcessIdle();

            const std::string again = s.dir + "/again.ocp";
            ASSERT_TRUE(doc->OnSaveDocument(W(again)));
            doc.reset();
            app->ProcessIdle();
            const auto shown = Shown(again);
            ASSERT_EQ(shown.size(), expected.size());
            for (size_t i = 0; i < shown.size(); ++i)
                EXPECT_EQ(Differing(shown[i], expected[i]), 0u) << "picture " << i;
        }
}
