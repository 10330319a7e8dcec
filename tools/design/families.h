// The filter families respscope-design knows, one record each, and the band types. The options,
// their checks and messages, the design chain, the order search, the written description, the
// plots' titles and the live page (GET /api/families) read these records: a family is added
// here, with the code that computes it, and nowhere else.
#pragma once

#include <string>
#include <vector>

#include "design_chain.h"

struct t_zpk;

namespace respscope::design {

// How a family's filter comes back from the digital state space.
enum class Zeros {
    none,        // not designed by the IIR chain (FIR)
    fixed,       // no finite analog zeros: the band type fixes the digital ones (±1, e^{±jω})
    transmission // finite analog zeros: the state space's transmission zeros
};

// Where the numerator's gain is referenced.
enum class GainReference {
    none,        // not designed by the IIR chain (FIR)
    unit,        // unit gain at the band's reference frequency
    ripple,      // as unit, but an even order sits at -ripple there
    feedthrough, // the state space's feed-through times the transmission zeros' polynomial
};

// How much a design method needs an option (named without its dashes: "order", "ripple").
enum class Role {
    required, // the method refuses to run without it
    optional, // read when given, a default otherwise
    check,    // read only to check that it agrees with what the other options imply
};

struct OptionUse {
    const char *name;
    Role role;
    // Read only when the option `when` holds `when_value` ("window", "kaiser"), or always.
    const char *when = nullptr;
    const char *when_value = nullptr;
};

// One way to design a family: its name ("order", "requirement", "window", "remez") and what it
// reads. The command line picks it by the options given (--pass and --stop: a requirement) and,
// where the family has --method, by the method's choice.
struct DesignMethod {
    const char *name;
    std::vector<OptionUse> options;
    // The value of --method that picks it, or null where the family has no --method. The first
    // method's choice is the default: its methods are picked when --method is not given.
    const char *choice = nullptr;
    // Designs from a requirement (pass and stop edges, levels): the order or taps follow.
    bool requirement = false;
    bool reads(const std::string &option) const;
};

// The analog prototype of the request's order and levels (the host allocator's record).
using Prototype = t_zpk *(*)(const Request &request);
// The real-valued order at which a family meets both levels (10^(dB/10) - 1 each) at the
// prototype's selectivity ratio.
using OrderFormula = double (*)(double ratio, double pass, double stop);
// How far a design of order n moves its analog band edges from the passband edges (a scale),
// for the families whose --freq edges are not passband edges.
using EdgeScale = double (*)(double pass, double stop, double n);

struct FamilyRecord {
    const char *name = "";       // --family value and the description's "response"
    const char *title = "";      // the name in prose ("Chebyshev type I"), for titles
    const char *gloss = "";      // what --help says beside the name ("passband ripple"), or ""
    Family family = Family::fir; // Family::fir: designed by the window method (fir_cli.h)
    std::vector<Band> bands;
    std::vector<DesignMethod> methods; // the first one designs from --order (or --taps)
    Prototype prototype = nullptr;     // IIR only
    Zeros zeros = Zeros::none;
    GainReference gain = GainReference::none;
    // An even order's passband starts at the bottom of the ripple band (-ripple dB) at the
    // band's reference frequency (type I and elliptic).
    bool even_order_at_ripple = false;
    // The response names handed to lp2bs and zpk2sos: the library selects its special cases
    // (type II's unit feed-through in lp2bs; fixed numerators or zero pairing in zpk2sos) by
    // them, so a family passes the name of the library family it resembles in structure.
    const char *bandstop_response = "";
    const char *sections_response = "";
    OrderFormula order_formula = nullptr; // null: no minimum-order formula (no requirements)
    EdgeScale edge_scale = nullptr; // null: the design keeps the passband edges of a requirement

    // Whether the family's design from --order (the first method) reads the option.
    bool reads(const std::string &option) const { return methods.front().reads(option); }
    // Whether it needs the option there.
    bool needs(const std::string &option) const;
    const DesignMethod *method(const std::string &method_name) const;
    // Whether the command line picks the method without --method (its choice is the default).
    bool picked_by_default(const DesignMethod &method) const;
};

// Whether the family is an audio one (biquad, notch, peak, comb, eq): designed from formulas by
// audio_cli.h, no prototype, no band type.
bool is_audio(Family family);

// Every family, in the order the usage and the page list them.
const std::vector<FamilyRecord> &family_records();
// The record of a family by its name, or null.
const FamilyRecord *find_family(const std::string &name);
// The record of a family by its id.
const FamilyRecord &family_record(Family family);

struct BandRecord {
    Band band;
    const char *name;  // "lowpass", ...
    const char *title; // "low-pass", ...
    bool two_edges;
};
const std::vector<BandRecord> &band_records();
const BandRecord &band_record(Band band);
// The record of a band type by its name, or null.
const BandRecord *find_band(const std::string &name);

// The records as JSON text for the live page: {"families": [every family's name, title, bands
// and design methods, each as {"name", "choice" (when it has one), "requirement": true or
// false, "options": the options it reads as {"name", "role": "required", "optional" or
// "check", and "when": {option: value} when conditional}}], "bands": [{"name", "title",
// "edges": 1 or 2}], "biquad_types": [{"name", "gain": whether the type takes one}]}.
std::string family_table_json();

} // namespace respscope::design
