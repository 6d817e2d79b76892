// A stitching point: one detail as seen in two neighbouring alignable images, with a one-character
// label. Each end keeps its spot in the source photograph's coordinates (from the photograph's
// centre) so that it stays on the detail when the lens values change; the ends are shown and
// dragged in whichever image the window shows: a source photograph, an alignable image or the view
// of the pair. Releasing an end after it was completed or double-clicked snaps it onto the matching
// detail of the other image by a local alignment of the two. The camera solver reads the defined
// points and writes back each pair's relative error.
#pragma once

#include "services/ocCoreApi.h"
#include "decorations/ocDecoration.h"

class ocAlignableImage;
class ocImage;

class OCCORE_API ocStitchDecoration : public ocDecoration
{
    wxDECLARE_DYNAMIC_CLASS(ocStitchDecoration);

public:
    ocStitchDecoration();
    ocStitchDecoration(ocAlignableImage* thisImage, ocAlignableImage* thatImage);
    // Keeps the label, the images, the spots and the error; the drag state starts afresh.
    ocStitchDecoration(const ocStitchDecoration& other);

    void Serialize(ocProjectFile& file) override;
    void DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double scale) override;
    const wxCursor* HitTest(ocPoint pt) override;
    const wxCursor* OnKeyDown(wxKeyEvent& event, ocPoint pt) override;
    const wxCursor* OnKeyUp(wxKeyEvent& event, ocPoint pt) override;
    void OnLButtonDblClk(wxMouseEvent& event, ocPoint pt) override;
    void OnLButtonDown(wxMouseEvent& event, ocPoint pt) override;
    void OnLButtonUp(wxMouseEvent& event, ocPoint pt) override;
    void OnMouseMove(wxMouseEvent& event, ocPoint pt) override;
    void SetSpot(int x, int y) override;
    // Moves the first defined end to the point, given in that end's image pixels.
    void SetSpot(ocPoint spot) override;
    void SetWindow(ocWindow* window) override;
    // The label boxes and crosses of the ends shown in the window's current image.
    ocRect GetBounds() override;
    ocPoint GetZoomPoint() override;
    ocDecoration* Clone() const override;

    virtual void SetId(unsigned char id);
    virtual void SetRelativeError(double error);
    virtual void SetThisAndThat(ocAlignableImage* thisImage, ocAlignableImage* thatImage);
    // Place an end; false when the end was already within 0.01 pixel of the point.
    virtual bool SetThisSpotSource(Vector2 spot);
    virtual bool SetThatSpotSource(Vector2 spot);
    // Place an end in its image's warped coordinates, pulled back onto picture when it lies beyond.
    virtual bool SetThisSpotWarped(Vector2 spot);
    virtual bool SetThatSpotWarped(Vector2 spot);
    virtual void ResetThisSpotDefined();
    virtual void ResetThatSpotDefined();
    // Arms the snap of the next release at the distance the zoom allows.
    virtual void SetSnap(bool snap);
    virtual unsigned char GetId();
    // -1 when the solver has given none.
    virtual double GetRelativeError();
    virtual ocAlignableImage* GetThis();
    virtual ocAlignableImage* GetThat();
    virtual Vector2 GetThisSpotSource();
    virtual Vector2 GetThatSpotSource();
    virtual Vector2 GetThisSpotWarped();
    virtual Vector2 GetThatSpotWarped();
    virtual bool IsThisSpotDefined();
    virtual bool IsThatSpotDefined();
    // Both ends placed: what the solver and the pair alignment use.
    virtual bool IsDefined();
    // The spot of a's end (warped) moved onto the detail that b shows at spotB, when the armed snap
    // finds it within reach; otherwise spotA unchanged. Consumes the snap.
    virtual Vector2 Snap(ocAlignableImage* a, Vector2 spotA, ocAlignableImage* b, Vector2 spotB);

private:
    void ReadFields(ocProjectFile& file);

    enum Side
    {
        kThis = 0,
        kThat = 1,
        kNone = -1
    };
    // What the window's current image is to this point.
    enum class Shown
    {
        ThisSource,
        ThatSource,
        ThisImage,
        ThatImage,
        // The view of the pair, any other image, or no window.
        Pair
    };
    struct End
    {
        ocAlignableImage* image = nullptr;
        Vector2 spot;
        bool defined = false;
    };
    // The two ends in the current image's pixels, and whether each is shown there.
    struct Layout
    {
        Shown shown;
        double scale;
        Vector2 at[2];
        bool visible[2];
    };

    ocImage* CurrentImage();
    double WindowScale();
    Shown ShownIn(ocImage* current);
    Layout Place();
    // The end's box, the label on its outer side, in the current image's pixels.
    ocRect EndBox(int side, Vector2 at, double scale);
    // Whether the view of the pair shows this point's first image at its origin.
    bool IsOwnPairView(ocImage* current);
    Vector2 SpotWarped(int side);
    bool SetSpotSource(int side, Vector2 spot);
    bool SetSpotWarped(int side, Vector2 spot);
    // Position and size from the bounds, with no repaint.
    void TakeBounds();
    int GrabAt(const Layout& layout, double px, double py);
    // The snap of the grabbed end when the release calls for one; true when the end moved.
    bool SnapGrabbedEnd();

    int m_Id = ' ';
    End m_End[2];
    double m_RelativeError = -1.0;
    ocPoint m_PressPoint;
    Vector2 m_DragStart;
    int m_Grabbed = kNone;
    bool m_WarpedMode = true;
    bool m_Snap = false;
    int m_SnapDistance = 0;
};
