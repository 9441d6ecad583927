// Frame codec throughput. The floor is a plain copy of the same byte stream in
// the same chunks: the least any reader that keeps the payload must do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/frame/frame_codec.h"

namespace {

// Both stream benchmarks step by this size, so their times differ only in the work done per chunk.
// Frame boundaries need not fall on chunk boundaries.
constexpr std::size_t kChunk = 1024;  // the transports' read size
constexpr std::size_t kPayload = 200;
constexpr int kFrames = 1000;

std::vector<char> frameStream() {
  std::vector<std::uint8_t> wire;
  const std::vector<std::uint8_t> payload(kPayload, 0x5A);
  for (int i = 0; i < kFrames; ++i) {
    // Frames accumulate in one buffer, so the stream holds kFrames * kPayload = 200,000 payload
    // bytes plus the headers.
    kesh::vorn_sdk::buildFrame(1, payload.data(), payload.size(), wire);
  }
  return std::vector<char>(wire.begin(), wire.end());
}

void BM_CopyFloor(benchmark::State& state) {
  const std::vector<char> wire = frameStream();
  std::vector<char> sink(kChunk);
  for (auto _ : state) {
    for (std::size_t at = 0; at < wire.size(); at += kChunk) {
      // The last chunk may be shorter; without the min the copy would read past the end of the
      // stream.
      const std::size_t n = std::min(kChunk, wire.size() - at);
      std::memcpy(sink.data(), wire.data() + at, n);
      // Makes the compiler treat the sink as read, so it cannot drop copies that the next chunk
      // overwrites.
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(state.iterations() * wire.size());
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_CopyFloor);

void BM_ParseType1Frames(benchmark::State& state) {
  const std::vector<char> wire = frameStream();
  std::size_t bytes = 0;
  // One parser serves all iterations. A frame cut by a chunk boundary has to carry over to the
  // next parse call, and each pass ends on a whole frame.
  kesh::vorn_sdk::FrameParser parser([&bytes](char* payload, std::size_t length, char) {
    benchmark::DoNotOptimize(payload);
    bytes += length;
  });
  for (auto _ : state) {
    for (std::size_t at = 0; at < wire.size(); at += kChunk) {
      parser.parse(wire.data() + at, std::min(kChunk, wire.size() - at));
    }
  }
  // Compares total payload length, not contents: 10 iterations must deliver 2,000,000 bytes.
  if (bytes != state.iterations() * kFrames * kPayload) state.SkipWithError("frames lost");
  state.SetBytesProcessed(state.iterations() * wire.size());
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ParseType1Frames);

void BM_BuildRtdeFrame(benchmark::State& state) {
  const std::vector<std::uint8_t> payload(100, 0x5A);
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    // Clearing keeps the capacity, so once the buffer has grown, later passes reuse its storage.
    out.clear();
    kesh::vorn_sdk::buildRtdeFrame(payload, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
  // 100 payload bytes plus 6 of framing give the 106 that BM_BuildCopyFloor copies.
  state.SetBytesProcessed(state.iterations() * (payload.size() + 6));
}
BENCHMARK(BM_BuildRtdeFrame);

// The same frame into a fresh vector each time: one allocation per frame.
void BM_BuildRtdeFrameFresh(benchmark::State& state) {
  const std::vector<std::uint8_t> payload(100, 0x5A);
  for (auto _ : state) {
    // Its release at the end of each pass is timed too.
    std::vector<std::uint8_t> out;
    kesh::vorn_sdk::buildRtdeFrame(payload, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * (payload.size() + 6));
}
BENCHMARK(BM_BuildRtdeFrameFresh);

// Floor for the writer: copying the 106 bytes of one frame.
void BM_BuildCopyFloor(benchmark::State& state) {
  const std::vector<std::uint8_t> frame(106, 0x5A);
  // Sized before the loop, so no allocation is timed.
  std::vector<std::uint8_t> out(106);
  for (auto _ : state) {
    std::memcpy(out.data(), frame.data(), frame.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * frame.size());
}
BENCHMARK(BM_BuildCopyFloor);

}  // namespace
