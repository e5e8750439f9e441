// Speed and memory of the JSON object model against nlohmann/json on generated documents of
// about 1 and 20 MB. Each figure is the model's time divided by nlohmann/json's on the same
// input in the same run (below 1: the model is faster); peak memory is given as a multiple of
// the document's size in UTF-8. Every measurement runs in a child process of its own, so that
// neither library works on a heap shaped by the other. Each library gets the text in its own input form, prepared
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
  std::string name;    // UTF-8, for nlohmann/json
  std::wstring wname;  // the same as wide text, for the model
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
    r.wname = text::Utf8ToWide(r.name);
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
    item->AddString(L"name", r.wname);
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

struct Measure {
  double seconds = 1e30;
  std::size_t peakBytes = 0;
  long long check = 0;  // what the run read, to compare the two libraries' results
};

// One scenario of one library on one document: the peak memory of a run above what was held
// before it (what setup hands over counts, as the model keeps its input text), then the best
// time of a few runs (setup runs before each, outside the clock).
Measure RunScenario(const std::function<long long()>& f, int repeats,
                    const std::function<void()>& setup) {
  Measure m;
  bench_memory::SetCounting(true);
  setup();
  m.check = f();
  m.peakBytes = bench_memory::Peak();
  bench_memory::SetCounting(false);
  for (int i = 0; i < repeats; ++i) {
    setup();
    const auto t0 = Clock::now();
    f();
    m.seconds = std::min(m.seconds, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return m;
}

struct Document {
  std::vector<Record> records;
  std::string utf8;
  std::wstring wide;
};

Document MakeDocument(std::size_t targetBytes) {
  Document d;
  d.records = MakeRecords(targetBytes);
  d.utf8 = BuildNlohmann(d.records).dump();
  d.wide = text::Utf8ToWide(d.utf8);
  return d;
}

// a) one value deep inside, b) everything, c) build and write; "model" or "nlohmann".
Measure RunOne(const Document& d, const std::string& scenario, bool model, int repeats) {
  const std::size_t mid = d.records.size() / 2;
  std::wstring input;
  const auto giveText = [&] { input = d.wide; };
  const auto nothing = [] {};
  if (scenario == "lazy_deep_read") {
    if (model) {
      return RunScenario([&]() -> long long {
        return JsonObjectFromText(std::move(input))->GetArray(L"items")->GetObject(int(mid))
            ->GetObject(L"attrs")->GetObject(L"level")->GetArray(L"deep")->GetInteger(2);
      }, repeats, giveText);
    }
    return RunScenario([&]() -> long long {
      return nlohmann::ordered_json::parse(d.utf8)["items"][mid]["attrs"]["level"]["deep"][2]
          .get<std::int64_t>();
    }, repeats, nothing);
  }
  if (scenario == "full_traverse") {
    if (model) {
      return RunScenario([&]() -> long long {
        Tally t;
        Walk(JsonValueFromText(std::move(input)), t);
        return t.sum * 31 + (long long)t.nodes;
      }, repeats, giveText);
    }
    return RunScenario([&]() -> long long {
      Tally t;
      Walk(nlohmann::ordered_json::parse(d.utf8), t);
      return t.sum * 31 + (long long)t.nodes;
    }, repeats, nothing);
  }
  // The two writers differ in spelling (escapes, floats), so only success is compared.
  if (model) {
    return RunScenario([&]() -> long long {
      return BuildModel(d.records)->ToString().size() > 0;
    }, repeats, nothing);
  }
  return RunScenario([&]() -> long long {
    return BuildNlohmann(d.records).dump().size() > 0;
  }, repeats, nothing);
}

std::size_t TargetBytes(const std::string& label) { return label == "20mb" ? 20u << 20 : 1u << 20; }
int Repeats(const std::string& label) { return label == "20mb" ? 5 : 15; }

// Runs one measurement in a process of its own, so that neither library works on a heap that
// the other has left behind. Falls back to this process when no child can be started.
Measure RunInChild(const char* self, const std::string& label, const std::string& scenario,
                   bool model, const Document* here) {
  std::string program = self;
#ifdef _WIN32
  std::replace(program.begin(), program.end(), '/', '\\');  // for the command processor
#endif
  const std::string command = "\"" + program + "\" --one " + label + " " + scenario +
                              (model ? " model" : " nlohmann");
#ifdef _WIN32
  FILE* pipe = _popen(command.c_str(), "r");
#else
  FILE* pipe = popen(command.c_str(), "r");
#endif
  Measure m;
  bool read = false;
  if (pipe) {
    unsigned long long peak = 0;
    read = std::fscanf(pipe, "%lf %llu %lld", &m.seconds, &peak, &m.check) == 3;
    m.peakBytes = std::size_t(peak);
#ifdef _WIN32
    _pclose(pipe);
#else
    pclose(pipe);
#endif
  }
  if (read) return m;
  std::fprintf(stderr, "(measured in this process: no child could be started)\n");
  return RunOne(*here, scenario, model, Repeats(label));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--one") {
    const Document d = MakeDocument(TargetBytes(argv[2]));
    const Measure m = RunOne(d, argv[3], std::string(argv[4]) == "model", Repeats(argv[2]));
    std::printf("%.9f %llu %lld\n", m.seconds, (unsigned long long)m.peakBytes, m.check);
    return 0;
  }
  bool ok = true;
  for (const std::string label : {"1mb", "20mb"}) {
    const Document d = MakeDocument(TargetBytes(label));
    for (const std::string scenario : {"lazy_deep_read", "full_traverse", "build_write"}) {
      // A few rounds, alternating, keeping each library's best: a passing load on the machine
      // then spoils neither figure.
      Measure model, base;
      for (int round = 0; round < 3; ++round) {
        const Measure m = RunInChild(argv[0], label, scenario, true, &d);
        const Measure b = RunInChild(argv[0], label, scenario, false, &d);
        if (m.seconds < model.seconds) model = m;
        if (b.seconds < base.seconds) base = b;
      }
      const std::string name = "json_" + label + "_" + scenario;
      const double size = double(d.utf8.size());
      std::printf("%s_ratio_vs_nlohmann %.3f\n", name.c_str(), model.seconds / base.seconds);
      std::printf("%s_peak_memory_ratio %.2f\n", name.c_str(), double(model.peakBytes) / size);
      std::printf("%s_peak_memory_ratio_nlohmann %.2f\n", name.c_str(), double(base.peakBytes) / size);
      if (model.check != base.check) {
        std::printf("%s: results of the two libraries differ\n", name.c_str());
        ok = false;
      }
    }
  }
  return ok ? 0 : 1;
}
