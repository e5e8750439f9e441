// HTTP requests with multipart form data as named background workers; the callback gets the
// result and the response text.
#include "MultipartOps.h"

#include <memory>

#include "FormData/FormDataIntf.h"
#include "JobWorkers.h"
#include "Http/HttpClientIntf.h"
#include "Json/JsonIntf.h"
#include "workers/WorkerIntf.h"

namespace nimbrel::machine {
namespace {

using workers::ComRef;
using workers::WorkerEvent;

// Threads: the worker thread fills the response and result before the completion that the main
// thread handles; the callback belongs to the main thread.
struct MultipartJob {
  std::wstring method;  // "POST" or "GET"
  std::wstring url;
  std::wstring header;  // JSON object text
  std::wstring data;    // JSON object text
  std::wstring response;
  ostools::OleVariant onDone;
  bool result = false;
};

// Each member of a JSON object text as a name and its value read as text.
template <typename Visit>
void ForEachMember(const std::wstring& text, Visit visit) {
  if (text.empty()) return;
  json::IJsonObjectPtr object = json::JsonObjectFromText(text);
  for (int i = 0; i < object->Count(); ++i) visit(object->Keys(i), object->ValueAt(i)->AsString());
}

void RunRequest(MultipartJob& job) {
  ComRef<http::IHttpHeader> headers = http::NewHttpHeader();
  ComRef<formdata::IMultiPartFormDataEncoder> encoder = formdata::NewMultiPartFormDataEncoder();
  headers->SetValues(L"Content-Type", encoder->GetContentType());
  ForEachMember(job.header, [&](const std::wstring& name, const std::wstring& value) {
    headers->SetValues(name, value);
  });
  ForEachMember(job.data, [&](const std::wstring& name, const std::wstring& value) {
    encoder->AddField(name, value);
  });
  ComRef<http::IHttpClient> client;
  http::SharedHttpClient()->Clone(client.GetAddressOf());
  if (job.method == L"POST") {
    job.result =
        client->PostText(job.url, headers.Get(), nullptr, encoder->GetText(), job.response);
  } else if (job.method == L"GET") {
    job.result = client->GetText(job.url, headers.Get(), nullptr, job.response);
  }
  if (!job.result) job.response = client->LastError();
}

void OnMultipartEvent(const std::shared_ptr<MultipartJob>& job, const WorkerEvent& event) {
  switch (event.kind) {
    case workers::weWork:
      if (event.worker->CancellationPending()) {
        event.worker->AcceptCancellation();
      } else {
        RunRequest(*job);
      }
      return;
    case workers::weComplete: {
      if (!event.failure.empty()) {
        job->result = false;
        job->response = event.failure;
      }
      CallPage(job->onDone, {ostools::OleVariant(job->result), ostools::OleVariant(job->response)});
      job->onDone.Clear();
      event.worker->SetParam1(0);
      return;
    }
    default: return;
  }
}

bool StartRequest(const std::wstring& method, const std::wstring& url, const std::wstring& header,
                  const std::wstring& data, const ostools::OleVariant& onDone) {
  auto job = std::make_shared<MultipartJob>();
  job->method = method;
  job->url = url;
  job->header = header;
  job->data = data;
  job->onDone = onDone;
  // Every request is a job of its own, also beside a running one of the same url.
  StartListedWorker(
      (method == L"POST" ? L"PostMultipartFormData:" : L"GetMultipartFormData:") + url,
      reinterpret_cast<UINT_PTR>(job.get()),
      [job](const WorkerEvent& event) { OnMultipartEvent(job, event); });
  return true;
}

}  // namespace

bool PostMultipartFormData(const std::wstring& url, const std::wstring& header,
                           const std::wstring& data, const ostools::OleVariant& onDone) {
  return StartRequest(L"POST", url, header, data, onDone);
}

bool GetMultipartFormData(const std::wstring& url, const std::wstring& header,
                          const ostools::OleVariant& onDone) {
  return StartRequest(L"GET", url, header, L"", onDone);
}

}  // namespace nimbrel::machine
