// The DB unit without a database engine: its types exist so that scripts naming them compile
// and can create data sets and data sources; every operation that needs an engine (opening a
// data set, moving in it, reading a field) ends the script with a run-time error that says so.
#include "script/Classes.h"

namespace script {
namespace {

// Ends every operation here that cannot work. The text names the class the object reports, so a
// failing Open on a plain data set reads "TDataSet.Open: no database engine is available"; a null
// class falls back to "TDataSet".
[[noreturn]] void NoEngine(const HostClass* cls, const std::string& what) {
  throw Error((cls ? cls->Name() : std::string("TDataSet")) + "." + what +
              ": no database engine is available");
}

// Builds the handler that is registered in place of a real one. The member's name is copied into
// it, because the handler runs long after the loop variable or temporary it came from is gone.
NativeFn Unavailable(std::string what) {
  return [what](NativeArgs& a) { NoEngine(a.Self<Object>().Class(), what); };
}

}  // namespace

void RegisterDbUnit(Environment& env) {
  env.AddUnit("DB");
  // Registered before TField, whose DataType property names this type.
  env.AddEnum(
      "TFieldType",
      {"ftUnknown",    "ftString",     "ftSmallint", "ftInteger",     "ftWord",      "ftBoolean",
       "ftFloat",      "ftCurrency",   "ftBCD",      "ftDate",        "ftTime",      "ftDateTime",
       "ftBytes",      "ftVarBytes",   "ftAutoInc",  "ftBlob",        "ftMemo",      "ftGraphic",
       "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor",    "ftFixedChar",
       "ftWideString", "ftLargeint",   "ftADT",      "ftArray",       "ftReference", "ftDataSet",
       "ftOraBlob",    "ftOraClob",    "ftVariant",  "ftInterface",   "ftIDispatch", "ftGuid",
       "ftTimeStamp",  "ftFMTBcd"});
  // Registered before TDataSet, whose State property names this type.
  env.AddEnum("TDataSetState", {"dsInactive", "dsBrowse", "dsEdit", "dsInsert", "dsSetKey",
                                "dsCalcFields", "dsFilter", "dsNewValue", "dsOldValue",
                                "dsCurValue", "dsBlockRead", "dsInternalCalc", "dsOpening"});
  // The parent of all three classes below, so TComponent has to be registered before this function
  // runs.
  const HostClass* component = env.FindClass("tcomponent");

  // A field is only ever reached through an open data set, which cannot be: every part fails.
  HostClass& field = env.AddClass("TField", component);
  for (const char* decl :
       {"property AsString: string", "property AsInteger: Integer", "property AsFloat: Double",
        "property AsBoolean: Boolean", "property AsDateTime: TDateTime",
        "property AsVariant: Variant", "property Value: Variant"}) {
    // Cuts the bare name out of the declaration for the error text. "property " is 9 characters
    // long, so in "property AsString: string" the name starts at 9, the colon is at 17, and 8
    // characters are taken. The colon must follow the name directly.
    const std::string name = std::string(decl).substr(9, std::string(decl).find(':') - 9);
    env.AddProperty(field, decl, Unavailable(name), Unavailable(name));
  }
  for (const char* decl : {"property FieldName: string", "property IsNull: Boolean",
                           "property DataType: TFieldType"}) {
    const std::string name = std::string(decl).substr(9, std::string(decl).find(':') - 9);
    // A null setter: these properties get no write handler, unlike the value properties above.
    env.AddProperty(field, decl, Unavailable(name), nullptr);
  }

  HostClass& dataSet = env.AddClass("TDataSet", component);
  // The constructor's handler outlives this function, so it captures a pointer to the class; the
  // class has to stay at its address as long as scripts can run.
  const HostClass* dataSetClass = &dataSet;
  env.AddMethod(dataSet, "constructor Create(AOwner: TComponent)", [dataSetClass](NativeArgs& a) {
    a.Result().SetObj(std::make_shared<ComponentObject>(dataSetClass));
  });
  // Each name serves twice: in the declaration ("procedure Open") and in the error text.
  for (const char* name :
       {"Open", "Close", "First", "Next", "Prior", "Last", "Append", "Insert", "Edit", "Post",
        "Cancel", "Delete", "Refresh", "DisableControls", "EnableControls"}) {
    env.AddMethod(dataSet, std::string("procedure ") + name, Unavailable(name));
  }
  env.AddMethod(dataSet, "function FieldByName(FieldName: string): TField",
                Unavailable("FieldByName"));
  env.AddMethod(dataSet, "function FindField(FieldName: string): TField", Unavailable("FindField"));
  env.AddMethod(dataSet, "function Locate(KeyFields: string; KeyValues: Variant): Boolean",
                Unavailable("Locate"));
  env.AddMethod(dataSet, "function IsEmpty: Boolean", Unavailable("IsEmpty"));
  // Even Eof fails instead of returning a made-up value, so a loop that waits for it ends with an
  // error and cannot run forever.
  for (const char* decl : {"property Eof: Boolean", "property Bof: Boolean",
                           "property RecordCount: Integer", "property RecNo: Integer",
                           "property FieldCount: Integer", "property State: TDataSetState"}) {
    const std::string name = std::string(decl).substr(9, std::string(decl).find(':') - 9);
    env.AddProperty(dataSet, decl, Unavailable(name), nullptr);
  }
  // Closed it is, and closed it stays.
  env.AddProperty(
      dataSet, "property Active: Boolean", [](NativeArgs& a) { a.Result().SetBool(false); },
      [](NativeArgs& a) {
        // Writing False does nothing, so a script that closes its data set this way carries on;
        // writing True raises the error for "Active".
        if (a.Int(0)) NoEngine(a.Self<Object>().Class(), "Active");
      });

  HostClass& source = env.AddClass("TDataSource", component);
  const HostClass* sourceClass = &source;
  struct DataSource final : ComponentObject {
    using ComponentObject::ComponentObject;
    // Shared ownership: the data set object stays in memory while a data source still refers to
    // it. It starts out null.
    std::shared_ptr<Object> dataSet;
  };
  env.AddMethod(source, "constructor Create(AOwner: TComponent)", [sourceClass](NativeArgs& a) {
    // Has to make a DataSource and not a plain ComponentObject, since the DataSet property's
    // handlers treat Self as one and use its extra field.
    a.Result().SetObj(std::make_shared<DataSource>(sourceClass));
  });
  env.AddProperty(
      source, "property DataSet: TDataSet",
      [](NativeArgs& a) { a.Result().SetObj(a.Self<DataSource>().dataSet); },
      [](NativeArgs& a) { a.Self<DataSource>().dataSet = a.Cell(0).ObjShared(); });
}

}  // namespace script
