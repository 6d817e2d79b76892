// Top and bottom caps: the settings, the hand-over of the picture, and the bands a save paints
// with fill, mirror-ball and picture caps.
#include "save_support.h"

#include "services/ocApp.h"

#include <gtest/gtest.h>

namespace
{
// A panorama whose rows are grey levels that grow downwards, so that a band row shows which
// panorama rows it came from.
struct Caps : ::testing::Test
{
    void SetUp() override
    {
        MakeProbeDocument(doc, true);
        std::vector<unsigned short> rows;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W * 3; ++x)
                rows.push_back(static_cast<unsigned short>((40 + 8 * y) << 8));
        pano = std::make_unique<ocImage>(rows.data(), W, H);
        pano->m_Document = &doc;
        pano->ComputeRaster();
        info = ocImage::CapInfo{0, 0, H, 0, ocImage::m_ImageCapNone, 0, nullptr, 0, ocImage::m_ImageCapNone, 0, nullptr};
    }

    static ocImage* Picture(int w, int h, unsigned char r, unsigned char g, unsigned char b)
    {
        std::vector<unsigned short> px;
        for (int i = 0; i < w * h; ++i)
            for (unsigned char c : {r, g, b})
                px.push_back(static_cast<unsigned short>(c << 8));
        return new ocImage(px.data(), w, h);
    }

    static constexpr int W = 24, H = 20;
    ocPanoramaDoc doc;
    std::unique_ptr<ocImage> pano;
    ocImage::CapInfo info;
};
} // namespace

TEST_F(Caps, SettingsRoundTripAndTypeTextsThatAreNotRecognised)
{
    ocImageCap fill(ImageCapFill, wxColour(10, 20, 30));
    fill.WriteProfile(kCapSection, wxS("top"));
    EXPECT_EQ(app->GetProfileString(kCapSection, wxS("top type"), wxS("?")), wxS("Fill with color"));
    ocImageCap none;
    none.WriteProfile(kCapSection, wxS("bottom"));
    EXPECT_EQ(app->GetProfileString(kCapSection, wxS("bottom type"), wxS("?")), wxS(""));

    ocImageCap read(nullptr, kCapSection, wxS("top"), nullptr);
    EXPECT_EQ(read.m_Type, ImageCapFill);
    EXPECT_EQ(read.m_Color, wxColour(10, 20, 30));
    EXPECT_EQ(read.m_Label, wxS("Fill with color"));

    // "image" in lower case is no type: a file name makes an image cap, else a white fill.
    app->WriteProfileString(kCapSection, wxS("x type"), wxS("image"));
    app->WriteProfileString(kCapSection, wxS("x filename"), wxS("/nowhere/sky.jpg"));
    ocImageCap withFile(nullptr, kCapSection, wxS("x"), nullptr);
    EXPECT_EQ(withFile.m_Type, ImageCapImage);
    EXPECT_EQ(withFile.m_Image, nullptr);
    EXPECT_EQ(app->GetProfileString(kCapSection, wxS("x filename"), wxString()), wxS("/nowhere/sky.jpg"));
    app->WriteProfileString(kCapSection, wxS("y type"), wxS("image"));
    ocImageCap withoutFile(nullptr, kCapSection, wxS("y"), nullptr);
    EXPECT_EQ(withoutFile.m_Type, ImageCapFill);
    EXPECT_EQ(withoutFile.m_Color, *wxWHITE);
    EXPECT_EQ(withoutFile.m_Label, wxS("Fill with color"));

    // The label decides the stored type before the type does.
    ocImageCap labelled(ImageCapFill);
    labelled.m_Label = wxS("Mirror ball");
    labelled.WriteProfile(kCapSection, wxS("z"));
    EXPECT_EQ(app->GetProfileString(kCapSection, wxS("z type"), wxString()), wxS("Mirror ball"));
}

