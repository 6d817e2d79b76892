/*
 * Builds the wizard page that offers the finished panorama for saving, viewing and printing. The
 * page finds its final image on activation and keeps a pointer it does not own, so the image
 * commands first check that the document still lists that image and then bring it into the
 * panorama window. Saving goes through the frame, page setup and printing travel as menu events to
 * the document's first view, and the browser view depends on an earlier save having left a path
 * and a web page behind. Going Back hands the image to the frame and forgets the pointer.
 */
#include "wizard/ocWizSave.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "views/ocPanoramaWindow.h"
#include "wizard/ocWizFinish.h"
#include "wizard/ocWizKind.h"
#include "wizard/ocWizard.h"

#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"
#include "webexport/ocExport.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

wxIMPLEMENT_CLASS(ocWizSave, ocWiz);

namespace
{
// These ids tie the buttons made in CommandGroup to the event table. The first save button has no
// id here because it carries the frame's own ocID_SAVE_IMAGE_AS, which the page's table handles.
enum
{
    PreviewId = 12307,
    SaveProjectId = 12395,
    PageSetupId = 12396,
    PrintPreviewId = 12397,
    PrintId = 12398,
};

// The id, label and icon arrays of a group are read in parallel by CommandGroup, which takes
// exactly three entries from each. Reordering one array alone would put a label or icon on the
// wrong command.
const int SaveIds[] = {ocID_SAVE_IMAGE_AS, PreviewId, SaveProjectId};
// The labels stay untranslated here; CommandGroup passes them through wxGetTranslation when it
// makes the buttons, so a rebuild picks up the current language.
const wchar_t* const SaveLabels[] = {L"Save final image...", L"View in browser...", L"Save project..."};
const wchar_t* const SaveIcons[] = {L"toolbar_bitmaps/file_save_image.xpm", L"toolbar_bitmaps/view_in_browser.xpm",
                                    L"toolbar_bitmaps/file_save.xpm"};
const int PrintIds[] = {PageSetupId, PrintPreviewId, PrintId};
const wchar_t* const PrintLabels[] = {L"Page setup...", L"Print preview...", L"Print..."};
const wchar_t* const PrintIcons[] = {L"toolbar_bitmaps/file_page_setup.xpm", L"toolbar_bitmaps/file_print_preview.xpm",
                                     L"toolbar_bitmaps/file_print.xpm"};

// A function rather than a constant, so that _() looks up the translation at each call and not
// once at program start.
wxString ProjectTip()
{
    return _("Save your project so that you can open it later if you need to make changes.");
}

wxString PrintTip()
{
    return _("Before printing, use Page setup to select multiple page, tiled printing.  Use Print preview to be sure "
             "it will print the way you expect.");
}

wxString DoneTip()
{
    return _("Select Next to learn more about getting results.  Select Done to exit.");
}
}  // namespace

wxBEGIN_EVENT_TABLE(ocWizSave, ocWiz)
    EVT_UPDATE_UI(ocWiz::SavePage, ocWiz::OnWizUpdate)
    EVT_BUTTON(ocID_SAVE_IMAGE_AS, ocWizSave::OnFileSaveviewas)
    EVT_BUTTON(PreviewId, ocWizSave::OnPreview)
    EVT_UPDATE_UI(PreviewId, ocWizSave::OnPreviewUpdate)
    EVT_BUTTON(SaveProjectId, ocWizSave::OnSave)
    EVT_BUTTON(PageSetupId, ocWizSave::OnFilePageSetup)
    EVT_BUTTON(PrintPreviewId, ocWizSave::OnFilePrintPreview)
    EVT_BUTTON(PrintId, ocWizSave::OnFilePrint)
wxEND_EVENT_TABLE()

ocWizSave::ocWizSave(ocFrame* frame, ocWizard* wizard)
    : ocWiz(frame, wizard),
      m_FinalImage(nullptr),
      m_PresetFileType(true),
      m_TipText1(nullptr),
      m_TipText2(nullptr),
      m_TipText3(nullptr)
{
    m_TipKey = wxS("Instructions for Save & print your panorama");
    m_HideComputedThumbnails = true;
    m_ShowSourceImages = false;
    m_ShowComputedThumbnails = false;
    Create(wizard, SavePage);
}

