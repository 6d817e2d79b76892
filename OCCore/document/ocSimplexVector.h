// One point of the camera solver's parameter space: focal length, barrel, and the pitch and roll
// of the two images of a pair, with the error found there. A plain record copied by value.
#pragma once

struct ocSimplexVector
{
    // The six solved parameters, always taken in this order.
    enum Parameter
    {
        FocalLength = 0,
        Barrel = 1,
        ThisPitch = 2,
        ThatPitch = 3,
        ThisRoll = 4,
        ThatRoll = 5,
        Parameters = 6
    };

    bool valid = false;
    double focalLength = 0.0;
    double barrel = 0.0;
    double thisPitch = 0.0;
    double thatPitch = 0.0;
    double thisRoll = 0.0;
    double thatRoll = 0.0;
    double error = 0.0;

    // Parameter i (0 to 5) in the order above.
    double& operator[](int i) { return *Field(this, i); }
    double operator[](int i) const { return *Field(this, i); }

    // The arithmetic runs over all seven doubles, the error included; `valid` is the logical and
    // of the operands.
    ocSimplexVector& operator+=(const ocSimplexVector& o) { return Combine(o, 1.0); }
    ocSimplexVector& operator-=(const ocSimplexVector& o) { return Combine(o, -1.0); }
    ocSimplexVector& operator*=(double f)
    {
        for (int i = 0; i <= Parameters; ++i)
            *Field(this, i) *= f;
        return *this;
    }
    ocSimplexVector& operator/=(double d) { return *this *= 1.0 / d; }

    ocSimplexVector operator+(const ocSimplexVector& o) const { return ocSimplexVector(*this) += o; }
    ocSimplexVector operator-(const ocSimplexVector& o) const { return ocSimplexVector(*this) -= o; }
    ocSimplexVector operator*(double f) const { return ocSimplexVector(*this) *= f; }
    ocSimplexVector operator/(double d) const { return ocSimplexVector(*this) /= d; }

    // The same six parameters, compared exactly; flags and errors are not compared.
    bool SameParameters(const ocSimplexVector& o) const
    {
        for (int i = 0; i < Parameters; ++i)
            if ((*this)[i] != o[i])
                return false;
        return true;
    }

private:
    // Index Parameters (6) is the error, so that the arithmetic covers all seven doubles.
    template <typename V>
    static auto Field(V* v, int i) -> decltype(&v->error)
    {
        switch (i)
        {
        case FocalLength: return &v->focalLength;
        case Barrel: return &v->barrel;
        case ThisPitch: return &v->thisPitch;
        case ThatPitch: return &v->thatPitch;
        case ThisRoll: return &v->thisRoll;
        case ThatRoll: return &v->thatRoll;
        default: return &v->error;
        }
    }

    ocSimplexVector& Combine(const ocSimplexVector& o, double sign)
    {
        valid = valid && o.valid;
        for (int i = 0; i <= Parameters; ++i)
            *Field(this, i) += sign * *Field(&o, i);
        return *this;
    }
};

inline ocSimplexVector operator*(double f, const ocSimplexVector& v)
{
    return v * f;
}

// The annealing simplex: seven vertices around the six parameters.
struct ocSimplex
{
    enum
    {
        Vertices = 7
    };
    ocSimplexVector vertex[Vertices];
};
