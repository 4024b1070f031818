#ifndef BASE_CONFIG_H
#define BASE_CONFIG_H

// Where the game's data and the player's files live, decided once at
// start-up: the data directory (the argument, else $TILTORAMA_DATA, else
// "data" in the program's base directory) and the user directory ".tiltorama"
// in the base directory, which becomes the write directory. Search order
// afterwards: user directory, its ".zip" archives, data directory, its ".zip"
// archives, archives in descending name order.

#define CONFIG_DATA "data"
#define CONFIG_USER ".tiltorama"

void config_paths(const char *data_dir);

#endif
