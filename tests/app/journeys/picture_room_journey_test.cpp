// The wizard docked along the bottom of the small screen, as a stored layout puts it: the picture
// and its thumbnails keep their room above the wizard, and the photograph imported at the first
// step can be chosen there.
#include "journey.h"

#include "journey_files.h"
#include "managed_screen.h"

#include <algorithm>
#include <string>

namespace journey
{
namespace
{
const int kStepTitleId = 12339;

bool Overlapping(const octest::WindowRect& a, const octest::WindowRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
}  // namespace

TEST_F(SmallScreenJourney, WithTheWizardDockedAtTheBottomAnImportedPhotographCanBeChosen)
{
    SeedSettings("[5]\neula accepted=1\nlast check for updates=2009.01.06\nschedule check for updates=2\n"
                 "[Settings/Languages]\nlanguage=en_US\n[Wizard]\nuse wizard=1\n"
                 "[Settings/Wizard bar]\ndocked=1\ndock at=bottom\n");
    Answer("ocTip", "OK");
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor(
        [](const UiState& ui) {
            const UiWidget* title = ui.FindId(kStepTitleId);
            return title && title->label.rfind("1/7", 0) == 0;
        },
        "the wizard's first step"));
    ASSERT_TRUE(ClickUntil("Import...", {}, [&](const UiState&) { return FileChooserShown("Import Images"); },
                           "the import dialog"));
    ASSERT_TRUE(ChooseFile("Import Images", HillPhoto("1Hill.JPG")));
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Thumbnail("imported", 0); }, "the thumbnail"));

    // The thumbnails' windows lie above the wizard and take, with the splitter between them, the
    // third of the window's client area that the picture keeps: more than a quarter of the window.
    const UiState ui = Ui();
    const UiWidget* main = ui.OfClass("ocFrame");
    const UiWidget* wizard = ui.OfClass("ocWizard");
    ASSERT_TRUE(main && wizard);
    int top = main->rect.y + main->rect.height, bottom = main->rect.y;
    for (const UiWidget& w : ui.widgets)
        if (w.cls == "ocThumbWindow" && w.rect.height > 0)
        {
            EXPECT_FALSE(Overlapping(w.rect, wizard->rect)) << "thumbnails over the wizard";
            top = std::min(top, w.rect.y);
            bottom = std::max(bottom, w.rect.y + w.rect.height);
        }
    EXPECT_GE((bottom - top) * 4, main->rect.height) << "the picture's room is " << bottom - top << " px";
    EXPECT_TRUE(SelectThumbnail("imported", 0)) << "the imported photograph could not be chosen";
}
}  // namespace journey
