/*
 * Turns crop decorations drawn over a source image into the geometry, size and field of view of
 * the cropped image. Decorations live either in a window's list while they are edited or in the
 * image's own list; GetCorners reduces either one to four corners and a horizon, and GetCropInfo
 * stores that with the source's focal length. ResultSize, ComputeFOV and the default rectangle
 * build on those stored values, so GetCropInfo has to run before them whenever the source, the
 * margins or the decorations have changed. The window hooks create decorations by mouse and ask
 * for confirmation on leaving, and Serialize restores the same state from a project file.
 */
#include "stages/ocCropImage.h"

#include "align/ocAlignableImage.h"
#include "decorations/ocMask.h"
#include "decorations/ocWindow.h"
#include "document/ocPanoramaImage.h"
#include "document/ocProjectFile.h"
#include "image/ocImageInfo.h"
#include "image/ocImageServices.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"
#include "stages/ocCorner.h"
#include "stages/ocCropRect.h"

#include <wx/event.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <functional>

wxIMPLEMENT_DYNAMIC_CLASS(ocCropImage, ocSingleSourceImage);

using namespace ocCropVector;

// One table for all crops; the first InitCrop fetches it and later ones find it set.
const double* ocCropImage::aatan = nullptr;

namespace
{
using ocMask::Rint;

// The first decoration of type T in list order, or null when the list is null or holds none.
template <typename T>
T* FirstOf(ListOfDecorations* list)
{
    if (list)
        for (auto node = list->GetFirst(); node; node = node->GetNext())
            if (T* d = dynamic_cast<T*>(node->GetData()))
                return d;
    return nullptr;
}

// Wraps any k into 0 to 3. The extra + 4 is needed because % keeps the sign in C++: k = -1 gives
// -1, then 3, then 3.
const wxCursor* CornerCursor(int k)
{
    const wxCursor* cursors[4] = {ocWindow::crsCornerUpperLeft, ocWindow::crsCornerUpperRight, ocWindow::crsCornerLowerRight,
                                  ocWindow::crsCornerLowerLeft};
    return cursors[((k % 4) + 4) % 4];
}

// With no application object nobody can be asked, and the answer is wxID_OK, the same value
// Deactivate gives when it has no question.
int Ask(ocWindow* window, const wchar_t* text, unsigned int style)
{
    const wxString message = Cor_Message(wxGetTranslation(text));
    if (!app)
        return wxID_OK;
    return app->MessageBox(window, message, style, 0);
}
} // namespace

ocCropImage::ocCropImage()
{
    InitCrop();
}

ocCropImage::ocCropImage(ocImage* source)
{
    InitCrop();
    ocCropImage::SetSourceImage(source);
}

ocCropImage::~ocCropImage() = default;

void ocCropImage::InitCrop()
{
    if (!aatan)
        aatan = ocCropMap::ArctangentTable();
}

// The constructor attaches the source first; CloneInitFrom then overwrites the geometry measured
// there with this image's own.
ocImage* ocCropImage::Clone()
{
    ocCropImage* clone = new ocCropImage(m_Source);
    clone->CloneInitFrom(this);
    return clone;
}

// Copies the derived geometry as it stands instead of measuring it again, so it matches the
// original even if that is out of step with its decorations. A `from` of another type passes on
// only the base class's part.
void ocCropImage::CloneInitFrom(ocImage* from)
{
    ocSingleSourceImage::CloneInitFrom(from);
    ocCropImage* o = dynamic_cast<ocCropImage*>(from);
    if (!o)
        return;
    m_AutoSize = o->m_AutoSize;
    m_CroppedSize = o->m_CroppedSize;
    m_KeepAspect = o->m_KeepAspect;
    m_CropStyle = o->m_CropStyle;
    m_NextCorner = o->m_NextCorner;
    m_FixedSize = o->m_FixedSize;
    SetMargin(o->m_MarginLeft, o->m_MarginRight, o->m_MarginTop, o->m_MarginBottom);
    m_DefaultCrop = o->m_DefaultCrop;
    m_DefaultCropStyle = o->m_DefaultCropStyle;
    m_PanoramicSource = o->m_PanoramicSource;
    m_PerspectiveCrop = o->m_PerspectiveCrop;
    m_SourceFocalLength = o->m_SourceFocalLength;
    m_SourceProjection = o->m_SourceProjection;
    m_ViewRect = o->m_ViewRect;
    for (int k = 0; k < 4; ++k)
    {
        m_Corners[k] = o->m_Corners[k];
        m_CornerDefined[k] = o->m_CornerDefined[k];
    }
    m_CornersValid = o->m_CornersValid;
    m_LeftMid = o->m_LeftMid;
    m_Centre = o->m_Centre;
    m_RightMid = o->m_RightMid;
    m_Direction = o->m_Direction;
    m_Down = o->m_Down;
    m_Above = o->m_Above;
    m_Below = o->m_Below;
}

// The focal length and projection come from the source, so the geometry is measured again once the
// base class has stored the new one.
void ocCropImage::SetSourceImage(ocImage* source)
{
    ocSingleSourceImage::SetSourceImage(source);
    GetCropInfo(&m_Decorations);
}

// Emptying the thumbnail's decorations makes the reuse test in Thumbnail fail as long as this
// image has decorations, so the next request builds a new thumbnail.
void ocCropImage::InvalidateDependents(bool full)
{
    if (m_Thumbnail)
        m_Thumbnail->SetDecorations(nullptr);
    ocSingleSourceImage::InvalidateDependents(full);
}

