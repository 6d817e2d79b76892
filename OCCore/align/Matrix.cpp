/*
 * Does matrix arithmetic and solves linear systems. Matrix3 carries its nine doubles by value,
 * while Matrix owns a heap block whose rows are spaced by the current column count. Inversion and
 * least squares both come down to GaussJordan, which overwrites its arguments and is therefore
 * handed copies. A failure changes form on its way up: Eliminate returns false, GaussJordan
 * zero-fills both matrices, and Inverse and SolveLeastSquares replace the zeros with NaN. The 3x3
 * inverse takes the same path through a temporary Matrix, and Rotation depends on it.
 */
#include "align/Matrix.h"

#include "align/DoubleStorage.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

using namespace ocLinear;

// A const at namespace scope is private to its file by default; the extern declaration in the
// header is what lets other files link to this one.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// ---- Matrix3

Matrix3::Matrix3(double m00, double m01, double m02, double m10, double m11, double m12,
                 double m20, double m21, double m22)
    : m{m00, m01, m02, m10, m11, m12, m20, m21, m22}
{
}

bool Matrix3::operator==(const Matrix3& o) const
{
    for (int i = 0; i < 9; ++i)
        if (!(m[i] == o.m[i]))
            return false;
    return true;
}

Vector3 Matrix3::operator*(const Vector3& v) const
{
    return Vector3(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                   m[6] * v.x + m[7] * v.y + m[8] * v.z);
}

Matrix3 Matrix3::operator*(const Matrix3& b) const
{
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = (*this)(i, 0) * b(0, j) + (*this)(i, 1) * b(1, j) + (*this)(i, 2) * b(2, j);
    return r;
}

Matrix3 operator*(double f, const Matrix3& a)
{
    Matrix3 r;
    for (int i = 0; i < 9; ++i)
        r.m[i] = f * a.m[i];
    return r;
}

Matrix3 Transpose(const Matrix3& a)
{
    return Matrix3(a.m[0], a.m[3], a.m[6], a.m[1], a.m[4], a.m[7], a.m[2], a.m[5], a.m[8]);
}

// The angle is in radians. A positive one turns +y towards +z: at a quarter turn (0, 1, 0) becomes
// (0, 0, 1).
Matrix3 RotationAroundX(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return Matrix3(1, 0, 0, 0, c, -s, 0, s, c);
}

// A positive angle turns +z towards +x, which is why the minus sign sits in the lower left here.
Matrix3 RotationAroundY(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return Matrix3(c, 0, s, 0, 1, 0, -s, 0, c);
}

// A positive angle turns +x towards +y.
Matrix3 RotationAroundZ(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return Matrix3(c, -s, 0, s, c, 0, 0, 0, 1);
}

namespace
{
Matrix3 FromRows(const Vector3& r0, const Vector3& r1, const Vector3& r2)
{
    return Matrix3(r0.x, r0.y, r0.z, r1.x, r1.y, r1.z, r2.x, r2.y, r2.z);
}
}  // namespace

// Turns a frame with the axis as one of its rows onto the coordinate axis nearest to it, rotates
// about that coordinate axis and turns back. The frame's other rows are orthogonal but not of unit
// length; the scale cancels because it is the same in the plane of the rotation.
Matrix3 Rotation(const Vector3& axis, double angle)
{
    const Vector3 u = Normalize(axis);
    const double ax = std::fabs(u.x), ay = std::fabs(u.y), az = std::fabs(u.z);
    Matrix3 frame, elementary;
    // The largest component picks the branch, and ties go to a fixed one: x and y equal takes y,
    // all three equal takes z. Each branch crosses u with a different coordinate axis from the one
    // it is nearest to, so w cannot shrink to zero for a unit u.
    if (ax > ay && ax >= az)
    {
        const Vector3 w = CrossProduct(u, Vector3(0, 1, 0));
        frame = FromRows(u, w, CrossProduct(u, w));
        elementary = RotationAroundX(angle);
    }
    else if (ay >= ax && ay > az)
    {
        const Vector3 w = CrossProduct(u, Vector3(0, 0, 1));
        // u goes in the row of the axis being rotated about, and the other two follow in cyclic
        // order. That keeps the frame right-handed; swapping them would reverse the sense of the
        // rotation.
        frame = FromRows(CrossProduct(u, w), u, w);
        elementary = RotationAroundY(angle);
    }
    else
    {
        const Vector3 w = CrossProduct(u, Vector3(1, 0, 0));
        frame = FromRows(w, CrossProduct(u, w), u);
        elementary = RotationAroundZ(angle);
    }
    // Read from right to left: into the frame, rotate, back out. Transpose would not do for
    // Inverse here, because two of the frame's rows are shorter than 1 unless the axis is a
    // coordinate axis.
    return Inverse(frame) * elementary * frame;
}

