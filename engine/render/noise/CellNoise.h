// Cellular noise over Poisson-distributed feature points: the plane is cut
// into unit cells of a lattice that repeats every 256 cells, each cell holds
// 1 to 7 points from fixed tables, and a query answers the distance to the
// nearest point (or keeps the k nearest, sorted). Two table sets exist, each
// built once from a fixed seed: one for PoissonCellNoise, one for the star
// field, which differ slightly in their permutations and random values.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

// One entry of a k-nearest list: a feature point in wrapped lattice units
// (0..256) and its squared distance to the query.
struct NEIGHBOR {
    float x;
    float y;
    float distSqr;
};

// The star field's k-nearest list, owned by its caller: set last = -1 and
// maxLast = k - 1 (at most 2) before a query.
struct NEIGHBORARRAY {
    NEIGHBOR point[3];
    int last;
    int maxLast;
};

// Reciprocal square root from a bit-pattern estimate and four Newton steps.
float InvSqrt(double s);

// The tables of one copy: permutation, per-cell random rows (entry 0 picks
// the point count, then x, y of each point) and the cumulative counts.
struct CellTables {
    int P[514];
    float R[514][20];
    float T[9];
};

// Both built once, whichever thread asks first.
const CellTables& PoissonCellTables();
const CellTables& StarCellTables();

// The point count (1 to 7) for the uniform value u, mean 4.
int CellPointCount(const CellTables& tables, float mean, float u);

class PoissonCellNoise {
public:
    explicit PoissonCellNoise(int neighbourCount);
    ~PoissonCellNoise();
    PoissonCellNoise(const PoissonCellNoise&) = delete;
    PoissonCellNoise& operator=(const PoissonCellNoise&) = delete;

    // Fills the list with the k nearest points of (x, y) and answers the
    // nearest distance. Without a list it still answers that distance.
    float CellNoise(float x, float y);

    int Last() const { return last; }
    const NEIGHBOR& Neighbour(int i) const { return neighbours[i]; }

    float mean;

private:
    NEIGHBOR* neighbours = nullptr;
    int last = -1;
    int maxLast = -1;
};

// The star field's two forms. The nearest form answers the distance and
// gives the query (wx, wy) and the nearest point (ox, oy) in wrapped lattice
// units; the k-nearest form fills the caller's list.
float StarCellNoise(float x, float y, float& wx, float& wy, float& ox, float& oy);
float StarCellNoise(float x, float y, NEIGHBORARRAY& list);

// s times InvSqrt(s): the star field's square root (0 for s = 0).
float StarSqrt(float s);

ZKT_END_NAMESPACE
