// A hue wheel on which the user picks a direction (the hue, in degrees) and a distance from the
// centre (the strength, a fraction of the radius) with the mouse, and the validator that moves a
// dialog's value to and from it. Drags are reported to the parent as scroll events of the wheel.
#pragma once

#include "dialogs/ocMouseCapture.h"

#include <wx/control.h>
#include <wx/image.h>
#include <wx/validate.h>

#include <memory>

struct ColorWheelValue
{
    double balance = 0;  // 0 at the centre, 1 on the rim
    double color = 0;    // degrees; 0 points right, positive angles turn clockwise
};

class ocColorWheel : public wxControl
{
    wxDECLARE_DYNAMIC_CLASS(ocColorWheel);
    wxDECLARE_EVENT_TABLE();

public:
    ocColorWheel() = default;
    ocColorWheel(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = 0);

    bool Create(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0);

    // Each repaints only when the value changes.
    void SetValue(const ColorWheelValue& value);
    void SetBalance(double balance);
    void SetColor(double color);
    double GetBalance() const { return m_balance; }
    double GetColor() const { return m_color; }

    bool HasTransparentBackground() override { return true; }

    // The wheel's picture for a client size: hue by direction, white at the centre, full colour
    // on the rim, the background colour outside.
    static wxImage Paint(int width, int height, const wxColour& background);
    // The marker's centre for a value in a client size.
    static wxPoint MarkerCentre(const ColorWheelValue& value, int width, int height);
    // The value a pointer position stands for; `previousColor` stays the hue at the very centre.
    static ColorWheelValue ValueAt(const wxPoint& point, int width, int height, double previousColor);

    // The cached picture, made on the first paint and again when the size changes.
    const wxImage* CachedImage() const { return m_image.get(); }

protected:
    wxSize DoGetBestSize() const override;
    void OnEraseBackground(wxEraseEvent& event);
    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

private:
    void Track(const wxPoint& point);
    void SendScroll(wxEventType type);

    std::unique_ptr<wxImage> m_image;
    double m_balance = 0;
    double m_color = 0;
    // Held from a press to its release. A press whose release will not come ends as a release:
    // the last tracked value is the one set.
    ocMouseCapture m_capture{this, [this] { SendScroll(wxEVT_SCROLL_THUMBRELEASE); }};
};

class ocColorWheelValidator : public wxValidator
{
    wxDECLARE_DYNAMIC_CLASS(ocColorWheelValidator);

public:
    explicit ocColorWheelValidator(ColorWheelValue* value = nullptr) : m_value(value) {}
    ocColorWheelValidator(const ocColorWheelValidator& other) : wxValidator(), m_value(other.m_value) { Copy(other); }

    wxObject* Clone() const override { return new ocColorWheelValidator(*this); }
    bool Validate(wxWindow*) override { return true; }
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    ColorWheelValue* m_value;
};
