/*
 * Checks the dense, fixed-size and sparse matrix code against hand-worked results, algebraic
 * identities and independent formulas. Random inputs come from generators with fixed seeds, and
 * small helpers compare whole matrices element by element. The tests also pin down how failure is
 * reported: GaussJordan returns false and leaves zeros in both arguments, while Inverse and
 * SolveLeastSquares return NaN in every element. The later tests cover resizing, assignment and
 * equality, and compare sparse products with those of an equal dense matrix.
 */
#include "align/Matrix.h"
#include "align/SparseMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// The generator is taken by reference, so each call moves it on and two calls in a row give
// different matrices. Adding a call in a test therefore changes all the values drawn after it.
Matrix Random(int rows, int columns, std::mt19937& rng)
{
    std::uniform_real_distribution<double> value(-10.0, 10.0);
    Matrix m(rows, columns);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            m(i, j) = value(rng);
    return m;
}

// Only the diagonal is written, which relies on a new Matrix starting out filled with zeros.
Matrix Identity(int n)
{
    Matrix m(n, n);
    for (int i = 0; i < n; ++i)
        m(i, i) = 1.0;
    return m;
}

// The shape checks come first because the loops index b with the bounds of a. A failed ASSERT
// leaves only this helper, and the calling test goes on. A NaN on one side fails the comparison,
// as no difference with NaN is within a tolerance.
void ExpectNear(const Matrix& a, const Matrix& b, double tolerance)
{
    ASSERT_EQ(a.Rows(), b.Rows());
    ASSERT_EQ(a.Columns(), b.Columns());
    for (int i = 0; i < a.Rows(); ++i)
        for (int j = 0; j < a.Columns(); ++j)
            EXPECT_NEAR(a(i, j), b(i, j), tolerance) << "element " << i << "," << j;
}

void ExpectNear(const Matrix3& a, const Matrix3& b, double tolerance)
{
    ExpectNear(Matrix(a), Matrix(b), tolerance);
}

// NaN needs its own branch because it is unequal even to itself, so EXPECT_EQ could not pass for
// it. The elements are read as one flat run of rows times columns.
void ExpectAll(const Matrix& m, double value)
{
    for (int i = 0; i < m.Rows() * m.Columns(); ++i)
    {
        if (std::isnan(value))
            EXPECT_TRUE(std::isnan(m.Elements()[i])) << "element " << i;
        else
            EXPECT_EQ(m.Elements()[i], value) << "element " << i;
    }
}

// An empty vector passes without a check, so a test that cares about the length must check it
// separately, as the one for singular systems does.
void ExpectAllNaN(const Vector& v)
{
    for (int i = 0; i < v.Length(); ++i)
        EXPECT_TRUE(std::isnan(v[i])) << "element " << i;
}
}  // namespace

// ---- Gauss-Jordan elimination and inversion

TEST(GaussJordan, InverseTimesMatrixIsIdentityAndSolvesEveryRightHandSide)
{
    std::mt19937 rng(7);
    for (int n : {1, 2, 3, 5, 8, 12})
    {
        SCOPED_TRACE(n);
        const Matrix a = Random(n, n, rng);
        const Matrix b = Random(n, 3, rng);
        // GaussJordan works in place: the first argument turns into the inverse and the second
        // into the solution. The copies keep a and b unchanged for the products below.
        Matrix inverse(a), x(b);
        ASSERT_TRUE(GaussJordan(inverse, x));
        ExpectNear(inverse * a, Identity(n), 1e-9);
        ExpectNear(a * inverse, Identity(n), 1e-9);
        ExpectNear(a * x, b, 1e-9);
    }
}

