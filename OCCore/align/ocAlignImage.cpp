/*
 * Keeps the state behind the pair view: which two sources are shown, at what offset, and how mouse
 * and keys change that. OnMouseMove picks the cursor from the task, OnLButtonDown acts only under
 * that cursor, and drags and arrow keys of the alignment task end in SetOffset, which stores the
 * offset in the right image and invalidates the columns touched. A changed fine-tune rectangle
 * goes through OnDecorationChanged, which clips it to the overlap before MeasureVector correlates
 * the images. A change of pair swaps out the image that drops out and invalidates what was
 * composed.
 */
#include "align/ocAlignImage.h"

#include "align/ocAlignRect.h"
#include "align/ocAlignableFullFilterImage.h"
#include "decorations/ocArrowKeys.h"
#include "decorations/ocWindow.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Memory.h"
#include "stages/ocColorCorrection.h"

#include <algorithm>
#include <cstring>

wxIMPLEMENT_DYNAMIC_CLASS(ocAlignImage, ocImage);

namespace
{
// The levels of the resolution pyramids that measure one rectangle; only the finest is filled
// here, the search makes and leaves the coarser ones.
constexpr int kPyramidLevels = 20;

// Owns the pixel buffers of all its levels, including those the search adds, and frees them when
// the measurement goes out of scope.
struct RectPyramid
{
    RectPyramid(int w, int h)
    {
        // The zeroed records give the search its end mark, and leave null pointers in the levels
        // that it never fills.
        std::memset(levels, 0, sizeof levels);
        // Six bytes a pixel are three unsigned shorts.
        levels[0].pixels = static_cast<unsigned short*>(Cor_Malloc(ocImage::BufferBytes(w, h, 6)));
    }
    ~RectPyramid()
    {
        for (ResolutionPyramid& level : levels)
            Cor_Free(level.pixels);
    }
    // A copy would free the same buffers a second time.
    RectPyramid(const RectPyramid&) = delete;
    RectPyramid& operator=(const RectPyramid&) = delete;

    // One record more than the levels: the search stops at the first record without pixels.
    ResolutionPyramid levels[kPyramidLevels + 1];
};

// The first and last rows of an alignable image that hold picture; (0, 0) when none does.
void PictureRows(ocAlignableImage* image, int& first, int& last)
{
    first = last = 0;
    const int rows = image->m_Height;
    int r = 0;
    // A row is empty when its left bound is not below its right bound, so the right bound is
    // exclusive.
    while (r < rows && image->GetLeftX(r) >= image->GetRightX(r))
        ++r;
    if (r == rows)
        return;
    first = r;
    r = rows - 1;
    // The scan upwards needs no test against zero: row `first` is known to hold picture and stops
    // it.
    while (r > first && image->GetLeftX(r) >= image->GetRightX(r))
        --r;
    last = r;
}
} // namespace

ocAlignImage::ocAlignImage()
{
    m_Computed = true;
}

ocAlignImage::ocAlignImage(ocPanoramaDoc* doc, ocPanoramaImage* panorama, ocAlignableImage* left,
                           ocAlignableImage* right)
    : ocMultiSourceImage(panorama->GetSourceImages())
{
    // The snapshot covers every source and not just the shown pair, because NextPair and
    // PreviousPair can bring any of them into view.
    for (ocImage* image : m_Sources)
    {
        ocAlignableImage* source = static_cast<ocAlignableImage*>(image);
        source->m_ExposureAdjustment = 0;
        source->m_FineTuningChanged = false;
        source->m_SavedExposureRatio = source->m_ExposureRatio;
        source->m_SavedReferenceExposure = source->m_ReferenceExposure;
        source->m_SavedExposure = source->m_Exposure;
        source->m_SavedDeltaX = source->m_DeltaX;
        source->m_SavedDeltaY = source->m_DeltaY;
    }
    m_Panorama = panorama;
    m_Left = left;
    m_Right = right;
    SetDocument(doc);
    if (doc)
        SetColor(&doc->m_ColorCorrection);
    // Each image's copy of the correction its raster was made with now differs from the document's,
    // so both rasters are made again with the correction of the moment.
    m_Left->m_Color->m_InputScale = 0.0;
    m_Right->m_Color->m_InputScale = 0.0;
    SizeFromPair();
    m_Computed = true;
    LoadPair();
    m_SavedBarrelAmount = m_Left->m_BarrelAmount;
    m_SavedFalloffAmount = m_Left->m_FalloffAmount;
    m_SavedFalloffSize = m_Left->m_FalloffSize;
    m_SavedFocalLength = m_Left->m_FocalLength;
}

