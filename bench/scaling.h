// The cost a byte of one reader or rewriter at sizes n, 4n and 16n: work that grows with what is
// read costs the same a byte at every size, and the growth printed (the cost a byte at 16n over
// that at n) stays within 2, where work that grows with the square of the size shows 16. A cost a
// byte that falls as the size grows is what a run costs whatever its size, spread over more bytes.
#pragma once

#include "bench_support.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace ocbench
{
// The sizes a scaling run measures: n, 4n and 16n.
inline std::vector<size_t> ScaledSizes(size_t n)
{
    return {n, 4 * n, 16 * n};
}

// The least of `runs` timings of f(): the one the machine's other work disturbed least.
template <typename F>
double Fastest(int runs, F f)
{
    double best = Seconds(f);
    for (int i = 1; i < runs; ++i)
        best = std::min(best, Seconds(f));
    return best;
}

class Scaling
{
public:
    explicit Scaling(std::string what) : m_What(std::move(what)) {}
    // One size: what it cost, printed at once.
    void Add(const std::string& size, double bytes, double seconds)
    {
        const double perByte = seconds / std::max(bytes, 1.0);
        m_PerByte.push_back(perByte);
        std::printf("  %-40s %-22s %10.4f s %9.2f ns a byte\n", m_What.c_str(), size.c_str(), seconds, perByte * 1e9);
        std::fflush(stdout);
    }
    ~Scaling()
    {
        if (m_PerByte.size() < 2 || m_PerByte.front() <= 0)
            return;
        const double growth = m_PerByte.back() / m_PerByte.front();
        std::printf("  %-40s cost a byte grew %.2f times: %s\n", m_What.c_str(), growth,
                    growth <= 2 ? "flat" : "GROWS WITH THE SIZE");
        std::fflush(stdout);
    }

private:
    std::string m_What;
    std::vector<double> m_PerByte;
};
}  // namespace ocbench