Matrix3 Inverse(const Matrix3& a)
{
    return ToMatrix3(Inverse(Matrix(a)));
}

// ---- Matrix

Matrix::Matrix(int rows, int columns)
    : m_Elements(NewDoubles(static_cast<size_t>(rows) * columns)), m_Rows(rows), m_Columns(columns)
{
}

Matrix::Matrix(const Matrix3& m) : Matrix(3, 3)
{
    std::memcpy(m_Elements, m.m, sizeof(m.m));
}

Matrix::Matrix(const Vector& v) : Matrix(v.Length(), 1)
{
    if (v.Length())
        std::memcpy(m_Elements, v.Elements(), v.Length() * sizeof(double));
}

Matrix::Matrix(const Matrix& m)
    : m_Elements(CopyDoubles(m.m_Elements, static_cast<size_t>(m.m_Rows) * m.m_Columns)),
      m_Rows(m.m_Rows),
      m_Columns(m.m_Columns)
{
}

// Takes over the block and leaves the source as a 0 x 0 matrix with a null block, so that the two
// destructors do not free the same memory.
Matrix::Matrix(Matrix&& m) noexcept : m_Elements(m.m_Elements), m_Rows(m.m_Rows), m_Columns(m.m_Columns)
{
    m.m_Elements = nullptr;
    m.m_Rows = m.m_Columns = 0;
}

Matrix::~Matrix()
{
    Cor_Free(m_Elements);
}

Matrix& Matrix::operator=(const Matrix& m)
{
    if (this != &m)
    {
        // A target of another shape takes the source's, rather than copying over its own
        // element count past the end of a smaller source.
        const size_t count = static_cast<size_t>(m.m_Rows) * m.m_Columns;
        // Only the shape is compared, so a target of the same shape keeps its block, including any
        // spare room Resize gave it.
        if (m_Rows != m.m_Rows || m_Columns != m.m_Columns)
        {
            Cor_Free(m_Elements);
            m_Elements = NewDoubles(count);
            m_Rows = m.m_Rows;
            m_Columns = m.m_Columns;
        }
        // A moved-from source has no elements and a null block, and memcpy may not be given a null
        // pointer even for zero bytes.
        if (count)
            std::memcpy(m_Elements, m.m_Elements, count * sizeof(double));
    }
    return *this;
}

// The target's old block passes to the source and is freed when the source is destroyed or
// assigned another shape.
Matrix& Matrix::operator=(Matrix&& m) noexcept
{
    std::swap(m_Elements, m.m_Elements);
    std::swap(m_Rows, m.m_Rows);
    std::swap(m_Columns, m.m_Columns);
    return *this;
}

bool Matrix::operator==(const Matrix& m) const
{
    const size_t count = static_cast<size_t>(m_Rows) * m_Columns;
    for (size_t i = 0; i < count; ++i)
        if (!(m_Elements[i] == m.m_Elements[i]))
            return false;
    return true;
}

// The spare capacity is not recorded; it only makes successive requests equal in size. Appending
// rows 1 to 10 to a matrix of 4 columns asks for 10 * 4 doubles each time, and row 11 asks for 20
// * 4.
void Matrix::Resize(int rows, int columns)
{
    const size_t rowCapacity = rows == m_Rows ? rows : RoundUpToTen(rows);
    if (columns == m_Columns)
    {
        m_Elements = static_cast<double*>(Cor_Realloc(m_Elements, rowCapacity * columns * sizeof(double)));
        // Reallocated memory beyond the old contents is not cleared. Only rows now in use are
        // zeroed here; spare rows are zeroed by the call that brings them into use. When the
        // matrix shrinks the loop does nothing.
        for (size_t i = static_cast<size_t>(m_Rows) * columns; i < static_cast<size_t>(rows) * columns; ++i)
            m_Elements[i] = 0.0;
    }
    else
    {
        // A new column count moves the start of every row but the first, so the elements are
        // copied one by one into a fresh block. Rows are packed at the new column count, not the
        // rounded one, which leaves the spare room at the end of the block. Elements without a
        // counterpart keep the zero from NewDoubles.
        double* resized = NewDoubles(rowCapacity * RoundUpToTen(columns));
        const int sharedRows = std::min(rows, m_Rows), sharedColumns = std::min(columns, m_Columns);
        for (int i = 0; i < sharedRows; ++i)
            for (int j = 0; j < sharedColumns; ++j)
                resized[static_cast<size_t>(i) * columns + j] = (*this)(i, j);
        Cor_Free(m_Elements);
        m_Elements = resized;
    }
    // The copy above reads through operator(), which steps by the old column count, so the shape
    // may change only after it.
    m_Rows = rows;
    m_Columns = columns;
}

