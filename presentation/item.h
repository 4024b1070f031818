#ifndef ITEM_H
#define ITEM_H

// The coin, grow and shrink models that items lying in a level are drawn
// with, and the colour that tints an item and its particle burst.

#include "core/solid.h"

void item_init(void);
void item_free(void);

// Writes the item's RGB colour into c and returns the item. A coin of value
// 0 or less writes nothing.
const sol_item *item_color(const sol_item *hp, float *c);

// A batch of items: item_push, then item_draw under the item's own
// transform for each item, then item_pull.
void item_push(int type);
void item_draw(const sol_item *hp);
void item_pull(void);

#endif
