// The Internet Explorer core's page control: the stand-in's where its module lies beside the
// program, the system's WebBrowser control otherwise.
#include "IeStandinModule.h"
#include "WebBrowserControl.h"
#include "ie/IeBrowser.h"

namespace ie {

std::unique_ptr<IIeBrowser> CreateIeBrowser(HWND parent, IIeBrowserEvents* events) {
  return UsesIeStandin() ? CreateStandinBrowser(parent, events)
                         : CreateWebBrowserControl(parent, events);
}

}  // namespace ie
