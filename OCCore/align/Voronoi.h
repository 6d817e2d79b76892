// The Delaunay mesh that carries fine-tune warps: Fortune's sweep over a set of measuring sites,
// each circle event giving one triangle with the affine functions that interpolate the sites'
// shifts, and, as a by-product, every site's Voronoi cell clipped to a square box around the sites.
#pragma once

#include "align/Vector.h"

#include <cstdint>

// An input site; during the sweep also a working site or a Voronoi vertex.
struct Voronoi_Site
{
    double x;
    double y;
    // Chooses the cell polygon that receives this site's cell edges; negative for none.
    int32_t index;
    // Number of edges and pending events pointing at the record while the sweep runs; 0 on input.
    int32_t refs;
    // The shift measured here.
    double dx;
    double dy;
};

struct Voronoi_Triangle
{
    // Left site, right site and the site of the vanishing arc; the orientation
    // (x1 - x0)(y2 - y0) - (y1 - y0)(x2 - x0) is negative.
    Vector2 corner[3];
    // Shift at (x, y) = c0 x + c1 y + c2, taking each corner's measured value at that corner.
    double dxcoef[3];
    double dycoef[3];
    double xmin;
    double ymin;
    double xmax;
    double ymax;

    // Inside or on the boundary: the orientation against each edge is not positive.
    bool Contains(double x, double y) const;
    Vector2 ShiftAt(double x, double y) const;
};

struct Voronoi_Segment
{
    double x1;
    double y1;
    double x2;
    double y2;
};

struct Voronoi_Polygon
{
    Vector2 coord;
    int npoints;
    Vector2* points;
    // Ascending by y1; y1 <= y2 in each.
    Voronoi_Segment* segments;
    int nsegments;
};

struct Voronoi_Edge;
struct Voronoi_Halfedge;
struct Voronoi_Freenode;

struct Voronoi_Freelist
{
    void* blocks;
    Voronoi_Freenode* head;
    int nodesize;
};

class OCCORE_API CVoronoi
{
public:
    // Copies the sites; duplicates of a position are merged (which record survives is not
    // defined). `debugsite` names a cell whose edges go to the debug log, -1 for none.
    CVoronoi(Voronoi_Site* sites, int count, int debugsite);
    CVoronoi(const CVoronoi&) = delete;
    CVoronoi& operator=(const CVoronoi&) = delete;
    virtual ~CVoronoi();

    // Ascending by ymin; a row-by-row scan may then stop at the first triangle below its row.
    void SortTrianglesByY();
    void SortTrianglesByX();

    // The first triangle that holds the point, or null outside the mesh. Scans the triangles in
    // their order, stopping early once they are sorted by y.
    const Voronoi_Triangle* FindTriangle(double x, double y) const;

    Voronoi_Triangle* triangles = nullptr;
    int ntriangles = 0;
    Voronoi_Polygon* polygons = nullptr;
    int npolygons = 0;
    double pxmin = 0.0;
    double pxmax = 0.0;
    double pymin = 0.0;
    double pymax = 0.0;
    int debugsite = -1;
    Voronoi_Site* sites = nullptr;

private:
    // Sweep.
    void Sweep();
    Voronoi_Site* nextone();
    static int scomp(const void* a, const void* b);

    // Priority queue of circle events.
    void PQinitialize();
    int PQbucket(Voronoi_Halfedge* he);
    void PQinsert(Voronoi_Halfedge* he, Voronoi_Site* v, double offset);
    void PQdelete(Voronoi_Halfedge* he);
    bool PQempty() const;
    Vector2 PQ_min();
    Voronoi_Halfedge* PQextractmin();

    // Sweep front.
    void ELinitialize();
    Voronoi_Halfedge* ELgethash(int b);
    Voronoi_Halfedge* ELleftbnd(const Vector2& p);
    static void ELinsert(Voronoi_Halfedge* lb, Voronoi_Halfedge* he);
    static void ELdelete(Voronoi_Halfedge* he);
    static Voronoi_Halfedge* ELleft(Voronoi_Halfedge* he);
    static Voronoi_Halfedge* ELright(Voronoi_Halfedge* he);
    Voronoi_Site* leftreg(Voronoi_Halfedge* he) const;
    Voronoi_Site* rightreg(Voronoi_Halfedge* he) const;
    Voronoi_Halfedge* HEcreate(Voronoi_Edge* e, int pm);
    static bool right_of(Voronoi_Halfedge* el, const Vector2& p);

    // Geometry and reference counts.
    Voronoi_Edge* bisect(Voronoi_Site* s1, Voronoi_Site* s2);
    Voronoi_Site* intersect(Voronoi_Halfedge* el1, Voronoi_Halfedge* el2);
    static double dist(const Voronoi_Site* s, const Voronoi_Site* t);
    void endpoint(Voronoi_Edge* e, int lr, Voronoi_Site* s);
    void makevertex(Voronoi_Site* v);
    static void ref(Voronoi_Site* v);
    void deref(Voronoi_Site* v);

    // Extent and clipping box.
    void geominit();
    void plotinit();

    // Output.
    void out_triple(const Voronoi_Site* s0, const Voronoi_Site* s1, const Voronoi_Site* s2);
    void clip_line(const Voronoi_Edge* e);
    void polygon_segment(int i, double x1, double y1, double x2, double y2);
    void BuildPolygons();
    void BuildPolygon(int i);

    // Pools.
    void freeinit(Voronoi_Freelist* fl, int size);
    void* getfree(Voronoi_Freelist* fl);
    static void makefree(void* curr, Voronoi_Freelist* fl);
    static void freepool(Voronoi_Freelist* fl);
    void freeinit_edge();
    void freeinit_halfedge();
    void freeinit_site();
    Voronoi_Edge* getfree_edge();
    Voronoi_Halfedge* getfree_halfedge();
    Voronoi_Site* getfree_site();
    void makefree_edge(Voronoi_Edge* e);
    void makefree_halfedge(Voronoi_Halfedge* he);
    void makefree_site(Voronoi_Site* s);
    void ReleaseSweepStorage();

    int nsites = 0;
    int siteidx = 0;
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
    double deltax = 0.0;
    double deltay = 0.0;
    int nedges = 0;
    int nvertices = 0;
    int sqrt_nsites = 0;
    Voronoi_Site* bottomsite = nullptr;

    Voronoi_Halfedge** PQhash = nullptr;
    int PQhashsize = 0;
    int PQcount = 0;
    int PQmin = 0;

    Voronoi_Halfedge** ELhash = nullptr;
    int ELhashsize = 0;
    Voronoi_Halfedge* ELleftend = nullptr;
    Voronoi_Halfedge* ELrightend = nullptr;

    Voronoi_Freelist sfl = {};
    Voronoi_Freelist efl = {};
    Voronoi_Freelist hfl = {};

    bool sortedByY = false;
};