TEST(GaussJordan, SingularSystemsFailWithBothMatricesZeroFilled)
{
    std::mt19937 rng(3);
    Matrix dependent = Random(4, 4, rng);
    for (int j = 0; j < 4; ++j)  // row 3 = row 0 + 2 row 1
        dependent(3, j) = dependent(0, j) + 2.0 * dependent(1, j);
    // The cases fail for different reasons: no pivot at all, a rank of 3 in a 4 by 4 matrix where
    // rounding may leave a tiny last pivot instead of zero, and a pivot of 9.99e-7 against the
    // limit of 1e-6.
    const struct
    {
        const char* name;
        Matrix a;
    } cases[] = {
        {"zero matrix", Matrix(3, 3)},
        {"dependent rows", dependent},
        {"pivot just below the limit", Matrix(Matrix3(1, 0, 0, 0, 9.99e-7, 0, 0, 0, 1))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix a(c.a);
        // The right-hand side starts with random values, so the zeros expected afterwards must
        // have been written by the failing call.
        Matrix b = Random(a.Rows(), 2, rng);
        EXPECT_FALSE(GaussJordan(a, b));
        ExpectAll(a, 0.0);
        ExpectAll(b, 0.0);
    }
}

TEST(GaussJordan, PivotOfExactlyTheLimitPasses)
{
    Matrix a(Matrix3(1, 0, 0, 0, 1e-6, 0, 0, 0, 1));
    Matrix b(3, 1);
    b(1, 0) = 2e-6;
    ASSERT_TRUE(GaussJordan(a, b));
    // The limit itself still counts as a usable pivot; only smaller ones are refused. The middle
    // row gives 1 / 1e-6 = 1e6 for the inverse and 2e-6 / 1e-6 = 2 for the solution.
    EXPECT_DOUBLE_EQ(a(1, 1), 1e6);
    EXPECT_DOUBLE_EQ(b(1, 0), 2.0);
}

// A NaN never comes back as a solution: a system holding one fails like a singular one.
TEST(GaussJordan, NaNInputIsNoSolution)
{
    const struct
    {
        const char* name;
        Matrix3 a;
        double rhs;
    } cases[] = {
        {"NaN everywhere", Matrix3(NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN), 1.0},
        {"one NaN", Matrix3(4, 1, 0, 1, NaN, 1, 0, 1, 4), 1.0},
        {"NaN right-hand side", Matrix3(4, 1, 0, 1, 4, 1, 0, 1, 4), NaN},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix a(c.a), b(3, 1);
        b.Fill(c.rhs);
        EXPECT_FALSE(GaussJordan(a, b));
        ExpectAll(a, 0.0);
        ExpectAll(b, 0.0);
        // Here only the first element takes the case's value and the others are 1, so a single NaN
        // on the right-hand side has to spoil all three unknowns.
        ExpectAllNaN(SolveLeastSquares(Matrix(c.a), Vector(Vector3(c.rhs, 1, 1))));
    }
}

// An infinite element passes the pivot test; two of them in one column turn the elimination into
// NaN. Whatever comes back as success is finite.
TEST(GaussJordan, InfiniteInputNeverSucceedsWithNaN)
{
    const double inf = std::numeric_limits<double>::infinity();
    int failures = 0;
    // The loops visit 45 pairs of positions. When k1 equals k2 the second write wins, so nine of
    // them hold a single negative infinity and the other 36 hold one infinity of each sign.
    for (int k1 = 0; k1 < 9; ++k1)
        for (int k2 = k1; k2 < 9; ++k2)
        {
            Matrix3 m(4, 1, 0, 1, 4, 1, 0, 1, 4);
            m.m[k1] = inf;
            m.m[k2] = -inf;
            Matrix a(m), b(3, 1);
            b.Fill(1.0);
            // A refusal is an acceptable answer here, so it is only counted. The finite check
            // applies to the matrices that GaussJordan claims to have solved.
            if (!GaussJordan(a, b))
            {
                ++failures;
                continue;
            }
            for (int i = 0; i < 9; ++i)
                EXPECT_TRUE(std::isfinite(a.Elements()[i])) << "infinities at " << k1 << ", " << k2;
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(std::isfinite(b(i, 0))) << "infinities at " << k1 << ", " << k2;
        }
    // Without this check the test would still pass if none of the pairs reached the failing path
    // it is about.
    EXPECT_GT(failures, 0);
}

TEST(Inverse, SingularMatricesGiveNaNEverywhere)
{
    // Row 1 is twice row 0, so the determinant is zero. The next matrix is all zeros as
    // constructed.
    ExpectAll(Matrix(Inverse(Matrix3(1, 2, 3, 2, 4, 6, 0, 1, 1))), NaN);
    ExpectAll(Inverse(Matrix(4, 4)), NaN);
}

TEST(Inverse, OfWellConditionedMatrices)
{
    std::mt19937 rng(11);
    const Matrix a = Random(6, 6, rng);
    ExpectNear(Inverse(a) * a, Identity(6), 1e-9);
    // The inverse of a rotation is its transpose, which gives an expected value without a second
    // inversion. The axis is deliberately not of unit length, since Rotation normalises it.
    const Matrix3 r = Rotation(Vector3(1, 2, 3), 0.7);
    ExpectNear(Inverse(r), Transpose(r), 1e-12);
}

// ---- Least squares

// Overdetermined fits of noisy samples of known models come back within the noise.
TEST(SolveLeastSquares, NoisyFitsRecoverTheirParameters)
{
    std::mt19937 rng(42);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::uniform_real_distribution<double> coordinate(-500.0, 500.0);

    // An affine map of the plane, two rows per point, as the camera solver builds them.
    const double p[6] = {1.02, -0.05, 13.5, 0.04, 0.98, -7.25};
    const int points = 60;
    // Sixty points give 120 equations for 6 unknowns. Row 2k uses columns 0 to 2 for the mapped x,
    // row 2k + 1 uses columns 3 to 5 for the mapped y, and the untouched half of each row stays
    // zero.
    Matrix a(2 * points, 6);
    Vector b(2 * points);
    for (int k = 0; k < points; ++k)
    {
        const double x = coordinate(rng), y = coordinate(rng);
        a(2 * k, 0) = x, a(2 * k, 1) = y, a(2 * k, 2) = 1;
        a(2 * k + 1, 3) = x, a(2 * k + 1, 4) = y, a(2 * k + 1, 5) = 1;
        b[2 * k] = p[0] * x + p[1] * y + p[2] + noise(rng);
        b[2 * k + 1] = p[3] * x + p[4] * y + p[5] + noise(rng);
    }
    const Vector fit = SolveLeastSquares(a, b);
    ASSERT_EQ(fit.Length(), 6);
    // Parameters 2 and 5 are the offsets. Noise of 0.01 averaged over 60 points leaves them
    // uncertain by about 0.0013, and the slopes by far less because the coordinates spread over
    // hundreds of units, hence the two tolerances.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(fit[i], p[i], i % 3 == 2 ? 0.01 : 1e-4) << "parameter " << i;

    // The residual is orthogonal to every column: nothing better exists.
    const Vector residual = a * fit - b;
    for (int j = 0; j < 6; ++j)
        EXPECT_NEAR(DotProduct(a.Column(j), residual), 0.0, 1e-6);

    // A quadratic through noisy samples.
    Matrix q(40, 3);
    Vector qb(40);
    for (int k = 0; k < 40; ++k)
    {
        // The samples run from t = -2.0 to 1.9 in steps of 0.1, on both sides of zero, which keeps
        // the three columns clearly independent.
        const double t = -2.0 + 0.1 * k;
        q(k, 0) = t * t, q(k, 1) = t, q(k, 2) = 1;
        qb[k] = 0.5 * t * t - 3.0 * t + 2.0 + noise(rng);
    }
    const Vector quadratic = SolveLeastSquares(q, qb);
    EXPECT_NEAR(quadratic[0], 0.5, 0.01);
    EXPECT_NEAR(quadratic[1], -3.0, 0.01);
    EXPECT_NEAR(quadratic[2], 2.0, 0.01);
}

// A square system is solved as it stands: its normal equations would square the condition and
// fall below the pivot limit here.
TEST(SolveLeastSquares, SquareSystemIsSolvedDirectly)
{
    // The exact solution is (1, 1): 1 + 1 = 2 and 1 + 1.0001 = 2.0001. The second pivot is about
    // 1e-4, well above the limit of 1e-6.
    Matrix a(2, 2);
    a(0, 0) = 1, a(0, 1) = 1, a(1, 0) = 1, a(1, 1) = 1 + 1e-4;
    const Vector x = SolveLeastSquares(a, Vector(Vector2(2.0, 2.0 + 1e-4)));
    ASSERT_EQ(x.Length(), 2);
    EXPECT_NEAR(x[0], 1.0, 1e-8);
    EXPECT_NEAR(x[1], 1.0, 1e-8);

    // The same two equations with a zero row added have the same solution, but the system is no
    // longer square. The normal equations have a determinant of 1e-8 and a last pivot near 5e-9,
    // below the limit, so the answer is NaN.
    Matrix tall(3, 2);
    tall(0, 0) = 1, tall(0, 1) = 1, tall(1, 0) = 1, tall(1, 1) = 1 + 1e-4;
    ExpectAllNaN(SolveLeastSquares(tall, Vector(Vector3(2.0, 2.0 + 1e-4, 0.0))));
}

TEST(SolveLeastSquares, SingularSystemsGiveNaNOfTheUnknownsLength)
{
    // Columns 0 and 1 are identical, so a weight can move freely between them without changing the
    // fit, and no single solution exists.
    Matrix twins(5, 3);
    for (int i = 0; i < 5; ++i)
    {
        twins(i, 0) = i + 1;
        twins(i, 1) = i + 1;
        twins(i, 2) = 1;
    }
    Vector b(5);
    b[0] = 1;
    const Vector x = SolveLeastSquares(twins, b);
    // The result has one element per unknown, 3, and not one per equation, 5. Callers can index
    // the parameters even after a failure.
    EXPECT_EQ(x.Length(), 3);
    ExpectAllNaN(x);

    // Fewer equations than unknowns.
    const Vector under = SolveLeastSquares(Matrix(2, 4), Vector(2));
    EXPECT_EQ(under.Length(), 4);
    ExpectAllNaN(under);
}

// ---- Rotations

TEST(Rotation, AboutCoordinateAxesEqualsTheElementaryRotations)
{
    // The axes passed below have lengths 1, 2 and 5, so a match also shows that the length does
    // not matter. At a half turn the computed sine is not exactly zero, which the small tolerance
    // allows for.
    for (double a : {0.3, -1.2, M_PI})
    {
        ExpectNear(Rotation(Vector3(0, 0, 1), a), RotationAroundZ(a), 1e-15);
        ExpectNear(Rotation(Vector3(0, 2, 0), a), RotationAroundY(a), 1e-15);
        ExpectNear(Rotation(Vector3(5, 0, 0), a), RotationAroundX(a), 1e-15);
    }
    // A positive angle turns X towards Y about Z.
    const Vector3 y = RotationAroundZ(M_PI / 2) * Vector3(1, 0, 0);
    EXPECT_NEAR(y.x, 0.0, 1e-15);
    EXPECT_NEAR(y.y, 1.0, 1e-15);
}

TEST(Rotation, HalfTurnAboutTheDiagonalSwapsXAndY)
{
    // A half turn keeps the axis and negates what is perpendicular to it: (1, -1, 0) becomes (-1,
    // 1, 0), which swaps X and Y, and Z changes sign.
    ExpectNear(Rotation(Vector3(1, 1, 0), M_PI), Matrix3(0, 1, 0, 1, 0, 0, 0, 0, -1), 1e-12);
}

// Rodrigues' formula is an independent statement of the rotation about an arbitrary axis.
TEST(Rotation, AboutAnyAxisMatchesRodrigues)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> component(-1.0, 1.0);
    for (int k = 0; k < 50; ++k)
    {
        const Vector3 axis(component(rng), component(rng), component(rng));
        const double angle = 3.0 * component(rng);
        // Only the formula gets the unit axis. Rotation is called with the raw one, so its own
        // normalising is part of what is compared.
        const Vector3 u = Normalize(axis);
        const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
        const Matrix3 expected(t * u.x * u.x + c, t * u.x * u.y - s * u.z, t * u.x * u.z + s * u.y,
                               t * u.x * u.y + s * u.z, t * u.y * u.y + c, t * u.y * u.z - s * u.x,
                               t * u.x * u.z - s * u.y, t * u.y * u.z + s * u.x, t * u.z * u.z + c);
        ExpectNear(Rotation(axis, angle), expected, 1e-12);
    }
}

