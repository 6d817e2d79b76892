/*
 * Keeps a seam between two images as two lines, one left and one right column for each panorama
 * row, and lets the user bend them. The line arrays are indexed from m_Position.y and their length
 * goes with m_Size.height, while the left position and the width are derived from the columns by
 * CalculatePositionAndSize. HitTest chooses between touching, a handle and a line and notes the
 * side; the press saves both lines, moves work out new ones with the help of the saved ones, and
 * the release marks a change. Rows come from the images' spans, from a project file or from
 * another seam.
 */
#include "decorations/ocSeam.h"

#include "align/ocAlignableImage.h"
#include "decorations/ocMask.h"
#include "decorations/ocWindow.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "document/ocProjectFile.h"
#include "document/ocSettingRanges.h"
#include "image/ocImage.h"
#include "image/ocImageInfo.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

wxIMPLEMENT_DYNAMIC_CLASS(ocSeam, ocDecoration);

namespace
{
// Files up to this version keep no rows (every row spans the rectangle) and no middle rows.
constexpr int kLastVersionWithoutRows = 50;
// Files up to this version keep no changed flags.
constexpr int kLastVersionWithoutChangedFlags = 56;

// The handles are filled circles in a 7 x 7 box around their window point.
constexpr int kHandleBefore = 3;
constexpr int kHandleAfter = 4;

// A product of two pixel distances, divided with truncation toward zero; wide enough for any
// panorama.
int ScaledShift(int a, int b, int divisor)
{
    // A shift of -5 for a row 3 wide against a divisor of 10 is -15 / 10, which gives -1.
    return static_cast<int>(static_cast<int64_t>(a) * b / divisor);
}

// The seam names only images of the document: the document's list of images owns every image a
// seam's record carries in full.
ocImage* Named(ocProjectFile& file, ocImage* image)
{
    // An image that is not in the document's list is written as null, as is every image when the
    // file has no document.
    return image && file.m_Document && file.m_Document->m_AllImages.Find(image) ? image : nullptr;
}
} // namespace

ocSeam::ocSeam()
{
    TakeSeamDefaults();
}

// The saved lines get the right length but hold zeros; the next press on a handle or line copies
// the real columns in.
ocSeam::ocSeam(const ocSeam& o)
    : ocDecoration(o),
      m_LeftImage(o.m_LeftImage),
      m_PrimaryImage(o.m_PrimaryImage),
      m_RightImage(o.m_RightImage),
      m_Panorama(o.m_Panorama),
      m_LeftX(o.m_LeftX),
      m_RightX(o.m_RightX),
      m_SavedLeftX(o.m_LeftX.size()),
      m_SavedRightX(o.m_RightX.size()),
      m_Painted(o.m_Painted),
      m_LeftMiddleRow(o.m_LeftMiddleRow),
      m_RightMiddleRow(o.m_RightMiddleRow),
      m_ChangedLeft(o.m_ChangedLeft),
      m_ChangedMiddle(o.m_ChangedMiddle),
      m_ChangedRight(o.m_ChangedRight)
{
    m_FirstList.DeleteContents(true);
    m_SecondList.DeleteContents(true);
}

ocSeam::ocSeam(ocPoint point, ocSize size, ocPanoramaImage* panorama, ocAlignableImage* left,
               ocAlignableImage* right)
    : ocDecoration(point, size)
{
    // Built seams are shown and editable from the start: the user edits them on the panorama.
    TakeSeamDefaults();
    m_LeftImage = left;
    m_RightImage = right;
    m_Panorama = panorama;
    // The overlap is measured from the image that is aligned to the other.
    const ocRect overlap = right->m_Reference == left ? panorama->GetOverlap(left, right)
                                                      : panorama->GetOverlap(right, left);
    auto spanOf = [panorama](ocAlignableImage* image) {
        // The position turns panorama coordinates into image ones and back: for an image at y 100,
        // panorama row 130 reads image row 30, and the columns found get p.x added.
        const ocPoint p = panorama->GetPosition(image);
        return [image, p](int row, int& start, int& end) {
            start = p.x + image->GetLeftX(row - p.y);
            end = p.x + image->GetRightX(row - p.y);
        };
    };
    BuildRows(point, size, overlap, spanOf(left), spanOf(right));
}