// ---- controls ----

wxSizer* ocWizSave::CommandGroup(const int* ids, const wchar_t* const* labels, const wchar_t* const* icons)
{
    wxFlexGridSizer* grid = new wxFlexGridSizer(3, 2, 0, 0);
    // The button column takes the spare width while the icons keep their own size.
    grid->AddGrowableCol(1);
    for (int i = 0; i < 3; ++i)
    {
        // Only the last row has a bottom border. Rows therefore stand 5 pixels apart, the top
        // border of the lower one, instead of 10.
        const int borders = i == 2 ? wxALL : wxLEFT | wxRIGHT | wxTOP;
        grid->Add(new wxStaticBitmap(this, wxID_STATIC, GetBitmapResource(icons[i])), 0, wxALIGN_CENTER | borders, 5);
        grid->Add(new wxButton(this, ids[i], wxGetTranslation(labels[i])), 0, wxEXPAND | borders, 5);
    }
    return grid;
}

wxSizer* ocWizSave::Indented(wxSizer* group)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(40, 5);
    row->Add(group, 1);
    row->Add(40, 5);
    return row;
}

wxSizer* ocWizSave::TipRow(wxStaticText* tip)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(NewPicture("miscellaneous_bitmaps/tip.xpm"), 0, wxLEFT | wxTOP | wxBOTTOM, 5);
    row->Add(tip, 1, wxALL, 5);
    return row;
}

void ocWizSave::CreateControls()
{
    // DestroyChildren deletes the tip windows, so the pointers are cleared first. The two narrower
    // layouts never set m_TipText1 and m_TipText2 again, and InlineTips would otherwise return
    // dangling pointers.
    m_TipText1 = m_TipText2 = m_TipText3 = nullptr;
    DestroyChildren();
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top, true);
    top->Add(MakeTitle(_("Save && print your panorama")), 0, wxALL, 5);
    // Both groups are made before the layout is chosen. Tab order follows creation, so the save
    // buttons come before the print buttons in every layout.
    wxSizer* save = CommandGroup(SaveIds, SaveLabels, SaveIcons);
    wxSizer* print = CommandGroup(PrintIds, PrintLabels, PrintIcons);
    m_TipText3 = NewTipText(wxID_STATIC);

    switch (m_Layout)
    {
    case WizardLayoutHorizontal:
    {
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 0, wxEXPAND | wxALL, 5);
        row->Add(save, 1);
        row->Add(print, 1);
        row->Add(40, 5);
        top->Add(TipRow(m_TipText3), 0, wxEXPAND);
        break;
    }
    case WizardLayoutVertical:
        top->Add(Indented(save), 0, wxEXPAND);
        top->Add(5, 5);
        top->Add(Indented(print), 0, wxEXPAND);
        top->Add(TipRow(m_TipText3), 0, wxEXPAND);
        break;
    // This layout alone has room for a tip beside each group and the page picture. The tips stand
    // in the order of TipTexts: project, printing, done.
    default:
    {
        m_TipText1 = NewTipText(wxID_STATIC);
        m_TipText2 = NewTipText(wxID_STATIC);
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 0, wxEXPAND);
        wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
        row->Add(column, 1);
        column->Add(Indented(save), 0, wxEXPAND);
        column->Add(TipRow(m_TipText1), 0, wxEXPAND | wxBOTTOM, 5);
        column->Add(TipRow(m_TipText2), 0, wxEXPAND);
        column->Add(Indented(print), 0, wxEXPAND);
        column->Add(TipRow(m_TipText3), 0, wxEXPAND);
        row->Add(NewPicture("wizard_bitmaps/wiz_save.xpm"), 0, wxALL, 5);
        break;
    }
    }
    ocWiz::CreateControls();
}

bool ocWizSave::IsPageComplete()
{
    // Nothing has to be filled in or saved before the user may go on.
    return true;
}

void ocWizSave::DoSetActive()
{
    if (m_Wizard)
        m_Wizard->SetWizardButtons(true, true, EndLabel());
    ocWiz::DoSetActive();
}

void ocWizSave::OnSetActive()
{
    ocWiz::OnSetActive();
    // The image is looked up on each activation, since a new build may have replaced it since the
    // last visit. FinalImageExists copes with a null result.
    m_FinalImage = ShowFinalImage();
}

