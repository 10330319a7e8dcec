// Mathematical constants shared by the libraries, the object, the tools and the tests.
#pragma once

namespace respscope {

// Doubles nearest to the named values.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
// The machine epsilon of double, 2^-52.
constexpr double kEpsilon = 2.220446049250313e-16;

} // namespace respscope
