// Fortune's sweep: sites are taken in ascending y, the sweep front is a doubly linked list of
// half-edges found through a hash over x, and circle events wait in a bucket queue over y.
#include "align/Voronoi_Records.h"

#include "services/Cor_Memory.h"

#include <cmath>
#include <cstring>

namespace
{
// The slot of `value` in a table of `size` slots spread over [low, low + delta]. A zero delta (all
// sites on one line) gives no finite number; such values, and those below the range, take slot 0.
int HashSlot(double value, double low, double delta, int size)
{
    // With low 0, delta 100 and 8 slots, the value 30 gives 2.4 and so slot 2. The mapping never
    // decreases as the value grows, which the event queue relies on.
    const double slot = (value - low) / delta * size;
    // Written as a negated comparison so that NaN, the result of 0 / 0, is caught together with
    // negative numbers.
    if (!(slot >= 0.0))
        return 0;
    // The top of the range maps to `size` itself, one past the table. Positive infinity, from a
    // value above `low` with a zero delta, also ends here, before the cast to int that could not
    // represent it.
    if (slot >= size)
        return size - 1;
    return static_cast<int>(slot);
}

template <typename T>
T** NewTable(int size)
{
    auto table = static_cast<T**>(Cor_Malloc(size * sizeof(T*)));
    // Every slot has to start out null, because the queue and the front both read null as an empty
    // slot.
    std::memset(table, 0, size * sizeof(T*));
    return table;
}

// The lower of two points: smaller y, then smaller x.
bool Below(double y1, double x1, double y2, double x2)
{
    return y1 < y2 || (y1 == y2 && x1 < x2);
}
}  // namespace

Voronoi_Edge* DeletedEdge()
{
    // Only the address matters. The marker belongs to no pool, so no edge made by bisect can
    // compare equal to it.
    static Voronoi_Edge marker;
    return &marker;
}

// Merges two ordered streams, the sites and the pending circle events, always handling the lower
// one next. It needs at least two sites, sorted by scomp and without duplicate positions, since
// bisect divides by their distance along one axis.
void CVoronoi::Sweep()
{
    PQinitialize();
    ELinitialize();
    bottomsite = nextone();
    Voronoi_Site* newsite = nextone();
    Vector2 newintstar;
    for (;;)
    {
        if (!PQempty())
            newintstar = PQ_min();
        // `newintstar` is stale while the queue is empty, so PQempty is tested first. When a site
        // and an event share a position, the event goes first.
        if (newsite && (PQempty() || Below(newsite->y, newsite->x, newintstar.y, newintstar.x)))
        {
            // The new site splits the arc of `bot`. The front then reads lbnd, left half, right
            // half, rbnd, with the new site's arc between the two halves and `bot` on both outer
            // sides.
            Voronoi_Halfedge* lbnd = ELleftbnd(Vector2(newsite->x, newsite->y));
            Voronoi_Halfedge* rbnd = ELright(lbnd);
            Voronoi_Site* bot = rightreg(lbnd);
            Voronoi_Edge* e = bisect(bot, newsite);
            Voronoi_Halfedge* bisector = HEcreate(e, le);
            ELinsert(lbnd, bisector);
            if (Voronoi_Site* p = intersect(lbnd, bisector))
            {
                // The waiting event of lbnd was computed with its former right neighbour. It must
                // leave the queue before PQinsert, which overwrites the vertex and the chain link
                // of the half-edge.
                PQdelete(lbnd);
                PQinsert(lbnd, p, dist(p, newsite));
            }
            lbnd = bisector;
            bisector = HEcreate(e, re);
            ELinsert(lbnd, bisector);
            if (Voronoi_Site* p = intersect(bisector, rbnd))
                PQinsert(bisector, p, dist(p, newsite));
            newsite = nextone();
        }
        else if (!PQempty())
        {
            // The arc between lbnd and rbnd shrinks to a point here. Both boundaries end in the
            // vertex, and a single new one between `bot` and `top` replaces them.
            Voronoi_Halfedge* lbnd = PQextractmin();
            Voronoi_Halfedge* llbnd = ELleft(lbnd);
            Voronoi_Halfedge* rbnd = ELright(lbnd);
            Voronoi_Halfedge* rrbnd = ELright(rbnd);
            Voronoi_Site* bot = leftreg(lbnd);
            Voronoi_Site* top = rightreg(rbnd);
            // The triangle is written before the endpoint calls: these may close an edge and drop
            // its references to the sites, and a site without references goes back to the pool,
            // where the free-list link overwrites part of it.
            out_triple(bot, top, rightreg(lbnd));
            Voronoi_Site* v = lbnd->vertex;
            makevertex(v);
            endpoint(lbnd->ELedge, lbnd->ELpm, v);
            endpoint(rbnd->ELedge, rbnd->ELpm, v);
            ELdelete(lbnd);
            // The arc that rbnd's event was waiting for is gone, so that event is cancelled. The
            // event of lbnd has already been taken out by PQextractmin.
            PQdelete(rbnd);
            ELdelete(rbnd);
            int pm = le;
            // bisect expects the lower site first. If the left site is the higher one, the swap
            // makes it reg[1], and the right half is then the one that has it on its left.
            if (bot->y > top->y)
            {
                std::swap(bot, top);
                pm = re;
            }
            Voronoi_Edge* e = bisect(bot, top);
            Voronoi_Halfedge* bisector = HEcreate(e, pm);
            ELinsert(llbnd, bisector);
            // The new edge starts in v, so v goes to the end opposite the half that keeps growing
            // on the front.
            endpoint(e, re - pm, v);
            // Gives up the reference PQinsert took for the queue. The new edge already holds its
            // own, so v survives.
            deref(v);
            if (Voronoi_Site* p = intersect(llbnd, bisector))
            {
                PQdelete(llbnd);
                PQinsert(llbnd, p, dist(p, bot));
            }
            if (Voronoi_Site* p = intersect(bisector, rrbnd))
                PQinsert(bisector, p, dist(p, bot));
        }
        else
            break;
    }
    // An edge without either end (sites on one line) still has both halves on the front: its
    // left half alone hands it on, so each cell receives the edge once.
    for (Voronoi_Halfedge* lbnd = ELright(ELleftend); lbnd != ELrightend; lbnd = ELright(lbnd))
        if (lbnd->ELpm == le || lbnd->ELedge->ep[le] || lbnd->ELedge->ep[re])
            clip_line(lbnd->ELedge);
}

