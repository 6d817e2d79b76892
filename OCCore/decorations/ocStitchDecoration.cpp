/*
 * Ties a spot in one alignable image to a spot in another, and lets the user move either end by
 * mouse or arrow keys. An end keeps its spot in source coordinates, counted from the photograph's
 * centre, and a flag that it has been placed. Place turns both ends into pixel positions in the
 * image the window shows; bounds, drawing, hit test and zoom point work from that layout. HitTest
 * records the grabbed end and the kind of coordinates, which the press, move and release then use.
 * Edits end in SetSpotSource, warped ones after being pulled back onto picture and converted.
 */
#include "decorations/ocStitchDecoration.h"

#include "align/ocAlignableImage.h"
#include "decorations/ocArrowKeys.h"
#include "decorations/ocPairView.h"
#include "decorations/ocWindow.h"
#include "document/ocProjectFile.h"

#include <wx/dc.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocStitchDecoration, ocDecoration);

namespace
{
// Files up to this version keep no relative error.
constexpr int kLastVersionWithoutError = 52;
// Two placements of an end closer than this in both directions are the same.
constexpr double kSameSpot = 0.01;
// The pull-back onto picture stops when its interval is shorter than 0.1 pixel.
constexpr double kSearchLength2 = 0.01;

const ocRect kNoBounds(-10000, -10000, -10000, -10000);
const ocPoint kNoPoint(-10000, -10000);

Vector2 Plus(Vector2 a, Vector2 b) { return Vector2(a.x + b.x, a.y + b.y); }
Vector2 Minus(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y); }
Vector2 Times(Vector2 a, double f) { return Vector2(a.x * f, a.y * f); }
double Length2(Vector2 a) { return a.x * a.x + a.y * a.y; }

// Floor and Ceil hold for negative values too, where a plain cast would turn -0.5 into 0. Round
// takes halves to the even neighbour in the default rounding mode, 2.5 to 2.
int Floor(double v) { return static_cast<int>(std::floor(v)); }
int Ceil(double v) { return static_cast<int>(std::ceil(v)); }
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

// Half an image's size: the pixel position of the point at the image's centre.
Vector2 Half(const ocImage* image)
{
    return image ? Vector2(image->m_Width / 2.0, image->m_Height / 2.0) : Vector2();
}

// Whether the warped point falls on a pixel of the image that holds picture.
bool HoldsPicture(ocAlignableImage* image, Vector2 p)
{
    // Warped points count from the image's centre: in an image 400 wide, x = -200 is column 0 and
    // x = 200 is column 400, already outside.
    const double x = std::floor(image->m_Width / 2.0 + p.x);
    const double y = std::floor(image->m_Height / 2.0 + p.y);
    // Written as a negated in-range test so that a NaN coordinate, for which the comparisons are
    // false, is turned away before the casts.
    if (!(x >= 0 && x < image->m_Width && y >= 0 && y < image->m_Height))
        return false;
    unsigned short pixel[3];
    return image->ReadRectangle(static_cast<int>(x), static_cast<int>(y), 1, 1, pixel, true) > 0;
}

// The warped point, or, when it lies half a pixel or less from the edge of the picture or beyond,
// the point half a pixel inside the picture on the line from the photograph's centre.
Vector2 OnPicture(ocAlignableImage* image, Vector2 w)
{
    const Vector2 centre = image->ToWarped(Vector2(0, 0));
    const Vector2 d = Minus(w, centre);
    const double length = std::sqrt(Length2(d));
    // At the centre itself there is no direction to search along.
    const Vector2 u = length > 0 ? Times(d, 1.0 / length) : Vector2();
    const Vector2 p = Plus(w, Times(u, 0.5));
    // With p within 0.1 pixel of the centre there is no interval left to halve, so the point stays
    // even without picture under it.
    if (HoldsPicture(image, p) || Length2(Minus(p, centre)) <= kSearchLength2)
        return w;
    // lo stands for the picture side, starting at the centre, and hi for a point found without
    // picture; halving keeps those roles. With the edge 100 pixels out and w at 120, hi starts at
    // 120.5, closes in on 100, and the answer is about 99.5.
    Vector2 lo = centre, hi = p;
    while (Length2(Minus(hi, lo)) > kSearchLength2)
    {
        const Vector2 m = Times(Plus(lo, hi), 0.5);
        (HoldsPicture(image, m) ? lo : hi) = m;
    }
    return Minus(hi, Times(u, 0.5));
}

