// The request handler's intake: the body as a JSON object and a run's request, with the limits
// of one run (its nesting, messages, work and names).
#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "api_support.h"
#include "respscope/filter_description.h"

namespace vantro_cli {

namespace {

// Deepest nesting of arrays and objects in a JSON text (strings skipped), so that nothing deeper
// than kMaxNesting reaches the recursive parts of the JSON library.
int nesting(const std::string &text) {
    int depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

} // namespace

// The body as a JSON object.
json parse_object(const std::string &body) {
    if (nesting(body) > kMaxNesting)
        throw Refusal{400, "JSON nested deeper than " + std::to_string(kMaxNesting) + " levels"};
    json j;
    try {
        j = json::parse(body);
    } catch (const json::exception &e) {
        std::string what = e.what();
        const size_t close = what.find("] ");
        if (close != std::string::npos)
            what = what.substr(close + 2);
        throw Refusal{400, "malformed JSON: " + what};
    }
    if (!j.is_object())
        throw Refusal{400, "the body is not a JSON object"};
    return j;
}

[[noreturn]] void wrong_type(const std::string &key, const char *want) {
    throw Refusal{400, "\"" + key + "\" must be " + want};
}

namespace {

void refuse_nul(const std::string &text, const std::string &what) {
    if (text.find('\0') != std::string::npos)
        throw Refusal{400, what + " holds a NUL byte"};
}

// The words of a message or of creation arguments, split as the host splits them (at blanks).
std::vector<std::string> words(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

bool is_number(const std::string &word) {
    char *end = nullptr;
    std::strtod(word.c_str(), &end);
    return !word.empty() && end == word.c_str() + word.size();
}

// The keys and string values of a description, at every depth.
void collect_names(const json &v, std::vector<std::string> *names) {
    if (v.is_string()) {
        names->push_back(v.get<std::string>());
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            names->push_back(it.key());
            collect_names(it.value(), names);
        }
    } else if (v.is_array()) {
        for (const json &x : v)
            collect_names(x, names);
    }
}

// The object's points: by default, and at most.
constexpr uint64_t kDefaultPoints = 512;
constexpr uint64_t kMostPoints = 32767;

constexpr uint64_t kMessageWeight = 60; // a biquad, the test filter, any other message

// The weight of one point of a description (see kMaxRunWork).
uint64_t description_weight(const json &d) {
    namespace key = respscope::description;
    static const std::pair<const char *, uint64_t> kWeights[] = {
        {key::kNumerator, 1}, {key::kDenominator, 1}, {key::kTaps, 1},
        {key::kSections, 2},  {key::kZeros, 12},      {key::kPoles, 12}};
    uint64_t w = 0;
    for (const auto &kw : kWeights) {
        const auto it = d.find(kw.first);
        if (it != d.end() && it->is_array())
            w += kw.second * it->size();
    }
    return std::max(w, kMessageWeight);
}

// The points a "numpoints" value gives (the largest for one the object does not take as is).
uint64_t points_of(const std::string &word) {
    char *end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    return v >= 1 && v <= kMostPoints ? static_cast<uint64_t>(v) : kMostPoints;
}

// The work bound of a run: points times weight, message after message.
uint64_t run_work(const RunRequest &run, const std::map<std::string, uint64_t> &weights) {
    uint64_t points = kDefaultPoints;
    const std::vector<std::string> args = words(run.args);
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "@numpoints")
            points = points_of(args[i + 1]);
    uint64_t work = 0;
    for (const Message &m : run.messages) {
        const std::vector<std::string> w = words(m.text);
        if (w.size() >= 2 && w[0] == "numpoints") {
            points = points_of(w[1]);
            continue;
        }
        uint64_t weight = kMessageWeight;
        if (w.size() >= 2 && w[0] == "dictionary") {
            const auto it = weights.find(w[1]);
            weight = it == weights.end() ? 0 : it->second;
        }
        work += points * weight;
    }
    return work;
}

// The words of `text` that are not numbers: the names a run may intern.
void add_names(const std::string &text, std::vector<std::string> *names) {
    for (const std::string &w : words(text))
        if (!is_number(w))
            names->push_back(w);
}

void read_args(const std::string &key, const json &v, RunRequest *run) {
    if (!v.is_string())
        wrong_type(key, "a string");
    run->args = v.get<std::string>();
    refuse_nul(run->args, "\"args\"");
    add_names(run->args, &run->names);
}

void read_connect(const std::string &key, const json &v, RunRequest *run) {
    if (!v.is_array())
        wrong_type(key, "an array of outlet indices");
    run->connection.all = false;
    for (const json &o : v) {
        if (!o.is_number_integer())
            wrong_type(key, "an array of outlet indices");
        if (o.is_number_unsigned() && o.get<uint64_t>() > uint64_t{1} << 62)
            wrong_type(key, "an array of outlet indices");
        const long index = static_cast<long>(o.get<int64_t>());
        bool seen = false; // duplicates connect once, as on the command line
        for (long k : run->connection.outlets)
            seen = seen || k == index;
        if (!seen)
            run->connection.outlets.push_back(index);
    }
}

// `weights` gets each dictionary's name -> the weight of its description.
void read_dicts(const std::string &key, const json &v, RunRequest *run,
                std::map<std::string, uint64_t> *weights) {
    if (!v.is_object())
        wrong_type(key, "an object of filter descriptions");
    for (auto d = v.begin(); d != v.end(); ++d) {
        if (d.key().empty())
            throw Refusal{400, "a dictionary name is empty"};
        refuse_nul(d.key(), "a dictionary name");
        run->dicts.emplace_back(d.key(), dump(d.value()));
        run->names.push_back(d.key());
        collect_names(d.value(), &run->names);
        if (d.value().is_object())
            (*weights)[d.key()] = description_weight(d.value());
    }
}

void read_messages(const std::string &key, const json &v, RunRequest *run) {
    if (!v.is_array())
        wrong_type(key, "an array of strings");
    if (v.size() > kMaxMessages)
        throw Refusal{400, "more than " + std::to_string(kMaxMessages) + " messages"};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_string())
            wrong_type(key, "an array of strings");
        run->messages.push_back(
            Message{v[i].get<std::string>(), "messages[" + std::to_string(i) + "]"});
        refuse_nul(run->messages.back().text, run->messages.back().origin);
        add_names(run->messages.back().text, &run->names);
    }
}

} // namespace

RunRequest run_request(const json &j) {
    RunRequest run;
    std::map<std::string, uint64_t> weights; // dictionary name -> weight of its description
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string &key = it.key();
        const json &v = it.value();
        if (key == "args")
            read_args(key, v, &run);
        else if (key == "connect")
            read_connect(key, v, &run);
        else if (key == "dicts")
            read_dicts(key, v, &run, &weights);
        else if (key == "messages")
            read_messages(key, v, &run);
        else
            throw Refusal{400, "unknown key \"" + key + "\""};
    }
    run.work = run_work(run, weights);
    if (run.work > kMaxRunWork)
        throw Refusal{413, "the run's work (points times filter terms, " +
                               std::to_string(run.work) + ") exceeds " +
                               std::to_string(kMaxRunWork) + "; send fewer points or terms"};
    return run;
}

} // namespace vantro_cli
