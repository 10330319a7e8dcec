// Interned symbols: one unique record per text, compared by identity.
#pragma once
#include <stddef.h>

#include "vantro/export.h"

VANTRO_BEGIN_DECLS

typedef struct t_symbol {
    const char *name; // the text, owned by the symbol table, never freed
} t_symbol;

// The unique symbol of a text; the same pointer for equal texts, for the life of the process.
VANTRO_API t_symbol *gensym(const char *text);
// The symbol of a text when it is interned already, else NULL (nothing is interned).
VANTRO_API t_symbol *symbol_find(const char *text);
// How many symbols are interned, and the bytes of their texts (terminators included).
VANTRO_API void symbol_table_size(size_t *count, size_t *bytes);
// A user-visible text translated to the host's language, as a symbol (this host: no translation).
VANTRO_API t_symbol *gensym_tr(const char *text);
// The symbol of a text when it is interned already, else NULL (nothing is interned).
VANTRO_API t_symbol *symbol_find(const char *text);
// How many symbols are interned, and the bytes of their texts (terminators included).
VANTRO_API void symbol_table_size(size_t *count, size_t *bytes);
// A user-visible text translated to the host's language (this host: the text itself).
VANTRO_API const char *str_tr(const char *text);

VANTRO_END_DECLS
