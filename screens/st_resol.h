#ifndef ST_RESOL_H
#define ST_RESOL_H

// The resolution screen.

#include "presentation/state.h"

extern screen_state st_resol;

#endif
