// The image windows' fixture: the main frame shown on the test display with a new project bound
// to it and a panorama window in its lower pane, images made from known pixels, and reading back
// what the window put on the screen.
#pragma once

#include "support/app/octest_app.h"
#include "startup/ocApplication.h"

#include "views/ocPanoramaWindow.h"

#include <gtest/gtest.h>
#include <wx/colour.h>

#include <array>
#include <functional>
#include <memory>

class ocImage;
class wxWindow;
class ocPanoramaDoc;

namespace viewstest
{
// Three 16-bit samples in the images' order: red, green, blue.
typedef std::array<unsigned short, 3> Rgb16;

// An imported image of the document made from a pixel function.
ocImage* MakeImage(ocPanoramaDoc* doc, int width, int height, const std::function<Rgb16(int, int)>& pixel);
// The same in one colour.
ocImage* MakeImage(ocPanoramaDoc* doc, int width, int height, Rgb16 colour);

// The colour a window shows at a point of its client area, as drawn so far.
wxColour WindowPixel(wxWindow* window, wxPoint client);

// Lets the toolkit handle pending events (paints, posted events) until nothing is left.
void Flush();
// Handles events until `until` holds (the X server answers in its own time); false when it never
// did.
bool Pump(const std::function<bool()>& until);

class ViewFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the image in the window and paints.
    void Show(ocImage* image, double scale = 1.0);
    // The colour on screen at a point of the window's client area.
    wxColour ScreenPixel(wxPoint client);
    // The image pixel under a point of the client area, and the client point of an image pixel.
    ocPoint ImagePixelAt(wxPoint client);
    wxPoint ClientOf(ocPoint pixel);
    // Moves the real pointer to a point of the client area and waits until the server has it.
    void PointerTo(wxPoint client);
    // Presses the real pointer on one image pixel, moves it through the way there and releases it
    // on another, with `modifier` (a key code, or 0) held; a click when the two are one.
    void Drag(ocPoint from, ocPoint to, int modifier = 0);

    std::unique_ptr<octest::MainFrame> frame;
    ocPanoramaDoc* doc = nullptr;
    ocPanoramaWindow* window = nullptr;
};
}  // namespace viewstest
