#ifndef VIEWER_SCENE_H
#define VIEWER_SCENE_H

// The viewer's scene: a level with its background, drawn as the game draws
// it at rest (no tilt, goals open, every switch as the file leaves it) from
// one camera, with the shared objects of the game around it.

#include "core/solid.h"

struct viewer_scene
{
    sol_file level;                 // the level with its GL objects
    sol_file back;                  // its background level, empty when none
    float    eye[3];                // camera position
    float    at[3];                 // point looked at
    float    goal_k;                // goal opening, 0 to 1
    int      reflection;            // draw mirrors with the stencil buffer
    int      shadow;                // draw the ball's shadow
    int      background;            // draw background billboards
};

// The shared GL objects: particles, shadow, ball, items, beams.
void viewer_objects_init(void);
void viewer_objects_free(void);

// Loads a level, its background level ("back") and its background sphere
// ("grad", else the image grad, which may be null), and aims the camera:
// the first view point, else an overview of the whole level. 1 on success.
int  viewer_load(viewer_scene *s, const char *path, const char *grad);
void viewer_free(viewer_scene *s);

// Clears and draws one frame at time t seconds into the back buffer.
void viewer_draw(const viewer_scene *s, float t);

#endif
