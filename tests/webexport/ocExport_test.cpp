/*
 * Constructs an ocExport and checks its answers as the JPEG exporter, its default and stored
 * settings, and the file names it builds from folder, name and extension.
 */
#include "webexport/ocExport.h"

#include <gtest/gtest.h>
#include <wx/config.h>

TEST(Exporter, JpegAnswersAndSettings)
{
    // The settings live in the one global wxConfig object, so values left by earlier code would
    // hide the defaults of 75, 320 and 240 expected below.
    wxConfigBase::Get()->DeleteGroup("Settings/JPEG");
    wxConfigBase::Get()->DeleteGroup("Settings/Export");
    ocExport jpeg;
    for (ExportCheck check : {ExportCheckInteractive, ExportCheckTrial, ExportCheckSilent})
    {
        EXPECT_TRUE(jpeg.CanExport(nullptr, check, nullptr));
        EXPECT_TRUE(jpeg.CheckInstallation(nullptr, check));
    }
    EXPECT_TRUE(jpeg.CanBePrinted() && jpeg.CanCreateHtml() && jpeg.CanPreview() && jpeg.CanResizeImage());
    EXPECT_TRUE(jpeg.CanExportConventional() && jpeg.CanExportCylindrical() && jpeg.CanExportSpherical());
    EXPECT_FALSE(jpeg.RequiresHtml() || jpeg.CanSetViewerSize());
    EXPECT_EQ(jpeg.TypeName(), "JPEG");
    EXPECT_EQ(jpeg.TypeNameForResizeError(), "JPEG");
    EXPECT_EQ(jpeg.TileSize(), wxSize(1, 1));
    EXPECT_TRUE(jpeg.InfoMessage().empty() && jpeg.OneOffHtml().empty() && jpeg.OtherFilename().empty());

    EXPECT_EQ(jpeg.GetProfileQuality(), 75);
    EXPECT_EQ(jpeg.GetProfileViewerWidth(), 320);
    EXPECT_EQ(jpeg.GetProfileViewerHeight(), 240);
    jpeg.WriteProfileQuality(40);
    jpeg.WriteProfileViewerWidth(640);
    // Two of these writes do not change what is read back: 48 bits still reads as 24, and false
    // for the uncropped layers still reads as true.
    jpeg.WriteProfileBitsPerPixel(48);
    jpeg.WriteProfileSaveUncroppedLayers(false);
    EXPECT_EQ(jpeg.GetProfileQuality(), 40);
    EXPECT_EQ(jpeg.GetProfileViewerWidth(), 640);
    EXPECT_EQ(jpeg.GetProfileBitsPerPixel(), 24);
    EXPECT_TRUE(jpeg.GetProfileSaveUncroppedLayers());

    // The folder brings its trailing slash and the extension its dot.
    jpeg.m_Folder = "/tmp/out/";
    jpeg.m_Name = "pano";
    jpeg.m_Extension = ".jpg";
    EXPECT_EQ(jpeg.HtmlDefaultFilename(), "/tmp/out/pano.html");
    EXPECT_EQ(jpeg.ThumbnailFilename(), "/tmp/out/pano_thumb.jpg");
    EXPECT_EQ(jpeg.PreviewName(), "pano.jpg");
}
