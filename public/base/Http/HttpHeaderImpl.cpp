/*
 * Converts UTF-8 header text and system times into the forms a header list stores, and creates
 * that list as a COM object.
 */
#include "Http/HttpHeaderImpl.h"

#include <oleauto.h>

#include "Text/Utf.h"

namespace http {

void STDMETHODCALLTYPE THttpHeader::SetTextUtf8(const char* bytes, wchar_t delimiter) {
  lines_.SetText(bytes ? text::Utf8ToWide(bytes) : std::wstring(), delimiter);
}

double SystemTimeToDateTime(const SYSTEMTIME& time) {
  double value = 0;
  SYSTEMTIME t = time;
  t.wMilliseconds = 0;
  // A time that cannot be converted gives 0, the same value a new list holds in lastModified_.
  return ::SystemTimeToVariantTime(&t, &value) ? value : 0;
}

ComRef<IHttpHeader> NewHttpHeader() { return win::MakeComObject<THttpHeader>(); }

}  // namespace http