Vector Matrix::Row(int i) const
{
    Vector r(m_Columns);
    for (int j = 0; j < m_Columns; ++j)
        r[j] = (*this)(i, j);
    return r;
}

Vector Matrix::Column(int j) const
{
    Vector c(m_Rows);
    for (int i = 0; i < m_Rows; ++i)
        c[i] = (*this)(i, j);
    return c;
}

Vector Matrix::operator*(const Vector& v) const
{
    Vector r(m_Rows);
    for (int i = 0; i < m_Rows; ++i)
    {
        const double* row = m_Elements + static_cast<size_t>(i) * m_Columns;
        double sum = 0.0;
        for (int j = 0; j < m_Columns; ++j)
            sum += row[j] * v[j];
        r[i] = sum;
    }
    return r;
}

Vector Matrix::operator*(const Vector2& v) const
{
    Vector r(m_Rows);
    for (int i = 0; i < m_Rows; ++i)
        r[i] = (*this)(i, 0) * v.x + (*this)(i, 1) * v.y;
    return r;
}

Vector Matrix::operator*(const Vector3& v) const
{
    Vector r(m_Rows);
    for (int i = 0; i < m_Rows; ++i)
        r[i] = (*this)(i, 0) * v.x + (*this)(i, 1) * v.y + (*this)(i, 2) * v.z;
    return r;
}

// The inner loop runs along a row of b and of the result, both contiguous in memory, and adds to
// elements that the constructor has set to zero.
Matrix Matrix::operator*(const Matrix& b) const
{
    Matrix r(m_Rows, b.m_Columns);
    for (int i = 0; i < m_Rows; ++i)
        for (int k = 0; k < m_Columns; ++k)
        {
            const double f = (*this)(i, k);
            for (int j = 0; j < b.m_Columns; ++j)
                r(i, j) += f * b(k, j);
        }
    return r;
}

void Matrix::Fill(double value)
{
    const size_t count = static_cast<size_t>(m_Rows) * m_Columns;
    for (size_t i = 0; i < count; ++i)
        m_Elements[i] = value;
}

Matrix Transpose(const Matrix& a)
{
    Matrix t(a.Columns(), a.Rows());
    for (int i = 0; i < a.Rows(); ++i)
        for (int j = 0; j < a.Columns(); ++j)
            t(j, i) = a(i, j);
    return t;
}

Vector ToVector(const Matrix& a)
{
    Vector v(a.Rows());
    for (int i = 0; i < a.Rows(); ++i)
        v[i] = a.Elements()[i];
    return v;
}

// Copies nine doubles without looking at the shape, so the argument must be 3x3.
Matrix3 ToMatrix3(const Matrix& a)
{
    Matrix3 r;
    std::memcpy(r.m, a.Elements(), sizeof(r.m));
    return r;
}

// ---- Solving

namespace
{
// The limit is absolute, not relative to the size of the elements: a 1 x 1 system with the element
// 5e-7 counts as singular.
const double kSmallestPivot = 1e-6;

void SwapRows(Matrix& m, int r1, int r2)
{
    for (int j = 0; j < m.Columns(); ++j)
        std::swap(m(r1, j), m(r2, j));
}

// Subtracts f times row `from` from row `to`.
void SubtractRow(Matrix& m, int to, int from, double f)
{
    for (int j = 0; j < m.Columns(); ++j)
        m(to, j) -= f * m(from, j);
}

void ScaleRow(Matrix& m, int row, double f)
{
    for (int j = 0; j < m.Columns(); ++j)
        m(row, j) *= f;
}

// True for a matrix without elements, which lets Inverse pass a right side of zero columns.
bool AllFinite(const Matrix& m)
{
    const size_t count = static_cast<size_t>(m.Rows()) * m.Columns();
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(m.Elements()[i]))
            return false;
    return true;
}

