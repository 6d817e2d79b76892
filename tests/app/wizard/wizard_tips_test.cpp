// What every wizard page shares through its base: the inline tips and the quick tip come from one
// list of texts, and leaving a page stores its section of the project's wizard settings.
#include "wizard_fixture.h"

#include "wizard/ocWizFinish.h"
#include "wizard/ocWizImport.h"
#include "wizard/ocWizKind.h"
#include "wizard/ocWizLearn.h"
#include "wizard/ocWizMethod.h"
#include "wizard/ocWizQuality.h"
#include "wizard/ocWizSave.h"

#include "document/ocWizSettings.h"

#include <wx/stattext.h>

#include <functional>

namespace
{
// Wrapping moves line breaks; the words stay.
wxString Words(wxString text)
{
    // Both characters go, because a wrap can put a line break where the source text has a space:
    // "a b" and "a\nb" both become "ab". Search words used on the result must therefore be written
    // without spaces too.
    text.Replace("\n", "");
    text.Replace(" ", "");
    return text;
}

wxString Label(wxStaticText* text)
{
    return text ? Words(text->GetLabel()) : wxString("<none>");
}
}  // namespace

// Runs three checks in turn, each after activating the page concerned: pages whose inline tips
// match the quick tip one to one, the method page that joins its texts in one control, and the
// import page, where only some texts match.
TEST_F(WizardTest, InlineTipsShowTheQuickTipsTexts)
{
    Start();
    Dock(0);
    ocFrame* f = Frame();
    struct Case
    {
        ocWiz* page;
        const char* key;
        // The inline tips of the page's current controls, shown one text each from the quick tip's
        // second item on.
        std::function<std::vector<wxStaticText*>()> inlineTips;
    };
    const Case cases[] = {
        {f->m_WizQuality, "Instructions for Control image quality",
         [f] { return std::vector<wxStaticText*>{f->m_WizQuality->m_TipText1, f->m_WizQuality->m_TipText2,
                                                 f->m_WizQuality->m_TipText3}; }},
        {f->m_WizKind, "Instructions for Select panorama type",
         [f] { return std::vector<wxStaticText*>{f->m_WizKind->m_TipText1, f->m_WizKind->m_TipText2,
                                                 f->m_WizKind->m_TipText3}; }},
        {f->m_WizFinish, "Instructions for Create your panorama",
         [f] { return std::vector<wxStaticText*>{f->m_WizFinish->m_TipText1, f->m_WizFinish->m_TipText2,
                                                 f->m_WizFinish->m_TipText3}; }},
        {f->m_WizSave, "Instructions for Save & print your panorama",
         [f] { return std::vector<wxStaticText*>{f->m_WizSave->m_TipText1, f->m_WizSave->m_TipText2,
                                                 f->m_WizSave->m_TipText3}; }},
        {f->m_WizLearn, "Instructions for Learn more about...", [] { return std::vector<wxStaticText*>{}; }},
    };
    for (const Case& c : cases)
    {
        Wizard()->SetActivePage(c.page);
        // The lambda reads the page's control pointers when it is called, so this has to come
        // after SetActivePage to see the controls the page has now.
        const std::vector<wxStaticText*> inlineTips = c.inlineTips();
        const ArrayOfTipItem* tip = c.page->Tip();
        ASSERT_NE(tip, nullptr) << c.key;
        EXPECT_EQ(tip->Item(0).m_text, c.key);
        // Item 0 is the title, so three inline tips need 3 + 1 = 4 items. A page without inline
        // tips is still expected to have 2, the title and one text.
        EXPECT_EQ(tip->GetCount(), inlineTips.empty() ? 2u : inlineTips.size() + 1) << c.key;
        for (size_t i = 0; i < inlineTips.size(); ++i)
        {
            EXPECT_FALSE(tip->Item(i + 1).m_text.empty());
            EXPECT_EQ(Label(inlineTips[i]), Words(tip->Item(i + 1).m_text)) << c.key << " " << i;
        }
    }

    // One tip text shows every method's description, a paragraph each.
    Wizard()->SetActivePage(f->m_WizMethod);
    const ArrayOfTipItem* methods = f->m_WizMethod->Tip();
    // The title and four method descriptions. The ASSERT stops the test before Item(4) is read
    // from a shorter list.
    ASSERT_EQ(methods->GetCount(), 5u);
    ASSERT_NE(f->m_WizMethod->m_TipText, nullptr);
    const wxString shown = f->m_WizMethod->m_TipText->GetLabel();
    // The items are joined with nothing between them, which does no harm because Words removes
    // spaces and line breaks on both sides. The paragraph breaks are lost that way, so they are
    // looked for separately in the unsqueezed label.
    EXPECT_EQ(Words(shown), Words(methods->Item(1).m_text + methods->Item(2).m_text + methods->Item(3).m_text +
                                  methods->Item(4).m_text));
    EXPECT_NE(shown.Find("\n\n"), wxNOT_FOUND);

    // The import page's quick tip leaves the orientation text to the page and ends with the bulb.
    Wizard()->SetActivePage(f->m_WizImport);
    ocWizImport* import = f->m_WizImport;
    const ArrayOfTipItem* tip = import->Tip();
    ASSERT_EQ(tip->GetCount(), 5u);
    EXPECT_EQ(tip->Item(0).m_text, "Instructions for Import your images");
    // "correctlyoriented" is the squeezed form of two words, since Label has already removed the
    // space between them.
    EXPECT_NE(Label(import->m_TipText1).Find("correctlyoriented"), wxNOT_FOUND);
    for (size_t i = 0; i < tip->GetCount(); ++i)
        EXPECT_EQ(Words(tip->Item(i).m_text).Find("correctlyoriented"), wxNOT_FOUND);
    // The numbering of controls and items differs by one here: m_TipText1 holds the orientation
    // text, which has no item, so m_TipText2 pairs with item 1 and m_TipText4 with item 3.
    EXPECT_EQ(Label(import->m_TipText2), Words(tip->Item(1).m_text));
    EXPECT_EQ(Label(import->m_TipText4), Words(tip->Item(3).m_text));
    EXPECT_TRUE(tip->Item(4).m_bitmap.IsOk());
}

