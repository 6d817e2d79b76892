// Template previews: sample pages filled with filler text in the temporary folder, and showing
// the page of the last run or preview in the browser.
#include "webexport/ocExport.h"

#include "image/ocImage.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "webexport/ExportTemplateInfo.h"

#include <map>

namespace
{
struct SampleEntry
{
    const char* name;
    const char* title;
};

const SampleEntry SampleEntries[] = {
    {"sample1", "consectetuer adipiscing elit"},
    {"sample2", "sed diam nonummy nibh euismod tincidunt"},
    {"sample3", "quis nostrud exerci tation ullamcorper suscipit"},
    {"sample4", "ex ea commodo consequat"},
    {"sample5", "vel illum dolore"},
};

// Every copy of the program shares the temporary folder, so each previews a template in a page
// of its own, claimed once and reused for the copy's later previews of it, and removed when the
// copy ends: two copies previewing one template never write or show each other's page.
wxString SamplePageName(const wxString& stem)
{
    static std::map<wxString, wxString> claimed;
    const wxString base = app->m_tempFolder + "_oc_" + stem;
    wxString& page = claimed[base];
    if (page.empty())
    {
        page = Cor_TempNam(app->m_tempFolder.wc_str(), ("_oc_" + stem + "_").wc_str(), L".html");
        if (page.empty())
            // A folder that cannot be written: the page's writer says so under the plain name.
            return base + ".html";
        ocImage::NoteCoreFile(page);
    }
    return page;
}
}  // namespace

wxString ocExport::ExportSampleHtml(wxWindow* parent, ocImage* image, const ExportTemplateInfo* pageTemplate)
{
    m_IndexFile.clear();
    wxString stem;
    Cor_SplitPath(pageTemplate->m_Path, nullptr, &stem, nullptr);
    m_HtmlPath = SamplePageName(stem);
    m_Parent = parent;
    m_PageTemplate = pageTemplate;
    m_Image = image;
    m_HtmlFile = ExportHtml(true);
    m_Parent = nullptr;
    m_PageTemplate = nullptr;
    m_Image = nullptr;
    return m_HtmlFile;
}

wxString ocExport::ExportSampleIndex(wxWindow* parent, ocImage* image, const ExportTemplateInfo* indexTemplate)
{
    ExportTemplateInfo sample(*indexTemplate);
    Cor_SplitPath(indexTemplate->m_Path, &m_Folder, &m_Name, &m_Extension);
    const wxString page = SamplePageName(m_Name);
    sample.m_Title = "Lorem ipsum dolor sit amet";
    if (!ThumbIndexCreate(page, sample))
        return wxString();
    if (!ParseTemplate(page, &sample, "<!--thumbtemplate", "thumbnails", true))
    {
        app->MessageBox(parent, sample.m_Error, wxOK | wxICON_ERROR, 0);
        return wxString();
    }

    m_Parent = parent;
    m_IndexTemplate = &sample;
    m_Image = image;
    m_ThumbWidth = sample.m_Width;
    m_ThumbHeight = sample.m_Height;
    for (const SampleEntry& entry : SampleEntries)
    {
        m_Name = entry.name;
        m_Extension = ".jpg";
        sample.m_Title = entry.title;
        m_IndexFile = ExportIndex(true);
        if (m_IndexFile.empty())
            break;
    }
    m_Parent = nullptr;
    m_IndexTemplate = nullptr;
    m_Image = nullptr;
    return m_IndexFile;
}

wxString ocExport::HtmlPreviewFilename()
{
    return !m_IndexFile.empty() ? m_IndexFile : m_HtmlFile;
}

bool ocExport::Preview()
{
    const wxString page = HtmlPreviewFilename();
    if (page.empty())
        return false;
    app->OpenWebPage(page);
    return true;
}
