// The module's export table holds exactly the entry, the data and the library functions that
// other callers use by name, and nothing else (no object internals, no template instances).
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "support/command.h"

namespace {

const std::set<std::string> kExpected = {
    "ext_main", "fht_version",
    // zeros-poles-gain record and orderings
    "zpk_new", "zpk_new_init", "zpk_free", "t_zpk::~t_zpk", "complex64_cmp",
    "complex64_cmp_reverse", "filtermath_product",
    // polynomials, prototypes, state space, transforms, bilinear, transmission zeros
    "filtermath_poly", "filtermath_zpk2tf", "filtermath_besselap", "filtermath_besselap_norm",
    "filtermath_buttap", "filtermath_ellipap", "filtermath_cheby1ap", "filtermath_cheby2ap",
    "statespace_new", "statespace_free", "filtermath_zpk2ss", "filtermath_lp2lp",
    "filtermath_lp2hp", "filtermath_lp2bp", "filtermath_lp2bs", "filtermath_bilinear",
    "filtermath_ss_tzero", "filtermath_ss_tzreduce", "filtermath_ss_housh", "filtermath_ss2coefs",
    "filtermath_ss2zpk", "filtermath_ss2zpk_butterworth", "filtermath_buttnum",
    "filtermath_cheby1num", "filtermath_cheby2num", "filtermath_zpk2sos", "complex64pair_cmp",
    // matrices
    "matrix64_new", "matrix64_free", "matrix64_resize", "matrix64_copy", "matrix64_clear",
    "matrix64_get", "matrix64_set", "matrix64_identity", "matrix64_transpose", "matrix64_scale",
    "matrix64_add", "matrix64_subtract", "matrix64_multiply", "matrix64_multiply_correctly",
    "matrix64_inverse", "matrix64_divide_left", "matrix64_divide_right",
    // transforms, windows, complex helpers
    "fht", "fft", "ifft", "realfft", "realifft", "fht64", "fft64", "ifft64", "realfft64",
    "realifft64", "window_square", "window_triangle", "window_hanning", "window_hamming",
    "window_ghamming", "window_blackman", "window_sqrtmult", "window_sqrt", "window_adjsqrt",
    "window_getscale", "window_getsqrtscale", "window_scale", "window_getsum", "realToComplex",
    "complexToReal", "complexAdd", "complexMultiply", "complexDivide"};

// Defined dynamic symbols of the module, demangled, each cut to its name (no parameter list).
std::multiset<std::string> exported_names(std::string *raw) {
    const std::string command =
        std::string(RESPSCOPE_NM) + " -D --defined-only -C '" + RESPSCOPE_MODULE_PATH + "'";
    std::multiset<std::string> names;
    const respscope::test::CommandResult result = respscope::test::run_command(command);
    raw->append(result.out);
    std::istringstream lines(result.out);
    for (std::string text; std::getline(lines, text);) {
        while (!text.empty() && text.back() == '\r')
            text.pop_back();
        // "<address> <type> <name>"; the name may contain spaces (parameter lists).
        std::istringstream in(text);
        std::string address, type;
        in >> address >> type;
        std::string name;
        std::getline(in >> std::ws, name);
        const size_t paren = name.find('(');
        if (paren != std::string::npos)
            name.erase(paren);
        const size_t at = name.find('@'); // version tags
        if (at != std::string::npos)
            name.erase(at);
        if (!name.empty())
            names.insert(name);
    }
    EXPECT_EQ(result.status, 0) << command << "\n" << result.err;
    return names;
}

TEST(ModuleExports, ExactlyTheNamedInterfaces) {
    std::string raw;
    const std::multiset<std::string> found = exported_names(&raw);
    ASSERT_FALSE(found.empty()) << "no dynamic symbols read";
    const std::set<std::string> distinct(found.begin(), found.end());
    for (const std::string &name : kExpected)
        EXPECT_EQ(distinct.count(name), 1u) << "not exported: " << name;
    for (const std::string &name : distinct)
        EXPECT_EQ(kExpected.count(name), 1u) << "exported but not an interface: " << name;
    // ext_main keeps C linkage: its symbol is the plain name.
    EXPECT_NE(raw.find(" T ext_main\n"), std::string::npos) << raw;
}

} // namespace