// Every site the sweep reaches gets a pool record, so that sites and vertices return to the pool
// alike when their last edge is done.
Voronoi_Site* CVoronoi::nextone()
{
    if (siteidx >= nsites)
        return nullptr;
    Voronoi_Site* s = getfree_site();
    *s = sites[siteidx++];
    // The count is taken over from the caller's record, but must start at zero because only
    // references made during the sweep are counted.
    s->refs = 0;
    return s;
}

// Orders by y, then x. Equal positions end up next to each other, which lets the constructor merge
// duplicates by comparing with the last site it kept.
int CVoronoi::scomp(const void* a, const void* b)
{
    const auto s1 = static_cast<const Voronoi_Site*>(a);
    const auto s2 = static_cast<const Voronoi_Site*>(b);
    if (s1->y < s2->y)
        return -1;
    if (s1->y > s2->y)
        return 1;
    if (s1->x < s2->x)
        return -1;
    if (s1->x > s2->x)
        return 1;
    return 0;
}

// ---- Priority queue

void CVoronoi::PQinitialize()
{
    PQcount = 0;
    PQmin = 0;
    // `sqrt_nsites` is at least 2, so the table is never empty. With 96 input sites it is 10,
    // which gives 40 buckets here and 20 slots for the front.
    PQhashsize = 4 * sqrt_nsites;
    PQhash = NewTable<Voronoi_Halfedge>(PQhashsize);
}

int CVoronoi::PQbucket(Voronoi_Halfedge* he)
{
    const int bucket = HashSlot(he->ystar, ymin, deltay, PQhashsize);
    // PQ_min only searches upwards, so PQmin must never lie above a filled bucket. An event
    // landing lower pulls it back.
    if (bucket < PQmin)
        PQmin = bucket;
    return bucket;
}

