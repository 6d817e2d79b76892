#include "views_fixture.h"

#include "frame/ocFrame.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/ocApp.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/docview.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cmath>

#include <vector>

namespace viewstest
{
ocImage* MakeImage(ocPanoramaDoc* doc, int width, int height, const std::function<Rgb16(int, int)>& pixel)
{
    std::vector<unsigned short> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const Rgb16 s = pixel(x, y);
            std::copy(s.begin(), s.end(), pixels.begin() + (static_cast<size_t>(y) * width + x) * 3);
        }
    ocImage* image = new ocImage(pixels.data(), width, height);
    // The display raster is made while the image still keeps its 16-bit samples, so that an image
    // of a project without them shows the same pixels.
    image->ComputeRaster();
    image->m_Type = "imported";
    image->SetDocument(doc);
    image->SetColor(&doc->m_ColorCorrection);
    doc->AddImageToList(image, &doc->m_ImportedImages);
    return image;
}

ocImage* MakeImage(ocPanoramaDoc* doc, int width, int height, Rgb16 colour)
{
    return MakeImage(doc, width, height, [colour](int, int) { return colour; });
}

void Flush()
{
    for (int i = 0; i < 20; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        if (!wxTheApp->Pending())
            break;
    }
    // Events posted to the frame wait for the application's idle pass.
    wxIdleEvent idle;
    app->OnIdle(idle);
}

bool Pump(const std::function<bool()>& until)
{
    for (int i = 0; i < 2500; ++i)
    {
        wxTheApp->Yield(true);
        if (until())
            return true;
        wxMilliSleep(2);
    }
    return until();
}

void ViewFixture::SetUp()
{
    frame = std::make_unique<octest::MainFrame>();
    (*frame)->SetSize(wxSize(800, 700));
    (*frame)->Show();
    doc = dynamic_cast<ocPanoramaDoc*>(octest::Application().m_docManager->CreateDocument(wxString(), wxDOC_NEW));
    ASSERT_NE(doc, nullptr);
    doc->m_Use45BitPixels = 1;
    (*frame)->SetMode(PanoramaModePanorama, ChoiceKeep);
    window = (*frame)->GetPanoramaWindow();
    ASSERT_NE(window, nullptr);
    (*frame)->Layout();
    ASSERT_TRUE(Pump([this] { return window->IsShownOnScreen() && window->GetClientSize().x > 300; }));
    Flush();
}

void ViewFixture::TearDown()
{
    // Closing asks nothing about a project the test changed.
    if (doc)
        doc->Modify(false);
    frame.reset();
    Flush();
}

void ViewFixture::Show(ocImage* image, double scale)
{
    window->SetScale(scale);
    window->SetCurrentImage(image);
    window->ScrollTo(ocPoint(0, 0));
    window->Refresh();
    window->Update();
    Flush();
}

wxColour WindowPixel(wxWindow* shownWindow, wxPoint client)
{
    // Read from the window itself: the screen's drawable keeps what it first read.
    wxBitmap bitmap(1, 1, 24);
    {
        wxMemoryDC memory(bitmap);
        wxClientDC shown(shownWindow);
        memory.Blit(0, 0, 1, 1, &shown, client.x, client.y);
    }
    const wxImage pixel = bitmap.ConvertToImage();
    return wxColour(pixel.GetRed(0, 0), pixel.GetGreen(0, 0), pixel.GetBlue(0, 0));
}

wxColour ViewFixture::ScreenPixel(wxPoint client)
{
    window->Update();
    Flush();
    // The X server draws in its own time: wait for two reads that agree.
    wxColour last = WindowPixel(window, client), now;
    Pump([&] {
        now = WindowPixel(window, client);
        const bool same = now == last;
        last = now;
        return same;
    });
    return now;
}

ocPoint ViewFixture::ImagePixelAt(wxPoint client)
{
    const ocPoint s = window->GetScroll();
    const double scale = window->GetScale();
    return ocPoint(static_cast<int>(std::floor((client.x + s.x) / scale)),
                   static_cast<int>(std::floor((client.y + s.y) / scale)));
}

wxPoint ViewFixture::ClientOf(ocPoint pixel)
{
    const ocPoint s = window->GetScroll();
    const double scale = window->GetScale();
    return wxPoint(static_cast<int>(std::lround(pixel.x * scale)) - s.x,
                   static_cast<int>(std::lround(pixel.y * scale)) - s.y);
}

void ViewFixture::PointerTo(wxPoint client)
{
    wxUIActionSimulator sim;
    const wxPoint screen = window->ClientToScreen(client);
    sim.MouseMove(screen);
    ASSERT_TRUE(Pump([screen] { return wxGetMousePosition() == screen; }));
    Flush();
}

void ViewFixture::Drag(ocPoint from, ocPoint to, int modifier)
{
    wxUIActionSimulator sim;
    if (modifier)
        sim.KeyDown(modifier);
    PointerTo(ClientOf(from));
    sim.MouseDown();
    ASSERT_TRUE(Pump([this] { return window->m_lButtonDown; }));
    // Through a point on the way, so that the window sees the motion with the button down.
    PointerTo(ClientOf(ocPoint((from.x + to.x) / 2, (from.y + to.y) / 2)));
    PointerTo(ClientOf(to));
    sim.MouseUp();
    ASSERT_TRUE(Pump([this] { return !window->m_lButtonDown; }));
    if (modifier)
        sim.KeyUp(modifier);
    Flush();
}
}  // namespace viewstest
