// Matrix products over strided views: both kernels compute the same sums in the same order and
// differ only in the order in which they visit the elements.
#include "dense.h"

namespace respscope::matrix {

namespace {

// For y with contiguous rows: row i accumulates x(i, k) times row k of y for increasing k,
// the inner loop running over contiguous doubles of y and z. z never shares storage with an
// operand, which the restrict qualifiers tell the compiler so that it vectorises the inner
// loop without overlap checks.
void product_by_rows(View z, ConstView x, ConstView y, int64_t inner) {
    for (int64_t i = 0; i < z.rows; ++i) {
        double *zi = z.data + i * z.columns;
        for (int64_t j = 0; j < z.columns; ++j)
            zi[j] = 0.0;
        for (int64_t k = 0; k < inner; ++k) {
            const double xik = x(i, k);
            const double *__restrict yk = y.data + k * y.row_step;
            double *__restrict zr = zi;
            for (int64_t j = 0; j < z.columns; ++j)
                zr[j] += xik * yk[j];
        }
    }
}

// For y with contiguous columns (row_step 1): dot products along y's columns, four
// elements of a row of z at a time so that four independent sums are in flight.
void product_by_dots(View z, ConstView x, ConstView y, int64_t inner) {
    constexpr int64_t kLanes = 4;
    for (int64_t i = 0; i < z.rows; ++i) {
        const double *xi = x.data + i * x.row_step;
        double *zi = z.data + i * z.columns;
        int64_t j = 0;
        for (; j + kLanes <= z.columns; j += kLanes) {
            const double *yj = y.data + j * y.column_step;
            double sum[kLanes] = {0.0, 0.0, 0.0, 0.0};
            for (int64_t k = 0; k < inner; ++k) {
                const double xik = xi[k * x.column_step];
                for (int64_t t = 0; t < kLanes; ++t)
                    sum[t] += xik * yj[t * y.column_step + k];
            }
            for (int64_t t = 0; t < kLanes; ++t)
                zi[j + t] = sum[t];
        }
        for (; j < z.columns; ++j) {
            const double *yj = y.data + j * y.column_step;
            double sum = 0.0;
            for (int64_t k = 0; k < inner; ++k)
                sum += xi[k * x.column_step] * yj[k];
            zi[j] = sum;
        }
    }
}

// Any other strides: the same sums, element by element.
void product_by_elements(View z, ConstView x, ConstView y, int64_t inner) {
    for (int64_t i = 0; i < z.rows; ++i) {
        for (int64_t j = 0; j < z.columns; ++j) {
            double sum = 0.0;
            for (int64_t k = 0; k < inner; ++k)
                sum += x(i, k) * y(k, j);
            z(i, j) = sum;
        }
    }
}

} // namespace

void multiply(View z, ConstView x, ConstView y) {
    const int64_t inner = x.columns;
    if (y.column_step == 1)
        product_by_rows(z, x, y, inner);
    else if (y.row_step == 1)
        product_by_dots(z, x, y, inner);
    else
        product_by_elements(z, x, y, inner);
}

Dense multiply(ConstView x, ConstView y) {
    Dense z(x.rows, y.columns);
    multiply(z.out(), x, y);
    return z;
}

void transpose(View dst, ConstView src) {
    for (int64_t i = 0; i < src.columns; ++i)
        for (int64_t j = 0; j < src.rows; ++j)
            dst(i, j) = src(j, i);
}

void transpose_square(double *data, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i + 1; j < n; ++j) {
            const double t = data[i * n + j];
            data[i * n + j] = data[j * n + i];
            data[j * n + i] = t;
        }
}

} // namespace respscope::matrix