TEST(Rotation, ZeroAxisHasNoDirection)
{
    ExpectAll(Matrix(Rotation(Vector3(0, 0, 0), 1.0)), NaN);
}

TEST(Matrix3, ProductsTransposeAndScaling)
{
    const Matrix3 a(1, 2, 3, 4, 5, 6, 7, 8, 10);
    const Matrix3 b(0, 1, 0, -1, 0, 0, 0, 0, 2);
    // The first row works out as 2 * -1 = -2, 1 * 1 = 1 and 3 * 2 = 6. Swapping the operands would
    // give 4, 5, 6 there, so the order of multiplication is checked too.
    EXPECT_EQ(a * b, Matrix3(-2, 1, 6, -5, 4, 12, -8, 7, 20));
    EXPECT_EQ(Transpose(a), Matrix3(1, 4, 7, 2, 5, 8, 3, 6, 10));
    EXPECT_EQ(2.0 * b, Matrix3(0, 2, 0, -2, 0, 0, 0, 0, 4));
    const Vector3 v = a * Vector3(1, -1, 2);
    EXPECT_EQ(v, Vector3(5, 11, 19));
    // Equality follows floating-point rules, so a matrix holding NaN differs from itself. Tests
    // that expect NaN therefore go through ExpectAll.
    EXPECT_FALSE(Matrix3(NaN, 0, 0, 0, 0, 0, 0, 0, 0) == Matrix3(NaN, 0, 0, 0, 0, 0, 0, 0, 0));
    // The dense product agrees with the fixed one.
    EXPECT_EQ(ToMatrix3(Matrix(a) * Matrix(b)), a * b);
}