ocImage* ocCropImage::Thumbnail(int boxWidth, int boxHeight, ThumbFit fit)
{
    if (!m_Computed || m_Type != wxS("trimmed"))
        return ocSingleSourceImage::Thumbnail(boxWidth, boxHeight, fit);
    // Turns the box to the picture's orientation: a 300 x 200 picture asked to fit 100 x 150 gets
    // 150 x 100.
    if (fit == 1 && (m_Height < m_Width) != (boxHeight < boxWidth))
        std::swap(boxWidth, boxHeight);
    if (m_Thumbnail && m_Thumbnail->m_Width > 0 && m_Thumbnail->m_Height > 0)
    {
        const int tw = m_Thumbnail->m_Width, th = m_Thumbnail->m_Height;
        // The old thumbnail still serves when it touches the box on one side and does not exceed
        // it on the other: 150 x 100 serves a box of 150 x 120 or 180 x 100, but not 180 x 120.
        const bool fits = (boxWidth == tw && boxHeight >= th) || (boxWidth > tw && boxHeight == th);
        if (fits && (!m_Thumbnail->GetDecorations()->IsEmpty() || m_Decorations.IsEmpty()))
            return m_Thumbnail;
    }
    delete m_Thumbnail;
    m_Thumbnail = nullptr;

    ocCropImage* thumbnail = new ocCropImage(m_Source);
    thumbnail->SetColor(m_DocColor);
    thumbnail->m_Type = m_Type + wxS(" thumbnail");
    thumbnail->SetDocument(m_Document);
    thumbnail->SetDecorations(&m_Decorations);
    thumbnail->SetWidthAndHeight(ThumbnailWidthFor(boxWidth, boxHeight, fit), ThumbnailHeightFor(boxWidth, boxHeight, fit));
    const ocSize size(thumbnail->m_Width, thumbnail->m_Height);
    // With both sides of the cropped size given, ResultSize returns the thumbnail's size and does
    // not derive a side from the corners, which are in source pixels.
    thumbnail->SetAutoSize(false);
    thumbnail->SetCroppedSize(size);
    thumbnail->SetKeepAspect(false);
    thumbnail->SetMargin(m_MarginLeft, m_MarginRight, m_MarginTop, m_MarginBottom);
    // Assigned directly, because SetStyle would convert the decorations just copied.
    thumbnail->m_CropStyle = m_CropStyle;
    if (m_CropStyle == CropStyleCornersCrop)
    {
        // The corners become a crop rectangle of the stage's cropped size.
        thumbnail->SetCroppedSize(m_CroppedSize);
        // A null window makes SetStyle convert the thumbnail's own list and leave this image's
        // corners alone. The size passed here lands in m_FixedSize, which is set again below.
        thumbnail->SetStyle(nullptr, CropStyleRect, m_CroppedSize.width, m_CroppedSize.height);
        thumbnail->SetCroppedSize(size);
    }
    thumbnail->m_NextCorner = 0;
    thumbnail->m_FixedSize = m_FixedSize;
    thumbnail->m_Lazy = true;
    m_Thumbnail = thumbnail;
    return thumbnail;
}

// Only stores the values. The corners move inward the next time GetCropInfo reads them, and crop
// rectangles and fixed-size frames ignore margins.
void ocCropImage::SetMargin(int left, int right, int top, int bottom)
{
    m_MarginLeft = left;
    m_MarginRight = right;
    m_MarginTop = top;
    m_MarginBottom = bottom;
}

// A window's list holds the edits in progress; without a window the image's own list is meant.
ListOfDecorations* ocCropImage::ListOf(ocWindow* window)
{
    return window ? window->GetDecorationList() : &m_Decorations;
}

ocCropRect* ocCropImage::GetCropRect(ocWindow* window)
{
    return FirstOf<ocCropRect>(ListOf(window));
}

// Does nothing in the other styles, or when no frame has been placed yet.
void ocCropImage::SetCropPosition(ocWindow* window, ocPoint point)
{
    if (m_CropStyle != CropStyleFixedSize)
        return;
    if (ocFixedSizeRect* frame = FirstOf<ocFixedSizeRect>(ListOf(window)))
        frame->SetPosition(point);
}

void ocCropImage::SetDefaultCrop(bool on, CropRectStyle style)
{
    // Making the crop puts the default rectangle in place again anyway, so turning the default on
    // once more changes nothing and leaves the crop made as it is.
    if (on && m_DefaultCrop && style == m_DefaultCropStyle)
        return;
    // Set before DefaultCropRect runs below, which reads it to choose between a plain and a
    // perspective rectangle. Turning the default off leaves the current rectangle in place; it is
    // merely no longer replaced when the crop is made.
    m_DefaultCropStyle = style;
    if (!on)
    {
        m_DefaultCrop = false;
        return;
    }
    Invalidate();
    if (ocCropRect* old = GetCropRect(nullptr))
    {
        // Taken out of the list before it is freed, so the list is not left pointing at a deleted
        // rectangle.
        m_Decorations.DeleteObject(old);
        delete old;
    }
    m_Decorations.Insert(DefaultCropRect());
    // A size of 0 x 0 tells ResultSize to take both sides from the corners, so a size chosen for
    // an earlier crop does not scale this one.
    SetCroppedSize(ocSize(0, 0));
    m_DefaultCrop = true;
}

// ---------------------------------------------------------------------------------------------------
// Crop geometry

