// serve_devtools_request per request: every file of the table, and misses.
// The counter allocs_per_request counts operator new calls during the timed
// loop, divided by the requests served.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "frontend/devtools_request.h"
#include "frontend/embedded_assets.h"

namespace {
std::atomic<long long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc{};
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

void consume_reply(void* context, const DevtoolsReply& reply) {
    *static_cast<std::size_t*>(context) += reply.body.size() + reply.status;
}

std::vector<DevtoolsRequest> requests_for(const std::vector<std::string>& uris) {
    std::vector<DevtoolsRequest> requests;
    for (const std::string& uri : uris) {
        requests.push_back(DevtoolsRequest{"GET", uri, {}, {}});
    }
    return requests;
}

void serve_all(benchmark::State& state, const std::vector<DevtoolsRequest>& requests) {
    std::size_t sink = 0;
    std::size_t next = 0;
    const long long allocations_before = allocations.load();
    for (auto _ : state) {
        serve_devtools_request(nullptr, requests[next], DevtoolsResponder{&sink, consume_reply});
        next = next + 1 == requests.size() ? 0 : next + 1;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["allocs_per_request"] = benchmark::Counter(
        static_cast<double>(allocations.load() - allocations_before) / static_cast<double>(state.iterations()));
}

// Every file of the table, addressed as the front-end addresses it.
void BM_serve_every_file(benchmark::State& state) {
    std::vector<std::string> uris;
    for (const AssetEntry& entry : embedded_asset_table.entries) {
        uris.push_back("devtools://localhost/" + std::string(entry.path));
    }
    serve_all(state, requests_for(uris));
}
BENCHMARK(BM_serve_every_file);

// The default document through the front-end address, query and all.
void BM_serve_frontend_address(benchmark::State& state) {
    serve_all(state, requests_for({"devtools://localhost/js_app.html?ws=127.0.0.1:9229/"
                                   "4b5e7c02-8e4b-4bb0-9ac1-4d0f2b9a1c3e&experiments=true&v8only=true"}));
}
BENCHMARK(BM_serve_frontend_address);

// Names that are not in the table: near misses of every file, and a few
// shapes the front-end never asks for.
void BM_serve_misses(benchmark::State& state) {
    std::vector<std::string> uris;
    for (const AssetEntry& entry : embedded_asset_table.entries) {
        uris.push_back("devtools://localhost/" + std::string(entry.path) + ".map");
    }
    for (const char* name : {"favicon.ico", "Images/", "JS_APP.HTML", "js%5Fapp.html", "core/i18n/locales/de.json"}) {
        uris.push_back(std::string("devtools://localhost/") + name);
    }
    serve_all(state, requests_for(uris));
}
BENCHMARK(BM_serve_misses);

// A name with "\": the one case where the lookup makes its key.
void BM_serve_backslash_name(benchmark::State& state) {
    serve_all(state, requests_for({"devtools://localhost/panels\\sources\\sources.js"}));
}
BENCHMARK(BM_serve_backslash_name);

}  // namespace

BENCHMARK_MAIN();
