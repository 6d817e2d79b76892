// The application object: construction, shut-down, the core's call-backs and the application's
// own commands.
#include "startup/ocApplication.h"

#include "dialogs/ocCameraProperties.h"
#include "dialogs/ocColorTool.h"
#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "frame/ocToolBar.h"
#include "views/ocHistogram.h"
#include "views/ocPanoramaWindow.h"
#include "views/ocThumbWindow.h"
#include "startup/AppResources.h"
#include "startup/ocDocManager.h"

#include "dialogs/ocFileDialog.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "image/ocImageInfo.h"
#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/ocEvent.h"

#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/menu.h>
#include <wx/sound.h>

#include <memory>

namespace
{
// Ties m_CaptureTimer to its EVT_TIMER entry, so that its ticks reach CaptureScreen; both must use
// the same id.
const int kCaptureTimerId = 12345;
}  // namespace

// The fields are name, year, month, day, major, minor and build, the order in which
// ocAbout::ParseBuildString takes them apart. Without extern, a const pointer at namespace scope
// would be private to its source file.
extern "C" const char* const Oculith_BuildString = "{Oculith.2009.01.06.5.2.02760}";

int ocApplication::vkDrag = 'D';
int ocApplication::vkZoomIn = 'Z';
int ocApplication::vkZoomOut = 'A';
bool ocApplication::fDrag = false;
bool ocApplication::fZoomIn = false;
bool ocApplication::fZoomOut = false;

wxBEGIN_EVENT_TABLE(ocApplication, ocApp)
    EVT_MENU(wxID_HELP_CONTENTS, ocApplication::OnHelpContents)
    EVT_MENU(ocID_NEW_PROJECT_WIZARD, ocApplication::OnFileNewWizard)
    EVT_MENU(ocID_OPTIONS, ocApplication::OnOptions)
    EVT_MENU(wxID_PREFERENCES, ocApplication::OnOptions)
    EVT_MENU(wxID_ABOUT, ocApplication::OnAbout)
    EVT_OC(ocEVT_OC_LANGUAGE, ocApplication::OnLanguageChange)
    EVT_TIMER(kCaptureTimerId, ocApplication::CaptureScreen)
wxEND_EVENT_TABLE()

ocApplication::ocApplication()
    : m_RotateImportedMenu(nullptr),
      m_RestartWizardMenu(nullptr),
      m_SplashImage(nullptr),
      m_ProjectTemplate(nullptr),
      m_ProjectTemplateAssociated(false),
      m_FolderTemplate(nullptr),
      m_FolderTemplateAssociated(false),
      m_CompatibilityTemplate(nullptr),
      m_CompatibilityTemplateAssociated(false),
      m_ArchiveTemplate(nullptr),
      m_ArchiveTemplateAssociated(false),
      m_AlternateFileDialog(nullptr),
      m_CaptureTimer(this, kCaptureTimerId),
      m_CaptureBusy(false),
      m_CaptureOption(false),
      m_UpdateCheckOwner(std::make_shared<ocUpdateCheckOwner>()),
      m_UpdateCheckPending(false),
      m_UserUpdateChecks(0)
{
    // The owner record is shared, so a thread with its own reference can still lock the mutex and
    // look at this pointer after the application has gone.
    m_UpdateCheckOwner->application = this;
    m_interactive = true;
    vkDrag = 'D';
    vkZoomIn = 'Z';
    vkZoomOut = 'A';
}