// ---- Vectors and dense matrices

TEST(Vector, ResizeKeepsElementsAndZeroesNewOnes)
{
    Vector v(Vector3(1, 2, 3));
    v.Resize(12);
    ASSERT_EQ(v.Length(), 12);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[2], 3);
    for (int i = 3; i < 12; ++i)
        EXPECT_EQ(v[i], 0.0);
    // Writing the last element shows that the grown range is usable; shrinking to 3 must then drop
    // it again.
    v[11] = 7;
    v.Resize(3);
    EXPECT_EQ(v, Vector(Vector3(1, 2, 3)));
}

TEST(Vector, ArithmeticNormAndEquality)
{
    const Vector a(Vector3(1, 2, 2)), b(Vector3(0.5, -1, 4));
    EXPECT_EQ(a + b, Vector(Vector3(1.5, 1, 6)));
    EXPECT_EQ(a - b, Vector(Vector3(0.5, 3, -2)));
    EXPECT_EQ(-a, Vector(Vector3(-1, -2, -2)));
    EXPECT_EQ(a * 2.0, Vector(Vector3(2, 4, 4)));
    EXPECT_EQ(a / 2.0, Vector(Vector3(0.5, 1, 1)));
    EXPECT_DOUBLE_EQ(Norm(a), 3.0);
    EXPECT_DOUBLE_EQ(DotProduct(a, b), 6.5);
    // An empty vector gives zero for the norm and the dot product, as an empty sum does.
    EXPECT_EQ(Norm(Vector()), 0.0);
    EXPECT_EQ(DotProduct(Vector(), Vector()), 0.0);
    Vector withNaN(a);
    withNaN[1] = NaN;
    EXPECT_FALSE(withNaN == withNaN);
}

