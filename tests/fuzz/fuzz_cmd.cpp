// Command stream reader: a replay's body read with cmd_get to its end, the
// way playback feeds it to the client. Every string it hands out is used
// and freed as the client does.

#include <stdlib.h>
#include <string.h>

#include "core/cmd.h"
#include "core/fs.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_put_file("in.tlr", data, size);

    fs_file fh = fs_open("in.tlr", "r");
    if (!fh)
        return 0;

    game_command cmd;
    int more;

    do
    {
        memset(&cmd, 0, sizeof (cmd));
        more = cmd_get(fh, &cmd);

        if ((cmd.type == CMD_SOUND || cmd.type == CMD_MAP) && cmd.w[0].s)
            (void) strlen(cmd.w[0].s);
        cmd_free(&cmd);
    }
    while (more);

    fs_close(fh);
    return 0;
}
