// The pictures of the page setup dialog's layouts: sheets of paper in the chosen orientation, and
// the image spread over them as the fit mode spreads it.
#include "options/ocPageLayout.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/pen.h>

#include <algorithm>

namespace
{
struct PictureSize
{
    int width;
    int height;
};

// The picture's size for each fit mode, portrait and landscape.
const PictureSize kSizes[4][2] = {
    {{26, 31}, {31, 31}},    // fit page
    {{123, 123}, {123, 123}},  // full size
    {{123, 31}, {123, 31}},  // fit height
    {{31, 123}, {31, 123}},  // fit width
};

const wxColour kImageColour(96, 144, 208);
}  // namespace

wxBitmap ocPageLayout::LayoutPicture(int fitMode, bool landscape)
{
    if (fitMode < 1 || fitMode > 3)
        fitMode = 0;
    const PictureSize size = kSizes[fitMode][landscape ? 1 : 0];
    // One sheet fills the short side of the strip pictures; the others tile it.
    const int sheetWidth = landscape ? 29 : 22;
    const int sheetHeight = landscape ? 22 : 29;
    const int across = std::max(1, (size.width - 1) / (sheetWidth + 1));
    const int down = std::max(1, (size.height - 1) / (sheetHeight + 1));
    const int gridWidth = across * (sheetWidth + 1) - 1;
    const int gridHeight = down * (sheetHeight + 1) - 1;
    const int x0 = (size.width - gridWidth) / 2;
    const int y0 = (size.height - gridHeight) / 2;

    wxBitmap picture(size.width, size.height, 24);
    wxMemoryDC dc(picture);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxGREY_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    for (int row = 0; row < down; ++row)
        for (int column = 0; column < across; ++column)
            dc.DrawRectangle(x0 + column * (sheetWidth + 1), y0 + row * (sheetHeight + 1), sheetWidth, sheetHeight);

    // A wide image: within one sheet, along a row of sheets at their height, down a column of
    // sheets at their width, or at its own size over the middle of the grid.
    wxRect image;
    switch (fitMode)
    {
    case 1:
        image = wxRect(x0 + 6, y0 + gridHeight / 3, gridWidth - 12, gridHeight / 3);
        break;
    case 2:
        image = wxRect(x0 + 2, y0 + 2, gridWidth - 4, sheetHeight - 4);
        break;
    case 3:
        image = wxRect(x0 + 2, y0 + 2, sheetWidth - 4, gridHeight - 4);
        break;
    default:
        image = wxRect(x0 + 2, y0 + sheetHeight / 3, sheetWidth - 4, sheetHeight / 3);
        break;
    }
    dc.SetPen(wxPen(kImageColour));
    dc.SetBrush(wxBrush(kImageColour));
    dc.DrawRectangle(image);
    dc.SelectObject(wxNullBitmap);
    return picture;
}
