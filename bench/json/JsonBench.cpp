// Speed and memory of the JSON object model against nlohmann/json on generated documents of
// about 1 and 20 MB, each figure the median of alternating runs (common/AlternatingRuns.h):
//   a) lazy_deep_read: parse and read one value four levels deep
//   b) full_traverse:  parse and read every value and key
//   c) build_write:    build the document in memory, write it as text, release the tree
// An argument keeps only the figures whose name contains it ("20mb_build_write").
// Times are the model's divided by nlohmann/json's (below 1: the model is faster). Memory is
// counted through operator new and new[] of this program, as multiples of the document's size
// in UTF-8: the peak of a run (each library's input text included, in its own form: UTF-8 for
// nlohmann/json, wide text for the model, 2 bytes a character under Windows) and, for the full
// traversal, what the fully read tree keeps once the caller has given up its input.
//
// Every run happens in a child process of its own, so that neither library works on a heap
// shaped by the other, and is checked there outside the clock: the value read is the one in the
// records, the traversal's sums and counts equal those of a reference read, and the written text
// read back by nlohmann/json equals the document.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "CountingAllocator.h"
#include "Json/JsonIntf.h"
#include "Text/Utf.h"
#include "common/AlternatingRuns.h"

using namespace json;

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
  static const char* const kWords[] = {"alpha",     "beta",     "\xe4\xb8\xad\xe6\x96\x87",
                                       "tab\there", "quote\"d", "caf\xc3\xa9",
                                       "path/to",   "plain"};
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

json::IJsonObjectPtr BuildModel(const std::vector<Record>& records) {
  const json::IJsonObjectPtr doc = json::NewJsonObject();
  doc->AddInteger(L"version", 3);
  doc->AddString(L"title", L"generated");
  const json::IJsonArrayPtr items = json::NewJsonArray();
  doc->AddArray(L"items", items);
  for (const Record& r : records) {
    const json::IJsonObjectPtr item = json::NewJsonObject();
    item->AddInteger(L"id", r.id);
    item->AddString(L"name", r.wname);
    item->AddFloat(L"score", r.score);
    item->AddBoolean(L"active", r.active);
    const json::IJsonArrayPtr deep = json::NewJsonArray();
    for (std::int64_t d : r.deep) deep->AddInteger(d);
    const json::IJsonObjectPtr level = json::NewJsonObject();
    level->AddArray(L"deep", deep);
    const json::IJsonObjectPtr attrs = json::NewJsonObject();
    attrs->AddObject(L"level", level);
    item->AddObject(L"attrs", attrs);
    items->AddObject(item);
  }
  return doc;
}

// What a traversal reads: integers summed, string and key lengths (in UTF-8), counts.
struct Tally {
  std::int64_t sum = 0;
  std::size_t chars = 0, nodes = 0;
  long long Check() const { return (sum * 31 + (long long)nodes) * 31 + (long long)chars; }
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
    case nlohmann::ordered_json::value_t::string:
      t.chars += j.get_ref<const std::string&>().size();
      break;
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned: t.sum += j.get<std::int64_t>(); break;
    case nlohmann::ordered_json::value_t::number_float:
      t.sum += std::int64_t(j.get<double>());
      break;
    case nlohmann::ordered_json::value_t::boolean: t.sum += j.get<bool>(); break;
    default: break;
  }
}

void Walk(const json::IJsonValuePtr& v, Tally& t) {
  ++t.nodes;
  switch (v->Kind()) {
    case json::jvObject: {
      const json::IJsonObjectPtr o = v->AsObject();
      const int n = o->Count();
      for (int i = 0; i < n; ++i) {
        t.chars += text::WideToUtf8(o->Keys(i)).size();
        Walk(o->ValueAt(i), t);
      }
      break;
    }
    case json::jvArray: {
      const json::IJsonArrayPtr a = v->AsArray();
      const int n = a->Count();
      for (int i = 0; i < n; ++i) Walk(a->Items(i), t);
      break;
    }
    case json::jvString: t.chars += text::WideToUtf8(v->AsString()).size(); break;
    case json::jvInteger: t.sum += v->AsInteger(); break;
    case json::jvFloat: t.sum += std::int64_t(v->AsFloat()); break;
    case json::jvBoolean: t.sum += v->AsBoolean(); break;
    default: break;
  }
}

struct Document {
  std::vector<Record> records;
  std::string utf8;
};

