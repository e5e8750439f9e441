// Handlers of downloads, installs and multipart requests: each callback argument becomes a
// holder that calls the page function in the frame of the request (one that names no function
// does nothing).
#include "CallbackHolders.h"
#include "Json/JsonIntf.h"
#include "MachineMethods.h"
#include "machine/DownloadOps.h"
#include "machine/InstallOps.h"
#include "machine/MultipartOps.h"

namespace nimbrel::methods {
namespace {

ostools::OleVariant OneValue(HandlerCall& call, int index) {
  return CallbackVariant(call.Context(), call.Text(index), false);
}

// A JSON object argument as the JSON writer renders it; "{}" when it is empty or no object.
std::wstring ObjectText(HandlerCall& call, int index) {
  try {
    json::IJsonValuePtr value = json::JsonValueFromText(call.Text(index));
    if (value->Kind() == json::jvObject) return value->ToString();
  } catch (const std::exception&) {
  }
  return L"{}";
}

}  // namespace

void Download(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::Download(call.Text(0), call.Text(1), call.Text(2), OneValue(call, 3),
                                    OneValue(call, 4)));
}
void IsDownloading(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::IsDownloading(call.Text(0), OneValue(call, 1), OneValue(call, 2)));
}
void StopDownload(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::StopDownload(call.Text(0), call.Bool(1)));
}
void GetAllDownloadUrls(WebObject&, HandlerCall& call) {
  call.AnswerJson(machine::GetAllDownloadUrls());
}

void Install(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::Install(call.Text(0), call.Text(1), OneValue(call, 2)));
}
void SilentInstall(WebObject&, HandlerCall& call) {
  call.AnswerBool(
      machine::SilentInstall(call.Text(0), call.Text(1), OneValue(call, 2), OneValue(call, 3)));
}
void IsInstalling(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::IsInstalling(call.Text(0), OneValue(call, 1)));
}
void GetAllInstallInfos(WebObject&, HandlerCall& call) {
  call.AnswerJson(machine::GetAllInstallInfos());
}

void PostMultipartFormData(WebObject&, HandlerCall& call) {
  call.AnswerBool(
      machine::PostMultipartFormData(call.Text(0), ObjectText(call, 1), ObjectText(call, 2),
                                     CallbackVariant(call.Context(), call.Text(3), true)));
}
void GetMultipartFormData(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::GetMultipartFormData(
      call.Text(0), ObjectText(call, 1), CallbackVariant(call.Context(), call.Text(2), true)));
}

}  // namespace nimbrel::methods