bool ocCropImage::GetCorners(const ListOfDecorations* list, bool* perspective, Vector2 corners[4], bool defined[4],
                             Vector2* leftMid, Vector2* centre, Vector2* rightMid, Vector2* direction, Vector2* down,
                             double* above, double* below)
{
    // Corners and flags are cleared up front, so they are usable even when the result is false.
    // The horizon values (middles, directions, above, below) are written only on success; a caller
    // must not read them after a failure unless it set them itself.
    for (int k = 0; k < 4; ++k)
    {
        corners[k] = Vector2();
        defined[k] = false;
    }
    *perspective = false;
    auto node = list ? list->GetFirst() : nullptr;
    // The first crop decoration in the list decides the kind of region. If it is a rectangle or a
    // frame, what follows it is ignored; if it is a corner, the rest of the list is searched for
    // more corners.
    for (; node; node = node->GetNext())
        if (dynamic_cast<ocCropRect*>(node->GetData()) || dynamic_cast<ocFixedSizeRect*>(node->GetData()) ||
            dynamic_cast<ocCorner*>(node->GetData()))
            break;
    if (!node)
        return false;

    if (ocCropRect* rect = dynamic_cast<ocCropRect*>(node->GetData()))
    {
        *perspective = rect->GetStyle() == CropRectPerspective;
        // A crop rectangle keeps its own horizon, which need not lie halfway between top and
        // bottom, so its values are taken over and not derived from the corners as below.
        for (int k = 0; k < 4; ++k)
        {
            corners[k] = rect->GetCorner(k);
            defined[k] = true;
        }
        *leftMid = rect->m_Start;
        *centre = rect->m_Centre;
        *rightMid = rect->m_End;
        *direction = rect->m_Direction;
        *down = rect->m_Normal;
        *above = rect->m_Above;
        *below = rect->m_Below;
        return true;
    }
    if (ocFixedSizeRect* frame = dynamic_cast<ocFixedSizeRect*>(node->GetData()))
    {
        const double x = frame->GetPosition().x, y = frame->GetPosition().y;
        const double w = frame->GetSize().width, h = frame->GetSize().height;
        corners[0] = Vector2(x, y);
        corners[1] = Vector2(x + w, y);
        corners[2] = Vector2(x + w, y + h);
        corners[3] = Vector2(x, y + h);
        defined[0] = defined[1] = defined[2] = defined[3] = true;
    }
    else
    {
        for (; node; node = node->GetNext())
            if (ocCorner* corner = dynamic_cast<ocCorner*>(node->GetData()))
            {
                // The style is the index into the corner arrays, so other values are skipped. When
                // two corners have the same style, the later one in the list wins.
                const int k = corner->GetStyle();
                if (k < 0 || k > 3)
                    continue;
                corners[k] = Vector2(corner->GetPosition().x, corner->GetPosition().y);
                defined[k] = true;
            }
        // Margins shrink the region: with a left margin of 10 and a top margin of 5, an upper left
        // corner at (100, 50) counts as (110, 55). SetStyle subtracts the same amounts when it
        // places corners.
        corners[0] += Vector2(m_MarginLeft, m_MarginTop);
        corners[1] += Vector2(-m_MarginRight, m_MarginTop);
        corners[2] += Vector2(-m_MarginRight, -m_MarginBottom);
        corners[3] += Vector2(m_MarginLeft, -m_MarginBottom);
    }
    // With a corner missing the result is false, yet those found stay in `corners` and `defined`;
    // SetStyle needs them to complete a rectangle.
    if (!(defined[0] && defined[1] && defined[2] && defined[3]))
        return false;
    const Vector2 &UL = corners[0], &UR = corners[1], &LR = corners[2], &LL = corners[3];
    *leftMid = 0.5 * (UL + LL);
    *rightMid = 0.5 * (UR + LR);
    *centre = 0.5 * (*leftMid + *rightMid);
    *direction = (1 / Length(*rightMid - *leftMid)) * (*rightMid - *leftMid);
    // Adding the right and left sides gives their mean direction, the longer side weighing more.
    // As the horizon runs through the middles of both sides, above and below come out equal: sides
    // of 100 and 140 give (50 + 70) / 2 = 60 for each.
    const Vector2 across = (LR - UR) + (LL - UL);
    *down = (1 / Length(across)) * across;
    *above = (Length(UL - *leftMid) + Length(UR - *rightMid)) / 2;
    *below = (Length(LL - *leftMid) + Length(LR - *rightMid)) / 2;
    return true;
}

bool ocCropImage::GetCorners(ocWindow* window, Vector2 corners[4], bool defined[4], Vector2* leftMid, Vector2* centre,
                             Vector2* rightMid, Vector2* direction, Vector2* down, double* above, double* below)
{
    // Needed for the call but not passed on: callers of this overload do not learn whether the
    // rectangle is a perspective one.
    bool perspective;
    for (int k = 0; k < 4; ++k)
    {
        corners[k] = Vector2();
        defined[k] = false;
    }
    if (!window)
        return false;
    return GetCorners(window->GetDecorationList(), &perspective, corners, defined, leftMid, centre, rightMid, direction,
                      down, above, below);
}

ocPoint ocCropImage::GetCropPosition()
{
    Vector2 corners[4], l, c, r, d, n;
    bool defined[4], perspective;
    double a, b;
    GetCorners(&m_Decorations, &perspective, corners, defined, &l, &c, &r, &d, &n, &a, &b);
    // Only the upper left corner matters here, so a region with other corners still missing has a
    // position too. The coordinates are cut toward zero, not rounded.
    if (!defined[0])
        return ocPoint(0, 0);
    return ocPoint(static_cast<int>(corners[0].x), static_cast<int>(corners[0].y));
}

