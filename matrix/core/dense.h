// The typed core of the matrix library: strided views of row-major doubles and the kernels
// the exported calls are built on. Nothing here touches the host allocator.
#pragma once
#include <stdint.h>
#include <cstddef>
#include <vector>

namespace respscope::matrix {

// Element (r, c) of a read-only operand is data[r * row_step + c * column_step].
struct ConstView {
    const double *data;
    int64_t rows;
    int64_t columns;
    int64_t row_step;
    int64_t column_step;
    double operator()(int64_t r, int64_t c) const { return data[r * row_step + c * column_step]; }
};

// A contiguous row-major destination: element (r, c) is data[r * columns + c].
struct View {
    double *data;
    int64_t rows;
    int64_t columns;
    double &operator()(int64_t r, int64_t c) const { return data[r * columns + c]; }
};

// A row-major matrix that owns its elements (standard allocator), for working values.
struct Dense {
    int64_t rows = 0;
    int64_t columns = 0;
    std::vector<double> data;
    Dense() = default;
    Dense(int64_t r, int64_t c) : rows(r), columns(c), data(static_cast<std::size_t>(r * c), 0.0) {}
    double &operator()(int64_t r, int64_t c) {
        return data[static_cast<std::size_t>(r * columns + c)];
    }
    double operator()(int64_t r, int64_t c) const {
        return data[static_cast<std::size_t>(r * columns + c)];
    }
    View out() { return View{data.data(), rows, columns}; }
    ConstView view() const { return ConstView{data.data(), rows, columns, columns, 1}; }
};

// A contiguous row-major block read as a view.
inline ConstView row_major(const double *data, int64_t rows, int64_t columns) {
    return ConstView{data, rows, columns, columns, 1};
}

// z <- x y (x: z.rows x inner, y: inner x z.columns). Every element sums its products in
// increasing k starting from 0.0: the summation order of every product in the library. z
// must not share storage with x or y. Any strides are accepted; unit column or row steps of
// y take the vectorised kernels.
void multiply(View z, ConstView x, ConstView y);
Dense multiply(ConstView x, ConstView y);

// inverse <- x^-1 for a square x, by LU with partial pivoting (Eigen). False (inverse left
// as it was) when the working memory cannot be had. A singular x is not detected.
bool invert(ConstView x, Dense &inverse);

// out <- in x factor; out <- a + b; out <- a - b: count elements in storage order, so out may
// be any of the inputs.
void scale(double *out, const double *in, int64_t count, double factor);
void add(double *out, const double *a, const double *b, int64_t count);
void subtract(double *out, const double *a, const double *b, int64_t count);

// dst (columns x rows of src) <- the transpose of src; dst must not share storage with src.
void transpose(View dst, ConstView src);
// The same block transposed in place: a square block across its diagonal.
void transpose_square(double *data, int64_t n);

} // namespace respscope::matrix
