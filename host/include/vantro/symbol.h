// Interned symbols: one unique record per text, compared by identity.
#pragma once
#include "vantro/export.h"

VANTRO_BEGIN_DECLS

typedef struct t_symbol {
    const char *name; // the text, owned by the symbol table, never freed
} t_symbol;

// The unique symbol of a text; the same pointer for equal texts, for the life of the process.
VANTRO_API t_symbol *gensym(const char *text);
// A user-visible text translated to the host's language, as a symbol (this host: no translation).
VANTRO_API t_symbol *gensym_tr(const char *text);
// A user-visible text translated to the host's language (this host: the text itself).
VANTRO_API const char *str_tr(const char *text);

VANTRO_END_DECLS