// Derives all the stored crop geometry afresh from `list` and the source. The list may be a
// window's, so the result can describe edits that are not in m_Decorations.
void ocCropImage::GetCropInfo(const ListOfDecorations* list)
{
    m_PanoramicSource = false;
    m_SourceFocalLength = 0;
    ocImage* image = m_Source ? m_Source->ProjectionSource() : nullptr;
    // A missing image counts as flat, which also keeps the next condition from reaching
    // image->m_HFov through a null pointer.
    m_SourceProjection = image ? image->m_Projection : ProjectionFlat;
    if ((m_SourceProjection == ProjectionSpherical || m_SourceProjection == ProjectionCylindrical) && image->m_HFov > 0)
    {
        m_PanoramicSource = true;
        // The radius, in pixels, of the circle on which the source's width is an arc of m_HFov
        // degrees: 6283 pixels over 360 degrees give about 1000. It stays 0 for other sources, and
        // the rest of the class tests f > 0 to recognise a panoramic one.
        m_SourceFocalLength = (m_Source->m_Width * 360) / (2 * M_PI * image->m_HFov);
    }
    m_CornersValid = GetCorners(list, &m_PerspectiveCrop, m_Corners, m_CornerDefined, &m_LeftMid, &m_Centre,
                                &m_RightMid, &m_Direction, &m_Down, &m_Above, &m_Below);

    const double f = m_SourceFocalLength, A = CropHalfAngleLimit;
    m_ViewRect = ocRect();
    if (f > 0)
    {
        // Carries a distance along the panorama's arc onto the flat picture plane. With f = 1000,
        // an arc of 500 pixels is 0.5 radians and lands at 1000 * tan(0.5), about 546. The clamp
        // to f * A keeps the angle within 70 degrees, as the tangent grows without bound toward
        // 90.
        auto flat = [f](double arc) { return f * std::tan(arc / f); };
        // The view rectangle is measured from the crop's centre, so left and top are normally
        // negative. Floor and ceil widen it to whole pixels.
        m_ViewRect.left = static_cast<int>(std::floor(flat(std::max(-f * A, -Length(m_LeftMid - m_Centre)))));
        m_ViewRect.right = static_cast<int>(std::ceil(flat(std::min(f * A, Length(m_RightMid - m_Centre)))));
        if (m_SourceProjection != ProjectionSpherical)
        {
            // On a cylinder, heights are already those of a flat picture at the central column, so
            // they are not bent; on a sphere the vertical is an arc like the horizontal.
            m_ViewRect.top = static_cast<int>(std::floor(-m_Above));
            m_ViewRect.bottom = static_cast<int>(std::ceil(m_Below));
        }
        else
        {
            m_ViewRect.top = static_cast<int>(std::floor(flat(std::max(-f * A, -m_Above))));
            m_ViewRect.bottom = static_cast<int>(std::ceil(flat(std::min(f * A, m_Below))));
        }
    }
    // The map leads from the result to the source: each corner of the m_Width x m_Height frame
    // goes to the crop corner of the same index.
    const Vector2 frame[4] = {Vector2(0, 0), Vector2(m_Width, 0), Vector2(m_Width, m_Height), Vector2(0, m_Height)};
    m_CropMap = ocCropMap::Projection(frame, m_Corners);
}

// ---------------------------------------------------------------------------------------------------
// Result size and field of view

bool ocCropImage::ViewsInPerspective() const
{
    // A rectangle marked as perspective still counts as a plain crop when the source has no focal
    // length to compute the view from.
    return m_CornersValid && m_PerspectiveCrop && m_SourceFocalLength > 0;
}

// A perspective view is as large as its view; a plain crop has its cropped size, where a side not
// given follows the crop's corners.
ocSize ocCropImage::ResultSize() const
{
    if (ViewsInPerspective())
        return ocSize(std::max(0, m_ViewRect.right - m_ViewRect.left), std::max(0, m_ViewRect.bottom - m_ViewRect.top));
    const Vector2* c = m_Corners;
    // Top, bottom, left and right side lengths. Opposite sides may differ in a quadrilateral, so
    // their mean or sum is used below.
    const double T = Length(c[1] - c[0]), B = Length(c[2] - c[3]), L = Length(c[3] - c[0]), R = Length(c[2] - c[1]);
    int cw = m_CroppedSize.width, ch = m_CroppedSize.height;
    // With neither side given, a top of 400 and a bottom of 380 make a width of 390. With only a
    // height of 100 given, T + B = 800 and L + R = 400 make a width of 800 / 400 * 100 = 200. If
    // the divisor is 0 the side stays 0, and CreateFromDecorations refuses the crop.
    if (cw == 0 && ch == 0)
    {
        cw = Rint((T + B) / 2);
        ch = Rint((L + R) / 2);
    }
    else if (cw == 0 && L + R != 0)
        cw = Rint((T + B) / (L + R) * ch);
    else if (ch == 0 && T + B != 0)
        ch = Rint((L + R) / (T + B) * cw);
    return ocSize(std::max(0, cw), std::max(0, ch));
}

