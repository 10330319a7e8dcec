// vantro: loads the module, makes one object, sends it messages and prints its lists.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "json_dict.h"
#include "options.h"
#include "output.h"
#include "svg_plot.h"
#include "vantro/dictionary.h"
#include "vantro/host.h"

#ifndef VANTRO_DEFAULT_MODULE
#define VANTRO_DEFAULT_MODULE "respscope.so"
#endif
#ifndef VANTRO_INSTALLED_MODULE
#define VANTRO_INSTALLED_MODULE "../lib/respscope/respscope.so"
#endif

namespace {

using namespace vantro_cli;

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr const char *kClassName = "respscope";
// Hosts give assist hooks this much room.
constexpr long kAssistSize = 512;

int fail(const std::string &line) {
    std::fprintf(stderr, "vantro: %s\n", line.c_str());
    return kExitUsage;
}

// One connected outlet: where its lists go and how the object names it.
struct OutletTap {
    long index;
    std::string view;
    std::vector<ListSink *> *sinks;
};

void on_list(void *ctx, t_outlet *, t_symbol *, long argc, const t_atom *argv) {
    OutletTap *tap = static_cast<OutletTap *>(ctx);
    for (ListSink *s : *tap->sinks) s->on_list(tap->index, tap->view, argc, argv);
}

// Keeps the last list of each outlet and draws them in an SVG page at the end (--plot).
class PlotSink : public ListSink {
public:
    PlotSink(std::string path, svgplot::Figure figure) : path_(std::move(path)), figure_(std::move(figure)) {}
    void on_list(long outlet, const std::string &, long argc, const t_atom *argv) override {
        std::vector<double> &values = figure_.outlets[static_cast<int>(outlet)];
        values.assign(static_cast<size_t>(argc > 0 ? argc : 0), 0.0);
        for (long i = 0; i < argc; ++i) values[static_cast<size_t>(i)] = atom_getfloat(&argv[i]);
    }
    bool finish(std::string *error) override { return svgplot::write_svg(path_, figure_, error); }

private:
    std::string path_;
    svgplot::Figure figure_;
};

// A message as text, with where it came from for error lines.
struct Message {
    std::string text;
    std::string origin;
};

bool read_script(const std::string &path, std::vector<Message> *out, std::string *error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read script " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string line;
    long number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        out->push_back(Message{line, path + ":" + std::to_string(number)});
    }
    if (in.bad()) {
        *error = "cannot read script " + path;
        return false;
    }
    return true;
}

// Checks that a message parses into at least one atom before anything runs.
bool check_message(const Message &m, std::string *error) {
    long argc = 0;
    t_atom *argv = nullptr;
    const long status = atoms_from_text(m.text.c_str(), &argc, &argv);
    std::free(argv);
    if (status != 0) {
        *error = "cannot parse message '" + m.text + "' (" + m.origin + ")";
        return false;
    }
    if (argc == 0) {
        *error = "empty message (" + m.origin + ")";
        return false;
    }
    return true;
}

// Dictionaries registered for this run, unregistered at the end.
struct Registered {
    std::vector<t_symbol *> names;
    ~Registered() {
        for (t_symbol *n : names) dictobj_unregister(n);
    }
};

struct ModuleHandle {
    t_module *m = nullptr;
    ~ModuleHandle() { vantro_module_unload(m); }
};

struct InstanceHandle {
    t_object *x = nullptr;
    ~InstanceHandle() { object_free(x); }
};

// The module of the build tree when it is there, else the one installed relative to this program.
std::string default_module(const char *argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(VANTRO_DEFAULT_MODULE, ec)) return VANTRO_DEFAULT_MODULE;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0 && std::strchr(argv0, '/')) self = fs::absolute(argv0, ec);
    if (!self.empty()) {
        const fs::path installed = self.parent_path() / VANTRO_INSTALLED_MODULE;
        if (fs::exists(installed, ec)) return installed.lexically_normal().string();
    }
    return VANTRO_DEFAULT_MODULE; // not found: the load error names the build's path
}

