// Switching the language: a new locale with the "oculith" catalog, the help of that language, a
// warning when its characters cannot be shown, and then, from the event loop, every visible text
// again in the new language.
#include "startup/ocApplication.h"

#include "frame/ocFrame.h"

#include "dialogs/ocLocalizedDialog.h"
#include "dialogs/ocProgress.h"
#include "dialogs/ocTip.h"
#include "services/Cor_Format.h"
#include "services/ocEvent.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <cstdio>

namespace
{
const int kCharacterSetHelpId = 12224;
// Catalog entries that translators use to say which characters their language needs.
const char kProbe[] = wxTRANSLATE("$QWERTYUIOP");
const char kCodePoints[] = wxTRANSLATE("$QWERTY.UUUU");

// The code points listed in `list` that the catalog has no entry for, each as "_xxxx ".
wxString MissingCharacters(const wxString& list)
{
    wxString missing;
    const wxScopedCharBuffer text = list.utf8_str();
    const char* p = text.data();
    unsigned int code = 0;
    int consumed = 0;
    while (std::sscanf(p, "%x%n", &code, &consumed) == 1)
    {
        p += consumed;
        const wxString key = wxString::Format("$QWERTY.%04x", code);
        if (wxGetTranslation(key) == key)
            missing += wxString::Format("_%04x ", code);
    }
    return missing;
}
}  // namespace

void ocApplication::SetLanguage(wxString language, wxWindow* window)
{
    if (language.empty())
        language = "en_US";
    const wxLanguageInfo* info = FindLanguageInfo(language);
    if (!info)
    {
        MessageBox(Cor_Message(_("Unable to load local language tables.  Language setting is unchanged.")),
                   wxOK | wxICON_INFORMATION, 0);
        return;
    }

    m_language = language;
    // The old locale goes first: deleting it brings back the locale that was current before it.
    delete m_locale;
    m_locale = CreateLocale(info->Language);
    {
        wxLogNull quiet;
        m_locale->AddCatalog("oculith");
    }

    HelpInitialize(m_language);
    CheckCharacterSet(window);
    AddPendingEvent(ocEvent(ocEVT_OC_LANGUAGE));
}

void ocApplication::OnLanguageChange(ocEvent&)
{
    if (m_progress && m_progress->IsShown() && m_progressNesting == 0)
        m_progress->Hide();
    ocLocalizedDialog::LoadAllDialogStrings();
    if (ocFrame* frame = GetFrame())
        frame->LoadLocalizedStrings();
    SetPanZoomHotkeys();
    WriteProfileString("Settings/Languages", "language", m_language);
}

void ocApplication::CheckCharacterSet(wxWindow*)
{
    if (m_language == "en_US" || wxGetTranslation(kProbe) != "$QWERTY")
        return;
    const wxString list = wxGetTranslation(kCodePoints);
    if (list == kCodePoints)
        return;
    wxString missing = MissingCharacters(list);
    if (!missing.empty())
        missing = "\n\n" + missing;
    const wxString text = Cor_String(_("You have selected a language whose character set does not match the system "
                                       "character set.\n\nSome (or all) messages may display in English instead of "
                                       "the selected language.") +
                                     missing);
    ocTip tip(text, "can't translate some characters " + m_language, nullptr, kCharacterSetHelpId, wxOK,
              wxID_CANCEL);
    tip.ShowModal();
}