// The document's text, written here rather than by either library: a child that measures one
// library must not find its heap shaped by the other.
std::string WriteDocument(const std::vector<Record>& records) {
  std::string out = "{\"version\":3,\"title\":\"generated\",\"items\":[";
  char number[32];
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    if (i) out += ',';
    out += "{\"id\":" + std::to_string(r.id) + ",\"name\":\"";
    for (const char c : r.name) {
      if (c == '"' || c == '\\') out += '\\';
      if (c == '\t') {
        out += "\\t";
      } else {
        out += c;
      }
    }
    std::snprintf(number, sizeof number, "%.17g", r.score);
    out += "\",\"score\":";
    out += number;
    out += r.active ? ",\"active\":true" : ",\"active\":false";
    out += ",\"attrs\":{\"level\":{\"deep\":[";
    for (std::size_t k = 0; k < r.deep.size(); ++k) {
      if (k) out += ',';
      out += std::to_string(r.deep[k]);
    }
    out += "]}}}";
  }
  return out + "]}";
}

Document MakeDocument(std::size_t targetBytes) {
  Document d;
  d.records = MakeRecords(targetBytes);
  d.utf8 = WriteDocument(d.records);
  return d;
}

// One measured run of a child: seconds, peak and retained bytes, and the check value.
struct Measure {
  double seconds = 0;
  std::size_t peakBytes = 0, keptBytes = 0;
  long long check = 0;
};

// a) one value deep inside, b) everything, c) build, write and release; "model" or "nlohmann".
// The input text is made before the clock starts and counted in the memory figures. What c)
// wrote goes to `written` (UTF-8), to be checked after the child's last run.
Measure RunOne(const Document& d, const std::string& scenario, bool model, std::string& written) {
  Measure m;
  const std::size_t mid = d.records.size() / 2;
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  bench_memory::SetCounting(true);
  if (scenario == "lazy_deep_read") {
    if (model) {
      std::wstring input = text::Utf8ToWide(d.utf8);
      const auto t0 = Clock::now();
      m.check = json::JsonObjectFromText(std::move(input))
                    ->GetArray(L"items")
                    ->GetObject(int(mid))
                    ->GetObject(L"attrs")
                    ->GetObject(L"level")
                    ->GetArray(L"deep")
                    ->GetInteger(2);
      m.seconds = seconds(t0);
    } else {
      std::string input = d.utf8;
      const auto t0 = Clock::now();
      m.check = nlohmann::ordered_json::parse(input)["items"][mid]["attrs"]["level"]["deep"][2]
                    .get<std::int64_t>();
      m.seconds = seconds(t0);
    }
    m.peakBytes = bench_memory::Peak();
  } else if (scenario == "full_traverse") {
    Tally t;
    if (model) {
      std::wstring input = text::Utf8ToWide(d.utf8);
      const auto t0 = Clock::now();
      const json::IJsonValuePtr tree = json::JsonValueFromText(std::move(input));
      Walk(tree, t);
      m.seconds = seconds(t0);
      m.keptBytes = bench_memory::Current();
      m.peakBytes = bench_memory::Peak();
    } else {
      std::string input = d.utf8;
      const auto t0 = Clock::now();
      const nlohmann::ordered_json tree = nlohmann::ordered_json::parse(input);
      std::string().swap(input);  // the caller gives up its input once the tree is read
      Walk(tree, t);
      m.seconds = seconds(t0);
      m.keptBytes = bench_memory::Current();
      m.peakBytes = bench_memory::Peak();
    }
    m.check = t.Check();
  } else {
    if (model) {
      const auto t0 = Clock::now();
      std::wstring text = BuildModel(d.records)->ToString();
      m.seconds = seconds(t0);
      m.peakBytes = bench_memory::Peak();
      bench_memory::SetCounting(false);
      written = text::WideToUtf8(text);
    } else {
      const auto t0 = Clock::now();
      written = BuildNlohmann(d.records).dump();
      m.seconds = seconds(t0);
      m.peakBytes = bench_memory::Peak();
    }
    m.check = 1;  // by CheckWritten
  }
  bench_memory::SetCounting(false);
  return m;
}

// The two writers differ in spelling (escapes, floats): the documents read back must be equal.
bool CheckWritten(const std::string& written, const Document& d) {
  return nlohmann::ordered_json::parse(written, nullptr, false) ==
         nlohmann::ordered_json::parse(d.utf8);
}

std::size_t TargetBytes(const std::string& label) { return label == "20mb" ? 20u << 20 : 1u << 20; }

// Runs one measurement in a process of its own; nullopt-like (seconds 0) when none could start.
Measure RunInChild(const char* self, const std::string& label, const std::string& scenario,
                   bool model) {
  std::string program = self;
#ifdef _WIN32
  std::replace(program.begin(), program.end(), '/', '\\');  // for the command processor
#endif
  const std::string command =
      "\"" + program + "\" --one " + label + " " + scenario + (model ? " model" : " nlohmann");
#ifdef _WIN32
  FILE* pipe = _popen(command.c_str(), "r");
#else
  FILE* pipe = popen(command.c_str(), "r");
#endif
  Measure m;
  if (pipe) {
    unsigned long long peak = 0, kept = 0;
    if (std::fscanf(pipe, "%lf %llu %llu %lld", &m.seconds, &peak, &kept, &m.check) != 4)
      m.seconds = 0;
    m.peakBytes = std::size_t(peak);
    m.keptBytes = std::size_t(kept);
#ifdef _WIN32
    _pclose(pipe);
#else
    pclose(pipe);
#endif
  }
  return m;
}

