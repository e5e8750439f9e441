#pragma once
// What the page-call router core needs of the host of one page, a browser frame or a web-core
// form: its window (the page's web ID), the window parameters every page call's context
// carries, and the way to the render process of its page. Main thread, except SendToRender.
#include <windows.h>

#include <string>

#include "engine/CefProcessMessage.h"

namespace bridge {

class IPageHost {
 public:
  virtual ~IPageHost() = default;
  // The host's window: the page's web ID.
  virtual HWND WebId() = 0;
  // "IsUserIE", "OpenState", "SrcUrl" and "RootHandle".
  virtual bool UsesIE() = 0;
  virtual int OpenState() = 0;
  virtual std::string SrcUrl() = 0;  // ANSI
  virtual HWND RootHandle() = 0;
  // Sends a message to the render process of the host's page; false without an engine
  // browser. Any thread (CallRegisterFun sends from the host program's threads).
  virtual bool SendToRender(CefRefPtr<CefProcessMessage> message) = 0;
};

}  // namespace bridge
