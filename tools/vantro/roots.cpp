// Zeros and poles of a filter description: the plotter's reading of the forms, as JSON answers.
#include "roots.h"

#include "plot_sink.h"
#include "pole_zero.h"

namespace vantro_cli {

bool filter_roots(const std::string &description, FilterRoots *roots, std::string *error) {
    const std::optional<respscope::plot::FilterInfo> filter = filter_of_json(description);
    if (!filter) {
        *error = "the filter description is not a JSON object";
        return false;
    }
    const respscope::plot::Roots found = respscope::plot::filter_roots(*filter);
    if (!found.known) {
        *error = found.note.empty()
                     ? "no sections, zeros and poles or coefficients in the filter description"
                     : found.note;
        return false;
    }
    roots->form = filter->has_sections ? "sos" : filter->has_zpk ? "zpk" : "coefficients";
    roots->zeros = found.zeros;
    roots->poles = found.poles;
    return true;
}

} // namespace vantro_cli
