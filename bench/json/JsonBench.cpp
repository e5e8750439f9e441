// Speed and memory of the JSON object model against nlohmann/json on generated documents of
// about 1 and 20 MB. Each figure is the model's time divided by nlohmann/json's on the same
// input in the same run (below 1: the model is faster); peak memory is given as a multiple of
// the document's size in UTF-8. Each library gets the text in its own input form, prepared
// before the clock starts: nlohmann/json UTF-8 by reference, the model wide text handed over
// (moved in), as it keeps the text for its unparsed members.
//   a) lazy_deep_read: parse and read one value four levels deep
//   b) full_traverse:  parse and read every value and key
//   c) build_write:    build the document in memory and write it as text
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "CountingAllocator.h"
#include "Json/JsonIntf.h"
#include "Text/Utf.h"

using namespace nimbrel;
using Clock = std::chrono::steady_clock;


namespace {

// One record of the generated document; the same content for both libraries.
struct Record {
  std::int64_t id;
  std::string name;
  double score;
  bool active;
  std::vector<std::int64_t> deep;
};

std::vector<Record> MakeRecords(std::size_t targetBytes) {
  std::mt19937 rng(42);
  static const char* const kWords[] = {"alpha", "beta", "\xe4\xb8\xad\xe6\x96\x87", "tab\there",
                                       "quote\"d", "caf\xc3\xa9", "path/to", "plain"};
  std::vector<Record> out;
  std::size_t bytes = 0;
  while (bytes < targetBytes) {
    Record r;
    r.id = std::int64_t(out.size()) * 7919;
    for (int w = 0; w < 3; ++w) r.name += std::string(kWords[rng() % 8]) + " ";
    r.score = double(rng() % 100000) / 128.0;
    r.active = rng() % 2;
    for (int i = 0; i < 4; ++i) r.deep.push_back(std::int64_t(rng() % 1000000));
    bytes += 150 + r.name.size();
    out.push_back(std::move(r));
  }
  return out;
}

nlohmann::ordered_json BuildNlohmann(const std::vector<Record>& records) {
  nlohmann::ordered_json doc;
  doc["version"] = 3;
  doc["title"] = "generated";
  auto& items = doc["items"] = nlohmann::ordered_json::array();
  for (const Record& r : records) {
    nlohmann::ordered_json item;
    item["id"] = r.id;
    item["name"] = r.name;
    item["score"] = r.score;
    item["active"] = r.active;
    item["attrs"]["level"]["deep"] = r.deep;
    items.push_back(std::move(item));
  }
  return doc;
}

IJsonObjectPtr BuildModel(const std::vector<Record>& records) {
  const IJsonObjectPtr doc = NewJsonObject();
  doc->AddInteger(L"version", 3);
  doc->AddString(L"title", L"generated");
  const IJsonArrayPtr items = NewJsonArray();
  doc->AddArray(L"items", items);
  for (const Record& r : records) {
    const IJsonObjectPtr item = NewJsonObject();
    item->AddInteger(L"id", r.id);
    item->AddString(L"name", text::Utf8ToWide(r.name));
    item->AddFloat(L"score", r.score);
    item->AddBoolean(L"active", r.active);
    const IJsonArrayPtr deep = NewJsonArray();
    for (std::int64_t d : r.deep) deep->AddInteger(d);
    const IJsonObjectPtr level = NewJsonObject();
    level->AddArray(L"deep", deep);
    const IJsonObjectPtr attrs = NewJsonObject();
    attrs->AddObject(L"level", level);
    item->AddObject(L"attrs", attrs);
    items->AddObject(item);
  }
  return doc;
}

// What a traversal reads: integers summed, string and key lengths, counts.
struct Tally {
  std::int64_t sum = 0;
  std::size_t chars = 0, nodes = 0;
  bool operator==(const Tally& o) const { return sum == o.sum && nodes == o.nodes; }
};

void Walk(const nlohmann::ordered_json& j, Tally& t) {
  ++t.nodes;
  switch (j.type()) {
    case nlohmann::ordered_json::value_t::object:
      for (const auto& [key, value] : j.items()) {
        t.chars += key.size();
        Walk(value, t);
      }
      break;
    case nlohmann::ordered_json::value_t::array:
      for (const auto& value : j) Walk(value, t);
      break;
    case nlohmann::ordered_json::value_t::string: t.chars += j.get_ref<const std::string&>().size(); break;
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned: t.sum += j.get<std::int64_t>(); break;
    case nlohmann::ordered_json::value_t::number_float: t.sum += std::int64_t(j.get<double>()); break;
    case nlohmann::ordered_json::value_t::boolean: t.sum += j.get<bool>(); break;
    default: break;
  }
}

void Walk(const IJsonValuePtr& v, Tally& t) {
  ++t.nodes;
  switch (v->Kind()) {
    case jvObject: {
      const IJsonObjectPtr o = v->AsObject();
      const int n = o->Count();
      for (int i = 0; i < n; ++i) {
        t.chars += o->Keys(i).size();
        Walk(o->ValueAt(i), t);
      }
      break;
    }
    case jvArray: {
      const IJsonArrayPtr a = v->AsArray();
      const int n = a->Count();
      for (int i = 0; i < n; ++i) Walk(a->Items(i), t);
      break;
    }
    case jvString: t.chars += v->AsString().size(); break;
    case jvInteger: t.sum += v->AsInteger(); break;
    case jvFloat: t.sum += std::int64_t(v->AsFloat()); break;
    case jvBoolean: t.sum += v->AsBoolean(); break;
    default: break;
  }
}

// Each run starts with the allocator's lists of small free blocks merged (a large request
// makes it merge them), so that neither library pays for merging what the other left behind.
// The pages stay with the process, as in a long-running host.
void SettleHeap() {
  std::free(std::malloc(std::size_t(1) << 16));
}

struct Measure {
  double seconds = 1e30;
  std::size_t peakBytes = 0;
};

// Peak memory of one run above what was held before it (what setup hands over counts, as the
// model keeps its input text).
std::size_t PeakOf(const std::function<void()>& f, const std::function<void()>& setup) {
  bench_memory::SetCounting(true);
  const std::size_t base = bench_memory::Current();
  bench_memory::ResetPeak();
  setup();
  f();
  const std::size_t peak = bench_memory::Peak() - base;
  bench_memory::SetCounting(false);
  return peak;
}

// The model's and the baseline's best times, measured alternately so that a change of load on
// the machine affects both alike; setup runs before each model run, outside the clock.
std::pair<Measure, Measure> Compare(const std::function<void()>& model,
                                    const std::function<void()>& baseline, int repeats,
                                    const std::function<void()>& setup = [] {}) {
  Measure m, b;
  m.peakBytes = PeakOf(model, setup);
  b.peakBytes = PeakOf(baseline, [] {});
  auto time = [](const std::function<void()>& f) {
    SettleHeap();
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  for (int i = 0; i < repeats; ++i) {
    setup();
    m.seconds = std::min(m.seconds, time(model));
    b.seconds = std::min(b.seconds, time(baseline));
  }
  return {m, b};
}

void Report(const std::string& name, const std::pair<Measure, Measure>& r, std::size_t docBytes) {
  const Measure& model = r.first;
  const Measure& baseline = r.second;
  std::printf("%s_ratio_vs_nlohmann %.3f\n", name.c_str(), model.seconds / baseline.seconds);
  std::printf("%s_peak_memory_ratio %.2f\n", name.c_str(), double(model.peakBytes) / double(docBytes));
  std::printf("%s_peak_memory_ratio_nlohmann %.2f\n", name.c_str(),
              double(baseline.peakBytes) / double(docBytes));
}

bool BenchDocument(const char* label, std::size_t targetBytes, int repeats) {
  const std::vector<Record> records = MakeRecords(targetBytes);
  const std::string utf8 = BuildNlohmann(records).dump();
  const std::wstring wide = text::Utf8ToWide(utf8);
  const std::string prefix = std::string("json_") + label;
  const std::size_t mid = records.size() / 2;
  bool ok = true;

  // a) one value deep inside.
  std::int64_t modelDeep = 0, baseDeep = 0;
  std::wstring input;
  const auto giveText = [&] { input = wide; };
  const auto a = Compare(
      [&] {
        modelDeep = JsonObjectFromText(std::move(input))->GetArray(L"items")->GetObject(int(mid))
                        ->GetObject(L"attrs")->GetObject(L"level")->GetArray(L"deep")->GetInteger(2);
      },
      [&] {
        baseDeep = nlohmann::ordered_json::parse(utf8)["items"][mid]["attrs"]["level"]["deep"][2]
                       .get<std::int64_t>();
      },
      repeats, giveText);
  ok &= modelDeep == baseDeep && modelDeep == records[mid].deep[2];
  Report(prefix + "_lazy_deep_read", a, utf8.size());

  // b) everything.
  Tally modelTally, baseTally;
  const auto b = Compare(
      [&] {
        modelTally = {};
        Walk(JsonValueFromText(std::move(input)), modelTally);
      },
      [&] {
        baseTally = {};
        Walk(nlohmann::ordered_json::parse(utf8), baseTally);
      },
      repeats, giveText);
  ok &= modelTally == baseTally;
  Report(prefix + "_full_traverse", b, utf8.size());

  // c) build and write.
  std::size_t modelLen = 0, baseLen = 0;
  const auto c = Compare([&] { modelLen = BuildModel(records)->ToString().size(); },
                         [&] { baseLen = BuildNlohmann(records).dump().size(); }, repeats);
  ok &= modelLen > 0 && baseLen > 0;
  Report(prefix + "_build_write", c, utf8.size());
  if (!ok) std::printf("%s: results of the two libraries differ\n", prefix.c_str());
  return ok;
}

}  // namespace

int main() {
  bool ok = BenchDocument("1mb", 1u << 20, 15);
  ok &= BenchDocument("20mb", 20u << 20, 5);
  return ok ? 0 : 1;
}