ocApplication::~ocApplication()
{
    {
        // This comes before anything is torn down. A thread that holds the mutex finishes its use
        // of the application first; one that takes it later finds null.
        const std::lock_guard<std::mutex> lock(m_UpdateCheckOwner->mutex);
        m_UpdateCheckOwner->application = nullptr;
    }
    // The dialog was created without a parent window, so no other window deletes it.
    delete m_AlternateFileDialog;
    m_AlternateFileDialog = nullptr;

    // The manager deletes the templates in its list; the others are the application's.
    wxDocTemplate** templates[] = {&m_ProjectTemplate, &m_FolderTemplate, &m_CompatibilityTemplate, &m_ArchiveTemplate};
    const bool associated[] = {m_ProjectTemplateAssociated, m_FolderTemplateAssociated,
                               m_CompatibilityTemplateAssociated, m_ArchiveTemplateAssociated};
    // The templates outside the manager's list go while the manager still exists, because the
    // destructor of a wxDocTemplate takes itself off its manager. Those still associated are only
    // forgotten here and are deleted together with the manager below; deleting them here as well
    // would free them twice.
    for (size_t i = 0; i < WXSIZEOF(templates); ++i)
    {
        if (!associated[i])
            delete *templates[i];
        *templates[i] = nullptr;
    }
    delete m_docManager;
    m_docManager = nullptr;
    ocCameraProperties::FreeCameras();

    wxMenu** menus[] = {&m_adviceMenu, &m_imageMenu, &m_stitchMenu, &m_thumbImageMenu, &m_RotateImportedMenu,
                        &m_RestartWizardMenu};
    // The menus came from AppResources, whose caller owns them. The first four pointers are
    // members of the base class, whose destructor runs after this one, so they are cleared and not
    // left dangling.
    for (wxMenu** menu : menus)
    {
        delete *menu;
        *menu = nullptr;
    }
    ocToolBar::Cleanup();
    ocPanoramaWindow::ApplicationCleanup();
    ocThumbWindow::ApplicationCleanup();
    m_CaptureTimer.Stop();
}

ocApplication* ocApplication::Get()
{
    // The cast gives null both when there is no application object and when it is of another
    // class.
    return dynamic_cast<ocApplication*>(app);
}

ocFrame* ocApplication::GetFrame() const
{
    return dynamic_cast<ocFrame*>(m_mainFrame);
}

// Reports an image that cannot be opened and, where offered, lets the user point to a replacement.
// The result is true only when the chosen file really opened, and image then carries its path. The
// user is asked once: a cancelled dialog or a file that does not open falls through to the end,
// where abandon decides between an exception and false.
bool ocApplication::DocumentCantOpenImage(ocPanoramaDoc* doc, ocImage* image, wxString path, bool offerLocate,
                                          bool abandon)
{
    // The value returned here is handed back before each return and before the throw, so a new way
    // out has to do the same.
    const bool painting = EnablePaintInProgress(false, this);
    // The path comes from a project file: it is an argument, never part of the template.
    MessageBox(Cor_Message(_("Cannot open file %1."), path), wxOK | wxICON_ERROR, 0);

    // Holding Ctrl and Alt gives the image up at once, even when the load would be abandoned.
    if (wxGetKeyState(WXK_CONTROL) && wxGetKeyState(WXK_ALT))
    {
        EnablePaintInProgress(painting, this);
        return false;
    }

    if (offerLocate && image)
    {
        // The dialog starts in the folder where the document's previous missing image was found,
        // and in an empty folder name when there is no document. The missing file's own name is
        // proposed without its path.
        wxString folder;
        if (doc)
            Cor_SplitPath(doc->m_MissingImageFolder, &folder, nullptr, nullptr);
        ocFileDialog* dialog = GetAlternateFileDialog(folder, wxFileName(path).GetFullName());
        if (dialog->ShowModal() == wxID_OK)
        {
            const wxString chosen = dialog->GetPath();
            // The open is a trial: the information it returns is released at the end of this
            // block, and only its success counts.
            std::unique_ptr<ocImageInfo> opened(image->ImageOpen(chosen));
            if (opened)
            {
                image->m_FileName = chosen;
                // Remembered for the next missing image, since files that were moved together are
                // often found together.
                if (doc)
                    Cor_SplitPath(chosen, &doc->m_MissingImageFolder, nullptr, nullptr);
                EnablePaintInProgress(painting, this);
                return true;
            }
        }
    }

    EnablePaintInProgress(painting, this);
    if (abandon)
        throw ocException(ocExceptionImageRecord);
    return false;
}

