// The run-time library's classes: TObject (Free), Exception (Message) and a TStringList subset.
#include <algorithm>

#include "script/Environment.h"
#include "script/Lexer.h"
#include "script/Runtime.h"

namespace script {
namespace {

class StringList final : public Object {
 public:
  using Object::Object;
  std::vector<std::string> items;
  bool sorted = false;

  std::size_t Checked(std::int64_t i) const {
    if (i < 0 || static_cast<std::uint64_t>(i) >= items.size()) {
      throw Error("List index out of bounds (" + std::to_string(i) + ")");
    }
    return static_cast<std::size_t>(i);
  }
  // Names compare without regard to ASCII case, as a string list's lookups do.
  static bool SameText(const std::string& a, const std::string& b) {
    return LowerKey(a) == LowerKey(b);
  }
  void Sort() {
    std::stable_sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
      return LowerKey(a) < LowerKey(b);
    });
  }
  std::size_t Add(std::string s) {
    if (!sorted) {
      items.push_back(std::move(s));
      return items.size() - 1;
    }
    const std::string key = LowerKey(s);
    auto at = std::upper_bound(
        items.begin(), items.end(), key,
        [](const std::string& k, const std::string& item) { return k < LowerKey(item); });
    return static_cast<std::size_t>(items.insert(at, std::move(s)) - items.begin());
  }
  std::string Text() const {
    std::string out;
    for (const auto& s : items) out += s + "\r\n";
    return out;
  }
  void SetText(const std::string& text) {
    items.clear();
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find_first_of("\r\n", at);
      if (end == std::string::npos) {
        Add(text.substr(at));
        break;
      }
      Add(text.substr(at, end - at));
      at = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
  }
  std::string CommaText() const {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::string& s = items[i];
      if (i) out += ',';
      const bool quote = s.empty() || s.find_first_of(" \",") != std::string::npos;
      if (!quote) {
        out += s;
        continue;
      }
      out += '"';
      for (char c : s) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    }
    return out;
  }
  void SetCommaText(const std::string& text) {
    items.clear();
    std::size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && text[i] == ' ') ++i;
      std::string item;
      if (i < text.size() && text[i] == '"') {
        for (++i; i < text.size(); ++i) {
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              item += '"';
              ++i;
              continue;
            }
            ++i;
            break;
          }
          item += text[i];
        }
        while (i < text.size() && text[i] != ',') ++i;
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != ' ') item += text[i++];
        while (i < text.size() && text[i] == ' ') ++i;
      }
      Add(std::move(item));
      if (i < text.size() && text[i] == ',') ++i;
    }
  }
  std::int64_t IndexOfName(const std::string& name) const {
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::size_t eq = items[i].find('=');
      if (eq != std::string::npos && SameText(items[i].substr(0, eq), name)) {
        return static_cast<std::int64_t>(i);
      }
    }
    return -1;
  }

 protected:
  bool FreeRequested() override {
    items.clear();
    return true;
  }
};

}  // namespace

