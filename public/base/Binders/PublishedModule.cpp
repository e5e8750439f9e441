/*
 * Loads a library and accepts it only if its window class can then be found. LoadPublishingModule
 * uses PublishedTable just as that test and returns the module, so the caller fetches the table
 * with a call of its own.
 */
#include "Binders/PublishedModule.h"

#include "Win/FileSystem.h"
#include "Win/SystemMessage.h"

namespace binders {

void* PublishedTable(const char* className, HINSTANCE caller) {
  WNDCLASSA wc{};
  if (!::GetClassInfoA(caller, className, &wc)) return nullptr;
  // The field serves as storage for an address; nothing here calls it as a window procedure.
  return reinterpret_cast<void*>(wc.lpfnWndProc);
}

win::UniqueModule LoadPublishingModule(const std::wstring& file, const char* className,
                                       HINSTANCE caller) {
  const std::wstring failed = L"[" + file + L"]加载失败：";
  if (!win::FileExists(file)) {
    ::OutputDebugStringW((failed + L"[" + file + L"]不存在！").c_str());
    return {};
  }
  win::UniqueModule module(::LoadLibraryW(file.c_str()));
  if (!module) {
    ::OutputDebugStringW((failed + win::SystemMessage(::GetLastError())).c_str());
    return {};
  }
  if (!PublishedTable(className, caller)) {
    ::OutputDebugStringW((failed + L"未找到全局注册信息！").c_str());
    return {};  // the library is freed on the way out
  }
  return module;
}

}  // namespace binders
