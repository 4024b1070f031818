#ifndef LINE_WALK_H
#define LINE_WALK_H

// Reads one file of the virtual tree line by line with every line reader
// the game uses: fs_gets with buffers of several sizes and read_line.
void line_walk(const char *path);

#endif
