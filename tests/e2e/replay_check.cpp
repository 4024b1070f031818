// Plays a replay of a user directory back through the game's own replay
// code, without a window, and prints how the replay's header says the
// attempt ended and how its playback ends, so that a scenario can hold the
// two against each other:
//
//   replay_check USER_DIR DATA_DIR NAME
//
// prints "header STATUS COINS TIME" and "playback STATUS COINS TIME"
// (statuses as numbers, times in hundredths the attempt took) and exits 0,
// or prints a message and exits 1 when the replay cannot be read or played.
// The level clock counts down on a level with a time limit, so there the
// time taken is the limit less the clock at the end, as the game books it.

#include <stdio.h>
#include <string>

#include "core/config.h"
#include "core/fs.h"
#include "game/demo.h"
#include "game/game_client.h"

int main(int argc, char **argv)
{
    if (argc != 4)
    {
        fprintf(stderr, "Usage: %s USER_DIR DATA_DIR NAME\n", argv[0]);
        return 1;
    }

    const std::string path = std::string(DEMO_DIR "/") + argv[3] + DEMO_EXT;

    // The user directory goes in front of the data, as in the game.
    if (!fs_init(argv[0]) || !fs_set_write_dir(argv[1]) || !fs_add_path(argv[2]) ||
        !fs_add_path(argv[1]))
    {
        fprintf(stderr, "replay_check: cannot mount the directories\n");
        return 1;
    }
    config_init();
    game_client_install();
    game_client_gl(0);

    replay_record *header = demo_load(path.c_str());
    int goal = 0;
    int limit = 0;

    if (!header)
    {
        fprintf(stderr, "replay_check: no readable replay %s\n", path.c_str());
        return 1;
    }
    printf("header %d %d %d\n", header->status, header->coins, header->time);
    limit = header->level_time;
    demo_free(header);

    if (!demo_replay_init(path.c_str(), &goal, NULL, NULL, NULL, NULL))
    {
        fprintf(stderr, "replay_check: the replay does not play\n");
        return 1;
    }
    while (demo_replay_step())
        ;
    const int taken = limit ? limit - curr_clock() : curr_clock();
    printf("playback %d %d %d\n", curr_status(), curr_coins(), taken);

    demo_replay_stop(0);
    game_client_free();
    fs_quit();
    return 0;
}
