#include <stdlib.h>

#include "core/list.h"

// Cells given back by list_rest wait here for the next list_cons: the
// command queue makes and frees a cell for every command, dozens in every
// update, and reusing them spares the allocator. Lists are only used on
// the main thread. Under AddressSanitizer no cell is kept, so that a use
// after list_rest is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define LIST_SPARE_MAX 0
#else
#define LIST_SPARE_MAX 256
#endif

static list *spare;                 // chain of spare cells, through next
static int   spare_count;           // cells in that chain

list *list_cons(void *data, list *rest)
{
    list *cell = spare;

    if (cell)
    {
        spare = cell->next;
        spare_count--;
    }
    else
        cell = (list *) malloc(sizeof (list));

    if (cell)
    {
        cell->data = data;
        cell->next = rest;
    }
    return cell;
}

list *list_rest(list *cell)
{
    list *rest = cell->next;

    if (spare_count < LIST_SPARE_MAX)
    {
        cell->data = NULL;
        cell->next = spare;
        spare = cell;
        spare_count++;
    }
    else
        free(cell);

    return rest;
}