int ocWizSave::OnWizardBack()
{
    // A failed transfer refuses the step with -1 before the frame or the final image has been
    // touched.
    if (!TransferDataFromWindow())
        return -1;
    ocPanoramaDoc* doc = Document();
    if (m_Frame && doc)
    {
        // The settings come from the built panorama when there is one; otherwise the frame gets a
        // null pointer.
        m_Frame->WizardSetupForPanoramaImage(doc->m_BuiltPanorama ? &doc->m_BuiltPanorama->m_WizSettings : nullptr,
                                             false);
        // Find compares the pointer with the document's images without dereferencing it, so an
        // image deleted meanwhile is simply skipped.
        if (m_FinalImage && doc->m_AllImages.Find(m_FinalImage))
        {
            if (m_Frame->GetCurrentImage() != m_FinalImage)
                m_Frame->ActivateImage(m_FinalImage, nullptr);
            m_Frame->SetMode(PanoramaModeSingleImage, ChoiceKeep);
            m_Frame->SetCurrentImage(m_FinalImage, nullptr);
        }
    }
    // The page does not own the image and it may be deleted while another page is active.
    // OnSetActive fetches it again.
    m_FinalImage = nullptr;
    return ocWiz::OnWizardBack();
}

wxArrayString ocWizSave::TipTexts()
{
    // The order matches the controls returned by InlineTips.
    const wxString texts[] = {ProjectTip(), PrintTip(), DoneTip()};
    return wxArrayString(WXSIZEOF(texts), texts);
}

std::vector<wxWindow*> ocWizSave::InlineTips()
{
    return {m_TipText1, m_TipText2, m_TipText3};
}

wxBitmap ocWizSave::GetBitmapResource(const wxString& name)
{
    return PagePicture(name);
}

// ---- commands ----

bool ocWizSave::FinalImageExists(const wxString& message)
{
    // Tests for a document, a remembered image and its presence in the document, in that order.
    // When one is lacking, the user sees the caller's message and the caller has only to return.
    ocPanoramaDoc* doc = Document();
    if (doc && m_FinalImage && doc->m_AllImages.Find(m_FinalImage))
        return true;
    app->MessageBox(Cor_Message(message), wxOK | wxICON_EXCLAMATION, 0);
    return false;
}

bool ocWizSave::ShowInWindow()
{
    // The window is asked for again after ActivateImage, because activation can create or replace
    // it. Callers check m_Frame beforehand.
    ocPanoramaWindow* window = m_Frame->GetPanoramaWindow();
    if (window && window->GetCurrentImage() == m_FinalImage)
        return true;
    m_Frame->ActivateImage(m_FinalImage, nullptr);
    return m_Frame->GetPanoramaWindow() != nullptr;
}

int ocWizSave::ExportRecordForOutput() const
{
    // Turns the output type chosen on the kind page into an index in the export list. The two
    // plain image types are found through a sample file name, the others by comparing the
    // exporter's type name; the first match wins.
    ExportList& exporters = app->m_exportList;
    // Without a kind page the output counts as a plain image file.
    const wxString type = m_Frame->m_WizKind ? m_Frame->m_WizKind->m_PanoramaType : wxString("Image file only");
    if (type == wxS("Image file only"))
        return exporters.FindFilterFor("anything.jpg", -1, wxString());
    if (type == wxS("PSD"))
        return exporters.FindFilterFor("anything.psd", -1, wxString());
    // Records not flagged m_fromExtension are passed over, and the cast drops filters that are not
    // an ocExport.
    for (size_t i = 0; i < exporters.m_records.GetCount(); ++i)
        if (exporters.m_records[i].m_fromExtension)
        {
            ocExport* exporter = dynamic_cast<ocExport*>(exporters.Filter(static_cast<int>(i)));
            if (exporter && exporter->TypeName() == type)
                return static_cast<int>(i);
        }
    return -1;
}