ocAlignableImage* ReadAlignableImage(ocProjectFile& file)
{
    return static_cast<ocAlignableImage*>(ReadImageReference(file, wxCLASSINFO(ocAlignableImage)));
}
} // namespace

ocStitchDecoration::ocStitchDecoration() = default;

ocStitchDecoration::ocStitchDecoration(ocAlignableImage* thisImage, ocAlignableImage* thatImage)
    : ocDecoration(ocPoint(0, 0), ocSize(0, 0))
{
    m_End[kThis].image = thisImage;
    m_End[kThat].image = thatImage;
}

// Takes over the image pointers, so both stitches name the same images, and works the bounds out
// anew from the copied ends.
ocStitchDecoration::ocStitchDecoration(const ocStitchDecoration& o)
    : ocDecoration(o), m_Id(o.m_Id), m_RelativeError(o.m_RelativeError)
{
    m_End[kThis] = o.m_End[kThis];
    m_End[kThat] = o.m_End[kThat];
    TakeBounds();
}

ocDecoration* ocStitchDecoration::Clone() const
{
    return new ocStitchDecoration(*this);
}

// ---------------------------------------------------------------------------------------------------
// Project record

void ocStitchDecoration::Serialize(ocProjectFile& file)
{
    ocDecoration::Serialize(file);
    if (file.IsLoading())
    {
        ReadFields(file);
        return;
    }
    // ReadFields takes the fields in exactly this order; a field added here needs the same place
    // there, and a version test like the relative error's for older files.
    file << m_Id;
    file.WriteObject(m_End[kThis].image);
    file.WriteObject(m_End[kThat].image);
    file << m_End[kThis].spot << m_End[kThat].spot;
    SerializeFlag(file, m_End[kThis].defined);
    SerializeFlag(file, m_End[kThat].defined);
    file << m_RelativeError;
}

// Images first named here are read in full; when the record is cut short they are deleted again
// and the point names none.
void ocStitchDecoration::ReadFields(ocProjectFile& file)
{
    auto read = [&] {
        int id;
        file >> id;
        // The stored int is cut to its low byte, the range SetId accepts: 321 becomes 65.
        m_Id = id & 0xFF;
        m_End[kThis].image = ReadAlignableImage(file);
        m_End[kThat].image = ReadAlignableImage(file);
        file >> m_End[kThis].spot >> m_End[kThat].spot;
        SerializeFlag(file, m_End[kThis].defined);
        SerializeFlag(file, m_End[kThat].defined);
        // An older record has no bytes for the error, so reading it regardless would eat into
        // whatever follows; -1.0 is set instead.
        if (file.m_Version > kLastVersionWithoutError)
            file >> m_RelativeError;
        else
            m_RelativeError = -1.0;
    };
    ReadNamingImages(file, read, [&] { m_End[kThis].image = m_End[kThat].image = nullptr; });
}

// ---------------------------------------------------------------------------------------------------
// Where the ends are

ocImage* ocStitchDecoration::CurrentImage()
{
    return m_Window ? m_Window->GetCurrentImage() : nullptr;
}

double ocStitchDecoration::WindowScale()
{
    return m_Window ? m_Window->GetScale() : 1.0;
}

// The source photographs are tested before the alignable images, and whatever matches none of
// them, a null image included, counts as the pair.
ocStitchDecoration::Shown ocStitchDecoration::ShownIn(ocImage* current)
{
    ocAlignableImage* thisImage = m_End[kThis].image;
    ocAlignableImage* thatImage = m_End[kThat].image;
    if (current)
    {
        if (thisImage && current == thisImage->m_Source)
            return Shown::ThisSource;
        if (thatImage && current == thatImage->m_Source)
            return Shown::ThatSource;
        if (current == thisImage)
            return Shown::ThisImage;
        if (current == thatImage)
            return Shown::ThatImage;
    }
    return Shown::Pair;
}

bool ocStitchDecoration::IsOwnPairView(ocImage* current)
{
    ocPairView* view = dynamic_cast<ocPairView*>(current);
    return view && m_End[kThis].image && view->GetFirstImage() == m_End[kThis].image;
}