// The half-edge must not be queued already. Its vertex doubles as the sign that it is queued, and
// the queue holds one reference to it.
void CVoronoi::PQinsert(Voronoi_Halfedge* he, Voronoi_Site* v, double offset)
{
    he->vertex = v;
    ref(v);
    // The event is due when the sweep reaches the top of the circle around the vertex: a vertex at
    // y = 1 with radius 5 waits until 6.
    he->ystar = v->y + offset;
    Voronoi_Halfedge** link = &PQhash[PQbucket(he)];
    // Each chain ascends by ystar, then by x. Since buckets ascend with ystar too, the head of the
    // first filled bucket is the next event of the whole queue.
    while (*link && ((*link)->ystar < he->ystar || ((*link)->ystar == he->ystar && (*link)->vertex->x < v->x)))
        link = &(*link)->PQnext;
    he->PQnext = *link;
    *link = he;
    ++PQcount;
}

void CVoronoi::PQdelete(Voronoi_Halfedge* he)
{
    // Callers may pass a half-edge that has no event; nothing happens then.
    if (!he->vertex)
        return;
    // The bucket is found again from ystar, which therefore must not change while the half-edge is
    // queued. The walk has no end test and relies on finding it in that chain.
    Voronoi_Halfedge** link = &PQhash[PQbucket(he)];
    while (*link != he)
        link = &(*link)->PQnext;
    *link = he->PQnext;
    --PQcount;
    deref(he->vertex);
    he->vertex = nullptr;
}

bool CVoronoi::PQempty() const
{
    return PQcount == 0;
}

Vector2 CVoronoi::PQ_min()
{
    // The queue must not be empty, as otherwise nothing would stop the search at the end of the
    // table.
    while (!PQhash[PQmin])
        ++PQmin;
    return Vector2(PQhash[PQmin]->vertex->x, PQhash[PQmin]->ystar);
}

Voronoi_Halfedge* CVoronoi::PQextractmin()
{
    // Relies on PQ_min having just moved PQmin to a filled bucket. The vertex and its reference
    // stay with the half-edge for Sweep to use, so PQdelete must not be called on it afterwards.
    Voronoi_Halfedge* curr = PQhash[PQmin];
    PQhash[PQmin] = curr->PQnext;
    --PQcount;
    return curr;
}

// ---- Sweep front

void CVoronoi::ELinitialize()
{
    ELhashsize = 2 * sqrt_nsites;
    ELhash = NewTable<Voronoi_Halfedge>(ELhashsize);
    // The sentinels have no edge. Code that reads an edge's line has to test for them first.
    ELleftend = HEcreate(nullptr, 0);
    ELrightend = HEcreate(nullptr, 0);
    ELleftend->ELleft = nullptr;
    ELleftend->ELright = ELrightend;
    ELrightend->ELleft = ELleftend;
    ELrightend->ELright = nullptr;
    ELhash[0] = ELleftend;
    ELhash[ELhashsize - 1] = ELrightend;
}

// A slot that still points at a half-edge gone from the front is emptied on the way.
Voronoi_Halfedge* CVoronoi::ELgethash(int b)
{
    // Positions outside the table count as empty, so the search in ELleftbnd can run past one side
    // while still looking on the other.
    if (b < 0 || b >= ELhashsize)
        return nullptr;
    Voronoi_Halfedge* he = ELhash[b];
    if (!he || he->ELedge != DeletedEdge())
        return he;
    ELhash[b] = nullptr;
    // A removed half-edge may be remembered by several slots, and its record is reused only after
    // the last of them has let go.
    if (--he->ELrefcnt == 0)
        makefree_halfedge(he);
    return nullptr;
}

