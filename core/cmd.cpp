#include "core/cmd.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/binary.h"
#include "core/common.h"

// Payload layout of each type, one letter per word in word order: 'i' a
// 32-bit int, 'f' a 32-bit float, 's' a NUL-terminated string.
static const char *const cmd_layout[CMD_MAX] = {
    "",         // CMD_NONE
    "",         // CMD_END_OF_UPDATE
    "",         // CMD_MAKE_BALL
    "fffii",    // CMD_MAKE_ITEM
    "i",        // CMD_PICK_ITEM
    "ff",       // CMD_TILT_ANGLES
    "sf",       // CMD_SOUND
    "f",        // CMD_TIMER
    "i",        // CMD_STATUS
    "i",        // CMD_COINS
    "",         // CMD_JUMP_ENTER
    "",         // CMD_JUMP_EXIT
    "ii",       // CMD_BODY_PATH
    "if",       // CMD_BODY_TIME
    "",         // CMD_GOAL_OPEN
    "i",        // CMD_SWCH_ENTER
    "i",        // CMD_SWCH_TOGGLE
    "i",        // CMD_SWCH_EXIT
    "i",        // CMD_UPDATES_PER_SECOND
    "f",        // CMD_BALL_RADIUS
    "",         // CMD_CLEAR_ITEMS
    "",         // CMD_CLEAR_BALLS
    "fff",      // CMD_BALL_POSITION
    "ffffff",   // CMD_BALL_BASIS
    "ffffff",   // CMD_BALL_PEND_BASIS
    "fff",      // CMD_VIEW_POSITION
    "fff",      // CMD_VIEW_CENTER
    "ffffff",   // CMD_VIEW_BASIS
    "i",        // CMD_CURRENT_BALL
    "ii",       // CMD_PATH_FLAG
    "f",        // CMD_STEP_SIMULATION
    "sii",      // CMD_MAP
    "ffffff",   // CMD_TILT_AXES
};

static char name_buf[CMD_NAME_MAX + 1];     // cmd_get's string buffer

void cmd_free(game_command *cmd)
{
    if (cmd && (cmd->type == CMD_SOUND || cmd->type == CMD_MAP))
    {
        free(cmd->w[0].s);
        cmd->w[0].s = nullptr;
    }
}

// A string word may be null when its copy could not be made; it goes out as
// the empty name.
static const char *put_name(const char *s)
{
    return s ? s : "";
}

static int put_payload(fs_file fh, const char *layout, const cmd_word *w)
{
    int ok = 1;

    for (int k = 0; layout[k]; k++)
    {
        switch (layout[k])
        {
        case 'i': {
            int v = w[k].i;
            ok &= put_index(fh, &v);
            break;
        }
        case 'f':
            ok &= put_float(fh, &w[k].f);
            break;
        case 's':
            ok &= put_string(fh, put_name(w[k].s));
            break;
        }
    }
    return ok;
}

static short payload_size(const char *layout, const cmd_word *w)
{
    size_t size = 0;

    for (int k = 0; layout[k]; k++)
        size += (layout[k] == 's') ? strlen(put_name(w[k].s)) + 1 : 4;

    return (short) (unsigned short) size;
}

int cmd_put(fs_file fh, const game_command *cmd)
{
    if (!fh || !cmd)
        return 0;

    // Only the known types have a layout to write; anything else (met only
    // while playing a replay back) stays out of the file.
    if (cmd->type <= CMD_NONE || cmd->type >= CMD_MAX)
        return 0;

    const char *layout = cmd_layout[cmd->type];
    short size = payload_size(layout, cmd->w);
    int ok = 1;

    if (fs_putc(cmd->type, fh) < 0)
        ok = 0;

    ok &= put_short(fh, &size);
    ok &= put_payload(fh, layout, cmd->w);

    return ok && !fs_eof(fh);
}

static void get_payload(fs_file fh, const char *layout, cmd_word *w)
{
    for (int k = 0; layout[k]; k++)
    {
        switch (layout[k])
        {
        case 'i': {
            int v;
            get_index(fh, &v);
            w[k].i = v;
            break;
        }
        case 'f':
            get_float(fh, &w[k].f);
            break;
        case 's':
            get_string(fh, name_buf, sizeof (name_buf));
            w[k].s = dupe_string(name_buf);
            break;
        }
    }
}

void cmd_get_CMD_MAP(fs_file fh, game_command *cmd)
{
    get_payload(fh, cmd_layout[CMD_MAP], cmd->w);
}

// The size field counts only for a type without a layout. The skip always
// moves forward, so a stream cannot loop on itself; a skip the file cannot
// make ends it. A size with its top bit set is one that, read as signed,
// points backwards: no command is that long, and skipping it forwards in a
// long replay would land in the middle of later commands, so it ends the
// stream too.
static int skip_payload(fs_file fh, int size)
{
    if (size == 0)
        return 1;
    if (size > 0x7FFF)
        return 0;

    int end = fs_tell(fh) + size;

    return fs_seek(fh, size, SEEK_CUR) && fs_tell(fh) == end;
}

int cmd_get(fs_file fh, game_command *cmd)
{
    if (!fh || !cmd)
        return 0;

    int type = fs_getc(fh);

    if (type < 0)
        return 0;

    short size;
    get_short(fh, &size);

    if (type == CMD_NONE || type >= CMD_MAX)
    {
        cmd->type = CMD_NONE;

        if (!skip_payload(fh, (unsigned short) size))
        {
            // Reading on from here would take payload bytes for commands.
            fs_seek(fh, 0, SEEK_END);
            return 0;
        }
    }
    else
    {
        cmd->type = type;
        get_payload(fh, cmd_layout[type], cmd->w);
    }

    return !fs_eof(fh);
}
