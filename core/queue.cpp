#include <stdlib.h>

#include "core/queue.h"

queue *queue_new(void)
{
    queue *q = (queue *) malloc(sizeof (queue));

    if (q)
        q->head = q->tail = list_cons(NULL, NULL);
    return q;
}

void queue_free(queue *q)
{
    free(q->head);
    free(q);
}

// The element goes into the dummy cell and a fresh dummy is linked behind it,
// so appending never has to look at whether the queue is empty.
void queue_enq(queue *q, void *data)
{
    q->tail->data = data;
    q->tail->next = list_cons(NULL, NULL);
    q->tail       = q->tail->next;
}

void *queue_deq(queue *q)
{
    void *data = NULL;

    if (q->head != q->tail)
    {
        data    = q->head->data;
        q->head = list_rest(q->head);
    }
    return data;
}

int queue_empty(queue *q)
{
    return q->head == q->tail ? 1 : 0;
}
