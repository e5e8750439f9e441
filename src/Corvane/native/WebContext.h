#pragma once
// TWebContext: the context of one plug-in call: the serving plug-in (a weak reference: a context
// that a plug-in keeps after its module was unloaded answers "the plugin has been destoryed!"
// and never reaches the freed module), the requesting browser and frame, the hand-off to the
// main thread, page calls and file dialogs. Any thread may hold it; page calls are made on the
// calling thread.
#include <memory>
#include <mutex>

#include "engine/CefBrowser.h"
#include "native/WebBase.h"

namespace native {

class TNativePlugin;

class TWebContext : public TWebBase<IWebContext, IWebBase> {
 public:
  TWebContext(CefRefPtr<CefBrowser> browser, std::int64_t frameId,
              std::weak_ptr<TNativePlugin> plugin);

  void ClearPlugin();
  std::weak_ptr<TNativePlugin> Plugin();
  // The script text of Call (throws WebError for an unsupported element).
  static std::wstring CallText(const std::wstring& method, const TWebVarRec* args,
                               std::int32_t high);
  // Runs code in the requesting frame when it still exists and is valid.
  void Execute(const std::wstring& code);

  HRESULT STDMETHODCALLTYPE GetFrameID(std::int64_t* Result) override;
  HRESULT STDMETHODCALLTYPE GetRootPath(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetSession(IWebSession** Result) override;
  HRESULT STDMETHODCALLTYPE GetCommonSession(IWebSession** Result) override;
  HRESULT STDMETHODCALLTYPE GetWindowHandle(std::uint32_t* Result) override;
  HRESULT STDMETHODCALLTYPE Invoke(TWebMethod AMethod, WebBool InMainThread) override;
  HRESULT STDMETHODCALLTYPE CrackUrl(BSTR AUrl, TURLParts* AURLParts, WebBool* Result) override;
  HRESULT STDMETHODCALLTYPE URLEncode(BSTR ASrc, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE URLDecode(BSTR ASrc, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE Eval(BSTR Code) override;
  HRESULT STDMETHODCALLTYPE Call(BSTR Method, const TWebVarRec* Args,
                                 std::int32_t ArgsHigh) override;
  HRESULT STDMETHODCALLTYPE ProcessMessage() override;
  HRESULT STDMETHODCALLTYPE OpenWindow(BSTR Url, std::int32_t W, std::int32_t H,
                                       std::uint32_t Styles) override;
  HRESULT STDMETHODCALLTYPE OpenModalWindow(BSTR Url, std::int32_t W, std::int32_t H,
                                            std::int32_t* Result) override;
  HRESULT STDMETHODCALLTYPE OpenFileDialog(BSTR Title, BSTR DefaultFileName, BSTR AcceptTypes,
                                           IWebRunFileDialogCallback* Callback) override;
  HRESULT STDMETHODCALLTYPE OpenMultiFileDialog(BSTR Title, BSTR DefaultFileName, BSTR AcceptTypes,
                                                IWebRunFileDialogCallback* Callback) override;
  HRESULT STDMETHODCALLTYPE SaveFileDialog(BSTR Title, BSTR DefaultFileName, BSTR AcceptTypes,
                                           IWebRunFileDialogCallback* Callback) override;
  HRESULT STDMETHODCALLTYPE OpenFolderDialog(BSTR Title, BSTR DefaultDir,
                                             IWebRunFileDialogCallback* Callback) override;

 private:
  void RunFileDialog(cef_file_dialog_mode_t mode, BSTR title, BSTR defaultName, BSTR acceptTypes,
                     IWebRunFileDialogCallback* callback);

  std::mutex pluginLock_;
  std::weak_ptr<TNativePlugin> FPlugin;
  CefRefPtr<CefBrowser> FBrowser;
  std::int64_t FFrameId = 0;
};

}  // namespace native
