// The host side of the stand-in: loading modules, making instances, sending messages,
// connecting outlets, reading the console and the class tables. Used by vantro and by tests.
#pragma once
#include "vantro/atom.h"
#include "vantro/dictionary.h" // status codes (VANTRO_OK, VANTRO_ERR_*)
#include "vantro/export.h"
#include "vantro/object.h"

VANTRO_BEGIN_DECLS

typedef struct t_module t_module;

// Opens a module file and calls its ext_main. Null on failure, with a one-line reason in `error`.
VANTRO_API t_module *vantro_module_load(const char *path, char *error, long error_size);
// Closes a module opened by vantro_module_load (instances of its classes must be freed first).
VANTRO_API void vantro_module_unload(t_module *m);

// The class registered under `name` in `name_space`, or null.
VANTRO_API t_class *class_findbyname(t_symbol *name_space, t_symbol *name);
// The class's name.
VANTRO_API t_symbol *class_name(const t_class *c);
// A new instance made by the class's creator with the given creation atoms, or null.
VANTRO_API t_object *object_new_typed(t_class *c, long argc, t_atom *argv);
// Calls the class's releaser, then frees the instance and its outlets. Null is ignored.
VANTRO_API void object_free(void *x);

// Dispatches one message to the instance: a registered method by selector, or an attribute's
// name (sets it through its setter). Unknown selectors write a console line and change nothing.
// Returns 0 when the message was understood.
VANTRO_API long object_send(t_object *x, t_symbol *selector, long argc, t_atom *argv);
// Parses a text as typed into a message box and sends it: "list 1 2", "1 2" (a list),
// "numpoints 64". Returns 0 when understood, VANTRO_ERR_BAD_ARG for an empty or unparsable text.
VANTRO_API long object_send_text(t_object *x, const char *text);
// Parses a text into atoms (integers as VT_LONG, other numbers as VT_FLOAT, the rest symbols).
// *argv is allocated with malloc; free it with free(). Returns 0 on success.
VANTRO_API long atoms_from_text(const char *text, long *argc, t_atom **argv);

// The instance's outlets, counted from the leftmost (index 0).
VANTRO_API long object_outlet_count(t_object *x);
VANTRO_API t_outlet *object_outlet(t_object *x, long index);
// Receiver of lists sent out of a connected outlet.
typedef void (*t_list_receiver)(void *ctx, t_outlet *o, t_symbol *selector, long argc,
                                const t_atom *argv);
// Connects a receiver to the outlet; an outlet may have several. Returns 0.
VANTRO_API long outlet_connect(t_outlet *o, t_list_receiver receiver, void *ctx);
// Removes every connection of the outlet.
VANTRO_API void outlet_disconnect_all(t_outlet *o);

// Asks the instance's "assist" hook for a text (kind 1 inlet, 2 outlet). Returns 0 if the class
// has the hook; `text` is cleared first, so it is empty when the hook wrote nothing.
VANTRO_API long object_assist(t_object *x, long kind, long index, char *text, long size);

// Attributes of a registered method (e.g. "undocumented") and of a class attribute
// (e.g. "label"): the atoms, or null when absent.
VANTRO_API const t_atom *class_method_getattr(t_class *c, t_symbol *method, t_symbol *attr,
                                              long *argc);
VANTRO_API const t_atom *class_attr_getattr(t_class *c, t_symbol *attr, t_symbol *attrattr,
                                            long *argc);
// Current value of an instance attribute as atoms, written to argv (at most `max`); count or -1.
VANTRO_API long object_attr_getatoms(t_object *x, t_symbol *attr, long max, t_atom *argv);

// Console lines ("<class name>: <text>") go to the sink; the default sink writes them to stderr.
typedef void (*t_console_sink)(void *ctx, const char *line);
VANTRO_API void vantro_console_set_sink(t_console_sink sink, void *ctx);
// Writes one line to the console sink (the host's own lines).
VANTRO_API void vantro_console_post(const char *line);

VANTRO_END_DECLS