// The boundary immediately left of the point: start from the nearest filled hash slot and walk.
Voronoi_Halfedge* CVoronoi::ELleftbnd(const Vector2& p)
{
    const int bucket = HashSlot(p.x, xmin, deltax, ELhashsize);
    Voronoi_Halfedge* he = ELgethash(bucket);
    // The first and last slots hold the sentinels, which never leave, so the search ends.
    for (int i = 1; !he; ++i)
    {
        // The search widens alternately: from slot 5 it looks at 4, 6, 3, 7 and so on.
        he = ELgethash(bucket - i);
        if (!he)
            he = ELgethash(bucket + i);
    }
    // If the point is right of the start, walk right to the first boundary it is not right of and
    // step back one; otherwise walk left. The sentinel tests come before right_of, which reads the
    // edge.
    if (he == ELleftend || (he != ELrightend && right_of(he, p)))
    {
        do
            he = he->ELright;
        while (he != ELrightend && right_of(he, p));
        he = he->ELleft;
    }
    else
    {
        do
            he = he->ELleft;
        while (he != ELleftend && !right_of(he, p));
    }
    // Remembers the result to shorten later searches nearby. The outermost slots are left alone
    // because they hold the sentinels.
    if (bucket > 0 && bucket < ELhashsize - 1)
    {
        // A removed half-edge was already cleared from this slot by ELgethash above, so the one
        // replaced here is still on the front and only loses a reference.
        if (ELhash[bucket])
            --ELhash[bucket]->ELrefcnt;
        ELhash[bucket] = he;
        ++he->ELrefcnt;
    }
    return he;
}

// Links `he` directly to the right of `lb`, which must not be the right sentinel because that has
// no right neighbour.
void CVoronoi::ELinsert(Voronoi_Halfedge* lb, Voronoi_Halfedge* he)
{
    he->ELleft = lb;
    he->ELright = lb->ELright;
    lb->ELright->ELleft = he;
    lb->ELright = he;
}

void CVoronoi::ELdelete(Voronoi_Halfedge* he)
{
    he->ELleft->ELright = he->ELright;
    he->ELright->ELleft = he->ELleft;
    // The record is not released here, since hash slots may still point at it; the marker tells
    // ELgethash to drop it. It also replaces a pointer to an edge that endpoint may have returned
    // to its pool.
    he->ELedge = DeletedEdge();
}

Voronoi_Halfedge* CVoronoi::ELleft(Voronoi_Halfedge* he)
{
    return he->ELleft;
}

Voronoi_Halfedge* CVoronoi::ELright(Voronoi_Halfedge* he)
{
    return he->ELright;
}

Voronoi_Site* CVoronoi::leftreg(Voronoi_Halfedge* he) const
{
    // Beyond the outermost boundaries the front belongs to the first site, so the sentinels answer
    // with it.
    if (!he->ELedge)
        return bottomsite;
    return he->ELedge->reg[he->ELpm == le ? le : re];
}

Voronoi_Site* CVoronoi::rightreg(Voronoi_Halfedge* he) const
{
    if (!he->ELedge)
        return bottomsite;
    return he->ELedge->reg[he->ELpm == le ? re : le];
}

// Pool records keep old contents, so each field is set. The null vertex marks the half-edge as not
// queued.
Voronoi_Halfedge* CVoronoi::HEcreate(Voronoi_Edge* e, int pm)
{
    Voronoi_Halfedge* he = getfree_halfedge();
    he->ELleft = he->ELright = nullptr;
    he->ELedge = e;
    he->ELpm = static_cast<char>(pm);
    he->PQnext = nullptr;
    he->vertex = nullptr;
    he->ystar = 0.0;
    he->ELrefcnt = 0;
    return he;
}

// Whether the point lies right of the boundary, decided against the edge's line and its upper
// site; a quick answer from the side of the site first, the parabola test only when needed.
bool CVoronoi::right_of(Voronoi_Halfedge* el, const Vector2& p)
{
    const Voronoi_Edge* e = el->ELedge;
    const Voronoi_Site* topsite = e->reg[1];
    // The left half lies left of the upper site and the right half lies right of it, so a point on
    // the other side of that site is decided at once.
    const bool right_of_site = p.x > topsite->x;
    if (right_of_site && el->ELpm == le)
        return true;
    if (!right_of_site && el->ELpm == re)
        return false;
    bool above;
    if (e->a == 1.0)
    {
        const double dyp = p.y - topsite->y;
        const double dxp = p.x - topsite->x;
        bool fast = false;
        // For a steep edge, a cheap comparison with a straight line often settles the matter;
        // `fast` records that it did.
        if ((!right_of_site && e->b < 0.0) || (right_of_site && e->b >= 0.0))
        {
            above = dyp >= e->b * dxp;
            fast = above;
        }
        else
        {
            above = p.x + p.y * e->b > e->c;
            if (e->b < 0.0)
                above = !above;
            if (!above)
                fast = true;
        }
        if (!fast)
        {
            // Not zero, because an edge with a = 1 joins sites that differ in x.
            const double dxs = topsite->x - e->reg[0]->x;
            above = e->b * (dxp * dxp - dyp * dyp) < dxs * dyp * (1.0 + 2.0 * dxp / dxs + e->b * e->b);
            if (e->b < 0.0)
                above = !above;
        }
    }
    else
    {
        const double yl = e->c - e->a * p.x;
        const double t1 = p.y - yl;
        const double t2 = p.x - topsite->x;
        const double t3 = yl - topsite->y;
        // Compares the point's distance to the edge at its own x with the distance from there to
        // the upper site; squares avoid the roots.
        above = t1 * t1 > t2 * t2 + t3 * t3;
    }
    return el->ELpm == le ? above : !above;
}

