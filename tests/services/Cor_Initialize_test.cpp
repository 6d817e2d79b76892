#include "services/Cor_Initialize.h"
#include "services/Cor_Libraries.h"
#include "services/ocApp.h"
#include "support/octest.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
void Show(const char* module, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Cor_TiffMessageHandler(module, format, args);
    va_end(args);
}
}  // namespace

TEST(CorInitialize, TiffErrorsReachTheMessageBox)
{
    Cor_Initialize();
    const Cor_TIFFErrorHandler installed = Cor_TIFFSetErrorHandler(nullptr);
    Cor_TIFFSetErrorHandler(installed);
    EXPECT_EQ(installed, &Cor_TiffMessageHandler);
    // No wrapper sets the warning handler: ask the TIFF library the core loaded.
    using SetHandler = Cor_TIFFErrorHandler (*)(Cor_TIFFErrorHandler);
    const auto setWarning = reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, "TIFFSetWarningHandler"));
    ASSERT_NE(setWarning, nullptr);
    const Cor_TIFFErrorHandler warning = setWarning(nullptr);
    setWarning(warning);
    EXPECT_EQ(warning, &Cor_TiffMessageHandlerNull);

    // A text file that claims to be a TIFF: the library's complaint is shown once (the library
    // names the file as its module, which is not shown).
    const std::string path = octest::MakeTempDir("tiff") + "/notes.tif";
    octest::WriteFile(path, "just some words, not an image\n");
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Cor_TIFFFdOpen(fd, wxString::FromUTF8(path.c_str()), "r"), nullptr);
    const std::string shown = ::testing::internal::GetCapturedStderr();
    close(fd);
    EXPECT_EQ(shown.rfind("Not a TIFF", 0), 0u) << shown;
    EXPECT_EQ(shown.find("Not a TIFF", 1), std::string::npos) << shown;
}

TEST(CorInitialize, TiffMessagesFormattedWhole)
{
    ::testing::internal::CaptureStderr();
    Show("TIFFReadDirectory", "%s: Cannot read row %d of %u%%", "caf\xC3\xA9.tif", -3, 7u);
    const std::string name(20000, 'n');  // longer than any fixed buffer would hold
    Show("TIFFOpen", "%s: No such file%s", name.c_str(), "!");
    Show("TIFFOpen", "%s", "Latin-1 caf\xE9");  // bytes that are no UTF-8 still show
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "caf\xC3\xA9.tif: Cannot read row -3 of 7%\n" + name + ": No such file!\n" +
                  "Latin-1 caf\xC3\xA9\n");
}
