// What vantro prints: the lists that leave the object's outlets, as JSON lines or CSV rows.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "vantro/atom.h"

namespace vantro_cli {

// A double in the shortest form that reads back to the same value ("0.1", "1e-05", "-0");
// non-finite values as "inf", "-inf", "nan".
std::string format_number(double v);

// Receives every list in the order the lists leave the object. Writers print at once;
// collectors (a plot, say) keep the lists and do their work in finish().
class ListSink {
public:
    virtual ~ListSink() = default;
    virtual void on_list(long outlet, const std::string &view, long argc, const t_atom *argv) = 0;
    // Called once after the last message; false (with a one-line reason) on failure.
    virtual bool finish(std::string *error) {
        (void)error;
        return true;
    }
};

// {"outlet":5,"view":"step response","values":[1,1.5,1.75]} per list.
class JsonlWriter : public ListSink {
public:
    explicit JsonlWriter(std::FILE *out) : out_(out) {}
    void on_list(long outlet, const std::string &view, long argc, const t_atom *argv) override;
    // The line for one list, without the newline.
    static std::string line(long outlet, const std::string &view, long argc, const t_atom *argv);

private:
    std::FILE *out_;
};

// outlet,value,value,... per list.
class CsvWriter : public ListSink {
public:
    explicit CsvWriter(std::FILE *out) : out_(out) {}
    void on_list(long outlet, const std::string &view, long argc, const t_atom *argv) override;
    static std::string line(long outlet, long argc, const t_atom *argv);

private:
    std::FILE *out_;
};

} // namespace vantro_cli
