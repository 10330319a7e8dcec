// Named dictionaries and atom arrays.
#pragma once
#include <stdint.h>
#include "vantro/atom.h"
#include "vantro/export.h"
#include "vantro/object.h"

VANTRO_BEGIN_DECLS

typedef struct t_dictionary t_dictionary;

// Status codes of the dictionary calls.
enum {
    VANTRO_OK = 0,
    VANTRO_ERR_GENERIC = -1,
    VANTRO_ERR_BAD_ARG = -2,   // null dictionary or key
    VANTRO_ERR_NOT_FOUND = -3, // no entry under that key
    VANTRO_ERR_WRONG_TYPE = -4 // the entry holds another kind of value
};

// The dictionary registered under `name`, retained (balance with dictobj_release), or null.
VANTRO_API t_dictionary *dictobj_findregistered_retain(t_symbol *name);
VANTRO_API long dictobj_release(t_dictionary *d);

// Getters: 0 on success, a negative status otherwise (the out-parameters are then untouched).
VANTRO_API long dictionary_getsym(t_dictionary *d, t_symbol *key, t_symbol **value);
// A float entry, or a long entry converted to double.
VANTRO_API long dictionary_getfloat(t_dictionary *d, t_symbol *key, double *value);
// The atoms of an entry: an atom array's atoms, or the single atom of a plain value.
// The atoms stay owned by the dictionary.
VANTRO_API long dictionary_getatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv);
// The atom-array object of an array entry (answers "getatoms64"), owned by the dictionary.
VANTRO_API long dictionary_getatomarray(t_dictionary *d, t_symbol *key, t_object **value);
// A sub-dictionary entry, owned by the parent.
VANTRO_API long dictionary_getdictionary(t_dictionary *d, t_symbol *key, t_dictionary **value);
// Store the value, or `def` when the entry is absent or of another type; return 0
// (VANTRO_ERR_BAD_ARG, with `def` stored, for a null dictionary or key).
VANTRO_API long dictionary_getdefsym(t_dictionary *d, t_symbol *key, t_symbol **value,
                                     t_symbol *def);
VANTRO_API long dictionary_getdeffloat(t_dictionary *d, t_symbol *key, double *value, double def);

// Entries in the order they were first added: their number, and the key at `index` (null
// when out of range).
VANTRO_API long dictionary_entry_count(t_dictionary *d);
VANTRO_API t_symbol *dictionary_entry_key(t_dictionary *d, long index);

// Building and registering (host stand-in, used by vantro and tests).
VANTRO_API t_dictionary *dictionary_new(void);
VANTRO_API long dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *value);
VANTRO_API long dictionary_appendlong(t_dictionary *d, t_symbol *key, int64_t value);
VANTRO_API long dictionary_appendfloat(t_dictionary *d, t_symbol *key, double value);
// The append calls replace an entry of the same key in place.
// Stores a copy of the atoms as an atom array.
VANTRO_API long dictionary_appendatoms(t_dictionary *d, t_symbol *key, long argc,
                                       const t_atom *argv);
// Stores `child` as a sub-dictionary; the parent takes ownership. Refused (VANTRO_ERR_BAD_ARG)
// for a child that is registered, already has a parent, or is `d` or holds it.
VANTRO_API long dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_dictionary *child);
// Frees a dictionary and its sub-dictionaries; one that is registered or held by a parent is
// left to its owner.
VANTRO_API void dictionary_free(t_dictionary *d);
// Registers `d` under `name` (the registry takes ownership; an earlier one of that name is freed,
// once its outstanding retains are released). A sub-dictionary is refused (VANTRO_ERR_BAD_ARG).
VANTRO_API long dictobj_register(t_dictionary *d, t_symbol *name);
VANTRO_API long dictobj_unregister(t_symbol *name);
// Bookkeeping: retains made by dictobj_findregistered_retain and releases by dictobj_release,
// over the process; and retains currently outstanding (retains minus releases). A release of a
// dictionary that holds no retain counts too (and returns VANTRO_ERR_GENERIC).
VANTRO_API long dictobj_retain_total(void);
VANTRO_API long dictobj_release_total(void);
VANTRO_API long dictobj_outstanding(void);

VANTRO_END_DECLS
