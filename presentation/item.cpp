/*
 * Holds three small models and draws them in an item's colour. item_push saves the lighting state
 * and lets the current colour drive the material, item_draw relies on that for its tint, and
 * item_pull puts both back.
 */
#include "presentation/item.h"

#include <GL/gl.h>
#include <stddef.h>

#include "core/config.h"
#include "presentation/solid_gl.h"

// The item models; item_init resets them whole.
static struct
{
    sol_file coin;
    sol_file grow;
    sol_file shrink;
} item;

// The model of each item type, indexed by type - 1.
static sol_file *const item_models[] = {
    &item.coin,
    &item.grow,
    &item.shrink,
};

// The index works because the types run from ITEM_COIN to ITEM_SHRINK in table order; another type
// gives null, and item_draw then draws nothing.
static sol_file *item_model(int type)
{
    if (type < ITEM_COIN || type > ITEM_SHRINK)
        return NULL;
    return item_models[type - ITEM_COIN];
}

void item_init(void)
{
    int k = config_get_d(CONFIG_TEXTURES);

    item = {};
    sol_load_gl(&item.coin,   "item/coin/coin.sol",     k, 0);
    sol_load_gl(&item.grow,   "item/grow/grow.sol",     k, 0);
    sol_load_gl(&item.shrink, "item/shrink/shrink.sol", k, 0);
}

void item_free(void)
{
    sol_free_gl(&item.coin);
    sol_free_gl(&item.grow);
    sol_free_gl(&item.shrink);
}

static void color_set(float *c, float r, float g, float b)
{
    c[0] = r;
    c[1] = g;
    c[2] = b;
}

const sol_item *item_color(const sol_item *hp, float *c)
{
    switch (hp->t)
    {
    case ITEM_COIN:
        // Tested from the highest value down: 12 gives blue, 7 red and 3 yellow.
        if      (hp->n >= 10) color_set(c, 0.2f, 0.2f, 1.0f);
        else if (hp->n >=  5) color_set(c, 1.0f, 0.2f, 0.2f);
        else if (hp->n >=  1) color_set(c, 1.0f, 1.0f, 0.2f);
        break;

    case ITEM_GROW:   color_set(c, 0.0f, 0.51f, 0.8f); break;
    case ITEM_SHRINK: color_set(c, 1.0f, 0.76f, 0.0f); break;
    default:          color_set(c, 1.0f, 1.0f,  1.0f); break;
    }
    return hp;
}

// The batch keeps the caller's materials: colour material would leave the
// last tint in them.
void item_push(int type)
{
    (void) type;

    glPushAttrib(GL_LIGHTING_BIT);
    glEnable(GL_COLOR_MATERIAL);
}

void item_draw(const sol_item *hp)
{
    sol_file *fp = item_model(hp->t);
    // White stays in place for a coin of value 0, for which item_color writes nothing.
    float c[3] = { 1.0f, 1.0f, 1.0f };

    if (!fp)
        return;

    item_color(hp, c);
    glColor3fv(c);
    sol_draw(fp, 0, 1);
}

void item_pull(void)
{
    // The current colour is not part of GL_LIGHTING_BIT, so glPopAttrib alone would leave the last
    // tint set.
    glColor3f(1.0f, 1.0f, 1.0f);
    glDisable(GL_COLOR_MATERIAL);
    glPopAttrib();
}
