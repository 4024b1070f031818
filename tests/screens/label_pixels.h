#ifndef LABEL_PIXELS_H
#define LABEL_PIXELS_H

// What a label or button shows: the GUI keeps only the picture of a text,
// read back here and compared pixel for pixel with that of a fresh label.
// Texts of the same size (digits are all one width) still differ.

#include <string.h>

#include <vector>

#include <GL/gl.h>

#include "presentation/gui.h"

// The text picture of widget id with its size in front; empty for none.
inline std::vector<unsigned char> label_pixels(int id)
{
    const widget_rec *w = gui_peek(id);
    std::vector<unsigned char> px;
    GLint tw = 0, th = 0;

    if (!w || !w->text_img || (w->type & ~GUI_SELECT) == GUI_IMAGE)
        return px;

    glBindTexture(GL_TEXTURE_2D, w->text_img);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
    px.resize((size_t) tw * th * 4 + 8);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data() + 8);
    glBindTexture(GL_TEXTURE_2D, 0);
    memcpy(px.data(), &tw, 4);
    memcpy(px.data() + 4, &th, 4);
    return px;
}

inline bool label_in_tree(int root, int id)
{
    if (root == id)
        return true;
    for (int c = gui_peek(root) ? gui_peek(root)->car : 0; c; c = gui_peek(c)->cdr)
        if (label_in_tree(c, id))
            return true;
    return false;
}

// Whether widget id shows text in the text size given.
inline bool label_shows(int id, const char *text, int size)
{
    int  probe = gui_label(0, text, size, 0, NULL, NULL);
    auto want  = label_pixels(probe);

    gui_delete(probe);
    return !want.empty() && label_pixels(id) == want;
}

// Whether some label or button of the tree under root shows text.
inline bool tree_shows(int root, const char *text, int size)
{
    int  probe = gui_label(0, text, size, 0, NULL, NULL);
    auto want  = label_pixels(probe);
    bool found = false;

    for (int id = 1; id < GUI_MAX_WIDGETS && !found; id++)
        found = id != probe && gui_peek(id) && label_in_tree(root, id) && label_pixels(id) == want;

    gui_delete(probe);
    return found && !want.empty();
}

#endif
