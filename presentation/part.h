#ifndef PART_H
#define PART_H

// Sprite particles: bursts when an item is taken, the ring circling an open
// goal and the squiggles rising through jump zones. Three fixed pools, one
// sprite display list and two textures, made once per GL context. Motion
// uses radians; sprite angles and spin rates are stored in degrees.

#define PART_MAX_COIN 256
#define PART_MAX_GOAL 64
#define PART_MAX_JUMP 64

#define PART_SIZE 0.1f              // half the side of a sprite

struct particle
{
    float alpha;                    // coin: life left (1 to 0, its opacity); goal: alive while > 0
    float t;                        // sprite angle in degrees; goal: position angle around the goal
    float w;                        // spin in degrees per second; jump: pulse period in seconds
    float c[3];                     // RGB colour
    float p[3];                     // position; goal and jump: on the unit circle at height p[1]
    float v[3];                     // velocity
};

void part_init(float zh, float jh);
void part_free(void);
void part_reset(float zh, float jh);

void part_burst(const float *p, const float *c);
void part_step(const float *g, float dt);

// M is the camera's basis matrix; the goal and jump pools are drawn with
// the model-view matrix at the zone's centre.
void part_draw_coin(const float *M, float t);
void part_draw_goal(const float *M, float radius, float alpha, float t);
void part_draw_jump(const float *M, float radius, float t);

// Read-only views of the pools, for inspection.
const particle *part_coin_pool(void);
const particle *part_goal_pool(void);
const particle *part_jump_pool(void);

#endif
