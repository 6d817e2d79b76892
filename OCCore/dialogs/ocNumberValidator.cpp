/*
 * Ties a text or combo field to an int or a double owned by the caller: the value is formatted
 * into the field, and the typed text is checked and scanned back into the value. Checking and
 * storing are separate steps: ValidateMessage refuses text that is not wholly a number or lies
 * outside the limits, while TransferFromWindow checks no limits and stores whatever number the
 * text begins with. Validate therefore has to pass before the transfer back.
 */
#include "dialogs/ocNumberValidator.h"

#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>

wxIMPLEMENT_DYNAMIC_CLASS(ocNumberValidator, wxValidator);

wxBEGIN_EVENT_TABLE(ocNumberValidator, wxValidator)
    EVT_CHAR(ocNumberValidator::OnChar)
wxEND_EVENT_TABLE()

namespace
{
// The two controls share the text entry interface but no common window class that offers it, hence
// a cast for each. Null for other controls and for a null window, which the callers test.
wxTextEntry* EntryOf(wxWindow* window)
{
    if (wxTextCtrl* text = dynamic_cast<wxTextCtrl*>(window))
        return text;
    if (wxComboBox* combo = dynamic_cast<wxComboBox*>(window))
        return combo;
    return nullptr;
}

// A number at the start of `text` (leading blanks allowed), as the formatted scan reads it;
// `whole` tells whether nothing follows it. Numbers outside int, and non-finite decimals, are
// not numbers here: storing a wrapped integer or a NaN would put a wrong value in a setting.
bool ScanInt(const wxString& text, int& value, bool& whole)
{
    const wchar_t* start = text;
    wchar_t* end = nullptr;
    // The scan sets errno on overflow but never clears it, so an old ERANGE would make a good
    // number look out of range.
    errno = 0;
    const long scanned = std::wcstol(start, &end, 10);
    if (end == start || errno == ERANGE || scanned < INT_MIN || scanned > INT_MAX)
        return false;
    value = static_cast<int>(scanned);
    // For "12abc" the value is 12 and `whole` is false. Trailing blanks count as something
    // following too.
    whole = *end == L'\0';
    return true;
}

bool ScanDouble(const wxString& text, double& value, bool& whole)
{
    const wchar_t* start = text;
    wchar_t* end = nullptr;
    const double scanned = std::wcstod(start, &end);
    // Overflow comes back as infinity and so fails the finite test; no errno check is needed.
    if (end == start || !std::isfinite(scanned))
        return false;
    value = scanned;
    whole = *end == L'\0';
    return true;
}
}  // namespace

ocNumberValidator::ocNumberValidator(int* value, long style, bool* present)
    : ocNumberValidator(value, style, 0, 0, present)
{
}

// The one bound fills both limits, and the style bits choose which is enforced: with
// ocVALIDATE_MINIMUM alone and a bound of 1, 0 is refused and 5 passes.
ocNumberValidator::ocNumberValidator(int* value, long style, int bound, bool* present)
    : ocNumberValidator(value, style, bound, bound, present)
{
}

ocNumberValidator::ocNumberValidator(int* value, long style, int minimum, int maximum, bool* present)
    : m_style(style), m_decimal(false), m_intMinimum(minimum), m_intMaximum(maximum), m_minimum(0),
      m_maximum(0), m_intValue(value), m_value(nullptr), m_present(present)
{
}

ocNumberValidator::ocNumberValidator(double* value, const wxString& format, bool* present)
    : ocNumberValidator(value, 0, 0.0, 0.0, format, present)
{
}

ocNumberValidator::ocNumberValidator(double* value, long style, const wxString& format, bool* present)
    : ocNumberValidator(value, style, 0.0, 0.0, format, present)
{
}

ocNumberValidator::ocNumberValidator(double* value, long style, double bound, const wxString& format,
                                     bool* present)
    : ocNumberValidator(value, style, bound, bound, format, present)
{
}

ocNumberValidator::ocNumberValidator(double* value, long style, double minimum, double maximum,
                                     const wxString& format, bool* present)
    : m_style(style), m_decimal(true), m_intMinimum(0), m_intMaximum(0), m_format(format),
      m_minimum(minimum), m_maximum(maximum), m_intValue(nullptr), m_value(value), m_present(present)
{
}

ocNumberValidator::ocNumberValidator(const ocNumberValidator& other) : wxValidator()
{
    Copy(other);
}

// Copies share the caller's value and `present` flag through the same pointers, so both must
// outlive every copy. The copy constructor relies on this method alone: a member added to the
// class has to be added here, or clones lose it.
bool ocNumberValidator::Copy(const ocNumberValidator& other)
{
    wxValidator::Copy(other);
    m_style = other.m_style;
    m_decimal = other.m_decimal;
    m_intMinimum = other.m_intMinimum;
    m_intMaximum = other.m_intMaximum;
    m_format = other.m_format;
    m_minimum = other.m_minimum;
    m_maximum = other.m_maximum;
    m_intValue = other.m_intValue;
    m_value = other.m_value;
    m_present = other.m_present;
    return true;
}

wxObject* ocNumberValidator::Clone() const
{
    return new ocNumberValidator(*this);
}

void ocNumberValidator::OnChar(wxKeyEvent& event)
{
    event.Skip();
}

bool ocNumberValidator::IsBound() const
{
    return m_decimal ? m_value != nullptr : m_intValue != nullptr;
}

// Without a `present` flag the value counts as present; with one, the flag is read afresh at each
// call.
bool ocNumberValidator::IsShownValue() const
{
    return !m_present || *m_present;
}