void ocSeam::TakeSeamDefaults()
{
    m_Immortal = true;
    // HitTest answers null and the drawing leaves out the handles when this is off.
    m_Movable = true;
    // From here on each list deletes the objects it holds, so one object must not be put into
    // both.
    m_FirstList.DeleteContents(true);
    m_SecondList.DeleteContents(true);
}

ocSeam::~ocSeam()
{
    // The images and the panorama are not deleted with the seam.
    m_LeftImage = m_PrimaryImage = m_RightImage = nullptr;
    m_Panorama = nullptr;
}

ocDecoration* ocSeam::Clone() const
{
    return new ocSeam(*this);
}

// ---------------------------------------------------------------------------------------------------
// Building

void ocSeam::BuildRows(ocPoint point, ocSize size, const ocRect& o, const SpanFunction& leftSpan,
                       const SpanFunction& rightSpan)
{
    // Trims the rows without shared columns from the top and the bottom, then stores for each
    // remaining row the columns both images cover, held inside the overlap and the given
    // rectangle.
    const int x0 = point.x, x1 = point.x + size.width;
    const int y0 = point.y, y1 = point.y + size.height;
    struct Spans
    {
        int leftStart, leftEnd, rightStart, rightEnd;
    };
    auto spans = [&](int r) {
        Spans s;
        leftSpan(r, s.leftStart, s.leftEnd);
        rightSpan(r, s.rightStart, s.rightEnd);
        return s;
    };
    auto shared = [&](int r) {
        const Spans s = spans(r);
        // The left image has to reach past the start of the right one; ends are exclusive, so
        // images that just touch share nothing.
        return s.rightStart < s.leftEnd;
    };
    int first = y0;
    // Trimming stops at the first shared row from either end, so rows without shared columns may
    // remain in the middle.
    while (first < y1 && !shared(first))
        first++;
    int end = y1 - 1;
    while (end >= y0 && !shared(end))
        end--;
    // The end becomes exclusive. When no row is shared, first has reached y1 and end becomes y0,
    // which gives 0 rows.
    end = end >= y0 ? end + 1 : y0;
    const int rows = std::max(0, end - first);
    ResizeRows(rows);
    for (int i = 0; i < rows; i++)
    {
        const Spans s = spans(first + i);
        // Spans 0..100 and 80..200 with overlap 80..100 give left 80, and a rectangle starting at
        // 85 raises it to 85. The upper limits stop one column early to leave room for the right
        // line.
        int left = std::max(s.rightStart, s.leftStart);
        left = left < o.left ? o.left : (left >= o.right ? o.right - 1 : left);
        left = left < x0 ? x0 : (left >= x1 ? x1 - 1 : left);
        // A middle row where the left image ends at 70 and the right one starts at 80, with
        // overlap 80..100, would cross; the limits turn it into 80 and 81.
        int right = std::min(s.leftEnd, s.rightEnd);
        right = right > o.right ? o.right : (right <= o.left ? o.left + 1 : right);
        right = right > x1 ? x1 : (right <= x0 ? x0 + 1 : right);
        m_LeftX[i] = left;
        m_RightX[i] = right;
    }
    if (rows == 0)
    {
        // CalculatePositionAndSize leaves the bounds alone when there are no rows, so the empty
        // seam is placed here.
        m_Position = ocPoint(x0, y0);
        m_Size = ocSize(0, 0);
    }
    else
    {
        m_Position.y = first;
        // The height must be set before the call below, which resizes the rows to it.
        m_Size.height = rows;
        CalculatePositionAndSize();
    }
    // Middle rows are indices counted from the seam's top, not panorama rows.
    m_LeftMiddleRow = m_RightMiddleRow = rows / 2;
    m_ChangedLeft = m_ChangedMiddle = m_ChangedRight = false;
}

// ---------------------------------------------------------------------------------------------------
// Rows

void ocSeam::ResizeRows(int rows)
{
    // The four arrays change length together, so one index fits them all. Added entries are 0
    // until the caller fills them.
    m_LeftX.resize(rows);
    m_RightX.resize(rows);
    m_SavedLeftX.resize(rows);
    m_SavedRightX.resize(rows);
}