ocAlignImage::~ocAlignImage()
{
    Cor_Free(m_RectPixels);
    // An image may have been deleted before the view, so its pointer is only looked up in the
    // document's list and is not followed unless found there. The null test serves a view made by
    // the default constructor.
    for (ocAlignableImage* image : {m_Left, m_Right})
        if (image && m_Document && m_Document->m_AllImages.Find(image))
            image->SwapOut(false);
}

void ocAlignImage::SizeFromPair()
{
    // The widths are added because the offset can push the right image almost to the left one's
    // right edge. The height stays the left image's, so rows of the right image that a vertical
    // offset moves outside it are not shown.
    SetWidthAndHeight(m_Left->AlignableWidth() + m_Right->AlignableWidth(), m_Left->AlignableHeight());
    m_ResolutionUnits = m_Left->m_ResolutionUnits;
    m_XResolution = m_Left->m_XResolution;
    m_YResolution = m_Left->m_YResolution;
}

void ocAlignImage::LoadPair()
{
    // It is the image behind each alignable image that gets loaded here; one without a source is
    // passed over.
    for (ocAlignableImage* image : {m_Left, m_Right})
        if (image->m_Source)
            image->m_Source->LoadRaw(QualityNormal);
}

void ocAlignImage::Modified()
{
    if (m_Document)
        m_Document->Modify(true);
}

// ---------------------------------------------------------------------------------------------------
// Pair and mode

void ocAlignImage::SetImages(ocAlignableImage* left, ocAlignableImage* right)
{
    m_Busy = true;
    ocAlignableImage* oldLeft = m_Left;
    ocAlignableImage* oldRight = m_Right;
    m_Left = left;
    m_Right = right;
    // An image that stays in the pair, even on the other side, must not be swapped out. The new
    // pair is therefore stored first and the old pointers are compared with it.
    for (ocAlignableImage* old : {oldLeft, oldRight})
        if (old && old != left && old != right)
            old->SwapOut(false);
    SizeFromPair();
    LoadPair();
    InvalidateRaw();
    InvalidateRaster();
    m_Busy = false;
}

void ocAlignImage::NextPair()
{
    // The list of sources defines the order. With fewer than two of them there is no pair, and the
    // wrap below would follow a null node.
    wxListOfImagesNode* node = m_Sources.Find(m_Right);
    if (!node || m_Sources.GetCount() < 2)
        return;
    ocAlignableImage* old = m_Left;
    if (node->GetNext())
    {
        m_Left = m_Right;
        m_Right = static_cast<ocAlignableImage*>(node->GetNext()->GetData());
    }
    else
    {
        // Wrapping starts again at the first two sources and never pairs the last with the first:
        // with A, B, C the pair (B, C) is followed by (A, B). With only A and B the same pair
        // comes back, and the test below then keeps A from being swapped out.
        m_Left = static_cast<ocAlignableImage*>(m_Sources.GetFirst()->GetData());
        m_Right = static_cast<ocAlignableImage*>(m_Sources.GetFirst()->GetNext()->GetData());
    }
    if (old != m_Left && old != m_Right)
        old->SwapOut(false);
    InvalidateRaw();
    InvalidateRaster();
}

void ocAlignImage::PreviousPair()
{
    wxListOfImagesNode* node = m_Sources.Find(m_Left);
    if (!node || m_Sources.GetCount() < 2)
        return;
    ocAlignableImage* old = m_Right;
    if (node->GetPrevious())
    {
        m_Right = m_Left;
        m_Left = static_cast<ocAlignableImage*>(node->GetPrevious()->GetData());
    }
    else
    {
        // The mirror of NextPair: from (A, B) of A, B, C the step back leads to (B, C).
        m_Right = static_cast<ocAlignableImage*>(m_Sources.GetLast()->GetData());
        m_Left = static_cast<ocAlignableImage*>(m_Sources.GetLast()->GetPrevious()->GetData());
    }
    if (old != m_Left && old != m_Right)
        old->SwapOut(false);
    InvalidateRaw();
    InvalidateRaster();
}