// The value each scenario's run must report.
long long ExpectedCheck(const Document& d, const std::string& scenario) {
  if (scenario == "lazy_deep_read") return d.records[d.records.size() / 2].deep[2];
  if (scenario == "build_write") return 1;
  Tally t;
  Walk(nlohmann::ordered_json::parse(d.utf8), t);
  return t.Check();
}

void PrintMemory(const std::string& name, const std::vector<double>& model,
                 const std::vector<double>& base) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < model.size() && i < base.size(); ++i)
    ratios.push_back(model[i] / base[i]);
  const bench::Spread r = bench::SpreadOf(ratios), a = bench::SpreadOf(model),
                      b = bench::SpreadOf(base);
  std::printf("%s %.3f (min %.3f, max %.3f; the model %.2fx the document, nlohmann %.2fx)\n",
              name.c_str(), r.median, r.min, r.max, a.median, b.median);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--one") {
    const Document d = MakeDocument(TargetBytes(argv[2]));
    const bool model = std::string(argv[4]) == "model";
    std::string written;
    RunOne(d, argv[3], model, written);  // warms the heap and the caches
    // A run of the small document is the median of a few: one takes only milliseconds.
    const int repeats = TargetBytes(argv[2]) < (4u << 20) ? 5 : 1;
    Measure m = RunOne(d, argv[3], model, written);
    std::vector<double> seconds{m.seconds};
    for (int i = 1; i < repeats; ++i) {
      const Measure again = RunOne(d, argv[3], model, written);
      if (again.check != m.check) m.check = -1;  // an unequal result fails the check
      seconds.push_back(again.seconds);
    }
    m.seconds = bench::SpreadOf(seconds).median;
    // Checked only now, so that no run finds a heap shaped by the check.
    if (std::string(argv[3]) == "build_write" && !CheckWritten(written, d)) m.check = 0;
    std::printf("%.9f %llu %llu %lld\n", m.seconds, (unsigned long long)m.peakBytes,
                (unsigned long long)m.keptBytes, m.check);
    return 0;
  }
  // An argument keeps only the figures whose name contains it (e.g. "20mb_build").
  const std::string only = argc > 1 ? argv[1] : "";
  const auto wanted = [&](const std::string& name) { return name.find(only) != std::string::npos; };
  // The targets hold where wide text is 2 bytes a character (Windows, the model's platform);
  // with the 4 bytes of a native build the model's texts take twice the room, and the figures
  // are for information only.
  const std::string target = sizeof(wchar_t) == 2 ? "<= 1.0" : "";
  bool ok = true;
  for (const std::string label : {"1mb", "20mb"}) {
    if (!wanted(label + "_lazy_deep_read") && !wanted(label + "_full_traverse") &&
        !wanted(label + "_build_write"))
      continue;
    const Document d = MakeDocument(TargetBytes(label));
    const double size = double(d.utf8.size());
    for (const std::string scenario : {"lazy_deep_read", "full_traverse", "build_write"}) {
      if (!wanted(label + "_" + scenario)) continue;
      const long long expected = ExpectedCheck(d, scenario);
      std::vector<double> peak[2], kept[2];  // [model, nlohmann], as multiples of the size
      const auto side = [&](bool model) {
        auto last = std::make_shared<Measure>();
        return bench::Side{nullptr,
                           [&, model, last] {
                             *last = RunInChild(argv[0], label, scenario, model);
                             peak[model ? 0 : 1].push_back(double(last->peakBytes) / size);
                             kept[model ? 0 : 1].push_back(double(last->keptBytes) / size);
                             return last->seconds;
                           },
                           [&, last]() -> std::string {
                             if (last->check == expected) return {};
                             return "the run reported " + std::to_string(last->check) + " where " +
                                    std::to_string(expected) + " was expected";
                           }};
      };
      const std::string name = "json_" + label + "_" + scenario;
      const bench::Comparison c =
          bench::RunAlternating(label == "20mb" ? 5 : 7, side(true), side(false), 0);
      ok &= bench::Report(
          name + "_time_vs_nlohmann", c, bench::kTime, scenario == "build_write" ? target : "",
          scenario == "lazy_deep_read"  ? "the value read"
          : scenario == "full_traverse" ? "sums, counts and lengths equal a reference read"
                                        : "the written text reads back as the document");
      if (!c.failure.empty()) continue;
      PrintMemory(name + "_peak_memory_vs_nlohmann", peak[0], peak[1]);
      if (scenario == "full_traverse")
        PrintMemory(name + "_kept_tree_memory_vs_nlohmann" +
                        (target.empty() ? "" : " (target " + target + ")"),
                    kept[0], kept[1]);
    }
  }
  return ok ? 0 : 1;
}
