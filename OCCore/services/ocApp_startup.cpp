// The core's start-up: fills the application object with the settings, folders, language, file
// types, extensions and templates that the rest of the core reads. Each step leaves a trace point
// so that a start-up that stops can be located. Only a missing catalog and an unwritable
// temporary folder are fatal.
#include "services/ocApp.h"

#include "dialogs/ocLocalizedDialog.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocSettingRanges.h"
#include "exporters/ocBmpExport.h"
#include "exporters/ocMTiffExport.h"
#include "exporters/ocPngExport.h"
#include "exporters/ocPsdExport.h"
#include "exporters/ocTiffExport.h"
#include "services/CoreGlobals.h"
#include "services/Cor_Format.h"
#include "services/Cor_Initialize.h"
#include "services/Cor_Path.h"
#include "services/Cor_Trace.h"
#include "services/ocSettingsFile.h"
#include "services/ocScratchFolder.h"
#include "services/ocSettingsStore.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/ocExport.h"
#include "webexport/ocImagemapImport.h"

#include <wx/config.h>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
const wchar_t kProductName[] = L"The Oculith";
const wchar_t kVendorName[] = L"Oculith";
const wchar_t kWebSite[] = L"www.oculith.example";

// The text goes in as an argument, not as the format, so a percent sign in a folder name is not
// read as a conversion.
void TracePoint(const char* label, const wxString& text = wxString())
{
    if (text.empty())
        Cor_Trace(0, label);
    else
        Cor_Trace(0, label, L"%s", static_cast<const wchar_t*>(text.wc_str()));
}

// Does not return, so the steps after a call may rely on what was tested before it. app must
// already be set.
[[noreturn]] void Fatal(const wxString& text, unsigned int icon)
{
    app->MessageBox(nullptr, text, wxOK | icon, 0);
    exit(EXIT_FAILURE);
}

// One row of a file-type list. The wildcard holds the text to show, a bar, and the patterns parted
// by semicolons; the handler is null for types that bring no object of their own.
struct FilterEntry
{
    const wchar_t* description;
    const wchar_t* wildcard;
    wxObject* handler;
};

void AddFilters(ExportImportList& list, const FilterEntry* entries, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        list.AddFilter(entries[i].description, entries[i].wildcard, false, entries[i].handler);
}
}  // namespace

wxString ocSettingsFile()
{
    // The XDG layout gives ~/.config/oculith/oculith.conf, or the same below XDG_CONFIG_HOME when
    // that is set. It is set on the toolkit's shared object, so it stays in force for later
    // callers.
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    return wxStandardPaths::Get().GetUserConfigDir() + "/oculith/oculith.conf";
}

void ocApp::CreateConfigStore()
{
    // One text file in the user's configuration folder.
    const wxString file = ocSettingsFile();
    // Makes missing parent folders too, closed to other users; a folder that already exists is no
    // error.
    wxFileName::Mkdir(wxFileName(file).GetPath(), 0700, wxPATH_MKDIR_FULL);
    ocSettingsStore* store = new ocSettingsStore(file);
    // Set makes the store the global one and returns its predecessor, which then has to be deleted
    // here; null is fine for delete.
    delete wxConfigBase::Set(store);
    if (store->UnreadLines() > 0 && app)
    {
        const wxString text = _("Some lines of the settings file %1 could not be read; they are left out.");
        app->MessageBox(Cor_Message(text, file), wxOK | wxICON_EXCLAMATION, 0);
    }
    const wxString aside = store->TakeSetAside();
    if (!aside.empty() && app)
        app->MessageBox(ocSettingsStore::SetAsideMessage(file, aside), wxOK | wxICON_EXCLAMATION, 0);
}

// The order matters. StartIdentity creates the settings store the other steps read, and sets the
// version and temporary prefix that StartLanguage and StartTempFolder use. StartFileTypes empties
// the filter lists, so extensions can add theirs only afterwards, and the lists are finished after
// that.
bool ocApp::OnInit(wxString buildString)
{
    // Development notes of the code and the toolkit go to the trace, not to the user's terminal.
    Cor_TraceDebugLog();
    // Whatever would pop up by itself waits for any modal dialog, the toolkit's file chooser too.
    ocLocalizedDialog::CountModalDialogs();
    StartIdentity(buildString);
    StartProgressSettings();
    m_processors = 1;
    m_threads = 1;
    TracePoint("4");
    StartLanguage();
    m_displayProfile = GetProfileString("Settings/Color management", "display profile", wxString());
    // The settings file can be edited by hand, so the number is forced into its range before it is
    // kept.
    m_displayIntent = ocSettingRange::kIntent.Clamp(GetProfileInt("Settings/Color management", "display intent", 0));
    StartTempFolder();
    StartFileTypes();
    LoadExtensions(ExtensionFolder());
    m_exportList.FinishFilters();
    m_importList.FinishFilters();
    TracePoint("8");
    Cor_Initialize();
    StartTemplates();
    TracePoint("9");
    StartFoldersAndProfiles();
    StartDecorationColors();
    TracePoint("10");
    TracePoint("11");
    StartCompatibility();
    m_initializing = false;
    TracePoint("99");
    return true;
}

