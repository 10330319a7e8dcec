// Module harness of the fuzz targets and the soak test: loading, generators and the checks
// each message must pass.
#include "module_harness.h"
#include "respscope_description.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "respscope.h"

namespace fuzz {

namespace {

// Running total of console lines since the module was loaded. Nothing resets it, so a caller that
// wants the lines of one message must take the difference of two readings, as Instance::send does.
long g_console_lines = 0;
bool g_last_is_error = false;
const std::string kFilterError = std::string("respscope: ") + respscope::object::kRefusalLine;

// Compares text, not pointers: the line must equal the prefix plus kRefusalLine in full. The flag
// is overwritten on each line, so it describes the latest one and has to be read together with the
// count.
void console_sink(void *, const char *line) {
    ++g_console_lines;
    g_last_is_error = kFilterError == line;
}

// Equal strings give the same interned symbol, which is why this code compares symbols by pointer
// with == throughout.
t_symbol *sym(const char *s) {
    return gensym(s);
}

// Names a patch could use for symbols: the ones the object knows and a few it does not.
const char *const kNames[] = {"tapsmith",
                              "",
                              "lowpass",
                              "highpass",
                              "bandpass",
                              "bandstop",
                              "butterworth",
                              "chebyshev-1",
                              "chebyshev-2",
                              "numpoints",
                              "list",
                              "dictionary",
                              "d0",
                              "d1",
                              "x"};

// Lends its address to object atoms as a non-null payload. It is a plain int, so nothing may be
// read through that pointer as if it were a host object.
int dummy_object;

// The attribute keeps the raw value it was sent; this gives the list length that value stands for.
// For example -3 and 0 both give 0, 64 stays 64, and anything above RESPSCOPE_MAX_POINTS gives
// that maximum.
int64_t clamp_points(int64_t v) {
    return v <= 0 ? 0 : v > RESPSCOPE_MAX_POINTS ? RESPSCOPE_MAX_POINTS : v;
}

bool is_number(const t_atom &a) {
    return a.type == VT_LONG || a.type == VT_FLOAT;
}

// What a dictionary message must leave behind: silent means no lists and no console line, error
// means no lists and exactly one refusal line, views means the full set of lists and no console
// line.
enum class Outcome { silent, error, views };

// What "dictionary name" must do, from the registry's entry alone: nothing for an unknown name
// or another schema; with a sections entry the views when it is well formed, else the error
// line; without one the views when either other form is complete, else the error line.
Outcome predict(t_symbol *name) {
    // The lookup takes a retain, which the single exit below gives back. An early return between
    // the two would leave a retain outstanding and make check_balance fail.
    t_dictionary *d = dictobj_findregistered_retain(name);
    if (!d)
        return Outcome::silent;
    t_symbol *schema = nullptr;
    Outcome out = Outcome::silent;
    // The schema is matched by symbol pointer. A missing schema, or one that is not a symbol,
    // leaves the outcome silent rather than an error.
    if (dictionary_getsym(d, sym("schema"), &schema) == VANTRO_OK && schema == sym("tapsmith")) {
        // True when the key holds an array made up of numbers. An empty array passes, since the
        // loop then finds nothing to reject; a missing key or an entry of another kind does not.
        auto numbers = [d](const char *key) {
            t_object *array = nullptr;
            if (dictionary_getatomarray(d, sym(key), &array) != VANTRO_OK || !array)
                return false;
            int64_t count = 0;
            t_atom *atoms = nullptr;
            object_method_imp(array, sym("getatoms64"), &count, &atoms);
            for (int64_t k = 0; k < count; ++k)
                if (!is_number(atoms[k]))
                    return false;
            return true;
        };
        double gain = 0;
        long argc = 0;
        t_atom *argv = nullptr;
        // Here the two array entries merely have to be readable: argc and argv are overwritten by
        // the second call and never inspected, so a symbol among the zeroes or poles does not
        // change the prediction. The coefficient form is stricter, as it goes through numbers().
        const bool zpk = dictionary_getfloat(d, sym("gain"), &gain) == VANTRO_OK &&
                         dictionary_getatoms(d, sym("zeroes"), &argc, &argv) == VANTRO_OK &&
                         dictionary_getatoms(d, sym("poles"), &argc, &argv) == VANTRO_OK;
        // The conditional binds last, so this reads (zpk || (numerator && denominator)) ? views :
        // error.
        out = zpk || (numbers("numerator") && numbers("denominator")) ? Outcome::views
                                                                      : Outcome::error;
        // Sections, in any shape, decide alone: one or more whole sections of numbers give
        // the views, anything else the error.
        t_object *sections = nullptr;
        // The test is for "not found" rather than for success. An entry of the wrong kind fails
        // with another code, leaves the pointer null and so still overrides the outcome above with
        // an error.
        if (dictionary_getatomarray(d, sym("sos"), &sections) != VANTRO_ERR_NOT_FOUND) {
            int64_t count = 0;
            t_atom *atoms = nullptr;
            if (sections)
                object_method_imp(sections, sym("getatoms64"), &count, &atoms);
            // Ten numbers are two whole sections and give views; seven numbers, or an empty array,
            // give the error even when the other forms are complete.
            out = sections && count >= 5 && count % 5 == 0 && numbers("sos") ? Outcome::views
                                                                             : Outcome::error;
        }
    }
    dictobj_release(d);
    return out;
}

// An array entry; `longest` allows the rare very long array (beyond the host's 16-bit list
// counts) where its length costs only linear work (coefficients, zeros).
std::vector<t_atom> random_array(ByteSource &in, const Limits &lim, bool numbers_only, bool longest,
                                 bool *huge) {
    int64_t n = in.range(0, lim.max_array);
    if (in.chance(6)) {
        n = in.range(lim.max_array, lim.max_huge_array);
        // The limit is tested first so that the range below cannot be inverted when the configured
        // maximum is 32767 or less.
        if (longest && lim.max_longest_array > 32767 && in.chance(40))
            n = in.range(32767, lim.max_longest_array);
        *huge = true;
    }
    // The huge flag is set above but never cleared, so it accumulates over the arrays of one
    // dictionary and the caller must initialise it.
    std::vector<t_atom> a(static_cast<size_t>(n));
    for (t_atom &x : a) {
        if (!numbers_only && in.chance(8))
            x = random_atom(in, lim);
        else if (in.chance(20))
            atom_setlong(&x, in.range(-3, 3));
        else
            atom_setfloat(&x, in.chance(24) ? in.number() : in.moderate(1.2));
    }
    return a;
}

} // namespace

// Without fresh_symbols the names stay within the fixed table, which keeps the host's symbol table
// from growing over a long run.
t_symbol *random_symbol(ByteSource &in, const Limits &lim) {
    if (!lim.fresh_symbols || !in.chance(40))
        return sym(in.pick(kNames));
    char text[9] = {0};
    const int n = static_cast<int>(in.range(0, 8));
    // Bytes start at 1, so no terminator falls inside the name and its length is exactly n. With n
    // at most 8, the ninth byte stays zero and ends the string; n = 0 gives the empty symbol.
    for (int i = 0; i < n; ++i)
        text[i] = static_cast<char>(in.range(1, 255));
    return gensym(text);
}

// Loads the module on the first call and caches the class, so the path given in later calls is
// ignored. A failed load or a missing class ends the run instead of returning null.
t_class *respscope_class(const char *module_path) {
    static t_class *cls = nullptr;
    if (cls)
        return cls;
    std::string error;
    if (!respscope::test::load_module(module_path, console_sink, nullptr, &error))
        fail("cannot load %s: %s", module_path, error.c_str());
    cls = respscope::test::find_respscope_class();
    FUZZ_CHECK(cls, "class respscope not registered");
    return cls;
}

long console_lines() {
    return g_console_lines;
}
bool last_line_is_filter_error() {
    return g_last_is_error;
}

t_atom random_atom(ByteSource &in, const Limits &lim) {
    t_atom a;
    switch (in.range(0, 9)) {
    case 0:
    case 1:
    case 2:
        atom_setfloat(&a, in.number());
        break;
    case 3:
    case 4:
        atom_setlong(&a, in.chance(128) ? in.range(-4, 40) : static_cast<int64_t>(in.bits(8)));
        break;
    case 5:
    case 6:
        atom_setsym(&a, random_symbol(in, lim));
        break;
    case 7:
        a.type = VT_OBJ;
        a.value.o = in.flag() ? &dummy_object : nullptr;
        break;
    case 8:
        // This cannot recurse, because random_points_atom never calls back into random_atom.
        a = random_points_atom(in, lim);
        break;
    default: // no value, or a type code the host does not define (payload a number)
        a.type = in.flag() ? static_cast<long>(VT_NONE) : static_cast<long>(in.range(5, 300));
        a.value.l = static_cast<int64_t>(in.bits(8));
        break;
    }
    return a;
}

// Draws an integer first, then decides how to wrap it: usually as a long, sometimes as a float
// with a fraction (64 becomes 64.75) or as a symbol that has no number in it by design of the
// draw.
t_atom random_points_atom(ByteSource &in, const Limits &lim) {
    t_atom a;
    int64_t v;
    if (lim.small_points)
        v = in.chance(250) ? in.range(-2, 64) : in.range(-2, 1024);
    else if (in.chance(200)) // mostly cheap; the served maximum and beyond now and then
        v = in.range(-8, 1100);
    else if (in.chance(64))
        v = in.range(lim.max_points - 8, lim.max_points + 8);
    else
        v = in.range(INT32_MIN, INT32_MAX);
    if (!lim.small_points && in.chance(10))
        v = static_cast<int64_t>(in.bits(8)); // the full 64-bit range
    switch (in.range(0, 7)) {
    case 0:
        atom_setfloat(&a, in.flag() ? static_cast<double>(v) + 0.75 : in.number());
        break;
    case 1:
        atom_setsym(&a, random_symbol(in, lim));
        break;
    default:
        atom_setlong(&a, v);
        break;
    }
    return a;
}

Message random_message(ByteSource &in, const Limits &lim) {
    static const char *const kSelectors[] = {
        "list",      "list",      "list",       "buttertest_float", "buttertest_double",
        "numpoints", "numpoints", "dictionary", "assist",           "bang",
        "float"};
    Message m;
    m.selector = in.chance(20) ? random_symbol(in, lim) : sym(in.pick(kSelectors));
    // Five atoms are favoured because a list draws the views with exactly five; other lengths
    // exercise the silent path.
    int64_t n = in.chance(100) ? 5 : in.range(0, lim.max_atoms);
    if (m.selector == sym("numpoints") && in.chance(200))
        n = 1;
    for (int64_t i = 0; i < n; ++i) {
        if (m.selector == sym("numpoints") && i == 0)
            m.atoms.push_back(random_points_atom(in, lim));
        else
            m.atoms.push_back(random_atom(in, lim));
    }
    return m;
}

// Builds an unregistered dictionary and hands it to the caller. Values are often of the type their
// key expects, so that complete filters turn up, and otherwise of a deliberately wrong one.
t_dictionary *random_dictionary(ByteSource &in, const Limits &lim, bool *huge) {
    static const char *const kKeys[] = {"schema",    "response",    "topology", "ripple",
                                        "numerator", "denominator", "gain",     "zeroes",
                                        "poles",     "sos"};
    constexpr int64_t kKnown = 10;
    constexpr int64_t kPolesKey = 8, kSectionsKey = 9;
    t_dictionary *d = dictionary_new();
    // Keys in a random order, some twice (the later value replaces the earlier one).
    const int64_t entries = in.range(0, 14);
    for (int64_t e = 0; e < entries; ++e) {
        // The range includes its upper end, so k can equal kKnown; that value means a random key
        // and must never index kKeys.
        const int64_t k = in.range(0, kKnown);
        t_symbol *key = k < kKnown ? sym(kKeys[k]) : random_symbol(in, lim);
        // Indices 4, 5, 7, 8 and 9 of kKeys hold arrays; 6 is the gain, a single number.
        // Reordering kKeys means changing this test and the two key constants as well.
        const bool array_key = k >= 4 && k != 6 && k < kKnown;
        // Poles and sections cost more than linear work per value: no very long arrays.
        const bool longest = k != kPolesKey && k != kSectionsKey;
        switch (in.chance(190) ? 0 : in.range(1, 6)) {
        case 0: // the value type the key expects
            if (k == 0)
                dictionary_appendsym(d, key,
                                     in.chance(220) ? sym("tapsmith") : random_symbol(in, lim));
            else if (k == 1 || k == 2)
                dictionary_appendsym(d, key, random_symbol(in, lim));
            else if (array_key) {
                std::vector<t_atom> a = random_array(in, lim, true, longest, huge);
                // Sections mostly whole (five values each), now and then none.
                if (k == kSectionsKey && in.chance(200))
                    a.resize(a.size() / 5 * 5);
                dictionary_appendatoms(d, key, static_cast<long>(a.size()), a.data());
            } else if (in.chance(40))
                dictionary_appendlong(d, key, in.range(-3, 3));
            else
                dictionary_appendfloat(d, key, in.chance(30) ? in.number() : in.moderate(4.0));
            break;
        case 1:
            dictionary_appendsym(d, key, random_symbol(in, lim));
            break;
        case 2:
            dictionary_appendlong(d, key, static_cast<int64_t>(in.bits(8)));
            break;
        case 3:
            dictionary_appendfloat(d, key, in.number());
            break;
        case 4: { // an array with atoms of any type
            std::vector<t_atom> a = random_array(in, lim, false, array_key && longest, huge);
            dictionary_appendatoms(d, key, static_cast<long>(a.size()), a.data());
            break;
        }
        case 5: { // a single atom of any type as an array
            t_atom a = random_atom(in, lim);
            dictionary_appendatoms(d, key, 1, &a);
            break;
        }
        default: { // a sub-dictionary
            t_dictionary *child = dictionary_new();
            dictionary_appendfloat(child, sym("gain"), 1.0);
            dictionary_appenddictionary(d, key, child);
            break;
        }
        }
    }
    return d;
}

namespace {

// One receiver per connection, outlet by outlet.
std::vector<int> receivers(const int (&connections)[6]) {
    // Connections {2, 0, 1, 0, 0, 0} become {0, 0, 2}: two receivers on outlet 0 and one on outlet
    // 2.
    std::vector<int> out;
    for (int i = 0; i < 6; ++i)
        out.insert(out.end(), static_cast<size_t>(connections[i]), i);
    return out;
}

} // namespace

// The connection counts are kept because expect_all_views derives from them which lists are due.
Instance::Instance(t_class *cls, std::vector<t_atom> args, const int (&connections)[6])
    : instance_(cls, std::move(args), receivers(connections), false) {
    FUZZ_CHECK(object(), "object_new_typed failed");
    FUZZ_CHECK(object_outlet_count(object()) == RESPSCOPE_OUTLETS, "outlet count");
    FUZZ_CHECK(own_blocks() == 0, "a new instance holds no arrays");
    for (int i = 0; i < 6; ++i)
        connections_[i] = connections[i];
}

Instance::~Instance() {
    // Read before the release, while the object still exists, so that the failure message can tell
    // how much it owned.
    const long own = own_blocks();
    const long left = instance_.release();
    FUZZ_CHECK(left == 0, "release left %ld host blocks (owned %ld)", left, own);
}

int64_t Instance::served_points() const {
    t_atom a;
    FUZZ_CHECK(object_attr_getatoms(object(), sym("numpoints"), 1, &a) == 1,
               "numpoints unreadable");
    return clamp_points(atom_getlong(&a));
}

// Lists must arrive from outlet 5 down to outlet 0, one per connection. With {1, 0, 0, 0, 0, 2}
// the first two come from outlet 5 and the third from outlet 0. With zero points served, a list of
// zero values is still due on every connection.
void Instance::expect_all_views(const char *what) const {
    const int64_t points = served_points();
    const std::vector<respscope::test::ReceivedList> &lists = instance_.received();
    size_t at = 0;
    for (int outlet = 5; outlet >= 0; --outlet)
        for (int c = 0; c < connections_[outlet]; ++c, ++at) {
            FUZZ_CHECK(at < lists.size(), "%s: no list from outlet %d", what, outlet);
            const respscope::test::ReceivedList &r = lists[at];
            FUZZ_CHECK(r.outlet == outlet, "%s: list from outlet %d where %d was due", what,
                       r.outlet, outlet);
            FUZZ_CHECK(r.count == points, "%s: outlet %d sent %ld values, %lld served", what,
                       outlet, r.count, static_cast<long long>(points));
            FUZZ_CHECK(r.well_formed, "%s: outlet %d sent a malformed list", what, outlet);
        }
    // Catches surplus lists; the loop above has already caught missing ones.
    FUZZ_CHECK(at == lists.size(), "%s: %zu lists where %zu were due", what, lists.size(), at);
}

void Instance::expect_nothing(const char *what) const {
    const size_t lists = instance_.received().size();
    FUZZ_CHECK(lists == 0, "%s: %zu lists sent where none were due", what, lists);
}

void Instance::check_balance(const char *what) const {
    const long extra = instance_.extra_blocks();
    FUZZ_CHECK(extra == 0, "%s: %ld host blocks left behind", what, extra);
    FUZZ_CHECK(dictobj_outstanding() == 0, "%s: %ld dictionary retains outstanding", what,
               dictobj_outstanding());
}

void Instance::send_dictionary(t_symbol *name) {
    t_atom a;
    atom_setsym(&a, name);
    send(Message{sym("dictionary"), {a}});
}

// Works out what the message must do, sends it, then compares status, lists, attribute, console
// and balances. The prediction and the "before" readings must precede object_send, and the
// received lists are cleared first so that those of an earlier message are not counted.
void Instance::send(const Message &m) {
    instance_.clear_received();
    const char *what = m.selector->name;
    // Stays null unless the message is a dictionary with a usable name, and so also decides
    // whether the console is checked below. No argument at all counts as the empty name.
    t_symbol *dict_name = nullptr;
    long expected = 0;
    bool views = false;
    Outcome dict_outcome = Outcome::silent;
    const long argc = static_cast<long>(m.atoms.size());
    // The selector decides, not how it was generated: a random symbol can also turn out to be
    // "list" or "dictionary". The five atoms may be of any type and the views are still due.
    if (m.selector == sym("list")) {
        views = argc == 5;
    } else if (m.selector == sym("buttertest_float") || m.selector == sym("buttertest_double")) {
        views = true;
    } else if (m.selector == sym("dictionary")) {
        if (argc >= 1 && m.atoms[0].type != VT_SYM)
            expected = VANTRO_ERR_BAD_ARG;
        else {
            dict_name = argc >= 1 ? m.atoms[0].value.s : sym("");
            dict_outcome = predict(dict_name);
            views = dict_outcome == Outcome::views;
        }
    } else if (m.selector != sym("numpoints")) {
        expected = VANTRO_ERR_NOT_FOUND; // no such message ("assist" is a hook, not a message)
    }
    int64_t points_before = 0;
    t_atom pa;
    FUZZ_CHECK(object_attr_getatoms(object(), sym("numpoints"), 1, &pa) == 1, "numpoints");
    points_before = atom_getlong(&pa);
    const long lines_before = console_lines();

    std::vector<t_atom> atoms = m.atoms; // the host may be handed a writable copy only
    const long status =
        object_send(object(), m.selector, argc, atoms.empty() ? nullptr : atoms.data());
    FUZZ_CHECK(status == expected, "%s: status %ld, %ld due", what, status, expected);

    if (views)
        expect_all_views(what);
    else
        expect_nothing(what);
    if (m.selector == sym("numpoints")) {
        FUZZ_CHECK(object_attr_getatoms(object(), sym("numpoints"), 1, &pa) == 1, "numpoints");
        // The expected value is not clamped: after -3 the attribute must read -3, although zero
        // points are served. Atoms beyond the first are ignored, and a message without atoms must
        // leave the old value.
        const int64_t want = argc >= 1 ? atom_getlong(&m.atoms[0]) : points_before;
        FUZZ_CHECK(atom_getlong(&pa) == want, "numpoints holds %lld, %lld due",
                   static_cast<long long>(atom_getlong(&pa)), static_cast<long long>(want));
    }
    if (dict_name) {
        const long lines = console_lines() - lines_before;
        if (dict_outcome == Outcome::error)
            FUZZ_CHECK(lines == 1 && last_line_is_filter_error(), "dictionary: error line missing");
        else
            FUZZ_CHECK(lines == 0, "dictionary: %ld unexpected console lines", lines);
    }
    check_balance(what);
}

} // namespace fuzz
