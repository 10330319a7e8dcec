// The server under load, in this process: 32 clients with 100 requests each at 512 points, every
// answer checked against vantro's own output, latencies reported, the host's blocks and
// dictionary retains back to their baseline afterwards.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server.h"
#include "support/command.h"
#include "vantro/dictionary.h"
#include "vantro/memory.h"

namespace {

using json = nlohmann::json;

constexpr int kClients = 32;
constexpr int kRequestsPerClient = 100;

// A file that cannot be opened gives an empty string, not an error. In load_cases() that surfaces
// as a parse exception, since json::parse rejects empty text.
std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What vantro prints for the arguments, as the API's "lists" text (lines joined by commas).
std::string vantro_lists(const std::vector<std::string> &args) {
    std::string cmd = respscope::test::shell_quote(VANTRO_EXE);
    for (const std::string &a : args)
        cmd += " " + respscope::test::shell_quote(a);
    // The command runs to its end here, so its output is complete before it is split into lines.
    // The status check is an EXPECT because gtest's ASSERT macros return without a value, which a
    // function returning a string cannot do.
    const respscope::test::CommandResult r = respscope::test::run_command(cmd);
    EXPECT_EQ(r.status, 0) << cmd << "\n" << r.err;
    std::istringstream in(r.out);
    std::string lists;
    for (std::string l; std::getline(in, l);)
        lists += (lists.empty() ? "" : ",") + l;
    return lists;
}

struct LoadCase {
    std::string request;
    std::string want; // the whole answer; from load_cases() up to the drawn ranges
};

// Each want ends right after "axes": because the command line prints lists but no drawn ranges.
// Writing console and notes as empty arrays in the text also makes these three requests fail if
// they ever produce a console line or a note.
std::vector<LoadCase> load_cases() {
    const std::string lp = std::string(EXAMPLES_DIR) + "/lowpass_zpk.json";
    const std::string biquad = "list 0.5 0.25 0.125 -0.5 0.25";
    json dict_request = {{"args", "@numpoints 512"},
                         {"dicts", {{"lp", json::parse(slurp(lp))}}},
                         {"messages", {"dictionary lp"}}};
    return {
        {json({{"args", "@numpoints 512"}, {"messages", {biquad}}}).dump(),
         "{\"lists\":[" + vantro_lists({"--args", "@numpoints 512", biquad}) +
             "],\"console\":[],\"notes\":[],\"axes\":"},
        {json(
             {{"args", "@numpoints 512"}, {"connect", {0, 3}}, {"messages", {"buttertest_double"}}})
             .dump(),
         "{\"lists\":[" +
             vantro_lists({"--args", "@numpoints 512", "--connect", "0,3", "buttertest_double"}) +
             "],\"console\":[],\"notes\":[],\"axes\":"},
        {dict_request.dump(),
         "{\"lists\":[" +
             vantro_lists({"--args", "@numpoints 512", "--dict", "lp=" + lp, "dictionary lp"}) +
             "],\"console\":[],\"notes\":[],\"axes\":"},
    };
}

TEST(ServeLoad, ManyClientsEveryAnswerRightNothingKept) {
    vantro_cli::Server server;
    vantro_cli::ServeOptions options;
    options.port = 0;
    std::string error;
    ASSERT_TRUE(server.start(options, nullptr, &error)) << error;
    // The baseline is taken before the first request, so whatever the single requests below leave
    // behind counts as well as what the load leaves. The lambda fills locals by reference, so the
    // test relies on on_host_thread returning only after the lambda has run.
    long blocks_before = 0, outstanding_before = 0;
    server.on_host_thread([&] {
        blocks_before = sysmem_live_blocks();
        outstanding_before = dictobj_outstanding();
    });
    std::vector<LoadCase> cases = load_cases();
    // The drawn ranges after the lists: as one request alone answers them, every time after.
    for (LoadCase &lc : cases) {
        httplib::Client client("127.0.0.1", server.port());
        client.set_read_timeout(60, 0); // as the load's clients: under valgrind a run is slow
        const auto got = client.Post("/api/run", lc.request, "application/json");
        ASSERT_TRUE(got && got->status == 200);
        ASSERT_EQ(got->body.substr(0, lc.want.size()), lc.want);
        lc.want = got->body;
    }

    // One vector per client, all created before the first thread starts. Each thread appends only
    // to its own, so no lock is needed; the outer vector must not be resized while the threads
    // run.
    std::vector<std::vector<double>> latencies(kClients);
    std::atomic<int> wrong{0};
    std::vector<std::thread> clients;
    const auto start = std::chrono::steady_clock::now();
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", server.port());
            client.set_read_timeout(60, 0);
            for (int i = 0; i < kRequestsPerClient; ++i) {
                // Clients and steps are shifted against each other so that different requests
                // overlap: at step 0 client 0 sends case 0 and client 1 sends case 1, and client 1
                // at step 2 is back at 3 % 3 = case 0.
                const LoadCase &lc = cases[static_cast<size_t>(c + i) % cases.size()];
                const auto t0 = std::chrono::steady_clock::now();
                const auto got = client.Post("/api/run", lc.request, "application/json");
                const auto t1 = std::chrono::steady_clock::now();
                latencies[static_cast<size_t>(c)].push_back(
                    std::chrono::duration<double, std::milli>(t1 - t0).count());
                // Mismatches are counted, not asserted, so a thread goes on through all its
                // requests. The whole body is compared, drawn ranges included.
                if (!got || got->status != 200 || got->body != lc.want)
                    ++wrong;
            }
        });
    }
    // The threads hold references to the locals above, so all must be joined before the latencies
    // are read or the test returns.
    for (std::thread &t : clients)
        t.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::vector<double> all;
    for (const auto &v : latencies)
        all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    // Takes the value at a fraction of the sorted list, rounding the index down: with 3200
    // samples, 0.5 gives index 1599 and 0.99 gives 3167. The list must be sorted and hold at least
    // one value.
    const auto at = [&](double q) {
        return all[static_cast<size_t>(q * static_cast<double>(all.size() - 1))];
    };
    std::printf("load: %zu requests from %d clients in %.2f s; latency p50 %.2f ms, p99 %.2f ms, "
                "max %.2f ms\n",
                all.size(), kClients, seconds, at(0.5), at(0.99), all.back());
    ::testing::Test::RecordProperty("p99_ms", std::to_string(at(0.99)));
    // A latency is stored for failed requests too, so this checks that every thread ran its full
    // count; the next line checks the answers.
    EXPECT_EQ(all.size(), static_cast<size_t>(kClients * kRequestsPerClient));
    EXPECT_EQ(wrong.load(), 0);

    // Starts at -1 where the baselines start at 0, so the comparison fails if the lambdas never
    // ran.
    long blocks_after = -1, outstanding_after = -1;
    server.on_host_thread([&] {
        blocks_after = sysmem_live_blocks();
        outstanding_after = dictobj_outstanding();
    });
    EXPECT_EQ(blocks_after, blocks_before);
    EXPECT_EQ(outstanding_after, outstanding_before);
    server.stop();
}

} // namespace
