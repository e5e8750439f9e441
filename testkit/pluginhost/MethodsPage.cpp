/*
 * Sends a page's method call to the plug-in's entry points, which are linked into the same
 * program. Call encodes the arguments as request headers and leaves the threading to Serve.
 */
#include "MethodsPage.h"

#include "methods/WebMethods.h"
#include "plugin/PluginLifetime.h"

extern "C" {
WebBool STDMETHODCALLTYPE NativeLoadResource(IWebContext*, IWebRequest*, IWebResponse*, WebBool*);
WebBool STDMETHODCALLTYPE NativeResourceRequire(IWebContext*, IWebRequest*, IWebResponse*);
}

// The classes of the plug-in as the library registers them.
namespace nimbrel::plugin {
void RegisterModuleClasses() { methods::RegisterWebMethods(); }
}  // namespace nimbrel::plugin

namespace pluginhost {

pluginhost::Answer MethodsPage::Call(const std::wstring& method, Args args) {
  std::vector<std::pair<std::wstring, std::wstring>> headers;
  for (const auto& [name, value] : args)
    headers.emplace_back(name, pluginhost::ClientEncoded(value));
  // The page's own context goes with each call, so scripts from several calls add up in it.
  return pluginhost::Serve({&NativeLoadResource, &NativeResourceRequire}, context_.Get(), method,
                           L"methods", std::move(headers));
}

}  // namespace pluginhost
