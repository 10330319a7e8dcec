// Least orders from scipy.signal 1.10.1 (buttord, cheb1ord, cheb2ord, ellipord), printed by
// order_reference.py for design_test.cpp. Do not edit.
#pragma once
#include <vector>

namespace respscope::test::scipy_orders {

struct OrderCase {
    const char *family;
    std::vector<double> pass, stop;
    double gpass, gstop;
    int order;
};

inline const std::vector<OrderCase> &cases() {
    static const std::vector<OrderCase> table = {
        {"butterworth", {0.2}, {0.3}, 1.0, 40.0, 12},
        {"butterworth", {0.1}, {0.12}, 0.5, 60.0, 43},
        {"butterworth", {0.3}, {0.2}, 0.5, 60.0, 18},
        {"butterworth", {0.85}, {0.8}, 3.0, 30.0, 12},
        {"butterworth", {0.2, 0.5}, {0.1, 0.6}, 1.0, 40.0, 11},
        {"butterworth", {0.05, 0.3}, {0.02, 0.5}, 3.0, 30.0, 5},
        {"butterworth", {0.1, 0.6}, {0.2, 0.5}, 1.0, 40.0, 11},
        {"butterworth", {0.1, 0.6}, {0.3, 0.35}, 0.1, 80.0, 5},
        {"butterworth", {0.2, 0.4}, {0.25, 0.27}, 0.5, 50.0, 4},
        {"chebyshev-1", {0.2}, {0.3}, 1.0, 40.0, 6},
        {"chebyshev-1", {0.1}, {0.12}, 0.5, 60.0, 14},
        {"chebyshev-1", {0.3}, {0.2}, 0.5, 60.0, 9},
        {"chebyshev-1", {0.85}, {0.8}, 3.0, 30.0, 6},
        {"chebyshev-1", {0.2, 0.5}, {0.1, 0.6}, 1.0, 40.0, 6},
        {"chebyshev-1", {0.05, 0.3}, {0.02, 0.5}, 3.0, 30.0, 3},
        {"chebyshev-1", {0.1, 0.6}, {0.2, 0.5}, 1.0, 40.0, 6},
        {"chebyshev-1", {0.1, 0.6}, {0.3, 0.35}, 0.1, 80.0, 4},
        {"chebyshev-1", {0.2, 0.4}, {0.25, 0.27}, 0.5, 50.0, 3},
        {"chebyshev-2", {0.2}, {0.3}, 1.0, 40.0, 6},
        {"chebyshev-2", {0.1}, {0.12}, 0.5, 60.0, 14},
        {"chebyshev-2", {0.3}, {0.2}, 0.5, 60.0, 9},
        {"chebyshev-2", {0.85}, {0.8}, 3.0, 30.0, 6},
        {"chebyshev-2", {0.2, 0.5}, {0.1, 0.6}, 1.0, 40.0, 6},
        {"chebyshev-2", {0.05, 0.3}, {0.02, 0.5}, 3.0, 30.0, 3},
        {"chebyshev-2", {0.1, 0.6}, {0.2, 0.5}, 1.0, 40.0, 6},
        {"chebyshev-2", {0.1, 0.6}, {0.3, 0.35}, 0.1, 80.0, 4},
        {"chebyshev-2", {0.2, 0.4}, {0.25, 0.27}, 0.5, 50.0, 3},
        {"elliptic", {0.2}, {0.3}, 1.0, 40.0, 4},
        {"elliptic", {0.1}, {0.12}, 0.5, 60.0, 8},
        {"elliptic", {0.3}, {0.2}, 0.5, 60.0, 6},
        {"elliptic", {0.85}, {0.8}, 3.0, 30.0, 4},
        {"elliptic", {0.2, 0.5}, {0.1, 0.6}, 1.0, 40.0, 4},
        {"elliptic", {0.05, 0.3}, {0.02, 0.5}, 3.0, 30.0, 3},
        {"elliptic", {0.1, 0.6}, {0.2, 0.5}, 1.0, 40.0, 4},
        {"elliptic", {0.1, 0.6}, {0.3, 0.35}, 0.1, 80.0, 4},
        {"elliptic", {0.2, 0.4}, {0.25, 0.27}, 0.5, 50.0, 3},
    };
    return table;
}

} // namespace respscope::test::scipy_orders
