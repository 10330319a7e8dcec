// Realisation of a zeros-poles-gain filter as a series connection of first- and second-order
// state-space sections; the rules are those of filtermath_zpk2ss (respscope/statespace.h).
#pragma once
#include "types.h"

namespace respscope::filtermath {

StateSpace realise(const complex64_list &zeros, const complex64_list &poles, double gain);

} // namespace respscope::filtermath
