// Encode and decode of 1,000-entry collections, bytes and stored text form.
#include <benchmark/benchmark.h>

#include "engine/codec/Base64.h"
#include "engine/codec/Shapes.h"

namespace {

using namespace wc::codec;

// The largest value is 999 * 7919 = 7,911,081, well inside int32, so the product cannot overflow.
std::vector<std::int32_t> Ints() {
  std::vector<std::int32_t> v(1000);
  for (int i = 0; i < 1000; ++i) v[i] = i * 7919;
  return v;
}

std::vector<NullableText> Texts() {
  std::vector<NullableText> v(1000);
  for (int i = 0; i < 1000; ++i) v[i] = "entry " + std::to_string(i);
  return v;
}

OrderedDict<std::string, std::int32_t> Dict() {
  OrderedDict<std::string, std::int32_t> d;
  for (int i = 0; i < 1000; ++i) d.Add("key" + std::to_string(i), i);
  return d;
}

// Times the whole path in one figure: list to bytes, bytes to text, then back again. T is deduced
// from the captured list, and decoding must name the same T.
template <class T>
void BM_ListRoundTrip(benchmark::State& state, std::vector<T> list) {
  std::size_t textSize = 0;
  for (auto _ : state) {
    const std::string text = Base64Encode(EncodeList(list));
    auto back = DecodeList<T>(Base64Decode(text));
    benchmark::DoNotOptimize(back);
    textSize = text.size();
  }
  // The input never changes, so the size left by the last iteration stands for all of them.
  state.counters["text_bytes"] = static_cast<double>(textSize);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}

void BM_ListIntEncode(benchmark::State& state) {
  const auto list = Ints();
  for (auto _ : state) benchmark::DoNotOptimize(EncodeList(list));
}

void BM_ListIntDecode(benchmark::State& state) {
  // Encoded once before the loop, so only decoding is timed.
  const auto bytes = EncodeList(Ints());
  for (auto _ : state) benchmark::DoNotOptimize(DecodeList<std::int32_t>(bytes));
}

void BM_DictRoundTrip(benchmark::State& state) {
  const auto dict = Dict();
  for (auto _ : state) {
    const std::string text = Base64Encode(EncodeDict(dict));
    benchmark::DoNotOptimize((DecodeDict<std::string, std::int32_t>(Base64Decode(text))));
  }
  // The 1000 must match the number of entries Dict() adds.
  state.SetItemsProcessed(state.iterations() * 1000);
}

}  // namespace

// The captured expression runs when the benchmark function is called, before its timed loop, so
// building the list costs nothing in the result.
BENCHMARK_CAPTURE(BM_ListRoundTrip, ints_1000, Ints());
BENCHMARK_CAPTURE(BM_ListRoundTrip, strings_1000, Texts());
BENCHMARK(BM_ListIntEncode);
BENCHMARK(BM_ListIntDecode);
BENCHMARK(BM_DictRoundTrip);
BENCHMARK_MAIN();
