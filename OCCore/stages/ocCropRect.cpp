/*
 * Keeps a crop as a horizon from m_Start to m_End with the distances m_Above and m_Below to its
 * two long edges; direction, normal and corners are derived from these by ComputeCorners, which
 * has to follow each change. GetPanoramicAttributes reads the window's current image and turns the
 * distances into angles and an output size. SetFOV goes the other way and needs the focal length
 * found there. Drawing refreshes these attributes first, then adds the curved outline of a
 * perspective view. The project record is checked and brought within limits after reading, and the
 * cursor tables are shared by all instances.
 */
#include "stages/ocCropRect.h"

#include "decorations/ocMask.h"
#include "decorations/ocWindow.h"
#include "document/ocPanoramaImage.h"
#include "document/ocProjectFile.h"
#include "document/ocSettingRanges.h"
#include "image/ocImage.h"

#include <wx/brush.h>
#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(ocCropRect, ocRectDecoration);

using namespace ocCropVector;

namespace
{
// Record fields by file version.
constexpr int kLastVersionWithoutStyle = 43;
// Records up to version 26 hold the two extents as integers, later ones in the members' own type.
constexpr int kLastVersionWithIntegerExtents = 26;
constexpr int kLastVersionWithoutLocks = 54;

const double DegreesPerRadian = 57.29577951308232;

using ocMask::Rint;

// Caps the upper side only, so a negative angle passes through unchanged.
double Limited(double angle, double limit)
{
    return std::min(angle, limit);
}
} // namespace

// Indexed by edit code. Codes 1 to 4 stand for the corners, which CornerEdit and EditCorner
// translate to and from the corner indices 0 to 3.
const wxCursor* ocCropRect::CursorEdit[16];
int ocCropRect::CornerEdit[5];
int ocCropRect::EditCorner[4];
bool ocCropRect::fInitialized = false;

void ocCropRect::Initialize()
{
    // A table made before the program's cursors exist is filled again once they do.
    if (fInitialized && CursorEdit[1])
        return;
    const wxCursor* cursors[13] = {nullptr,
                                   ocWindow::crsSizeNWSE, ocWindow::crsSizeNESW, ocWindow::crsSizeNWSE, ocWindow::crsSizeNESW,
                                   ocWindow::crsMyHand, ocWindow::crsMyHand,
                                   ocWindow::crsSizeNS, ocWindow::crsSizeWE, ocWindow::crsSizeNS, ocWindow::crsSizeWE,
                                   ocWindow::crsSizeWE, ocWindow::crsSizeNS};
    // The list has 13 entries, so the slots from 13 on stay null.
    std::fill(CursorEdit, CursorEdit + 16, nullptr);
    std::copy(cursors, cursors + 13, CursorEdit);
    for (int k = 0; k < 4; ++k)
    {
        EditCorner[k] = k + 1;
        CornerEdit[k + 1] = k;
    }
    fInitialized = true;
}

ocCropRect::ocCropRect()
{
    ComputeCorners();
    Initialize();
}

ocCropRect::ocCropRect(CropRectStyle style, int x1, int y1, int x2, int y2)
    : ocRectDecoration(x1, y1, x2, y2), m_Style(style)
{
    InitHorizon(x1, y1, x2, y2);
}

ocCropRect::ocCropRect(CropRectStyle style, ocPoint point, ocSize size)
    : ocCropRect(style, point.x, point.y, point.x + size.width, point.y + size.height)
{
}

ocCropRect::ocCropRect(CropRectStyle style, ocRect rect) : ocCropRect(style, rect.left, rect.top, rect.right, rect.bottom) {}

void ocCropRect::InitHorizon(int x1, int y1, int x2, int y2)
{
    // Integer halving can put the horizon half a pixel off the middle, but the two extents still
    // add up to the full height: y from 10 to 21 gives a horizon at 15, with 5 above and 6 below.
    const int ym = (y1 + y2) / 2;
    m_Start = Vector2(x1, ym);
    m_Centre = Vector2((x1 + x2) / 2, ym);
    m_End = Vector2(x2, ym);
    m_Above = ym - y1;
    m_Below = y2 - ym;
    ComputeCorners();
    Initialize();
}