void ocAlignImage::SetView(AlignView view)
{
    if (view == m_View)
        return;
    // The view decides how the right image enters the average, so every composed pixel of the
    // overlap is out of date after a change.
    m_View = view;
    InvalidateRaster();
    InvalidateRaw();
}

// ---------------------------------------------------------------------------------------------------
// Offset

void ocAlignImage::KeepPicturesOverlapping(int& dx, int& dy)
{
    int leftFirst, leftLast, rightFirst, rightLast;
    PictureRows(m_Left, leftFirst, leftLast);
    PictureRows(m_Right, rightFirst, rightLast);
    // Rows are brought together first, since the column gap below depends on which rows the two
    // images share. If the right picture ends at row 90, the left one starts at row 10 and dy is
    // -85, dy becomes -79 and the right picture ends at row 11.
    if (dy < 0 && rightLast + dy <= leftFirst)
        dy = leftFirst - rightLast + 1;
    if (dy > 0 && rightFirst + dy >= leftLast)
        dy = leftLast - rightFirst - 1;

    // The smallest gap between the end of the left picture and the start of the right one over the
    // rows they share.
    const int height = m_Left->m_Height;
    const int from = dy >= 0 ? dy : 0;
    const int to = dy >= 0 ? height : height + dy;
    int gap = dx;
    for (int row = from; row < to; ++row)
    {
        const int rightRow = row - dy;
        if (rightRow < 0 || rightRow >= m_Right->m_Height)
            continue;
        gap = std::min(gap, dx + m_Right->GetLeftX(rightRow) - m_Left->GetRightX(row));
    }
    // A gap of zero means the pictures only touch, hence the extra column. If the left row ends at
    // 900, the right one starts at 20 and dx is 950, the gap is 70 and dx becomes 879: the right
    // picture then starts at 899, the left one's last column.
    if (gap >= 0)
        dx = dx - gap - 1;
}

void ocAlignImage::SetOffset(int dx, int dy, bool check)
{
    if (check)
        KeepPicturesOverlapping(dx, dy);
    const int width = m_Left->m_Width, height = m_Left->m_Height;
    // The limits are applied after the overlap check, so they hold whatever it returned: dx stays
    // from 1 to width - 1, and dy stays less than one height either way.
    dx = std::max(1, std::min(dx, width - 1));
    dy = std::max(1 - height, std::min(dy, height - 1));
    const int oldX = m_Right->m_DeltaX, oldY = m_Right->m_DeltaY;
    if (dx == oldX && dy == oldY)
        return;

    m_Right->m_DeltaX = dx;
    m_Right->m_DeltaY = dy;
    // The centre of the offset is converted twice, once from each image's side, so both midpoints
    // must be renewed whenever the offset changes.
    m_Right->m_ReferenceMidpoint = m_Left->ToSource(Vector2(dx / 2.0, dy / 2.0));
    m_Right->m_SourceMidpoint = m_Right->ToSource(Vector2(-dx / 2.0, -dy / 2.0));
    // Only the columns where the right image was or now is, but over every row: the rows it does
    // not reach are white as far as its right edge and grey beyond.
    InvalidateRaster(std::min(oldX, dx), 0, std::abs(dx - oldX) + m_Right->m_Width, m_Height);
    Modified();
}

// ---------------------------------------------------------------------------------------------------
// Fine tuning

void ocAlignImage::FineTune(ocWindow* window)
{
    // The image's own fine tuning may leave another offset behind; the one the user set is put
    // back.
    const int dx = m_Right->m_DeltaX, dy = m_Right->m_DeltaY;
    m_Right->FineTune(window);
    m_Right->m_DeltaX = dx;
    m_Right->m_DeltaY = dy;
    Modified();
}

int ocAlignImage::DiscardFineTuning()
{
    int total = 0;
    for (ocImage* image : m_Sources)
    {
        ocAlignableImage* source = static_cast<ocAlignableImage*>(image);
        const int count = source->DiscardFineTuning(nullptr);
        // Only sources that really lost rectangles are marked as changed.
        if (count > 0)
            source->m_FineTuningChanged = true;
        total += count;
    }
    Modified();
    return total;
}

bool ocAlignImage::IsFinetuned()
{
    for (ocImage* image : m_Sources)
        for (ocDecoration* decoration : *image->GetDecorations())
            if (dynamic_cast<ocAlignRect*>(decoration))
                return true;
    return false;
}

