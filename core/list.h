#ifndef LIST_H
#define LIST_H

// A singly linked list of cons cells; a list is its first cell, null when
// empty. Cells do not own their elements.

struct list
{
    void *data;                     // the element
    list *next;                     // the next cell, null at the end
};

list *list_cons(void *data, list *rest);
list *list_rest(list *cell);

#endif