ocFileDialog* ocApplication::GetAlternateFileDialog(wxString folder, wxString name)
{
    // The dialog is made once and kept; later calls change only its folder and file name. The
    // application remains its owner, so callers must not delete it.
    if (m_AlternateFileDialog)
    {
        m_AlternateFileDialog->SetDirectory(folder);
        m_AlternateFileDialog->SetFilename(name);
        return m_AlternateFileDialog;
    }
    // wxWidgets reads this as pairs of description and pattern separated by bars, and the first
    // pair is the one selected at the start. Only the descriptions are translated.
    const wxString wildcard = _("All supported formats") + "|*.tiff;*.tif;*.jpg;*.jpeg;*.jpe;*.bmp;*.dib;*.png|" +
                              _("TIFF") + " (*.tiff;*.tif)|*.tiff;*.tif|" + _("JPEG") +
                              " (*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe|" + _("Windows BMP") +
                              " (*.bmp;*.dib)|*.bmp;*.dib|" + _("PNG") + " (*.png)|*.png|" + _("All files") +
                              " (*.*)|*.*";
    m_AlternateFileDialog = new ocFileDialog(nullptr, _("Open Alternate File"), folder, name, wildcard,
                                             wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition);
    return m_AlternateFileDialog;
}

void ocApplication::ProcessingComplete()
{
    if (m_bellOn)
    {
        // A sound that does not load falls back to the program's own; a missing one plays nothing.
        wxLogNull quiet;
        wxSound sound;
        if (m_soundFile.empty() || !sound.Create(m_soundFile))
            sound.Create(m_resourceFolder + "riff.wav");
        if (sound.IsOk())
            sound.Play(wxSOUND_ASYNC);
    }
    // The run's times and bell settings are cleared whether or not a sound was played, so the bell
    // has to be switched on again for the next run.
    m_runStart = wxDefaultDateTime;
    m_previousCall = wxDefaultDateTime;
    m_bellOn = false;
    m_bellClicked = false;
}

void ocApplication::DocumentColorFinal(ocPanoramaDoc* doc)
{
    ocFrame* frame = GetFrame();
    ocColorTool* tool = frame ? frame->m_ColorTool : nullptr;
    // The tool is reloaded only when it is bound to this very document and its correction differs;
    // equal values leave it untouched.
    if (tool && tool->GetDoc() == doc && !tool->GetColor()->Equals(&doc->m_ColorCorrection))
        tool->LoadFromDocument(doc);
}

void ocApplication::DocumentModified(ocPanoramaDoc* doc)
{
    ocFrame* frame = GetFrame();
    // A document without views is passed over, and so is a call that comes before the frame or its
    // histogram exists.
    if (frame && frame->m_Histogram && doc && !doc->GetViewsVector().empty())
        frame->m_Histogram->ComputeHistogram();
}

wxWindow* ocApplication::GetPanoramaWindow()
{
    ocFrame* frame = GetFrame();
    return frame ? frame->GetPanoramaWindow() : nullptr;
}

wxDocument* ocApplication::OpenDocumentFile(wxString path)
{
    // wxDOC_SILENT keeps the manager from asking the user for a file; the path has to name it.
    return m_docManager ? m_docManager->CreateDocument(path, wxDOC_SILENT) : nullptr;
}

int ocApplication::DoOpenFiles(const wxArrayString& paths)
{
    // Projects opened before a failing path stay open. Of three paths with a bad second one, the
    // first is open, the third is untouched and the result is wxID_CANCEL; an empty list gives
    // wxID_OK.
    for (const wxString& path : paths)
        if (!OpenDocumentFile(path))
            return wxID_CANCEL;
    return wxID_OK;
}

void ocApplication::OnHelpContents(wxCommandEvent&)
{
    Help(-1);
}

// Changes the texts inside the existing menus and does not make new ones, so pointers to them held
// elsewhere stay valid. Each menu is tested by itself, because a language change may come before
// it has been made.
void ocApplication::LoadPopupMenuStrings()
{
    if (m_adviceMenu)
        AppResources::RelabelAdviceMenu(m_adviceMenu);
    if (m_imageMenu)
        AppResources::RelabelImageMenu(m_imageMenu);
    if (m_stitchMenu)
        AppResources::RelabelStitchMenu(m_stitchMenu);
    if (m_thumbImageMenu)
        AppResources::RelabelThumbImageMenu(m_thumbImageMenu);
    if (m_RotateImportedMenu)
        AppResources::RelabelRotateImportedMenu(m_RotateImportedMenu);
    if (m_RestartWizardMenu)
        AppResources::RelabelRestartWizardMenu(m_RestartWizardMenu);
}
