// Pair solve by a downhill simplex that anneals: vertex values carry a random thermal part that
// shrinks pass by pass, so early passes can leave shallow minima and the last is a plain descent.
#include "document/ocCameraSolver.h"

#include <wx/log.h>

#include <cmath>

namespace
{
ocSimplexVector VertexSum(const ocSimplex* simplex)
{
    ocSimplexVector sum = simplex->vertex[0];
    for (int i = 1; i < ocSimplex::Vertices; ++i)
        sum += simplex->vertex[i];
    return sum;
}
} // namespace

bool ocCameraSolver::DetectBySimplexAnnealing()
{
    // Reseeding for every pair makes equal points give equal results.
    randum = -10;
    if (SetUpMarkers() < MarkersRequiredForSimplexAnnealing())
        return false;

    ocSimplex simplex;
    for (ocSimplexVector& v : simplex.vertex)
        v = m_SimplexStart;
    ocSimplexVector best;
    m_SimplexEvaluations = 0;
    const double focalStep =
        vSimplexMin.focalLength == vSimplexMax.focalLength ? 0.0 : 0.1 * m_SimplexStart.focalLength;
    const double barrelStep = vSimplexMin.barrel == vSimplexMax.barrel ? 0.0 : 0.01;

    // A parameter that no vertex moves stays fixed: every move is an affine combination of the
    // vertices. That is how each mode holds what it does not solve.
    ocSimplexVector* v = simplex.vertex;
    switch (m_SimplexMode)
    {
    case 0:
        v[0].focalLength += focalStep;
        v[1].barrel -= barrelStep;
        v[2].thisPitch -= 1.0;
        v[4].thisRoll -= 1.0;
        break;
    case 2:
        v[0].focalLength += focalStep;
        v[1].barrel -= barrelStep;
        v[3].thatPitch -= 1.0;
        v[5].thatRoll -= 1.0;
        break;
    case 3:
        v[2].thisPitch -= 1.0;
        v[4].thisRoll -= 1.0;
        break;
    case 4:
        v[3].thatPitch -= 1.0;
        v[5].thatRoll -= 1.0;
        break;
    case 5: v[4].thisRoll -= 1.0; break;
    case 6: v[5].thatRoll -= 1.0; break;
    default: break;
    }

    if (!SimplexAnnealing(&simplex, best))
        return false;
    // A result whose error is not a number compares as nothing: it is never a success.
    if (!best.valid || !std::isfinite(best.error) || !WithinLimits(best) || !(best.error <= m_SimplexMarkerEpsilon))
        return false;
    m_SimplexResult = best;
    return true;
}

bool ocCameraSolver::SimplexAnnealing(ocSimplex* simplex, ocSimplexVector& best)
{
    best.error = 1e10;
    for (ocSimplexVector& v : simplex->vertex)
    {
        ComputeRMSError(v);
        if (v.error < best.error)
            best = v;
    }
    ocSimplexVector psum = VertexSum(simplex);
    double temperature = rSimplexAnnealingInitialTemperature;
    for (int pass = 1; pass <= nSimplexAnnealingPasses; ++pass)
    {
        if (!SimplexAnnealingPass(simplex, psum, best, temperature, nSimplexAnnealingStepsPerPass))
            return false;
        temperature *= 1.0 - rSimplexAnnealingEspilonTemperature;

        bool converged = true;
        for (int i = 0; i < ocSimplexVector::Parameters && converged; ++i)
        {
            double low = simplex->vertex[0][i], high = low;
            for (const ocSimplexVector& v : simplex->vertex)
            {
                low = std::min(low, v[i]);
                high = std::max(high, v[i]);
            }
            converged = high - low <= vSimplexEpsilon[i];
        }
        if (converged)
        {
            wxLogDebug("%d annealing passes\n", pass);
            return SimplexAnnealingPass(simplex, psum, best, 0.0, nSimplexAnnealingStepsPerPass);
        }
    }
    return false;
}

bool ocCameraSolver::SimplexAnnealingPass(ocSimplex* simplex, ocSimplexVector& psum, ocSimplexVector& best,
                                          double temperature, int steps)
{
    const int limit = m_SimplexEvaluations + steps;
    const int guard = 10 * limit;
    int moves = 0;
    ocSimplexVector* v = simplex->vertex;
    for (;;)
    {
        psum = VertexSum(simplex);

        // Rank with thermal noise, which only ever raises a vertex's value.
        int low = 0, high = 1;
        double ylo = v[0].error - temperature * std::log(SimplexRandom());
        double yhi = v[1].error - temperature * std::log(SimplexRandom());
        if (yhi < ylo)
        {
            std::swap(ylo, yhi);
            std::swap(low, high);
        }
        double ynhi = ylo;
        for (int i = 2; i < ocSimplex::Vertices; ++i)
        {
            const double y = v[i].error - temperature * std::log(SimplexRandom());
            if (y <= ylo)
            {
                low = i;
                ylo = y;
            }
            if (y > yhi)
            {
                ynhi = yhi;
                high = i;
                yhi = y;
            }
            else if (y > ynhi)
                ynhi = y;
        }

        if (m_SimplexEvaluations >= limit)
            return true;
        if (m_SimplexEvaluations >= guard || moves >= guard)
            return false;

        const double ytry = SimplexAnnealingTry(simplex, psum, best, temperature, high, yhi, -1.0);
        if (ytry <= ylo)
        {
            SimplexAnnealingTry(simplex, psum, best, temperature, high, yhi, 2.0);
            moves += 2;
        }
        else if (ytry >= ynhi)
        {
            const double ysave = yhi;
            const double ycontracted = SimplexAnnealingTry(simplex, psum, best, temperature, high, yhi, 0.5);
            moves += 2;
            if (ycontracted >= ysave)
            {
                // Nothing along the line helps: pull every vertex halfway to the lowest.
                for (int i = 0; i < ocSimplex::Vertices; ++i)
                {
                    if (i == low)
                        continue;
                    v[i] = (v[i] + v[low]) * 0.5;
                    ComputeRMSError(v[i]);
                    ++moves;
                }
                psum = VertexSum(simplex);
            }
        }
        else
            moves += 1;
    }
}

double ocCameraSolver::SimplexAnnealingTry(ocSimplex* simplex, ocSimplexVector& psum, ocSimplexVector& best,
                                           double temperature, int high, double& yhi, double factor)
{
    ocSimplexVector& vertex = simplex->vertex[high];
    const ocSimplexVector centroid = (psum - vertex) / 6.0;
    ocSimplexVector trial = centroid + (vertex - centroid) * factor;
    ComputeRMSError(trial);
    if (trial.error < best.error)
        best = trial;
    // The thermal part lowers the trial's value, so uphill moves are taken now and then.
    const double yflu = trial.error + temperature * std::log(SimplexRandom());
    if (yflu < yhi)
    {
        psum += trial - vertex;
        vertex = trial;
        yhi = yflu;
    }
    return yflu;
}
