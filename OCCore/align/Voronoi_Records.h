// Working records of the Voronoi sweep, private to the mesh's sources.
#pragma once

#include "align/Voronoi.h"

enum
{
    le = 0,  // left half of an edge
    re = 1   // right half
};

// The bisector a·x + b·y = c of two sites, with a = 1 or b = 1.
struct Voronoi_Edge
{
    double a;
    double b;
    double c;
    Voronoi_Site* ep[2];   // end vertices, null while unknown
    Voronoi_Site* reg[2];  // the two sites, the lower one first
    int edgenbr;
};

// One boundary of the sweep front.
struct Voronoi_Halfedge
{
    Voronoi_Halfedge* ELleft;
    Voronoi_Halfedge* ELright;
    Voronoi_Edge* ELedge;  // null for the sentinels; DeletedEdge() once off the front
    int ELrefcnt;          // edge-list hash slots pointing here
    char ELpm;
    Voronoi_Site* vertex;  // vertex of the pending circle event
    double ystar;          // the event's sweep position
    Voronoi_Halfedge* PQnext;
};

struct Voronoi_Freenode
{
    Voronoi_Freenode* nextfree;
};

// The marker a half-edge carries once it has left the front.
Voronoi_Edge* DeletedEdge();