void ocApp::StartIdentity(const wxString& buildString)
{
    TracePoint("1", buildString);
    SetAppName(kProductName);
    SetVendorName(kVendorName);
    CreateConfigStore();
    SetProgramPaths();
    m_productName = kProductName;
    m_webSite = kWebSite;

    // Takes only the leading number: a version "4.2.1" gives the settings section "4" and the
    // prefix "__oc4_". Text that does not start with a number leaves 0.
    int major = 0;
    std::sscanf(static_cast<const char*>(strCoreVersion.utf8_str()), "%d", &major);
    m_majorVersion = wxString::Format("%d", major);
    m_tempPrefix = wxString::Format("__oc%d_", major);

    const wxString installed = GetProfileString(m_majorVersion, "installed", wxString());
    // A changed build string also renews the date, so "installed" tells when the present build
    // first ran, not when the first one did.
    if (installed.empty() || GetProfileString(m_majorVersion, "build", wxString()) != buildString)
    {
        WriteProfileString(m_majorVersion, "installed", wxDateTime::Now().Format("%Y.%m.%d"));
        WriteProfileString(m_majorVersion, "version", strCoreVersion);
        WriteProfileString(m_majorVersion, "build", buildString);
    }
}

// A negative step count or a rate of zero or less silences progress. The two tests are
// independent, and neither clears m_silent again.
void ocApp::StartProgressSettings()
{
    m_progressSteps = GetProfileInt("Settings/Performance", "progress steps", 100);
    if (m_progressSteps < 0)
        m_silent = true;
    // The default is the rate matching the present interval, which therefore must not be zero
    // here.
    const int rate = GetProfileInt("Settings/Performance", "progress rate", 1000 / m_updateInterval);
    // A rate of 20 gives an interval of 1000 / 20 = 50; a rate of 500 gives 2, which is raised to
    // 10.
    if (rate <= 0)
        m_silent = true;
    else
        m_updateInterval = std::max(1000 / rate, 10);
    TracePoint("2");
}

// Settles the language in stages: the saved choice, else the system's, else en_US, which also
// stands in for an unknown name or a missing catalog. The program ends only when en_US fails too.
void ocApp::StartLanguage()
{
    const wxString handedOver = GetProfileString(m_majorVersion, "languages installed", wxString());
    m_language = GetProfileString(m_majorVersion, "language", wxString());
    const wxString installed = GetProfileString("Settings/Languages", "languages installed", wxString());
    // A list in the version's own section that differs from the saved one brings its language
    // along and replaces the user's choice. The lists are equal afterwards, so at the next start
    // the language under "Settings/Languages" counts again.
    if (!handedOver.empty() && handedOver != installed)
    {
        WriteProfileString("Settings/Languages", "languages installed", handedOver);
        WriteProfileString("Settings/Languages", "language", m_language);
    }
    else
        m_language = GetProfileString("Settings/Languages", "language", wxString());
    TracePoint("4.1", m_language);

    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(m_resourceFolder + "languages");

    // The system's language stays in m_language and is not saved here, so a user without a saved
    // choice follows the system at the next start too.
    if (m_language.empty())
    {
        TracePoint("4.2");
        const wxLanguageInfo* system = wxLocale::GetLanguageInfo(wxLocale::GetSystemLanguage());
        TracePoint("4.2.1");
        if (system)
        {
            m_language = system->CanonicalName;
            TracePoint("4.2.2", m_language);
        }
        else
            TracePoint("4.2.3");
    }

    const wxLanguageInfo* info = m_language.empty() ? nullptr : FindLanguageInfo(m_language);
    if (!info)
    {
        m_language = "en_US";
        TracePoint("4.3");
        info = FindLanguageInfo(m_language);
    }
    // InitLocale runs inside the test. If de_DE has no catalog, en_US is tried next; a failed
    // en_US is not tried twice but falls through to the check of m_locale.
    if (info && !InitLocale(info) && m_language != "en_US")
    {
        TracePoint("4.4");
        m_language = "en_US";
        info = FindLanguageInfo(m_language);
        if (info)
            InitLocale(info);
    }
    if (!m_locale)
        Fatal("Can't start the application because the locale could not be initialized",
              wxICON_INFORMATION);
}

