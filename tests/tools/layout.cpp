/*
 * Reduces a level to the bounding boxes of its lumps, freed of place and size, and scores how
 * alike two such plans are. layout_plan_of fills a plan, and layout_likeness then tries the second
 * plan in eight orientations against the first. Go by the result of layout_plan_of: a 0 can leave
 * unscaled boxes in the plan.
 */
#include "layout.h"

#include <math.h>

#include <algorithm>

int layout_plan_of(const sol_file *fp, layout_plan *plan)
{
    plan->boxes.clear();

    if (fp->uc < 1)
        return 0;

    for (int b = 0; b < fp->bc; b++)
        for (int l = fp->bv[b].l0; l < fp->bv[b].l0 + fp->bv[b].lc; l++)
        {
            if (l < 0 || l >= fp->lc || (fp->lv[l].fl & L_DETAIL))
                continue;

            const sol_lump *lp = fp->lv + l;
            layout_box box = { { INFINITY, INFINITY, INFINITY }, { -INFINITY, -INFINITY, -INFINITY } };

            for (int i = lp->v0; i < lp->v0 + lp->vc; i++)
                if (i >= 0 && i < fp->ic && fp->iv[i] >= 0 && fp->iv[i] < fp->vc)
                    for (int k = 0; k < 3; k++)
                    {
                        box.lo[k] = std::min(box.lo[k], fp->vv[fp->iv[i]].p[k]);
                        box.hi[k] = std::max(box.hi[k], fp->vv[fp->iv[i]].p[k]);
                    }
            // A lump with no usable vertex still has lo at infinity and hi at minus infinity, so
            // it adds no box.
            if (box.lo[0] <= box.hi[0])
                plan->boxes.push_back(box);
        }
    if (plan->boxes.empty())
        return 0;

    float lo[3] = { INFINITY, INFINITY, INFINITY }, hi[3] = { -INFINITY, -INFINITY, -INFINITY };

    for (const layout_box &b : plan->boxes)
        for (int k = 0; k < 3; k++)
        {
            lo[k] = std::min(lo[k], b.lo[k]);
            hi[k] = std::max(hi[k], b.hi[k]);
        }

    const float side = std::max(hi[0] - lo[0], hi[2] - lo[2]);
    // Height is measured from the first uv entry, not from the middle, hence the early return when
    // uc is 0.
    const float mid[3] = { (lo[0] + hi[0]) / 2, fp->uv[0].p[1], (lo[2] + hi[2]) / 2 };

    if (!(side > 0.0f))
        return 0;

    // One scale serves all three axes, which keeps proportions: x from -4 to 12 with a shorter z
    // gives side 16, and x becomes -0.5 to 0.5.
    for (layout_box &b : plan->boxes)
        for (int k = 0; k < 3; k++)
        {
            b.lo[k] = (b.lo[k] - mid[k]) / side;
            b.hi[k] = (b.hi[k] - mid[k]) / side;
        }
    return 1;
}

// The box turned and mirrored about the vertical by way w (0 to 7).
static layout_box turned(layout_box b, int w)
{
    if (w & 1)
    {
        // Negating reverses the order, so the ends swap first to keep lo below hi: -1 to 3 becomes
        // -3 to 1.
        std::swap(b.lo[0], b.hi[0]);
        b.lo[0] = -b.lo[0];
        b.hi[0] = -b.hi[0];
    }
    if (w & 2)
    {
        std::swap(b.lo[2], b.hi[2]);
        b.lo[2] = -b.lo[2];
        b.hi[2] = -b.hi[2];
    }
    // Exchanging x and z after one mirror makes a quarter turn.
    if (w & 4)
    {
        std::swap(b.lo[0], b.lo[2]);
        std::swap(b.hi[0], b.hi[2]);
    }
    return b;
}

static bool alike(const layout_box &a, const layout_box &b, float near)
{
    for (int k = 0; k < 3; k++)
        if (fabsf(a.lo[k] - b.lo[k]) > near || fabsf(a.hi[k] - b.hi[k]) > near)
            return false;
    return true;
}

// The share of the boxes of `of` that have a box alike in `in`.
static float share_matched(const std::vector<layout_box> &of, const std::vector<layout_box> &in,
                           float near)
{
    size_t n = 0;

    // Several boxes may match the same one in `in`; the break counts each box of `of` once at
    // most.
    for (const layout_box &a : of)
        for (const layout_box &b : in)
            if (alike(a, b, near))
            {
                n++;
                break;
            }
    return (float) n / of.size();
}

float layout_likeness(const layout_plan *a, const layout_plan *b, float near)
{
    if (a->boxes.empty() || b->boxes.empty())
        return 0.0f;

    float best = 0.0f;

    for (int w = 0; w < 8; w++)
    {
        std::vector<layout_box> t;

        for (const layout_box &box : b->boxes)
            t.push_back(turned(box, w));
        // The lower share counts, so extra boxes cost: 2 boxes all found among 8, with the other 6
        // unmatched, score 0.25, not 1.
        best = std::max(best, std::min(share_matched(a->boxes, t, near),
                                       share_matched(t, a->boxes, near)));
    }
    return best;
}
