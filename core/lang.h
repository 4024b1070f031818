#ifndef LANG_H
#define LANG_H

// Text lookup. There is no translation catalogue: the only work done is to
// drop the context prefix some menu texts carry ("menu^Play" shows "Play").

void        lang_init(const char *domain);
const char *sgettext(const char *text);
const char *get_local_text(const char *text);

#endif
