// Where a tool dialog goes so that it leaves the image of the main panorama window visible: it
// slides sideways until it covers at most half of the visible image, and the better of the two
// directions wins.
#include "startup/ocApplication.h"

#include "decorations/ocWindow.h"
#include "image/ocImage.h"

#include <wx/docview.h>

#include <cstdlib>

namespace
{
int64_t Area(const ocRect& r)
{
    return int64_t(r.right - r.left) * int64_t(r.bottom - r.top);
}

int64_t Common(const ocRect& a, const ocRect& b)
{
    ocRect c;
    c.IntersectRect(a, b);
    return Area(c);
}

ocRect Shifted(const ocRect& r, int dx)
{
    return ocRect(r.left + dx, r.right + dx, r.top, r.bottom);
}

// -1 is the toolkit's "default position", so a corner there is nudged onto 0.
wxPoint Corner(const ocRect& r)
{
    return wxPoint(r.left == -1 ? 0 : r.left, r.top == -1 ? 0 : r.top);
}
}  // namespace

ocRect ocApplication::VisibleImageRect(const ocRect& client, ocPoint scroll, double scale, int width, int height)
{
    const ocRect image(-scroll.x, int32_t(width * scale - scroll.x), -scroll.y, int32_t(height * scale - scroll.y));
    ocRect visible;
    visible.IntersectRect(client, image);
    return visible;
}

ocRect ocApplication::GetPanoramaRect()
{
    ocWindow* window = dynamic_cast<ocWindow*>(GetPanoramaWindow());
    ocImage* image = window ? window->GetCurrentImage() : nullptr;
    if (!GetFrame() || !image)
        return ocRect();
    const wxRect c = window->GetClientRect();
    return VisibleImageRect(ocRect(c.x, c.x + c.width, c.y, c.y + c.height), window->GetScroll(), window->GetScale(),
                            image->m_Width, image->m_Height);
}

wxPoint ocApplication::PlaceBeside(const ocRect& dialog, const ocRect& image, const ocRect& screen)
{
    const int64_t d = Area(dialog);
    const int64_t p = Area(image);
    const int64_t covered = Common(dialog, image);
    if (2 * covered <= p && p - covered >= d)
        return wxPoint(dialog.left, dialog.top);

    // Too much of the image hidden while most of the dialog is on the display, or any of it
    // hidden while the whole dialog is on it: keep sliding.
    auto slide = [&](int step) {
        ocRect r = dialog;
        for (;;)
        {
            const int64_t ov = Common(r, image);
            const int64_t on = Common(r, screen);
            if (!((2 * ov > p && 2 * on > d) || (ov > 0 && on == d)))
                return r;
            r = Shifted(r, step);
        }
    };
    const ocRect x = slide(1);
    const ocRect y = slide(-1);

    const bool xOnScreen = Common(x, screen) == Area(x);
    const bool yOnScreen = Common(y, screen) == Area(y);
    if (xOnScreen != yOnScreen)
        return Corner(xOnScreen ? x : y);
    const int64_t ovX = Common(x, image);
    const int64_t ovY = Common(y, image);
    if (3 * ovX < 2 * ovY)
        return Corner(x);
    if (3 * ovY < 2 * ovX)
        return Corner(y);
    return Corner(std::abs(y.left - dialog.left) < std::abs(x.left - dialog.left) ? y : x);
}

wxPoint ocApplication::UncoverImage(ocRect dialog)
{
    wxWindow* window = GetPanoramaWindow();
    if (!window)
        return wxPoint(dialog.left, dialog.top);
    const wxRect frame = m_mainFrame ? m_mainFrame->GetScreenRect() : wxRect();
    const ocRect screen = GetScreenRect(ocRect(frame.x, frame.x + frame.width, frame.y, frame.y + frame.height));
    ocRect image = GetPanoramaRect();
    const wxPoint offset = window->ClientToScreen(wxPoint(0, 0));
    image = ocRect(image.left + offset.x, image.right + offset.x, image.top + offset.y, image.bottom + offset.y);
    return PlaceBeside(dialog, image, screen);
}
