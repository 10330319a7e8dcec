// Shell of the second-order sections (core/sos.cpp): null checks, the two symbols, and the host
// block handed out.
#include "respscope/sos.h"

#include "sos.h"
#include "symbols.h"
#include "vantro/memory.h"

using namespace respscope::filtermath;

void filtermath_zpk2sos(const t_zpk *zpk, t_symbol *response, t_symbol *topology, double **sos,
                        int64_t *count) {
    if (zpk == nullptr || sos == nullptr || count == nullptr)
        return;
    const std::vector<double> sections = second_order_sections(
        zpk->zeros, zpk->poles, zpk->gain, response_of(response), band_of(topology));
    double *out =
        static_cast<double *>(sysmem_newptr(static_cast<long>(sections.size() * sizeof(double))));
    *sos = out;
    *count = static_cast<int64_t>(sections.size());
    for (size_t k = 0; out != nullptr && k < sections.size(); ++k)
        out[k] = sections[k];
}
