/*
 * Checks how ocExport::ParseTemplate turns an HTML template into an ExportTemplateInfo, and what
 * it leaves there when it refuses one. Apart from the shipped templates, the pages are written to
 * temporary folders and parsed from disk. The marker argument picks the kind of template, the div
 * argument names a DIV that must be present, and the last flag adds companion files. Results are
 * read from the record: m_Error, the thumbnail settings, the title and m_Files, whose first entry
 * is the template itself. The last test covers assignment between two such records.
 */
#include "support/octest.h"
#include "web_fixture.h"

#include "webexport/ExportTemplateInfo.h"
#include "webexport/ocExport.h"

#include <gtest/gtest.h>

using webtest::Squash;
using webtest::Templates;

namespace
{
// The markers stay open, without "-->", because parameters may follow. They match as a prefix in
// either case: "<!--WebTemplateX" is accepted below.
const char* const Web = "<!--webtemplate";
const char* const Thumb = "<!--thumbtemplate";

// A folder with the given files; returns its path with a trailing "/".
std::string Folder(const char* hint, std::initializer_list<std::pair<const char*, const char*>> files)
{
    // The added "/" lets the tests build both file names and expected paths by plain
    // concatenation.
    const std::string dir = octest::MakeTempDir(hint) + "/";
    for (const auto& f : files)
        octest::WriteFile(dir + f.first, f.second);
    return dir;
}
}  // namespace

TEST(ParseTemplate, AcceptsTheShippedTemplates)
{
    ExportTemplateInfo plain;
    ASSERT_TRUE(ocExport::ParseTemplate(Templates() + "Plain.html", &plain, Web, "", false)) << plain.m_Error;
    EXPECT_EQ(plain.m_Name, "Plain");
    EXPECT_EQ(plain.m_Width, 160);
    EXPECT_EQ(plain.m_Height, 120);
    EXPECT_EQ(plain.m_Method, ThumbMethodFit);
    // The "=title=" key comes back as written: parsing does not fill keys.
    EXPECT_EQ(plain.m_Title, "=title=");

    ExportTemplateInfo dark;
    ASSERT_TRUE(ocExport::ParseTemplate(Templates() + "Dark.html", &dark, Web, "", false)) << dark.m_Error;
    ASSERT_EQ(dark.m_Files.GetCount(), 1u);
    EXPECT_TRUE(dark.m_Files[0].m_Template && dark.m_Files[0].m_Html);

    // The index template is not a page template, and is a valid index template.
    ExportTemplateInfo index;
    EXPECT_FALSE(ocExport::ParseTemplate(Templates() + "Thumbnails.html", &index, Web, "", false));
    // The same record is used again after the refusal above, so a successful parse must also clear
    // the error left by the failed one.
    ASSERT_TRUE(ocExport::ParseTemplate(Templates() + "Thumbnails.html", &index, Thumb, "thumbnails", true))
        << index.m_Error;
    EXPECT_TRUE(index.m_Error.empty());
    EXPECT_EQ(index.m_Width, 160);
    EXPECT_EQ(index.m_Height, 80);
    EXPECT_EQ(index.m_Insert, ThumbInsertFirst);
    EXPECT_EQ(index.m_Title, "Panoramas");
}

