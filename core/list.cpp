#include <stdlib.h>

#include "core/list.h"

list *list_cons(void *data, list *rest)
{
    list *cell = (list *) malloc(sizeof (list));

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

    free(cell);
    return rest;
}
