// A game killed at any moment keeps its files whole: a child process saves
// the settings, writes the score file and records a replay over and over,
// and is killed with SIGKILL at random points. After each kill the settings
// and the score file on disk are an old or a new one, whole, the last
// finished replay is whole, and the replay being recorded reads back up to
// its last whole update.

#include "game_headless/logic_files.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <sstream>

#include "demo_play.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "game/game_server.h"
#include "game/level.h"
#include "game/progress.h"
#include "game/set.h"

static const int ATTEMPT = 60;      // updates of play per recorded attempt

// One recorded attempt at the set's first level: the start of play and
// ATTEMPT updates tilted forward, its result written in.
static void record_attempt(void)
{
    ASSERT_EQ(demo_play_init("Last", get_level(0), MODE_NORMAL, 0, 0, 1, 0, 2, 0), 1);
    play_start();
    game_set_x(-32767);
    for (int n = 0; n < ATTEMPT; n++)
    {
        game_server_step(PLAY_DT);
        game_client_step(demo_file());
    }
    demo_play_stat(STATUS_NONE, curr_coins(), curr_clock());
    demo_play_stop();
}

class Crash : public LogicFiles
{
protected:
    std::string settings;           // the settings file as saved, with "@" for the player
    std::string stream;             // the command stream of the attempt
    std::vector<size_t> ends;       // where each of its updates ends in it

    void SetUp() override
    {
        LogicFiles::SetUp();
        game_client_install();
        game_client_gl(0);
        put_level("c0.sol", {{"goal", "0"}});
        put_level("c1.sol", {});
        put("set-c.txt", "C\nD\nc\nc.png\n\nc0.sol\nc1.sol\n");
        ASSERT_EQ(set_init(), 1);
        set_goto(0);

        // What a save and an attempt write, made here once to compare with.
        config_set_s(CONFIG_PLAYER, "@");
        config_save();
        settings = get("tiltoramarc");
        ASSERT_FALSE(settings.empty());

        record_attempt();
        stream = stream_of(get("Replays/Last.tlr"));
        ASSERT_GT(stream.size(), 1000u);
        update_ends(get("Replays/Last.tlr").size() - stream.size());
        ASSERT_EQ(ends.size(), (size_t) ATTEMPT + 1);
        remove(host("Replays/Last.tlr").c_str());
        remove(host("tiltoramarc").c_str());
    }

    void TearDown() override
    {
        game_client_free();
        game_client_gl(1);
        game_server_free();
        LogicFiles::TearDown();
    }

    // The command stream of a replay: what follows its header.
    static std::string stream_of(const std::string &bytes)
    {
        size_t at = 24;
        for (int k = 0; k < 4 && at < bytes.size(); k++)
            at = bytes.find('\0', at) + 1;
        at += 24;
        return at <= bytes.size() ? bytes.substr(at) : std::string();
    }

    void update_ends(size_t header)
    {
        fs_file fp = fs_open("Replays/Last.tlr", "r");
        game_command cmd;
        int ok;

        ASSERT_NE(fp, nullptr);
        demo_skip_header(fp);
        do
        {
            memset(&cmd, 0, sizeof (cmd));
            ok = cmd_get(fp, &cmd);
            if (cmd.type == CMD_END_OF_UPDATE)
                ends.push_back((size_t) fs_tell(fp) - header);
            cmd_free(&cmd);
        }
        while (ok);
        fs_close(fp);
    }

    // The child: saves, stores and records until it is killed.
    [[noreturn]] void child(void)
    {
        for (int k = 1; ; k++)
        {
            config_set_s(CONFIG_PLAYER, ("p" + std::to_string(k)).c_str());
            config_save();

            level_score_update(0, k, k % 50, nullptr, nullptr, nullptr);
            get_level(0)->time_hs.time[0] = k;
            set_store_hs();

            record_attempt();
        }
    }

    void check_settings(void)
    {
        if (!exists("tiltoramarc"))
            return;                             // never saved yet
        const std::string text = get("tiltoramarc");
        const size_t at = settings.find(" @\n") + 1;
        const size_t end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos) << text;

        // The same file with the player's name some save gave it.
        const std::string name = text.substr(at, end - at);
        EXPECT_EQ(name[0], 'p');
        EXPECT_EQ(name.find_first_not_of("0123456789", 1), std::string::npos) << name;

        std::string expect = settings;
        expect.replace(at, 1, name);
        EXPECT_EQ(text, expect);
    }

    void check_scores(void)
    {
        if (!exists("Scores/c.txt"))
            return;
        // The state line and the 24 table lines of a set of two levels.
        const std::string text = get("Scores/c.txt");
        std::istringstream in(text);
        std::string line;
        int lines = 0;

        while (std::getline(in, line))
        {
            int time, coins, at = 0;
            if (lines++ == 0)
            {
                EXPECT_EQ(line.find_first_not_of("LOC"), std::string::npos) << line;
            }
            else
            {
                EXPECT_EQ(sscanf(line.c_str(), "%d %d %n", &time, &coins, &at) >= 2 && at > 0, true)
                    << line;
            }
        }
        EXPECT_EQ(lines, 25);
        EXPECT_EQ(text.back(), '\n');

        testing::internal::CaptureStderr();
        set_goto(0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }

    void check_replays(int *partial)
    {
        if (exists("Replays/Last.tlr"))
        {
            replay_record *r = demo_load("Replays/Last.tlr");
            ASSERT_NE(r, nullptr);
            EXPECT_GT(r->time, 0);
            demo_free(r);
            EXPECT_EQ(stream_of(get("Replays/Last.tlr")), stream);
        }

        if (!exists("Replays/Last.tlr.tmp"))
            return;

        // A header not yet on the disk leaves nothing to read.
        const std::string bytes = get("Replays/Last.tlr.tmp");
        const std::string part = stream_of(bytes);
        if (bytes.size() < 24 || part.empty())
            return;

        ASSERT_EQ(part, stream.substr(0, part.size()));
        (*partial)++;

        // Given a result, it plays back to its last whole update: every
        // update whose end is on the disk with more after it.
        size_t expect = 0;
        for (size_t e : ends)
            expect += e < part.size();

        std::string copy = bytes;
        copy.replace(8, 4, std::string("\x10\x00\x00\x00", 4));
        put("Replays/Copy.tlr", copy);

        size_t shown = 0;
        if (demo_replay_init("Replays/Copy.tlr", nullptr, nullptr, nullptr, nullptr, nullptr))
            for (shown = 1; demo_replay_step(); shown++)
                ;
        demo_replay_stop(1);
        EXPECT_EQ(shown, expect);
    }
};

TEST_F(Crash, FilesStayWholeWhenTheGameIsKilledAtAnyMoment)
{
    srand((unsigned) time(nullptr));
    int partial = 0;

    for (int round = 0; round < 60; round++)
    {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            child();

        usleep((useconds_t) (2000 + rand() % 40000));
        kill(pid, SIGKILL);
        int st;
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(st)) << "the child stopped by itself";

        SCOPED_TRACE("round " + std::to_string(round));
        check_settings();
        check_scores();
        check_replays(&partial);
    }
    // Some kills fell in the middle of a recording.
    EXPECT_GT(partial, 0);
}