TEST(ParseTemplate, ReportsEachProblem)
{
    // missing.css is deliberately not written, so that helper.html names a helper that cannot be
    // opened.
    const std::string dir = Folder("broken", {
        {"plain.html", "<html><title>t</title><body>no marker</body></html>"},
        {"nodiv.html", "<!--thumbtemplate width=10 --><div id=other></div>"},
        {"helper.html", "<!--webtemplate file=missing.css -->"},
        {"folder.html", "<!--webtemplate file=sub/x.css -->"},
        {"unclosed.html", "<!--webtemplate width=10"},
    });
    const struct
    {
        std::string path;
        const char* marker;
        // An empty div asks for no DIV. With "thumbnails", a missing marker and a missing DIV are
        // both reported, one per line, as plain.html shows.
        const char* div;
        // The text for folder.html gives the bare file name, while the messages about missing
        // markers, DIVs and files give the full path.
        std::string error;
    } cases[] = {
        {"", Web, "", "The template name is empty."},
        {dir + "absent.html", Web, "", "Cannot open file " + dir + "absent.html."},
        {dir + "plain.html", Thumb, "thumbnails",
         dir + "plain.html does not contain <!--thumbtemplate ... -->.\n" + dir +
             "plain.html does not contain <DIV ID=\"thumbnails\" ... >."},
        {dir + "nodiv.html", Thumb, "thumbnails", dir + "nodiv.html does not contain <DIV ID=\"thumbnails\" ... >."},
        {dir + "helper.html", Web, "", "Cannot open helper file " + dir + "missing.css."},
        {dir + "folder.html", Web, "", "folder.html uses file=sub/x.css but folder names are not allowed."},
        {dir + "unclosed.html", Web, "", dir + "unclosed.html does not contain <!--webtemplate ... -->."},
    };
    for (const auto& c : cases)
    {
        ExportTemplateInfo info;
        // nodiv.html has a readable width=10 but fails for want of its DIV. If settings were
        // stored before the whole page was accepted, 10 would replace this 7.
        info.m_Width = 7;
        EXPECT_FALSE(ocExport::ParseTemplate(c.path, &info, c.marker, c.div, true)) << c.path;
        EXPECT_EQ(Squash(info.m_Error.ToStdString()), Squash(c.error)) << c.path;
        EXPECT_FALSE(info.m_Valid);
        EXPECT_EQ(info.m_Width, 7) << "a failed parse keeps the settings";
        // Unlike the settings, the path is stored even when the parse fails.
        EXPECT_EQ(info.m_Path, c.path);
    }

    ExportTemplateInfo empty;
    ocExport::ParseTemplate("", &empty, Web, "", true);
    EXPECT_TRUE(empty.m_Name.empty() && empty.m_Files.IsEmpty());
    ExportTemplateInfo absent;
    // A file that cannot be opened still gives a name, taken from the path without its extension,
    // and one entry in the list. An empty path gives neither.
    ocExport::ParseTemplate(dir + "absent.html", &absent, Web, "", false);
    EXPECT_EQ(absent.m_Name, "absent");
    EXPECT_EQ(absent.m_Files.GetCount(), 1u);
}

TEST(ParseTemplate, ParameterSyntax)
{
    // An unquoted value ends at the first space, so method=scale to fit gives "scale", which
    // matches no method, and 0 stays. Quoted text is searched for parameters too: foo="a width=5"
    // sets the width to 5. "%34" decodes to "4", so width=%341 is 41, while the lone "%" after
    // height=5 does no harm. A backslash may stand before a space. Of width=1 width=2 the later
    // wins, and a second marker comment is not read, so its width=9 has no effect.
    const struct
    {
        const char* comment;
        // Without parameters the size is 120 by 80 and both choices are 0. The phrases match in
        // either case: "scale to fit width and crop" gives 1 and "scale to fit" gives 2.
        int width, height, method, insert;
    } cases[] = {
        {"<!--webtemplate-->", 120, 80, 0, 0},
        {"<!--webtemplate width=200 height=150 method=\"scale to fit\"-->", 200, 150, 2, 0},
        {"<!--WebTemplateX\n\twidth=120px\n  height=+5 method='SCALE TO FIT WIDTH AND CROP' -->", 120, 5, 1, 0},
        {"<!--webtemplate method=scale to fit insert=\"insert newest thumbnail LAST\" -->", 120, 80, 0, 1},
        {"<!--webtemplate foo=\"a width=5\" -->", 5, 80, 0, 0},
        {"<!--webtemplate width=%341 height=5%-->", 41, 5, 0, 0},
        {"<!--webtemplate method=\"scale\\ to fit\" width=1 width=2 --><!--webtemplate width=9 -->", 2, 80, 2, 0},
    };
    const std::string dir = octest::MakeTempDir("params") + "/";
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string path = dir + "t" + std::to_string(++n) + ".html";
        octest::WriteFile(path, c.comment);
        // A fresh record for each case keeps the values of one comment from passing as the
        // defaults of the next.
        ExportTemplateInfo info;
        ASSERT_TRUE(ocExport::ParseTemplate(path, &info, Web, "", false)) << c.comment << ": " << info.m_Error;
        EXPECT_EQ(info.m_Width, c.width) << c.comment;
        EXPECT_EQ(info.m_Height, c.height) << c.comment;
        EXPECT_EQ(info.m_Method, c.method) << c.comment;
        EXPECT_EQ(info.m_Insert, c.insert) << c.comment;
    }
}

