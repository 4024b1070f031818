// The music of a level comes in when a screen starts the level or a replay
// of it. The song's file is there but is no Ogg stream, so the mixer names
// it on the error stream the moment the music fades to it.

#include <string>

#include <SDL.h>

#include "data_overlay.h"
#include "game/demo.h"
#include "game/level.h"
#include "game/progress.h"
#include "game/set.h"
#include "presentation/audio.h"
#include "replay_fixture.h"
#include "screens/st_demo.h"
#include "screens/st_start.h"
#include "screens_fixture.h"
#include "support/audio_clips.h"

class Music : public ScreensTest
{
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        audio_dummy_device();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        audio_init();
        SDL_PauseAudio(1);
    }

    void TearDown() override
    {
        progress_stop();
        demo_replay_stop(0);
        audio_free();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ScreensTest::TearDown();
    }

    // The song of the level file, made unplayable; its report.
    static std::string break_song(const char *file)
    {
        level_record level;

        EXPECT_EQ(level_load(file, &level), 1);
        EXPECT_NE(level.song[0], 0) << file;
        overlay_write(level.song, "no music here");
        return std::string("Failure to load sound file '") + level.song + "'\n";
    }
};

TEST_F(Music, LevelStartedFromTheLevelSelectFadesToItsSong)
{
    set_init();
    set_goto(0);
    const std::string report = break_song(level_file(0));

    goto_state(&st_start);
    screens_frame();

    testing::internal::CaptureStderr();
    ASSERT_EQ(screens_choose_label("01"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), report);
}

TEST_F(Music, ReplayChosenFromTheListFadesToItsLevelsSong)
{
    replay_make("r01", REPLAY_ABORTED);
    const std::string report = break_song("map-hard/01.sol");

    goto_state(&st_demo);
    screens_frame();

    testing::internal::CaptureStderr();
    ASSERT_EQ(screens_choose_label("r01"), 1);
    ASSERT_EQ(curr_state(), &st_demo_play);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), report);
}