void ocAlignImage::MeasureVector(ocAlignRect* rect)
{
    // The rectangle is in the view's coordinates, which are the left image's; the right image is
    // read at the same place less its offset.
    const ocRect r = rect->GetRect();
    const int w = r.right - r.left, h = r.bottom - r.top;
    RectPyramid a(w, h), b(w, h);
    const int leftUsable = m_Left->ReadRectangle(r.left, r.top, w, h, a.levels[0].pixels, true);
    const int rightUsable = m_Right->ReadRectangle(r.left - m_Right->m_DeltaX, r.top - m_Right->m_DeltaY, w, h,
                                                   b.levels[0].pixels, true);
    // At least two fifths of the area must be usable in both images, 2000 pixels for a rectangle
    // of 100 by 50. Otherwise the rectangle gets a zero shift instead of one measured on too
    // little picture.
    const long long enough = (2LL * w * h) / 5;
    ocAlignableFullFilterImage* right = dynamic_cast<ocAlignableFullFilterImage*>(m_Right);
    if (leftUsable < enough || rightUsable < enough || !right)
    {
        m_Right->SetVector(rect, ocPoint(0, 0));
        return;
    }
    // The measurement leaves its exposure in the image; the pair keeps the one it has.
    const double ratio = m_Right->m_ExposureRatio;
    const double referenceExposure = m_Right->m_ReferenceExposure;
    const double exposure = m_Right->m_Exposure;
    // The search size follows the shorter side, halved until it is at most 64 and then once more
    // unless it is below 8. A side of 200 goes to 100 and 50, which gives a size of 25 and a half
    // size of 12.
    int side = std::min(w, h);
    while (side > 64)
        side >>= 1;
    const int size = side > 7 ? side / 2 : side;
    int dx = 0, dy = 0;
    right->Align(a.levels, b.levels, w, h, &dx, &dy, false, false, size, size / 2, 0, 100, 100, false);
    // The rectangle stores the measured shift with its sign reversed, which is the direction
    // AlignedRect expects.
    m_Right->SetVector(rect, ocPoint(-dx, -dy));
    m_Right->m_ExposureRatio = ratio;
    m_Right->m_ReferenceExposure = referenceExposure;
    m_Right->m_Exposure = exposure;
}

// ---------------------------------------------------------------------------------------------------
// Image operations

void ocAlignImage::Serialize(ocProjectFile& file)
{
    ocImage::Serialize(file);
}

bool ocAlignImage::Busy()
{
    return m_Busy || (m_Left && m_Left->Busy()) || (m_Right && m_Right->Busy());
}

bool ocAlignImage::Lazy()
{
    // The view's own flag counts only while the pair is incomplete; otherwise the two images
    // decide.
    if (!m_Left || !m_Right)
        return m_Lazy;
    return m_Left->Lazy() || m_Right->Lazy();
}

bool ocAlignImage::DoesDependOn(ocImage* image)
{
    // A view that serves as its source's thumbnail reports no dependence at all.
    if (m_Source && m_Source->m_Thumbnail == this)
        return false;
    // Null is refused first, because it would equal the null members of an empty view.
    return image && (image == m_Panorama || image == m_Left || image == m_Right);
}

void ocAlignImage::LoadRaw(Quality quality)
{
    if (!m_Left || !m_Right)
        return;
    m_Busy = true;
    SizeFromPair();
    m_Left->LoadRaw(quality);
    m_Right->LoadRaw(quality);
    m_Lazy = false;
    m_Busy = false;
    m_Quality = quality;
    InvalidateThumbnail();
}