int ocSeam::RowIndex(int row) const
{
    // Rows outside the seam answer the nearest one: with the top at 100 and 50 rows, row 90 gives
    // 0 and row 170 gives 49. There must be at least one row, as the upper limit would otherwise
    // be -1.
    return std::clamp(row - m_Position.y, 0, Rows() - 1);
}

int ocSeam::GetLeftX(int row)
{
    return Rows() ? m_LeftX[RowIndex(row)] : m_Position.x;
}

int ocSeam::GetRightX(int row)
{
    return Rows() ? m_RightX[RowIndex(row)] : m_Position.x;
}

void ocSeam::SetLeftX(int x, int row)
{
    if (!Rows() || m_LeftX[RowIndex(row)] == x)
        return;
    // The old bounds are repainted first, because the new column may shrink them.
    Invalidate();
    m_LeftX[RowIndex(row)] = x;
    CalculatePositionAndSize();
    Invalidate();
}

void ocSeam::SetRightX(int x, int row)
{
    if (!Rows() || m_RightX[RowIndex(row)] == x)
        return;
    Invalidate();
    m_RightX[RowIndex(row)] = x;
    CalculatePositionAndSize();
    Invalidate();
}

void ocSeam::CalculatePositionAndSize()
{
    // Without rows or height the bounds stay as they were set.
    if (m_Size.height < 1 || Rows() < 1)
        return;
    ResizeRows(m_Size.height);
    const auto [minLeft, maxLeft] = std::minmax_element(m_LeftX.begin(), m_LeftX.end());
    const auto [minRight, maxRight] = std::minmax_element(m_RightX.begin(), m_RightX.end());
    // Both lines count on both sides: left columns 80 to 85 and right columns 95 to 110 give
    // position 80 and width 30.
    const int low = std::min(*minLeft, *minRight);
    m_Position.x = low;
    m_Size.width = std::max(*maxLeft, *maxRight) - low;
}

bool ocSeam::Touched()
{
    // The touch state lives in the window's cursor and not in the seam, so it ends as soon as the
    // cursor changes.
    return WindowCursorIs(ocWindow::crsTouch);
}

// ---------------------------------------------------------------------------------------------------
// Geometry

void ocSeam::SetPosition(int x, int y)
{
    SetPosition(ocPoint(x, y));
}

void ocSeam::SetPosition(ocPoint p)
{
    Invalidate();
    // Just the columns need shifting; the rows are stored relative to m_Position.y and follow it
    // by themselves.
    const int shift = p.x - m_Position.x;
    for (int i = 0; i < Rows(); i++)
    {
        m_LeftX[i] += shift;
        m_RightX[i] += shift;
    }
    m_Position = p;
    Invalidate();
}

void ocSeam::SetSize(int width, int height)
{
    SetSize(ocSize(width, height));
}

void ocSeam::SetSize(ocSize size)
{
    Invalidate();
    const int old = Rows();
    // The width asked for is ignored, since it follows from the lines. A taller seam repeats its
    // last row's columns, or 0 if it had no rows, and a shorter one loses rows at the bottom.
    const int rows = std::max(0, size.height);
    const int left = old ? m_LeftX[old - 1] : 0;
    const int right = old ? m_RightX[old - 1] : 0;
    ResizeRows(rows);
    for (int i = old; i < rows; i++)
    {
        m_LeftX[i] = left;
        m_RightX[i] = right;
    }
    m_Size.height = rows;
    Invalidate();
}

void ocSeam::SetBounds(int x1, int y1, int x2, int y2)
{
    // The position goes first and carries the lines along; of the size, SetSize then takes just
    // the height.
    SetPosition(x1, y1);
    SetSize(x2 - x1, y2 - y1);
}

void ocSeam::SetBounds(ocPoint position, ocSize size)
{
    SetPosition(position);
    SetSize(size);
}

void ocSeam::SetBounds(ocRect r)
{
    SetPosition(ocPoint(r.left, r.top));
    SetSize(ocSize(r.right - r.left, r.bottom - r.top));
}

