#include "game/progress.h"

#include <limits.h>

#include "core/config.h"
#include "game/demo.h"
#include "game/game_common.h"
#include "game/game_server.h"
#include "game/level.h"
#include "game/score.h"
#include "game/set.h"

struct progress_state
{
    int mode;                       // MODE_CHALLENGE or MODE_NORMAL

    progress_counters curr;         // the game so far
    progress_counters prev;         // the game when the current attempt started

    int level;                      // the level being played
    int next;                       // the level that follows, -1 before the first end
    int status;                     // STATUS_* of the attempt's end, STATUS_NONE while playing

    int goal_i;                     // coins that open the level's goal
    int goal;                       // coins still needed, 0 once the goal is open by coins

    int coins;                      // coins of the attempt, booked at its end
    int timer;                      // hundredths the attempt took, booked at its end

    int goal_e;                     // 1 when the goal is open from the start
    int same_goal_e;                // 1 when the next start restarts the same level

    int time_rank, goal_rank, coin_rank;    // the last result in the level's tables
    int score_rank, times_rank;             // the Challenge totals in the set's tables

    int bonus;                      // bonus levels this Challenge game opened
    int done;                       // 1 once this Challenge game finished the set
    int replay;                     // 1 while the values come from a replay played back
};

static const progress_state initial = {
    MODE_NORMAL,
    { PROGRESS_BALLS, 0, 0 }, { PROGRESS_BALLS, 0, 0 },
    0, -1, STATUS_NONE,
    0, 0,
    0, 0,
    0, 0,
    SCORE_NO_RANK, SCORE_NO_RANK, SCORE_NO_RANK,
    SCORE_NO_RANK, SCORE_NO_RANK,
    0, 0, 0,
};

static progress_state state = initial;

// A new game starts from nothing of the last one.
void progress_init(int mode)
{
    state      = initial;
    state.mode = mode;
}

static int goal_open_at_start(int i)
{
    if (state.mode == MODE_CHALLENGE)
        return level_goal(i) == 0;

    if (level_completed(i) && config_get_d(CONFIG_LOCK_GOALS) == 0)
        return 1;

    return level_goal(i) == 0;
}

// An attempt that cannot start leaves the game as it was before the call,
// so the screens may go on asking about the last result.
int progress_play(int i)
{
    const progress_state saved = state;

    if (!level_loaded(i) || (!level_opened(i) && !config_cheat()))
        return 0;

    state.next   = -1;
    state.level  = i;
    state.status = STATUS_NONE;
    state.coins  = 0;
    state.timer  = 0;
    state.goal_i = state.goal = level_goal(i);

    if (state.same_goal_e)
        state.same_goal_e = 0;
    else
        state.goal_e = goal_open_at_start(i);

    state.time_rank = SCORE_NO_RANK;
    state.goal_rank = SCORE_NO_RANK;
    state.coin_rank = SCORE_NO_RANK;
    state.prev      = state.curr;

    if (demo_play_init(DEMO_LAST, get_level(i), state.mode, level_time(i), level_goal(i),
                       state.goal_e, state.curr.score, state.curr.balls, state.curr.times))
        return 1;

    demo_play_stop();
    state = saved;
    return 0;
}

int progress_same(void)
{
    const progress_state saved = state;

    demo_play_stop();

    // The goal's score, extra balls and time are taken back; a lost ball
    // stays lost.
    if (state.status == STATUS_GOAL)
        state.curr = state.prev;

    state.same_goal_e = 1;

    if (progress_play(state.level))
        return 1;

    state = saved;
    return 0;
}

int progress_next(void)
{
    demo_play_stop();
    return progress_play(state.next);
}

void progress_step(void)
{
    if (state.goal > 0)
    {
        state.goal = state.goal_i - demo_client()->coins();

        if (state.goal <= 0)
        {
            state.goal = 0;

            // A replay carries its goal-open command itself.
            if (!state.replay)
                game_set_goal();
        }
    }
}

static void stat_goal(void)
{
    int changed;

    // A damaged level may carry coins worth anything: the score stops at
    // the ends of its range instead of wrapping round.
    long long score = (long long) state.curr.score + state.coins;

    if (score > INT_MAX) score = INT_MAX;
    if (score < INT_MIN) score = INT_MIN;

    state.curr.balls += progress_reward_balls(state.curr.score, (int) score);
    state.curr.score  = (int) score;
    state.curr.times += state.timer;

    changed = level_score_update(state.level, state.timer, state.coins, &state.time_rank,
                                 state.goal == 0 ? &state.goal_rank : NULL, &state.coin_rank);

    if (!level_completed(state.level))
    {
        level_complete(state.level);
        changed = 1;
    }

    state.next = state.level + 1;

    if (state.mode == MODE_CHALLENGE)
    {
        // The bonus levels right after this one open and are passed over.
        for (; level_bonus(state.next); state.next++)
            if (!level_opened(state.next))
            {
                level_open(state.next);
                state.bonus++;
                changed = 1;
            }
    }
    else
    {
        while (level_bonus(state.next) && !level_opened(state.next))
            state.next++;
    }

    if (level_exists(state.next))
    {
        level_open(state.next);
        set_store_hs();
    }
    else
    {
        state.done = state.mode == MODE_CHALLENGE;

        if (changed)
            set_store_hs();
    }
}

