// Test helpers for the matrix library: an owning record handle, element dumps, random fills,
// naive reference products and a fixture that fails a test leaving host blocks behind.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "respscope/matrix64.h"
#include "vantro/memory.h"

namespace matrix_test {

// Owns one record from matrix64_new for the length of a test.
class Mat {
public:
    Mat() : m_(matrix64_new()) {}
    // columns x rows holding `values` in storage order (row-major).
    Mat(int32_t columns, int32_t rows, std::initializer_list<double> values) : Mat() {
        matrix64_resize(m_, columns, rows);
        int64_t k = 0;
        for (double v : values)
            m_->data[k++] = v;
    }
    ~Mat() { matrix64_free(m_); }
    Mat(const Mat &) = delete;
    Mat &operator=(const Mat &) = delete;

    _matrix64 *get() const { return m_; }
    _matrix64 *operator->() const { return m_; }
    operator _matrix64 *() const { return m_; }

private:
    _matrix64 *m_;
};

inline std::vector<double> elements(const _matrix64 *m) {
    return std::vector<double>(m->data, m->data + m->count);
}

// Shape columns x rows with entries uniform in [-1, 1).
inline void fill_random(_matrix64 *m, int32_t columns, int32_t rows, std::mt19937_64 &rng) {
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    matrix64_resize(m, columns, rows);
    for (int32_t k = 0; k < m->count; ++k)
        m->data[k] = uniform(rng);
}

// Element (row, column) by the row-major rule, written out independently of the library.
inline double at(const _matrix64 *m, int32_t row, int32_t column) {
    return m->data[static_cast<int64_t>(row) * m->columns + column];
}

// The textbook product a x b, row-major, rows of a by columns of b: each element a dot
// product summed from k = 0 upwards.
inline std::vector<double> naive_product(const _matrix64 *a, const _matrix64 *b) {
    std::vector<double> p(static_cast<size_t>(a->rows) * b->columns);
    for (int32_t i = 0; i < a->rows; ++i)
        for (int32_t j = 0; j < b->columns; ++j) {
            double sum = 0.0;
            for (int32_t k = 0; k < a->columns; ++k)
                sum += at(a, i, k) * at(b, k, j);
            p[static_cast<size_t>(i) * b->columns + j] = sum;
        }
    return p;
}

// The snapshot of a record that a failed call must leave exactly as it was.
struct Snapshot {
    int32_t columns, rows, count;
    const double *data;
    std::vector<double> values;

    explicit Snapshot(const _matrix64 *m)
        : columns(m->columns), rows(m->rows), count(m->count), data(m->data),
          values(m->data ? elements(m) : std::vector<double>{}) {}

    void expect_same(const _matrix64 *m) const {
        EXPECT_EQ(m->columns, columns);
        EXPECT_EQ(m->rows, rows);
        EXPECT_EQ(m->count, count);
        EXPECT_EQ(m->data, data);
        if (m->data == data && data != nullptr) {
            EXPECT_EQ(elements(m), values);
        }
    }
};

// Every matrix test ends with as many live host blocks as it started with.
class MatrixTest : public ::testing::Test {
protected:
    void SetUp() override { live_at_start_ = sysmem_live_blocks(); }
    void TearDown() override {
        EXPECT_EQ(sysmem_live_blocks(), live_at_start_) << "host blocks leaked by this test";
    }

private:
    long live_at_start_ = 0;
};

// A call of the shape (destination, a, b) -> status: sums, products, divisions.
using BinaryOp = int64_t (*)(_matrix64 *, const _matrix64 *, const _matrix64 *);

// Operands whose shapes the operation must reject.
struct MismatchCase {
    std::string name;
    BinaryOp op;
    int32_t a_columns, a_rows, b_columns, b_rows;
};

// The rejection leaves every kind of destination (fresh, shaped, either operand) exactly as
// it was, allocates no host block and leaves none behind.
inline void expect_rejected(const MismatchCase &c) {
    _matrix64 *a = matrix64_new(), *b = matrix64_new(), *fresh = matrix64_new();
    _matrix64 *shaped = matrix64_new();
    matrix64_resize(a, c.a_columns, c.a_rows);
    matrix64_resize(b, c.b_columns, c.b_rows);
    matrix64_identity(shaped, 2);
    for (_matrix64 *out : {fresh, shaped, a, b}) {
        const Snapshot before(out);
        const long allocations = sysmem_total_allocations();
        const long live = sysmem_live_blocks();
        EXPECT_EQ(c.op(out, a, b), -1);
        before.expect_same(out);
        EXPECT_EQ(sysmem_total_allocations(), allocations);
        EXPECT_EQ(sysmem_live_blocks(), live);
    }
    for (_matrix64 *m : {a, b, fresh, shaped})
        matrix64_free(m);
}

template <class Param>
class MatrixParamTest : public MatrixTest, public ::testing::WithParamInterface<Param> {};

// Cases print as their name in failure messages (brought in with `using` beside each table).
template <class Case, class = decltype(std::string(std::declval<const Case &>().name))>
std::ostream &operator<<(std::ostream &os, const Case &c) {
    return os << c.name;
}

// Test names from a case's `name` field.
struct CaseName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param> &info) const {
        return info.param.name;
    }
};

} // namespace matrix_test