void RegisterRtlClasses(Environment& env, HostClass& object, HostClass& exception) {
  env.AddMethod(object, "procedure Free", [](NativeArgs& a) { a.Self<Object>().Free(); })
      .nilSelfAllowed = true;

  const HostClass* exceptionClass = &exception;
  env.AddMethod(exception, "constructor Create(Msg: string)", [exceptionClass](NativeArgs& a) {
    a.Result().SetObj(std::make_shared<ExceptionObject>(exceptionClass, a.Str(0)));
  });
  env.AddProperty(
      exception, "property Message: string",
      [](NativeArgs& a) { a.Result().SetStr(a.Self<ExceptionObject>().message); },
      [](NativeArgs& a) { a.Self<ExceptionObject>().message = a.Str(0); });

  HostClass& list = env.AddClass("TStringList", env.ObjectClass());
  const HostClass* listClass = &list;
  auto self = [](NativeArgs& a) -> StringList& { return a.Self<StringList>(); };
  env.AddMethod(list, "constructor Create", [listClass](NativeArgs& a) {
    a.Result().SetObj(std::make_shared<StringList>(listClass));
  });
  env.AddMethod(list, "function Add(S: string): Integer", [self](NativeArgs& a) {
    a.ctx.CheckArrayLength(static_cast<std::int64_t>(self(a).items.size()) + 1, Pos{});
    a.Result().SetInt(static_cast<std::int64_t>(self(a).Add(a.Str(0))));
  });
  env.AddMethod(list, "procedure Insert(Index: Integer; S: string)", [self](NativeArgs& a) {
    StringList& l = self(a);
    const std::int64_t i = a.Int(0);
    if (i != static_cast<std::int64_t>(l.items.size())) l.Checked(i);
    a.ctx.CheckArrayLength(static_cast<std::int64_t>(l.items.size()) + 1, Pos{});
    l.items.insert(l.items.begin() + static_cast<std::ptrdiff_t>(i), a.Str(1));
  });
  env.AddMethod(list, "procedure Delete(Index: Integer)", [self](NativeArgs& a) {
    StringList& l = self(a);
    l.items.erase(l.items.begin() + static_cast<std::ptrdiff_t>(l.Checked(a.Int(0))));
  });
  env.AddMethod(list, "procedure Clear", [self](NativeArgs& a) { self(a).items.clear(); });
  env.AddMethod(list, "procedure Sort", [self](NativeArgs& a) { self(a).Sort(); });
  env.AddMethod(list, "function IndexOf(S: string): Integer", [self](NativeArgs& a) {
    const auto& items = self(a).items;
    std::int64_t found = -1;
    for (std::size_t i = 0; i < items.size() && found < 0; ++i) {
      if (StringList::SameText(items[i], a.Str(0))) found = static_cast<std::int64_t>(i);
    }
    a.Result().SetInt(found);
  });
  env.AddProperty(
      list, "property Count: Integer",
      [self](NativeArgs& a) { a.Result().SetInt(static_cast<std::int64_t>(self(a).items.size())); },
      nullptr);
  env.AddProperty(
      list, "property Strings[Index: Integer]: string",
      [self](NativeArgs& a) { a.Result().SetStr(self(a).items[self(a).Checked(a.Int(0))]); },
      [self](NativeArgs& a) { self(a).items[self(a).Checked(a.Int(0))] = a.Str(1); }, true);
  env.AddProperty(
      list, "property Text: string", [self](NativeArgs& a) { a.Result().SetStr(self(a).Text()); },
      [self](NativeArgs& a) { self(a).SetText(a.Str(0)); });
  env.AddProperty(
      list, "property CommaText: string",
      [self](NativeArgs& a) { a.Result().SetStr(self(a).CommaText()); },
      [self](NativeArgs& a) { self(a).SetCommaText(a.Str(0)); });
  env.AddProperty(
      list, "property Sorted: Boolean",
      [self](NativeArgs& a) { a.Result().SetBool(self(a).sorted); },
      [self](NativeArgs& a) {
        self(a).sorted = a.Int(0) != 0;
        if (self(a).sorted) self(a).Sort();
      });
  env.AddProperty(
      list, "property Names[Index: Integer]: string",
      [self](NativeArgs& a) {
        const std::string& item = self(a).items[self(a).Checked(a.Int(0))];
        const std::size_t eq = item.find('=');
        a.Result().SetStr(eq == std::string::npos ? std::string() : item.substr(0, eq));
      },
      nullptr);
  env.AddProperty(
      list, "property Values[Name: string]: string",
      [self](NativeArgs& a) {
        const std::int64_t i = self(a).IndexOfName(a.Str(0));
        const std::string& item =
            i < 0 ? std::string() : self(a).items[static_cast<std::size_t>(i)];
        a.Result().SetStr(i < 0 ? std::string() : item.substr(item.find('=') + 1));
      },
      [self](NativeArgs& a) {
        StringList& l = self(a);
        const std::int64_t i = l.IndexOfName(a.Str(0));
        if (a.Str(1).empty()) {
          if (i >= 0) l.items.erase(l.items.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (i >= 0) {
          l.items[static_cast<std::size_t>(i)] = a.Str(0) + "=" + a.Str(1);
        } else {
          l.Add(a.Str(0) + "=" + a.Str(1));
        }
      });
}

}  // namespace script
