// The modal web form as a background job: its thread hands the form to the main thread and
// waits while it runs there; the completion gives the page the form's answer. Each job keeps
// its own record (context, form, callback), so a second modal form started while one is open
// answers its own page.
#include <memory>

#include "Json/JsonIntf.h"
#include "Text/Utf.h"
#include "Text/ValueText.h"
#include "BridgeObjects.h"
#include "WebFormMethods.h"
#include "machine/JobWorkers.h"
#include "plugin/MainInvoke.h"
#include "workers/TraceLog.h"
#include "workers/WorkerIntf.h"

namespace nimbrel::bridges {
namespace {

using workers::WorkerEvent;

constexpr wchar_t kModalWorkerName[] = L"WebFormShowModal";

struct ModalJob {
  plugin::ComRef<IWebContext> context;  // of the request that started the form
  std::wstring url;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::wstring result;  // written on the main thread while the job's thread waits
  ostools::OleVariant callback;
};

// On the main thread, while the job's thread waits.
void RunForm(void* data) {
  auto& job = *static_cast<ModalJob*>(data);
  try {
    if (TWebFormMethods* form = WebForm()) {
      job.result = form->Modal(job.url, job.width, job.height);
    }
  } catch (const std::exception& e) {
    workers::TraceError(L"[TWebFormMethods.Modal]" + text::Utf8ToWide(e.what()));
  }
}

// {"url","width","height"} and "result": a whole number as a number, another JSON text as its
// value, any other text as a string.
std::wstring Completion(const ModalJob& job) {
  json::IJsonObjectPtr done = json::NewJsonObject();
  done->AddString(L"url", job.url);
  done->AddInteger(L"width", job.width);
  done->AddInteger(L"height", job.height);
  if (const auto whole = text::ParseInt(job.result)) {
    done->AddInteger(L"result", *whole);
  } else if (!job.result.empty()) {
    try {
      done->AddValue(L"result", json::JsonValueFromText(job.result));
    } catch (const std::exception&) {
      done->AddString(L"result", job.result);
    }
  }
  return done->ToString();
}

void OnModalEvent(const std::shared_ptr<ModalJob>& job, const WorkerEvent& event) {
  try {
    if (event.kind == workers::weWork) {
      if (event.worker->CancellationPending()) {
        event.worker->AcceptCancellation();
        return;
      }
      plugin::MainInvoke(job->context.Get(), &RunForm, job.get(), true);
    } else if (event.kind == workers::weComplete) {
      const std::wstring done = Completion(*job);
      const ostools::OleVariant callback = std::move(job->callback);
      job->context.Reset();
      event.worker->SetParam1(0);
      machine::CallPage(callback, {ostools::OleVariant(std::wstring_view(done))});
    }
  } catch (const std::exception& e) {
    workers::TraceError(L"[TWebFormMethods.ShowModal]" + text::Utf8ToWide(e.what()));
  }
}

}  // namespace

bool TWebFormMethods::ShowModal(IWebContext* context, const std::wstring& url, std::int32_t width,
                                std::int32_t height, const ostools::OleVariant& onDone) {
  if (width < 1 || height < 1) return false;
  auto job = std::make_shared<ModalJob>();
  job->context = context;
  job->url = SlashedUrl(url);
  job->width = width;
  job->height = height;
  job->callback = onDone;
  machine::StartListedWorker(kModalWorkerName, 0,
                             [job](const WorkerEvent& event) { OnModalEvent(job, event); });
  return true;
}

}  // namespace nimbrel::bridges