// In a source photograph the end sits at its source spot; in its alignable image at its warped
// spot; in the view of the pair the second image lies at its offset to the first.
ocStitchDecoration::Layout ocStitchDecoration::Place()
{
    Layout l;
    l.shown = ShownIn(CurrentImage());
    l.scale = WindowScale();
    const Shown ownSource[2] = {Shown::ThisSource, Shown::ThatSource};
    const Shown ownImage[2] = {Shown::ThisImage, Shown::ThatImage};
    for (int side : {kThis, kThat})
    {
        const End& e = m_End[side];
        // An end the window does not show still gets a position, from its warped spot; the visible
        // flag tells drawing and grabbing to pass it over.
        if (e.image && l.shown == ownSource[side])
            l.at[side] = Plus(Half(e.image->m_Source), e.spot);
        else
            l.at[side] = Plus(Half(e.image), SpotWarped(side));
        // A second image of 400 x 300 at offset (350, 10) with the warped spot (-180, 20) has its
        // end at (20, 170) in its own pixels and at (370, 180) in the view.
        if (side == kThat && l.shown == Shown::Pair && e.image)
            l.at[side] = Plus(l.at[side], Vector2(e.image->m_DeltaX, e.image->m_DeltaY));
        l.visible[side] = e.defined && (l.shown == ownSource[side] || l.shown == ownImage[side] ||
                                        l.shown == Shown::Pair);
    }
    return l;
}

// Holds cross and label, which are sized in window pixels, as image pixels rounded outward. This
// end at (100, 100) spans 70 to 105 across and 79 to 105 down at scale 1, and 85 to 103 and 89 to
// 103 at scale 2. The rectangle's arguments go left, right, top, bottom.
ocRect ocStitchDecoration::EndBox(int side, Vector2 at, double s)
{
    const double before = side == kThis ? 30 : 5;
    const double after = side == kThis ? 5 : 30;
    return ocRect(Floor(at.x - before / s), Ceil(at.x + after / s), Floor(at.y - 21 / s), Ceil(at.y + 5 / s));
}

ocRect ocStitchDecoration::GetBounds()
{
    const Layout l = Place();
    const bool thisDefined = m_End[kThis].defined, thatDefined = m_End[kThat].defined;
    // An end is measured alone when the window shows its image, or when the other end is not
    // defined, whatever is shown then. The union is left for a pair with both ends defined.
    if (thisDefined && (l.shown == Shown::ThisImage || l.shown == Shown::ThisSource || !thatDefined))
        return EndBox(kThis, l.at[kThis], l.scale);
    if (thatDefined && (l.shown == Shown::ThatImage || l.shown == Shown::ThatSource || !thisDefined))
        return EndBox(kThat, l.at[kThat], l.scale);
    if (!thisDefined || !thatDefined)
        return kNoBounds;
    ocRect both;
    both.UnionRect(EndBox(kThis, l.at[kThis], l.scale), EndBox(kThat, l.at[kThat], l.scale));
    return both;
}

void ocStitchDecoration::TakeBounds()
{
    const ocRect b = GetBounds();
    m_Position = ocPoint(b.left, b.top);
    m_Size = ocSize(b.right - b.left, b.bottom - b.top);
}

