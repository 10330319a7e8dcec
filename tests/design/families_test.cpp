// The family records against the tool that reads them: each design method of each family runs
// with its required options, refuses each one left out and every option it does not read, and
// the records' JSON for the page lists the families the tool's own messages name.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "design_cli.h"
#include "families.h"
#include "usage.h"

namespace {

using nlohmann::json;
using respscope::design::CliOutcome;
using respscope::design::DesignMethod;
using respscope::design::FamilyRecord;
using respscope::design::OptionUse;
using respscope::design::Role;

// One value per option that every family and method reading it accepts: a low-pass from 0.2
// (pass) to 0.3 (stop), levels a type II and an elliptic filter take; the FIR methods' lists
// two bands, and gains of 0 at both ends (which an antisymmetric design of odd taps meets too).
const std::map<std::string, std::vector<std::string>> kValues = {
    {"band", {"lowpass"}},
    {"order", {"3"}},
    {"freq", {"0.3"}},
    {"ripple", {"1"}},
    {"attenuation", {"40"}},
    {"norm", {"mag"}},
    {"pass", {"0.2"}},
    {"stop", {"0.3"}},
    {"gpass", {"1"}},
    {"gstop", {"40"}},
    {"taps", {"31"}},
    {"window", {"kaiser"}},
    {"beta", {"5"}},
    {"type", {"peaking"}},
    {"q", {"2"}},
    {"bw", {"1"}},
    {"slope", {"1"}},
    {"gain", {"6"}},
    {"comb-kind", {"peak"}},
    {"pass-zero", {}},
    {"bands", {"0,0.2,0.3,1"}},
    {"desired", {"1,0"}},
    {"weight", {"1", "1"}},
    {"grid-density", {"16"}},
    {"freq-points", {"0,0.2,0.3,1"}},
    {"gains", {"0,1,1,0"}},
    {"antisymmetric", {}},
};

size_t lines(const std::string &text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A design method of a family, named for failures: "elliptic_requirement".
struct MethodCase {
    const FamilyRecord *family;
    const DesignMethod *method;
    std::string name() const { return std::string(family->name) + "_" + method->name; }
};

// The values a family or one of its methods takes in place of kValues': a comb's frequency
// divides the rate, an equaliser's --band is a band string, an FIR --type a symmetry, a
// least-squares --desired a gain per band edge.
const std::vector<std::string> &value_of(const MethodCase &c, const std::string &option) {
    static const std::map<std::pair<std::string, std::string>, std::vector<std::string>> kOwn = {
        {{"comb", "freq"}, {"0.25"}},
        {{"eq", "band"}, {"peaking:0.3:1:6"}},
        {{"fir", "type"}, {"bandpass"}},
        {{"fir_firls", "desired"}, {"1,1,0,0"}},
    };
    for (const std::string &owner : {c.name(), std::string(c.family->name)}) {
        const auto own = kOwn.find({owner, option});
        if (own != kOwn.end())
            return own->second;
    }
    return kValues.at(option);
}

std::vector<MethodCase> method_cases() {
    std::vector<MethodCase> cases;
    for (const FamilyRecord &family : respscope::design::family_records())
        for (const DesignMethod &method : family.methods)
            cases.push_back({&family, &method});
    return cases;
}

// Every option some family reads.
std::set<std::string> all_options() {
    std::set<std::string> names;
    for (const MethodCase &c : method_cases())
        for (const OptionUse &use : c.method->options)
            names.insert(use.name);
    return names;
}

// Whether a method of another name (of any family) reads the option: given, it may switch the
// design to that method, whose complaint can name another option.
bool read_by_another_method(const MethodCase &c, const std::string &option) {
    for (const MethodCase &other : method_cases())
        if (std::string(other.method->name) != c.method->name && other.method->reads(option))
            return true;
    return false;
}

// --family, the method's --method choice and its required options but `left`, with their
// values; a conditional one with the option that makes it required (also when it is left out).
std::vector<std::string> arguments(const MethodCase &c, const std::string &left = "") {
    std::set<std::string> picked;
    for (const OptionUse &use : c.method->options) {
        if (use.role != Role::required)
            continue;
        if (left != use.name)
            picked.insert(use.name);
        // The condition of a required option, unless it is the one left out.
        if (use.when && left != use.when) {
            EXPECT_EQ(kValues.at(use.when).front(), use.when_value) << use.name;
            picked.insert(use.when);
        }
    }
    std::vector<std::string> args{"--family", c.family->name};
    if (c.method->choice)
        args.insert(args.end(), {"--method", c.method->choice});
    for (const OptionUse &use : c.method->options) {
        if (!picked.count(use.name))
            continue;
        args.push_back(std::string("--") + use.name);
        for (const std::string &value : value_of(c, use.name))
            args.push_back(value);
    }
    return args;
}

// Whether the method reads the option only under a condition that the required options' values
// do not meet (a shelf's slope beside the peaking type).
bool unmet_condition(const MethodCase &c, const std::string &option) {
    for (const OptionUse &use : c.method->options)
        if (option == use.name && use.when && use.role != Role::required)
            return value_of(c, use.when).front() != use.when_value;
    return false;
}

std::string joined(const std::vector<std::string> &args) {
    std::string text;
    for (const std::string &a : args)
        text += (text.empty() ? "" : " ") + a;
    return text;
}

void PrintTo(const MethodCase &c, std::ostream *os) {
    *os << c.name();
}

class FamilyMethods : public ::testing::TestWithParam<MethodCase> {};

TEST_P(FamilyMethods, RunsWithWhatItRequires) {
    const MethodCase &c = GetParam();
    const std::vector<std::string> args = arguments(c);
    const CliOutcome run = respscope::design::run_cli(args);
    ASSERT_EQ(run.exit_status, 0) << joined(args) << ": " << run.err;
    const json doc = json::parse(run.out);
    EXPECT_EQ(doc.at("response"), c.family->name) << joined(args);
    // A method other than the default one says which designed it.
    if (!c.family->picked_by_default(*c.method)) {
        EXPECT_EQ(doc.at("method"), c.method->choice) << joined(args);
    }
}

TEST_P(FamilyMethods, RefusesEachRequiredOptionLeftOut) {
    const MethodCase &c = GetParam();
    for (const OptionUse &use : c.method->options) {
        if (use.role != Role::required)
            continue;
        const std::vector<std::string> args = arguments(c, use.name);
        const CliOutcome run = respscope::design::run_cli(args);
        EXPECT_EQ(run.exit_status, 2) << joined(args);
        EXPECT_EQ(lines(run.err), 1u) << run.err;
        EXPECT_NE(run.err.find(std::string("--") + use.name), std::string::npos)
            << joined(args) << ": " << run.err;
    }
}

TEST_P(FamilyMethods, TakesItsOptionalOptionsAndRefusesWhatItDoesNotRead) {
    const MethodCase &c = GetParam();
    const std::vector<std::string> base = arguments(c);
    for (const std::string &option : all_options()) {
        std::vector<std::string> args = base;
        if (std::find(args.begin(), args.end(), "--" + option) != args.end())
            continue;
        args.push_back("--" + option);
        for (const std::string &value : value_of(c, option))
            args.push_back(value);
        const CliOutcome run = respscope::design::run_cli(args);
        if (c.method->reads(option) && !unmet_condition(c, option)) {
            EXPECT_EQ(run.exit_status, 0) << joined(args) << ": " << run.err;
            continue;
        }
        EXPECT_EQ(run.exit_status, 2) << joined(args);
        EXPECT_EQ(lines(run.err), 1u) << run.err;
        if (!read_by_another_method(c, option)) {
            EXPECT_NE(run.err.find("--" + option), std::string::npos)
                << joined(args) << ": " << run.err;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyMethods, ::testing::ValuesIn(method_cases()),
                         [](const ::testing::TestParamInfo<MethodCase> &i) {
                             std::string name = i.param.name();
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(FamilyRecords, RequirementDesignsHaveAnOrderFormula) {
    for (const FamilyRecord &family : respscope::design::family_records()) {
        if (family.family == respscope::design::Family::fir ||
            respscope::design::is_audio(family.family))
            continue;
        EXPECT_EQ(family.method("requirement") != nullptr, family.order_formula != nullptr)
            << family.name;
        EXPECT_NE(family.prototype, nullptr) << family.name;
    }
}

TEST(FamilyRecords, TheUsageAndTheMessagesNameEveryFamily) {
    const CliOutcome unknown = respscope::design::run_cli({"--family", "nope"});
    const std::string usage = respscope::design::usage_text();
    const std::string family_line = usage.substr(usage.find("  --family F"));
    std::string listed;
    std::vector<std::string> names;
    for (const FamilyRecord &family : respscope::design::family_records())
        names.push_back(family.name);
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        listed += (listed.empty() ? "" : ", ") + name;
        EXPECT_NE(usage.find(name), std::string::npos) << name << " is not in --help";
    }
    EXPECT_NE(unknown.err.find("one of " + listed + " (got 'nope')"), std::string::npos)
        << unknown.err;
}

TEST(FamilyRecords, TheJsonForThePageHoldsTheRecords) {
    const json table = json::parse(respscope::design::family_table_json());
    const auto &records = respscope::design::family_records();
    ASSERT_EQ(table.at("families").size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const json &family = table["families"][i];
        EXPECT_EQ(family.at("name"), records[i].name);
        EXPECT_EQ(family.at("title"), records[i].title);
        ASSERT_EQ(family.at("methods").size(), records[i].methods.size()) << records[i].name;
        for (size_t m = 0; m < records[i].methods.size(); ++m) {
            const DesignMethod &method = records[i].methods[m];
            const json &entry = family["methods"][m];
            EXPECT_EQ(entry.at("name"), method.name);
            EXPECT_EQ(entry.contains("choice") ? entry["choice"].get<std::string>() : "",
                      method.choice ? method.choice : "")
                << method.name;
            // A requirement design is one from the pass and stop edges.
            EXPECT_EQ(entry.at("requirement"), method.requirement) << method.name;
            EXPECT_EQ(method.requirement, method.reads("pass") && method.reads("stop"))
                << method.name;
            const json &options = entry.at("options");
            ASSERT_EQ(options.size(), method.options.size()) << method.name;
            for (size_t k = 0; k < options.size(); ++k) {
                const OptionUse &use = method.options[k];
                EXPECT_EQ(options[k].at("name"), use.name);
                EXPECT_EQ(options[k].at("role"), use.role == Role::required   ? "required"
                                                 : use.role == Role::optional ? "optional"
                                                                              : "check");
                EXPECT_EQ(options[k].contains("when"), use.when != nullptr) << use.name;
            }
        }
    }
    std::vector<std::string> bands;
    for (const json &band : table.at("bands"))
        bands.push_back(band.at("name").get<std::string>() + "/" +
                        std::to_string(band.at("edges").get<int>()));
    EXPECT_EQ(bands,
              (std::vector<std::string>{"lowpass/1", "highpass/1", "bandpass/2", "bandstop/2"}));
}

} // namespace
