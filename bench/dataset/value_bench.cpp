// Every operation over the values of one element of 120,000 values: each must cost in
// proportion to the value's length, whether it takes all values at once or one per call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <vtdic/dataset.h>
#include <vtdic/vr.h>

namespace {

constexpr uint32_t kValues = 120000;
constexpr uint32_t kTag = 0x00291010;

// The value's text: kValues parts made by part(index), joined with backslashes.
template <typename Part> std::string Joined(Part part) {
  std::string text;
  for (uint32_t i = 0; i < kValues; ++i)
    text += (i ? "\\" : "") + std::string(part(i));
  return text;
}

std::string Decimal(uint32_t i) { return std::to_string(i % 1000) + "." + std::to_string(i % 97); }

struct Element {
  Element(const char *vr, const std::string &text) {
    element = ds.InsertElement(nullptr, 0, kTag, VTDIC_VR_CODE(vr[0], vr[1]), 0, 0);
    ds.SetBinaryValue(element, text.data(), static_cast<uint32_t>(text.size()));
  }
  VDicomDS ds;
  _DICOMELEMENT *element;
};

void DoublesAll(benchmark::State &state) {
  Element e("DS", Joined(Decimal));
  for (auto _ : state) {
    e.ds.FreeValue(e.element);
    benchmark::DoNotOptimize(e.ds.GetDoubleValue(e.element, 0, VTDIC_ALL_VALUES));
  }
}
BENCHMARK(DoublesAll);

void StringsByIndex(benchmark::State &state) {
  Element e("LO", Joined([](uint32_t i) { return " NAME" + std::to_string(i); }));
  for (auto _ : state) {
    e.ds.FreeValue(e.element);
    for (uint32_t i = 0; i < kValues; ++i)
      benchmark::DoNotOptimize(e.ds.GetStringValue(e.element, i, 1));
  }
}
BENCHMARK(StringsByIndex);

void Long64All(benchmark::State &state) {
  Element e("IS", Joined([](uint32_t i) { return std::to_string(i) + "000000"; }));
  std::vector<int64_t> values(kValues);
  for (auto _ : state)
    benchmark::DoNotOptimize(e.ds.GetLong64Value(e.element, values.data(), 0, kValues));
}
BENCHMARK(Long64All);

void FindGetDoubles(benchmark::State &state) {
  Element e("DS", Joined(Decimal));
  std::vector<double> values(kValues);
  for (auto _ : state)
    benchmark::DoNotOptimize(e.ds.FindGetValue(nullptr, kTag, values.data(), 0, kValues, 4));
}
BENCHMARK(FindGetDoubles);

// One range getter call for the last value: a read and a split of the whole value.
void LastRange(benchmark::State &state) {
  Element e("DA", Joined([](uint32_t i) { return i % 2 ? "20080101-20080131" : "20080101"; }));
  _VALUEDATERANGE range;
  for (auto _ : state)
    benchmark::DoNotOptimize(e.ds.GetDateRangeValue(e.element, kValues - 1, &range));
}
BENCHMARK(LastRange);

// Display text: the size, then the text. Ranges and integers beyond 32 bits need the value's
// text besides its parse.
void Text(benchmark::State &state, const char *vr, std::string text) {
  Element e(vr, text);
  std::string out;
  for (auto _ : state) {
    const uint32_t size = e.ds.GetConvertValue(e.element, nullptr);
    out.resize(size);
    benchmark::DoNotOptimize(e.ds.GetConvertValue(e.element, out.data()));
  }
}
BENCHMARK_CAPTURE(Text, DS, "DS", Joined(Decimal));
BENCHMARK_CAPTURE(Text, LO, "LO", Joined([](uint32_t i) { return "NAME" + std::to_string(i); }));
BENCHMARK_CAPTURE(Text, DA ranges, "DA",
                  Joined([](uint32_t i) { return i % 2 ? "20080101-20080131" : "-20080101"; }));
BENCHMARK_CAPTURE(Text, IS wide, "IS",
                  Joined([](uint32_t i) { return std::to_string(i) + "0000000000"; }));

void SetStrings(benchmark::State &state) {
  Element e("CS", "");
  std::string strings;
  for (uint32_t i = 0; i < kValues; ++i)
    strings += " CODE" + std::to_string(i) + ' ' + '\0';
  for (auto _ : state)
    benchmark::DoNotOptimize(e.ds.SetStringValue(e.element, strings.data(), kValues));
}
BENCHMARK(SetStrings);

void SetDoubles(benchmark::State &state) {
  Element e("DS", "");
  std::vector<double> values(kValues);
  for (uint32_t i = 0; i < kValues; ++i)
    values[i] = i * 0.125;
  for (auto _ : state)
    benchmark::DoNotOptimize(e.ds.SetDoubleValue(e.element, values.data(), kValues));
}
BENCHMARK(SetDoubles);

void SetConvertDoubles(benchmark::State &state) {
  Element e("DS", "");
  const std::string text = Joined(Decimal);
  for (auto _ : state)
    benchmark::DoNotOptimize(e.ds.SetConvertValue(e.element, text.c_str(), kValues));
}
BENCHMARK(SetConvertDoubles);

} // namespace