// The largest remaining element over the rows and columns not yet used as pivot columns; of equal
// magnitudes the later one wins, and a NaN is never taken. False when only NaN is left.
bool FindPivot(const Matrix& a, const std::vector<char>& used, int* pivotRow, int* pivotColumn)
{
    const int n = a.Rows();
    double largest = 0.0;
    bool found = false;
    for (int j = 0; j < n; ++j)
    {
        if (used[j])
            continue;
        for (int k = 0; k < n; ++k)
        {
            if (used[k])
                continue;
            const double magnitude = std::fabs(a(j, k));
            // Starting from 0 with >= means that a remainder of zeros still yields a pivot, which
            // the caller then rejects as too small. Comparisons with NaN are false, so a NaN is
            // passed over.
            if (magnitude >= largest)
            {
                largest = magnitude;
                *pivotRow = j;
                *pivotColumn = k;
                found = true;
            }
        }
    }
    return found;
}

// Inverts a in place while turning b into the solutions. For a = (0 2; 4 0) the first pivot is the
// 4 in row 1, column 0; swapping the rows gives (4 0; 0 2), the two steps give (0.25 0; 0 0.5),
// and exchanging the columns at the end gives the inverse (0 0.25; 0.5 0).
bool Eliminate(Matrix& a, Matrix& b)
{
    const int n = a.Rows();
    std::vector<char> used(n, 0);
    std::vector<int> pivotRows(n), pivotColumns(n);
    for (int step = 0; step < n; ++step)
    {
        int row = 0, column = 0;
        if (!FindPivot(a, used, &row, &column))
            return false;
        // One flag serves for both row and column, since the swap below moves the pivot row to the
        // index of its column.
        used[column] = 1;
        if (row != column)
        {
            SwapRows(a, row, column);
            SwapRows(b, row, column);
        }
        pivotRows[step] = row;
        pivotColumns[step] = column;
        const double pivot = a(column, column);
        if (std::fabs(pivot) < kSmallestPivot)
            return false;
        // The pivot's column is no longer needed for a, so it is reused for the inverse. Put to 1
        // before the scaling, this element ends as 1 / pivot.
        a(column, column) = 1.0;
        ScaleRow(a, column, 1.0 / pivot);
        ScaleRow(b, column, 1.0 / pivot);
        for (int r = 0; r < n; ++r)
        {
            if (r == column)
                continue;
            // The factor must be saved before its place is cleared; the subtraction then leaves -f
            // / pivot there, the inverse's element.
            const double f = a(r, column);
            a(r, column) = 0.0;
            SubtractRow(a, r, column, f);
            SubtractRow(b, r, column, f);
        }
    }
    // Row swaps made on the way in become column swaps of the inverse, undone last first because
    // later swaps build on earlier ones. b needs none: its row k already holds unknown k.
    for (int step = n - 1; step >= 0; --step)
        if (pivotRows[step] != pivotColumns[step])
            for (int r = 0; r < n; ++r)
                std::swap(a(r, pivotRows[step]), a(r, pivotColumns[step]));
    // An infinite element passes the pivot test and leaves NaN behind; such a result is no solution.
    return AllFinite(a) && AllFinite(b);
}
}  // namespace

bool GaussJordan(Matrix& a, Matrix& b)
{
    if (Eliminate(a, b))
        return true;
    a.Fill(0.0);
    b.Fill(0.0);
    return false;
}

Vector SolveLeastSquares(const Matrix& a, const Vector& b)
{
    Matrix rhs;
    bool solved;
    if (a.Rows() == a.Columns())
    {
        Matrix copy(a);
        rhs = Matrix(b);
        solved = GaussJordan(copy, rhs);
    }
    else
    {
        // Multiplying both sides by Aᵀ gives a square system. For the column A = (1, 2) and b =
        // (2, 4) it is 5x = 10, so x = 2. With fewer rows than columns AᵀA is singular.
        const Matrix at = Transpose(a);
        Matrix normal = at * a;
        rhs = Matrix(at * b);
        solved = GaussJordan(normal, rhs);
    }
    if (!solved)
        rhs.Fill(NaN);
    return ToVector(rhs);
}

Matrix Inverse(const Matrix& a)
{
    Matrix inverse(a);
    // With zero columns, the row operations on the right side have nothing to do, and only the
    // inverse is computed.
    Matrix none(a.Rows(), 0);
    if (!GaussJordan(inverse, none))
        inverse.Fill(NaN);
    return inverse;
}
