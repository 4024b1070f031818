#ifndef TEXT_H
#define TEXT_H

// Editing a UTF-8 text one character at a time, in a caller's buffer: the
// player-name and replay-name entry screens type into it.

// Appends code point c to text, a buffer of size bytes (terminator
// included). Gives the bytes added, 1 to 4, or 0 when it does not fit.
int text_add_char(unsigned int c, char *text, int size);

// Removes the last character; 1 when one was removed, 0 for an empty text.
int text_del_char(char *text);

// Characters in text, counting the bytes that start one.
int text_length(const char *text);

// Copies src into dst, a buffer of size bytes, cut before the first
// character that does not fit whole, so a long name never ends in half a
// character. Returns dst.
char *text_copy(char *dst, const char *src, int size);

// 1 when text holds nothing but spaces and tabs, or nothing at all: a name
// that shows as blank.
int text_is_blank(const char *text);

#endif