// On success the new locale stays in m_locale; on failure m_locale is null, which is what
// StartLanguage tests at the end.
bool ocApp::InitLocale(const wxLanguageInfo* info)
{
    m_locale = CreateLocale(info->Language);
    // The catalog must really be there, English included: the framework would otherwise accept a
    // missing English catalog, since English is the language of the texts in the code.
    if (m_locale->AddCatalog("oculith", wxLANGUAGE_UNKNOWN, wxString()))
        return true;
    delete m_locale;
    m_locale = nullptr;
    return false;
}

// Takes the folder from the name Cor_TempNam returns and accepts it only when a byte could be
// written there and the file closed.
void ocApp::StartTempFolder()
{
    const char* tmpdir = std::getenv("TMPDIR");
    const wxString tmpdirValue = tmpdir ? wxString(tmpdir, *wxConvFileName) : wxString();

    // The temporary name is created exclusively; writing to it proves the folder writable.
    const wxString probe = Cor_TempNam(L"", m_tempPrefix.wc_str());
    wxString folder;
    if (!probe.empty())
        Cor_SplitPath(probe, &folder, nullptr, nullptr);
    if (!folder.empty())
    {
        if (FILE* file = std::fopen(static_cast<const char*>(probe.fn_str()), "w"))
        {
            const bool written = std::fputc('x', file) != EOF;
            // fclose stands first so that the file is closed even after a failed write. The byte
            // may wait in the buffer until then, so a full disk can show up only here.
            if (std::fclose(file) == 0 && written)
                m_tempFolder = folder;
        }
        // Also done when the file could not be opened, as Cor_TempNam has already created it.
        unlink(static_cast<const char*>(probe.fn_str()));
    }

    if (m_tempFolder.empty())
    {
        const wxString text =
            !tmpdirValue.empty()
                ? Cor_Message(_("Can't start the application because files cannot be created in the "
                                "system temp folder: %1\n\nPlease check to be sure this folder exists "
                                "and has write permission."),
                              tmpdirValue)
                : Cor_Message(_("Can't start the application because files cannot be created in the "
                                "system temp folder.\n\nPlease check to be sure the %1 environment "
                                "variable names a folder that exists and has write permission."),
                              wxString("TMPDIR"));
        Fatal(text, wxICON_EXCLAMATION);
    }
    TracePoint("5", m_tempFolder);
    // What copies that were killed left for a moment goes now.
    ocScratchFolder::RemoveLeftovers();
}

void ocApp::StartFileTypes()
{
    // Static, because the lists are given the addresses of these objects, which must stay valid
    // after the method returns.
    static ocExport ExportJpg;
    static ocBmpExport ExportBmp;
    static ocMTiffExport ExportMTiff;
    static ocPngExport ExportPng;
    static ocPsdExport ExportPsd;
    static ocTiffExport ExportTiff;

    m_exportList.m_descriptions.Clear();
    m_exportList.m_wildcards.Clear();
    const FilterEntry exports[] = {
        {L"JPEG", L"(*.jpg)|*.jpg", &ExportJpg},
        {L"TIFF", L"(*.tif;*.tiff)|*.tif;*.tiff", &ExportTiff},
        {L"Windows BMP", L"(*.bmp)|*.bmp", &ExportBmp},
        {L"PNG", L"(*.png)|*.png", &ExportPng},
        {L"Layered Photoshop image", L"(*.psd)|*.psd", &ExportPsd},
        {L"Multiple TIFF", L"(*.tiff)|*.tiff", &ExportMTiff},
    };
    AddFilters(m_exportList, exports, WXSIZEOF(exports));

    static ocImagemapImport ImagemapImport;
    m_importList.m_descriptions.Clear();
    m_importList.m_wildcards.Clear();
    // The combined entry goes straight into the two arrays ahead of the single formats, so it
    // comes first. Each array gets one string, which keeps their indexes in step.
    m_importList.m_descriptions.Add("Basic image formats");
    m_importList.m_wildcards.Add("(TIFF, JPEG, BMP, PNG)|*.tiff;*.tif;*.jpg;*.jpeg;*.jpe;*.bmp;*.dib;*.png");
    const FilterEntry imports[] = {
        {L"JPEG", L"(*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe", nullptr},
        {L"TIFF", L"(*.tiff;*.tif)|*.tiff;*.tif", nullptr},
        {L"Windows BMP", L"(*.bmp;*.dib)|*.bmp;*.dib", nullptr},
        {L"PNG", L"(*.png)|*.png", nullptr},
        {L"HTML imagemap", L"(*.html;*.htm)|*.html;*.htm", &ImagemapImport},
    };
    AddFilters(m_importList, imports, WXSIZEOF(imports));
    TracePoint("7");
}

