/*
 * A manifest text is parsed and its members are copied over the start-up record, the macro list
 * and the offline host list. ApplyManifest checks the text and hands the root object to
 * ManifestReader, whose Apply walks it several times because later values depend on earlier ones:
 * macros first, then configurations, then the ordinary members, and last the addresses built from
 * them. Whatever needs the running program, such as logging or resolving references, goes through
 * IManifestHost. Members that are absent leave the record's earlier value in place.
 */
#include "rules/Manifest.h"

#include "Text/JsonMembers.h"
#include "Text/Utf.h"
#include "Text/ValueText.h"

namespace rules {

namespace {

// Any text other than "true" counts as false, so a member that is present can switch off an option
// whose default is on.
bool IsTrueText(const text::ojson& v) { return text::WideEqualsNoCase(text::JsonText(v), L"true"); }

// Reads the members of one object by name (without regard to case) in the object's order.
template <typename Fn>
void ForEachMember(const text::ojson& object, Fn&& fn) {
  // A value that is not an object is passed over silently, so the section readers need no check of
  // their own.
  if (!object.is_object()) return;
  for (const auto& [key, value] : object.items()) {
    // Handlers receive the name in lower case and must compare it with lower-case literals. Names
    // that differ only in case reach the same branch, and the later one wins.
    fn(text::LowerText(text::Utf8ToWide(key)), value);
  }
}

class ManifestReader {
 public:
  ManifestReader(bool isSubProcess, TControlParams& p, TMacroList& macros, HostList& hosts,
                 IManifestHost& host)
      : sub_(isSubProcess), p_(p), macros_(macros), hosts_(hosts), host_(host) {}

  void Apply(const text::ojson& root) {
    // The macros get a pass of their own so that a member can use them wherever it stands in the
    // manifest. Reset also drops macros left from an earlier run.
    macros_.Reset(host_.LibraryFolder());
    ForEachMember(root, [&](const std::wstring& key, const text::ojson& v) {
      if (key == L"macro" && v.is_object()) {
        for (const auto& [name, value] : v.items()) {
          // The value is stored unexpanded; a macro inside it is replaced only when Expand reaches
          // that macro later in the list.
          macros_.Add(text::Utf8ToWide(name), text::JsonText(value));
        }
      }
    });
    // Configurations are registered before the main pass because productcode and areacode may
    // refer to them, and after the macros because their file names may contain some.
    if (!sub_) {
      ForEachMember(root, [&](const std::wstring& key, const text::ojson& v) {
        if (key == L"configs" && v.is_object()) {
          for (const auto& [name, file] : v.items()) {
            const std::wstring wname = text::Utf8ToWide(name);
            // A refused name is only logged, and the remaining configurations are still
            // registered.
            if (!host_.AppendConfig(wname, Expand(file))) {
              host_.Log(L"配置项" + wname + L"加载失败！");
            }
          }
        }
      });
    }
    // Held back until the whole object is read, since the index page it may have to be derived
    // from can come later.
    std::wstring versionUrl;
    ForEachMember(root, [&](const std::wstring& key, const text::ojson& v) {
      if (key == L"browser") {
        Browser(v);
      } else if (key == L"indexpage") {
        p_.surl = Expand(v);
      } else if (key == L"versionurl") {
        versionUrl = Expand(v);
      } else if (key == L"popform") {
        // Stored raw here and expanded after the loop, once AreaCode is known.
        p_.PopForm = text::JsonText(v);
      } else if (key == L"appid") {
        p_.AppID = text::JsonText(v);
      } else if (key == L"core") {
        p_.gIsUseCef = text::WideEqualsNoCase(text::JsonText(v), L"CEF");
      } else if (key == L"apptitle") {
        p_.sGlobalTitle = Expand(v);
      } else if (key == L"productcode") {
        p_.ProductCode = Reference(v);
      } else if (key == L"areacode") {
        p_.AreaCode = Reference(v);
      } else if (key == L"version") {
        p_.version = text::JsonText(v);
      } else if (key == L"installtype") {
        p_.installType = text::JsonInt(v);
      } else if (key == L"taskbaricomode") {
        p_.iTaskbarICOMode = text::StrToIntDef(text::JsonText(v), 1);
      } else if (key == L"minformautohide") {
        p_.bMinFormAutoHide = IsTrueText(v);
      } else if (key == L"whencloseneedask") {
        p_.bWhenCloseNeedAsk = IsTrueText(v);
      } else if (key == L"appicon") {
        p_.ico = Expand(v);
      } else if (key == L"form") {
        if (!sub_) Form(v);
      } else if (key == L"offlineset") {
        OfflineSet(v);
      }
    });

    // AreaCode becomes a macro only now, so an index page read before it still holds the token.
    // With the area code "B2", "host/$(AreaCode)/index.html" becomes "host/B2/index.html" in this
    // second expansion.
    macros_.SetValue(L"AreaCode", p_.AreaCode);
    p_.surl = macros_.Expand(p_.surl);
    p_.PopForm = macros_.Expand(p_.PopForm);

    // An explicit version address wins; otherwise it is derived from the fully expanded index
    // page, before the protocol switch below can change surl.
    p_.sVerUrl = versionUrl.empty() ? DeriveVersionUrl(p_.surl) : versionUrl;
    host_.Log(L"版本地址：" + p_.sVerUrl);

    // The copy must be taken before the switch so that sSrcUrl keeps the configured protocol. The
    // switch needs the manifest option, an https index page and the stored run state "1".
    p_.sSrcUrl = p_.surl;
    if (p_.Browser.switchhttps && IsHttpsProtocol(p_.surl) &&
        host_.GetAppRunState(L"SwithToHttp", L"0") == L"1") {
      p_.surl = HttpsToHttp(p_.surl);
      host_.Log(L"自动切换到http协议");
    }
  }

