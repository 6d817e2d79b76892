// The system's message box: a picture, the message in paragraphs (or a list of items with their
// own pictures), the buttons the style asks for and, for a message with a tip id, the choice
// "In the future, do not show this message", remembered under "Settings/Tips".
#pragma once

#include "dialogs/ocLocalizedDialog.h"

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/dynarray.h>
#include <wx/icon.h>

class wxBoxSizer;
class wxStaticBitmap;
class wxStaticText;
class wxStdDialogButtonSizer;

// A Retry button, which answers like OK.
enum
{
    ocRETRY = 0x20
};

class OCCORE_API TipItem
{
public:
    TipItem(wxString text, int flags);
    TipItem(wxBitmap bitmap, wxString text, int flags);

    // Bit 0: no space before the first paragraph; bit 1: indented rows, even for one control.
    int m_flags;
    wxBitmap m_bitmap;
    wxString m_text;
};

WX_DECLARE_OBJARRAY_WITH_DECL(TipItem, ArrayOfTipItem, class OCCORE_API);

class OCCORE_API ocTip : public ocLocalizedDialog
{
    wxDECLARE_CLASS(ocTip);
    wxDECLARE_EVENT_TABLE();

public:
    ocTip(wxString text, wxString tipId, wxWindow* parent, unsigned int helpId, long style,
          long suppressedAnswer);
    // `items` is borrowed: it must outlive the dialog.
    ocTip(const ArrayOfTipItem* items, wxString tipId, wxWindow* parent, unsigned int helpId,
          long style, long suppressedAnswer);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    void CreateControls() override;
    int ShowModal() override;

    static bool WouldShow(wxString tipId);
    static wxString GetFragment(wxString tipId);
    // The art of the icon bits of a style; empty when the style has none (the tip picture stays).
    static wxArtID IconArt(long style);
    // Breaks a finished text (one that may hold file names or library messages) into lines of
    // at most 80 columns without reading it as a template: its per cent signs stay as they are.
    static wxString Wrap(const wxString& text);

    static wxBitmap GetBitmapResource(const wxString& name);
    static wxIcon GetIconResource(const wxString& name);

    bool m_dontShowAgain;
    ArrayOfTipItem m_ownItems;
    const ArrayOfTipItem* m_items;
    wxString m_tipId;
    long m_style;
    long m_suppressedAnswer;
    wxStaticBitmap* m_icon;
    wxBoxSizer* m_messageSizer;
    wxStdDialogButtonSizer* m_buttonSizer;
    wxBoxSizer* m_dontShowSizer;
    wxStaticBitmap* m_spacerPicture;
    wxStaticText* m_hint;

private:
    void Init(wxString tipId, wxWindow* parent, long style, long suppressedAnswer);
    void AddButtons();
    void AddItem(const TipItem& item, bool first);
    void ShowDontShowArea();
    wxString Fragment() const;
    void EndWith(int answer);

    void OnOk(wxCommandEvent& event);
    void OnYes(wxCommandEvent& event);
    void OnNo(wxCommandEvent& event);
};
