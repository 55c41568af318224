// Looking for the end of a reply head while a peer sends megabytes without
// one, in 16 KiB receives: scan_reply against searching the whole buffer after
// every receive (what a naive reader does). The argument is the size in MiB.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "discovery/inspector_reply.h"

namespace {

constexpr std::size_t receive_size = 16384;

std::string endless_head(std::size_t mebibytes) { return "HTTP/1.0 200 OK\r\n" + std::string(mebibytes << 20, 'x'); }

void incremental_scan(benchmark::State& state) {
    std::string head = endless_head(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        ReplyScan scan;
        bool ended = false;
        for (std::size_t fed = receive_size; fed < head.size() + receive_size; fed += receive_size) {
            ended |= scan_reply(scan, std::string_view(head).substr(0, fed)).has_value();
        }
        benchmark::DoNotOptimize(ended);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * head.size()));
}

void whole_buffer_search(benchmark::State& state) {
    std::string head = endless_head(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        bool ended = false;
        for (std::size_t fed = receive_size; fed < head.size() + receive_size; fed += receive_size) {
            ended |= std::string_view(head).substr(0, fed).find("\r\n\r\n") != std::string_view::npos;
        }
        benchmark::DoNotOptimize(ended);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * head.size()));
}

}  // namespace

BENCHMARK(incremental_scan)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(whole_buffer_search)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