// Each case changes one page, saves through the base class pointer and inspects the document's
// settings. The "save" case changes nothing and checks only that the method section stays unset.
TEST_F(WizardTest, LeavingAPageStoresItsSectionOfTheWizardSettings)
{
    Start();
    ocFrame* f = Frame();
    struct Case
    {
        const char* name;
        std::function<ocWiz*()> choose;  // sets a page's choice and returns the page
        std::function<bool(const ocWizSettings&)> stored;
    };
    const Case cases[] = {
        {"method",
         [f] {
             f->m_WizMethod->m_Method = StitchManualDocument;
             return f->m_WizMethod;
         },
         [](const ocWizSettings& s) { return s.m_MethodSet && s.m_StitchingMethod == StitchManualDocument; }},
        {"quality",
         [f] {
             f->m_WizQuality->m_Sharpen = true;
             f->m_WizQuality->m_SharpenAmount = 37;
             return f->m_WizQuality;
         },
         [](const ocWizSettings& s) { return s.m_QualitySet && s.m_Sharpen && s.m_SharpenAmount == 37; }},
        {"kind",
         [f] {
             f->m_WizKind->m_PanoramaType = "PSD";
             return f->m_WizKind;
         },
         [](const ocWizSettings& s) { return s.m_KindSet && s.m_PanoramaType == "PSD"; }},
        {"finish",
         [f] {
             f->m_WizFinish->m_Dimension = 812.0;
             return f->m_WizFinish;
         },
         [](const ocWizSettings& s) { return s.m_FinishSet && s.m_Dimension == 812.0; }},
        {"save", [f] { return f->m_WizSave; }, [](const ocWizSettings& s) { return !s.m_MethodSet; }},
    };
    for (const Case& c : cases)
    {
        // Settings and modified flag are reset for each case, before the page is touched.
        // Otherwise a section stored by an earlier case, or a flag it left set, could make a later
        // check pass.
        doc->m_WizSettings = ocWizSettings();
        doc->Modify(false);
        c.choose()->SaveWizardSettingsForRecovery();
        EXPECT_TRUE(c.stored(doc->m_WizSettings)) << c.name;
        EXPECT_TRUE(doc->IsModified()) << c.name;
    }
}
