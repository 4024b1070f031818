#include "core/fs.h"
#include "game/score.h"
#include "presentation/audio.h"
