#ifndef ARRAY_H
#define ARRAY_H

// A growable array of fixed-size elements in one heap block. It owns the
// storage, not what the elements point to. Addresses of elements stay valid
// until the next array_add or array_del.

struct array
{
    void *data;                     // element storage
    int   count;                    // elements in use
    int   elem_size;                // bytes per element
    int   capacity;                 // bytes of storage: elem_size times a power of two
};

array *array_new(int elem_size);
void   array_free(array *a);
void  *array_add(array *a);
void   array_del(array *a);
void  *array_get(array *a, int i);
int    array_len(array *a);
void   array_sort(array *a, int (*cmp)(const void *, const void *));
void  *array_rnd(array *a);

#endif