bool ocCropImage::CreateFromDecorations(const ListOfDecorations* list)
{
    if (m_DefaultCrop)
    {
        // The style has to be read from the old rectangle before the list is emptied, because
        // DefaultCropRect takes it from m_DefaultCropStyle. Without a rectangle it falls back to
        // plain.
        ocCropRect* own = GetCropRect(nullptr);
        m_DefaultCropStyle = own ? own->GetStyle() : CropRectPlain;
        ocCropRect* fresh = DefaultCropRect();
        SetDecorations(nullptr);
        m_Decorations.Insert(fresh);
        SetCroppedSize(ocSize(0, 0));
    }
    // Has to come before ResultSize, which reads the corners and the view rectangle stored here.
    GetCropInfo(list);
    MakeLazy();
    FreeImages(true);
    MakeDependentsLazy();

    const ocSize size = ResultSize();
    // Stores the sides that were derived from the corners. A perspective view takes its size from
    // m_ViewRect, so the cropped size is left as it was.
    if (!ViewsInPerspective())
        m_CroppedSize = size;
    m_Width = size.width;
    m_Height = size.height;
    // By now the new width and height are set and the earlier images released, so a failure does
    // not bring the previous crop back.
    if (m_CornersValid && m_Width != 0 && m_Height != 0)
    {
        ComputeFOV();
        return true;
    }
    ocImageServices::MessageBox(Cor_Message(wxGetTranslation(L"Cannot crop image because crop region is not defined.")),
                                wxOK | wxICON_HAND);
    return false;
}

// Works from m_Width, m_PerspectiveCrop, m_Above and m_Below, so these have to be current. For a
// perspective crop or a source that is no panorama the angles stay 0.
void ocCropImage::ComputeFOV()
{
    // A crop of a stitched panorama keeps the panorama's projection; every other crop is flat.
    m_Projection = ProjectionFlat;
    m_HFov = m_VFovAbove = m_VFovBelow = 0;
    ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(m_Source);
    if (m_PerspectiveCrop || !panorama)
        return;
    m_Projection = panorama->m_Projection;
    const int w = m_Width;
    ListOfImages* sources = panorama->GetSourceImages();
    // An empty list or an image of another type gives null, and the field of view then comes from
    // the panorama's own values further down.
    ocAlignableImage* first = sources && !sources->IsEmpty() ? dynamic_cast<ocAlignableImage*>(sources->GetFirst()->GetData()) : nullptr;
    ocAlignableImage* last = sources && !sources->IsEmpty() ? dynamic_cast<ocAlignableImage*>(sources->GetLast()->GetData()) : nullptr;
    if (panorama->GetConnectEnds() && first && last)
    {
        // The length of one turn: from the first image to its repeat at the end.
        const ocPoint a = panorama->GetPosition(first), b = panorama->GetPosition(last);
        const double turn = std::hypot(b.x - a.x, b.y - a.y);
        // A crop within 2 pixels of a full turn counts as exactly 360 degrees, which absorbs
        // rounding. With a turn of 5000 pixels, a width of 4999 gives 360 and a width of 2500
        // gives 180.
        if (std::fabs(w - turn) <= 2.0)
            m_HFov = 360.0;
        else if (turn > 0)
            m_HFov = static_cast<int>(static_cast<unsigned>(w) * 360u) / turn;
    }
    else if (panorama->m_FilmPlane == 1 && panorama->m_Width > 0)
        m_HFov = w * panorama->m_HFov / panorama->m_Width;
    else if (panorama->m_FocalLength > 0)
        m_HFov = (w * 360) / (2 * M_PI * panorama->m_FocalLength);
    // Comes last because the vertical angles are derived from the horizontal one just found. Above
    // and below are kept apart, since the horizon need not be in the middle.
    m_VFovAbove = VFOVfromHFOV(m_HFov, m_Projection, m_Above);
    m_VFovBelow = VFOVfromHFOV(m_HFov, m_Projection, m_Below);
}

// ---------------------------------------------------------------------------------------------------
// Style conversion