void ocWizSave::OnFileSaveviewas(wxCommandEvent&)
{
    if (!m_Frame || !FinalImageExists(_("Unable to save the final image because it has been deleted from the project.")))
        return;
    ShowInWindow();
    if (!m_Frame->GetPanoramaWindow())
        return;
    // The flag is cleared at the first save, even if no record is found, so later saves leave the
    // stored file type as it is.
    if (m_PresetFileType)
    {
        // The save dialog opens on the file type of the chosen output.
        m_PresetFileType = false;
        const int record = ExportRecordForOutput();
        ExportList& exporters = app->m_exportList;
        // The range test also catches the -1 for no matching exporter; the profile then keeps its
        // value.
        if (record >= 0 && record < static_cast<int>(exporters.m_records.GetCount()))
            exporters.WriteProfileFilter("Settings/Export", "file type", exporters.m_records[record].m_filterIndex);
    }
    // The frame's save road tells this page the path it saved to.
    m_Frame->SaveImageShownIn(m_Frame->GetPanoramaWindow());
}

void ocWizSave::OnPreview(wxCommandEvent& event)
{
    // Loops until a web page exists or the user gives up. With no saved path, the first question
    // leads to a save; if that yields a path but no web page, the second question offers another
    // save, perhaps in another format.
    bool shown = false;
    bool unsaved = m_SavedPath.empty();
    for (;;)
    {
        if (!unsaved && !m_Frame->m_HtmlPreviewFile.empty())
        {
            // The save dialog may have shown the page already.
            if (!shown)
                m_Frame->DoPreview();
            return;
        }
        const wxString question =
            unsaved ? _("You haven't saved your final image. You must save it before viewing. Would you like to save "
                        "your final image now?")
                    : _("You haven't saved your final image in a way that supports viewing. Would you like to save "
                        "your final image now?");
        // The answer is a window id, wxID_CANCEL, not the wxCANCEL style flag that requests the
        // button.
        if (app->MessageBox(Cor_Message(question), wxOK | wxCANCEL | wxICON_EXCLAMATION, 0) == wxID_CANCEL)
            return;
        OnFileSaveviewas(event);
        shown = m_Frame->m_HtmlPreviewReady;
        // Still no path means that nothing has been saved so far, so asking again would be
        // pointless.
        if (m_SavedPath.empty())
            return;
        unsaved = false;
    }
}

void ocWizSave::OnPreviewUpdate(wxUpdateUIEvent& event)
{
    // The button needs the finish page as well as the frame, and OnPreview relies on this, as it
    // uses m_Frame without a test.
    event.Enable(m_Frame && m_Frame->m_WizFinish && m_Frame->m_WizFinish->m_PrepareImage == 0);
}

void ocWizSave::OnSave(wxCommandEvent&)
{
    if (ocPanoramaDoc* doc = Document())
        doc->Save();
}

void ocWizSave::OnFilePageSetup(wxCommandEvent&)
{
    ocPanoramaDoc* doc = Document();
    wxView* view = doc ? doc->GetFirstView() : nullptr;
    if (!view)
        return;
    // Page setup needs no final image, just a view to receive the command, so there is no check
    // for a deleted image.
    wxCommandEvent setup(wxEVT_MENU, ocID_PAGE_LAYOUT);
    view->ProcessEvent(setup);
}

void ocWizSave::PrintCommand(int id, const wxString& deleted, const wxString& noImage)
{
    // The deleted-image message comes first; noImage is for an image that exists but cannot be
    // shown, or a document without a view.
    if (!m_Frame || !FinalImageExists(deleted))
        return;
    ocPanoramaDoc* doc = Document();
    wxView* view = doc ? doc->GetFirstView() : nullptr;
    // The image must be in the window before the event is sent, because the view's command works
    // on the current image.
    if (!ShowInWindow() || !view)
    {
        app->MessageBox(Cor_Message(noImage), wxOK, 0);
        return;
    }
    wxCommandEvent command(wxEVT_MENU, id);
    view->ProcessEvent(command);
}

void ocWizSave::OnFilePrintPreview(wxCommandEvent&)
{
    PrintCommand(wxID_PREVIEW, _("Unable to preview the final image because it has been deleted from the project."),
                 _("This command previews the current image. You must choose an image by double-clicking its "
                   "thumbnail before using this command."));
}

void ocWizSave::OnFilePrint(wxCommandEvent&)
{
    PrintCommand(wxID_PRINT, _("Unable to print the final image because it has been deleted from the project."),
                 _("This command prints the current image. You must choose an image by double-clicking its "
                   "thumbnail before using this command."));
}