// Assignment between different lengths or shapes takes the source's, instead of reading past the
// end of a shorter source.
TEST(Vector, AssignmentTakesTheSourceLength)
{
    Vector target;
    target = Vector(Vector3(4, 5, 6));
    EXPECT_EQ(target, Vector(Vector3(4, 5, 6)));
    Matrix m(2, 2);
    m = Matrix(Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9));
    EXPECT_EQ(m.Rows(), 3);
    EXPECT_EQ(ToMatrix3(m), Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9));
}

TEST(Matrix, GrowingRowByRowKeepsEarlierRows)
{
    // The matrix starts with no rows but a fixed column count. Each pass adds a row that must read
    // as zero before it is filled, and r * 10 + j differs for every element (34 at row 3, column
    // 4), so a misplaced row would show.
    Matrix m(0, 8);
    for (int r = 0; r < 25; ++r)
    {
        m.Resize(r + 1, 8);
        for (int j = 0; j < 8; ++j)
        {
            EXPECT_EQ(m(r, j), 0.0);
            m(r, j) = r * 10 + j;
        }
    }
    for (int r = 0; r < 25; ++r)
        for (int j = 0; j < 8; ++j)
            ASSERT_EQ(m(r, j), r * 10 + j);
}

TEST(Matrix, ResizeAcrossColumnCountsKeepsTheSharedBlock)
{
    Matrix m(Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9));
    // Rows 0 to 2 and columns 0 to 1 are common to both shapes and survive; the column 3, 6, 9 is
    // lost and row 3 is new. Growing back to four columns gives zero at (1, 2), so the dropped 6
    // does not return.
    m.Resize(4, 2);
    EXPECT_EQ(m.Row(0), Vector(Vector2(1, 2)));
    EXPECT_EQ(m.Row(2), Vector(Vector2(7, 8)));
    EXPECT_EQ(m.Row(3), Vector(Vector2(0, 0)));
    m.Resize(2, 4);
    EXPECT_EQ(m(1, 0), 4);
    EXPECT_EQ(m(1, 1), 5);
    EXPECT_EQ(m(1, 2), 0);
    EXPECT_EQ(m(1, 3), 0);
}

