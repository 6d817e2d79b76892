// Binds a text field or combo box to an int or a double, with optional bounds, blank-display
// rules and a value-present flag; gives the localised message for an unacceptable entry.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/validate.h>

enum
{
    ocVALIDATE_MINIMUM = 0x01,
    ocVALIDATE_MAXIMUM = 0x04,
    ocVALIDATE_BLANK_DISABLED = 0x10,
    ocVALIDATE_BLANK_ZERO = 0x20,
    ocVALIDATE_BLANK_NEGATIVE = 0x40,
};

class OCCORE_API ocNumberValidator : public wxValidator
{
    wxDECLARE_DYNAMIC_CLASS(ocNumberValidator);
    wxDECLARE_EVENT_TABLE();

public:
    explicit ocNumberValidator(int* value = nullptr, long style = 0, bool* present = nullptr);
    ocNumberValidator(int* value, long style, int bound, bool* present);
    ocNumberValidator(int* value, long style, int minimum, int maximum, bool* present);
    ocNumberValidator(double* value, const wxString& format, bool* present);
    ocNumberValidator(double* value, long style, const wxString& format, bool* present);
    ocNumberValidator(double* value, long style, double bound, const wxString& format, bool* present);
    ocNumberValidator(double* value, long style, double minimum, double maximum,
                      const wxString& format, bool* present);
    ocNumberValidator(const ocNumberValidator& other);

    bool Copy(const ocNumberValidator& other);

    wxObject* Clone() const override;
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;
    // Empty when the field is acceptable, else the message to show.
    virtual wxString ValidateMessage();

private:
    void OnChar(wxKeyEvent& event);
    bool IsBound() const;
    bool IsShownValue() const;
    wxString FormatValue() const;
    wxString BoundMessage() const;
    wxString Bound(double value) const;

    long m_style;
    bool m_decimal;
    int m_intMinimum;
    int m_intMaximum;
    wxString m_format;
    double m_minimum;
    double m_maximum;
    int* m_intValue;
    double* m_value;
    bool* m_present;
};