 private:
  std::wstring Expand(const text::ojson& v) { return macros_.Expand(text::JsonText(v)); }

  std::wstring Reference(const text::ojson& v) {
    std::wstring t = text::JsonText(v);
    // A comma marks the text as a configuration reference of the form "configuration,section,key";
    // text without one is taken literally.
    if (t.find(L',') == std::wstring::npos) return t;
    return host_.ResolveCfgRef(t, L"", L',');
  }

  void Browser(const text::ojson& o) {
    Tbrowser& b = p_.Browser;
    ForEachMember(o, [&](const std::wstring& key, const text::ojson& v) {
      if (key == L"savecookies") {
        b.SaveCookies = text::JsonBool(v);
      } else if (key == L"enableprebuffer") {
        b.EnablePreBuffer = text::JsonBool(v);
      } else if (key == L"cache_path") {
        b.cache_path = Expand(v);
      } else if (key == L"proxy_server") {
        b.proxy_server = Expand(v);
      } else if (key == L"enabledebuglog") {
        b.EnableDebugLog = text::JsonBool(v);
        // The flag is passed on at once, while the rest of the manifest is still being read.
        host_.SetDebugFlag(b.EnableDebugLog);
      } else if (key == L"remote_debugging_port") {
        b.remote_debugging_port = text::JsonInt(v);
      } else if (key == L"popupmenus") {
        if (!sub_ && v.is_array()) {
          // The manifest's list replaces the earlier one, so an empty array leaves no menus.
          p_.lstPopupMenus.clear();
          for (const auto& item : v) p_.lstPopupMenus.push_back(text::JsonText(item));
        }
      } else if (key == L"autotestcnt") {
        b.AutoTestCnt = text::JsonInt(v);
      } else if (key == L"closedelay") {
        b.CloseDelay = std::uint32_t(text::JsonInt(v));
      } else if (key == L"switchhttps") {
        b.switchhttps = text::JsonBool(v);
      } else if (key == L"autoclearbuffer") {
        b.iAutoClearBuffer = text::JsonInt(v);
      }
    });
  }