void ocCropImage::SetStyle(ocWindow* window, CropStyle style, int width, int height)
{
    const bool changed = style != m_CropStyle;
    // Repeating the current style has no effect on the image's own list, except for the fixed
    // size, where width and height may be new. With a window the conversion goes ahead, since its
    // decorations may be of another style than m_CropStyle.
    if (!changed && style != CropStyleFixedSize && !window)
        return;
    Vector2 c[4], leftMid, centre, rightMid, dir, down;
    bool defined[4], perspective;
    double above = 0, below = 0;
    if (window)
    {
        // The corners are read before the old decorations are discarded; afterwards they could not
        // be recovered.
        GetCorners(window, c, defined, &leftMid, &centre, &rightMid, &dir, &down, &above, &below);
        window->DiscardDecorations(nullptr);
    }
    else
    {
        GetCorners(&m_Decorations, &perspective, c, defined, &leftMid, &centre, &rightMid, &dir, &down, &above, &below);
        SetDecorations(nullptr);
    }
    // Kept because m_CropStyle may change on the next line, while the choice of decorations below
    // still depends on the old style.
    const CropStyle previous = m_CropStyle;
    if (changed && !window)
        m_CropStyle = style;
    if (changed)
        m_NextCorner = 0;
    // With a window given, the image's own style and fixed size stay untouched and only the
    // decorations in the window are converted.
    if (!window)
        m_FixedSize = ocSize(width, height);

    ocDecoration* made = nullptr;
    if (style == CropStyleRect)
    {
        bool completed = false;
        for (int k = 0; k < 4; ++k)
        {
            // The corners run around the rectangle, so the neighbours of k are k - 1 and k + 1,
            // modulo 4. One missing corner can be completed, and so can two opposite ones: (10,
            // 20) and (110, 80) as upper left and lower right give (110, 20) and (10, 80). Two
            // corners on the same side are not enough.
            const int before = (k + 3) % 4, after = (k + 1) % 4;
            if (defined[k] || !defined[before] || !defined[after])
                continue;
            // The missing corner of an axis-aligned rectangle from its two neighbours.
            const Vector2& horizontal = k % 2 == 0 ? c[before] : c[after];
            // For an even k the previous corner lies on the same vertical side and gives x, while
            // the next lies on the same horizontal side and gives y; for an odd k they swap roles.
            const Vector2& vertical = k % 2 == 0 ? c[after] : c[before];
            c[k] = Vector2(horizontal.x, vertical.y);
            defined[k] = completed = true;
        }
        if (defined[0] && defined[1] && defined[2] && defined[3])
        {
            // GetCorners returned before writing the horizon when a corner was missing, so it is
            // worked out here. If all four were present, its values are used.
            if (completed)
            {
                // The horizon of the completed corners.
                const Vector2 &UL = c[0], &UR = c[1], &LR = c[2], &LL = c[3];
                leftMid = 0.5 * (UL + LL);
                rightMid = 0.5 * (UR + LR);
                above = (Length(UL - leftMid) + Length(UR - rightMid)) / 2;
                below = (Length(LL - leftMid) + Length(LR - rightMid)) / 2;
            }
            ocCropRect* rect = new ocCropRect(CropRectPlain, leftMid, rightMid, above, below);
            // Neither lock applies to a rectangle made from corners, which were placed without
            // regard to a horizon or a full turn.
            rect->m_FixedHorizon = rect->m_FixedWidth = false;
            made = rect;
        }
    }
    else if (style == CropStyleFixedSize)
        made = new ocFixedSizeRect(ocPoint(static_cast<int>(c[0].x), static_cast<int>(c[0].y)), m_FixedSize);
    else if (style == CropStyleCorners || previous == CropStyleCornersCrop)
    {
        // GetCorners adds the margins to corner decorations whenever it reads them. Taking them
        // off here makes the new corners describe the same region, apart from rounding, whatever
        // decoration it came from.
        c[0] -= Vector2(m_MarginLeft, m_MarginTop);
        c[1] -= Vector2(-m_MarginRight, m_MarginTop);
        c[2] -= Vector2(-m_MarginRight, -m_MarginBottom);
        c[3] -= Vector2(m_MarginLeft, -m_MarginBottom);
        // Runs backwards because each corner goes in at the head of the list, which leaves them in
        // the order 0 to 3.
        for (int k = 3; k >= 0; --k)
            if (defined[k])
            {
                ocCorner* corner = new ocCorner(ocPoint(Rint(c[k].x), Rint(c[k].y)), k);
                if (window)
                    window->AddHeadDecoration(corner);
                else
                    m_Decorations.Insert(corner);
            }
    }
    if (made)
    {
        if (window)
            window->AddHeadDecoration(made);
        else
            m_Decorations.Insert(made);
    }
    // Only the image's own list feeds the stored geometry here; after a change in a window it
    // stays as it was.
    if (!window)
        GetCropInfo(&m_Decorations);
}

// ---------------------------------------------------------------------------------------------------
// The crop mode's window hooks

const wxCursor* ocCropImage::OnMouseMove(ocWindow* window, wxMouseEvent&, ocPoint)
{
    ListOfDecorations* list = ListOf(window);
    // The cursor announces what the next click will place. There can be only one rectangle or
    // frame, so once it exists the answer is null; corners can be placed again, so their cursor
    // stays.
    switch (m_CropStyle)
    {
    case CropStyleRect:
        return FirstOf<ocCropRect>(list) ? nullptr : ocWindow::crsCropRect;
    case CropStyleFixedSize:
        return FirstOf<ocFixedSizeRect>(list) ? nullptr : ocWindow::crsFixedSizeRect;
    case CropStyleCorners:
    case CropStyleCornersCrop:
        return CornerCursor(m_NextCorner);
    default:
        return nullptr;
    }
}

const wxCursor* ocCropImage::OnKeyDown(ocWindow*, wxKeyEvent& event, ocPoint)
{
    // The space bar skips a corner, so that the next click sets the one after it; after the lower
    // left it starts again at the upper left.
    if (event.GetKeyCode() != WXK_SPACE || (m_CropStyle != CropStyleCorners && m_CropStyle != CropStyleCornersCrop))
        return nullptr;
    m_NextCorner = (m_NextCorner + 1) % 4;
    return CornerCursor(m_NextCorner);
}