ocCropRect::ocCropRect(CropRectStyle style, Vector2 start, Vector2 end, double above, double below)
    : m_Style(style), m_Start(start), m_Centre(0.5 * (start + end)), m_End(end), m_Above(above), m_Below(below)
{
    // The base class gets no rectangle here, so its flags, position and size are set by hand. The
    // box is rounded outwards to hold a tilted crop: corners from x = 10.2 to 99.5 give position
    // 10 and width 90.
    m_Visible = m_Enabled = true;
    ComputeCorners();
    double x0 = m_Corners[0].x, y0 = m_Corners[0].y, x1 = x0, y1 = y0;
    for (const Vector2& c : m_Corners)
    {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    const int x = static_cast<int>(std::floor(x0)), y = static_cast<int>(std::floor(y0));
    m_Position = ocPoint(x, y);
    m_Size = ocSize(static_cast<int>(std::ceil(x1)) - x, static_cast<int>(std::ceil(y1)) - y);
    Initialize();
}

// The fields are named one by one, so a new one has to be added here or the copy will not carry it
// over. The focal length and the angles are not in the list; GetPanoramicAttributes works them out
// again.
ocCropRect::ocCropRect(const ocCropRect& o)
    : ocRectDecoration(o),
      m_Style(o.m_Style),
      m_Start(o.m_Start),
      m_Centre(o.m_Centre),
      m_End(o.m_End),
      m_Direction(o.m_Direction),
      m_Normal(o.m_Normal),
      m_Above(o.m_Above),
      m_Below(o.m_Below),
      m_HSymmetric(o.m_HSymmetric),
      m_VSymmetric(o.m_VSymmetric),
      m_FixedHorizon(o.m_FixedHorizon),
      m_FixedWidth(o.m_FixedWidth)
{
    std::copy(o.m_Corners, o.m_Corners + 4, m_Corners);
    Initialize();
}

ocDecoration* ocCropRect::Clone() const
{
    return new ocCropRect(*this);
}

Vector2 ocCropRect::GetCorner(CornerStyle k)
{
    return m_Corners[k];
}

CropRectStyle ocCropRect::GetStyle()
{
    return m_Style;
}

void ocCropRect::ComputeCorners()
{
    const double len = Length(m_End - m_Start);
    // A horizon of no length has no direction of its own, so the previous direction and normal
    // stay, which also avoids a division by zero.
    if (len > 0)
    {
        m_Direction = (1 / len) * (m_End - m_Start);
        m_Normal = Normal(m_Direction);
    }
    // The normal points to the lower side, hence the minus for the upper corners. A level horizon
    // from (0, 50) to (100, 50) with 30 above and 20 below has its upper left corner at (0, 20)
    // and its lower right one at (100, 70).
    m_Corners[CornerUpperLeft] = m_Start - m_Above * m_Normal;
    m_Corners[CornerUpperRight] = m_End - m_Above * m_Normal;
    m_Corners[CornerLowerRight] = m_End + m_Below * m_Normal;
    m_Corners[CornerLowerLeft] = m_Start + m_Below * m_Normal;
}

ocRect ocCropRect::GetBounds()
{
    // The horizon is drawn 5 units past both ends, so those points belong to the bounds as well as
    // the corners.
    const Vector2 points[6] = {m_Start - 5 * m_Direction, m_End + 5 * m_Direction, m_Corners[0], m_Corners[1],
                               m_Corners[2], m_Corners[3]};
    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const Vector2& p : points)
    {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return ocRect(static_cast<int>(std::floor(x0)) - 2, static_cast<int>(std::ceil(x1)) + 2,
                  static_cast<int>(std::floor(y0)) - 1, static_cast<int>(std::ceil(y1)) + 1);
}

void ocCropRect::Invalidate()
{
    ocDecoration::Invalidate();
}

// ---------------------------------------------------------------------------------------------------
// Angles and sizes

void ocCropRect::PerspectiveOutputSize()
{
    // Expects the angles in radians. Both sides are rounded outwards from the view axis: with f =
    // 1000 and 30 degrees to each side the edges at 577.35 become 578, a width of 1156. On a
    // cylinder the height needs no tangent, since m_Above and m_Below are already heights on the
    // view plane at the axis.
    const double f = m_FocalLength;
    m_OutputWidth = static_cast<int>(std::ceil(f * std::tan(m_AngleRight)) - std::floor(f * std::tan(-m_AngleLeft)));
    m_OutputHeight = m_Projection == ProjectionSpherical
                         ? static_cast<int>(std::ceil(f * std::tan(m_AngleBelow)) - std::floor(f * std::tan(-m_AngleAbove)))
                         : static_cast<int>(std::ceil(m_Below) - std::floor(-m_Above));
}

void ocCropRect::GetPanoramicAttributes()
{
    // Everything is reset first, so that each early return below leaves the values of a flat image
    // with its plain pixel size and no trace of an earlier panorama.
    m_ConnectEnds = false;
    m_Panorama = nullptr;
    m_FocalLength = 0;
    m_Projection = ProjectionFlat;
    m_AngleLeft = m_AngleRight = m_AngleAbove = m_AngleBelow = 0;
    m_OutputWidth = Rint(Length(m_End - m_Start));
    m_OutputHeight = Rint(m_Above + m_Below);
    ocImage* current = m_Window ? m_Window->GetCurrentImage() : nullptr;
    if (!m_Window || !m_Window->GetResultImage() || !current)
        return;
    // The current image may be a later stage, so the search goes back along the sources to the
    // first one that is panoramic or owns its projection.
    ocImage* defining = current;
    while (defining && defining->m_Projection != ProjectionSpherical && defining->m_Projection != ProjectionCylindrical &&
           !defining->m_OwnsProjection)
        defining = defining->m_Source;
    if (!defining)
        return;
    m_Projection = defining->m_Projection;
    const bool panoramic = m_Projection == ProjectionSpherical || m_Projection == ProjectionCylindrical;
    // A full circle has the circumference 2 * pi * f, so f follows from the width and the part of
    // the circle it covers: 3600 pixels over 180 degrees give about 1145.9. Taking the width of
    // the current image puts f in the pixels the crop is measured in. Without a field of view f
    // stays 0 and no angles are computed.
    if (panoramic && defining->m_HFov > 0)
        m_FocalLength = (current->m_Width * 360) / (2 * M_PI * defining->m_HFov);
    if ((m_Panorama = dynamic_cast<ocPanoramaImage*>(defining)))
        m_ConnectEnds = m_Panorama->GetConnectEnds();
    const double f = m_FocalLength;
    if (f <= 0)
        return;
    if (Perspective())
        m_ConnectEnds = false;
    // Along the horizon a distance is an arc, so dividing by f gives the angle. Upwards and
    // downwards this holds on a sphere, whereas a cylinder's height is f times the tangent.
    m_AngleLeft = Length(m_Start - m_Centre) / f;
    m_AngleRight = Length(m_End - m_Centre) / f;
    m_AngleAbove = m_Projection == ProjectionSpherical ? m_Above / f : std::atan(m_Above / f);
    m_AngleBelow = m_Projection == ProjectionSpherical ? m_Below / f : std::atan(m_Below / f);
    if (Perspective())
    {
        m_AngleLeft = Limited(m_AngleLeft, CropHalfAngleLimit);
        m_AngleRight = Limited(m_AngleRight, CropHalfAngleLimit);
        if (m_Projection == ProjectionSpherical)
        {
            m_AngleAbove = Limited(m_AngleAbove, CropHalfAngleLimit);
            m_AngleBelow = Limited(m_AngleBelow, CropHalfAngleLimit);
        }
        // This has to come before the conversion to degrees below, as it takes tangents of the
        // angles.
        PerspectiveOutputSize();
    }
    m_AngleLeft *= DegreesPerRadian;
    m_AngleRight *= DegreesPerRadian;
    m_AngleAbove *= DegreesPerRadian;
    m_AngleBelow *= DegreesPerRadian;
}

// Takes degrees and moves the ends and edges around a centre and direction that stay put. It does
// nothing until GetPanoramicAttributes has found a focal length.
void ocCropRect::SetFOV(double left, double right, double above, double below)
{
    const double f = m_FocalLength;
    if (f <= 0)
        return;
    // Called before and after the change, so that both the old and the new outline are repainted.
    Invalidate();
    const double toRadians = 3.141592653589793 / 180.0;
    m_AngleLeft = left * toRadians;
    m_AngleRight = right * toRadians;
    m_AngleAbove = above * toRadians;
    m_AngleBelow = below * toRadians;
    if (Perspective())
    {
        // Left and right are also kept from going below 0, which would put an end on the other
        // side of the centre. Above and below may be negative: that edge then lies across the
        // horizon.
        m_AngleLeft = std::max(0.0, Limited(m_AngleLeft, CropHalfAngleLimit));
        m_AngleRight = std::max(0.0, Limited(m_AngleRight, CropHalfAngleLimit));
        m_AngleAbove = Limited(m_AngleAbove, CropHalfAngleLimit);
        m_AngleBelow = Limited(m_AngleBelow, CropHalfAngleLimit);
    }
    m_Start = m_Centre - (m_AngleLeft * f) * m_Direction;
    m_End = m_Centre + (m_AngleRight * f) * m_Direction;
    const bool spherical = m_Projection == ProjectionSpherical;
    // The reverse of the formulas in GetPanoramicAttributes; the two have to agree, or angles read
    // and set again would move the edges.
    m_Above = spherical ? m_AngleAbove * f : f * std::tan(m_AngleAbove);
    m_Below = spherical ? m_AngleBelow * f : f * std::tan(m_AngleBelow);
    ComputeCorners();
    if (Perspective())
        PerspectiveOutputSize();
    else
    {
        m_OutputWidth = Rint(Length(m_End - m_Start));
        m_OutputHeight = Rint(m_Above + m_Below);
    }
    Invalidate();
}

void ocCropRect::SetSymmetric(bool horizontally, bool vertically)
{
    Invalidate();
    m_HSymmetric = horizontally;
    m_VSymmetric = vertically;
    bool changed = false;
    const double f = m_FocalLength;
    // Outside a perspective view the horizontal setting is just remembered, and the ends stay
    // where they are.
    if (horizontally && Perspective() && f > 0)
    {
        const double dl = Length(m_Start - m_Centre), dr = Length(m_End - m_Centre);
        if (dl != dr)
        {
            // The mean keeps the total length: 300 and 500 become 400 on each side of the centre.
            const double d = (dl + dr) / 2;
            Invalidate();
            m_Start = m_Centre - d * m_Direction;
            m_End = m_Centre + d * m_Direction;
            changed = true;
        }
    }
    if (vertically && m_Above != m_Below)
    {
        Invalidate();
        const double c = (m_Above + m_Below) / 2;
        // In a perspective view the horizon marks the view axis and must not move, so there the
        // edges move instead. Otherwise, with 30 above and 50 below, the horizon goes down by 10
        // and both extents become 40, which leaves both edges in place.
        if (!(Perspective() && f > 0))
        {
            // The edges stay and the horizon moves to the middle between them.
            const Vector2 shift = (c - m_Above) * m_Normal;
            m_Start += shift;
            m_Centre += shift;
            m_End += shift;
        }
        m_Above = m_Below = c;
        changed = true;
    }
    if (changed)
        ComputeCorners();
    Invalidate();
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void ocCropRect::DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double s)
{
    if (!m_Visible || !m_Window)
        return;
    SetStatePen(dc);
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    // The attributes depend on the image the window shows now, so they are refreshed at each
    // drawing, before the focal length is used.
    GetPanoramicAttributes();
    auto W = [&](const Vector2& p) { return wxPoint(Device(s * p.x) + dx, Device(s * p.y) + dy); };
    for (int k = 0; k < 4; ++k)
        dc->DrawLine(W(m_Corners[k]), W(m_Corners[(k + 1) % 4]));
    const int ex = Device(5 * m_Direction.x * s), ey = Device(5 * m_Direction.y * s);
    dc->DrawLine(Device(std::floor(s * m_Start.x - ex)) + dx, Device(std::floor(s * m_Start.y - ey)) + dy,
                 Device(std::ceil(s * m_End.x + ex)) + dx, Device(std::ceil(s * m_End.y + ey)) + dy);
    const bool perspective = Perspective() && m_FocalLength > 0;
    if (perspective || m_HSymmetric)
        dc->DrawLine(W(m_Centre - m_Above * m_Normal), W(m_Centre + m_Below * m_Normal));
    // An empty region stands for the whole drawing surface.
    if (perspective)
        DrawPerspective(dc, region.IsEmpty() ? wxRect(dc->GetSize()) : region.GetBox(), dx, dy, s);
}

int ocCropRect::Device(double v)
{
    // Far enough past any screen that a line drawn to it looks the same, near enough that the sum
    // with an offset stays an int.
    constexpr double kFar = 1 << 28;
    // NaN is tested first because clamp would let it through, and it has no integer to be turned
    // into.
    return std::isnan(v) ? 0 : Rint(std::clamp(v, -kFar, kFar));
}

int ocCropRect::Steps(double length)
{
    constexpr double kMostSteps = 1 << 16;
    // Gives about one step for 10 units, so 95 yields 10. The lower bound of 1 matters because
    // DrawPerspective divides by the result, and the upper one limits the vertex list.
    return static_cast<int>(std::clamp(std::isnan(length) ? 1.0 : std::floor(length / 10 + 0.5), 1.0, kMostSteps));
}

// Hatches the parts of the horizon beyond the view's limit and, between them, draws the two curved
// edges that straight output borders follow on the panorama, joined by short lines to the straight
// edges.
void ocCropRect::DrawPerspective(wxDC* dc, const wxRect& visible, int dx, int dy, double s)
{
    auto W = [&](const Vector2& p) { return wxPoint(Device(s * p.x) + dx, Device(s * p.y) + dy); };
    const double f = m_FocalLength, lim = Limit();
    const double dl = Length(m_Start - m_Centre), dr = Length(m_End - m_Centre);
    const double oL = dl - std::min(dl, lim), oR = dr - std::min(dr, lim);
    // The view's corners on the panorama, to draw only the hatching lines across it: as many as the
    // window can show, however far past the view's limit the horizon reaches.
    const Vector2 view[4] = {Vector2(visible.GetLeft() - dx, visible.GetTop() - dy) / s,
                             Vector2(visible.GetRight() + 1 - dx, visible.GetTop() - dy) / s,
                             Vector2(visible.GetLeft() - dx, visible.GetBottom() + 1 - dy) / s,
                             Vector2(visible.GetRight() + 1 - dx, visible.GetBottom() + 1 - dy) / s};
    auto hatch = [&](Vector2 from, double beyond, double sign) {
        // The gap is near 10 device units and is then adjusted so that line n falls exactly on the
        // limit. The negated test also turns away NaN.
        const double n = std::floor(s * beyond / 10 + 0.5);
        if (!(n >= 1) || !std::isfinite(n))
            return;
        const double step = beyond / n;
        double near = HUGE_VAL, far = -HUGE_VAL;
        for (const Vector2& corner : view)
        {
            const double along = sign * Dot(corner - from, m_Direction) / step;
            near = std::min(near, along);
            far = std::max(far, along);
        }
        for (double i = std::max(1.0, std::ceil(near)); i <= std::min(n, std::floor(far)); ++i)
        {
            const Vector2 q = from + (sign * i * step) * m_Direction;
            dc->DrawLine(W(q - m_Above * m_Normal), W(q + m_Below * m_Normal));
        }
    };
    hatch(m_Start, oL, 1);

    const bool spherical = m_Projection == ProjectionSpherical;
    const double width = std::min(dl, lim) + std::min(dr, lim);
    const int m = Steps(s * width);
    std::vector<wxPoint> vertices(m + 1);
    // The vertical offset on the panorama of a rectilinear height Y at horizontal distance X.
    auto offset = [&](double X, double Y) {
        // A fixed height Y comes closer to the horizon the further its column is from the axis. On
        // a cylinder with f = 1000, Y = 500 lies at 500 in the middle and at about 353.6 where X =
        // 1000.
        const double r = std::sqrt(X * X + f * f);
        return spherical ? f * std::atan(Y / r) : Y * f / r;
    };
    for (int pass = 0; pass < 2; ++pass)
    {
        double e = pass == 0 ? -m_Above : m_Below;
        if (spherical)
        {
            // On a sphere the extent is an arc, so it is limited and turned into a height on the
            // view plane, the form that offset expects.
            e = pass == 0 ? -std::min(m_Above, lim) : std::min(m_Below, lim);
            e = f * std::tan(e / f);
        }
        const double straight = pass == 0 ? m_Above : m_Below;
        const Vector2 edgeStart = m_Start + offset(f * std::tan(dl / f), e) * m_Normal;
        for (int j = 0; j <= m; ++j)
        {
            // The curve starts where the first hatching ends and covers just the part within the
            // limit.
            const double q = oL + j * width / m;
            const Vector2 H = m_Start + q * m_Direction;
            // The distance has no sign, which does no harm because offset squares X.
            const double X = f * std::tan(Length(H - m_Centre) / f);
            const Vector2 vertex = H + offset(X, e) * m_Normal;
            vertices[j] = W(vertex);
            if (j == 0 || j == m)
                continue;
            // With a negative extent the straight edge lies across the horizon, so the lines run
            // to a parallel of the horizon through edgeStart instead.
            const Vector2 to = straight >= 0 ? (pass == 0 ? H - m_Above * m_Normal : H + m_Below * m_Normal)
                                             : edgeStart + q * m_Direction;
            dc->DrawLine(vertices[j], W(to));
        }
        dc->DrawLines(m + 1, vertices.data());
    }
    hatch(m_End, oR, -1);
}

// ---------------------------------------------------------------------------------------------------
// Project record

void ocCropRect::Serialize(ocProjectFile& file)
{
    ocRectDecoration::Serialize(file);
    const bool storing = file.IsStoring();
    const int version = file.m_Version;
    // One list of fields serves reading and writing, which keeps the order the same in both
    // directions. Storing writes the full current layout whatever the version tests say.
    auto both = [&](auto& v) {
        if (storing)
            file << v;
        else
            file >> v;
    };
    // The style, the centre and the symmetry flags appear from version 44 on; in an older record
    // the centre becomes the middle of the horizon.
    if (storing || version > kLastVersionWithoutStyle)
        both(m_Style);
    both(m_Start);
    both(m_End);
    if (storing || version > kLastVersionWithoutStyle)
        both(m_Centre);
    else
        m_Centre = 0.5 * (m_Start + m_End);
    // These are derived values, but they have to be read to reach the fields behind them.
    // CheckRead works them out anew.
    both(m_Direction);
    both(m_Normal);
    for (Vector2& c : m_Corners)
        both(c);
    if (storing || version > kLastVersionWithIntegerExtents)
    {
        both(m_Above);
        both(m_Below);
    }
    else
    {
        int above = 0, below = 0;
        file >> above >> below;
        m_Above = above;
        m_Below = below;
    }
    if (storing || version > kLastVersionWithoutStyle)
    {
        SerializeFlag(file, m_HSymmetric);
        SerializeFlag(file, m_VSymmetric);
    }
    if (storing || version > kLastVersionWithoutLocks)
    {
        SerializeFlag(file, m_FixedHorizon);
        SerializeFlag(file, m_FixedWidth);
    }
    if (!storing)
        CheckRead(file);
}

// A style of no kind or a place that is no number is damage; the rest comes within the reach every
// crop the panel or a drag makes has.
void ocCropRect::CheckRead(ocProjectFile& file)
{
    // Clamp returns a valid style unchanged, so a difference means the value is out of range.
    if (m_Style != ocSettingRange::kCropStyle.Clamp(m_Style))
        file.Throw();
    // This runs before KeepInReach alters the numbers, while an infinity or NaN can still be
    // recognised as damage.
    for (double v : {m_Start.x, m_Start.y, m_End.x, m_End.y, m_Centre.x, m_Centre.y, m_Above, m_Below})
        if (!std::isfinite(v))
            file.Throw();
    KeepInReach();
}

void ocCropRect::KeepInReach()
{
    for (double* v : {&m_Start.x, &m_Start.y, &m_End.x, &m_End.y, &m_Centre.x, &m_Centre.y, &m_Above, &m_Below})
        ocSettingRange::kCropReach.Keep(*v, 0.0);
    // The direction, its normal and the corners follow from the rest; a horizon of no length keeps
    // the level one.
    if (Length(m_End - m_Start) == 0)
    {
        // ComputeCorners keeps the old direction when the length is 0, and after a read that would
        // be the one from the record, which CheckRead does not test.
        m_Direction = Vector2(1, 0);
        m_Normal = Normal(m_Direction);
    }
    ComputeCorners();
}