// ---- Geometry

Voronoi_Edge* CVoronoi::bisect(Voronoi_Site* s1, Voronoi_Site* s2)
{
    // The edge holds a reference to both sites until endpoint closes it.
    Voronoi_Edge* e = getfree_edge();
    e->reg[0] = s1;
    e->reg[1] = s2;
    ref(s1);
    ref(s2);
    e->ep[0] = e->ep[1] = nullptr;
    const double dx = s2->x - s1->x;
    const double dy = s2->y - s1->y;
    // The line passes through the midpoint at right angles to the connection. For (0, 0) and (4,
    // 2), c is 10, and division by dx = 4 gives x + 0.5 y = 2.5, which the midpoint (2, 1)
    // fulfils.
    e->c = s1->x * dx + s1->y * dy + (dx * dx + dy * dy) * 0.5;
    // Dividing by the larger difference keeps the other coefficient within -1 and 1 and avoids a
    // zero divisor for distinct sites.
    if (std::fabs(dx) > std::fabs(dy))
    {
        e->a = 1.0;
        e->b = dy / dx;
        e->c /= dx;
    }
    else
    {
        e->b = 1.0;
        e->a = dx / dy;
        e->c /= dy;
    }
    e->edgenbr = nedges++;
    return e;
}

Voronoi_Site* CVoronoi::intersect(Voronoi_Halfedge* el1, Voronoi_Halfedge* el2)
{
    const Voronoi_Edge* e1 = el1->ELedge;
    const Voronoi_Edge* e2 = el2->ELedge;
    // Sentinels have no line, and two boundaries with the same upper site, such as both halves of
    // one edge, yield no event.
    if (!e1 || !e2 || e1->reg[1] == e2->reg[1])
        return nullptr;
    // Solves the two line equations by determinants; nearly parallel lines count as not meeting.
    // For x + 0.5 y = 2.5 and y = 3, d is 1 and the result is (1, 3).
    const double d = e1->a * e2->b - e1->b * e2->a;
    if (-1.0e-10 < d && d < 1.0e-10)
        return nullptr;
    const double xint = (e1->c * e2->b - e2->c * e1->b) / d;
    const double yint = (e2->c * e1->a - e1->c * e2->a) / d;
    const Voronoi_Halfedge* el = el2;
    const Voronoi_Edge* e = e2;
    if (Below(e1->reg[1]->y, e1->reg[1]->x, e2->reg[1]->y, e2->reg[1]->x))
    {
        el = el1;
        e = e1;
    }
    // A half-edge covers only one side of its upper site. The test uses the edge whose upper site
    // is lower and rejects a crossing on the half that is not on the front here.
    const bool right_of_site = xint >= e->reg[1]->x;
    if ((right_of_site && el->ELpm == le) || (!right_of_site && el->ELpm == re))
        return nullptr;
    Voronoi_Site* v = getfree_site();
    // Nobody owns the vertex yet; PQinsert takes the first reference.
    v->refs = 0;
    v->x = xint;
    v->y = yint;
    v->index = -1;
    v->dx = v->dy = 0.0;
    return v;
}

double CVoronoi::dist(const Voronoi_Site* s, const Voronoi_Site* t)
{
    return std::hypot(s->x - t->x, s->y - t->y);
}

