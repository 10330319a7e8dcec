// Zeros and poles of a filter description: the object's reading of the forms, the plotter's
// roots, as JSON answers.
#include "roots.h"

#include "json_dict.h"
#include "plot_sink.h"
#include "pole_zero.h"
#include "respscope/filter_description.h"
#include "respscope_description.h"

namespace vantro_cli {

// Reads the description as the object would, hands the resulting filter to the plotter's root
// finder, and reports either the roots or one line of reason. The roots output is written only on
// success, so a caller must check the result before using it.
bool filter_roots(const std::string &description, const std::string &object_name,
                  FilterRoots *roots, RootsRefusal *refusal) {
    namespace key = respscope::description;
    t_dictionary *d =
        dictionary_from_json_text(description, "the filter description", &refusal->line);
    if (!d)
        return false;
    const respscope::object::DescriptionEntries entries = respscope::object::description_entries(d);
    const respscope::object::DescriptionReading reading =
        respscope::object::read_description(entries);
    const respscope::plot::FilterInfo filter = filter_of_description(entries, reading);
    // Freed before the checks, so the early returns below need no cleanup; filter is already
    // built.
    dictionary_free(d);
    if (!reading.described) {
        refusal->line = std::string("the object ignores a description without \"") + key::kSchema +
                        "\": \"" + key::kSchemaName + "\"";
        return false;
    }
    if (reading.refused) {
        refusal->line = object_name + ": " + respscope::object::kRefusalLine;
        // Only this refusal fills the console lines; an ignored description leaves them alone.
        refusal->console = {refusal->line};
        return false;
    }
    // The namespace is needed, since this function has the same name.
    const respscope::plot::Roots found = respscope::plot::filter_roots(filter);
    if (!found.known) {
        refusal->line = found.note;
        return false;
    }
    // Sections come before zeros and poles, and those before coefficients: a description with both
    // sections and zpk reports "sos".
    roots->form = filter.has_sections ? "sos" : filter.has_zpk ? "zpk" : "coefficients";
    roots->zeros = found.zeros;
    roots->poles = found.poles;
    return true;
}

} // namespace vantro_cli