ocPoint ocStitchDecoration::GetZoomPoint()
{
    ocImage* current = CurrentImage();
    if (!current)
        return kNoPoint;
    const Layout l = Place();
    int side = kNone;
    switch (l.shown)
    {
    case Shown::ThisSource:
    case Shown::ThisImage:
        side = kThis;
        break;
    case Shown::ThatSource:
    case Shown::ThatImage:
        side = kThat;
        break;
    case Shown::Pair:
        side = IsOwnPairView(current) ? kThis : kNone;
        break;
    }
    if (side == kNone)
        return kNoPoint;
    return ocPoint(Round(l.at[side].x), Round(l.at[side].y));
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void ocStitchDecoration::DrawAtWithScale(wxDC* dc, const wxRegion&, int dx, int dy, double s)
{
    if (!GetVisible())
        return;
    SetStatePen(dc);
    SetStateBrush(dc);
    dc->SetBackgroundMode(wxTRANSPARENT);
    dc->SetTextForeground(*wxBLACK);
    // The id serves as a character code, so 65 draws the letter A.
    const wxString label(wxUniChar(static_cast<unsigned>(GetId())));
    const Layout l = Place();
    for (int side : {kThis, kThat})
    {
        if (!l.visible[side])
            continue;
        const int x = dx + Round(s * l.at[side].x);
        const int y = dy + Round(s * l.at[side].y);
        // DrawLine omits the end point, hence the +6: each stroke covers 11 pixels with the spot
        // in the middle.
        dc->DrawLine(x, y - 5, x, y + 6);
        dc->DrawLine(x - 5, y, x + 6, y);
        // This end's label up and to the left of its cross, that end's up and to the right.
        if (side == kThis)
        {
            DrawRectangle(dc, x - 30, y - 21, x - 5, y - 5);
            dc->DrawText(label, x - 21, y - 21);
        }
        else
        {
            DrawRectangle(dc, x + 6, y - 21, x + 31, y - 5);
            dc->DrawText(label, x + 15, y - 21);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Mouse and keys

int ocStitchDecoration::GrabAt(const Layout& l, double px, double py)
{
    // Label and cross sizes are window pixels, so they are divided by the scale to compare with an
    // image position: at scale 2 a label 25 wide covers 12.5.
    const double s = l.scale, t = Tolerance();
    const Vector2 p1 = l.at[kThis], p2 = l.at[kThat];
    auto inside = [px, py](double left, double right, double top, double bottom) {
        return std::floor(left) <= px && px <= std::ceil(right) && std::floor(top) <= py && py <= std::ceil(bottom);
    };
    // The labels come first; only that end's label has the tolerance around it.
    bool hitThis = l.visible[kThis] && inside(p1.x - 30 / s, p1.x - 5 / s, p1.y - 21 / s, p1.y - 5 / s);
    bool hitThat = l.visible[kThat] &&
                   inside(p2.x + 5 / s - t, p2.x + 30 / s + t, p2.y - 21 / s - t, p2.y - 5 / s + t);
    Vector2 c1(p1.x - 12.5 / s, p1.y - 13 / s), c2(p2.x + 12.5 / s, p2.y - 13 / s);
    // The crosses are tried just when neither label is hit, so a label lying over the other end's
    // cross wins. At scale 2 with a tolerance of 1 a cross reaches 3.5 pixels from its spot,
    // before rounding outward.
    if (!hitThis && !hitThat)
    {
        const double r = 5 / s + t;
        hitThis = l.visible[kThis] && inside(p1.x - r, p1.x + r, p1.y - r, p1.y + r);
        hitThat = l.visible[kThat] && inside(p2.x - r, p2.x + r, p2.y - r, p2.y + r);
        c1 = p1;
        c2 = p2;
    }
    if (hitThis && hitThat)
    {
        const Vector2 p(px, py);
        return Length2(Minus(p, c1)) < Length2(Minus(p, c2)) ? kThis : kThat;
    }
    return hitThis ? kThis : hitThat ? kThat : kNone;
}

const wxCursor* ocStitchDecoration::HitTest(ocPoint pt)
{
    // Cleared first, so that an early return leaves no end from an earlier test to be dragged.
    m_Grabbed = kNone;
    m_WarpedMode = true;
    if (!GetVisible() || !m_Enabled)
        return nullptr;
    const Layout l = Place();
    m_WarpedMode = l.shown != Shown::ThisSource && l.shown != Shown::ThatSource;
    m_Grabbed = GrabAt(l, pt.x + 0.5, pt.y + 0.5);
    return m_Grabbed != kNone && m_Movable ? ocWindow::crsMyHand : nullptr;
}

void ocStitchDecoration::OnLButtonDown(wxMouseEvent& event, ocPoint pt)
{
    ocDecoration::OnLButtonDown(event, pt);
    if (!GetVisible() || !m_Enabled || !m_Movable)
        return;
    // Tested again for the pressed point, since the last hit test may have been made elsewhere or
    // for another image.
    HitTest(pt);
    m_PressPoint = pt;
    // The start is kept in the coordinates the drag will write: source in a photograph, otherwise
    // warped.
    if (m_Grabbed != kNone)
        m_DragStart = m_WarpedMode ? SpotWarped(m_Grabbed) : m_End[m_Grabbed].spot;
}

// The grabbed end follows the mouse in whole image pixels from where it was pressed.
void ocStitchDecoration::OnMouseMove(wxMouseEvent&, ocPoint pt)
{
    if (!GetVisible() || !m_Enabled || !m_Movable || m_Grabbed == kNone)
        return;
    // Measured from the press rather than the last event, so an end held at the picture's edge
    // falls in with the mouse again on its return. Pressed at (50, 60) and now at (53, 58), the
    // wanted spot is the start plus (3, -2).
    const Vector2 spot(m_DragStart.x + (pt.x - m_PressPoint.x), m_DragStart.y + (pt.y - m_PressPoint.y));
    if (m_WarpedMode ? SetSpotWarped(m_Grabbed, spot) : SetSpotSource(m_Grabbed, spot))
        SetChanged(true);
}

// Alt held at the release keeps the end exactly where the user put it.
void ocStitchDecoration::OnLButtonUp(wxMouseEvent& event, ocPoint pt)
{
    if (!event.AltDown() && SnapGrabbedEnd())
        SetChanged(true);
    ocDecoration::OnLButtonUp(event, pt);
}

// A snap needs the other end's detail: with that end not placed yet the snap is dropped rather
// than pulling the grabbed end towards an arbitrary spot.
bool ocStitchDecoration::SnapGrabbedEnd()
{
    if (m_Grabbed == kNone)
        return false;
    if (!IsDefined())
    {
        m_Snap = false;
        return false;
    }
    const int other = 1 - m_Grabbed;
    const Vector2 snapped =
        Snap(m_End[m_Grabbed].image, SpotWarped(m_Grabbed), m_End[other].image, SpotWarped(other));
    return SetSpotWarped(m_Grabbed, snapped);
}

void ocStitchDecoration::OnLButtonDblClk(wxMouseEvent& event, ocPoint pt)
{
    ocDecoration::OnLButtonDblClk(event, pt);
    if (!m_Movable)
        return;
    m_Snap = true;
    m_SnapDistance = 1000;
}

const wxCursor* ocStitchDecoration::OnKeyDown(wxKeyEvent& event, ocPoint pt)
{
    ocDecoration::OnKeyDown(event, pt);
    // Keys are ignored while the left button is down, because a drag works out the spot from its
    // start and would undo the step at the next move.
    if (!m_Window || m_Window->m_lButtonDown)
        return nullptr;
    ocPoint step;
    if (!ocArrowKeys::Step(event, step))
        return &m_Window->GetCursor();
    const Vector2 by(step.x, step.y);
    ocImage* current = CurrentImage();
    // In a photograph the step is added to the source spot, elsewhere to the warped one, so the
    // end follows the key in the image on screen even where the warp turns or bends it.
    switch (ShownIn(current))
    {
    case Shown::ThisSource:
        SetSpotSource(kThis, Plus(m_End[kThis].spot, by));
        break;
    case Shown::ThatSource:
        SetSpotSource(kThat, Plus(m_End[kThat].spot, by));
        break;
    case Shown::ThisImage:
        SetSpotWarped(kThis, Plus(SpotWarped(kThis), by));
        break;
    case Shown::ThatImage:
        SetSpotWarped(kThat, Plus(SpotWarped(kThat), by));
        break;
    case Shown::Pair:
        if (IsOwnPairView(current))
            SetSpotWarped(kThis, Plus(SpotWarped(kThis), by));
        break;
    }
    SetChanged(true);
    FireDecorationChanged();
    return &m_Window->GetCursor();
}

const wxCursor* ocStitchDecoration::OnKeyUp(wxKeyEvent&, ocPoint)
{
    return m_Window ? &m_Window->GetCursor() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Placing the ends

Vector2 ocStitchDecoration::SpotWarped(int side)
{
    const End& e = m_End[side];
    return e.image ? e.image->ToWarped(e.spot) : e.spot;
}

bool ocStitchDecoration::SetSpotSource(int side, Vector2 spot)
{
    End& e = m_End[side];
    // An end not yet defined is taken even at its old spot. Otherwise both differences must be
    // under 0.01 for the move to be dropped: (0.005, 0.005) is, (0.005, 0.02) is not.
    if (e.defined && std::fabs(spot.x - e.spot.x) < kSameSpot && std::fabs(spot.y - e.spot.y) < kSameSpot)
        return false;
    // Two repaints are needed, at the old place and at the new; the defined flag must be set
    // before the second, since GetBounds leaves out an undefined end.
    Invalidate();
    e.spot = spot;
    e.defined = true;
    TakeBounds();
    Invalidate();
    return true;
}

bool ocStitchDecoration::SetSpotWarped(int side, Vector2 spot)
{
    ocAlignableImage* image = m_End[side].image;
    if (!image)
        return SetSpotSource(side, spot);
    // A point beyond the picture is stored as its pulled-back place, so SpotWarped can afterwards
    // differ from the value passed in.
    return SetSpotSource(side, image->ToSource(OnPicture(image, spot)));
}

void ocStitchDecoration::SetSpot(int x, int y)
{
    SetSpot(ocPoint(x, y));
}

void ocStitchDecoration::SetSpot(ocPoint p)
{
    // Just the first defined end moves, this one before that one; with none defined nothing
    // happens. In an image of 400 x 300, p = (250, 100) becomes the warped spot (50, -50).
    for (int side : {kThis, kThat})
        if (m_End[side].defined)
        {
            const Vector2 half = Half(m_End[side].image);
            SetSpotWarped(side, Vector2(p.x - half.x, p.y - half.y));
            return;
        }
}

// The repaints measure the ends where the window shows them, so the stored bounds can follow after.
void ocStitchDecoration::SetWindow(ocWindow* window)
{
    ocDecoration::SetWindow(window);
    TakeBounds();
}

// ---------------------------------------------------------------------------------------------------
// Accessors

void ocStitchDecoration::SetId(unsigned char id)
{
    m_Id = id;
    Invalidate();
}

void ocStitchDecoration::SetRelativeError(double error) { m_RelativeError = error; }

void ocStitchDecoration::SetThisAndThat(ocAlignableImage* thisImage, ocAlignableImage* thatImage)
{
    m_End[kThis].image = thisImage;
    m_End[kThat].image = thatImage;
}

bool ocStitchDecoration::SetThisSpotSource(Vector2 spot) { return SetSpotSource(kThis, spot); }
bool ocStitchDecoration::SetThatSpotSource(Vector2 spot) { return SetSpotSource(kThat, spot); }
bool ocStitchDecoration::SetThisSpotWarped(Vector2 spot) { return SetSpotWarped(kThis, spot); }
bool ocStitchDecoration::SetThatSpotWarped(Vector2 spot) { return SetSpotWarped(kThat, spot); }
// The spot's value stays; with the flag cleared, the next placement is accepted even at the same
// spot.
void ocStitchDecoration::ResetThisSpotDefined() { m_End[kThis].defined = false; }
void ocStitchDecoration::ResetThatSpotDefined() { m_End[kThat].defined = false; }

// Resets the distance as well, so that the 1000 set by a double click does not outlast the call.
void ocStitchDecoration::SetSnap(bool snap)
{
    m_Snap = snap;
    m_SnapDistance = 0;
}

unsigned char ocStitchDecoration::GetId() { return static_cast<unsigned char>(m_Id); }
double ocStitchDecoration::GetRelativeError() { return m_RelativeError; }
ocAlignableImage* ocStitchDecoration::GetThis() { return m_End[kThis].image; }
ocAlignableImage* ocStitchDecoration::GetThat() { return m_End[kThat].image; }
Vector2 ocStitchDecoration::GetThisSpotSource() { return m_End[kThis].spot; }
Vector2 ocStitchDecoration::GetThatSpotSource() { return m_End[kThat].spot; }
Vector2 ocStitchDecoration::GetThisSpotWarped() { return SpotWarped(kThis); }
Vector2 ocStitchDecoration::GetThatSpotWarped() { return SpotWarped(kThat); }
bool ocStitchDecoration::IsThisSpotDefined() { return m_End[kThis].defined; }
bool ocStitchDecoration::IsThatSpotDefined() { return m_End[kThat].defined; }
bool ocStitchDecoration::IsDefined() { return m_End[kThis].defined && m_End[kThat].defined; }
