// The Boost.Math policy of the filter math core and the design tool: arguments outside a function's domain give
// NaN (or the overflow value) instead of an exception, which must not cross an exported shell;
// doubles are computed as doubles (Boost's default promotes them to long double, whose loops
// stop on long double's epsilon: where long double is carried out in double precision, as
// under valgrind, jacobi_elliptic then recursed without end).
#pragma once

#include <boost/math/policies/policy.hpp>

namespace respscope {

using QuietPolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>,
    boost::math::policies::promote_double<false>>;

} // namespace respscope