TEST_F(Caps, CopyAndAssignmentHandThePictureOver)
{
    ocImage* picture = Picture(4, 4, 1, 2, 3);
    auto a = std::make_unique<ocImageCap>(ImageCapImage, *wxBLUE, wxS("sky.png"), picture);
    ocImageCap b(*a);
    EXPECT_EQ(a->m_Image, nullptr);
    EXPECT_EQ(b.m_Image, picture);
    a.reset();  // leaves the picture alive
    EXPECT_TRUE(ocImage::EveryImage->Find(picture));
    ocImageCap c;
    c = b;
    EXPECT_EQ(b.m_Image, nullptr);
    EXPECT_EQ(c.m_Image, picture);
    EXPECT_EQ(c.m_FileName, wxS("sky.png"));
    // The picture now computes its raster through the cap that holds it.
    EXPECT_EQ(picture->m_DocColor, &c.m_ColorCorrection);
}

TEST_F(Caps, FillAndNoneBandsPaintTheirColourInTheRowFormat)
{
    const ocImageCap red(ImageCapFill, wxColour(200, 10, 5));
    info.top = &red;
    info.topHeight = 4;
    info.fullHeight = H + 4;
    info.left = 2;
    std::vector<unsigned char> row((W + 2) * 4 + 4);
    for (int format : {0, 1, 2, 3})
    {
        std::fill(row.begin(), row.end(), 77);
        pano->CapAbove(row.data(), format, -4 + 0.5, &info);
        const int bytes = format >= 2 ? 4 : 3;
        const bool bgr = format == 1 || format == 3;
        for (int i = 0; i < W + 2; ++i)
        {
            const unsigned char* p = row.data() + i * bytes;
            ASSERT_EQ(p[0], bgr ? 5 : 200) << format;
            ASSERT_EQ(p[1], 10);
            ASSERT_EQ(p[2], bgr ? 200 : 5);
            if (bytes == 4)
            {
                ASSERT_EQ(p[3], 77);  // the fourth byte is the caller's
            }
        }
    }
    // The shared empty cap paints white.
    info.top = ocImage::m_ImageCapNone;
    pano->CapAbove(row.data(), 0, -0.5, &info);
    EXPECT_EQ(row[0], 255);
    EXPECT_EQ(row[3 * (W + 1) + 2], 255);
}

TEST_F(Caps, MirrorBallReflectsTheRowsNextToTheEdgeAndPaintsItsMargins)
{
    const ocImageCap ball(ImageCapMirrorBall, wxColour(0, 0, 255));
    const int T = 6, D = T + H;
    std::vector<int> sums(W * 3);
    info = ocImage::CapInfo{-2, 3, D, T, &ball, (D / 2.0) / std::tan((D / 2.0 - T) * M_PI / D), sums.data(), 0,
                            ocImage::m_ImageCapNone, 0, nullptr};
    const int count = W + 1;
    std::vector<unsigned char> row(count * 3 + 3);
    pano->CapAbove(row.data(), 0, -0.5, &info);
    // The row just above the edge mirrors the panorama's first rows.
    EXPECT_GE(row[0], 40);
    EXPECT_LE(row[0], 40 + 8 * 3);
    EXPECT_EQ(row[0], row[1]);
    // Two columns were cut on the left; the last three pixels are the right margin.
    for (int i = count - 3; i < count; ++i)
    {
        EXPECT_EQ(row[3 * i], 0);
        EXPECT_EQ(row[3 * i + 2], 255);
    }
    // Farther from the edge the reflection reaches deeper rows.
    std::vector<unsigned char> far(count * 3 + 3);
    pano->CapAbove(far.data(), 0, -T + 0.5, &info);
    EXPECT_GT(far[0], row[0]);
}

TEST_F(Caps, AMirrorBallOfHalfTheHeightPaintsItsColourInsteadOfRecursing)
{
    const ocImageCap ball(ImageCapMirrorBall, wxColour(9, 8, 7));
    const int T = H, D = 2 * H;
    std::vector<int> sums(W * 3);
    info = ocImage::CapInfo{0, 0, D, T, &ball, (D / 2.0) / std::tan((D / 2.0 - T) * M_PI / D), sums.data(), 0,
                            ocImage::m_ImageCapNone, 0, nullptr};
    std::vector<unsigned char> row(W * 3 + 3);
    for (int i = 0; i < T; ++i)
    {
        pano->CapAbove(row.data(), 0, -T + i + 0.5, &info);
        ASSERT_EQ(row[0], 9);
        ASSERT_EQ(row[3 * W - 1], 7);
    }
}

