// A panorama computed while memory refuses one of its photographs: it holds the background where
// the photograph belongs, so it is not kept as done; it says so naming memory, once, refuses to be
// saved, and is computed again once memory allows.
#include "panorama_support.h"
#include "../image/files.h"

#include "align/ocAlignableFlatSourceImage.h"
#include "services/Cor_Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace
{
// Two photographs of 3000 x 1500, each needing more than is left to the allocator unchecked,
// placed 1500 pixels apart in a panorama of flat-source wrappers. The first is computed, and sets
// the memory ceiling while it is, once armed: the panorama has its buffers by then, the second
// photograph, read from its file after it, does not.
struct PhotoRow
{
    ocPanoramaDoc doc;
    std::vector<ocImage*> photos;
    std::vector<ocAlignableImage*> wrappers;
    ocPanoramaImage* panorama = new ocPanoramaImage;
    bool armed = false;

    PhotoRow(const std::string& dir, bool wide)
    {
        files::Prepare(doc, wide);
        panorama->SetDocument(&doc);
        panorama->SetColor(&doc.m_ColorCorrection);
        panorama->m_FilmPlane = FilmPlaneFlat;
        auto* computed = new FunctionImage(&doc, 3000, 1500, [this](int x, int y, int k) {
            if (armed)
                Cor_SetMemoryCeiling(1 << 20);
            armed = false;
            return k == 1 ? x * 20 : y * 40;
        });
        computed->m_Type = wxS("imported");
        const std::string path = files::Convert({"-size", "3000x1500", "gradient:red-blue", dir + "/photo.png"});
        for (ocImage* photo : {static_cast<ocImage*>(computed), files::Open(&doc, path).release()})
        {
            doc.AddImageToList(photo, &doc.m_ImportedImages);
            photos.push_back(photo);
            ocAlignableImage* reference = wrappers.empty() ? nullptr : wrappers.back();
            auto* wrapper = aligntest::Wrap<ocAlignableFlatSourceImage>(doc, photo, reference).release();
            wrapper->m_ExposureTable = panorama->m_ExposureTable;
            wrapper->m_DeltaX = wrappers.empty() ? 0 : 1500;
            wrapper->m_ExposureRatio = 1.0;
            panorama->m_Sources.Append(wrapper);
            doc.AddImageToList(wrapper, &doc.m_AllImages);
            wrappers.push_back(wrapper);
        }
        doc.AddImageToList(panorama, &doc.m_AllImages);
    }

    // The panorama's pixels on the 16-bit scale, drawn as a window draws it.
    std::vector<unsigned> Pixels()
    {
        panorama->ComputeRaw(0, 0, panorama->m_Width, panorama->m_Height, 1, 1);
        panorama->ComputeRaster();
        std::vector<unsigned> out;
        for (int y = 0; y < panorama->m_Height; y += 7)
            for (int x = 0; x < panorama->m_Width; x += 5)
                for (int k = 0; k < 3; ++k)
                    out.push_back(files::Sample(panorama, x, y, k));
        return out;
    }

    // The photographs were given up to make room: a render reads them again.
    void GiveUpPhotographs()
    {
        for (ocImage* photo : photos)
            photo->FreeImages(true);
        for (ocAlignableImage* wrapper : wrappers)
            wrapper->InvalidateRaw();
    }
};

bool Save(ocImage* image, const std::string& path)
{
    const wxColour white = *wxWHITE;
    return image->SaveToFile(wxString::FromUTF8(path), Samples8, false, nullptr, 0, white, 0, white, 0,
                             *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone);
}
} // namespace

TEST(PanoramaMemory, APanoramaComputedWhileAPhotographIsRefusedIsComputedAgainOnceMemoryAllows)
{
    const std::string dir = octest::MakeTempDir("panorama-memory");
    const std::string copy = dir + "/copy.png";
    for (bool wide : {false, true})
    {
        SCOPED_TRACE(wide ? "16-bit" : "8-bit");
        PhotoRow row(dir, wide);
        row.panorama->Render(ChoiceKeep, ChoiceKeep);
        const std::vector<unsigned> fresh = row.Pixels();
        ASSERT_FALSE(fresh.empty());
        row.GiveUpPhotographs();
        {
            row.armed = true;
            files::Messages messages;
            testing::internal::CaptureStderr();
            row.panorama->Render(ChoiceKeep, ChoiceKeep);
            for (int paint = 0; paint < 5; ++paint)
                row.panorama->ComputeRaw(0, 0, row.panorama->m_Width, row.panorama->m_Height, 1, 1);
            std::string text = testing::internal::GetCapturedStderr();
            std::replace(text.begin(), text.end(), '\n', ' ');
            EXPECT_NE(text.find("memory"), std::string::npos) << text;
            EXPECT_TRUE(row.panorama->Lazy());
            // Told once, by the photograph, however often the panorama is drawn.
            const unsigned long told = messages.Count();
            EXPECT_EQ(told, 1u);
            // Saving it fails naming memory, and leaves no file of background holes.
            testing::internal::CaptureStderr();
            EXPECT_FALSE(Save(row.panorama, copy));
            text = testing::internal::GetCapturedStderr();
            EXPECT_EQ(messages.Count(), told + 1);
            EXPECT_NE(text.find("memory"), std::string::npos) << text;
            EXPECT_FALSE(std::filesystem::exists(copy));
            Cor_SetMemoryCeiling(0);
        }
        // Memory is asked for again after a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        files::Messages messages;
        EXPECT_EQ(row.Pixels(), fresh);
        EXPECT_FALSE(row.panorama->Lazy());
        EXPECT_TRUE(Save(row.panorama, copy));
        EXPECT_EQ(messages.Count(), 0u);
        EXPECT_EQ(files::MagickRead(copy).width, row.panorama->m_Width);
        std::filesystem::remove(copy);
    }
}

// The photograph was refused, and said so, before the panorama is rendered over it: the panorama
// says so itself, naming memory, once however often it is rendered.
TEST(PanoramaMemory, APanoramaOverAPhotographAlreadyRefusedSaysSoItself)
{
    const std::string dir = octest::MakeTempDir("panorama-refused-photo");
    PhotoRow row(dir, false);
    row.panorama->Render(ChoiceKeep, ChoiceKeep);
    row.GiveUpPhotographs();
    Cor_SetMemoryCeiling(1 << 20);
    row.photos[1]->LoadRaw(QualityNormal);
    Cor_SetMemoryCeiling(0);
    ASSERT_TRUE(row.photos[1]->Lazy());
    // Within the moment before the photograph asks for memory again, however long the renders
    // take on a loaded machine.
    row.photos[1]->m_RefusedAt = std::chrono::steady_clock::now() + std::chrono::hours(1);
    files::Messages messages;
    testing::internal::CaptureStderr();
    for (int render = 0; render < 2; ++render)
        row.panorama->Render(ChoiceKeep, ChoiceKeep);
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_NE(text.find("memory"), std::string::npos) << text;
    EXPECT_TRUE(row.panorama->Lazy());
}
