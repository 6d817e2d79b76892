/*
 * Implements a resizable vector of doubles that owns its heap block. Elements start at zero, both
 * at construction and when Resize adds them. The binary operators copy the left operand and apply
 * the matching compound operator, so the length of the result is that of the left operand.
 * Arithmetic does not compare lengths: the right operand must be at least as long as the left.
 */
#include "align/Vector.h"

#include "align/DoubleStorage.h"

#include <utility>

using namespace ocLinear;

Vector::Vector(int n) : m_Elements(NewDoubles(n)), m_Length(n)
{
}

Vector::Vector(const Vector2& v) : Vector(2)
{
    m_Elements[0] = v.x;
    m_Elements[1] = v.y;
}

Vector::Vector(const Vector3& v) : Vector(3)
{
    m_Elements[0] = v.x;
    m_Elements[1] = v.y;
    m_Elements[2] = v.z;
}

Vector::Vector(const Vector& v) : m_Elements(CopyDoubles(v.m_Elements, v.m_Length)), m_Length(v.m_Length)
{
}

// The source is left empty with a null block, so this object alone frees the memory.
Vector::Vector(Vector&& v) noexcept : m_Elements(v.m_Elements), m_Length(v.m_Length)
{
    v.m_Elements = nullptr;
    v.m_Length = 0;
}

Vector::~Vector()
{
    Cor_Free(m_Elements);
}

Vector& Vector::operator=(const Vector& v)
{
    if (this != &v)
    {
        // A target of another length takes the source's: copying over the target's own length
        // would read past a shorter source or leave stale elements after a longer one.
        if (m_Length != v.m_Length)
        {
            Cor_Free(m_Elements);
            m_Elements = NewDoubles(v.m_Length);
            m_Length = v.m_Length;
        }
        // Skips memcpy for empty vectors, whose block may be null after a move.
        if (m_Length)
            std::memcpy(m_Elements, v.m_Elements, m_Length * sizeof(double));
    }
    return *this;
}

// Swapping hands the old block to the source, whose destructor frees it.
Vector& Vector::operator=(Vector&& v) noexcept
{
    std::swap(m_Elements, v.m_Elements);
    std::swap(m_Length, v.m_Length);
    return *this;
}

Vector& Vector::operator+=(const Vector& v)
{
    for (int i = 0; i < m_Length; ++i)
        m_Elements[i] += v.m_Elements[i];
    return *this;
}

Vector& Vector::operator-=(const Vector& v)
{
    for (int i = 0; i < m_Length; ++i)
        m_Elements[i] -= v.m_Elements[i];
    return *this;
}

Vector& Vector::operator*=(double f)
{
    for (int i = 0; i < m_Length; ++i)
        m_Elements[i] *= f;
    return *this;
}

// A zero divisor is not caught; the elements become infinite or NaN.
Vector& Vector::operator/=(double f)
{
    for (int i = 0; i < m_Length; ++i)
        m_Elements[i] /= f;
    return *this;
}

Vector Vector::operator+(const Vector& v) const
{
    Vector r(*this);
    r += v;
    return r;
}

Vector Vector::operator-(const Vector& v) const
{
    Vector r(*this);
    r -= v;
    return r;
}

Vector Vector::operator*(double f) const
{
    Vector r(*this);
    r *= f;
    return r;
}

Vector Vector::operator/(double f) const
{
    Vector r(*this);
    r /= f;
    return r;
}

Vector Vector::operator-() const
{
    return *this * -1.0;
}

// Lengths are compared first so that the loop stays within both blocks. A vector holding a NaN
// does not even equal itself.
bool Vector::operator==(const Vector& v) const
{
    if (m_Length != v.m_Length)
        return false;
    for (int i = 0; i < m_Length; ++i)
        if (!(m_Elements[i] == v.m_Elements[i]))
            return false;
    return true;
}

// Going from 10 to 11 elements requests room for 20, and the requests up to 20 are then the same
// size. Elements from the old length onwards are cleared because reallocation leaves them unset.
void Vector::Resize(int n)
{
    m_Elements = static_cast<double*>(Cor_Realloc(m_Elements, RoundUpToTen(n) * sizeof(double)));
    for (int i = m_Length; i < n; ++i)
        m_Elements[i] = 0.0;
    m_Length = n;
}

double Norm(const Vector& v)
{
    return std::sqrt(DotProduct(v, v));
}

// Runs over the length of a; for an empty a the sum is 0, and so is the norm.
double DotProduct(const Vector& a, const Vector& b)
{
    double sum = 0.0;
    for (int i = 0; i < a.Length(); ++i)
        sum += a[i] * b[i];
    return sum;
}
