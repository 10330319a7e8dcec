// Writers of the lists vantro prints.
#include "output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "respscope/views.h"

namespace vantro_cli {

namespace {

// The shortest form of a finite v, appended to s.
void append_shortest(std::string *s, double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s->append(buf, r.ptr);
}

} // namespace

std::string format_number(double v) {
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    std::string s;
    append_shortest(&s, v);
    return s;
}

namespace {

// A JSON string literal; invalid UTF-8 in a symbol is replaced rather than refused.
std::string json_string(const std::string &s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// An atom as JSON, appended to s: a finite number as format_number writes it (written in
// place, as a run's lists hold many thousands), a non-finite one as a string.
void append_json_atom(std::string *s, const t_atom &a) {
    switch (a.type) {
    case VT_FLOAT: {
        const double v = a.value.f;
        if (!std::isfinite(v)) {
            *s += "\"" + format_number(v) + "\"";
            return;
        }
        append_shortest(s, v);
        return;
    }
    case VT_LONG:
        *s += std::to_string(a.value.l);
        return;
    case VT_SYM:
        *s += json_string(atom_getsym(&a)->name);
        return;
    default:
        *s += "null";
    }
}

// A CSV field: quoted when it holds a separator, a quote or a line break.
std::string csv_field(const std::string &s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos)
        return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"')
            q += '"';
        q += c;
    }
    return q + "\"";
}

std::string csv_atom(const t_atom &a) {
    switch (a.type) {
    case VT_FLOAT:
        return format_number(a.value.f);
    case VT_LONG:
        return std::to_string(a.value.l);
    case VT_SYM:
        return csv_field(atom_getsym(&a)->name);
    default:
        return "";
    }
}

} // namespace

std::string JsonlWriter::line(long outlet, const std::string &view, long argc, const t_atom *argv) {
    std::string s = "{\"outlet\":" + std::to_string(outlet) + ",\"view\":" + json_string(view) +
                    ",\"values\":[";
    constexpr size_t kNumberBytes = 24; // a shortest double and its comma
    s.reserve(s.size() + kNumberBytes * static_cast<size_t>(std::max(argc, 0L)) + 2);
    for (long k = 0; k < argc; ++k) {
        if (k)
            s += ',';
        append_json_atom(&s, argv[k]);
    }
    s += "]}";
    return s;
}

void JsonlWriter::on_list(long outlet, const std::string &view, long argc, const t_atom *argv) {
    const std::string s = line(outlet, view, argc, argv);
    std::fwrite(s.data(), 1, s.size(), out_);
    std::fputc('\n', out_);
}

std::string CsvWriter::line(long outlet, long argc, const t_atom *argv) {
    std::string s = std::to_string(outlet);
    for (long k = 0; k < argc; ++k)
        s += "," + csv_atom(argv[k]);
    return s;
}

void CsvWriter::on_list(long outlet, const std::string &, long argc, const t_atom *argv) {
    const std::string s = line(outlet, argc, argv);
    std::fwrite(s.data(), 1, s.size(), out_);
    std::fputc('\n', out_);
}

namespace {

// The table adds the level in dB beside a magnitude.
bool has_decibels(long outlet) {
    const respscope::ViewInfo *view = respscope::view_at(outlet);
    return view && view->quantity == respscope::ViewQuantity::magnitude;
}

std::string decibel_atom(const t_atom &a) {
    if (a.type != VT_FLOAT && a.type != VT_LONG)
        return "";
    return format_number(20.0 * std::log10(atom_getfloat(&a)));
}

} // namespace

void TableWriter::on_list(long outlet, const std::string &view, long argc, const t_atom *argv) {
    Column &c = columns_[outlet];
    c.view = view;
    c.values.assign(argv, argv + (argc > 0 ? argc : 0));
}

std::string TableWriter::take_block() {
    if (columns_.empty())
        return "";
    size_t rows = 0;
    std::string s = "index,";
    s += fs_ > 0 ? "frequency (Hz)" : "frequency (x pi rad/sample)";
    for (const auto &[outlet, column] : columns_) {
        rows = std::max(rows, column.values.size());
        s += "," + csv_field(column.view);
        if (has_decibels(outlet))
            s += "," + csv_field(column.view + " (dB)");
    }
    s += '\n';
    const double n = static_cast<double>(rows);
    for (size_t i = 0; i < rows; ++i) {
        const double index = static_cast<double>(i);
        s += std::to_string(i) + "," + format_number(fs_ > 0 ? index * fs_ / (2.0 * n) : index / n);
        for (const auto &[outlet, column] : columns_) {
            const bool here = i < column.values.size();
            s += "," + (here ? csv_atom(column.values[i]) : std::string());
            if (has_decibels(outlet))
                s += "," + (here ? decibel_atom(column.values[i]) : std::string());
        }
        s += '\n';
    }
    columns_.clear();
    return s;
}

void TableWriter::end_message() {
    const std::string block = take_block();
    if (block.empty())
        return;
    if (wrote_block_)
        std::fputc('\n', out_);
    std::fwrite(block.data(), 1, block.size(), out_);
    wrote_block_ = true;
}

} // namespace vantro_cli