// Gives the decoration that the click creates or takes hold of, or null when the style allows no
// further one.
ocDecoration* ocCropImage::OnLButtonDown(ocWindow* window, wxMouseEvent&, ocPoint point)
{
    ListOfDecorations* list = ListOf(window);
    if (m_CropStyle == CropStyleFixedSize)
        return FirstOf<ocFixedSizeRect>(list) ? nullptr : new ocFixedSizeRect(point, m_FixedSize);
    if (m_CropStyle == CropStyleCorners || m_CropStyle == CropStyleCornersCrop)
    {
        const int k = m_NextCorner;
        // Advances with each click, so four clicks set the corners in turn and a fifth moves the
        // first one again.
        m_NextCorner = (k + 1) % 4;
        // A corner of this style that is already there is moved instead of doubled, which keeps
        // one decoration per corner.
        for (auto node = list->GetFirst(); node; node = node->GetNext())
            if (ocCorner* corner = dynamic_cast<ocCorner*>(node->GetData()))
                if (corner->GetStyle() == k)
                {
                    corner->SetPosition(point);
                    return corner;
                }
        return new ocCorner(point, k);
    }
    if (m_CropStyle != CropStyleRect || FirstOf<ocCropRect>(list))
        return nullptr;
    const double f = m_SourceFocalLength;
    // Holding Alt bypasses the default horizon and begins a free rectangle at the click instead.
    if (!wxGetKeyState(WXK_ALT) && f > 0)
    {
        // A rectangle of zero height on the default horizon, stretched by the drag that follows.
        ocCropRect* rect = DefaultCropRect();
        const Vector2 p(point.x, point.y), S = rect->m_Start, d = rect->m_Direction;
        // Measured before m_Start is moved below; afterwards the default width would be lost.
        const double along = Length(rect->m_End - rect->m_Start);
        // The normal points down, so a click above the horizon gives a positive value. With a
        // level horizon at y = 500 and a click at y = 300, above is 200 and below is -200: top and
        // bottom edge both lie at 300.
        rect->m_Above = Dot(S - p, rect->m_Normal);
        rect->m_Below = -rect->m_Above;
        // The click's foot on the horizon line, so the rectangle starts level with the pointer
        // while its horizon stays on the default one.
        rect->m_Start = S + Dot(p - S, d) * d;
        // Only a panorama that closes the full circle (whose default rectangle keeps its width)
        // starts with the whole turn.
        const double length = rect->m_FixedWidth ? along : 0;
        rect->m_End = rect->m_Start + length * d;
        // The fields were changed directly, so the centre and the corners have to be brought into
        // line before the rectangle is used.
        rect->m_Centre = 0.5 * (rect->m_Start + rect->m_End);
        rect->ComputeCorners();
        rect->m_Edit = 14;
        return rect;
    }
    ocCropRect* rect = new ocCropRect(m_DefaultCropStyle == CropRectPerspective && f > 0 ? CropRectPerspective : CropRectPlain,
                                      point, ocSize(0, 0));
    // A focal length above 0 gets here only with Alt held; the horizon is then locked all the
    // same, but it comes from the click and not from the default rectangle.
    rect->m_FixedHorizon = f > 0;
    rect->m_FixedWidth = false;
    rect->m_Edit = 15;
    return rect;
}

void ocCropImage::OnDecorationChanged(ocWindow*, ocDecoration* decoration)
{
    // Once a crop decoration has been edited by hand, CreateFromDecorations must not replace it
    // with a fresh default rectangle. Changes to other decorations leave the default on.
    if (dynamic_cast<ocCropRect*>(decoration) || dynamic_cast<ocFixedSizeRect*>(decoration) ||
        dynamic_cast<ocCorner*>(decoration))
        m_DefaultCrop = false;
}

int ocCropImage::Deactivate(ocWindow* window)
{
    // Without edits in the window there is nothing to lose, so leaving needs no question.
    if (!window || !window->GetDecorationsDidChange())
        return wxID_OK;
    ListOfDecorations* list = window->GetDecorationList();
    const unsigned int cropStyle = wxYES_NO | wxCANCEL | wxICON_EXCLAMATION;
    switch (m_CropStyle)
    {
    case CropStyleFixedSize:
        return FirstOf<ocFixedSizeRect>(list) ? Ask(window, L"Crop image?", cropStyle) : wxID_OK;
    case CropStyleRect:
        return FirstOf<ocCropRect>(list) ? Ask(window, L"Crop image?", cropStyle) : wxID_OK;
    case CropStyleCorners:
    case CropStyleCornersCrop:
    {
        bool have[4] = {false, false, false, false}, any = false;
        for (auto node = list->GetFirst(); node; node = node->GetNext())
            if (ocCorner* corner = dynamic_cast<ocCorner*>(node->GetData()))
            {
                any = true;
                // The style is used as an index, so the test keeps it inside the array. A corner
                // of another style still counts as present in `any`.
                if (corner->GetStyle() >= 0 && corner->GetStyle() < 4)
                    have[corner->GetStyle()] = true;
            }
        if (!any)
            return wxID_OK;
        // Four corners make a complete region. CropStyleCornersCrop offers to crop with fewer as
        // well, whereas CropStyleCorners can then only offer to discard them.
        if ((have[0] && have[1] && have[2] && have[3]) || m_CropStyle == CropStyleCornersCrop)
            return Ask(window, L"Crop image?", cropStyle);
        return Ask(window, L"Discard corners?", wxOK | wxCANCEL | wxICON_EXCLAMATION);
    }
    default:
        return wxID_OK;
    }
}

// ---------------------------------------------------------------------------------------------------
// Default crop rectangle