TEST_F(Caps, PictureCapProjectsThePictureOntoThePole)
{
    ocImageCap sky(ImageCapImage, *wxWHITE, wxString(), Picture(400, 300, 20, 120, 220));
    info.top = &sky;
    info.topHeight = 5;
    info.fullHeight = H + 5;
    std::vector<unsigned char> row(W * 3 + 3);
    pano->CapAbove(row.data(), 1, -5 + 0.5, &info);
    for (int i = 0; i < W; ++i)
    {
        ASSERT_EQ(row[3 * i], 220);  // blue first
        ASSERT_EQ(row[3 * i + 1], 120);
        ASSERT_EQ(row[3 * i + 2], 20);
    }
}

TEST_F(Caps, SavedBandsSitAboveAndBelowThePanorama)
{
    const std::string folder = octest::MakeTempDir("caps");
    const ocImageCap top(ImageCapFill, wxColour(255, 0, 0)), bottom(ImageCapMirrorBall, wxColour(0, 0, 255));
    const wxColour grey(128, 128, 128);
    for (const char* name : {"b.png", "b.jpg", "b.tif"})
    {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        ASSERT_TRUE(pano->SaveToFile(wxString(path), Samples8, false, nullptr, 1, grey, 0, grey, 3, top, 2, bottom));
        const std::string rgb = RgbOf(path, W + 1, H + 5);
        const bool lossy = name[2] == 'j';
        auto near = [lossy](int got, int want) { return std::abs(got - want) <= (lossy ? 40 : 0); };
        auto at = [&](int x, int y, int k) { return static_cast<unsigned char>(rgb[(y * (W + 1) + x) * 3 + k]); };
        EXPECT_TRUE(near(at(5, 1, 0), 255) && near(at(5, 1, 2), 0));
        EXPECT_TRUE(near(at(5, 3 + 4, 0), 40 + 8 * 4));  // a panorama row
        // One-pixel margins are only checked where chroma is not subsampled.
        EXPECT_TRUE(lossy || at(0, 3 + 4, 0) == 128);
        // The bottom mirror ball shows the panorama's grey rows, not its blue, in the same
        // channel order as the rows above it.
        EXPECT_GE(at(5, H + 3, 0), 40 - (lossy ? 12 : 0));
        EXPECT_TRUE(near(at(5, H + 3, 0), at(5, H + 3, 2)));
        EXPECT_TRUE(lossy || (at(0, H + 3, 2) == 255 && at(0, H + 3, 0) == 0));  // its margin
    }
}

TEST_F(Caps, AnImageCapReadWithADocumentOpensItsPictureOrSaysItIsMissing)
{
    const std::string folder = octest::MakeTempDir("cappicture");
    const std::string sky = folder + "/sky.png";
    ASSERT_EQ(octest::Run({"convert", "-size", "40x30", "xc:#1478DC", sky}), 0);
    ocImageCap(ImageCapImage, *wxWHITE, wxString(sky)).WriteProfile(kCapSection, wxS("top"));
    {
        ocImageCap cap(nullptr, kCapSection, wxS("top"), &doc);
        ASSERT_NE(cap.m_Image, nullptr);
        EXPECT_EQ(cap.m_Image->m_Width, 40);
        EXPECT_EQ(cap.m_Image->m_Type, wxS("top/bottom cap"));
        EXPECT_EQ(cap.m_Image->m_DocColor, &cap.m_ColorCorrection);
    }

    app->WriteProfileString(kCapSection, wxS("top filename"), wxS("/nowhere/sky.png"));
    testing::internal::CaptureStderr();
    ocImageCap missing(nullptr, kCapSection, wxS("top"), &doc);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Cannot find /nowhere/sky.png (Image file for top cap)."), std::string::npos) << messages;
    EXPECT_EQ(missing.m_Image, nullptr);
    EXPECT_EQ(app->GetProfileString(kCapSection, wxS("top filename"), wxString()), wxS("/nowhere/sky.png"));
}