// Dereferences the value pointer unchecked: callers make sure first that it is set.
wxString ocNumberValidator::FormatValue() const
{
    if (m_decimal)
    {
        const double v = *m_value;
        if ((m_style & ocVALIDATE_BLANK_ZERO) && v == 0.0)
            return wxString();
        // Written as a negated comparison so that a NaN is blanked along with the negatives.
        if ((m_style & ocVALIDATE_BLANK_NEGATIVE) && !(v >= 0.0))
            return wxString();
        return wxString::Format(m_format, v);
    }
    const int v = *m_intValue;
    if (((m_style & ocVALIDATE_BLANK_ZERO) && v == 0) || ((m_style & ocVALIDATE_BLANK_NEGATIVE) && v < 0))
        return wxString();
    return wxString::Format("%d", v);
}

// Fills the field, or empties it when the value is absent or the style blanks disabled fields; the
// value itself stays untouched. False, for an unsuitable control or no value, makes
// ocLocalizedDialog::TransferToChildren stop with a warning.
bool ocNumberValidator::TransferToWindow()
{
    wxTextEntry* entry = EntryOf(GetWindow());
    if (!entry || !IsBound())
        return false;
    wxString text;
    const bool blankDisabled = (m_style & ocVALIDATE_BLANK_DISABLED) && !GetWindow()->IsEnabled();
    if (!blankDisabled && IsShownValue())
        text = FormatValue();
    entry->SetValue(text);
    return true;
}

// Reports success even when nothing is stored: a hidden or disabled field, an absent value or text
// that does not scan leaves the old value. With the format "%.2f", 3.14159 shows as "3.14";
// storing that text back would cut the value to 3.14, so unchanged text is skipped.
bool ocNumberValidator::TransferFromWindow()
{
    wxWindow* window = GetWindow();
    wxTextEntry* entry = EntryOf(window);
    if (!entry || !window->IsEnabled() || !window->IsShown() || !IsShownValue())
        return true;
    const wxString text = entry->GetValue();
    bool whole = false;
    // A field still showing its value keeps the digits the display leaves out.
    if (m_decimal && m_value && text == FormatValue())
        return true;
    if (m_decimal && m_value)
    {
        double v = 0;
        if (ScanDouble(text, v, whole))
            *m_value = v;
    }
    else if (!m_decimal && m_intValue)
    {
        int v = 0;
        if (ScanInt(text, v, whole))
            *m_intValue = v;
    }
    return true;
}

// Empty means the field is acceptable, which holds for a hidden or disabled one whatever its text.
// It shows nothing itself, so ocLocalizedDialog can also use it to detect a number still being
// typed.
wxString ocNumberValidator::ValidateMessage()
{
    wxWindow* window = GetWindow();
    wxTextEntry* entry = EntryOf(window);
    if (!entry || !IsBound())
        return "ocNumberValidator error";
    if (!window->IsShown() || !window->IsEnabled())
        return wxString();

    const wxString text = entry->GetValue();
    bool whole = false;
    double value = 0;
    bool scanned;
    if (m_decimal)
    {
        scanned = ScanDouble(text, value, whole);
    }
    else
    {
        int v = 0;
        scanned = ScanInt(text, v, whole);
        // A double holds every int exactly, so both kinds can share the limit checks below.
        value = v;
    }
    const bool boundBits = (m_style & (ocVALIDATE_MINIMUM | ocVALIDATE_MAXIMUM)) != 0;
    // Text that is no number gets the message naming the limits when there are any, since that
    // also says what to enter.
    if (!scanned || !whole)
        return boundBits ? BoundMessage()
                         : (m_decimal ? _("Please enter a number") : _("Please enter an integer"));

    const double minimum = m_decimal ? m_minimum : m_intMinimum;
    const double maximum = m_decimal ? m_maximum : m_intMaximum;
    // The limits themselves are allowed: between 1 and 10, both 1 and 10 pass and 11 is refused.
    if (((m_style & ocVALIDATE_MINIMUM) && minimum > value) ||
        ((m_style & ocVALIDATE_MAXIMUM) && value > maximum))
        return BoundMessage();
    return wxString();
}

// Uses the field's own format, so a limit reads the way the value does. Decimal fields only: the
// integer constructors leave the format empty.
wxString ocNumberValidator::Bound(double value) const
{
    return wxString::Format(m_format, value);
}

// Expects at least one limit bit in the style, as ValidateMessage ensures; with neither, it would
// fall through to the maximum wording.
wxString ocNumberValidator::BoundMessage() const
{
    const bool minimum = (m_style & ocVALIDATE_MINIMUM) != 0;
    const bool maximum = (m_style & ocVALIDATE_MAXIMUM) != 0;
    if (!m_decimal)
    {
        if (minimum && maximum)
            return Cor_String(_("Please enter an integer between %1!d! and %2!d!"), m_intMinimum,
                              m_intMaximum);
        if (minimum)
            return Cor_String(_("Please enter an integer no smaller than %1!d!"), m_intMinimum);
        return Cor_String(_("Please enter an integer no larger than %1!d!"), m_intMaximum);
    }
    if (minimum && maximum)
        return Cor_String(_("Please enter a number between %1 and %2"), Bound(m_minimum),
                          Bound(m_maximum));
    if (minimum)
        return Cor_String(_("Please enter a number no smaller than %1"), Bound(m_minimum));
    return Cor_String(_("Please enter a number no larger than %1"), Bound(m_maximum));
}

bool ocNumberValidator::Validate(wxWindow* parent)
{
    const wxString message = ValidateMessage();
    if (message.empty())
        return true;
    // The message comes before the focus change, so that the user returns to the refused field
    // once the box closes. The window can be null here, as ValidateMessage reports that case as an
    // error too.
    app->MessageBox(parent, message, wxOK | wxICON_EXCLAMATION, 0);
    if (GetWindow())
        GetWindow()->SetFocus();
    return false;
}
