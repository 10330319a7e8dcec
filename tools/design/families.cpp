// The family and band records, their look-ups and their JSON form for the live page.
#include "families.h"

#include <nlohmann/json.hpp>

#include "requirements.h"
#include "respscope/filtermath.h"
#include "vantro/symbol.h"

namespace respscope::design {
namespace {

const std::vector<Band> kAllBands = {Band::lowpass, Band::highpass, Band::bandpass, Band::bandstop};

// The design from an order: the band, the order and the edges, then what the family reads.
DesignMethod order_method(std::vector<OptionUse> levels) {
    DesignMethod method{
        "order", {{"band", Role::required}, {"order", Role::required}, {"freq", Role::required}}};
    method.options.insert(method.options.end(), levels.begin(), levels.end());
    return method;
}

// The design from requirements: the band follows from the edges, the order from the levels.
DesignMethod requirement_method() {
    return {"requirement",
            {{"pass", Role::required},
             {"stop", Role::required},
             {"gpass", Role::required},
             {"gstop", Role::required}}};
}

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

t_zpk *bessel_prototype(const Request &request) {
    t_zpk *result = nullptr;
    filtermath_besselap_norm(request.order, gensym(norm_name(request.norm)), &result);
    return result;
}

t_zpk *elliptic_prototype(const Request &request) {
    t_zpk *result = nullptr;
    filtermath_ellipap(request.order, request.ripple_db, request.attenuation_db, &result);
    return result;
}

std::vector<FamilyRecord> make_records() {
    const OptionUse ripple{"ripple", Role::required}, attenuation{"attenuation", Role::required};
    std::vector<FamilyRecord> records;
    records.push_back({"butterworth",
                       "Butterworth",
                       "",
                       Family::butterworth,
                       kAllBands,
                       {order_method({}), requirement_method()},
                       butterworth_prototype,
                       Zeros::fixed,
                       GainReference::unit,
                       "butterworth",
                       "butterworth",
                       butterworth_order,
                       butterworth_edge_scale});
    records.push_back({"chebyshev-1",
                       "Chebyshev type I",
                       "passband ripple",
                       Family::chebyshev1,
                       kAllBands,
                       {order_method({ripple}), requirement_method()},
                       chebyshev1_prototype,
                       Zeros::fixed,
                       GainReference::ripple,
                       "chebyshev-1",
                       "chebyshev-1",
                       chebyshev_order,
                       nullptr});
    records.push_back({"chebyshev-2",
                       "Chebyshev type II",
                       "stopband attenuation",
                       Family::chebyshev2,
                       kAllBands,
                       {order_method({attenuation}), requirement_method()},
                       chebyshev2_prototype,
                       Zeros::transmission,
                       GainReference::feedthrough,
                       "chebyshev-2",
                       "chebyshev-2",
                       chebyshev_order,
                       chebyshev2_edge_scale});
    // Like type II in its zeros (conjugate pairs on the axis; for odd N the pair +1, -1 of a
    // band-pass), but its feed-through is not 1: lp2bs must compute it (DC sits at -rp for
    // even N).
    records.push_back({"elliptic",
                       "elliptic",
                       "both",
                       Family::elliptic,
                       kAllBands,
                       {order_method({ripple, attenuation}), requirement_method()},
                       elliptic_prototype,
                       Zeros::transmission,
                       GainReference::feedthrough,
                       "elliptic",
                       "chebyshev-2",
                       elliptic_order,
                       nullptr});
    // Like Butterworth: no finite zeros, unit gain at DC.
    records.push_back({"bessel",
                       "Bessel",
                       "flat group delay",
                       Family::bessel,
                       kAllBands,
                       {order_method({{"norm", Role::optional}})},
                       bessel_prototype,
                       Zeros::fixed,
                       GainReference::unit,
                       "bessel",
                       "butterworth",
                       nullptr,
                       nullptr});
    const DesignMethod window{"window",
                              {{"band", Role::required},
                               {"taps", Role::required},
                               {"freq", Role::required},
                               {"window", Role::optional},
                               {"beta", Role::required, "window", "kaiser"}}};
    // A kaiser window from the stopband attenuation: no passband loss to give.
    const DesignMethod kaiser{"requirement",
                              {{"pass", Role::required},
                               {"stop", Role::required},
                               {"gstop", Role::required},
                               {"band", Role::check}}};
    records.push_back({"fir",
                       "FIR",
                       "",
                       Family::fir,
                       kAllBands,
                       {window, kaiser},
                       nullptr,
                       Zeros::none,
                       GainReference::none,
                       "",
                       "",
                       nullptr,
                       nullptr});
    return records;
}

} // namespace

bool DesignMethod::reads(const std::string &option) const {
    for (const OptionUse &use : options)
        if (option == use.name)
            return true;
    return false;
}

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

const std::vector<FamilyRecord> &family_records() {
    static const std::vector<FamilyRecord> records = make_records();
    return records;
}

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
    return family_records().front();
}

const std::vector<BandRecord> &band_records() {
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
    return band_records().front();
}

std::string family_table_json() {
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
                if (use.when)
                    option["when"] = {{use.when, use.when_value}};
                options.push_back(option);
            }
            family["methods"].push_back({{"name", method.name}, {"options", options}});
        }
        families.push_back(family);
    }
    nlohmann::ordered_json bands = nlohmann::ordered_json::array();
    for (const BandRecord &band : band_records())
        bands.push_back(
            {{"name", band.name}, {"title", band.title}, {"edges", band.two_edges ? 2 : 1}});
    return nlohmann::ordered_json{{"families", families}, {"bands", bands}}.dump();
}

} // namespace respscope::design
