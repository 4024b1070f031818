#ifndef LEVEL_BLOCK_H
#define LEVEL_BLOCK_H

// Test levels are assembled in vectors and handed to the game as records
// whose arrays are separate heap blocks, as a loaded level's are, so that
// sol_free releases them. Header-only, so benchmarks may use it too.

#include <stdlib.h>
#include <string.h>

#include <vector>

// A heap copy of the vector's elements, null when it is empty; its size
// goes to count.
template <class T> T *level_block(const std::vector<T> &v, int *count)
{
    *count = (int) v.size();

    if (v.empty())
        return NULL;

    T *p = (T *) calloc(v.size(), sizeof (T));

    if (p)
        memcpy((void *) p, v.data(), v.size() * sizeof (T));
    return p;
}

#endif
