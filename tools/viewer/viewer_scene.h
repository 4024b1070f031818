#ifndef VIEWER_SCENE_H
#define VIEWER_SCENE_H

// The viewer's scene: a level loaded into the game client and drawn by the
// game's own scene drawing, so that what the viewer shows is what the game
// shows: at rest (no tilt, no fade), the goals open, every switch as the
// file leaves it, from one camera. The reflection, shadow and background
// settings choose what is drawn, as in the game.

#include "core/solid.h"

struct viewer_scene
{
    float eye[3];                   // camera position
    float at[3];                    // point looked at
};

// The shared GL objects: particles, shadow, ball, items, beams.
void viewer_objects_init(void);
void viewer_objects_free(void);

// Loads a level with its background level ("back") and its background
// sphere ("grad", else the image grad, which may be null), opens its goals,
// lets the particles settle for a second, and aims the camera: the first
// view point, else an overview of the whole level. 1 on success.
int  viewer_load(viewer_scene *s, const char *path, const char *grad);
void viewer_free(viewer_scene *s);

// Clears and draws one frame at time t seconds into the back buffer.
void viewer_draw(const viewer_scene *s, float t);

#endif
