// Atoms: the 16-byte tagged values that messages and lists carry.
#pragma once
#include <stdint.h>
#include "vantro/export.h"
#include "vantro/symbol.h"

VANTRO_BEGIN_DECLS

// Type codes of atoms and of method argument lists.
enum {
    VT_NONE = 0,   // end of an argument-type list; an atom with no value
    VT_LONG = 1,   // 64-bit integer
    VT_FLOAT = 2,  // double
    VT_SYM = 3,    // symbol; as a method type: one symbol argument
    VT_OBJ = 4,    // object pointer
    VT_WHOLE = 8,  // method type: the whole message as (selector, count, atoms)
    VT_PRIVATE = 9 // method type: a private host call with a fixed C signature
};

typedef struct t_atom {
    long type; // one of VT_LONG, VT_FLOAT, VT_SYM, VT_OBJ (VT_NONE when unset)
    union {
        int64_t l;
        double f;
        t_symbol *s;
        void *o;
    } value;
} t_atom;

// Setters: make the atom of that type; return 0.
VANTRO_API long atom_setfloat(t_atom *a, double value);
VANTRO_API long atom_setlong(t_atom *a, int64_t value);
VANTRO_API long atom_setsym(t_atom *a, t_symbol *s);
// A number: a float as is, a long converted to double; 0.0 for any other atom.
VANTRO_API double atom_getfloat(const t_atom *a);
// A number as integer: a long as is, a float truncated towards zero (saturated); 0 otherwise.
VANTRO_API int64_t atom_getlong(const t_atom *a);
// The symbol of a symbol atom; the empty symbol for any other atom.
VANTRO_API t_symbol *atom_getsym(const t_atom *a);

VANTRO_END_DECLS