  void Form(const text::ojson& o) {
    TFormParams& f = p_.FormParam;
    // The default passed here stands in for a text that is not a number, not for an absent member.
    auto intText = [](const text::ojson& v, int def) {
      return text::StrToIntDef(text::JsonText(v), def);
    };
    ForEachMember(o, [&](const std::wstring& key, const text::ojson& v) {
      if (key == L"hidepagecontrol") {
        f.bHidePageControl = IsTrueText(v);
      } else if (key == L"hidetoolbar") {
        f.bHideToolBar = IsTrueText(v);
      } else if (key == L"hideactionbutton") {
        f.bHideActionButton = std::uint32_t(intText(v, 0));
      } else if (key == L"openmode") {
        p_.aOpenMode = TOpenState(intText(v, 2));
      } else if (key == L"hideheadbar") {
        f.bHideHeadBar = IsTrueText(v);
      } else if (key == L"hidestatusbar") {
        f.bHideStatusBar = IsTrueText(v);
      } else if (key == L"statusinfo") {
        f.statusInfo = Expand(v);
      } else if (key == L"hideborder") {
        f.bHideBoard = IsTrueText(v);
      } else if (key == L"fullscreen") {
        f.FullScreen = IsTrueText(v);
      } else if (key == L"form_width") {
        f.iWidth = intText(v, 800);
      } else if (key == L"form_height") {
        f.iHeight = intText(v, 600);
      } else if (key == L"fixed") {
        f.bFixed = text::JsonBool(v);
      } else if (key == L"min_width") {
        f.iMinWidth = std::uint32_t(text::JsonInt(v));
      } else if (key == L"min_height") {
        f.iMinHeight = std::uint32_t(text::JsonInt(v));
      } else if (key == L"subformfullscreen") {
        f.SubFormFullScreen = IsTrueText(v);
      }
    });
  }

  void OfflineSet(const text::ojson& o) {
    ForEachMember(o, [&](const std::wstring& key, const text::ojson& v) {
      if (key == L"requesttimeout") {
        p_.iRequestTimeOut = std::uint32_t(text::JsonInt(v));
      } else if (key == L"limitrequest") {
        p_.iLimitRequest = std::uint32_t(text::JsonInt(v));
      } else if (key == L"bufferdir") {
        std::wstring dir = Expand(v);
        // The empty case must be settled first because back() on an empty string is undefined.
        if (dir.empty()) dir = host_.LibraryFolder() + L"DataBuffer\\";
        if (dir.back() != L'\\') dir += L'\\';
        p_.BufferDir = dir;
      } else if (key == L"hostset" && v.is_object()) {
        // The hosts replace the previous list, and even an empty object clears it.
        hosts_.clear();
        for (const auto& [folder, url] : v.items()) {
          hosts_.emplace_back(text::Utf8ToWide(folder), StripHttpProtocol(Expand(url)));
        }
      }
    });
  }

  bool sub_;
  TControlParams& p_;
  TMacroList& macros_;
  HostList& hosts_;
  IManifestHost& host_;
};

}  // namespace

void ApplyManifest(std::wstring_view text, bool isSubProcess, TControlParams& params,
                   TMacroList& macros, HostList& offlineHosts, IManifestHost& host) {
  std::string error;
  const auto root = text::ParseJsonText(text, &error);
  // Both checks come before the reader is built, since Apply starts by resetting the macro list;
  // this keeps a rejected text from changing anything.
  if (!root) throw EManifestError(true, error);
  if (!root->is_object()) throw EManifestError(false, {});
  ManifestReader(isSubProcess, params, macros, offlineHosts, host).Apply(*root);
}

std::wstring DeriveVersionUrl(std::wstring_view url) {
  size_t slash = url.find_last_of(L'/');
  if (slash == std::wstring_view::npos || slash == 0) return {};
  std::wstring base(url.substr(0, slash + 1));
  // For "host/app/index.html#/home" the base is "host/app/index.html#/". Dropping "#/" leaves a
  // page name at the end, so the text is cut at its last slash again, giving
  // "host/app/version.txt".
  if (base.size() > 2 && base[base.size() - 2] == L'#') {
    base.resize(base.size() - 2);
    slash = base.find_last_of(L'/');
    if (slash == std::wstring::npos) return {};
    base.resize(slash + 1);
  }
  return base + L"version.txt";
}

}  // namespace rules
