// The entries of a filter description as the host's dictionary getters give them.
#include "respscope/filter_description.h"
#include "respscope_description.h"
#include "vantro/object.h"

namespace respscope::object {

namespace {

// Sorts what the host dictionary holds under each description key into absent, dictionary, array
// or value. The atom getter's status settles the first two, and a second lookup tells an array
// from a single value. Entries keep the getters' pointers, so they must be used before the
// dictionary is released, as respscope_dictionary does.
DescriptionEntry entry_of(t_dictionary *d, const char *name) {
    DescriptionEntry e;
    t_symbol *key = gensym(name);
    long argc = 0;
    t_atom *argv = nullptr;
    const long status = dictionary_getatoms(d, key, &argc, &argv);
    if (status == VANTRO_ERR_NOT_FOUND)
        return e;
    // Any failure other than a missing key counts as a dictionary, so the entry still reads as
    // present.
    if (status != VANTRO_OK) {
        e.kind = DescriptionEntry::Kind::dictionary;
        return e;
    }
    t_object *array = nullptr;
    if (dictionary_getatomarray(d, key, &array) == VANTRO_OK && array) {
        int64_t count = 0;
        t_atom *atoms = nullptr;
        object_method_imp(array, gensym("getatoms64"), &count, &atoms);
        e.kind = DescriptionEntry::Kind::array;
        // An empty array keeps its kind, with null atoms and count 0.
        if (count > 0 && atoms) {
            e.atoms = atoms;
            e.count = count;
        }
        return e;
    }
    e.kind = DescriptionEntry::Kind::value;
    e.atoms = argv;
    e.count = 1;
    return e;
}

} // namespace

// Lookups are independent: an absent key leaves the others still read.
DescriptionEntries description_entries(t_dictionary *d) {
    namespace key = respscope::description;
    DescriptionEntries e;
    e.schema = entry_of(d, key::kSchema);
    e.response = entry_of(d, key::kResponse);
    e.topology = entry_of(d, key::kTopology);
    e.ripple = entry_of(d, key::kRipple);
    e.order = entry_of(d, key::kOrder);
    e.numerator = entry_of(d, key::kNumerator);
    e.denominator = entry_of(d, key::kDenominator);
    e.gain = entry_of(d, key::kGain);
    e.zeros = entry_of(d, key::kZeros);
    e.poles = entry_of(d, key::kPoles);
    e.sections = entry_of(d, key::kSections);
    return e;
}

} // namespace respscope::object