void CVoronoi::endpoint(Voronoi_Edge* e, int lr, Voronoi_Site* s)
{
    e->ep[lr] = s;
    ref(s);
    // The edge stays open until its other end is known too.
    if (!e->ep[re - lr])
        return;
    // Clipping reads the sites and both ends, so it must come before the release. After that the
    // caller must not use the edge any more.
    clip_line(e);
    deref(e->reg[le]);
    deref(e->reg[re]);
    makefree_edge(e);
}

void CVoronoi::makevertex(Voronoi_Site* v)
{
    v->index = nvertices++;
}

void CVoronoi::ref(Voronoi_Site* v)
{
    ++v->refs;
}

void CVoronoi::deref(Voronoi_Site* v)
{
    // The caller must not touch the record after giving up its reference, as it may already be on
    // the free list.
    if (--v->refs == 0)
        makefree_site(v);
}

// ---- Pools

void CVoronoi::freeinit(Voronoi_Freelist* fl, int size)
{
    fl->head = nullptr;
    fl->blocks = nullptr;
    fl->nodesize = size;
}

namespace
{
// A pool block: the next block of the chain and the number of records, then the records.
struct PoolBlock
{
    PoolBlock* next;
    size_t count;
};
}  // namespace

void* CVoronoi::getfree(Voronoi_Freelist* fl)
{
    if (!fl->head)
    {
        // Each block holds `sqrt_nsites` records, so that number must be set, and not zero, before
        // the first request.
        const size_t count = sqrt_nsites;
        auto block = static_cast<PoolBlock*>(Cor_Malloc(sizeof(PoolBlock) + count * fl->nodesize));
        block->next = static_cast<PoolBlock*>(fl->blocks);
        block->count = count;
        fl->blocks = block;
        // The records follow the header directly. Each is pushed on the free list, so the last one
        // of the block is handed out first, with its contents undefined.
        char* records = reinterpret_cast<char*>(block + 1);
        for (size_t i = 0; i < count; ++i)
            makefree(records + i * fl->nodesize, fl);
    }
    Voronoi_Freenode* node = fl->head;
    fl->head = node->nextfree;
    return node;
}

void CVoronoi::makefree(void* curr, Voronoi_Freelist* fl)
{
    // A free record stores the list link in its own first bytes, so it needs no extra memory but
    // loses what was there.
    auto node = static_cast<Voronoi_Freenode*>(curr);
    node->nextfree = fl->head;
    fl->head = node;
}

void CVoronoi::freepool(Voronoi_Freelist* fl)
{
    for (auto block = static_cast<PoolBlock*>(fl->blocks); block;)
    {
        // Read before the block is freed, since the link lies inside it.
        PoolBlock* next = block->next;
        Cor_Free(block);
        block = next;
    }
    fl->blocks = nullptr;
    fl->head = nullptr;
}

void CVoronoi::freeinit_edge()
{
    freeinit(&efl, sizeof(Voronoi_Edge));
}

void CVoronoi::freeinit_halfedge()
{
    freeinit(&hfl, sizeof(Voronoi_Halfedge));
}

void CVoronoi::freeinit_site()
{
    freeinit(&sfl, sizeof(Voronoi_Site));
}

Voronoi_Edge* CVoronoi::getfree_edge()
{
    return static_cast<Voronoi_Edge*>(getfree(&efl));
}

Voronoi_Halfedge* CVoronoi::getfree_halfedge()
{
    return static_cast<Voronoi_Halfedge*>(getfree(&hfl));
}

Voronoi_Site* CVoronoi::getfree_site()
{
    return static_cast<Voronoi_Site*>(getfree(&sfl));
}

void CVoronoi::makefree_edge(Voronoi_Edge* e)
{
    makefree(e, &efl);
}

void CVoronoi::makefree_halfedge(Voronoi_Halfedge* he)
{
    makefree(he, &hfl);
}

void CVoronoi::makefree_site(Voronoi_Site* s)
{
    makefree(s, &sfl);
}

// Runs at the end of the constructor and again in the destructor. Clearing the pointers and lists
// keeps the second run from freeing the same memory twice.
void CVoronoi::ReleaseSweepStorage()
{
    freepool(&sfl);
    freepool(&efl);
    freepool(&hfl);
    Cor_Free(PQhash);
    Cor_Free(ELhash);
    PQhash = nullptr;
    ELhash = nullptr;
}
