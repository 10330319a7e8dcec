// vantro's parts tested directly: options, outlet lists, number form, writers, JSON intake.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "json_dict.h"
#include "options.h"
#include "output.h"
#include "vantro/dictionary.h"

using namespace vantro_cli;

namespace {

// Checks the command-line tool's parts by calling them in process, with no module loaded and no
// child started. Broad input coverage sits in tables of named cases, each run as a test of its own
// through GoogleTest's value parameters, while plain tests look at the exact fields, texts and
// atoms that come out. The JSON tests parse a text into a host dictionary and read it back through
// the host's dictionary calls, so they see what an object would see. Each dictionary made here
// belongs to the test and is freed by it, through FromJson or by hand.
struct OptionCase {
    const char *name;
    std::vector<const char *> args;
    ParseResult result;
    const char *error_part; // part of the error line, for errors
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of OptionCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const OptionCase &c, std::ostream *os) {
    *os << c.name;
}

// The table cases register under the suite name Cases/ParseOptions, so the plain
// TEST(ParseOptions, ...) tests further down can share the name without mixing fixtures.
class ParseOptions : public ::testing::TestWithParam<OptionCase> {};

// Checks the outcome of the parse, and for errors the message as well. Where the values end up is
// left to the tests on single command lines below, so a new option needs a row in the table and a
// field check there.
TEST_P(ParseOptions, ResultAndError) {
    const OptionCase &c = GetParam();
    // The parser takes argv as main receives it, with the program name at index 0, so the case's
    // own arguments start at index 1.
    std::vector<const char *> argv{"vantro"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Options o;
    std::string error;
    EXPECT_EQ(parse_options(static_cast<int>(argv.size()), argv.data(), &o, &error), c.result);
    // Only error rows are searched for their text; in the other rows error_part is an unused empty
    // string. The newline check keeps the message to a single line.
    if (c.result == ParseResult::error) {
        EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// Rows pair an accepted form with its near misses. The limits of --fs are themselves accepted, so
// 1e-300 and 1e300 pass while 1e-301 and 1e301 fail. A single leading dash does not make an
// option: "-1 0 0 0 0" and "-x 1" are messages, whereas an unknown word with two dashes is an
// error even after a message. Port 0 is allowed but 65536 is not, and --port or --bind without
// --serve is refused, as is --serve together with messages or --args.
const OptionCase kOptionCases[] = {
    {"nothing", {}, ParseResult::run, ""},
    {"help", {"--args", "x", "--help"}, ParseResult::help, ""},
    {"all_options",
     {"--module", "m.so", "--args", "@numpoints 8", "--connect", "0,5", "--script", "s.txt",
      "--format", "csv", "--dict", "lp=f.json", "list 1 2 3 4 5"},
     ParseResult::run,
     ""},
    {"equals_form", {"--module=m.so", "--format=jsonl", "--connect="}, ParseResult::run, ""},
    {"unknown_option", {"--bogus"}, ParseResult::error, "unknown option '--bogus'"},
    {"missing_value", {"--module"}, ParseResult::error, "--module needs a value"},
    {"empty_module", {"--module="}, ParseResult::error, "--module needs a file"},
    {"bad_format", {"--format", "xml"}, ParseResult::error, "unknown format 'xml'"},
    {"bad_connect", {"--connect", "0,x"}, ParseResult::error, "bad outlet 'x'"},
    {"dict_without_equals", {"--dict", "lp"}, ParseResult::error, "NAME=FILE.json"},
    {"dict_without_name", {"--dict", "=f.json"}, ParseResult::error, "NAME=FILE.json"},
    {"dict_without_file", {"--dict", "lp="}, ParseResult::error, "NAME=FILE.json"},
    {"negative_list_is_a_message", {"-1 0 0 0 0"}, ParseResult::run, ""},
    {"single_dash_is_a_message", {"-x 1", "-.5 0 0 0 0"}, ParseResult::run, ""},
    {"after_double_dash", {"--", "--help"}, ParseResult::run, ""},
    {"unknown_after_message",
     {"numpoints 4", "--bogus=3"},
     ParseResult::error,
     "unknown option '--bogus=3'"},
    {"version", {"--version"}, ParseResult::version, ""},
    {"formats_table_none", {"--format", "table", "--format=none"}, ParseResult::run, ""},
    {"plot_settings",
     {"--db-range", "-80:5", "--time-span", "64", "--delay-range=0:40.5", "--log-freq", "--fs",
      "48000", "--quiet"},
     ParseResult::run,
     ""},
    {"db_range_one_number", {"--db-range", "-80"}, ParseResult::error, "--db-range: want LOW:HIGH"},
    {"db_range_not_numbers", {"--db-range", "a:b"}, ParseResult::error, "want LOW:HIGH"},
    {"db_range_reversed", {"--db-range", "0:-80"}, ParseResult::error, "LOW must be below HIGH"},
    {"delay_range_infinite",
     {"--delay-range", "0:inf"},
     ParseResult::error,
     "--delay-range: want LOW:HIGH"},
    {"delay_range_trailing", {"--delay-range", "0:4x"}, ParseResult::error, "want LOW:HIGH"},
    {"time_span_negative", {"--time-span", "-1"}, ParseResult::error, "--time-span wants"},
    {"time_span_fraction", {"--time-span", "2.5"}, ParseResult::error, "--time-span wants"},
    {"fs_zero", {"--fs", "0"}, ParseResult::error, "--fs wants"},
    {"fs_text", {"--fs", "48k"}, ParseResult::error, "--fs wants"},
    {"fs_missing", {"--fs"}, ParseResult::error, "--fs needs a value"},
    {"fs_at_bounds", {"--fs", "1e-300", "--fs", "1e300"}, ParseResult::run, ""},
    {"fs_above_bound", {"--fs", "1e301"}, ParseResult::error, "--fs wants"},
    {"fs_below_bound", {"--fs", "1e-301"}, ParseResult::error, "--fs wants"},
    {"magnitude_without_plot", {"--magnitude", "linear"}, ParseResult::error, "--plot only"},
    {"serve", {"--serve", "--port", "0", "--bind=::1", "--module", "m.so"}, ParseResult::run, ""},
    {"port_without_serve", {"--port", "8000", "list 1"}, ParseResult::error, "--serve only"},
    {"bind_without_serve", {"--bind", "127.0.0.1"}, ParseResult::error, "--serve only"},
    {"serve_with_a_message", {"--serve", "buttertest_double"}, ParseResult::error, "no messages"},
    {"serve_with_args", {"--serve", "--args", "@numpoints 8"}, ParseResult::error, "no messages"},
    {"port_out_of_range", {"--serve", "--port", "65536"}, ParseResult::error, "--port wants"},
    {"port_signed", {"--serve", "--port", "+80"}, ParseResult::error, "--port wants"},
    {"bind_empty", {"--serve", "--bind="}, ParseResult::error, "--bind needs an address"},
};

// The row's name becomes part of the test's name, so it has to be unique within its table and made
// of letters, digits and underscores only; GoogleTest rejects anything else when it registers the
// tests.
INSTANTIATE_TEST_SUITE_P(Cases, ParseOptions, ::testing::ValuesIn(kOptionCases),
                         [](const auto &info) { return std::string(info.param.name); });

// One command line sets many options at once, which also shows that none of them swallows its
// neighbour's value.
TEST(ParseOptions, ValuesLandInTheirFields) {
    // --dict is given twice to show that its values add up in order rather than the last one
    // winning. The "--" near the end turns the --help after it into a message; without it the
    // result would be help instead of run.
    const char *argv[] = {"vantro",      "--module", "m.so",        "--args", "@numpoints 8",
                          "--connect",   "5,0",      "--script",    "s.txt",  "--format",
                          "csv",         "--dict",   "lp=a=b.json", "--dict", "hp=h.json",
                          "numpoints 4", "--",       "--help"};
    Options o;
    std::string error;
    ASSERT_EQ(parse_options(static_cast<int>(std::size(argv)), argv, &o, &error), ParseResult::run)
        << error;
    EXPECT_EQ(o.module, "m.so");
    EXPECT_EQ(o.args, "@numpoints 8");
    EXPECT_TRUE(o.connect_given);
    // The outlets keep the order in which they were written, 5 before 0; they are not sorted.
    EXPECT_EQ(o.connect, (std::vector<long>{5, 0}));
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.format, Format::csv);
    ASSERT_EQ(o.dicts.size(), 2u);
    EXPECT_EQ(o.dicts[0].first, "lp");
    EXPECT_EQ(o.dicts[0].second, "a=b.json"); // the first '=' separates
    EXPECT_EQ(o.dicts[1].first, "hp");
    // The "--" itself is dropped, and messages from both sides of it land in one list in
    // command-line order.
    EXPECT_EQ(o.messages, (std::vector<std::string>{"numpoints 4", "--help"}));
}

// Messages stand at both ends of this line with options between them, so a message does not stop
// option parsing. Values are given both as separate words and after an equals sign.
TEST(ParseOptions, NewSettingsLandInTheirFields) {
    const char *argv[] = {"vantro",      "-1 0 0 0 0", "--format",
                          "table",       "--db-range", "-80:5",
                          "--time-span", "64",         "--delay-range=0:40.5",
                          "--log-freq",  "--fs",       "44100",
                          "--quiet",     "--connect=", "list 1 0 0 0 0"};
    Options o;
    std::string error;
    ASSERT_EQ(parse_options(static_cast<int>(std::size(argv)), argv, &o, &error), ParseResult::run)
        << error;
    EXPECT_EQ(o.format, Format::table);
    // The two ranges are kept as text in Options, exactly as typed; the numbers are obtained by
    // parse_range, which has its own test below.
    EXPECT_EQ(o.db_range, "-80:5");
    EXPECT_EQ(o.time_span, 64);
    EXPECT_EQ(o.delay_range, "0:40.5");
    EXPECT_TRUE(o.log_freq);
    EXPECT_EQ(o.fs, 44100.0);
    EXPECT_TRUE(o.quiet);
    // An empty --connect= counts as given and yields no outlets. The flag is what tells this apart
    // from leaving the option out, where the list is empty too.
    EXPECT_TRUE(o.connect_given);
    EXPECT_TRUE(o.connect.empty());
    EXPECT_EQ(o.messages, (std::vector<std::string>{"-1 0 0 0 0", "list 1 0 0 0 0"}));

    // A fresh Options is parsed with no arguments at all, so the values seen are the defaults and
    // not leftovers from the line above. A frequency of 0 can serve as "not given" because --fs 0
    // is refused.
    Options defaults;
    const char *none[] = {"vantro"};
    ASSERT_EQ(parse_options(1, none, &defaults, &error), ParseResult::run);
    EXPECT_EQ(defaults.time_span, 0);
    EXPECT_EQ(defaults.fs, 0.0);
    EXPECT_FALSE(defaults.log_freq || defaults.quiet);
    EXPECT_TRUE(defaults.db_range.empty() && defaults.delay_range.empty());
}

TEST(Range, Parses) {
    // The low end must be strictly below the high end, so 5:5 fails. Both sides need a number, a
    // third field is refused, and blanks are not skipped on either side of the colon. A minus sign
    // or an exponent may appear in both numbers: -1e3:-1e2 gives -1000 and -100.
    struct Case {
        const char *text;
        bool ok;
        double low, high;
    } const cases[] = {
        {"-80:5", true, -80, 5}, {"0:40.5", true, 0, 40.5}, {"-1e3:-1e2", true, -1000, -100},
        {"5:5", false, 0, 0},    {":5", false, 0, 0},       {"1:", false, 0, 0},
        {"1", false, 0, 0},      {"1:2:3", false, 0, 0},    {"nan:1", false, 0, 0},
        {" 1:2", false, 0, 0},   {"1: 2", false, 0, 0},     {"", false, 0, 0},
    };
    for (const Case &c : cases) {
        // Starting values that no row expects, so a success that forgot to write its outputs would
        // show.
        double low = 42, high = 43;
        std::string error;
        EXPECT_EQ(parse_range(c.text, &low, &high, &error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(low, c.low) << c.text;
            EXPECT_EQ(high, c.high) << c.text;
        } else {
            // A refused range leaves the caller's low value as it was and explains itself in the
            // error text.
            EXPECT_EQ(low, 42) << c.text;
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

// With no --connect on the line the flag stays false, and that, not the content of the list, is
// what marks the default choice of outlets. An unset module is likewise left as an empty string
// for the caller to deal with.
TEST(ParseOptions, DefaultsConnectEverythingInJsonl) {
    const char *argv[] = {"vantro", "buttertest_double"};
    Options o;
    std::string error;
    ASSERT_EQ(parse_options(2, argv, &o, &error), ParseResult::run);
    EXPECT_FALSE(o.connect_given);
    EXPECT_EQ(o.format, Format::jsonl);
    EXPECT_TRUE(o.module.empty());
}

TEST(OutletList, Parses) {
    // Blank text means no outlets and is valid, but an empty item between or after commas is an
    // error. Repeats collapse onto their first appearance, so 4,4,0 gives 4 and 0. Signs are
    // refused, even a plus, and the 20-digit number is there because it does not fit in a long.
    struct Case {
        const char *text;
        bool ok;
        std::vector<long> outlets;
    } const cases[] = {
        {"0,1,5", true, {0, 1, 5}}, {"", true, {}},          {"  ", true, {}},
        {" 2 , 3 ", true, {2, 3}},  {"4,4,0", true, {4, 0}}, {"-1", false, {}},
        {"1,,2", false, {}},        {"1,", false, {}},       {"x", false, {}},
        {"+1", false, {}},          {"1.5", false, {}},      {"99999999999999999999", false, {}},
    };
    for (const Case &c : cases) {
        // The vector starts with a 42 in it, so a parser that appended to the old content instead
        // of replacing it would fail, most plainly on the rows that expect an empty list.
        std::vector<long> got{42};
        std::string error;
        EXPECT_EQ(parse_outlet_list(c.text, &got, &error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(got, c.outlets) << c.text;
        } else {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

TEST(FormatNumber, ShortestForms) {
    // The sign of negative zero is kept. Exponents have at least two digits, as printf writes
    // them, so 1e-5 comes out as 1e-05. Infinities and NaN are bare words here; whether they need
    // quotes is up to each writer.
    struct Case {
        double v;
        const char *text;
    } const cases[] = {
        {1.0, "1"},
        {0.1, "0.1"},
        {1.5, "1.5"},
        {-0.0, "-0"},
        {1e-5, "1e-05"},
        {1e21, "1e+21"},
        {0.7071067811865476, "0.7071067811865476"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(format_number(c.v), c.text) << c.text;
}

// Every finite double reads back bit for bit, in no more characters than the shortest %g form.
TEST(FormatNumber, RoundTripsAndIsShortest) {
    // The fixed seed makes the random part the same on every run with a standard library that
    // follows the mt19937_64 definition, so a failure can be repeated.
    std::mt19937_64 rng(12345);
    // Chosen by hand for the ends of the range, which random patterns would hardly ever hit: the
    // smallest normal and subnormal numbers, the largest finite one, and values that need 16 or 17
    // digits.
    std::vector<double> values{DBL_MIN,   DBL_MAX, DBL_TRUE_MIN,        DBL_EPSILON,
                               1.0 / 3.0, 5e-324,  123456789012345678.0};
    for (int i = 0; i < 2000; ++i) {
        // Random bits rather than random values spread the samples over all exponents and both
        // signs. Patterns with all exponent bits set are infinities or NaNs, about one in 2048,
        // and are dropped because the comparisons below are meant for finite numbers.
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v))
            values.push_back(v);
    }
    for (double v : values) {
        const std::string s = format_number(v);
        const double back = std::strtod(s.c_str(), nullptr);
        // Comparing bytes is stricter than comparing values, since == would accept 0 in place of
        // -0.
        ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << s;
        char shorter[40];
        int digits = 1;
        // Tries %g with one more digit each time until the text reads back as v. Since 17
        // significant digits identify any double, the loop breaks by then and leaves the shortest
        // such text in the buffer. For 0.1 it stops at one digit; 123456789012345678.0 needs all
        // 17 and gives 1.2345678901234568e+17, 22 characters. The check that follows is an upper
        // limit, not equality, so a plain spelling of that number in 18 digits would pass too.
        for (; digits <= 17; ++digits) {
            std::snprintf(shorter, sizeof shorter, "%.*g", digits, v);
            if (std::strtod(shorter, nullptr) == v)
                break;
        }
        // No longer than the shortest %g text that reads back.
        ASSERT_LE(s.size(), std::strlen(shorter)) << s << " vs " << shorter;
    }
}

TEST(Writers, JsonlLine) {
    // Five atoms cover a whole float, a fraction, the two kinds of value JSON has no number for,
    // and an integer atom.
    t_atom a[5];
    atom_setfloat(&a[0], 1.0);
    atom_setfloat(&a[1], 1.5);
    atom_setfloat(&a[2], std::numeric_limits<double>::infinity());
    atom_setfloat(&a[3], std::nan(""));
    atom_setlong(&a[4], -3);
    const std::string line = JsonlWriter::line(5, "step response", 5, a);
    // Infinity and NaN are written as quoted strings, because bare words would make the line
    // invalid JSON; the accept call confirms that the whole line parses.
    EXPECT_EQ(line, R"({"outlet":5,"view":"step response","values":[1,1.5,"inf","nan",-3]})");
    EXPECT_TRUE(nlohmann::json::accept(line));
    // The count decides how many atoms are written, not the array: with 0 the same five atoms give
    // an empty list.
    EXPECT_EQ(JsonlWriter::line(0, "magnitude response", 0, a),
              R"({"outlet":0,"view":"magnitude response","values":[]})");
}

TEST(Writers, JsonlEscapesTexts) {
    t_atom a[1];
    // The symbol holds a quote, a backslash and a newline, the characters that would break a
    // string or split the line if written raw. Parsing the line back must return the same text,
    // both for the value and for the view's name.
    atom_setsym(&a[0], gensym("say \"hi\"\\\n"));
    const std::string line = JsonlWriter::line(1, "a \"view\"", 1, a);
    ASSERT_TRUE(nlohmann::json::accept(line)) << line;
    const auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j["view"], "a \"view\"");
    EXPECT_EQ(j["values"][0], "say \"hi\"\\\n");
    // The byte 0xff never occurs in valid UTF-8, and the JSON parser refuses strings that are not
    // valid UTF-8, so the writer cannot pass the byte through. The test asks only for an
    // acceptable line, not for a particular replacement.
    atom_setsym(&a[0], gensym("bad \xff utf8"));
    EXPECT_TRUE(nlohmann::json::accept(JsonlWriter::line(1, "v", 1, a)));
}

TEST(Writers, CsvLine) {
    t_atom a[4];
    atom_setfloat(&a[0], 0.25);
    atom_setfloat(&a[1], -std::numeric_limits<double>::infinity());
    atom_setsym(&a[2], gensym("a,b"));
    atom_setlong(&a[3], 7);
    // The outlet number is the first field and there is no view name. A symbol with a comma in it
    // is quoted so that it stays one field, while infinity is left bare, unlike in the JSON lines.
    EXPECT_EQ(CsvWriter::line(4, 4, a), "4,0.25,-inf,\"a,b\",7");
    // An empty list leaves the outlet number alone, with no trailing comma.
    EXPECT_EQ(CsvWriter::line(3, 0, a), "3");
}

// A dictionary read from JSON text, freed at the end of the scope.
struct FromJson {
    std::string error; // before d: d's initialiser writes it
    t_dictionary *d;
    explicit FromJson(const std::string &text)
        : error(), d(dictionary_from_json_text(text, "test.json", &error)) {}
    // Frees the dictionary and everything read out of it, so atoms and nested dictionaries
    // obtained from d must not be used after this object is gone. Copying is deleted because two
    // owners would free the same dictionary twice.
    ~FromJson() { dictionary_free(d); }
    FromJson(const FromJson &) = delete;
    FromJson &operator=(const FromJson &) = delete;
};

TEST(JsonIntake, MapsEachKindOfValue) {
    // The text holds one entry for each kind of value, with objects nested two deep. The number
    // under "big" is 2^64 - 1, too large for a signed 64-bit integer.
    FromJson j(R"({"schema": "tapsmith", "order": 4, "gain": 0.5, "whole_real": 2.0, "flag": true,
                   "big": 18446744073709551615, "numerator": [1, 0.5, "x", false],
                   "empty": [], "sub": {"inner": -7, "deeper": {"s": "y"}}})");
    ASSERT_NE(j.d, nullptr) << j.error;
    long argc = 0;
    t_atom *argv = nullptr;
    // Expected atom type and value for each single value. An integer becomes a long, but 2.0 stays
    // a float because it was written with a fraction. True becomes the long 1. The oversized
    // integer falls back to a float, which rounds it to 2^64, just as the literal in the table is
    // rounded.
    struct Scalar {
        const char *key;
        long type;
        double value;
        const char *sym;
    } const scalars[] = {
        {"schema", VT_SYM, 0, "tapsmith"}, {"order", VT_LONG, 4, nullptr},
        {"gain", VT_FLOAT, 0.5, nullptr},  {"whole_real", VT_FLOAT, 2.0, nullptr},
        {"flag", VT_LONG, 1, nullptr},     {"big", VT_FLOAT, 18446744073709551615.0, nullptr},
    };
    for (const Scalar &s : scalars) {
        ASSERT_EQ(dictionary_getatoms(j.d, gensym(s.key), &argc, &argv), 0) << s.key;
        ASSERT_EQ(argc, 1) << s.key;
        EXPECT_EQ(argv[0].type, s.type) << s.key;
        if (s.type == VT_SYM) {
            // Symbols are interned by gensym, so equal texts give the same pointer and comparing
            // pointers is enough.
            EXPECT_EQ(argv[0].value.s, gensym(s.sym)) << s.key;
        } else {
            // atom_getfloat converts a long as well, which lets one column of doubles serve both
            // number types; the type itself was checked above.
            EXPECT_EQ(atom_getfloat(&argv[0]), s.value) << s.key;
        }
        // A single value can be read as a list of one atom, yet it must not pass for an array:
        // asking for one reports the wrong type.
        t_object *arr = nullptr;
        EXPECT_EQ(dictionary_getatomarray(j.d, gensym(s.key), &arr), VANTRO_ERR_WRONG_TYPE)
            << s.key;
    }
    t_object *arr = nullptr;
    ASSERT_EQ(dictionary_getatomarray(j.d, gensym("numerator"), &arr), 0);
    int64_t count = 0;
    t_atom *atoms = nullptr;
    // The array object is asked by message for its atoms and answers through the two pointers, so
    // count has to be the 64-bit integer the method writes.
    object_method_imp(arr, gensym("getatoms64"), &count, &atoms);
    ASSERT_EQ(count, 4);
    // Elements keep their own types within one array: 1 is a long next to the float 0.5, and false
    // arrives as the long 0.
    EXPECT_EQ(atoms[0].type, VT_LONG);
    EXPECT_EQ(atoms[1].type, VT_FLOAT);
    EXPECT_EQ(atoms[2].value.s, gensym("x"));
    EXPECT_EQ(atoms[3].value.l, 0);
    // An empty array is stored as an entry of its own, so the lookup succeeds instead of reporting
    // a missing key.
    ASSERT_EQ(dictionary_getatomarray(j.d, gensym("empty"), &arr), 0);
    // Both are borrowed from the dictionary that holds them; only the outermost one is freed, by
    // FromJson.
    t_dictionary *sub = nullptr, *deeper = nullptr;
    ASSERT_EQ(dictionary_getdictionary(j.d, gensym("sub"), &sub), 0);
    double inner = 0;
    // The value was written as the integer -7, and reading it as a float converts it.
    ASSERT_EQ(dictionary_getfloat(sub, gensym("inner"), &inner), 0);
    EXPECT_EQ(inner, -7.0);
    ASSERT_EQ(dictionary_getdictionary(sub, gensym("deeper"), &deeper), 0);
    t_symbol *s = nullptr;
    ASSERT_EQ(dictionary_getsym(deeper, gensym("s"), &s), 0);
    EXPECT_EQ(s, gensym("y"));
}

struct BadJsonCase {
    const char *name;
    std::string text;
    std::vector<const char *> parts; // all must appear in the one-line error
};

void PrintTo(const BadJsonCase &c, std::ostream *os) {
    *os << c.name;
}

// Each row is a text that must be refused as a whole: there is no partly filled dictionary to fall
// back on, only the message.
class JsonIntakeErrors : public ::testing::TestWithParam<BadJsonCase> {};

TEST_P(JsonIntakeErrors, OneLineNamingFileAndPlace) {
    const BadJsonCase &c = GetParam();
    FromJson j(c.text);
    EXPECT_EQ(j.d, nullptr);
    // A search backwards from position 0 can match only at the very start, so this checks that the
    // message begins with the file's name.
    EXPECT_EQ(j.error.rfind("test.json: ", 0), 0u) << j.error;
    EXPECT_EQ(j.error.find('\n'), std::string::npos) << j.error;
    for (const char *p : c.parts)
        EXPECT_NE(j.error.find(p), std::string::npos) << p << " in: " << j.error;
}

// Lines and columns count from 1, rows and elements from 0. In the out-of-range case the second
// line is a blank, "gain" in quotes, a colon and a blank, nine characters, which puts 1e400 at
// column 10. A nested key is given as its path, such as s.t. The 100000 brackets must be turned
// down for being an array at the top, without their depth causing trouble first.
const BadJsonCase kBadJson[] = {
    {"syntax", "{\n  \"a\": 1,,\n}", {"line 2, column"}},
    {"empty_file", "", {"line 1, column 1"}},
    {"truncated", "{\"a\": [1, 2", {"line 1, column"}},
    {"top_level_array", "\n\n  [1, 2]", {"line 3, column 3", "top level is an array"}},
    {"top_level_number", "42", {"line 1, column 1", "an integer"}},
    {"null_value", "{\"a\": null}", {"key 'a'", "null"}},
    // Valid JSON grammar, but no double holds it: the parser's range error, with its place.
    {"number_out_of_range", "{\"a\": 1,\n \"gain\": 1e400}", {"line 2, column 10", "1e400"}},
    {"nested_array", "{\"z\": [1, [2]]}", {"key 'z', element 1", "an array"}},
    {"object_in_array", "{\"z\": [{}]}", {"key 'z', element 0", "an object"}},
    {"null_deep", "{\"s\": {\"t\": null}}", {"key 's.t'"}},
    {"deep_objects",
     std::string(200 * 6, ' ') +
         [] {
             // Builds 200 objects nested in one another around the number 1; with two levels it
             // would be {"a":{"a":1}}. The text is valid JSON, so the depth alone is what gets it
             // refused.
             std::string s;
             for (int i = 0; i < 200; ++i)
                 s += "{\"a\":";
             s += "1";
             for (int i = 0; i < 200; ++i)
                 s += "}";
             return s;
         }(),
     {"nested deeper than"}},
    {"deep_arrays", std::string(100000, '[') + std::string(100000, ']'), {"top level is an array"}},
    // The layouts other tools write, where they cannot be read.
    {"sos_row_a0_zero",
     R"({"sos": [[1, 0, 0, 1, 0, 0], [1, 2, 1, 0, 0.5, 0]]})",
     {"key 'sos', row 1", "a0 is 0"}},
    {"sos_rows_mixed",
     R"({"sos": [[1, 0, 0, 1, 0, 0], [1, 2, 1, 0.5, 0]]})",
     {"key 'sos', row 1", "all six numbers", "all five"}},
    {"sos_row_of_four", R"({"sos": [[1, 0, 0, 1]]})", {"key 'sos', row 0"}},
    {"sos_rows_and_numbers", R"({"sos": [[1, 0, 0, 0, 0], 1, 0, 0, 0, 0]})", {"key 'sos', row 1"}},
    {"sos_row_with_symbol", R"({"sos": [[1, 0, 0, 1, "x", 0]]})", {"key 'sos', row 0"}},
    {"pole_of_three", R"({"poles": [[0.5, 0.1, 0]]})", {"key 'poles', element 0", "[re, im]"}},
    {"zero_not_a_pair", R"({"zeroes": [[0, 0], 1]})", {"key 'zeroes', element 1", "[re, im]"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, JsonIntakeErrors, ::testing::ValuesIn(kBadJson),
                         [](const auto &info) { return std::string(info.param.name); });

// The layouts other tools write: the flat lists the object takes, and the one note of each.
struct LayoutCase {
    const char *name;
    std::string text;
    // The entry to read back; a text may hold others, as the one with complex zeros does.
    const char *key;
    std::vector<double> values;     // the array under `key` as read
    std::vector<std::string> notes; // the intake's notes, all of them
};

void PrintTo(const LayoutCase &c, std::ostream *os) {
    *os << c.name;
}

// Where JsonIntakeErrors covers texts that are refused, this suite covers those that are accepted
// after being rearranged.
class JsonLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(JsonLayouts, ReadAsTheFlatListsWithANote) {
    const LayoutCase &c = GetParam();
    std::string error;
    std::vector<std::string> notes;
    // The fourth argument collects the notes. FromJson does not pass it, which is why this test
    // handles the dictionary itself and frees it at the end.
    t_dictionary *d = dictionary_from_json_text(c.text, "test.json", &error, &notes);
    ASSERT_NE(d, nullptr) << error;
    long argc = 0;
    t_atom *argv = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym(c.key), &argc, &argv), 0);
    std::vector<double> got;
    // The atoms may be a mix of longs and floats, since 1 and -0.5 can stand in the same row;
    // converting each to double allows one comparison with the expected list.
    for (long k = 0; k < argc; ++k)
        got.push_back(atom_getfloat(&argv[k]));
    EXPECT_EQ(got, c.values);
    // The lists are compared whole, so a second note, or any note on a flat layout, fails the
    // case.
    EXPECT_EQ(notes, c.notes);
    dictionary_free(d);
}

// A row of six loses its a0 and keeps the other five, divided by a0 when that is not 1. The row
// 0.5 0 0 4 1 2 has a0 = 4 and becomes 0.125 0 0 0.25 0.5. The note names just the rows that were
// divided, here 0 and 2. Rows and pairs are counted in the note with singular and plural kept
// apart, hence the cases with a single one.
const LayoutCase kLayouts[] = {
    {"sos_rows_of_six",
     R"({"sos": [[1, 2, 1, 1, -0.5, 0.25], [1, 0, 0, 1, 0.5, 0]]})",
     "sos",
     {1, 2, 1, -0.5, 0.25, 1, 0, 0, 0.5, 0},
     {"test.json: \"sos\" read as 2 rows of six (b0 b1 b2 a0 a1 a2), passed to the object as "
      "the flat list of five per section"}},
    // Each row divided by its a0: exact here (powers of two).
    {"sos_rows_of_six_a0_not_1",
     R"({"sos": [[2, 4, 2, 2, -1, 0.5], [1, 0, 0, 1, 0, 0], [0.5, 0, 0, 4, 1, 2]]})",
     "sos",
     {1, 2, 1, -0.5, 0.25, 1, 0, 0, 0, 0, 0.125, 0, 0, 0.25, 0.5},
     {"test.json: \"sos\" read as 3 rows of six (b0 b1 b2 a0 a1 a2), passed to the object as "
      "the flat list of five per section; rows 0 and 2 have a0 other than 1: divided by it"}},
    {"sos_rows_of_five",
     R"({"sos": [[1, 2, 1, -0.5, 0.25]]})",
     "sos",
     {1, 2, 1, -0.5, 0.25},
     {"test.json: \"sos\" read as 1 row of five (b0 b1 b2 a1 a2), passed to the object as the "
      "flat list of five per section"}},
    {"complex_poles",
     R"({"poles": [[0.5, 0.25], [0.5, -0.25], [-0.75, 0]]})",
     "poles",
     {0.5, 0.25, 0.5, -0.25, -0.75, 0},
     {"test.json: \"poles\" read as 3 [re, im] pairs, passed to the object as the flat list re "
      "im re im ..."}},
    {"complex_zeros",
     R"({"zeroes": [[-1, 0]], "poles": [0.5, 0]})",
     "zeroes",
     {-1, 0},
     {"test.json: \"zeroes\" read as 1 [re, im] pair, passed to the object as the flat list re "
      "im re im ..."}},
    // The flat layouts pass as they are, without a note.
    {"flat_sos", R"({"sos": [1.5, 2, 1, -0.5, 0.25]})", "sos", {1.5, 2, 1, -0.5, 0.25}, {}},
    {"flat_poles", R"({"poles": [0.5, 0.25]})", "poles", {0.5, 0.25}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, JsonLayouts, ::testing::ValuesIn(kLayouts),
                         [](const auto &info) { return std::string(info.param.name); });

// The directory does not exist, so the file cannot be opened. The caller gets no dictionary, and
// the message repeats the full path as it was given.
TEST(JsonIntake, UnreadableFile) {
    std::string error;
    EXPECT_EQ(dictionary_from_json_file("/nonexistent/dir/f.json", &error), nullptr);
    EXPECT_NE(error.find("cannot read /nonexistent/dir/f.json"), std::string::npos) << error;
}

} // namespace