TEST(Matrix, ProductsTransposeRowsAndColumns)
{
    Matrix a(2, 3);
    a(0, 0) = 1, a(0, 1) = 2, a(0, 2) = 3, a(1, 0) = -1, a(1, 1) = 0, a(1, 2) = 4;
    EXPECT_EQ(a * Vector(Vector3(1, 1, 1)), Vector(Vector2(6, 3)));
    EXPECT_EQ(a * Vector3(1, 1, 1), Vector(Vector2(6, 3)));
    // A two-element vector leaves the third column out: 1 + 2 = 3 and -1 + 0 = -1.
    EXPECT_EQ(a * Vector2(1, 1), Vector(Vector2(3, -1)));
    const Matrix t = Transpose(a);
    EXPECT_EQ(t.Rows(), 3);
    EXPECT_EQ(t.Column(1), Vector(Vector3(-1, 0, 4)));
    EXPECT_EQ(a.Row(1), t.Column(1));
    const Matrix ata = t * a;
    EXPECT_EQ(ata.Row(0), Vector(Vector3(2, 2, -1)));
    EXPECT_EQ(ToVector(Matrix(Vector(Vector3(7, 8, 9)))), Vector(Vector3(7, 8, 9)));
}

// ---- Sparse matrices

TEST(SparseMatrix, StoresElementsOnceAndMultipliesLikeItsDenseForm)
{
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> row(0, 6), column(0, 4);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    SparseMatrix s(7, 5);
    Matrix dense(7, 5);
    // Twenty draws over 35 places may hit one place twice. The dense copy then keeps the last
    // value, which is what the sparse matrix must do as well.
    for (int k = 0; k < 20; ++k)
    {
        const int i = row(rng), j = column(rng);
        const double v = value(rng);
        s.Set(i, j, v);
        dense(i, j) = v;
    }
    s.Set(3, 2, 1.5);
    s.Set(3, 2, -2.5);
    dense(3, 2) = -2.5;
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 5; ++j)
        {
            EXPECT_EQ(s.Get(i, j), dense(i, j));
            EXPECT_EQ(s.GetItem(i, j) != nullptr, dense(i, j) != 0.0 || (i == 3 && j == 2));
        }
    // One record for an element set twice: the row list holds column 2 once.
    int inRow = 0;
    // Counts the column lookups in row 3 that return the record of column 2. The null test comes
    // first because a column that was never set has no record to read.
    for (int j = 0; j < 5; ++j)
        inRow += s.GetItem(3, j) && s.GetItem(3, j)->column == 2;
    EXPECT_EQ(inRow, 1);

    Vector v5(5), v7(7);
    for (int j = 0; j < 5; ++j)
        v5[j] = j - 2;
    for (int i = 0; i < 7; ++i)
        v7[i] = 0.5 * i;
    ExpectNear(Matrix(s * v5), Matrix(dense * v5), 1e-12);
    // TransposeTimes gets its result from the matrix as stored, while the dense side builds the
    // transpose and then multiplies, so the two sides take different paths.
    ExpectNear(Matrix(s.TransposeTimes(v7)), Matrix(Transpose(dense) * v7), 1e-12);
    ExpectNear(s.TransposeTimesSelf(), Transpose(dense) * dense, 1e-12);
}

TEST(SparseMatrix, EmptyRowsAndUnsetElementsReadAsZero)
{
    SparseMatrix s(3, 3);
    EXPECT_EQ(s.Get(1, 1), 0.0);
    EXPECT_EQ(s.GetItem(2, 0), nullptr);
    s.Set(0, 2, 4.0);
    s.Set(2, 2, 1.0);
    EXPECT_EQ(s.Get(1, 2), 0.0);
    // Row 1 has no elements although the rows around it do, and the product must still give it a
    // zero: 4, 0, 1.
    EXPECT_EQ(s * Vector(Vector3(1, 1, 1)), Vector(Vector3(4, 0, 1)));
}
