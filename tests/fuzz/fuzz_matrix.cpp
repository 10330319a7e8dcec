// Fuzz target: the matrix library on random shapes. Each input builds a pool of three records
// (well formed with random shapes and values, or malformed: count not columns x rows, null
// data, negative or unrepresentable shapes) and applies a run of random operations with any
// aliasing the header allows. Checked after every call: statuses are 0 or -1 exactly as the
// shapes imply, a refused call leaves every record as it was, a successful one gives the
// documented shape and, for the exact operations, the documented elements; malformed records
// are never changed; at the end no host block is live.
#include <cmath>
#include <cstdint>
#include <vector>

#include "byte_source.h"
#include "fuzz_check.h"
#include "respscope/matrix64.h"
#include "support/bit_compare.h"
#include "vantro/memory.h"

namespace {

// For a malformed record m points at this slot's own bad, and bad may point into buf, so a copied
// slot would still refer to the original. Slots therefore stay in one array and are passed by
// reference.
struct Slot {
    _matrix64 *m = nullptr;  // the record the calls see
    bool owned = false;      // from matrix64_new (else a malformed record of ours)
    _matrix64 bad{};         // storage of a malformed record
    std::vector<double> buf; // its data, if any
};

// The product is taken in 64 bits first. 65536 x 65536 gives 4294967296, which stops the test
// before the 32-bit product below could overflow. The signs need their own test because -2 x -2
// gives a plausible count of 4.
bool well_formed(const _matrix64 *m) {
    return m->columns >= 0 && m->rows >= 0 && int64_t{m->columns} * m->rows <= INT32_MAX &&
           m->count == m->columns * m->rows && (m->count == 0 || m->data);
}

// Holds the header and data pointer as well as the elements, so a moved buffer shows up as a
// change even when its values are equal.
struct Snap {
    int32_t columns, rows, count;
    double *data;
    std::vector<double> values;
};
Snap snap(const Slot &s) {
    Snap r{s.m->columns, s.m->rows, s.m->count, s.m->data, {}};
    // Elements of a malformed record come from buf, never through m, whose count and data cannot
    // be relied on.
    if (s.owned && s.m->data)
        r.values.assign(s.m->data, s.m->data + s.m->count);
    else if (!s.owned)
        r.values = s.buf;
    return r;
}
using respscope::test::same_bits;
// The header is compared first. Once count and data agree with the snapshot, the element loop
// stays inside the live buffer.
bool unchanged(const Slot &s, const Snap &r) {
    if (s.m->columns != r.columns || s.m->rows != r.rows || s.m->count != r.count ||
        s.m->data != r.data)
        return false;
    const double *now = s.owned ? s.m->data : s.buf.data();
    // A plain == would report an untouched NaN as changed.
    for (size_t i = 0; i < r.values.size(); ++i)
        if (!same_bits(now[i], r.values[i]))
            return false;
    return true;
}
// Equal, or both NaN (NaN payloads may differ).
bool same_value(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

int32_t small_dim(fuzz::ByteSource &in) {
    return static_cast<int32_t>(in.range(0, 7));
}
// A shape for resize: mostly small; sometimes a negative dimension, a shape whose count does
// not fit 32 bits, or a long empty one (count 0). Never a representable shape too large to
// allocate, multiply or invert quickly.
void any_shape(fuzz::ByteSource &in, int32_t &c, int32_t &r) {
    // Both dimensions are drawn first, and the cases then replace only what they need, so a
    // negative column count can meet any row count from 0 to 7, zero included.
    c = small_dim(in);
    r = small_dim(in);
    switch (in.range(0, 11)) {
    case 0:
        c = static_cast<int32_t>(in.range(INT32_MIN, -1));
        break;
    case 1:
        r = static_cast<int32_t>(in.range(INT32_MIN, -1));
        break;
    case 2:
        // 46341 is the smallest order whose square passes INT32_MAX: 46340 squared is 2147395600
        // and fits, 46341 squared is 2147488281 and does not.
        c = static_cast<int32_t>(in.range(46341, INT32_MAX));
        r = static_cast<int32_t>(in.range(46341, INT32_MAX));
        break;
    case 3:
        // Transposed, such a record has 40 rows and no columns. Multiplied by one of 40 columns
        // and no rows it gives 40 x 40 elements, all empty sums.
        c = static_cast<int32_t>(in.range(0, 40)); // products of two stay small
        r = 0;
        break;
    default:
        break;
    }
}
// An order for identity: mostly small, sometimes negative or too large to represent.
int32_t any_order(fuzz::ByteSource &in) {
    switch (in.range(0, 9)) {
    case 0:
        return static_cast<int32_t>(in.range(INT32_MIN, -1));
    case 1:
        return static_cast<int32_t>(in.range(46341, INT32_MAX));
    default:
        return small_dim(in);
    }
}

// Writes count elements through data, so it may only be given a well-formed record; with count 0
// the null data is not touched.
void fill(fuzz::ByteSource &in, _matrix64 *m) {
    for (int32_t i = 0; i < m->count; ++i)
        m->data[i] = in.chance(16) ? in.number() : in.moderate(3.0);
}

void make(fuzz::ByteSource &in, Slot &s) {
    if (!in.chance(28)) {
        s.owned = true;
        s.m = matrix64_new();
        FUZZ_CHECK(s.m && s.m->count == 0 && !s.m->data && s.m->columns == 0 && s.m->rows == 0,
                   "matrix64_new: not a fresh record");
        const int32_t c = small_dim(in), r = small_dim(in);
        matrix64_resize(s.m, c, r);
        FUZZ_CHECK(s.m->columns == c && s.m->rows == r && well_formed(s.m), "resize %d x %d", c, r);
        fill(in, s.m);
        return;
    }
    s.owned = false;
    s.m = &s.bad;
    // buf must get its four elements before bad takes their address and must not be resized
    // afterwards, or bad.data would dangle.
    s.buf.assign(4, 1.5);
    switch (in.range(0, 3)) {
    case 0:
        s.bad = {2, 2, 3, s.buf.data()};
        break; // count is not columns x rows
    case 1:
        // Shape and count agree here, so only the null pointer gives the record away.
        s.bad = {2, 1, 2, nullptr};
        break; // no data behind a count
    case 2:
        // The product of the two dimensions is 4, equal to count, and four elements really exist,
        // so only a test of the signs can refuse it.
        s.bad = {-2, -2, 4, s.buf.data()};
        break; // negative shape
    default:
        // 65536 x 65536 is 2 to the 32nd, which wraps to 0 in 32 bits and would then match this
        // count.
        s.bad = {65536, 65536, 0, s.buf.data()};
        break; // unrepresentable shape
    }
}

void expect_shape(const _matrix64 *m, int32_t c, int32_t r, const char *what) {
    FUZZ_CHECK(m->columns == c && m->rows == r && well_formed(m), "%s: shape %d x %d, %d x %d due",
               what, m->columns, m->rows, c, r);
}

// Snapshots are indexed row by row: with 3 columns, row 1 and column 2 is element 5. There is no
// bounds check, so callers must stay inside the snapshot's shape.
double at(const Snap &s, int32_t row, int32_t col) {
    return s.values[size_t(row) * s.columns + col];
}

} // namespace

// Works as a model check: each step snapshots the records it picked, makes one call, and works out
// the due status, shape and elements from the snapshots alone. The run ends after ten steps or
// when the input is used up.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::ByteSource in(data, size);
    const long blocks_before = sysmem_live_blocks();
    Slot slots[3];
    for (Slot &s : slots)
        make(in, s);
    for (int step = 0; step < 10 && !in.empty(); ++step) {
        // The three picks are independent, so destination and sources may be the same slot; this
        // is where the aliasing comes from.
        Slot &o = slots[in.range(0, 2)];
        const Slot &a = slots[in.range(0, 2)];
        const Slot &b = slots[in.range(0, 2)];
        // Expected results must come from these copies, since a call whose destination is also a
        // source overwrites its operands. Well-formedness is likewise judged before the call.
        Snap so = snap(o), sa = snap(a), sb = snap(b);
        const bool ok_a = well_formed(a.m), ok_b = well_formed(b.m), ok_o = well_formed(o.m);
        const bool usable = ok_a && ok_b && ok_o; // a malformed record in any place: refused
        const int64_t op = in.range(0, 14);
        int64_t status = 0, due = 0;
        // Stays false for the calls without a status, so the status checks after the switch skip
        // them.
        bool has_status = false;
        switch (op) {
        case 0: { // resize
            int32_t c, r;
            any_shape(in, c, r);
            matrix64_resize(o.m, c, r);
            if (ok_o && c >= 0 && r >= 0 && int64_t{c} * r <= INT32_MAX)
                expect_shape(o.m, c, r, "resize");
            else
                FUZZ_CHECK(unchanged(o, so), "resize to %d x %d changed the record", c, r);
            // The snapshot includes the data pointer, so resizing to the present shape must keep
            // the buffer as well as the values.
            if (ok_o && c == so.columns && r == so.rows)
                FUZZ_CHECK(unchanged(o, so), "resize to the same shape changed the record");
            // Malformed records are left out: one of them has a count of 2 and null data, which
            // fill would write through. This must follow the checks above, as it replaces the
            // elements they compare.
            if (o.owned)
                fill(in, o.m);
            break;
        }
        case 1: // copy
            matrix64_copy(o.m, a.m);
            if (ok_o && ok_a) {
                expect_shape(o.m, sa.columns, sa.rows, "copy");
                for (int32_t i = 0; i < sa.count; ++i)
                    FUZZ_CHECK(same_bits(o.m->data[i], sa.values[i]), "copy element %d", i);
            } else {
                FUZZ_CHECK(unchanged(o, so),
                           "copy with a malformed record changed the destination");
            }
            break;
        case 2: // clear
            matrix64_clear(o.m);
            if (ok_o)
                for (int32_t i = 0; i < o.m->count; ++i)
                    FUZZ_CHECK(o.m->data[i] == 0.0, "clear");
            FUZZ_CHECK(o.m->columns == so.columns && o.m->rows == so.rows,
                       "clear changed the shape");
            if (!ok_o)
                FUZZ_CHECK(unchanged(o, so), "clear of a malformed record");
            break;
        case 3: { // get
            // The range reaches past both ends of the small shapes, so negative indices and an
            // index just beyond a dimension of 7 are tried too.
            const int32_t c = static_cast<int32_t>(in.range(-2, 8)),
                          r = static_cast<int32_t>(in.range(-2, 8));
            const double v = matrix64_get(a.m, c, r);
            if (ok_a && c >= 0 && r >= 0 && c < sa.columns && r < sa.rows)
                FUZZ_CHECK(same_bits(v, at(sa, r, c)), "get (%d, %d)", c, r);
            else
                FUZZ_CHECK(std::isnan(v), "get outside the shape gave %g", v);
            break;
        }
        case 4: { // set
            const int32_t c = static_cast<int32_t>(in.range(-2, 8)),
                          r = static_cast<int32_t>(in.range(-2, 8));
            const double v = in.number();
            matrix64_set(o.m, c, r, v);
            if (ok_o && c >= 0 && r >= 0 && c < so.columns && r < so.rows) {
                FUZZ_CHECK(same_bits(o.m->data[size_t(r) * so.columns + c], v), "set (%d, %d)", c,
                           r);
                // The snapshot takes the new value as well, so the comparison below proves that
                // this one element changed and no other. For a refused position it stays as it
                // was, and nothing may have changed.
                so.values[size_t(r) * so.columns + c] = v;
            }
            FUZZ_CHECK(unchanged(o, so), "set (%d, %d) changed other elements", c, r);
            break;
        }
        case 5: { // identity
            const int32_t n = any_order(in);
            matrix64_identity(o.m, n);
            if (ok_o && n >= 0 && int64_t{n} * n <= INT32_MAX) {
                expect_shape(o.m, n, n, "identity");
                // The diagonal lies at multiples of n + 1, for n = 3 at elements 0, 4 and 8.
                // Accepted orders are at most 7 here, so n * n cannot overflow.
                for (int32_t i = 0; i < n * n; ++i)
                    FUZZ_CHECK(o.m->data[i] == (i % (n + 1) == 0 ? 1.0 : 0.0),
                               "identity element %d", i);
            } else {
                FUZZ_CHECK(unchanged(o, so), "identity %d changed the record", n);
            }
            break;
        }
        case 6: // transpose (source first)
            matrix64_transpose(a.m, o.m);
            if (ok_a && ok_o) {
                expect_shape(o.m, sa.rows, sa.columns, "transpose");
                // The result has sa.rows columns, so source (r, c) lands at c * sa.rows + r. With
                // 2 rows and 3 columns, element (0, 2) moves from index 2 to index 4.
                for (int32_t r = 0; r < sa.rows; ++r)
                    for (int32_t c = 0; c < sa.columns; ++c)
                        FUZZ_CHECK(same_bits(o.m->data[size_t(c) * sa.rows + r], at(sa, r, c)),
                                   "transpose element");
            } else {
                FUZZ_CHECK(unchanged(o, so), "transpose with a malformed record");
            }
            break;
        case 7: { // scale
            const double f = in.number();
            matrix64_scale(o.m, a.m, f);
            if (ok_a && ok_o) {
                expect_shape(o.m, sa.columns, sa.rows, "scale");
                for (int32_t i = 0; i < sa.count; ++i)
                    FUZZ_CHECK(same_value(o.m->data[i], sa.values[i] * f), "scale element %d", i);
            } else {
                FUZZ_CHECK(unchanged(o, so), "scale with a malformed record");
            }
            break;
        }
        case 8:
        case 9: { // add, subtract
            has_status = true;
            status = op == 8 ? matrix64_add(o.m, a.m, b.m) : matrix64_subtract(o.m, a.m, b.m);
            due = usable && sa.columns == sb.columns && sa.rows == sb.rows ? 0 : -1;
            // Elements are compared only when success was both reported and due. A wrong success
            // is left to the status check after the switch, because the loop would otherwise index
            // snapshots of mismatched shapes.
            if (status == 0 && due == 0) {
                expect_shape(o.m, sa.columns, sa.rows, "add/subtract");
                for (int32_t i = 0; i < sa.count; ++i) {
                    const double want =
                        op == 8 ? sa.values[i] + sb.values[i] : sa.values[i] - sb.values[i];
                    FUZZ_CHECK(same_value(o.m->data[i], want), "add/subtract element %d", i);
                }
            }
            break;
        }
        case 10: { // multiply: rows of a by columns of b, increasing k
            has_status = true;
            // The flag is drawn at random and has no part in what is expected: status and elements
            // must be the same either way.
            status = matrix64_multiply(o.m, a.m, b.m, in.flag());
            due = usable && sa.columns == sb.rows ? 0 : -1;
            if (status == 0 && due == 0) {
                expect_shape(o.m, sb.columns, sa.rows, "multiply");
                for (int32_t r = 0; r < sa.rows; ++r)
                    for (int32_t c = 0; c < sb.columns; ++c) {
                        // Floating-point sums depend on their order, so the terms are added by
                        // increasing k to allow an exact comparison. With an inner dimension of 0
                        // the element due is 0.0.
                        double s = 0.0;
                        for (int32_t k = 0; k < sa.columns; ++k)
                            s += at(sa, r, k) * at(sb, k, c);
                        FUZZ_CHECK(same_value(o.m->data[size_t(r) * sb.columns + c], s),
                                   "multiply element (%d, %d)", r, c);
                    }
            }
            break;
        }
        case 11: { // multiply_correctly: b x a, stored column by column
            has_status = true;
            status = matrix64_multiply_correctly(o.m, a.m, b.m);
            due = usable && sa.rows == sb.columns ? 0 : -1;
            if (status == 0 && due == 0) {
                // The sources are read row by row but the result column by column, so row j of
                // column i is at i * h + j: with h = 3, column 1 and row 2 is element 5.
                const int32_t w = sa.columns, h = sb.rows;
                expect_shape(o.m, w, h, "multiply_correctly");
                for (int32_t i = 0; i < w; ++i)
                    for (int32_t j = 0; j < h; ++j) {
                        double s = 0.0, mag = 0.0;
                        for (int32_t k = 0; k < sa.rows; ++k) {
                            s += at(sb, j, k) * at(sa, k, i);
                            // The tolerance scales with the sum of magnitudes because terms can
                            // cancel: 3 and -3 add up to 0, yet mag is 6 and an error of 6e-13 is
                            // allowed. Where mag is infinite or NaN the element is not compared.
                            mag += std::fabs(at(sb, j, k) * at(sa, k, i));
                        }
                        const double got = o.m->data[size_t(i) * h + j];
                        if (std::isfinite(mag))
                            FUZZ_CHECK(std::fabs(got - s) <= 1e-13 * mag,
                                       "multiply_correctly (%d, %d)", i, j);
                    }
            }
            break;
        }
        case 12: // inverse
            has_status = true;
            status = matrix64_inverse(o.m, a.m);
            // b takes no part, so a malformed b must not cause a refusal and usable would be the
            // wrong test. The due status depends on the shape alone: a singular square matrix must
            // also return 0.
            due = ok_a && ok_o && sa.columns == sa.rows ? 0 : -1;
            if (status == 0 && due == 0)
                expect_shape(o.m, sa.columns, sa.rows, "inverse");
            break;
        case 13: // divide_left: a^-1 b
            has_status = true;
            status = matrix64_divide_left(o.m, a.m, b.m, in.flag());
            // a must be square and match b's rows; the quotient then has b's shape. Only status
            // and shape are checked for the divisions, not the elements.
            due = usable && sa.columns == sa.rows && sa.rows == sb.rows ? 0 : -1;
            if (status == 0 && due == 0)
                expect_shape(o.m, sb.columns, sb.rows, "divide_left");
            break;
        default: // divide_right: a b^-1
            has_status = true;
            status = matrix64_divide_right(o.m, a.m, b.m);
            // Here b is the square divisor and must match a's columns, so the result keeps a's
            // shape.
            due = usable && sb.columns == sb.rows && sb.columns == sa.columns ? 0 : -1;
            if (status == 0 && due == 0)
                expect_shape(o.m, sa.columns, sa.rows, "divide_right");
            break;
        }
        if (has_status) {
            FUZZ_CHECK(status == 0 || status == -1, "operation %d: status %lld", int(op),
                       (long long)status);
            FUZZ_CHECK(status == due, "operation %d: status %lld, %lld due", int(op),
                       (long long)status, (long long)due);
            // Unchanged includes the data pointer, so a refused call may not even have reallocated
            // its destination.
            if (status == -1)
                FUZZ_CHECK(unchanged(o, so), "operation %d refused but changed the destination",
                           int(op));
        }
        // Sources are only read (unless they are the destination); malformed records never change.
        if (&a != &o)
            FUZZ_CHECK(unchanged(a, sa), "operation %d changed its first source", int(op));
        if (&b != &o)
            FUZZ_CHECK(unchanged(b, sb), "operation %d changed its second source", int(op));
        // Covers all three slots, so a well-formed record that took no part in the call is tested
        // too.
        for (const Slot &s : slots)
            FUZZ_CHECK(!s.owned || well_formed(s.m), "operation %d left a record malformed",
                       int(op));
    }
    // Only records from matrix64_new are freed; a malformed one lives inside its slot. The block
    // count below is due only after this loop.
    for (Slot &s : slots)
        if (s.owned)
            matrix64_free(s.m);
    FUZZ_CHECK(sysmem_live_blocks() == blocks_before, "%ld host blocks live after the input",
               sysmem_live_blocks() - blocks_before);
    return 0;
}
