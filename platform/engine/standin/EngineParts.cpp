// The parts of the engine that hold its browsers and its render side, kept apart from the engine's
// threads and queues (Engine.cpp) so that the engine's unit needs neither of them: its
// construction and end, the render thread's start and stop on the render side, the extensions
// registered while the render side initialises, and the registry of browsers.
#include "BrowserImpl.h"
#include "CommandLineImpl.h"
#include "Engine.h"
#include "RenderChannel.h"
#include "RenderSide.h"

namespace standin {

Engine::Engine() : commandLine_(new CommandLineImpl), renderSide_(std::make_unique<RenderSide>()) {}
Engine::~Engine() = default;

void Engine::StartRenderThread() {
  render_.Start([this] { renderSide_->OnThreadStarted(app_); });
}

void Engine::StopRenderThread() {
  render_.Stop([this] { renderSide_->OnThreadStopping(); });
}

bool Engine::RegisterExtension(Extension e) {
  if (!OnRender() || !renderSide_->InWebKitInitialization() || e.name.empty()) return false;
  std::lock_guard lock(m_);
  for (auto& x : extensions_)
    if (x.name == e.name) return false;
  extensions_.push_back(std::move(e));
  return true;
}

void Engine::AddBrowser(CefRefPtr<BrowserImpl> b) {
  std::lock_guard lock(m_);
  browsers_[b->GetIdentifier()] = b;
}

void Engine::RemoveBrowser(int id) {
  CefRefPtr<BrowserImpl> keep;  // released outside the lock
  std::lock_guard lock(m_);
  auto it = browsers_.find(id);
  if (it == browsers_.end()) return;
  keep = it->second;
  browsers_.erase(it);
}

CefRefPtr<BrowserImpl> Engine::FindBrowser(int id) {
  std::lock_guard lock(m_);
  auto it = browsers_.find(id);
  return it == browsers_.end() ? nullptr : it->second;
}

std::vector<CefRefPtr<BrowserImpl>> Engine::Browsers() {
  std::lock_guard lock(m_);
  std::vector<CefRefPtr<BrowserImpl>> out;
  for (auto& kv : browsers_) out.push_back(kv.second);
  return out;
}

void Engine::DestroyBrowsers() {
  for (auto& b : Browsers()) b->DestroyNow();
}

void Engine::DropBrowsersLocked() { browsers_.clear(); }

}  // namespace standin
