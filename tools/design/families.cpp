// The family and band records, their look-ups and their JSON form for the live page.
#include "families.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "audio_biquad.h"
#include "requirements.h"
#include "respscope/filtermath.h"
#include "vantro/symbol.h"

namespace respscope::design {
namespace {

// Built on each call (no namespace-scope vectors: the records may be read during another file's
// static initialisation).
std::vector<Band> all_bands() {
    // The order here is the order in which family_table_json lists a family's bands.
    return {Band::lowpass, Band::highpass, Band::bandpass, Band::bandstop};
}

// The design from an order: the band, the order and the edges, then what the family reads.
DesignMethod order_method(std::vector<OptionUse> levels) {
    // Only the name and the options are given, so the remaining fields keep their defaults,
    // including the choice. The three options here come first and the family's own levels follow.
    // With kRipple and kAttenuation the list reads band, order, freq, ripple, attenuation.
    DesignMethod method{
        "order", {{"band", Role::required}, {"order", Role::required}, {"freq", Role::required}}};
    method.options.insert(method.options.end(), levels.begin(), levels.end());
    return method;
}

// The design from requirements: the band follows from the edges, the order from the levels.
DesignMethod requirement_method() {
    // The null choice is spelled out because the requirement flag comes after it in the aggregate.
    // With no choice, picked_by_default accepts this method in whichever family lists it.
    return {"requirement",
            {{"pass", Role::required},
             {"stop", Role::required},
             {"gpass", Role::required},
             {"gstop", Role::required}},
            nullptr,
            true};
}

// The prototype functions share one signature so that a record can hold any of them as a plain
// function pointer; each takes from the request only the values its family reads. The result
// starts as null, so a call that sets nothing yields null. The pointer passes to the caller, and
// nothing here frees it.
t_zpk *butterworth_prototype(const Request &request) {
    t_zpk *result = nullptr;
    filtermath_buttap(request.order, &result);
    return result;
}

t_zpk *chebyshev1_prototype(const Request &request) {
    t_zpk *result = nullptr;
    filtermath_cheby1ap(request.order, request.ripple_db, &result);
    return result;
}

t_zpk *chebyshev2_prototype(const Request &request) {
    t_zpk *result = nullptr;
    filtermath_cheby2ap(request.order, request.attenuation_db, &result);
    return result;
}

// The norm travels as a symbol, so the request's value is first turned into its name and then
// interned with gensym.
t_zpk *bessel_prototype(const Request &request) {
    t_zpk *result = nullptr;
    filtermath_besselap_norm(request.order, gensym(norm_name(request.norm)), &result);
    return result;
}

// The ripple comes before the attenuation in the call; both are plain numbers in dB, so swapping
// them would still compile.
t_zpk *elliptic_prototype(const Request &request) {
    t_zpk *result = nullptr;
    filtermath_ellipap(request.order, request.ripple_db, request.attenuation_db, &result);
    return result;
}

// Shared by the Chebyshev and elliptic records. As constexpr values they exist before any dynamic
// initialisation, so a record built during another file's static initialisation can still read
// them.
constexpr OptionUse kRipple{"ripple", Role::required};
constexpr OptionUse kAttenuation{"attenuation", Role::required};

FamilyRecord butterworth_record() {
    FamilyRecord r;
    r.name = "butterworth";
    r.title = "Butterworth";
    r.family = Family::butterworth;
    r.bands = all_bands();
    // The order method comes first on purpose: needs looks only at the first method. An empty list
    // means that no level is read beyond band, order and freq.
    r.methods = {order_method({}), requirement_method()};
    r.prototype = butterworth_prototype;
    r.zeros = Zeros::fixed;
    r.gain = GainReference::unit;
    r.bandstop_response = "butterworth";
    r.sections_response = "butterworth";
    r.order_formula = butterworth_order;
    r.edge_scale = butterworth_edge_scale;
    return r;
}

FamilyRecord chebyshev1_record() {
    FamilyRecord r;
    r.name = "chebyshev-1";
    r.title = "Chebyshev type I";
    r.gloss = "passband ripple";
    r.family = Family::chebyshev1;
    r.bands = all_bands();
    r.methods = {order_method({kRipple}), requirement_method()};
    r.prototype = chebyshev1_prototype;
    r.zeros = Zeros::fixed;
    r.gain = GainReference::ripple;
    r.even_order_at_ripple = true;
    r.bandstop_response = "chebyshev-1";
    r.sections_response = "chebyshev-1";
    r.order_formula = chebyshev_order;
    return r;
}

FamilyRecord chebyshev2_record() {
    FamilyRecord r;
    r.name = "chebyshev-2";
    r.title = "Chebyshev type II";
    r.gloss = "stopband attenuation";
    r.family = Family::chebyshev2;
    r.bands = all_bands();
    r.methods = {order_method({kAttenuation}), requirement_method()};
    r.prototype = chebyshev2_prototype;
    r.zeros = Zeros::transmission;
    r.gain = GainReference::feedthrough;
    r.bandstop_response = "chebyshev-2";
    r.sections_response = "chebyshev-2";
    // Both Chebyshev types share one order formula, since the same ripple, attenuation and edge
    // ratio give the same minimum order for either.
    r.order_formula = chebyshev_order;
    r.edge_scale = chebyshev2_edge_scale;
    return r;
}

// Like type II in its zeros (conjugate pairs on the axis; for odd N the pair +1, -1 of a
// band-pass), but its feed-through is not 1: lp2bs must compute it (DC sits at -rp for even N).
FamilyRecord elliptic_record() {
    FamilyRecord r;
    r.name = "elliptic";
    r.title = "elliptic";
    r.gloss = "both";
    r.family = Family::elliptic;
    r.bands = all_bands();
    r.methods = {order_method({kRipple, kAttenuation}), requirement_method()};
    r.prototype = elliptic_prototype;
    r.zeros = Zeros::transmission;
    r.gain = GainReference::feedthrough;
    r.even_order_at_ripple = true;
    r.bandstop_response = "elliptic";
    // The sections go by the type II name while bandstop_response keeps the family's own, so the
    // two fields cannot be merged into one.
    r.sections_response = "chebyshev-2";
    r.order_formula = elliptic_order;
    return r;
}

// Like Butterworth: no finite zeros, unit gain at DC.
FamilyRecord bessel_record() {
    FamilyRecord r;
    r.name = "bessel";
    r.title = "Bessel";
    r.gloss = "flat group delay";
    r.family = Family::bessel;
    r.bands = all_bands();
    // Bessel has no requirement method, and accordingly its record sets no order_formula. The norm
    // is optional, so needs answers false for it.
    r.methods = {order_method({{"norm", Role::optional}})};
    r.prototype = bessel_prototype;
    r.zeros = Zeros::fixed;
    r.gain = GainReference::unit;
    r.bandstop_response = "bessel";
    r.sections_response = "butterworth";
    return r;
}

// The window method and a kaiser window from the stopband attenuation (no passband loss to
// give), the default; --method picks the equiripple exchange (by taps, or the fewest taps that
// meet a requirement), least squares or frequency sampling. Not designed by the IIR chain.
FamilyRecord fir_record() {
    constexpr OptionUse kTaps{"taps", Role::required};
    // The last two fields are a condition: beta is required only when the window option is kaiser.
    // Because of that condition, needs answers false for beta even though its role is required.
    constexpr OptionUse kKaiserBeta{"beta", Role::required, "window", "kaiser"};
    constexpr OptionUse kBands{"bands", Role::required};
    constexpr OptionUse kDesired{"desired", Role::required};
    constexpr OptionUse kWeight{"weight", Role::optional};
    constexpr OptionUse kGridDensity{"grid-density", Role::optional};
    FamilyRecord r;
    r.name = "fir";
    r.title = "FIR";
    r.family = Family::fir;
    r.bands = all_bands();
    // The first entry fixes the default choice, "window", so picked_by_default accepts both
    // "window" and "requirement", which carry that choice, and rejects the other four. Moving
    // another method to the front would change the default and what needs reports.
    r.methods = {
        {"window",
         {{"band", Role::required},
          kTaps,
          {"freq", Role::required},
          {"window", Role::optional},
          kKaiserBeta},
         "window"},
        {"requirement",
         {{"pass", Role::required},
          {"stop", Role::required},
          {"gstop", Role::required},
          {"band", Role::check}},
         "window",
         true},
        {"remez",
         {kTaps, kBands, kDesired, kWeight, {"type", Role::optional}, kGridDensity},
         "remez"},
        {"remez-requirement",
         {{"pass", Role::required},
          {"stop", Role::required},
          {"gpass", Role::required},
          {"gstop", Role::required},
          {"band", Role::check},
          {"type", Role::check},
          kGridDensity},
         "remez",
         true},
        {"firls", {kTaps, kBands, kDesired, kWeight}, "firls"},
        {"firwin2",
         {kTaps,
          {"freq-points", Role::required},
          {"gains", Role::required},
          {"window", Role::optional},
          kKaiserBeta,
          {"antisymmetric", Role::optional}},
         "firwin2"},
    };
    return r;
}

// The audio families: one section (or a comb) from its formulas, frequencies in Hz with --fs,
// else fractions of the Nyquist frequency. --fs is read by every family.
FamilyRecord audio_record(const char *name, const char *title, Family id, DesignMethod method) {
    // The bands list stays empty, so the JSON table shows an empty array for these families, and
    // the prototype and order fields keep their defaults. Each audio family has exactly one
    // method, which is therefore also its first.
    FamilyRecord r;
    r.name = name;
    r.title = title;
    r.family = id;
    r.methods = {std::move(method)};
    return r;
}

FamilyRecord biquad_record() {
    // Slope and gain each depend on the value of type. Gain is required only under its condition,
    // so needs("gain") is false while needs("freq") and needs("type") are true.
    return audio_record("biquad", "audio biquad", Family::biquad,
                        {"section",
                         {{"type", Role::required},
                          {"freq", Role::required},
                          {"q", Role::optional},
                          {"bw", Role::optional},
                          {"slope", Role::optional, "type", "lowshelf"},
                          {"gain", Role::required, "type", "peaking"}}});
}

FamilyRecord notch_record() {
    return audio_record("notch", "second-order notch", Family::notch,
                        {"section", {{"freq", Role::required}, {"q", Role::required}}});
}

FamilyRecord peak_record() {
    return audio_record("peak", "second-order peak", Family::peak,
                        {"section", {{"freq", Role::required}, {"q", Role::required}}});
}

FamilyRecord comb_record() {
    return audio_record("comb", "comb", Family::comb,
                        {"comb",
                         {{"freq", Role::required},
                          {"q", Role::required},
                          {"comb-kind", Role::optional},
                          {"pass-zero", Role::optional}}});
}

FamilyRecord eq_record() {
    // The option called band is the equaliser's own here; the record lists no low-pass to
    // band-stop bands for it to choose from.
    return audio_record("eq", "equaliser", Family::eq, {"bands", {{"band", Role::required}}});
}

} // namespace

// Relies on the order of the Family enumerators: biquad must be the first audio family, and a
// family that is not audio must be declared before it.
bool is_audio(Family family) {
    return family >= Family::biquad;
}

// Counts an option whatever its role or condition, so the FIR window method reads beta even when
// the window is not kaiser.
bool DesignMethod::reads(const std::string &option) const {
    for (const OptionUse &use : options)
        if (option == use.name)
            return true;
    return false;
}

// Asks about the first method only. For butterworth, needs("order") is true, but needs("pass") is
// false, although the requirement method requires it. An option with a condition is not counted,
// since whether it is needed depends on another option's value.
bool FamilyRecord::needs(const std::string &option) const {
    for (const OptionUse &use : methods.front().options)
        if (option == use.name)
            return use.role == Role::required && !use.when;
    return false;
}

const DesignMethod *FamilyRecord::method(const std::string &method_name) const {
    for (const DesignMethod &m : methods)
        if (method_name == m.name)
            return &m;
    return nullptr;
}

// A method without a choice is accepted in any case. One with a choice must match the first
// method's, and is rejected when the first has none.
bool FamilyRecord::picked_by_default(const DesignMethod &m) const {
    const char *first = methods.front().choice;
    // Both sides are C strings, so one is wrapped in std::string to compare characters instead of
    // addresses. The test of first must precede the comparison, because comparing with a null
    // pointer is undefined.
    return !m.choice || (first && std::string(m.choice) == first);
}

// The table is built on the first call, which makes it usable during static initialisation, and
// lives until the program ends. Pointers and references into it from find_family and family_record
// therefore stay valid, as the vector is const and never grows. The order is the one in which the
// JSON lists the families.
const std::vector<FamilyRecord> &family_records() {
    static const std::vector<FamilyRecord> records = {
        butterworth_record(), chebyshev1_record(), chebyshev2_record(), elliptic_record(),
        bessel_record(),      fir_record(),        biquad_record(),     notch_record(),
        peak_record(),        comb_record(),       eq_record()};
    return records;
}

// The match is exact and case-sensitive: "Butterworth" is the title, not the name, and gives null.
const FamilyRecord *find_family(const std::string &name) {
    for (const FamilyRecord &record : family_records())
        if (name == record.name)
            return &record;
    return nullptr;
}

const FamilyRecord &family_record(Family family) {
    for (const FamilyRecord &record : family_records())
        if (record.family == family)
            return record;
    // Reached only for a value that no record carries, where it falls back to butterworth. A new
    // Family enumerator therefore needs its record in the table, or it would silently be treated
    // as butterworth.
    return family_records().front();
}

const std::vector<BandRecord> &band_records() {
    // The final flag says whether the band has two edges; the JSON turns it into an edge count of
    // 2 or 1.
    static const std::vector<BandRecord> records = {
        {Band::lowpass, "lowpass", "low-pass", false},
        {Band::highpass, "highpass", "high-pass", false},
        {Band::bandpass, "bandpass", "band-pass", true},
        {Band::bandstop, "bandstop", "band-stop", true},
    };
    return records;
}

const BandRecord *find_band(const std::string &name) {
    for (const BandRecord &record : band_records())
        if (name == record.name)
            return &record;
    return nullptr;
}

const BandRecord &band_record(Band band) {
    for (const BandRecord &record : band_records())
        if (record.band == band)
            return record;
    // The fallback for a value without a record is low-pass.
    return band_records().front();
}

std::string family_table_json() {
    // Indexed by the numeric value of Role, so the strings must stay in the enumerators' order,
    // and a new role needs an entry here to keep the index inside the array.
    static const char *const kRoles[] = {"required", "optional", "check"};
    nlohmann::ordered_json families = nlohmann::ordered_json::array();
    for (const FamilyRecord &record : family_records()) {
        nlohmann::ordered_json family{{"name", record.name}, {"title", record.title}};
        family["bands"] = nlohmann::ordered_json::array();
        for (Band band : record.bands)
            family["bands"].push_back(band_name(band));
        family["methods"] = nlohmann::ordered_json::array();
        for (const DesignMethod &method : record.methods) {
            nlohmann::ordered_json options = nlohmann::ordered_json::array();
            for (const OptionUse &use : method.options) {
                nlohmann::ordered_json option{{"name", use.name},
                                              {"role", kRoles[static_cast<int>(use.role)]}};
                // The key is left out for an unconditional option. Otherwise the double braces
                // make an object with one member, so beta gets {"window": "kaiser"}.
                if (use.when)
                    option["when"] = {{use.when, use.when_value}};
                options.push_back(option);
            }
            nlohmann::ordered_json entry{{"name", method.name}};
            // A missing choice is left out, not written as null. The requirement flag is written
            // for every method.
            if (method.choice)
                entry["choice"] = method.choice;
            entry["requirement"] = method.requirement;
            entry["options"] = options;
            family["methods"].push_back(entry);
        }
        families.push_back(family);
    }
    nlohmann::ordered_json bands = nlohmann::ordered_json::array();
    for (const BandRecord &band : band_records())
        bands.push_back(
            {{"name", band.name}, {"title", band.title}, {"edges", band.two_edges ? 2 : 1}});
    // The section types of --family biquad's --type and of an equaliser's bands, and which
    // take a gain.
    nlohmann::ordered_json types = nlohmann::ordered_json::array();
    for (BiquadType type : biquad_types())
        types.push_back({{"name", biquad_type_name(type)}, {"gain", biquad_takes_gain(type)}});
    // The ordered JSON type keeps keys as inserted, and dump without an argument gives compact
    // text on one line. The table is rebuilt on each call.
    return nlohmann::ordered_json{{"families", families}, {"bands", bands}, {"biquad_types", types}}
        .dump();
}

} // namespace respscope::design