// Sizes come from pages of anywhere: only those the index dialog allows are taken.
TEST(ParseTemplate, ThumbnailSizesOutsideOneToAThousandAreRefused)
{
    const struct
    {
        const char* header;
        // Empty for a page that must parse. An empty or non-numeric value reads as 0 and is
        // refused as such. Both limits are allowed, as width=1 height=1000 shows.
        const char* error;
    } cases[] = {
        {"width=2147483647 height=1", "t.html uses width=2147483647 but thumbnail sizes must be between 1 and 1000."},
        {"width=-500 height=-500", "t.html uses width=-500 but thumbnail sizes must be between 1 and 1000.\n"
                                   "t.html uses height=-500 but thumbnail sizes must be between 1 and 1000."},
        {"width=0 height=0", "t.html uses width=0 but thumbnail sizes must be between 1 and 1000.\n"
                             "t.html uses height=0 but thumbnail sizes must be between 1 and 1000."},
        {"width= height=\"abc\"", "t.html uses width=0 but thumbnail sizes must be between 1 and 1000.\n"
                                  "t.html uses height=0 but thumbnail sizes must be between 1 and 1000."},
        {"width=160 height=80", ""},
        {"width=1 height=1000", ""},
    };
    const std::string path = octest::MakeTempDir("sizes") + "/t.html";
    for (const auto& c : cases)
    {
        // The DIV is included so that the size is the only possible complaint.
        octest::WriteFile(path, std::string("<!--thumbtemplate ") + c.header + " --><div id=thumbnails></div>");
        ExportTemplateInfo info;
        info.m_Width = 7;
        EXPECT_EQ(ocExport::ParseTemplate(path, &info, Thumb, "thumbnails", false), !*c.error) << c.header;
        EXPECT_EQ(Squash(info.m_Error.ToStdString()), Squash(c.error)) << c.header;
        // An accepted header is also the expected result: the sizes are formatted back and
        // compared with it, so such a row must be spelled exactly "width=N height=N".
        if (*c.error)
            EXPECT_EQ(info.m_Width, 7) << "a refused page keeps the settings";
        else
            EXPECT_EQ(wxString::Format("width=%d height=%d", info.m_Width, info.m_Height), c.header);
    }
}