static void stat_lost(void)
{
    state.next = state.level + 1;

    while (level_exists(state.next) && !level_opened(state.next))
        state.next++;

    state.curr.times += state.timer;
    state.curr.balls -= 1;
}

void progress_stat(int s)
{
    const int limit = level_time(state.level);
    const int clock = demo_client()->clock();

    state.status = s;
    state.coins  = demo_client()->coins();
    state.timer  = limit ? limit - clock : clock;

    switch (s)
    {
    case STATUS_GOAL:
        stat_goal();
        break;

    case STATUS_TIME_OUT:
    case STATUS_FALL_OUT:
        stat_lost();
        break;
    }

    demo_play_stat(state.status, state.coins, state.timer);
}

void progress_stop(void)
{
    demo_play_stop();
}

void progress_exit(void)
{
    if (set_score_update(state.curr.times, state.curr.score, &state.score_rank, &state.times_rank))
        set_store_hs();
}

void progress_rename(int set_only)
{
    const char *name = config_get_s(CONFIG_PLAYER);

    if (!set_only)
    {
        level_rename_player(state.level, state.time_rank, state.goal_rank, state.coin_rank, name);

        if (!state.done)
        {
            set_store_hs();
            return;
        }
    }

    set_rename_player(state.score_rank, state.times_rank, name);
    set_store_hs();
}

int progress_replay(const char *path)
{
    int goal, mode;
    progress_counters c;

    if (!demo_replay_init(path, &goal, &mode, &c.balls, &c.score, &c.times))
        return 0;

    state.mode   = mode;
    state.curr   = c;
    state.goal_i = state.goal = goal;
    state.replay = 1;
    return 1;
}

int progress_same_avail(void)
{
    if (state.status == STATUS_NONE)
        return state.mode != MODE_CHALLENGE;

    if (state.mode == MODE_CHALLENGE)
        return state.curr.balls >= 0;

    return 1;
}

int progress_next_avail(void)
{
    if (state.mode == MODE_CHALLENGE)
        return state.status == STATUS_GOAL && level_exists(state.next);

    return level_opened(state.next);
}

int progress_last(void)
{
    return state.mode == MODE_NORMAL && state.status == STATUS_GOAL && !level_exists(state.next);
}

int progress_dead(void)
{
    return state.mode == MODE_CHALLENGE && state.curr.balls < 0;
}

int progress_done(void)
{
    return state.done;
}

int progress_lvl_high(void)
{
    return state.time_rank < SCORE_NO_RANK ||
           state.goal_rank < SCORE_NO_RANK ||
           state.coin_rank < SCORE_NO_RANK;
}

int progress_set_high(void)
{
    return state.score_rank < SCORE_NO_RANK || state.times_rank < SCORE_NO_RANK;
}

int progress_reward_ball(int n)
{
    return n > 0 && n % PROGRESS_BALL_STEP == 0;
}

int progress_reward_balls(int from, int to)
{
    if (from < 0) from = 0;
    if (to <= from)
        return 0;
    return to / PROGRESS_BALL_STEP - from / PROGRESS_BALL_STEP;
}

int curr_level(void) { return state.level; }
int curr_balls(void) { return state.curr.balls; }
int curr_score(void) { return state.curr.score; }
int curr_mode(void)  { return state.mode; }
int curr_bonus(void) { return state.bonus; }
int curr_goal(void)  { return state.goal; }

int progress_time_rank(void)  { return state.time_rank; }
int progress_goal_rank(void)  { return state.goal_rank; }
int progress_coin_rank(void)  { return state.coin_rank; }
int progress_times_rank(void) { return state.times_rank; }
int progress_score_rank(void) { return state.score_rank; }

const char *mode_to_str(int mode, int l)
{
    switch (mode)
    {
    case MODE_CHALLENGE: return l ? "Challenge Mode" : "Challenge";
    case MODE_NORMAL:    return l ? "Normal Mode"    : "Normal";
    default:             return l ? "Unknown Mode"   : "Unknown";
    }
}
