// The preview's orientation warp: the stitched coordinate system that maps sphere directions to
// preview pixels, the up axis computed from the anchors the user drags on the latitude/longitude
// grid, the check that keeps every image within the solver's tilt limits, the grid itself, and
// "Apply warp", which hands the straightened pitches and rolls to the working panorama.
#include "wizard/ocWizPreview.h"

#include "frame/ocFrame.h"
#include "views/ocFieldBox.h"
#include "views/ocPanoramaWindow.h"

#include "align/ocAlignableImage.h"
#include "decorations/ocPolylineDecoration.h"
#include "decorations/ocSeam.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "stages/ocCropGeometry.h"

#include <cmath>
#include <vector>

using namespace ocCropVector;

namespace
{
// Stored pitches, rolls and limits are in degrees while the sphere mathematics works in radians;
// multiply by this to enter it, divide to leave it.
const double Degree = M_PI / 180;

Vector3 Add(Vector3 a, Vector3 b)
{
    return Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}

Vector3 Sub(Vector3 a, Vector3 b)
{
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}

double Dot(Vector3 a, Vector3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double Length(Vector3 a)
{
    return std::sqrt(Dot(a, a));
}

// The unit vector of a sphere direction (radians).
Vector3 Direction(double longitude, double latitude)
{
    // Longitude 0, latitude 0 gives (0, 0, 1), longitude 90 degrees gives (1, 0, 0), and a
    // positive latitude leans towards +y.
    return Vector3(std::cos(latitude) * std::sin(longitude), std::sin(latitude),
                   std::cos(latitude) * std::cos(longitude));
}

double Latitude(Vector3 w)
{
    // The atan2 form needs no unit vector and stays defined at the poles, where the horizontal
    // part is zero.
    return std::atan2(w.y, std::sqrt(w.x * w.x + w.z * w.z));
}

double Longitude(Vector3 w)
{
    // The result lies in [-pi, pi], so a line crossing the back of the sphere jumps by a full
    // turn; the grid code breaks its lines there.
    return std::atan2(w.x, w.z);
}

// Brings a grid offset into [-5, 5] degrees.
double GridOffset(double value)
{
    // Steps of 10 keep the offset on the same 10-degree raster: 37 goes to 27, 17, 7 and ends at
    // -3, and -180 + 10 * n - 3 still hits 37.
    while (value > 5)
        value -= 10;
    while (value < -5)
        value += 10;
    return value;
}

bool IsStraightUp(const Vector3& axis)
{
    // A NaN component compares unequal and so counts as a tilt.
    return axis == Vector3(0, 1, 0);
}
}  // namespace

// Positions and the up axis keep their old values, since m_AnchorSet decides whether a position
// counts. With m_DragAnchor at -1, a drag still under way moves nothing until the next press.
void ocWizPreview::ClearAnchors()
{
    for (bool& set : m_AnchorSet)
        set = false;
    m_DragAnchor = -1;
}

// ---- the stitched coordinate system ----

bool ocWizPreview::Spherical() const
{
    const ocPanoramaImage* preview = m_Frame ? m_Frame->m_WizardPreview : nullptr;
    return !preview || preview->m_Projection == ProjectionSpherical;
}

Vector2 ocWizPreview::ToPixel(double longitude, double latitude) const
{
    // The tangent form grows without bound towards the poles, so only the spherical projection can
    // show them.
    const double t = Spherical() ? latitude : std::tan(latitude);
    return m_Origin + ((m_ScaleU * longitude) * m_AxisU + (m_ScaleV * t) * m_AxisV);
}

void ocWizPreview::FromPixel(Vector2 pixel, double* longitude, double* latitude) const
{
    // Projecting onto the axes by dot products inverts ToPixel only because m_AxisU and m_AxisV
    // are perpendicular unit vectors; both scales must be nonzero.
    const Vector2 d = pixel - m_Origin;
    *longitude = Dot(d, m_AxisU) / m_ScaleU;
    const double t = Dot(d, m_AxisV) / m_ScaleV;
    *latitude = Spherical() ? t : std::atan(t);
}

double ocWizPreview::HorizonOffset(double pitchDegrees) const
{
    // Needs m_ScaleV to be set already. With a scale of 300, a pitch of 10 degrees gives about
    // 52.4 pixels in the spherical case and 52.9 with the tangent.
    return m_ScaleV * (Spherical() ? pitchDegrees * Degree : std::tan(pitchDegrees * Degree));
}

Vector2 ocWizPreview::WarpedCentre(ocAlignableImage* wrapper)
{
    // Uses the preview without a check, so callers must make sure that one exists.
    const ocPoint position = m_Frame->m_WizardPreview->GetPosition(wrapper);
    return Vector2(position.x + wrapper->AlignableWidth() / 2.0, position.y + wrapper->AlignableHeight() / 2.0) +
           wrapper->ToWarped(Vector2(0, 0));
}

void ocWizPreview::SetupStitchedCoordinateSystem()
{
    ocPanoramaImage* preview = m_Frame ? m_Frame->m_WizardPreview : nullptr;
    if (!preview)
        return;
    // This plain mapping, centred and with one focal length of pixels per radian, remains in force
    // when there are no sources or one of them is null.
    m_Origin = Vector2(preview->m_Width / 2, preview->m_Height / 2);
    m_AxisU = Vector2(1, 0);
    m_AxisV = Vector2(0, 1);
    m_ScaleU = m_ScaleV = preview->m_FocalLength;
    std::vector<ocAlignableImage*> sources = SourcesOf(preview);
    for (ocAlignableImage* source : sources)
        if (!source)
            return;
    if (sources.empty())
        return;
    // In a closed ring the distance between the two copies of the first image measures the real
    // horizontal scale and slope, so neither is taken from the focal length or assumed to be
    // level.
    if (preview->GetConnectEnds() && sources.size() > 1)
    {
        // The repeated first image lies one full turn from the first.
        const Vector2 c1 = WarpedCentre(sources.front()), c2 = WarpedCentre(sources.back());
        const Vector2 d = c2 - c1;
        // A full turn of 1885 pixels gives about 300 pixels per radian. Only the horizontal scale
        // is replaced; m_ScaleV stays at the focal length.
        m_ScaleU = Length(d) / (2 * M_PI);
        m_AxisU = Normalize(d);
        // A quarter turn of m_AxisU; for a level ring, (1, 0) gives (0, 1).
        m_AxisV = Vector2(-m_AxisU.y, m_AxisU.x);
        // Halfway between the two copies is longitude 0, which puts the copies themselves at -pi
        // and +pi.
        m_Origin = 0.5 * (c1 + c2);
        const double pitch = (sources.front()->m_Pitch + sources.back()->m_Pitch) / 2;
        m_Origin += HorizonOffset(pitch) * m_AxisV;
        return;
    }
    // Each image gives its own estimate of the horizon row, its centre row plus the offset for its
    // pitch, and the origin takes their average.
    double sum = 0;
    for (ocAlignableImage* source : sources)
        sum += WarpedCentre(source).y + HorizonOffset(source->m_Pitch);
    m_Origin.y = sum / sources.size();
}

// ---- the up axis ----

Matrix3 ocWizPreview::GetRotationForAxis(Vector3 axis)
{
    // The new axes become the matrix rows, so the rotation carries `axis` to (0, 1, 0), and an
    // axis of (0, 1, 0) gives the identity. The axis must not be zero or parallel to (1, 0, 0),
    // because the cross product for z would vanish.
    const Vector3 y = Normalize(axis);
    const Vector3 z = Normalize(CrossProduct(Vector3(1, 0, 0), y));
    const Vector3 x = Normalize(CrossProduct(y, z));
    return Matrix3(x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z);
}

ocWizPreview::CameraAxes ocWizPreview::AxesOf(ocAlignableImage* wrapper)
{
    // Only the longitude is taken from the pixel position. The vertical direction comes from
    // m_Pitch, so the latitude found here is dropped.
    double longitude = 0, latitude = 0;
    FromPixel(WarpedCentre(wrapper), &longitude, &latitude);
    const Matrix3 turn = RotationAroundY(longitude) * RotationAroundX(wrapper->m_Pitch * Degree);
    return {turn * Vector3(0, 0, 1), turn * (RotationAroundZ(wrapper->m_Roll * Degree) * Vector3(1, 0, 0))};
}

std::vector<ocWizPreview::CameraAxes> ocWizPreview::PreviewCameras()
{
    std::vector<CameraAxes> cameras;
    for (ocAlignableImage* source : SourcesOf(Preview()))
        if (source)
            cameras.push_back(AxesOf(source));
    return cameras;
}

void ocWizPreview::NewOrientation(const CameraAxes& camera, const Matrix3& R, double* pitch, double* roll)
{
    // The roll can't be read from the forward axis, which it leaves unchanged; that is why the
    // camera's right-hand direction is turned along with it.
    const Vector3 D = R * camera.forward;
    const Vector3 E = R * camera.right;
    *pitch = -Latitude(D);
    // Undoing the new yaw and then the new pitch leaves only the turn about the optical axis,
    // whose angle is the roll. With R as the identity the camera's own pitch and roll come back.
    const double yaw = Longitude(D);
    const Vector3 level = RotationAroundX(-*pitch) * (RotationAroundY(-yaw) * E);
    *roll = std::atan2(level.y, level.x);
}

void ocWizPreview::NewOrientation(ocAlignableImage* wrapper, const Matrix3& R, double* pitch, double* roll)
{
    NewOrientation(AxesOf(wrapper), R, pitch, roll);
}

bool ocWizPreview::WithinLimits(Vector3 axis, const std::vector<CameraAxes>& cameras) const
{
    // The limits are inclusive, and an empty camera list passes; callers check separately that a
    // preview exists.
    const Matrix3 R = GetRotationForAxis(axis);
    for (const CameraAxes& camera : cameras)
    {
        double pitch = 0, roll = 0;
        NewOrientation(camera, R, &pitch, &roll);
        // Written so that a NaN, which compares false both ways, fails.
        if (!(pitch >= m_PitchMin * Degree && pitch <= m_PitchMax * Degree && roll >= m_RollMin * Degree &&
              roll <= m_RollMax * Degree))
            return false;
    }
    return true;
}

bool ocWizPreview::CheckWarp(Vector3 axis)
{
    return Preview() && WithinLimits(axis, PreviewCameras());
}

void ocWizPreview::GetAnchorPositions(Vector3* out)
{
    // `out` needs AnchorCount + 1 elements. Unset anchors get a placeholder direction that callers
    // must ignore, and element 5 is written only when anchors 0 and 1 are both set.
    double longitude[AnchorCount] = {}, latitude[AnchorCount] = {};
    for (int k = 0; k < AnchorCount; ++k)
    {
        if (!m_AnchorSet[k])
        {
            out[k] = Vector3(1, 0, 0);
            continue;
        }
        FromPixel(m_AnchorPos[k], &longitude[k], &latitude[k]);
        out[k] = Direction(longitude[k], latitude[k]);
    }
    // Without anchor 2 this midpoint stands in as the third horizon point. Two anchors at the same
    // latitude then give three points at one height, whose plane is level, so the axis stays
    // upright even when they lie off the equator.
    if (m_AnchorSet[0] && m_AnchorSet[1])
        out[5] = Direction((longitude[0] + longitude[1]) / 2, (latitude[0] + latitude[1]) / 2);
}

// Works in stages: an axis from the horizon or the verticals, a fallback to straight up, the
// choice of the upper direction, and finally a reduction of the tilt until the cameras are within
// limits. With only anchor 0 set, neither branch applies and the axis is straight up.
Vector3 ocWizPreview::GetAnchorAxis(Vector3* a, bool* set)
{
    const Vector3 up(0, 1, 0);
    const Vector3 A = m_UpAxis;
    Vector3 axis = up;
    if (set[0] && set[1] && !set[3] && !set[4])
    {
        // The horizon: the normal of the plane through the three horizon points.
        const Vector3 a2 = set[2] ? a[2] : a[5];
        axis = CrossProduct(Sub(a[1], a2), Sub(a2, a[0]));
        if (Length(axis) < 0.0001)
        {
            // Points that nearly coincide define no plane. The two farthest apart, if at least
            // 0.01 apart, then give a great circle through the sphere's centre; if all are closer,
            // the tiny axis is replaced by straight up below.
            const double c01 = Length(Sub(a[1], a[0])), c12 = Length(Sub(a2, a[1])), c20 = Length(Sub(a[0], a2));
            if (c01 >= c12 && c01 >= c20 && c01 >= 0.01)
                axis = CrossProduct(a[1], a[0]);
            else if (c12 >= c01 && c12 >= c20 && c12 >= 0.01)
                axis = CrossProduct(a2, a[1]);
            else if (c20 >= c01 && c20 >= c12 && c20 >= 0.01)
                axis = CrossProduct(a[0], a2);
        }
    }
    else if ((set[0] && set[3]) || (set[1] && set[4]))
    {
        // The verticals: the line common to the two vertical planes.
        Vector3 h, g;
        // The normal of the plane through the sphere's centre and both anchors of one vertical;
        // the up axis must lie in that plane.
        if (set[3])
            h = CrossProduct(a[0], a[3]);
        // When the second anchor is unset or too close to the first, the plane through anchor 0
        // and the previous up axis takes over, which keeps that vertical as it was last shown.
        if (set[0] && (!set[3] || Length(h) < 0.0001))
            h = CrossProduct(a[0], A);
        if (set[4])
            g = CrossProduct(a[1], a[4]);
        if (set[1] && (!set[4] || Length(g) < 0.0001))
            g = CrossProduct(a[1], A);
        // With a single vertical, the second plane is chosen so that the result is the previous up
        // axis projected onto the vertical's plane, the smallest tilt that makes this line
        // upright.
        if (!set[0])
            h = CrossProduct(g, A);
        if (!set[1])
            g = CrossProduct(h, A);
        axis = CrossProduct(h, g);
    }
    // Parallel planes or coinciding points leave no usable direction, and normalizing a near-zero
    // vector would give a meaningless one.
    if (Length(axis) < 0.0001)
        axis = up;
    // A vector and its negative describe the same line, and the cross products may yield either;
    // taking the one with positive y keeps the panorama from turning upside down.
    if (axis.y < 0)
        axis = Vector3(-axis.x, -axis.y, -axis.z);
    axis = Normalize(axis);
    // The cameras stay where they are while the axes are tried: they are found once.
    const std::vector<CameraAxes> cameras = PreviewCameras();
    const bool previewed = Preview() != nullptr;
    auto passes = [&](Vector3 tried) { return previewed && WithinLimits(tried, cameras); };
    if (passes(axis))
        return axis;
    // There is no smaller tilt to search for, so straight up is returned even though it failed the
    // limits.
    if (IsStraightUp(axis))
        return up;
    // The tilt closest to the one asked for, within half a degree, that keeps every image within
    // the limits.
    Vector3 good = up, bad = axis;
    // Bisection: `bad` has failed, while `good` has passed or is still the untested straight up. A
    // request of 40 degrees needs seven halvings to get below half a degree. The min keeps
    // rounding above 1 out of acos, and with 1.0 as its first argument a NaN product also ends the
    // loop and returns straight up.
    while (std::acos(std::min(1.0, Dot(good, bad))) > M_PI / 360)
    {
        const Vector3 middle = Normalize(Add(good, bad) / 2);
        if (passes(middle))
            good = middle;
        else
            bad = middle;
    }
    return good;
}

// ---- the grid ----

Vector2 ocWizPreview::GridPoint(const Matrix3& back, double longitudeDegrees, double latitudeDegrees) const
{
    // The angles belong to the straightened frame; `back` returns the direction to the frame the
    // preview was stitched in, where ToPixel applies.
    const Vector3 w = back * Direction(longitudeDegrees * Degree, latitudeDegrees * Degree);
    return ToPixel(Longitude(w), Latitude(w));
}

bool ocWizPreview::FarFromAnchors(Vector2 p, std::initializer_list<int> anchors) const
{
    // Grid points this close to an anchor get no handle for another one, as two anchors almost on
    // top of each other determine the axis poorly.
    for (int k : anchors)
        if (m_AnchorSet[k] && Length(p - m_AnchorPos[k]) <= 10)
            return false;
    return true;
}

bool ocWizPreview::GridLineLeftOut(int j, const double* values) const
{
    // Values 0 and 1 are the lines through anchors 0 and 1; a grid line too close to one of
    // those gives way to it.
    if (j < 2)
        return !m_AnchorSet[j];
    for (int k = 0; k < 2; ++k)
        if (m_AnchorSet[k] && std::fabs(values[j] - values[k]) < 2)
            return true;
    return false;
}

int ocWizPreview::AddGridPoint(ocPolylineDecoration* grid, Vector2 p, bool join, int handle, int size)
{
    const int index = grid->AddPoint(p, join, handle, size);
    // A negative handle marks a point that only shapes the line and can't be dragged.
    if (handle >= 0)
        grid->SetHandleCursor(index, ocWindow::crsMyHand);
    return index;
}

void ocWizPreview::AddLatitudesToGrid(ocPolylineDecoration* grid, double* latitudes, int latitudeCount,
                                      double* longitudes, int longitudeCount, Matrix3 back)
{
    const bool* set = m_AnchorSet;
    for (int j = 0; j < latitudeCount; ++j)
    {
        if (GridLineLeftOut(j, latitudes))
            continue;
        Vector2 previous;
        // Entries 0 and 1 are the longitudes of the anchors, out of sequence with the rest, so the
        // line is traced over the regular values from 2 on.
        for (int i = 2; i < longitudeCount; ++i)
        {
            const Vector2 p = GridPoint(back, longitudes[i], latitudes[j]);
            // A longer jump is the wrap-around between the panorama's ends.
            const bool join = i > 2 && std::fabs(Dot(p - previous, m_AxisU)) <= m_ScaleU * M_PI;
            // The anchors are offered in order: first any point can become anchor 0, then points
            // on its latitude line anchor 1, then points on that line anchor 2. Once a vertical
            // anchor is set, anchor 2 is no longer offered.
            int handle = -1;
            if (!set[0])
                handle = 0;
            else if (!set[1])
                handle = j == 0 && FarFromAnchors(p, {0}) ? 1 : -1;
            else if (j == 0 && !set[2] && !set[3] && !set[4] && FarFromAnchors(p, {0, 1}))
                handle = 2;
            AddGridPoint(grid, p, join, handle, 5);
            previous = p;
        }
    }
}

void ocWizPreview::AddLongitudesToGrid(ocPolylineDecoration* grid, double* latitudes, int latitudeCount,
                                       double* longitudes, int longitudeCount, Matrix3 back)
{
    const bool* set = m_AnchorSet;
    // Half a turn in pixels; a larger step in x between neighbouring points is a wrap-around and
    // must not be joined.
    const double wrap = m_Frame->m_WizardPreview->m_FocalLength * M_PI;
    for (int j = 0; j < longitudeCount; ++j)
    {
        if (GridLineLeftOut(j, longitudes))
            continue;
        Vector2 previous;
        for (int i = 2; i < latitudeCount; ++i)
        {
            const Vector2 p = GridPoint(back, longitudes[j], latitudes[i]);
            const bool join = i > 2 && std::fabs(p.x - previous.x) <= wrap;
            // Vertical anchors lie on the meridians of anchors 0 and 1, and are offered only while
            // anchor 2 is unset, so the horizon and the vertical method never mix.
            int handle = -1;
            if (j == 1 && set[1] && !set[2] && !set[4] && FarFromAnchors(p, {0, 1, 3}))
                handle = 4;
            else if (j == 0 && set[0] && !set[2] && !set[3] && FarFromAnchors(p, {0, 1, 4}))
                handle = 3;
            AddGridPoint(grid, p, join, handle, 5);
            previous = p;
        }
    }
}

// Rebuilds the grid from the anchors on each call: anchor pixels become directions, directions an
// up axis, and the axis the rotation that the grid is drawn with. It relies on the mapping from
// SetupStitchedCoordinateSystem, which it does not set up itself.
void ocWizPreview::ShowWarp()
{
    ocPanoramaImage* preview = m_Frame ? m_Frame->m_WizardPreview : nullptr;
    ocPanoramaWindow* window = m_Frame ? m_Frame->GetPanoramaWindow() : nullptr;
    if (Method() != StitchManual || !preview || !window)
        return;
    ocPolylineDecoration* grid = nullptr;
    for (ocDecoration* decoration : *window->GetDecorationList())
    {
        if (ocPolylineDecoration* polyline = dynamic_cast<ocPolylineDecoration*>(decoration))
        {
            grid = polyline;
            // A grid that was hidden comes back without the anchors of before.
            if (!grid->GetVisible())
                ClearAnchors();
            grid->SetVisible(true);
        }
        else if (dynamic_cast<ocSeam*>(decoration))
            decoration->SetVisible(false);
    }

    Vector3 directions[AnchorCount + 1];
    GetAnchorPositions(directions);
    // GetAnchorAxis reads the previous m_UpAxis before this assignment replaces it, so the result
    // can depend on the axis shown before.
    m_UpAxis = GetAnchorAxis(directions, m_AnchorSet);
    const Matrix3 R = GetRotationForAxis(m_UpAxis);
    // The transpose of a rotation is its inverse.
    const Matrix3 B = Transpose(R);
    double latitude[2], longitude[2];
    for (int k = 0; k < 2; ++k)
    {
        // Measured in the straightened frame, the anchors give the latitude and longitude of the
        // grid lines that pass through them.
        const Vector3 turned = R * directions[k];
        latitude[k] = Latitude(turned) / Degree;
        longitude[k] = Longitude(turned) / Degree;
    }
    if (!m_AnchorSet[0])
        latitude[0] = longitude[0] = 0;
    if (!m_AnchorSet[1])
    {
        latitude[1] = latitude[0];
        longitude[1] = longitude[0] + 90;
    }

    if (grid)
    {
        grid->Invalidate();
        grid->ResetPoints();
    }
    else
        grid = new ocPolylineDecoration();
    // An anchor at longitude 37 gives e = -3, so the regular lines run from -183 to 177 and
    // include 37. The latitudes span -80 to 80 plus f, short of both poles.
    const double e = GridOffset(longitude[0]), f = GridOffset(latitude[0]);
    double latitudes[19] = {latitude[0], latitude[1]};
    for (int i = 2; i < 19; ++i)
        latitudes[i] = -80 + 10 * (i - 2) + f;
    double longitudes[39] = {longitude[0], longitude[1]};
    for (int i = 2; i < 39; ++i)
        longitudes[i] = -180 + 10 * (i - 2) + e;
    AddLatitudesToGrid(grid, latitudes, 19, longitudes, 39, B);
    AddLongitudesToGrid(grid, latitudes, 19, longitudes, 39, B);
    // The anchors go in last as larger, unconnected points tagged with their own number, so that
    // they can be grabbed and moved again.
    for (int k = 0; k < AnchorCount; ++k)
        if (m_AnchorSet[k])
            AddGridPoint(grid, m_AnchorPos[k], false, k, 9);
    grid->SetBounds(0, 0, preview->m_Width, preview->m_Height);
    window->AddHeadDecoration(grid);
}

// ---- dragging ----

void ocWizPreview::DecorationChanged(ocDecoration* decoration)
{
    ocPanoramaImage* preview = m_Frame ? m_Frame->m_WizardPreview : nullptr;
    ocPolylineDecoration* grid = dynamic_cast<ocPolylineDecoration*>(decoration);
    if (!preview || !grid)
        return;
    // A release moves no anchor; it only redraws the grid.
    if (!grid->m_ReleaseEvent)
    {
        if (grid->m_PressEvent)
        {
            // The index is valid only at the press, because ShowWarp rebuilds the points after
            // every change. The start position and the anchor number are therefore kept in members
            // for the rest of the drag.
            const int index = grid->m_ActiveIndex;
            const bool valid = index >= 0 && index < static_cast<int>(grid->m_Points.GetCount());
            m_GrabPos = valid ? Vector2(grid->m_Points[index].x, grid->m_Points[index].y) : Vector2();
            m_DragAnchor = valid ? grid->m_Points[index].tag : -1;
        }
        const int k = m_DragAnchor;
        if (k >= 0 && k < AnchorCount)
        {
            // This also runs on the press itself, so a click without movement already turns the
            // grid point into an anchor.
            m_AnchorSet[k] = true;
            // The offset from the press point is added to the point's own position, so it doesn't
            // jump to the mouse: grabbed at 100 with the press at 102, a move to 112 puts it at
            // 110.
            Vector2 p(m_GrabPos.x + grid->m_CurrentPoint.x - grid->m_PressPoint.x,
                      m_GrabPos.y + grid->m_CurrentPoint.y - grid->m_PressPoint.y);
            // The anchor stays one pixel inside the preview.
            p.x = std::min(std::max(p.x, 1.0), preview->m_Width - 1.0);
            p.y = std::min(std::max(p.y, 1.0), preview->m_Height - 1.0);
            m_AnchorPos[k] = p;
            // Key steps accumulate: the position reached becomes the new start and the offset
            // returns to zero, otherwise the next key would apply this step again.
            if (grid->m_KeyEvent)
            {
                m_GrabPos = p;
                grid->m_CurrentPoint = grid->m_PressPoint;
            }
        }
    }
    ShowWarp();
}

// ---- applying ----

void ocWizPreview::ApplyWarp()
{
    // The rotation is taken before anything below clears the anchors or restitches the preview.
    const Matrix3 R = GetRotationForAxis(m_UpAxis);
    ocPanoramaImage* preview = m_Frame ? m_Frame->m_WizardPreview : nullptr;
    ocPanoramaImage* working = Document() ? Document()->m_WizardPanorama : nullptr;
    if (!preview || !working)
        return;
    ocPanoramaWindow* window = m_Frame->GetPanoramaWindow();
    const std::vector<ocAlignableImage*> copies = SourcesOf(preview), sources = SourcesOf(working);
    const size_t n = sources.size();
    for (size_t i = 0; i < copies.size() && i < n; ++i)
    {
        if (!copies[i] || !sources[i])
            continue;
        double pitch = 0, roll = 0;
        // The orientation is computed from the preview copy, whose mapping the warp was drawn in,
        // and written to the working image at the same index.
        NewOrientation(copies[i], R, &pitch, &roll);
        pitch /= Degree;
        roll /= Degree;
        working->SetPitch(sources[i], pitch, true, window);
        working->SetRoll(sources[i], roll, true, window);
        // The solution records keep the solver's own unit, degrees.
        if (i + 1 < n)
        {
            sources[i]->m_SimplexApplied.thisPitch = pitch;
            sources[i]->m_SimplexApplied.thisRoll = roll;
        }
        // An image is `this` in its own pair record and `that` in the record of the image before
        // it, so both must receive the new values.
        if (i >= 1 && sources[i - 1])
        {
            sources[i - 1]->m_SimplexApplied.thatPitch = pitch;
            sources[i - 1]->m_SimplexApplied.thatRoll = roll;
        }
    }
    if (working->GetConnectEnds() && n >= 2)
    {
        // Spread the closing error around the ring, so that the first image's values in the first
        // and the last pair agree.
        const int m = static_cast<int>(n) - 1;
        const ocSimplexVector& first = sources[0]->m_SimplexApplied;
        const ocSimplexVector& last = sources[n - 2]->m_SimplexApplied;
        // Taken by value before the loop, since `first` and `last` refer to records that the loop
        // changes.
        const double dp = last.thatPitch - first.thisPitch, dr = last.thatRoll - first.thisRoll;
        const double half = m / 2.0;
        // The correction runs linearly from +half to -half of the error. With m = 4 and dp = 2,
        // the first image gains 1, the middle one is unchanged and the closing one loses 1. Record
        // j's `that` and record j + 1's `this` use the same factor, so shared images stay
        // consistent.
        for (int j = 0; j < m; ++j)
        {
            ocSimplexVector& record = sources[j]->m_SimplexApplied;
            record.thisPitch -= dp * (j - half) / m;
            record.thisRoll -= dr * (j - half) / m;
            record.thatPitch -= dp * (j + 1 - half) / m;
            record.thatRoll -= dr * (j + 1 - half) / m;
        }
    }
    // The anchors were placed on the old orientation and would tilt the newly stitched preview
    // again.
    ClearAnchors();
    ShowSeam(m_PairList ? m_PairList->GetSelection() : -1);
    TransferDataToWindow();
    DoPreview();
    Document()->m_ImagesChanged = true;
}

void ocWizPreview::OnApplyWarp(wxCommandEvent&)
{
    ApplyWarp();
}

void ocWizPreview::OnApplyWarpUpdate(wxUpdateUIEvent& event)
{
    // Without a tilt there is nothing to apply.
    event.Enable(m_Solved && !IsStraightUp(m_UpAxis));
}

void ocWizPreview::OnResetWarp(wxCommandEvent&)
{
    ClearAnchors();
    ShowWarp();
    TransferDataToWindow();
}

void ocWizPreview::OnResetWarpUpdate(wxUpdateUIEvent& event)
{
    ocPanoramaWindow* window = m_Frame ? m_Frame->GetPanoramaWindow() : nullptr;
    if (!window)
        return;
    // For manual stitching the button is also enabled while no grid is listed, because resetting
    // calls ShowWarp, which then creates one.
    bool gridListed = false;
    for (ocDecoration* decoration : *window->GetDecorationList())
        gridListed = gridListed || dynamic_cast<ocPolylineDecoration*>(decoration) != nullptr;
    event.Enable((m_Solved && !IsStraightUp(m_UpAxis)) || (Method() == StitchManual && !gridListed));
}
