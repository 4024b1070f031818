/*
 * Exercises a linked list, a FIFO queue and a growable array through their C calls. The list and
 * queue tests compare the addresses put in with the addresses that come out. The array tests write
 * through the pointer array_add returns, then read back by index, and they also watch the capacity
 * field as elements come and go.
 */
#include <stdlib.h>

#include <set>

#include <gtest/gtest.h>

#include "core/array.h"
#include "core/list.h"
#include "core/queue.h"

TEST(List, ConsPutsTheElementInFrontAndRestFreesOneCell)
{
    int   a = 1, b = 2;
    list *l = list_cons(&a, list_cons(&b, NULL));

    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->data, &a);
    EXPECT_EQ(l->next->data, &b);

    // The result replaces l because the old head cell is given up here and must not be read again.
    l = list_rest(l);
    EXPECT_EQ(l->data, &b);
    EXPECT_EQ(list_rest(l), nullptr);
}

TEST(Queue, DequeuesInTheOrderEnqueuedThenNull)
{
    char   a, b, c;
    queue *q = queue_new();

    ASSERT_NE(q, nullptr);
    EXPECT_EQ(queue_empty(q), 1);
    EXPECT_EQ(queue_deq(q), nullptr);

    queue_enq(q, &a);
    queue_enq(q, &b);
    EXPECT_EQ(queue_empty(q), 0);
    EXPECT_EQ(queue_deq(q), &a);
    queue_enq(q, &c);
    EXPECT_EQ(queue_deq(q), &b);
    EXPECT_EQ(queue_deq(q), &c);
    EXPECT_EQ(queue_deq(q), nullptr);
    EXPECT_EQ(queue_empty(q), 1);

    // Still usable after running dry.
    queue_enq(q, &a);
    EXPECT_EQ(queue_deq(q), &a);

    queue_free(q);
}

TEST(Array, CapacityDoublesAsElementsComeAndShrinksByQuarters)
{
    array *a = array_new(8);

    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->capacity, 8);

    // Capacity counts bytes, not elements. At 8 bytes each, the third element needs 24 and takes
    // the capacity from 16 to 32; the fifth needs 40 and takes it to 64.
    const int grown[8] = { 8, 16, 32, 32, 64, 64, 64, 64 };

    for (int i = 0; i < 8; i++)
    {
        *(long long *) array_add(a) = i;
        EXPECT_EQ(a->capacity, grown[i]) << "after adding element " << i;
    }
    EXPECT_EQ(array_len(a), 8);

    for (int i = 0; i < 8; i++)
        EXPECT_EQ(*(long long *) array_get(a, i), i);

    for (int n = 8; n > 1; n--)
    {
        array_del(a);
        EXPECT_EQ(a->capacity, 64) << "count before removal " << n;
    }
    // The seven removals before this one leave 64 bytes in place; the one that empties the array
    // cuts them to a quarter, 16.
    array_del(a);
    EXPECT_EQ(a->capacity, 16);
    EXPECT_EQ(array_len(a), 0);

    // Deleting from an empty array changes nothing.
    array_del(a);
    EXPECT_EQ(array_len(a), 0);
    EXPECT_EQ(a->capacity, 16);

    array_free(a);
}

static int cmp_int(const void *a, const void *b)
{
    return *(const int *) a - *(const int *) b;
}

TEST(Array, SortOrdersTheElementsInPlace)
{
    const int in[6] = { 5, -2, 9, 0, 5, 1 };
    const int out[6] = { -2, 0, 1, 5, 5, 9 };
    array *a = array_new(sizeof (int));

    for (int v : in)
        *(int *) array_add(a) = v;

    array_sort(a, cmp_int);

    for (int i = 0; i < 6; i++)
        EXPECT_EQ(*(int *) array_get(a, i), out[i]);

    array_free(a);
}

TEST(Array, RandomElementIsNullWhenEmptyAndAlwaysInRange)
{
    array *a = array_new(sizeof (int));

    EXPECT_EQ(array_rnd(a), nullptr);

    *(int *) array_add(a) = 7;
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(array_rnd(a), array_get(a, 0));

    for (int v = 1; v < 3; v++)
        *(int *) array_add(a) = v;

    // Nothing is added from here on, so element addresses stay comparable from one draw to the
    // next.
    std::set<void *> seen;
    srand(1);
    for (int i = 0; i < 300; i++)
    {
        void *e = array_rnd(a);
        EXPECT_TRUE(e == array_get(a, 0) || e == array_get(a, 1) || e == array_get(a, 2));
        seen.insert(e);
    }
    EXPECT_EQ(seen.size(), 3u);

    array_free(a);
}
