// Conversion into the working profile at load: a picture tagged with a wide-gamut profile comes
// out as LittleCMS's own transicc converts it; pictures already in the working space, without
// a profile, internal copies and documents without colour management stay untouched.
#include "files.h"

#include <algorithm>
#include <sstream>

namespace
{
// Checks loaded pixels against an outside reference. The fixture writes a wide-gamut profile, an
// sRGB profile and a small source picture to a temporary directory; each test then derives tagged
// or untagged files from that source. Manage gives a document the same sRGB bytes that Transicc
// names as its output profile, so both conversions aim at one target. Expected values come from
// reading the file independently and, where a conversion is due, passing those samples through
// Transicc. Manage resets the colour settings, so a test changes them only after calling it.
class WorkingProfile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = octest::MakeTempDir("convert");
        octest::WriteFile(dir + "/wide.icc", files::WideProfile());
        srgb = files::MakeProfile(false, "Working sRGB");
        octest::WriteFile(dir + "/srgb.icc", srgb);
        source = files::WriteSource(dir + "/source.pam", 11, 7, false);
    }

    // Clears both profile names and installs the fixture's sRGB bytes as the default working
    // profile, so a case that needs an assigned profile or management switched off must set it
    // afterwards.
    void Manage(ocPanoramaDoc& doc, bool wide)
    {
        files::Prepare(doc, wide);
        doc.m_EnableColorManagement = true;
        doc.m_WorkingProfile.clear();
        doc.m_AssignProfile.clear();
        doc.m_DefaultWorkingColorProfile.CopyData(reinterpret_cast<unsigned char*>(srgb.data()), srgb.size());
    }

    // transicc's conversion of every pixel of `plain` from `from` to sRGB, on the 16-bit scale.
    // transicc computes in floating point on the 0..255 scale (its 16-bit mode does not).
    std::vector<double> Transicc(const files::Picture& plain, const std::string& from)
    {
        std::string input;
        // Samples are interleaved RGB, so each step of three writes one pixel as one input line.
        // Dividing by 257 maps 65535 to 255 and 32896 to 128.
        for (size_t i = 0; i < plain.samples.size(); i += 3)
            input += std::to_string(plain.samples[i] / 257.0) + " " + std::to_string(plain.samples[i + 1] / 257.0) +
                     " " + std::to_string(plain.samples[i + 2] / 257.0) + "\n";
        octest::WriteFile(dir + "/in.txt", input);
        std::string out;
        // The -n switch keeps the output terse, so the extraction loop below meets only numbers;
        // it would stop at the first word.
        EXPECT_EQ(files::RunArgs({"transicc", "-i" + from, "-o" + dir + "/srgb.icc", "-t0", "-n"}, &out,
                                 dir + "/in.txt"),
                  0);
        std::istringstream values(out);
        std::vector<double> result;
        // transicc leaves colours outside sRGB unbounded; pixels are clipped to the range.
        for (double v; values >> v;)
            result.push_back(std::clamp(v * 257.0, 0.0, 65535.0));
        // Catches output that ended early or held text, since callers index the result by the
        // picture's own sample positions.
        EXPECT_EQ(result.size(), plain.samples.size());
        return result;
    }

    std::string dir;
    std::string srgb;
    std::string source;
};