wxMenu* ocAlignImage::OnContextMenu(wxContextMenuEvent&, ocImage* image)
{
    return image == this && app ? app->m_adviceMenu : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Window hooks

bool ocAlignImage::HoldsAlignRect(ocWindow* window)
{
    if (const ListOfDecorations* list = window->GetDecorationList())
        for (ocDecoration* decoration : *list)
            if (dynamic_cast<ocAlignRect*>(decoration))
                return true;
    return false;
}

ocAlignRect* ocAlignImage::SingleSelectedAlignRect(ocWindow* window)
{
    const ListOfDecorations* list = window->GetDecorationList();
    if (!list)
        return nullptr;
    ocDecoration* selected = nullptr;
    for (ocDecoration* decoration : *list)
        if (decoration->GetSelected())
        {
            // A second selected decoration of any kind ends the search, so a key press cannot act
            // on one rectangle out of a larger selection.
            if (selected)
                return nullptr;
            selected = decoration;
        }
    return dynamic_cast<ocAlignRect*>(selected);
}

ocDecoration* ocAlignImage::OnLButtonDown(ocWindow* window, wxMouseEvent&, ocPoint point)
{
    // The cursor test repeats the decision made in OnMouseMove: while rectangles exist the cursor
    // is crsNoDrop, and no drag can start.
    if (m_Task == AlignTaskImageAlignment && window->CursorIs(ocWindow::crsHandOpen))
    {
        m_DragDelta = ocPoint(m_Right->m_DeltaX, m_Right->m_DeltaY);
        m_DragPoint = point;
        return nullptr;
    }
    if (m_Task == AlignTaskFineTuning && window->CursorIs(ocWindow::crsFineTune))
        return new ocAlignRect(point.x, point.y, point.x, point.y);
    return nullptr;
}

const wxCursor* ocAlignImage::OnMouseMove(ocWindow* window, wxMouseEvent&, ocPoint point)
{
    if (window->m_lButtonDown)
    {
        if (window->CursorIs(ocWindow::crsHandOpen))
        {
            // The offset is counted from where the drag began and not from the last move, so steps
            // cut off by the limits do not add up. Begun at offset (600, 4) and point (100, 50), a
            // move to (90, 53) asks for (590, 7).
            SetOffset(m_DragDelta.x + point.x - m_DragPoint.x, m_DragDelta.y + point.y - m_DragPoint.y, true);
            window->Invalidate();
            window->UpdateWindow();
        }
        return nullptr;
    }
    switch (m_Task)
    {
    case AlignTaskImageAlignment:
        // The offset is fixed while fine-tune rectangles hold shifts measured at it.
        return HoldsAlignRect(window) ? ocWindow::crsNoDrop : ocWindow::crsHandOpen;
    case AlignTaskFineTuning:
        return ocWindow::crsFineTune;
    default:
        return ocWindow::crsArrow;
    }
}

const wxCursor* ocAlignImage::OnKeyDown(ocWindow* window, wxKeyEvent& event, ocPoint point)
{
    ocPoint step;
    if (window->m_lButtonDown || !ocArrowKeys::Step(event, step))
        return nullptr;
    if (m_Task == AlignTaskImageAlignment)
    {
        // The keys obey the same rule as the mouse: no move of the image while rectangles hold
        // measured shifts.
        if (HoldsAlignRect(window))
            return nullptr;
        SetOffset(m_Right->m_DeltaX + step.x, m_Right->m_DeltaY + step.y, true);
        window->Invalidate();
    }
    else if (m_Task == AlignTaskFineTuning)
    {
        ocAlignRect* rect = SingleSelectedAlignRect(window);
        if (!rect)
            return nullptr;
        rect->OnKeyDown(event, point);
        window->Invalidate();
    }
    return nullptr;
}

void ocAlignImage::OnDecorationChanged(ocWindow* window, ocDecoration* decoration)
{
    ocAlignRect* rect = dynamic_cast<ocAlignRect*>(decoration);
    if (!rect || !rect->GetSelected())
        return;
    // The mesh made of the left image's rectangles warps the right image, which holds it.
    m_Right->FreeFineTuneFromDecorations();
    // A shift set by hand is kept and not measured over, but the mesh had to go first because it
    // depends on that shift too.
    if (rect->m_ManualVector)
        return;

    // On the overlap, and inside the right image where the two differ in size.
    const int dx = m_Right->m_DeltaX, dy = m_Right->m_DeltaY;
    ocRect r = rect->GetRect();
    // With dx 600, a left width of 1000 and a right width of 800, a rectangle from 550 to 1100 is
    // cut to 600 to 1000.
    r.left = std::max(r.left, dx);
    r.right = std::min({r.right, m_Left->m_Width, dx + m_Right->m_Width});
    r.top = std::max(r.top, std::max(dy, 0));
    r.bottom = std::min({r.bottom, m_Left->m_Height, m_Left->m_Height + std::min(dy, 0), dy + m_Right->m_Height});
    rect->SetBounds(r);
    // What is left may be too small to measure, or even inverted if it lay outside the overlap.
    // The rectangle must not be touched after its removal.
    if (r.right - r.left < 4 || r.bottom - r.top < 4)
    {
        window->RemoveDecoration(rect);
        return;
    }
    MeasureVector(rect);
    rect->Invalidate();
}