ocRect ocSeam::GetBounds()
{
    // Widens the bounds by the handles, which keep their size in window pixels. At scale 0.5 the
    // margin before is floor(6) + 1 = 7, and 8 + 1 = 9 are added after the size.
    const double s = m_Window ? Scale() : 1.0;
    const int before = static_cast<int>(std::floor(3.0 / s)) + 1;
    return ocRect(m_Position.x - before, m_Position.x + static_cast<int>(std::ceil(m_Size.width + 4.0 / s)) + 1,
                  m_Position.y - before, m_Position.y + static_cast<int>(std::ceil(m_Size.height + 4.0 / s)) + 1);
}

void ocSeam::Invalidate()
{
    ocDecoration::Invalidate();
}

// ---------------------------------------------------------------------------------------------------
// Hit test

const wxCursor* ocSeam::Grab(bool leftSide, const wxCursor* dragCursor)
{
    // While the window is in the touch state a line or handle does not start a drag, and the side
    // noted earlier stays.
    if (WindowCursorIs(ocWindow::crsTouch))
        return ocWindow::crsTouch;
    m_DragSide = leftSide;
    return dragCursor;
}

const wxCursor* ocSeam::HitTest(ocPoint pt)
{
    const int rows = Rows();
    // The tests below index the first and the last row, so a seam without rows has to leave here.
    if (!StoredVisibleAndEnabled() || !m_Movable || rows == 0)
        return nullptr;
    const double px = pt.x + 0.5, py = pt.y + 0.5;
    const double t = Tolerance();
    const double y = m_Position.y;
    auto near = [t](double a, double b) { return std::fabs(a - b) <= t; };
    // The touch handles sit halfway between the lines, on the first row and one row below the
    // last, just where they are drawn.
    if ((near(py, y + 0.5) && near(px, (m_LeftX[0] + m_RightX[0]) / 2.0)) ||
        (near(py, y + rows + 0.5) && near(px, (m_LeftX[rows - 1] + m_RightX[rows - 1]) / 2.0)))
        return ocWindow::crsTouch;
    // The middle handles lie on the lines, so they must be tested before the lines or a line would
    // be grabbed instead.
    if (near(py, y + m_LeftMiddleRow + 0.5) && near(px, m_LeftX[m_LeftMiddleRow]))
        return Grab(true, ocWindow::crsSizeWE);
    if (near(py, y + m_RightMiddleRow + 0.5) && near(px, m_RightX[m_RightMiddleRow]))
        return Grab(false, ocWindow::crsSizeWE);
    return HitLines(px, py, t);
}