int run(const Options &options, const char *argv0) {
    std::vector<Message> messages;
    std::string error;
    if (!options.script.empty() && !read_script(options.script, &messages, &error)) return fail(error);
    for (size_t i = 0; i < options.messages.size(); ++i)
        messages.push_back(Message{options.messages[i], "argument " + std::to_string(i + 1)});
    for (const Message &m : messages)
        if (!check_message(m, &error)) return fail(error);

    Registered registered;
    for (const auto &nd : options.dicts) {
        t_dictionary *d = dictionary_from_json_file(nd.second, &error);
        if (!d) return fail(error);
        t_symbol *name = gensym(nd.first.c_str());
        dictobj_register(d, name);
        registered.names.push_back(name);
    }

    const std::string path = options.module.empty() ? default_module(argv0) : options.module;
    ModuleHandle module;
    char why[1024];
    module.m = vantro_module_load(path.c_str(), why, sizeof why);
    if (!module.m) return fail(why);
    t_class *c = class_findbyname(common_symbols_gettable()->class_namespace, gensym(kClassName));
    if (!c) return fail(std::string("class '") + kClassName + "' is not there after loading " + path);

    long argc = 0;
    t_atom *argv = nullptr;
    if (atoms_from_text(options.args.c_str(), &argc, &argv) != 0)
        return fail("cannot parse creation arguments '" + options.args + "'");
    InstanceHandle instance;
    instance.x = object_new_typed(c, argc, argv);
    std::free(argv);
    if (!instance.x) return fail(std::string("cannot create a '") + kClassName + "' object");

    const long outlets = object_outlet_count(instance.x);
    std::vector<long> connect = options.connect;
    if (!options.connect_given)
        for (long k = 0; k < outlets; ++k) connect.push_back(k);
    for (long k : connect)
        if (k >= outlets)
            return fail("no outlet " + std::to_string(k) + " (the object has " + std::to_string(outlets) + ")");

    if (messages.empty()) return fail("no message to send; " + usage_line());

    std::unique_ptr<ListSink> writer;
    if (options.format == Format::csv)
        writer = std::make_unique<CsvWriter>(stdout);
    else if (options.format == Format::jsonl)
        writer = std::make_unique<JsonlWriter>(stdout);
    else if (options.format == Format::table)
        return fail("format table is not there yet");
    std::vector<ListSink *> sinks;
    if (writer) sinks.push_back(writer.get()); // Format::none: connected, nothing printed
    std::unique_ptr<PlotSink> plot;
    if (!options.plot.empty()) {
        svgplot::Figure figure;
        figure.magnitude = options.magnitude;
        for (const Message &m : messages) figure.title += (figure.title.empty() ? "" : "; ") + m.text;
        plot = std::make_unique<PlotSink>(options.plot, figure);
        sinks.push_back(plot.get());
    }

    std::vector<OutletTap> taps(connect.size());
    for (size_t i = 0; i < connect.size(); ++i) {
        char view[kAssistSize];
        object_assist(instance.x, 2, connect[i], view, sizeof view);
        taps[i] = OutletTap{connect[i], view, &sinks};
        outlet_connect(object_outlet(instance.x, connect[i]), on_list, &taps[i]);
    }

    // Unknown selectors get the host's console line and are not an error of the run.
    for (const Message &m : messages) object_send_text(instance.x, m.text.c_str());
    std::fflush(stdout);

    for (ListSink *s : sinks)
        if (!s->finish(&error)) return fail(error);
    return kExitOk;
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    std::string error;
    switch (parse_options(argc, argv, &options, &error)) {
    case ParseResult::help: std::fputs(usage_text().c_str(), stdout); return kExitOk;
    case ParseResult::version: std::fputs(version_text().c_str(), stdout); return kExitOk;
    case ParseResult::error: return fail(error);
    case ParseResult::run: break;
    }
    return run(options, argv[0]);
}