ocCropRect* ocCropImage::DefaultCropRect()
{
    // The focal length may be out of date while the image is lazy, and the choice of rectangle
    // below depends on it.
    if (m_Lazy)
        GetCropInfo(&m_Decorations);
    const double f = m_SourceFocalLength;
    // A perspective view needs a focal length, so without one the default falls back to a plain
    // rectangle.
    const CropRectStyle r = m_DefaultCropStyle == CropRectPerspective && f > 0 ? CropRectPerspective : CropRectPlain;
    if (ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(m_Source))
        return DefaultPanoramaCropRect(panorama, r);
    ocImage* S = m_Source;
    const int W = S ? S->m_Width : 0, H = S ? S->m_Height : 0;
    // The 25 pixel inset applies only when both sides are at least 100 pixels, which leaves 50 or
    // more between the edges.
    const bool inset = W > 99 && H > 99;
    if (inset && f > 0)
    {
        const double yh = S->GetHorizonFromFOV(S->m_HFov, S->m_VFovAbove, S->m_VFovBelow, S->m_Projection);
        // Above and below are measured from the horizon to the inset edges: with H = 1000 and the
        // horizon at 400 they are 375 and 575, so the rectangle runs from 25 to 975. The horizon
        // is locked because it follows from the source's field of view.
        ocCropRect* rect = new ocCropRect(r, Vector2(25.0, yh), Vector2(W - 25, yh), yh - 25, (H - yh) - 25);
        rect->m_FixedHorizon = true;
        rect->m_FixedWidth = false;
        return rect;
    }
    int x0 = inset ? 25 : 0, y0 = inset ? 25 : 0, x1 = inset ? W - 25 : W, y1 = inset ? H - 25 : H;
    // Cuts the same amount off both sides until the width spans about 140 degrees. With f = 1000
    // the limit is 2443.46 pixels, so a width of 3000 loses 278 on each side and keeps 2444. An f
    // of 0 cannot get in here, as r is then plain.
    if (r == CropRectPerspective && x1 - x0 > f * CropViewLimit)
    {
        const int c = static_cast<int>(std::floor((x1 - x0 - f * CropViewLimit) / 2));
        x0 += c;
        x1 -= c;
    }
    return new ocCropRect(r, x0, y0, x1, y1);
}

// ---------------------------------------------------------------------------------------------------
// Project-file record

namespace
{
// From this version on the record holds the default-crop flag; up to the others the field of view
// and the crop rectangles' locks were not stored.
constexpr int kDefaultCropAfter = 20;
constexpr int kFieldOfViewAfter = 53;
constexpr int kRectLocksAfter = 54;

void SerializeSize(ocProjectFile& file, ocSize& size)
{
    if (file.IsStoring())
    {
        file << size;
        return;
    }
    file >> size;
    // A size read from a file is checked before anything uses it; a negative or oversized side
    // ends the loading through Throw.
    if (size.width < 0 || size.height < 0 || size.width > ocImageLimits::kMaxSide || size.height > ocImageLimits::kMaxSide)
        file.Throw();
}

void SerializeInt(ocProjectFile& file, int& value)
{
    if (file.IsStoring())
        file << value;
    else
        file >> value;
}
}  // namespace

bool ocCropImage::SourceClosesTheCircle() const
{
    // The cast gives null for a missing source as well as for one that is no panorama, and both
    // count as not closed.
    ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(m_Source);
    return panorama && panorama->GetConnectEnds();
}

// The order of the fields is the record's format. Storing and loading go through the same
// sequence, so a new field needs a version test, as the default-crop flag has.
void ocCropImage::Serialize(ocProjectFile& file)
{
    ocSingleSourceImage::Serialize(file);
    SerializeFlag(file, m_AutoSize);
    SerializeSize(file, m_CroppedSize);
    SerializeFlag(file, m_KeepAspect);
    if (file.IsStoring())
        file << static_cast<int>(m_CropStyle) << m_NextCorner;
    else
    {
        // Both values are limited on reading, since the style selects the branches of the mouse
        // code and the next corner becomes a corner's style.
        m_CropStyle = ReadInRange(file, CropStyleRect, CropStyleCornersCrop);
        m_NextCorner = ReadInRange(file, 0, 3);
    }
    SerializeSize(file, m_FixedSize);
    for (int* margin : {&m_MarginLeft, &m_MarginRight, &m_MarginTop, &m_MarginBottom})
        SerializeInt(file, *margin);
    // An older record has no such flag, and m_DefaultCrop then keeps the value it had before
    // loading.
    if (file.IsStoring() || file.m_Version > kDefaultCropAfter)
        SerializeFlag(file, m_DefaultCrop);
    if (file.IsStoring())
        return;

    m_Lazy = true;
    // Has to follow the margins read above, which GetCorners adds to the corners, and to precede
    // the steps below, which use the focal length and the corners.
    GetCropInfo(&m_Decorations);
    if (file.m_Version <= kFieldOfViewAfter)
        ComputeFOV();
    if (file.m_Version <= kRectLocksAfter)
        ForEachCropRect([this](ocCropRect* rect) {
            // Records without stored locks get the ones that fit the source: a locked horizon for
            // a panoramic source and a locked width where the panorama closes the circle.
            rect->m_FixedHorizon = m_SourceFocalLength > 0;
            rect->m_FixedWidth = SourceClosesTheCircle();
        });
    // The picture's size is what its crop makes, whatever the record says.
    const ocSize size = ResultSize();
    // If the region is incomplete or a side comes out as 0, the recorded size stays in force.
    if (m_CornersValid && size.width > 0 && size.height > 0)
    {
        m_Width = size.width;
        m_Height = size.height;
    }
}

// Goes through the image's own list only; rectangles being edited in a window are not reached.
void ocCropImage::ForEachCropRect(const std::function<void(ocCropRect*)>& change)
{
    for (wxListOfDecorationsNode* node = m_Decorations.GetFirst(); node; node = node->GetNext())
        if (ocCropRect* rect = dynamic_cast<ocCropRect*>(node->GetData()))
            change(rect);
}
