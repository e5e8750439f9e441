// The run-time library's classes: TObject (Create, Free), TPersistent, TComponent, TStrings and
// TStringList, and TList (a list of objects).
#include "script/Classes.h"
#include "script/Runtime.h"

namespace script {
namespace {

// A list of object references (TList's items are objects here: scripts cast them back).
class ObjectList final : public Object {
 public:
  using Object::Object;
  // The list owns a share of each object, so an object stays alive while it is in the list even
  // when no script variable holds it any more. Items may be nil.
  std::vector<std::shared_ptr<Object>> items;
  // Turns a script index into a vector index, or raises EListError. Valid indexes are 0 to size -
  // 1, so with three items both 3 and -1 fail; on an empty list every index fails.
  std::size_t Checked(std::int64_t i) const {
    if (i < 0 || static_cast<std::uint64_t>(i) >= items.size()) {
      throw Error("List index out of bounds (" + std::to_string(i) + ")", ErrorClass::EListError);
    }
    return static_cast<std::size_t>(i);
  }
  // Compares by identity, not by content, and gives the first match. A nil argument finds the
  // first nil item. The -1 for "not found" is passed on to the script as it is.
  std::int64_t IndexOf(const Object* o) const {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].get() == o) return static_cast<std::int64_t>(i);
    }
    return -1;
  }

 protected:
  // Drops the list's references when Free is asked for, without waiting for the last reference to
  // the list itself to go. Objects that something else still holds live on.
  bool FreeRequested() override {
    items.clear();
    return true;
  }
};

// Checks the length the list would have after one more item: for 10 items it asks about 11. Call
// it before the item goes in, so that a refusal leaves the list as it was. A call that adds
// several items has to ask again for each.
void GrowCheck(NativeArgs& a, std::size_t size) {
  a.ctx.CheckArrayLength(static_cast<std::int64_t>(size) + 1, Pos{});
}

// The string list's calls: each reads the list after its Load; a call that changes the list
// ends with its Store.
template <typename F>
NativeFn Reads(F f) {
  // The functor is captured by value because the NativeFn is kept in the environment and called
  // long after registration has returned.
  return [f](NativeArgs& a) {
    StringList& l = a.Self<StringList>();
    l.Load();
    f(a, l);
  };
}
template <typename F>
NativeFn Changes(F f) {
  // When f throws, Store is not reached, so a call that fails halfway stores nothing. Wrap every
  // call that alters the items in this one: with Reads the alteration would never be stored.
  return [f](NativeArgs& a) {
    StringList& l = a.Self<StringList>();
    l.Load();
    f(a, l);
    l.Store();
  };
}

// Guards the calls that put a text at a place the script chooses (Insert, Exchange, Move and
// writing Strings[]), since they could break the order of a sorted list. Add and Delete do not
// need it.
void NotSorted(const StringList& l) {
  if (l.sorted) throw Error("Operation not allowed on sorted list", ErrorClass::EStringListError);
}

HostFiles& Files(const Environment& env) {
  if (!env.files) throw Error("File access is not available");
  return *env.files;
}

