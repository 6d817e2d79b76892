// The shared frame of the exporters' options dialogs: created at once for the parent, its controls
// in one column of framed groups above the OK, Cancel and Help row, fitted and centred. A dialog
// reads its settings section when it initialises and writes it only on OK.
#pragma once

#include "dialogs/ocLocalizedDialog.h"

#include <wx/bitmap.h>
#include <wx/icon.h>

class ocImage;
class wxBoxSizer;
class wxRadioButton;
class wxStaticBitmap;
class wxStaticBoxSizer;

class OCCORE_API ocExportOptions : public ocLocalizedDialog
{
public:
    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL) override;

    static wxBitmap GetBitmapResource(const wxString& name);
    static wxIcon GetIconResource(const wxString& name);

    // True when the image keeps 16-bit working samples, so that 48-bit pixels can be saved.
    static bool HasDeepSamples(ocImage* image);

protected:
    explicit ocExportOptions(unsigned int helpId) : ocLocalizedDialog(helpId) {}

    // A framed group appended to the column.
    wxStaticBoxSizer* AddGroup(wxBoxSizer* column, const wxString& title);
    // Two radio buttons bound to `flag`, the first meaning false; with `skipDisabled`, disabled
    // buttons are shown off and not read back. With `marks`, each row ends in a mark, kept in
    // marks[0] and marks[1].
    void AddRadioPair(wxStaticBoxSizer* group, int falseId, const wxString& falseText, int trueId,
                      const wxString& trueText, bool* flag, bool skipDisabled = false,
                      wxStaticBitmap** marks = nullptr);
    // A row of the control, stretched, and its mark: a bitmap that starts as the check mark.
    wxStaticBitmap* AddMarkedRow(wxSizer* group, wxWindow* control);
    void AddButtonRow(wxBoxSizer* column);
};
