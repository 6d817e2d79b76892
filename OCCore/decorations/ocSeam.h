// The editable boundary between two neighbouring images of a panorama, in panorama pixels: for
// every row both images cover, a left X (the first column of the blend band) and a right X (one
// past its last). Left of the band the panorama shows the left image, right of it the right image,
// and across it the renderer cross-fades the two. The user drags either line, stretches a line
// about the other with its middle handle, or touches an end handle to open the overlap view.
#pragma once

#include "services/ocCoreApi.h"
#include "decorations/ocDecoration.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

class ocAlignableImage;
class ocImage;
class ocPanoramaImage;

class OCCORE_API ocSeam : public ocDecoration
{
    wxDECLARE_DYNAMIC_CLASS(ocSeam);

public:
    // An image's columns holding picture in a panorama row: [start, end).
    typedef std::function<void(int row, int& start, int& end)> SpanFunction;

    ocSeam();
    ocSeam(const ocSeam& other);
    // The seam of a neighbouring pair inside the band at point with size (panorama pixels): its
    // rows span what both images cover, cut to their overlap and to the band.
    ocSeam(ocPoint point, ocSize size, ocPanoramaImage* panorama, ocAlignableImage* left, ocAlignableImage* right);
    ~ocSeam() override;

    void Serialize(ocProjectFile& file) override;
    void DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double scale) override;
    const wxCursor* HitTest(ocPoint pt) override;
    void Invalidate() override;
    void OnLButtonDblClk(wxMouseEvent& event, ocPoint pt) override;
    void OnLButtonDown(wxMouseEvent& event, ocPoint pt) override;
    void OnLButtonUp(wxMouseEvent& event, ocPoint pt) override;
    void OnMouseMove(wxMouseEvent& event, ocPoint pt) override;
    void SetBounds(int x1, int y1, int x2, int y2) override;
    void SetBounds(ocPoint position, ocSize size) override;
    void SetBounds(ocRect rect) override;
    // Moves both lines sideways with the position; a vertical move only renumbers the rows.
    void SetPosition(int x, int y) override;
    void SetPosition(ocPoint p) override;
    // Changes the number of rows only: new rows copy the last row (0 when there was none).
    void SetSize(int width, int height) override;
    void SetSize(ocSize size) override;
    // The box grown by the handles.
    ocRect GetBounds() override;
    ocDecoration* Clone() const override;

    virtual void SetLeftImage(ocImage* image) { m_LeftImage = image; }
    virtual void SetPanoramaImage(ocPanoramaImage* panorama) { m_Panorama = panorama; }
    virtual void SetPrimaryImage(ocImage* image) { m_PrimaryImage = image; }
    virtual void SetRightImage(ocImage* image) { m_RightImage = image; }
    // A row above the seam answers the first row's value, one below it the last row's.
    virtual int GetLeftX(int row);
    virtual int GetRightX(int row);
    virtual void SetLeftX(int x, int row);
    virtual void SetRightX(int x, int row);
    virtual void SetChangedLeft(bool changed) { m_ChangedLeft = changed; }
    virtual void SetChangedMiddle(bool changed) { m_ChangedMiddle = changed; }
    virtual void SetChangedRight(bool changed) { m_ChangedRight = changed; }
    virtual bool GetChangedLeft() { return m_ChangedLeft; }
    virtual bool GetChangedMiddle() { return m_ChangedMiddle; }
    virtual bool GetChangedRight() { return m_ChangedRight; }

    // Position x and width from the lines; a seam without rows keeps its bounds.
    void CalculatePositionAndSize();
    // The window shows the touch cursor: the change report asks for the overlap view.
    bool Touched();

    // The building step of a new seam: inside the band at point with size, every row that both
    // images share gets the whole width they share there, cut to their overlap rectangle and to
    // the band. The spans give each image's columns in a panorama row.
    void BuildRows(ocPoint point, ocSize size, const ocRect& overlap, const SpanFunction& leftSpan,
                   const SpanFunction& rightSpan);

    // The panorama columns [first, end) the lines spanned when the panorama last painted the
    // pair's blend, so that a repaint after an edit reaches every pixel the old blend painted.
    // Until the blend is painted in this session they are unknown: every column.
    typedef std::pair<int, int> Columns;
    void NotePainted() { m_Painted = Columns(m_Position.x, m_Position.x + m_Size.width); }
    Columns Painted() const { return m_Painted; }

    int Rows() const { return static_cast<int>(m_LeftX.size()); }
    ocImage* GetLeftImage() const { return m_LeftImage; }
    ocImage* GetPrimaryImage() const { return m_PrimaryImage; }
    ocImage* GetRightImage() const { return m_RightImage; }
    ocPanoramaImage* GetPanoramaImage() const { return m_Panorama; }
    int GetLeftMiddleRow() const { return m_LeftMiddleRow; }
    int GetRightMiddleRow() const { return m_RightMiddleRow; }

private:
    int RowIndex(int row) const;
    void ResizeRows(int rows);
    bool AnyChanged() const { return m_ChangedLeft || m_ChangedMiddle || m_ChangedRight; }
    // Answers the touch cursor when the window already shows it, else records the side and
    // answers `dragCursor`.
    const wxCursor* Grab(bool leftSide, const wxCursor* dragCursor);
    const wxCursor* HitLines(double px, double py, double t);
    void DragHandle(ocPoint pt);
    void DragLine(ocPoint pt);
    bool LinesMovedSincePress() const;
    // Immortal and movable, owning the two lists: what every seam starts as.
    void TakeSeamDefaults();
    void ReadFields(ocProjectFile& file);
    void SerializeRows(ocProjectFile& file);
    void SerializeChangedFlags(ocProjectFile& file);

    ocImage* m_LeftImage = nullptr;
    ocImage* m_PrimaryImage = nullptr;
    ocImage* m_RightImage = nullptr;
    ocPanoramaImage* m_Panorama = nullptr;
    ListOfDecorations m_FirstList;
    ListOfDecorations m_SecondList;
    std::vector<int> m_LeftX;
    std::vector<int> m_RightX;
    std::vector<int> m_SavedLeftX;
    std::vector<int> m_SavedRightX;
    Columns m_Painted{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    int m_LeftMiddleRow = 0;
    int m_RightMiddleRow = 0;
    bool m_DragSide = false;
    ocPoint m_DragStart;
    bool m_ChangedLeft = false;
    bool m_ChangedMiddle = false;
    bool m_ChangedRight = false;
};