// Registers what TStrings and TStringList share, then TStringList's own members. All of them reach
// the object through Self<StringList>(), so an instance of either class, or of a class derived
// from them, must be a StringList.
void RegisterStrings(Environment& env, HostClass& persistent) {
  HostClass& strings = env.AddClass("TStrings", &persistent);
  env.AddMethod(strings, "function Add(S: string): Integer",
                Changes([](NativeArgs& a, StringList& l) {
                  // Comes before Add, while the list is still unchanged.
                  GrowCheck(a, l.items.size());
                  a.Result().SetInt(l.Add(a.Str(0)));
                }));
  env.AddMethod(strings, "function AddObject(S: string; AObject: TObject): Integer",
                Changes([](NativeArgs& a, StringList& l) {
                  GrowCheck(a, l.items.size());
                  // Takes a shared reference to the object, so the item keeps it alive.
                  a.Result().SetInt(l.Add(a.Str(0), a.Cell(1).ObjShared()));
                }));
  env.AddMethod(strings, "procedure Append(S: string)", Changes([](NativeArgs& a, StringList& l) {
                  GrowCheck(a, l.items.size());
                  l.Add(a.Str(0));
                }));
  env.AddMethod(strings, "procedure AddStrings(Strings: TStrings)",
                Changes([](NativeArgs& a, StringList& l) {
                  StringList& from = StringsArg(a, 0);
                  // Changes has loaded only the list being called; the argument needs its own Load
                  // before its items are read.
                  from.Load();
                  const auto copy = from.items;  // the list may be added to itself
                  // With the copy, a list of two items added to itself ends with four. Looping
                  // over from.items directly would walk a vector that grows under the loop and may
                  // move in memory.
                  for (const auto& item : copy) {
                    // Asked on every round because l.items has grown since the last one.
                    GrowCheck(a, l.items.size());
                    l.Add(item.text, item.object);
                  }
                }));
  env.AddMethod(strings, "procedure Assign(Source: TStrings)",
                Changes([](NativeArgs& a, StringList& l) {
                  StringList& from = StringsArg(a, 0);
                  from.Load();
                  // Taken before the clear below: if a list is assigned to itself, from and l are
                  // the same object and the clear would otherwise empty the source too.
                  const auto copy = from.items;
                  l.items.clear();
                  // The items go in through Add one by one instead of by copying the vector, so
                  // the target list's own handling of an added item applies to them.
                  for (const auto& item : copy) l.Add(item.text, item.object);
                }));
  env.AddMethod(strings, "procedure Insert(Index: Integer; S: string)",
                Changes([](NativeArgs& a, StringList& l) {
                  NotSorted(l);
                  const std::int64_t i = a.Int(0);
                  // An index equal to the count is allowed and appends: with three items, 0 to 3
                  // are valid. Any other index must pass Checked, which is called here only for
                  // its error.
                  if (i != static_cast<std::int64_t>(l.items.size())) l.Checked(i);
                  GrowCheck(a, l.items.size());
                  l.items.insert(l.items.begin() + static_cast<std::ptrdiff_t>(i),
                                 StringList::Item{a.Str(1), nullptr});
                }));
  env.AddMethod(strings, "procedure Delete(Index: Integer)",
                Changes([](NativeArgs& a, StringList& l) {
                  // Allowed on a sorted list, because taking an item out leaves the others in
                  // order.
                  l.items.erase(l.items.begin() + static_cast<std::ptrdiff_t>(l.Checked(a.Int(0))));
                }));
  env.AddMethod(strings, "procedure Exchange(Index1, Index2: Integer)",
                Changes([](NativeArgs& a, StringList& l) {
                  NotSorted(l);
                  // Both indexes are checked before anything is swapped, so a bad one leaves the
                  // list unchanged. Text and object move together.
                  std::swap(l.items[l.Checked(a.Int(0))], l.items[l.Checked(a.Int(1))]);
                }));
  env.AddMethod(strings, "procedure Move(CurIndex, NewIndex: Integer)",
                Changes([](NativeArgs& a, StringList& l) {
                  NotSorted(l);
                  // Both indexes are checked while the list is still whole; a bad NewIndex found
                  // after the erase would lose the item.
                  const std::size_t from = l.Checked(a.Int(0)), to = l.Checked(a.Int(1));
                  StringList::Item item = std::move(l.items[from]);
                  l.items.erase(l.items.begin() + static_cast<std::ptrdiff_t>(from));
                  // NewIndex is the item's place in the finished list, so it is not adjusted for
                  // the erase. Moving 0 to 2 in A, B, C, D gives B, C, D and then B, C, A, D. The
                  // last index, 3, is now the end of the shortened vector, which insert accepts.
                  l.items.insert(l.items.begin() + static_cast<std::ptrdiff_t>(to),
                                 std::move(item));
                }));
  env.AddMethod(strings, "procedure Clear",
                Changes([](NativeArgs&, StringList& l) { l.items.clear(); }));
  // BeginUpdate and EndUpdate do nothing: each changing call stores its result at once, so there
  // is nothing to hold back and the two need not be paired.
  env.AddMethod(strings, "procedure BeginUpdate", [](NativeArgs&) {});
  env.AddMethod(strings, "procedure EndUpdate", [](NativeArgs&) {});
  env.AddMethod(strings, "function IndexOf(S: string): Integer",
                Reads([](NativeArgs& a, StringList& l) {
                  std::int64_t at;
                  // `at` has no initial value and is used only when Find reports a match.
                  a.Result().SetInt(l.Find(a.Str(0), at) ? at : -1);
                }));
  env.AddMethod(
      strings, "function IndexOfName(Name: string): Integer",
      Reads([](NativeArgs& a, StringList& l) { a.Result().SetInt(l.IndexOfName(a.Str(0))); }));
  env.AddMethod(strings, "function IndexOfObject(AObject: TObject): Integer",
                Reads([](NativeArgs& a, StringList& l) {
                  const Object* o = a.Cell(0).Obj();
                  std::int64_t found = -1;
                  // Ends at the first match, because found is then no longer negative. Passing nil
                  // finds the first item that has no object.
                  for (std::size_t i = 0; i < l.items.size() && found < 0; ++i) {
                    if (l.items[i].object.get() == o) found = static_cast<std::int64_t>(i);
                  }
                  a.Result().SetInt(found);
                }));
  env.AddMethod(strings, "procedure LoadFromFile(FileName: string)",
                Changes([&env](NativeArgs& a, StringList& l) {
                  std::string bytes, reason;
                  // ReadAll fills bytes on success and reason on failure. The false passed to
                  // FileOpenFailed marks a failed read; SaveToFile passes true for a write.
                  if (!Files(env).ReadAll(a.Str(0), bytes, reason)) {
                    FileOpenFailed(a.Str(0), false, reason);
                  }
                  l.SetText(bytes);
                }));
  env.AddMethod(strings, "procedure SaveToFile(FileName: string)",
                Reads([&env](NativeArgs& a, StringList& l) {
                  std::string reason;
                  if (!Files(env).WriteAll(a.Str(0), l.Text(), reason)) {
                    FileOpenFailed(a.Str(0), true, reason);
                  }
                }));
  env.AddMethod(strings, "procedure LoadFromStream(Stream: TStream)",
                Changes([](NativeArgs& a, StringList& l) {
                  auto* stream = static_cast<StreamObject*>(a.Cell(0).Obj());
                  if (!stream) throw Error("Nil object reference", ErrorClass::EAccessViolation);
                  // Loading starts from the beginning of the stream wherever its position was.
                  // SaveToStream does not seek and writes from the current position.
                  stream->Seek(0, 0);
                  l.SetText(ReadWholeStream(a.ctx, *stream));
                }));
  env.AddMethod(strings, "procedure SaveToStream(Stream: TStream)",
                Reads([](NativeArgs& a, StringList& l) {
                  auto* stream = static_cast<StreamObject*>(a.Cell(0).Obj());
                  if (!stream) throw Error("Nil object reference", ErrorClass::EAccessViolation);
                  const std::string text = l.Text();
                  // A partial write counts as a failure, though the bytes already written stay in
                  // the stream.
                  if (stream->Write(text.data(), text.size()) != text.size()) {
                    throw Error("Stream write error", ErrorClass::EWriteError);
                  }
                }));
  // The nullptr in place of a setter makes the property read-only; Names and ValueFromIndex below
  // do the same.
  env.AddProperty(strings, "property Count: Integer", Reads([](NativeArgs& a, StringList& l) {
                    a.Result().SetInt(std::int64_t(l.items.size()));
                  }),
                  nullptr);
  env.AddProperty(strings, "property Strings[Index: Integer]: string",
                  Reads([](NativeArgs& a, StringList& l) {
                    a.Result().SetStr(l.items[l.Checked(a.Int(0))].text);
                  }),
                  Changes([](NativeArgs& a, StringList& l) {
                    // Overwriting a text in place could break the order: putting "z" over the
                    // first of a, b, c leaves z, b, c.
                    NotSorted(l);
                    l.items[l.Checked(a.Int(0))].text = a.Str(1);
                  }),
                  true);
  env.AddProperty(strings, "property Objects[Index: Integer]: TObject",
                  Reads([](NativeArgs& a, StringList& l) {
                    a.Result().SetObj(l.items[l.Checked(a.Int(0))].object);
                  }),
                  Changes([](NativeArgs& a, StringList& l) {
                    // No sorted check here, since the text that the item is ordered by does not
                    // change.
                    l.items[l.Checked(a.Int(0))].object = a.Cell(1).ObjShared();
                  }));
  env.AddProperty(strings, "property Text: string",
                  Reads([](NativeArgs& a, StringList& l) { a.Result().SetStr(l.Text()); }),
                  Changes([](NativeArgs& a, StringList& l) { l.SetText(a.Str(0)); }));
  env.AddProperty(
      strings, "property CommaText: string",
      Reads([](NativeArgs& a, StringList& l) { a.Result().SetStr(l.DelimitedText(',', '"')); }),
      Changes([](NativeArgs& a, StringList& l) { l.SetDelimitedText(a.Str(0), ',', '"'); }));
  env.AddProperty(strings, "property DelimitedText: string",
                  Reads([](NativeArgs& a, StringList& l) {
                    a.Result().SetStr(l.DelimitedText(l.delimiter, l.quoteChar, l.strictDelimiter));
                  }),
                  Changes([](NativeArgs& a, StringList& l) {
                    l.SetDelimitedText(a.Str(0), l.delimiter, l.quoteChar, l.strictDelimiter);
                  }));
  // The settings are fields of the object and not part of its items, so these accessors are plain
  // lambdas without Load or Store. Changing one affects later DelimitedText calls and leaves the
  // items alone.
  env.AddProperty(
      strings, "property StrictDelimiter: Boolean",
      [](NativeArgs& a) { a.Result().SetBool(a.Self<StringList>().strictDelimiter); },
      [](NativeArgs& a) { a.Self<StringList>().strictDelimiter = a.Int(0) != 0; });
  env.AddProperty(
      strings, "property Delimiter: Char",
      [](NativeArgs& a) {
        // Goes through unsigned char so that a byte above 127 gives a positive code: 0xE9 gives
        // 233, where a signed char would give -23.
        a.Result().SetInt(static_cast<unsigned char>(a.Self<StringList>().delimiter));
      },
      [](NativeArgs& a) { a.Self<StringList>().delimiter = static_cast<char>(a.Int(0)); });
  env.AddProperty(
      strings, "property QuoteChar: Char",
      [](NativeArgs& a) {
        a.Result().SetInt(static_cast<unsigned char>(a.Self<StringList>().quoteChar));
      },
      [](NativeArgs& a) { a.Self<StringList>().quoteChar = static_cast<char>(a.Int(0)); });
  env.AddProperty(strings, "property Names[Index: Integer]: string",
                  Reads([](NativeArgs& a, StringList& l) {
                    const std::string& item = l.items[l.Checked(a.Int(0))].text;
                    // The first '=' divides name from value: "a=b=c" has the name "a" and the
                    // value "b=c". An item without '=' has an empty name, and ValueFromIndex gives
                    // an empty value for it.
                    const std::size_t eq = item.find('=');
                    a.Result().SetStr(eq == std::string::npos ? std::string() : item.substr(0, eq));
                  }),
                  nullptr);
  env.AddProperty(
      strings, "property ValueFromIndex[Index: Integer]: string",
      Reads([](NativeArgs& a, StringList& l) {
        const std::string& item = l.items[l.Checked(a.Int(0))].text;
        const std::size_t eq = item.find('=');
        a.Result().SetStr(eq == std::string::npos ? std::string() : item.substr(eq + 1));
      }),
      nullptr);
  // Values: setting '' deletes the item.
  env.AddProperty(
      strings, "property Values[Name: string]: string", Reads([](NativeArgs& a, StringList& l) {
        const std::int64_t i = l.IndexOfName(a.Str(0));
        // The two arms of the conditional yield a temporary string, which the const reference
        // keeps alive to the end of the block; the item's text is copied, not referred to.
        const std::string& item = i < 0 ? std::string() : l.items[static_cast<std::size_t>(i)].text;
        a.Result().SetStr(i < 0 ? std::string() : item.substr(item.find('=') + 1));
      }),
      Changes([](NativeArgs& a, StringList& l) {
        const std::int64_t i = l.IndexOfName(a.Str(0));
        // An empty value for a name that is not in the list changes nothing, so no "name=" item is
        // ever made here.
        if (a.Str(1).empty()) {
          if (i >= 0) l.items.erase(l.items.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (i >= 0) {
          // Only the text is replaced; the item keeps its place and its object. The name is
          // rewritten as the script spelt it in this call.
          l.items[static_cast<std::size_t>(i)].text = a.Str(0) + "=" + a.Str(1);
        } else {
          l.Add(a.Str(0) + "=" + a.Str(1));
        }
      }));

  HostClass& list = env.AddClass("TStringList", &strings);
  // The lambda below keeps this pointer after the function has returned, so the class that
  // AddClass returned must stay at its address.
  const HostClass* listClass = &list;
  env.AddMethod(list, "constructor Create", [listClass](NativeArgs& a) {
    a.Result().SetObj(std::make_shared<StringList>(listClass, a.ctx.env.isLeadByte));
  });
  env.AddMethod(list, "procedure Sort", Changes([](NativeArgs&, StringList& l) { l.Sort(); }));
  env.AddMethod(list, "function Find(S: string; var Index: Integer): Boolean",
                Reads([](NativeArgs& a, StringList& l) {
                  std::int64_t at;
                  a.Result().SetBool(l.Find(a.Str(0), at));
                  // Index is written whether or not the text was found, so StringList::Find must
                  // set `at` in both cases.
                  a.Cell(1).SetInt(at);
                }));
  env.AddProperty(
      list, "property Sorted: Boolean",
      [](NativeArgs& a) { a.Result().SetBool(a.Self<StringList>().sorted); },
      Changes([](NativeArgs& a, StringList& l) {
        l.sorted = a.Int(0) != 0;
        // Turning Sorted on sorts at once, so the flag never stands over unsorted items. Turning
        // it off keeps the present order and lifts the NotSorted restriction.
        if (l.sorted) l.Sort();
      }));
  env.AddProperty(
      list, "property CaseSensitive: Boolean",
      [](NativeArgs& a) { a.Result().SetBool(a.Self<StringList>().caseSensitive); },
      Changes([](NativeArgs& a, StringList& l) {
        l.caseSensitive = a.Int(0) != 0;
        // Case affects how texts compare, so a sorted list must be put in order again under the
        // new rule.
        if (l.sorted) l.Sort();
      }));
  env.AddProperty(
      list, "property Duplicates: TDuplicates",
      [](NativeArgs& a) { a.Result().SetInt(a.Self<StringList>().duplicates); },
      [](NativeArgs& a) {
        // Takes the script's enum value as it is, so TDuplicates must list its names in the order
        // of StringList::Duplicates. Items already in the list are not looked at again.
        a.Self<StringList>().duplicates = static_cast<StringList::Duplicates>(a.Int(0));
      });
}

// TList works directly on the vector of ObjectList, so unlike the string list it needs no Load and
// Store around its calls.
void RegisterList(Environment& env) {
  HostClass& list = env.AddClass("TList", env.ObjectClass());
  const HostClass* listClass = &list;
  auto self = [](NativeArgs& a) -> ObjectList& { return a.Self<ObjectList>(); };
  env.AddMethod(list, "constructor Create", [listClass](NativeArgs& a) {
    a.Result().SetObj(std::make_shared<ObjectList>(listClass));
  });
  env.AddMethod(list, "function Add(Item: TObject): Integer", [self](NativeArgs& a) {
    GrowCheck(a, self(a).items.size());
    self(a).items.push_back(a.Cell(0).ObjShared());
    // The index of the new item, which is always the last: the first Add returns 0.
    a.Result().SetInt(static_cast<std::int64_t>(self(a).items.size()) - 1);
  });
  env.AddMethod(list, "procedure Insert(Index: Integer; Item: TObject)", [self](NativeArgs& a) {
    ObjectList& l = self(a);
    const std::int64_t i = a.Int(0);
    // As with the string list, an index equal to the count appends.
    if (i != static_cast<std::int64_t>(l.items.size())) l.Checked(i);
    GrowCheck(a, l.items.size());
    l.items.insert(l.items.begin() + static_cast<std::ptrdiff_t>(i), a.Cell(1).ObjShared());
  });
  env.AddMethod(list, "procedure Delete(Index: Integer)", [self](NativeArgs& a) {
    ObjectList& l = self(a);
    l.items.erase(l.items.begin() + static_cast<std::ptrdiff_t>(l.Checked(a.Int(0))));
  });
  env.AddMethod(list, "function Remove(Item: TObject): Integer", [self](NativeArgs& a) {
    ObjectList& l = self(a);
    const std::int64_t i = l.IndexOf(a.Cell(0).Obj());
    // Takes out only the first match and returns the index it had. An object that is not in the
    // list gives -1 and no error.
    if (i >= 0) l.items.erase(l.items.begin() + static_cast<std::ptrdiff_t>(i));
    a.Result().SetInt(i);
  });
  env.AddMethod(list, "function IndexOf(Item: TObject): Integer",
                [self](NativeArgs& a) { a.Result().SetInt(self(a).IndexOf(a.Cell(0).Obj())); });
  env.AddMethod(list, "procedure Exchange(Index1, Index2: Integer)", [self](NativeArgs& a) {
    ObjectList& l = self(a);
    std::swap(l.items[l.Checked(a.Int(0))], l.items[l.Checked(a.Int(1))]);
  });
  env.AddMethod(list, "procedure Clear", [self](NativeArgs& a) { self(a).items.clear(); });
  env.AddMethod(list, "function First: TObject",
                [self](NativeArgs& a) { a.Result().SetObj(self(a).items[self(a).Checked(0)]); });
  env.AddMethod(list, "function Last: TObject", [self](NativeArgs& a) {
    ObjectList& l = self(a);
    // The size is made signed before 1 is taken off: an empty list then asks for index -1 and gets
    // the list error instead of a huge unsigned number.
    a.Result().SetObj(l.items[l.Checked(static_cast<std::int64_t>(l.items.size()) - 1)]);
  });
  env.AddProperty(
      list, "property Count: Integer",
      [self](NativeArgs& a) { a.Result().SetInt(static_cast<std::int64_t>(self(a).items.size())); },
      nullptr);
  env.AddProperty(
      list, "property Items[Index: Integer]: TObject",
      [self](NativeArgs& a) { a.Result().SetObj(self(a).items[self(a).Checked(a.Int(0))]); },
      [self](NativeArgs& a) { self(a).items[self(a).Checked(a.Int(0))] = a.Cell(1).ObjShared(); },
      true);
}

}  // namespace

// Classes are registered from the base down, because AddClass needs the parent: TPersistent, then
// TComponent and TStrings under it. `object` is TObject, which gets its members here.
void RegisterRtlClasses(Environment& env, HostClass& object) {
  const HostClass* objectClass = &object;
  // This constructor makes a plain Object, so ownClassOnly ties it to TObject. A TStringList made
  // by it would not be the StringList that its methods expect.
  env.AddMethod(
         object, "constructor Create",
         [objectClass](NativeArgs& a) { a.Result().SetObj(std::make_shared<Object>(objectClass)); })
      .ownClassOnly = objectClass;
  // nilSelfAllowed lets a script call Free on a nil reference, which no other method registered
  // here permits.
  env.AddMethod(object, "procedure Free", [](NativeArgs& a) { a.Self<Object>().Free(); })
      .nilSelfAllowed = true;
  env.AddMethod(object, "function ClassName: string", [](NativeArgs& a) {
    // An object can have no host class, as a script routine held by an event does; its class name
    // is then empty.
    const HostClass* cls = a.Self<Object>().Class();
    a.Result().SetStr(cls ? cls->Name() : std::string());
  });

  HostClass& persistent = env.AddClass("TPersistent", env.ObjectClass());
  HostClass& component = env.AddClass("TComponent", &persistent);
  const HostClass* componentClass = &component;
  env.AddMethod(component, "constructor Create(AOwner: TComponent)",
                [componentClass](NativeArgs& a) {
                  // Must make a ComponentObject, because Name and Tag below read their fields from
                  // one.
                  a.Result().SetObj(std::make_shared<ComponentObject>(componentClass));
                });
  env.AddProperty(
      component, "property Name: string",
      [](NativeArgs& a) { a.Result().SetStr(a.Self<ComponentObject>().name); },
      [](NativeArgs& a) { a.Self<ComponentObject>().name = a.Str(0); });
  env.AddProperty(
      component, "property Tag: Integer",
      [](NativeArgs& a) { a.Result().SetInt(a.Self<ComponentObject>().tag); },
      [](NativeArgs& a) { a.Self<ComponentObject>().tag = a.Int(0); });

  // Comes before RegisterStrings, whose Duplicates property names this type in its declaration.
  env.AddEnum("TDuplicates", {"dupIgnore", "dupAccept", "dupError"});
  RegisterStrings(env, persistent);
  RegisterList(env);
}

}  // namespace script
