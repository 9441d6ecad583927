// Cutting one script-channel event batch of 1 MiB holding 10 000 events. The
// floor copies the same bytes into 10 000 strings: the least a cutter that
// hands out owned texts must do.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "src/connector_script_tcp/event_batch.h"

namespace {

constexpr int kEvents = 10000;

std::string batch() {
  std::string out;
  for (int i = 0; i < kEvents; ++i) {
    if (i > 0) out += "\n";
    std::string event = R"({"event":"updateVariable","name":"v)" + std::to_string(i) +
                        R"(","type":"string","value":"} {)";
    event.append(104 - event.size() - 3, 'x');
    out += event + "\"}";
  }
  return out + "\r\n\r\n";
}

void BM_CopyFloor(benchmark::State& state) {
  const std::string text = batch();
  const std::size_t piece = text.size() / kEvents;
  for (auto _ : state) {
    for (int i = 0; i < kEvents; ++i) {
      std::string copy = text.substr(i * piece, piece);
      benchmark::DoNotOptimize(copy.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * text.size());
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMicrosecond);

void BM_SplitEventBatch(benchmark::State& state) {
  const std::string text = batch();
  int count = 0;
  for (auto _ : state) {
    count = 0;
    kesh::vorn_sdk::splitEventBatch(text, [&count](std::string event) {
      benchmark::DoNotOptimize(event.data());
      ++count;
    });
  }
  if (count != kEvents) state.SkipWithError("events lost");
  state.SetBytesProcessed(state.iterations() * text.size());
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_SplitEventBatch)->Unit(benchmark::kMicrosecond);

}  // namespace
