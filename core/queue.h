#ifndef QUEUE_H
#define QUEUE_H

// A first-in first-out queue of cons cells, ended by an empty dummy cell.
// It owns its cells, not the elements. The command queue between the game
// server and the client is one.

#include "core/list.h"

struct queue
{
    list *head;                     // cell of the oldest element
    list *tail;                     // the dummy cell that ends the chain
};

queue *queue_new(void);
void   queue_free(queue *q);
void   queue_enq(queue *q, void *data);
void  *queue_deq(queue *q);
int    queue_empty(queue *q);

#endif
