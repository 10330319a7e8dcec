// One run of vantro: module loading, the run's dictionaries, message checks, the instance and the
// outlet taps that hand every list to the sinks.
#include "session.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#ifndef VANTRO_DEFAULT_MODULE
#define VANTRO_DEFAULT_MODULE "respscope.so"
#endif
#ifndef VANTRO_INSTALLED_MODULE
// Joined to the program's own folder by build_or_installed(), so it does not depend on the working
// directory.
#define VANTRO_INSTALLED_MODULE "../lib/respscope/respscope.so"
#endif

namespace vantro_cli {

namespace {

// Hosts give assist hooks this much room.
constexpr long kAssistSize = 512;

// One connected outlet: where its lists go and how the object names it.
struct OutletTap {
    long index;
    std::string view;
    // Borrowed from the caller of run_instance(), so the vector must outlive the tap.
    const std::vector<ListSink *> *sinks;
};

void on_list(void *ctx, t_outlet *, t_symbol *, long argc, const t_atom *argv) {
    const OutletTap *tap = static_cast<const OutletTap *>(ctx);
    for (ListSink *s : *tap->sinks)
        s->on_list(tap->index, tap->view, argc, argv);
}

// Frees the object on every way out of run_instance(), including the early return for a bad outlet
// number.
struct InstanceHandle {
    t_object *x = nullptr;
    ~InstanceHandle() { object_free(x); }
};

} // namespace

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
        // Dropped before the blank test, which knows only spaces and tabs: a lone '\r' would
        // otherwise count as text and become a message.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        // Skipped lines are counted too, so the origin matches what an editor shows: a comment, a
        // blank line and then "bang" give PATH:3. Leading blanks stay in the text.
        out->push_back(Message{line, path + ":" + std::to_string(number)});
    }
    // The loop ends the same way at end of file and on a read error; only bad() tells them apart.
    // Messages read before the error are already in `out`.
    if (in.bad()) {
        *error = "cannot read script " + path;
        return false;
    }
    return true;
}

bool check_message(const Message &m, std::string *error) {
    if (m.text.find('\0') != std::string::npos) {
        *error = "a NUL byte in message (" + m.origin + ")";
        return false;
    }
    long argc = 0;
    t_atom *argv = nullptr;
    const long status = atoms_from_text(m.text.c_str(), &argc, &argv);
    // Only the status and the count matter here, so the atoms go before any of the returns below.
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

std::string build_or_installed(const std::string &build_path, const std::string &installed,
                               const char *argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code overloads keep a file system error from throwing; a path that cannot be
    // examined counts as absent.
    if (fs::exists(build_path, ec))
        return build_path;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // An argv0 without a slash was typed as a bare command name; making it absolute would wrongly
    // place the program in the working directory.
    if (ec && argv0 && std::strchr(argv0, '/'))
        self = fs::absolute(argv0, ec);
    if (!self.empty()) {
        // With the program at /opt/v/bin/vantro and "../lib/a.so" installed, this gives
        // /opt/v/bin/../lib/a.so, returned as /opt/v/lib/a.so.
        const fs::path beside = self.parent_path() / installed;
        if (fs::exists(beside, ec))
            return beside.lexically_normal().string();
    }
    return build_path; // not found: the error that follows names the build's path
}

std::string default_module(const char *argv0) {
    return build_or_installed(VANTRO_DEFAULT_MODULE, VANTRO_INSTALLED_MODULE, argv0);
}

Module::~Module() {
    vantro_module_unload(module_);
}

bool Module::load(const std::string &path, std::string *error) {
    char why[1024];
    module_ = vantro_module_load(path.c_str(), why, sizeof why);
    if (!module_) {
        *error = why;
        return false;
    }
    // When the class is missing, module_ stays set and the destructor unloads it.
    class_ = class_findbyname(common_symbols_gettable()->class_namespace, gensym(kClassName));
    if (!class_) {
        *error = std::string("class '") + kClassName + "' is not there after loading " + path;
        return false;
    }
    return true;
}

Registrations::~Registrations() {
    for (t_symbol *n : names_)
        dictobj_unregister(n);
}

void Registrations::add(const std::string &name, t_dictionary *d) {
    t_symbol *symbol = gensym(name.c_str());
    dictobj_register(d, symbol);
    names_.push_back(symbol);
}

bool run_instance(t_class *c, const std::string &args, const Connection &connection,
                  const std::vector<Message> &messages, const std::vector<ListSink *> &sinks,
                  std::string *error, const std::function<bool()> &stop, bool *stopped) {
    long argc = 0;
    t_atom *argv = nullptr;
    if (atoms_from_text(args.c_str(), &argc, &argv) != 0) {
        std::free(argv);
        *error = "cannot parse creation arguments '" + args + "'";
        return false;
    }
    InstanceHandle instance;
    instance.x = object_new_typed(c, argc, argv);
    std::free(argv);
    if (!instance.x) {
        *error = std::string("cannot create a '") + kClassName + "' object";
        return false;
    }

    const long outlets = object_outlet_count(instance.x);
    std::vector<long> connect = connection.outlets;
    if (connection.all) {
        connect.clear();
        for (long k = 0; k < outlets; ++k)
            connect.push_back(k);
    }
    // Every number is checked before the first connection is made. With 3 outlets, 0 to 2 pass and
    // 3 or -1 ends the run.
    for (long k : connect) {
        if (k < 0 || k >= outlets) {
            *error = "no outlet " + std::to_string(k) + " (the object has " +
                     std::to_string(outlets) + ")";
            return false;
        }
    }

    // Sized once and never grown: each outlet is given the address of its element, which a
    // reallocation would leave dangling.
    std::vector<OutletTap> taps(connect.size());
    for (size_t i = 0; i < connect.size(); ++i) {
        char view[kAssistSize];
        object_assist(instance.x, 2, connect[i], view, sizeof view);
        taps[i] = OutletTap{connect[i], view, &sinks};
        outlet_connect(object_outlet(instance.x, connect[i]), on_list, &taps[i]);
    }
    for (const Message &m : messages) {
        // Asked only between messages, so one already being sent runs to its end. `stopped` is
        // never set to false here; the caller must initialise it. A stopped run still returns
        // true.
        if (stop && stop()) {
            if (stopped)
                *stopped = true;
            break;
        }
        // Every sink is told before the send, so lists that leave during it fall under this
        // message.
        for (ListSink *s : sinks)
            s->begin_message(m.text);
        object_send_text(instance.x, m.text.c_str());
        for (ListSink *s : sinks)
            s->end_message();
    }
    return true;
}

ConsoleCapture::ConsoleCapture() {
    // The host keeps this object's address, so it must stay in place until the destructor clears
    // the sink.
    vantro_console_set_sink(on_line, this);
}

ConsoleCapture::~ConsoleCapture() {
    vantro_console_set_sink(nullptr, nullptr);
}

void ConsoleCapture::on_line(void *ctx, const char *line) {
    // Copies the text, so `line` need only be valid during the call.
    static_cast<ConsoleCapture *>(ctx)->lines_.emplace_back(line);
}

} // namespace vantro_cli
