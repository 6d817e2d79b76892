// Dense and 3x3 matrices with rotations, Gauss-Jordan elimination, least squares and inversion.
// A solver that meets a singular system fills its result with `NaN`; callers test for it.
#pragma once

#include "align/Vector.h"

// A quiet NaN: the value every element of a failed solution holds.
extern OCCORE_API const double NaN;

// Nine doubles in row order, used by value for rotations and lens geometry.
struct OCCORE_API Matrix3
{
    Matrix3() = default;
    Matrix3(double m00, double m01, double m02, double m10, double m11, double m12, double m20,
            double m21, double m22);

    double& operator()(int row, int column) { return m[row * 3 + column]; }
    double operator()(int row, int column) const { return m[row * 3 + column]; }

    // All nine equal; a NaN is never equal.
    bool operator==(const Matrix3& o) const;
    Vector3 operator*(const Vector3& v) const;
    Matrix3 operator*(const Matrix3& b) const;

    double m[9] = {};
};

OCCORE_API Matrix3 operator*(double f, const Matrix3& a);
OCCORE_API Matrix3 Transpose(const Matrix3& a);
OCCORE_API Matrix3 RotationAroundX(double angle);
OCCORE_API Matrix3 RotationAroundY(double angle);
OCCORE_API Matrix3 RotationAroundZ(double angle);
// Rotation by the angle about the axis, in the sense of the three above. A zero axis has no
// direction: the result is then all NaN.
OCCORE_API Matrix3 Rotation(const Vector3& axis, double angle);
// All nine elements NaN when the matrix is singular.
OCCORE_API Matrix3 Inverse(const Matrix3& a);

// A rows x columns matrix of doubles in row order. Operand shapes are the caller's to match:
// products sum over the left operand's columns, equality runs over the left operand's elements.
// Assignment gives the target the source's shape and values.
class OCCORE_API Matrix
{
public:
    explicit Matrix(int rows = 0, int columns = 0);
    explicit Matrix(const Matrix3& m);
    // An n x 1 column.
    explicit Matrix(const Vector& v);
    Matrix(const Matrix& m);
    Matrix(Matrix&& m) noexcept;
    virtual ~Matrix();

    Matrix& operator=(const Matrix& m);
    Matrix& operator=(Matrix&& m) noexcept;

    double& operator()(int row, int column) { return m_Elements[row * m_Columns + column]; }
    double operator()(int row, int column) const { return m_Elements[row * m_Columns + column]; }
    int Rows() const { return m_Rows; }
    int Columns() const { return m_Columns; }
    const double* Elements() const { return m_Elements; }

    bool operator==(const Matrix& m) const;

    // Keeps the elements both shapes share and zeroes the rest. Adding rows without changing the
    // column count keeps the storage in place, so rows can be appended one at a time.
    void Resize(int rows, int columns);

    Vector Row(int i) const;
    Vector Column(int j) const;

    Vector operator*(const Vector& v) const;
    // Use the first two or three columns.
    Vector operator*(const Vector2& v) const;
    Vector operator*(const Vector3& v) const;
    Matrix operator*(const Matrix& b) const;

    void Fill(double value);

private:
    double* m_Elements;
    int m_Rows;
    int m_Columns;
};

OCCORE_API Matrix Transpose(const Matrix& a);
// The first element of every row of an n x 1 matrix (the start of the storage, one per row).
OCCORE_API Vector ToVector(const Matrix& a);
// The first nine elements of a 3x3 matrix.
OCCORE_API Matrix3 ToMatrix3(const Matrix& a);

// Solves a·X = b for the n x n matrix a and the n x m matrix b (m may be 0) with full pivoting.
// On success a holds its inverse and b the solutions. A pivot of magnitude below 1e-6, or a result
// that is not finite, fails: both matrices are then zero-filled and false is returned.
OCCORE_API bool GaussJordan(Matrix& a, Matrix& b);
// The x minimising |A·x - b|: the exact solution when A is square, else through the normal
// equations. Every element NaN when the system is singular.
OCCORE_API Vector SolveLeastSquares(const Matrix& a, const Vector& b);
// Every element NaN when the matrix is singular.
OCCORE_API Matrix Inverse(const Matrix& a);