TEST_F(WorkingProfile, AWideGamutPictureMatchesTransicc)
{
    for (bool wide : {true, false})
    {
        SCOPED_TRACE(wide ? "16-bit" : "8-bit");
        // The source carries no profile, so -profile only attaches one and leaves the pixel values
        // as they were.
        const std::string path = files::Convert({source, "-depth", wide ? "16" : "8", "-profile", dir + "/wide.icc",
                                                 dir + (wide ? "/w16.png" : "/w8.png")});
        const files::Picture plain = files::MagickRead(path);
        const std::vector<double> want = Transicc(plain, dir + "/wide.icc");
        ocPanoramaDoc doc;
        Manage(doc, wide);
        for (int r : {0, 1})
        {
            auto image = files::Load(&doc, path, r);
            double worst = 0;
            for (int y = 0; y < plain.height; ++y)
                for (int x = 0; x < plain.width; ++x)
                {
                    int col, row;
                    // The expected values stay in file order; only the position in the loaded
                    // image turns. With 11 x 7 pixels, swapped sides cannot go unnoticed.
                    files::Rotated(x, y, plain.width, plain.height, r, &col, &row);
                    for (int k = 0; k < 3; ++k)
                    {
                        const double expected = want[(static_cast<size_t>(y) * plain.width + x) * 3 + k];
                        const double got = wide ? files::Sample(image.get(), col, row, k)
                                                : files::RasterByte(image.get(), col, row, k);
                        // An 8-bit document is compared on the 0..255 scale, so an expected 32896
                        // becomes 128.
                        worst = std::max(worst, std::abs(got - (wide ? expected : expected / 257.0)));
                    }
                }
            // One level of the samples held: a 16-bit level, or an 8-bit one for the raster.
            EXPECT_LE(worst, 1.0 + 0.5) << "rotation " << r;
            if (wide)
            {
                EXPECT_TRUE(image->m_RasterValid.IsEmpty()) << "the raster is recomputed from converted pixels";
            }
        }
    }
}

TEST_F(WorkingProfile, PicturesThatNeedNoConversionStayUntouched)
{
    const std::string plainPath = files::Convert({source, "-depth", "16", dir + "/plain.png"});
    const std::string same = dir + "/same.icc";
    octest::WriteFile(same, srgb);
    const std::string tagged = files::Convert({source, "-depth", "16", "-profile", same, dir + "/tagged.png"});
    const std::string wide = files::Convert({source, "-depth", "16", "-profile", dir + "/wide.icc", dir + "/wide.png"});
    // One reference serves all the cases, because tagging a file does not alter its samples.
    const files::Picture want = files::MagickRead(plainPath);
    const struct
    {
        const char* name;
        std::string path;
        bool management, internal;
    } cases[] = {
        {"no profile, none assigned", plainPath, true, false},
        {"the working profile's own name", tagged, true, false},
        {"colour management off", wide, false, false},
        {"an internal copy", wide, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ocPanoramaDoc doc;
        Manage(doc, true);
        doc.m_EnableColorManagement = c.management;
        // Opened and loaded in separate steps, because the internal flag has to be set before
        // LoadRaw produces the pixels.
        auto image = files::Open(&doc, c.path);
        image->m_FileInternal = c.internal;
        image->LoadRaw(QualityNormal);
        for (int y = 0; y < want.height; ++y)
            for (int x = 0; x < want.width; ++x)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(files::Sample(image.get(), x, y, k), want.At(x, y, k));
    }
}

TEST_F(WorkingProfile, AnAssignedProfileStandsInForAMissingOne)
{
    const std::string path = files::Convert({source, "-depth", "16", dir + "/plain.png"});
    const files::Picture plain = files::MagickRead(path);
    const std::vector<double> want = Transicc(plain, dir + "/wide.icc");
    ocPanoramaDoc doc;
    Manage(doc, true);
    // Set after Manage, which clears this name.
    doc.m_AssignProfile = wxS("Wide test RGB");
    const std::string wide = files::WideProfile();
    doc.m_AssignedColorProfile.CopyData(reinterpret_cast<unsigned char*>(const_cast<char*>(wide.data())), wide.size());
    auto image = files::Load(&doc, path);
    // Pixel (5, 3), green: with a width of 11 the index is (3 * 11 + 5) * 3 + 1 = 115.
    EXPECT_NEAR(files::Sample(image.get(), 5, 3, 1), want[(3 * plain.width + 5) * 3 + 1], 1.5);
}
} // namespace