const wxCursor* ocSeam::HitLines(double px, double py, double t)
{
    const int rows = Rows();
    const double y = m_Position.y;
    // As py is the pixel's centre, this is the pointer's own row: pt.y 130 with the top at 100
    // gives 30.
    const int k = ocMask::Rint(py - y - 0.5);
    // Rows whose lines meet or cross are not hit; DragLine leaves such rows unchanged too.
    if (k < 0 || k >= rows || m_LeftX[k] >= m_RightX[k])
        return nullptr;
    const double dL = std::fabs(px - m_LeftX[k]);
    const double dR = std::fabs(px - m_RightX[k]);
    // The nearer line wins and a tie goes to the left: lines at 100 and 105 are both 2.5 away from
    // 102.5.
    if (dL < t && dR >= dL)
        return Grab(true, ocWindow::crsSeam);
    if (dR < t)
        return Grab(false, ocWindow::crsSeam);
    // Where a line jumps sideways between two rows, the pointer can be on the drawn stroke yet far
    // from the column of its own row. So the rows within the tolerance are searched for such a
    // jump.
    const int lo = std::max(0, ocMask::Rint(py - y - 0.5 - t));
    const int hi = std::min(ocMask::Rint(py - y - 0.5 + t), rows - 1);
    if (lo >= hi)
        return nullptr;
    auto crosses = [&](const std::vector<int>& line) {
        // True when px lies between two successive columns: with 100 and 140, px 120.5 passes, but
        // with 100 and 100 it does not. Since hi is at most the last row, j + 1 stays inside.
        for (int j = lo; j < hi; j++)
            if ((px <= line[j]) != (line[j + 1] > px))
                return true;
        return false;
    };
    if (crosses(m_LeftX))
        return Grab(true, ocWindow::crsSeam);
    if (crosses(m_RightX))
        return Grab(false, ocWindow::crsSeam);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Mouse

void ocSeam::OnLButtonDown(wxMouseEvent& event, ocPoint pt)
{
    // A press in the touch state goes to the base class and saves no lines; the other presses are
    // handled here alone.
    if (WindowCursorIs(ocWindow::crsTouch))
    {
        ocDecoration::OnLButtonDown(event, pt);
        return;
    }
    if (!StoredVisibleAndEnabled())
        return;
    m_DragStart = pt;
    // Both lines are saved, because a drag of one may push the other and the release compares
    // both.
    m_SavedLeftX = m_LeftX;
    m_SavedRightX = m_RightX;
}

void ocSeam::OnMouseMove(wxMouseEvent&, ocPoint pt)
{
    if (!m_Window || Rows() == 0)
        return;
    // The window's cursor tells the kind of drag; under the touch cursor moving has no effect.
    if (WindowCursorIs(ocWindow::crsSizeWE))
        DragHandle(pt);
    else if (WindowCursorIs(ocWindow::crsSeam))
        DragLine(pt);
}

// The handle's line stretches about the other line, each row in proportion to its width at the
// press; the displacement is measured from the press.
void ocSeam::DragHandle(ocPoint pt)
{
    // The handle slides along its line to the pointer's row, held inside the seam.
    const int k = RowIndex(pt.y);
    const int shift = pt.x - m_DragStart.x;
    Invalidate();
    if (!m_DragSide)
    {
        m_RightMiddleRow = k;
        // The width in the pointer's row sets the scale. If it is 0 or less there is nothing to
        // divide by, and just the handle moves.
        const int width = m_SavedRightX[k] - m_LeftX[k];
        if (width > 0)
            for (int i = 0; i < Rows(); i++)
            {
                // With a shift of 10 and a width of 20 in the pointer's row, a row 40 wide moves
                // by 20, and the pointer's row by exactly 10. Starting from the saved columns
                // keeps rounding from adding up over many moves.
                m_RightX[i] = m_SavedRightX[i] + ScaledShift(shift, m_SavedRightX[i] - m_LeftX[i], width);
                // The right line stays at least one pixel to the right of the left one.
                if (m_RightX[i] <= m_LeftX[i])
                    m_RightX[i] = m_LeftX[i] + 1;
            }
    }
    else
    {
        m_LeftMiddleRow = k;
        const int width = m_RightX[k] - m_SavedLeftX[k];
        if (width > 0)
            for (int i = 0; i < Rows(); i++)
            {
                // The mirror case: each row's width runs from its saved left column to the right
                // line, which stays put.
                m_LeftX[i] = m_SavedLeftX[i] + ScaledShift(m_RightX[i] - m_SavedLeftX[i], shift, width);
                if (m_LeftX[i] >= m_RightX[i])
                    m_LeftX[i] = m_RightX[i] - 1;
            }
    }
    CalculatePositionAndSize();
    Invalidate();
}

// The line follows the pointer's path row by row, pushing the other line one pixel ahead of it;
// the other line springs back to where it was at the press once the dragged line leaves again.
void ocSeam::DragLine(ocPoint pt)
{
    Invalidate();
    const ocPoint from = m_DragStart;
    const int dy = pt.y - from.y;
    const int step = dy < 0 ? -1 : 1;
    // Half of dy, with the same sign, makes the division round to the nearest column instead of
    // cutting off.
    const int rounding = dy / 2;
    // Each row between the last and the current mouse point is set, so a fast mouse leaves no
    // gaps. The step heads for pt.y, where the loop ends; a level move handles one row.
    for (int r = from.y;; r += step)
    {
        // From (100, 10) to (110, 14), row 11 gives 100 + (10 + 2) / 4 = 103 and row 13 gives 108.
        // A level move takes the pointer's column directly and avoids dividing by 0.
        const int x = dy == 0 ? pt.x : from.x + ((r - from.y) * (pt.x - from.x) + rounding) / dy;
        // Path rows above or below the seam all land on its first or last row, where the latest
        // one counts.
        const int i = RowIndex(r);
        if (m_LeftX[i] < m_RightX[i])
        {
            if (m_DragSide)
            {
                m_LeftX[i] = x;
                // With the right line saved at 120, dragging the left one to 110 leaves 120, and
                // dragging it to 125 pushes the right one to 126.
                m_RightX[i] = x < m_SavedRightX[i] ? m_SavedRightX[i] : x + 1;
            }
            else
            {
                m_RightX[i] = x;
                m_LeftX[i] = x > m_SavedLeftX[i] ? m_SavedLeftX[i] : x - 1;
            }
        }
        if (r == pt.y)
            break;
    }
    CalculatePositionAndSize();
    Invalidate();
    // The next piece of the path starts here, unlike in DragHandle, which measures from the press;
    // the saved lines still date from the press.
    m_DragStart = pt;
}

bool ocSeam::LinesMovedSincePress() const
{
    // Compares the columns themselves, so lines dragged away and back again count as not moved.
    return m_LeftX != m_SavedLeftX || m_RightX != m_SavedRightX;
}

void ocSeam::OnLButtonUp(wxMouseEvent& event, ocPoint pt)
{
    if (m_Window)
    {
        // A touch marks the seam changed even though no line moved.
        if (WindowCursorIs(ocWindow::crsTouch))
            SetChanged(true);
        else if (WindowCursorIs(ocWindow::crsSizeWE) || WindowCursorIs(ocWindow::crsSeam))
        {
            if (LinesMovedSincePress())
                SetChanged(true);
            if (m_Changed)
            {
                Invalidate();
                CalculatePositionAndSize();
                Invalidate();
            }
        }
    }
    // The base class comes last, so the changed mark is already set when it handles the release.
    ocDecoration::OnLButtonUp(event, pt);
}

// The window enters the touch state, so that the release ending the double-click reports a
// touched seam.
void ocSeam::OnLButtonDblClk(wxMouseEvent& event, ocPoint pt)
{
    ocDecoration::OnLButtonDblClk(event, pt);
    if (m_Movable && m_Window)
        m_Window->SetCursor(ocWindow::crsTouch, L"ocSeam::OnLButtonDblClk");
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void ocSeam::DrawAtWithScale(wxDC* dc, const wxRegion&, int dx, int dy, double s)
{
    const int rows = Rows();
    if (!m_Visible || !m_Window || rows == 0)
        return;
    const wxColour colour = StateBrush()->GetColour();
    dc->SetPen(*wxThePenList->FindOrCreatePen(colour, 1, AnyChanged() ? wxPENSTYLE_DOT : wxPENSTYLE_SOLID));
    dc->SetBrush(*wxTheBrushList->FindOrCreateBrush(colour, wxBRUSHSTYLE_SOLID));
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const int y = m_Position.y;
    auto at = [&](double column, int row) {
        // Points sit at the middle of a row's height, matching the 0.5 in the hit test.
        return wxPoint(ocMask::Rint(column * s) + dx, ocMask::Rint((row + 0.5) * s) + dy);
    };
    std::vector<wxPoint> line;
    line.reserve(rows + 1);
    // Starting at the right line's first point draws the top edge along with the left line. The
    // second stroke does the same at the bottom, which closes the outline and gives each stroke
    // two points even for a single row.
    line.push_back(at(m_RightX[0], y));
    for (int i = 0; i < rows; i++)
        line.push_back(at(m_LeftX[i], y + i));
    dc->DrawLines(static_cast<int>(line.size()), line.data());
    line.clear();
    line.push_back(at(m_LeftX[rows - 1], y + rows - 1));
    for (int i = rows - 1; i >= 0; i--)
        line.push_back(at(m_RightX[i], y + i));
    dc->DrawLines(static_cast<int>(line.size()), line.data());
    if (!m_Movable)
        return;
    // The order is top and bottom touch handles, then the left and right middle handles; the
    // bottom one is drawn one row below the last.
    const wxPoint handles[] = {
        at((m_LeftX[0] + m_RightX[0]) / 2.0, y),
        at((m_LeftX[rows - 1] + m_RightX[rows - 1]) / 2.0, y + rows),
        at(m_LeftX[m_LeftMiddleRow], y + m_LeftMiddleRow),
        at(m_RightX[m_RightMiddleRow], y + m_RightMiddleRow),
    };
    for (const wxPoint& h : handles)
        DrawEllipse(dc, h.x - kHandleBefore, h.y - kHandleBefore, h.x + kHandleAfter, h.y + kHandleAfter);
}

// ---------------------------------------------------------------------------------------------------
// Project record

void ocSeam::Serialize(ocProjectFile& file)
{
    // Must come first, since the rows below depend on the position and size in this record.
    ocDecoration::Serialize(file);
    if (file.IsLoading())
    {
        ReadNamingImages(file, [&] { ReadFields(file); },
                         [&] { m_LeftImage = m_PrimaryImage = m_RightImage = nullptr; });
        return;
    }
    // The order written here has to match the one ReadFields reads, including the null reference
    // in the panorama's place.
    file << m_FirstList << m_SecondList;
    file.WriteObject(Named(file, m_LeftImage));
    // No panorama image of the document exists to be named yet.
    file.WriteObjectReference(nullptr);
    file.WriteObject(Named(file, m_PrimaryImage));
    file.WriteObject(Named(file, m_RightImage));
    SerializeRows(file);
    SerializeChangedFlags(file);
}

void ocSeam::ReadFields(ocProjectFile& file)
{
    file >> m_FirstList >> m_SecondList;
    file >> m_LeftImage;
    // The panorama image hands itself to its seams; its reference only has to be read past.
    ocImage* panorama = nullptr;
    file >> panorama;
    file >> m_PrimaryImage >> m_RightImage;
    // Seams from files without rows become movable whatever their record said.
    if (file.m_Version <= kLastVersionWithoutRows)
        m_Movable = true;
    SerializeRows(file);
    // For older files the changed flags keep the values they had before the load.
    if (file.m_Version > kLastVersionWithoutChangedFlags)
        SerializeChangedFlags(file);
}

void ocSeam::SerializeChangedFlags(ocProjectFile& file)
{
    SerializeFlag(file, m_ChangedLeft);
    SerializeFlag(file, m_ChangedMiddle);
    SerializeFlag(file, m_ChangedRight);
}

// The row count comes from the decoration record; it is checked against the largest image side
// and the bytes left before it sizes the rows, and the middle rows read are kept inside the rows.
void ocSeam::SerializeRows(ocProjectFile& file)
{
    const bool withRows = file.IsStoring() || file.m_Version > kLastVersionWithoutRows;
    if (file.IsLoading())
    {
        const long long rows = m_Size.height;
        const long long left = file.m_Length - file.Tell();
        // Each row takes two four-byte columns, so 4000 rows need 32000 bytes; a larger count than
        // the rest of the file can hold is refused before memory is taken for it.
        if (rows < 0 || rows > ocImageLimits::kMaxSide || (withRows && rows > left / 8))
            file.Throw();
        ResizeRows(static_cast<int>(rows));
    }
    if (!withRows)
    {
        // Old files give each row the rectangle's full width, which makes both lines straight.
        for (int i = 0; i < Rows(); i++)
        {
            m_LeftX[i] = m_Position.x;
            m_RightX[i] = m_Position.x + m_Size.width;
        }
        m_LeftMiddleRow = m_RightMiddleRow = Rows() / 2;
        return;
    }
    for (int i = 0; i < Rows(); i++)
    {
        if (file.IsStoring())
            file << m_LeftX[i] << m_RightX[i];
        else
        {
            file >> m_LeftX[i] >> m_RightX[i];
            ocSettingRange::kDecorationPlace.Keep(m_LeftX[i]);
            ocSettingRange::kDecorationPlace.Keep(m_RightX[i]);
        }
    }
    if (file.IsStoring())
    {
        file << m_LeftMiddleRow << m_RightMiddleRow;
        return;
    }
    // The left position and width from the record are replaced by those the loaded columns give.
    CalculatePositionAndSize();
    file >> m_LeftMiddleRow >> m_RightMiddleRow;
    // With no rows the inner maximum keeps the upper limit at 0 instead of -1, so the index
    // becomes 0.
    m_LeftMiddleRow = std::clamp(m_LeftMiddleRow, 0, std::max(0, Rows() - 1));
    m_RightMiddleRow = std::clamp(m_RightMiddleRow, 0, std::max(0, Rows() - 1));
}
