// The request handler's run endpoint: a run on the host thread, its lists, console, notes and
// the axes the plot draws for them.
#include <algorithm>
#include <deque>
#include <future>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "api_support.h"
#include "json_dict.h"
#include "notes.h"
#include "output.h"
#include "plot_sink.h"
#include "svg_plot.h"
#include "vantro/host.h"

namespace vantro_cli {

namespace {

// Refuses a run that would bring too many new names into the host's symbol table (on the host
// thread, which alone interns them while the server runs).
bool names_refused(const RunRequest &run, HttpAnswer *answer) {
    std::set<std::string> fresh;
    size_t fresh_bytes = 0;
    for (const std::string &n : run.names)
        if (!symbol_find(n.c_str()) && fresh.insert(n).second)
            fresh_bytes += n.size() + 1;
    if (fresh.size() > kMaxNewNames) {
        *answer = error_answer(413, "the request brings " + std::to_string(fresh.size()) +
                                        " new names, more than " + std::to_string(kMaxNewNames));
        return true;
    }
    size_t count = 0, bytes = 0;
    symbol_table_size(&count, &bytes);
    if (!fresh.empty() &&
        (count + fresh.size() > kMaxNames || bytes + fresh_bytes > kMaxNameBytes)) {
        *answer = error_answer(503, "the server holds as many names as it keeps (" +
                                        std::to_string(kMaxNames) +
                                        "); restart it for requests with new names");
        return true;
    }
    return false;
}

// Keeps each list as the line vantro prints for it, up to kMaxAnswerBytes in all. A long list
// of numbers is written on a thread of its own while the run goes on (its next lists, its notes),
// a few at a time; the lines are taken in order, so the text is what writing each at once
// gives. A list holding other atoms (symbols) is written when it is taken, on the host thread.
class ListCollector : public ListSink {
public:
    void on_list(long outlet, const std::string &view, long argc, const t_atom *argv) override {
        if (overflow_)
            return;
        std::vector<t_atom> atoms(argv, argv + argc);
        const bool numbers = std::all_of(atoms.begin(), atoms.end(), [](const t_atom &a) {
            return a.type == VT_FLOAT || a.type == VT_LONG;
        });
        // A short list is written when it is taken: a thread would cost more than it saves, and
        // many requests at once have the cores busy already.
        const bool apart = numbers && atoms.size() >= kLongList;
        pending_.push_back(std::async(apart ? std::launch::async : std::launch::deferred,
                                      [outlet, view, atoms = std::move(atoms)] {
                                          return JsonlWriter::line(outlet, view,
                                                                   static_cast<long>(atoms.size()),
                                                                   atoms.data());
                                      }));
        while (pending_.size() > kLinesAtOnce)
            take_first();
    }
    // The lines, comma-separated; taken on the host thread.
    const std::string &text() {
        while (!pending_.empty())
            take_first();
        return text_;
    }
    bool overflow() {
        text();
        return overflow_;
    }

private:
    static constexpr size_t kLinesAtOnce = 8;
    static constexpr size_t kLongList = 2048;

    void take_first() {
        const std::string line = pending_.front().get();
        pending_.pop_front();
        if (overflow_)
            return;
        if (text_.size() + line.size() + 1 > kMaxAnswerBytes) {
            overflow_ = true;
            return;
        }
        if (!text_.empty())
            text_ += ',';
        text_ += line;
    }

    std::deque<std::future<std::string>> pending_;
    std::string text_;
    bool overflow_ = false;
};

// Keeps the lists of the first message that sends any, as the plotter's series.
class FirstSeries : public ListSink {
public:
    void begin_message(const std::string &) override { current_ = !done_; }
    void end_message() override { done_ = done_ || !series.outlets.empty(); }
    void on_list(long outlet, const std::string &, long argc, const t_atom *argv) override {
        if (!current_ || done_)
            return;
        series.outlets[static_cast<int>(outlet)] = list_values(argc, argv);
    }
    respscope::plot::Series series;

private:
    bool current_ = false, done_ = false;
};

// The axes the plot draws for the series: {VIEW: {"x": [LOW, HIGH], "y": [LOW, HIGH]}, ...};
// *passband gets the passband detail's (null when the plot has none).
json axes_of(const respscope::plot::Series &series, json *passband) {
    json axes = json::object();
    *passband = nullptr;
    respscope::plot::Figure figure;
    figure.series.push_back(series);
    for (const respscope::plot::DrawnRanges &r : respscope::plot::drawn_ranges(figure))
        (r.detail ? *passband : axes[r.view]) = {{"x", {r.x.low, r.x.high}},
                                                 {"y", {r.y.low, r.y.high}}};
    return axes;
}

// The run on the host thread; the answer's body or a refusal.
HttpAnswer host_run(t_class *c, const RunRequest &run, const HostThread &host) {
    if (host.stopping())
        return stopping_answer();
    HttpAnswer refused;
    if (names_refused(run, &refused))
        return refused;
    std::string error;
    for (const Message &m : run.messages)
        if (!check_message(m, &error))
            return error_answer(400, error);
    Registrations registered;
    std::vector<std::string> intake_notes; // the layouts read, before the run's notes as in vantro
    for (const auto &nd : run.dicts) {
        t_dictionary *d =
            dictionary_from_json_text(nd.second, "dicts." + nd.first, &error, &intake_notes);
        if (!d)
            return error_answer(400, error);
        registered.add(nd.first, d);
    }
    if (run.messages.empty())
        return error_answer(400, "no message to send");
    std::vector<std::string> texts;
    for (const Message &m : run.messages)
        texts.push_back(m.text);
    NotePrinter notes(nullptr, run.args, texts); // first, as vantro prints them
    ListCollector lists;
    FirstSeries first;
    ConsoleCapture console;
    bool stopped = false;
    if (!run_instance(
            c, run.args, run.connection, run.messages, {&notes, &lists, &first}, &error,
            [&host] { return host.stopping(); }, &stopped))
        return error_answer(400, error);
    if (stopped)
        return stopping_answer();
    if (lists.overflow())
        return error_answer(400, "the lists exceed " + std::to_string(kMaxAnswerBytes >> 20) +
                                     " MiB; send fewer messages or fewer points");
    std::string body = "{\"lists\":[" + lists.text() + "],\"console\":";
    body += dump(json(console.lines())) + ",\"notes\":";
    intake_notes.insert(intake_notes.end(), notes.kept().begin(), notes.kept().end());
    body += dump(json(intake_notes));
    json passband;
    body += ",\"axes\":" + dump(axes_of(first.series, &passband));
    body += ",\"passband\":" + dump(passband) + "}";
    return HttpAnswer{200, kJson, std::move(body)};
}

} // namespace

HttpAnswer Api::run(const std::string &body) const {
    RunRequest wanted;
    try {
        wanted = run_request(parse_object(body));
    } catch (const Refusal &r) {
        return error_answer(r.status, r.line);
    }
    if (host_->stopping())
        return stopping_answer();
    HttpAnswer answer;
    host_->run([&] { answer = host_run(class_, wanted, *host_); });
    return answer;
}

} // namespace vantro_cli
