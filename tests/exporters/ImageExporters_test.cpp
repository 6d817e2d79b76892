#include "exporters/ocBmpExport.h"
#include "exporters/ocMTiffExport.h"
#include "exporters/ocPngExport.h"
#include "exporters/ocPsdExport.h"
#include "exporters/ocTiffExport.h"
#include "services/ocApp.h"
#include "webexport/ocExport.h"

#include <gtest/gtest.h>
#include <wx/config.h>

#include <memory>

TEST(Exporter, ImageFileTypesAndTheirFlags)
{
    const struct
    {
        std::unique_ptr<ocExport> exporter;
        const char* className;
        const char* type;
        bool html, resize, pageCode;
    } types[] = {
        {std::make_unique<ocBmpExport>(), "ocBmpExport", "BMP", false, true, false},
        {std::make_unique<ocPngExport>(), "ocPngExport", "PNG", true, true, true},
        {std::make_unique<ocTiffExport>(), "ocTiffExport", "TIFF", false, true, true},
        {std::make_unique<ocPsdExport>(), "ocPsdExport", "PSD", false, false, false},
        {std::make_unique<ocMTiffExport>(), "ocMTiffExport", "Multiple TIFF", false, false, false},
    };
    for (const auto& t : types)
    {
        ocExport& e = *t.exporter;
        EXPECT_EQ(e.TypeName(), t.type);
        EXPECT_EQ(e.TypeNameForResizeError(), t.type);
        EXPECT_EQ(e.CanCreateHtml(), t.html) << t.type;
        EXPECT_EQ(e.CanPreview(), t.html) << t.type;
        EXPECT_EQ(e.CanResizeImage(), t.resize) << t.type;
        EXPECT_TRUE(e.CanBePrinted() && e.CanExportConventional() && e.CanExportCylindrical() &&
                    e.CanExportSpherical());
        EXPECT_FALSE(e.RequiresHtml());
        EXPECT_EQ(e.ViewHtml().empty(), !t.pageCode) << t.type;
        // Each is creatable by name and is an exporter.
        std::unique_ptr<wxObject> made(wxCreateDynamicObject(t.className));
        ASSERT_TRUE(made) << t.className;
        EXPECT_TRUE(made->IsKindOf(wxCLASSINFO(ocExport)));
        EXPECT_EQ(static_cast<ocExport*>(made.get())->TypeName(), t.type);
    }
}

TEST(Exporter, TypeSettingsLiveInTheirOwnSections)
{
    for (const char* group : {"Settings/PNG", "Settings/TIFF", "Settings/PSD", "Settings/Multiple TIFF"})
        wxConfigBase::Get()->DeleteGroup(group);
    ocBmpExport bmp;
    ocPngExport png;
    ocTiffExport tiff;
    ocPsdExport psd;
    ocMTiffExport mtiff;

    bmp.WriteProfileBitsPerPixel(48);
    bmp.WriteProfileQuality(10);
    EXPECT_EQ(bmp.GetProfileBitsPerPixel(), 8);
    EXPECT_EQ(bmp.GetProfileQuality(), 100);

    EXPECT_EQ(png.GetProfileBitsPerPixel(), 24);
    png.WriteProfileBitsPerPixel(48);
    png.WriteProfileSaveUncorrectedColors(true);
    png.WriteProfileQuality(10);
    EXPECT_EQ(app->GetProfileInt("Settings/PNG", "bits per pixel", 0), 48);
    EXPECT_TRUE(app->GetProfileBool("Settings/PNG", "save uncorrected colors", false));
    EXPECT_EQ(png.GetProfileQuality(), 75);
    EXPECT_EQ(tiff.GetProfileBitsPerPixel(), 24) << "TIFF has its own section";
    EXPECT_FALSE(tiff.GetProfileSaveUncorrectedColors());

    psd.WriteProfileSaveUnblendedLayers(true);
    psd.WriteProfileSaveUncroppedLayers(true);
    psd.WriteProfileBitsPerPixel(48);
    EXPECT_TRUE(app->GetProfileBool("Settings/PSD", "unblended", false));
    EXPECT_TRUE(app->GetProfileBool("Settings/PSD", "uncropped", false));
    EXPECT_TRUE(psd.GetProfileSaveUnblendedLayers());
    EXPECT_EQ(psd.GetProfileBitsPerPixel(), 48);
    EXPECT_FALSE(mtiff.GetProfileSaveUnblendedLayers());
    mtiff.WriteProfileSaveUncorrectedColors(true);
    EXPECT_TRUE(app->GetProfileBool("Settings/Multiple TIFF", "save uncorrected colors", false));
    EXPECT_FALSE(psd.GetProfileSaveUncorrectedColors());
}
