// Second-order sections of a digital zeros-poles-gain filter; the rules are those of
// filtermath_zpk2sos (respscope/sos.h).
#pragma once
#include <vector>

#include "types.h"

namespace respscope::filtermath {

// 5 doubles per section (b0 b1 b2 a1 a2), ceil(P/2) sections for P poles.
std::vector<double> second_order_sections(const complex64_list &zeros, const complex64_list &poles,
                                          double gain, Response response, Band band);

} // namespace respscope::filtermath
