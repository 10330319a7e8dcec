// Classes, methods, attributes, instances, outlets and the console, as modules use them.
#pragma once
#include "vantro/atom.h"
#include "vantro/export.h"
#include "vantro/symbol.h"

VANTRO_BEGIN_DECLS

typedef struct t_class t_class;
typedef struct t_hashtab t_hashtab;
// A host outlet record. Its third pointer-sized field is non-null exactly when the outlet
// has at least one connection; modules may test that field, nothing else of the record.
typedef struct t_outlet t_outlet;

// Generic method pointer; the host calls it back with the signature its type codes imply:
// none: (x); VT_SYM: (x, symbol); VT_WHOLE: (x, selector, long count, t_atom *atoms);
// creator with VT_WHOLE: (selector, long count, t_atom *atoms) -> instance;
// VT_PRIVATE: the signature agreed for that hook, e.g. "assist": (x, box, long kind, long index, char *text).
typedef void (*t_method)(void);

// The header every instance starts with. Owned by the host.
typedef struct t_object {
    t_class *cls;       // the instance's class
    void *host_private; // host bookkeeping (outlets, ...); modules never touch it
} t_object;

// Symbols the host shares with modules (texts are the host's).
typedef struct t_common_symbols {
    t_symbol *class_namespace; // "box": namespace for class_register
    t_symbol *list;            // "list": the list selector
    t_symbol *long_type;       // "long": attribute type for integers
    t_symbol *float_type;      // "float64": attribute type for doubles
    t_symbol *symbol_type;     // "symbol": attribute type for symbols
    t_symbol *default_sym;     // "": default symbol
} t_common_symbols;

// Class setup. `type`/`...`: type codes, terminated by VT_NONE.
VANTRO_API t_class *class_new(const char *name, t_method creator, t_method releaser, long size,
                              t_method menu, short type, ...);
VANTRO_API long class_addmethod(t_class *c, t_method m, const char *name, ...);
// The class's extra entry `key` ("methods": its method table as t_hashtab*), or null.
VANTRO_API void *class_extra_lookup(t_class *c, t_symbol *key);
// Sets *value to the entry for `key` and returns 0; leaves *value as it was and returns an error otherwise.
VANTRO_API long hashtab_lookup(t_hashtab *table, t_symbol *key, t_object **value);
// Gives object `x` (an instance, a method or an attribute) the attribute `attrname` parsed from `text`.
VANTRO_API long object_addattr_parse(t_object *x, const char *attrname, t_symbol *type, long flags,
                                     const char *text);
// An attribute stored at byte `offset` of the instance; null get/set select the default accessors.
VANTRO_API t_object *attr_offset_new(const char *name, t_symbol *type, long flags, t_method get,
                                     t_method set, long offset);
VANTRO_API long class_addattr(t_class *c, t_object *attr);
// Adds attribute `attrname2` to the class attribute `attrname`; `fmt` is a format of atom
// type letters ("s" symbol, "l" long, "f" float) followed by the values.
VANTRO_API long class_attr_addattr_format(t_class *c, const char *attrname, const char *attrname2,
                                          t_symbol *type, long flags, const char *fmt, ...);
VANTRO_API long class_attr_addattr_parse(t_class *c, const char *attrname, const char *attrname2,
                                         t_symbol *type, long flags, const char *text);
VANTRO_API long class_register(t_symbol *name_space, t_class *c);
VANTRO_API t_common_symbols *common_symbols_gettable(void);

// Instances and output.
// A zero-filled instance of the class's size with its header set, or null.
VANTRO_API void *object_alloc(t_class *c);
// Applies "@name value ..." arguments to the instance's attributes; other atoms are skipped.
VANTRO_API long attr_args_process(void *x, short argc, t_atom *argv);
// A new untyped outlet (type null), placed left of the instance's existing outlets.
VANTRO_API t_outlet *outlet_new(void *x, const char *type);
// Delivers the list synchronously to every receiver connected to the outlet.
VANTRO_API void *outlet_list(t_outlet *o, t_symbol *selector, short argc, t_atom *argv);
// Calls the method `s` of object `x` (e.g. an atom array's "getatoms64" with p1 = int64_t *count,
// p2 = t_atom **atoms); returns the method's result, or null when there is no such method.
VANTRO_API void *object_method_imp(void *x, t_symbol *s, void *p1, void *p2);
// Writes "<class name>: <text>" to the host console.
VANTRO_API void object_error(t_object *x, const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

VANTRO_END_DECLS
