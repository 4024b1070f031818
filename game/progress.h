#ifndef PROGRESS_H
#define PROGRESS_H

// The bookkeeping of a game on the current level set, in Normal or
// Challenge mode: balls, score and total time, the level being played and
// the one after it, the goal's state, and the ranks the last result reached
// in the level's and the set's tables. It starts each attempt (and its
// replay), opens the goal when enough coins are collected, books each end,
// and answers the end screens' questions. While a saved replay plays back
// it carries the replay's recorded values for the heads-up display.

#define MODE_CHALLENGE 1
#define MODE_NORMAL    2

#define PROGRESS_BALLS     2        // spare balls at the start of a Challenge game
#define PROGRESS_BALL_STEP 100      // score that earns another ball

struct progress_counters
{
    int balls;                      // spare balls left; the game is over below 0
    int score;                      // coins of the levels finished in this game
    int times;                      // hundredths of a second of the levels ended in this game
};

// Game control.
void progress_init(int mode);
int  progress_play(int i);
int  progress_same(void);
int  progress_next(void);
void progress_step(void);
void progress_stat(int status);
void progress_stop(void);
void progress_exit(void);
void progress_rename(int set_only);
int  progress_replay(const char *path);

// Questions of the end screens.
int progress_same_avail(void);
int progress_next_avail(void);
int progress_last(void);
int progress_dead(void);
int progress_done(void);
int progress_lvl_high(void);
int progress_set_high(void);
int progress_reward_ball(int n);

// How many balls a score earns as it grows from `from` to `to`: the scores
// in (from, to] for which progress_reward_ball holds, counted without
// walking them, so that any coin value a level file carries is quick.
int progress_reward_balls(int from, int to);

// The state.
int curr_level(void);
int curr_balls(void);
int curr_score(void);
int curr_mode(void);
int curr_bonus(void);
int curr_goal(void);

int progress_time_rank(void);
int progress_goal_rank(void);
int progress_coin_rank(void);
int progress_times_rank(void);
int progress_score_rank(void);

// "Challenge" or "Normal", or with l non-zero "Challenge Mode" or "Normal
// Mode"; "Unknown" for any other value.
const char *mode_to_str(int mode, int l);

#endif