TEST(ParseTemplate, HelpersAndCompanions)
{
    // X.CSS repeats x.css in another case and must be dropped, not reported as missing. "./y.css"
    // passes although real folder names are refused, and "part two.html" needs its quotes because
    // of the space.
    const std::string dir = Folder("helpers", {
        {"idx.html", "<title>Main</title><!--thumbtemplate width=10 file=x.css file=X.CSS file=./y.css "
                     "file=\"part two.html\" -->"},
        {"x.css", ""},
        {"y.css", ""},
        {"part two.html", "<title>Sub</title><!--thumbtemplate height=33 file=z.js --><DIV ID=Thumbnails>a</DIV>"},
        {"z.js", ""},
        {"idx_extra.html", "<p>companion</p>"},
    });
    ExportTemplateInfo info;
    ASSERT_TRUE(ocExport::ParseTemplate(dir + "idx.html", &info, Thumb, "thumbnails", true)) << info.m_Error;
    // The DIV and the later title come from the helper page; its own helper is checked too.
    EXPECT_EQ(info.m_Title, "Sub");
    EXPECT_EQ(info.m_Width, 10);
    // Only idx.html gives a width and only the helper page a height, so the settings of the two
    // pages are merged.
    EXPECT_EQ(info.m_Height, 33);
    // The order is the template, its companion idx_extra.html, which no page names, then the
    // helpers as met, with z.js from the helper page last. The entries are indexed below, so a
    // wrong count must stop the test here.
    ASSERT_EQ(info.m_Files.GetCount(), 6u);
    EXPECT_EQ(info.m_Files[1].m_Path, dir + "idx_extra.html");
    EXPECT_TRUE(info.m_Files[1].m_Template && info.m_Files[1].m_Html);
    EXPECT_EQ(info.m_Files[2].m_Path, dir + "x.css");
    EXPECT_EQ(info.m_Files[3].m_Path, dir + "./y.css");
    EXPECT_EQ(info.m_Files[4].m_Path, dir + "part two.html");
    EXPECT_TRUE(info.m_Files[4].m_Html);
    EXPECT_EQ(info.m_Files[5].m_Path, dir + "z.js");

    // Without companions only the helpers are listed.
    ExportTemplateInfo alone;
    ASSERT_TRUE(ocExport::ParseTemplate(dir + "idx.html", &alone, Thumb, "thumbnails", false));
    EXPECT_EQ(alone.m_Files.GetCount(), 5u);
}

TEST(ParseTemplate, PathIsNormalisedAndPageDecodedWithItsCharset)
{
    const std::string dir = octest::MakeTempDir("charset") + "/";
    octest::WriteFile(dir + "utf.html",
                     "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><title>Caf\xc3\xa9</title><!--webtemplate-->");
    // This page names no charset, so the single byte E9 must be read as the same letter that the
    // UTF-8 page writes in two bytes.
    octest::WriteFile(dir + "latin.html", "<title>Caf\xe9</title><!--webtemplate-->");
    ExportTemplateInfo utf, latin;
    // The folder "sub" does not exist, so the path has to be normalised before the file is opened.
    // m_Path keeps the path as given, and the file list holds the normalised one.
    ASSERT_TRUE(ocExport::ParseTemplate(dir + "sub/../utf.html", &utf, Web, "", false));
    ASSERT_TRUE(ocExport::ParseTemplate(dir + "latin.html", &latin, Web, "", false));
    EXPECT_EQ(utf.m_Title, wxString::FromUTF8("Caf\xc3\xa9"));
    EXPECT_EQ(latin.m_Title, wxString::FromUTF8("Caf\xc3\xa9"));
    EXPECT_EQ(utf.m_Path, dir + "sub/../utf.html");
    EXPECT_EQ(utf.m_Files[0].m_Path, dir + "utf.html");
}

TEST(ExportTemplateInfoRecord, AssignmentKeepsTheTargetsError)
{
    // The helper gives the list a second entry, which shows that assignment copies more than the
    // template's own.
    const std::string dir = Folder("copy", {{"Styled.html", "<!--webtemplate file=styled.css -->"}, {"styled.css", ""}});
    ExportTemplateInfo source;
    ocExport::ParseTemplate(dir + "Styled.html", &source, Web, "", false);
    // Set after the parse, so that both records hold different, non-empty errors and a copied one
    // would show.
    source.m_Error = "source error";
    ExportTemplateInfo copy;
    copy.m_Error = "mine";
    copy = source;
    EXPECT_EQ(copy.m_Error, "mine");
    EXPECT_EQ(copy.m_Name, "Styled");
    EXPECT_TRUE(copy.m_Valid);
    ASSERT_EQ(copy.m_Files.GetCount(), 2u);
    EXPECT_EQ(copy.m_Files[1].m_Path, source.m_Files[1].m_Path);
}