// Sorts template pages into two lists by the marker they contain. A missing folder is no error and
// adds nothing.
void ocApp::StartTemplates()
{
    wxString folder = GetProfileString("Settings/Templates", "template folder", wxString());
    // A folder from the settings replaces the built-in one and gets its slash here;
    // m_resourceFolder is joined as it stands and so has to end in a slash.
    folder = folder.empty() ? m_resourceFolder + "templates/" : folder + "/";
    if (!wxDir::Exists(folder))
        return;
    for (const wchar_t* pattern : {L"*.html", L"*.htm"})
    {
        wxArrayString files;
        Cor_GetAllFiles(folder, &files, pattern, wxDIR_FILES);
        for (const wxString& path : files)
        {
            if (!wxFileName::IsFileReadable(path))
                continue;
            // The list that receives the object keeps it; without either marker it is deleted
            // here. The second marker is tried only when the first parse fails, so a page lands in
            // one list at most.
            ExportTemplateInfo* info = new ExportTemplateInfo;
            if (ocExport::ParseTemplate(path, info, "<!--webtemplate", wxString(), false))
                m_webTemplates.push_back(info);
            else if (ocExport::ParseTemplate(path, info, "<!--thumbtemplate", "thumbnails", true))
                m_indexTemplates.push_back(info);
            else
                delete info;
        }
    }
}

void ocApp::StartFoldersAndProfiles()
{
    // Each size serves as its own default: without a setting the present number is kept, though
    // clamped like a saved one.
    for (auto [size, key] : {std::pair{&ImportedThumbnailWidth, "imported width"},
                             {&ImportedThumbnailHeight, "imported height"},
                             {&ComputedThumbnailWidth, "computed width"},
                             {&ComputedThumbnailHeight, "computed height"}})
        *size = ocSettingRange::kThumbnailSize.Clamp(GetProfileInt("Settings/Thumbnails", key, *size));

    m_importFolder = StartFolder("import");
    m_projectFolder = StartFolder("project");
    m_startProjectFolder = m_projectFolder;
    m_saveImageFolder = StartFolder("saveimage");

    // Loading with the document's values as defaults and saving again completes both built-in
    // profiles with every key, whatever an older release or the user left in them.
    ocPanoramaDoc doc;
    // doc is not reset between the rounds, so the second load starts from the values the first one
    // left.
    for (const wchar_t* profile : {L"Profiles/Factory default settings", L"Profiles/New project default settings"})
    {
        doc.ProfileLoad(profile);
        doc.ProfileSave(profile);
    }
}

// Before any window draws: the colours chosen on the options page, else the built-in ones.
void ocApp::StartDecorationColors()
{
    // The colour in force is the default, so a colour without a setting is set to itself.
    for (const DecorationColor& which : DecorationColors)
        SetDecorationColor(which, GetProfileColor(DecorationColorSection, which.key, *which.colour));
}

// A fixed folder wins and is also saved as the recent one, so code that reads only the recent
// entry finds it too. Without one, the recent folder is returned, which may be empty.
wxString ocApp::StartFolder(const wxString& key)
{
    const wxString fixed = GetProfileFolderName("Settings/Initial folders", key, wxString());
    if (fixed.empty())
        return GetProfileFolderName("Settings/Recent folders", key, wxString());
    WriteProfileFolderName("Settings/Recent folders", key, fixed);
    return fixed;
}

// A missing key counts as false or 0, so a new settings file starts with these options off.
void ocApp::StartCompatibility()
{
    m_v2Delete = GetProfileBool("Settings/Compatibility", "v2_delete", false);
    m_v2Mdi = GetProfileBool("Settings/Compatibility", "v2_mdi", false);
    m_v4NoFolderProjects = GetProfileBool("Settings/Compatibility", "v4_no_folder_projects", false);
    m_v4ProjectFormat = GetProfileBool("Settings/Compatibility", "v4_project_format", false);
    m_v4ApplyColorThreshold = GetProfileInt("Settings/Compatibility", "v4_apply_color_threshold", 0);
}
