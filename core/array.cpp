#include <stdlib.h>

#include "core/array.h"
#include "core/common.h"

array *array_new(int elem_size)
{
    array *a = (array *) malloc(sizeof (array));

    if (a)
    {
        a->data      = malloc(elem_size);
        a->count     = 0;
        a->elem_size = elem_size;
        a->capacity  = elem_size;
    }
    return a;
}

void array_free(array *a)
{
    free(a->data);
    free(a);
}

void *array_add(array *a)
{
    if ((a->count + 1) * a->elem_size > a->capacity)
    {
        void *data = realloc(a->data, (size_t) a->capacity * 2);

        // Out of memory: a null element is a clear failure, unlike a write
        // past the end of the old storage.
        if (!data)
            return NULL;

        a->data      = data;
        a->capacity *= 2;
    }
    a->count++;
    return array_get(a, a->count - 1);
}

// Storage is given back only when less than a quarter of it is in use, so
// adding and deleting around a doubling boundary does not reallocate.
void array_del(array *a)
{
    int n = a->count;

    if (n == 0)
        return;

    a->count = n - 1;

    if (n * a->elem_size < a->capacity / 4)
    {
        void *data = realloc(a->data, a->capacity / 4);

        if (data)
        {
            a->data      = data;
            a->capacity /= 4;
        }
    }
}

void *array_get(array *a, int i)
{
    return (char *) a->data + (size_t) i * a->elem_size;
}

int array_len(array *a)
{
    return a->count;
}

void array_sort(array *a, int (*cmp)(const void *, const void *))
{
    if (a->count > 1)
        qsort(a->data, a->count, a->elem_size, cmp);
}

void *array_rnd(array *a)
{
    if (a->count == 0)
        return NULL;
    return array_get(a, rand_between(0, a->count - 1));
}
