// What vantro prints: the lists that leave the object's outlets, as JSON lines, CSV rows or a
// table per message.
#pragma once
#include <cstdio>
#include <map>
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
    // Called before each message is sent (its text as given), and after it has run, whether it
    // sent lists or not.
    virtual void begin_message(const std::string &text) { (void)text; }
    virtual void end_message() {}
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

// Comma-separated blocks for spreadsheets, one per message that sent lists, separated by an
// empty line. A block is a header row and one row per index i < N (N: the longest list):
// index, frequency (i/N, the object's grid in x pi rad/sample; i * fs / (2N) in Hz when fs > 0),
// then one column per outlet that sent, in outlet order, with a magnitude view (see
// respscope/views.h) also in dB. The time views share the index column. Cells past a shorter
// list are empty.
class TableWriter : public ListSink {
public:
    TableWriter(std::FILE *out, double fs) : out_(out), fs_(fs) {}
    void on_list(long outlet, const std::string &view, long argc, const t_atom *argv) override;
    void end_message() override;
    // The block of the lists kept since the last one, without its separating line; empty when
    // there are none. Clears the kept lists.
    std::string take_block();

private:
    struct Column {
        std::string view;
        std::vector<t_atom> values;
    };
    std::FILE *out_;
    double fs_;
    std::map<long, Column> columns_; // by outlet: the last list of each in this message
    bool wrote_block_ = false;
};

} // namespace vantro_cli
