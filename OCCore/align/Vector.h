// Points, directions and variable-length vectors of the core's linear algebra. All arithmetic is in
// double precision; the storage of `Vector` comes from the core allocator, which never returns null.
#pragma once

#include "services/ocCoreApi.h"

#include <cmath>

// A sub-pixel position or a direction in the plane.
struct Vector2
{
    Vector2() = default;
    Vector2(double ax, double ay) : x(ax), y(ay) {}

    Vector2 operator/(double d) const { return Vector2(x / d, y / d); }
    bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }

    double x = 0.0;
    double y = 0.0;
};

inline Vector2 Normalize(const Vector2& v)
{
    return v / std::sqrt(v.x * v.x + v.y * v.y);
}

struct Vector3
{
    Vector3() = default;
    Vector3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

    Vector3 operator/(double d) const { return Vector3(x / d, y / d, z / d); }
    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline Vector3 Normalize(const Vector3& v)
{
    return v / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

inline Vector3 CrossProduct(const Vector3& a, const Vector3& b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A vector of n doubles. Element-wise operations run over the left operand's length; the other
// operand must be at least as long. Assignment gives the target the source's length and values.
class OCCORE_API Vector
{
public:
    explicit Vector(int n = 0);
    explicit Vector(const Vector2& v);
    explicit Vector(const Vector3& v);
    Vector(const Vector& v);
    Vector(Vector&& v) noexcept;
    virtual ~Vector();

    Vector& operator=(const Vector& v);
    Vector& operator=(Vector&& v) noexcept;

    double& operator[](int i) { return m_Elements[i]; }
    double operator[](int i) const { return m_Elements[i]; }
    int Length() const { return m_Length; }
    const double* Elements() const { return m_Elements; }

    Vector& operator+=(const Vector& v);
    Vector& operator-=(const Vector& v);
    Vector& operator*=(double f);
    Vector& operator/=(double f);

    Vector operator+(const Vector& v) const;
    Vector operator-(const Vector& v) const;
    Vector operator*(double f) const;
    Vector operator/(double f) const;
    Vector operator-() const;

    // True when every element compares equal, so any NaN makes it false.
    bool operator==(const Vector& v) const;

    // Keeps the existing elements and zeroes the new ones; storage grows in blocks of ten.
    void Resize(int n);

private:
    double* m_Elements;
    int m_Length;
};

OCCORE_API double Norm(const Vector& v);
OCCORE_API double DotProduct(const Vector& a, const Vector& b);
