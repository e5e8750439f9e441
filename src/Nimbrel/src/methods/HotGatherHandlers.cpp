// Handlers of usage tracking.
#include "BridgeMethods.h"
#include "bridges/ZQEnvUpdate.h"
#include "bridges/BridgeObjects.h"

namespace nimbrel::methods {
namespace {

// Fetched through Live for each call, so no handler keeps a reference.
bridges::THotGatherMethods& HotGather() { return Live(bridges::HotGather()); }

}  // namespace

void HotGatherEnable(WebObject&, HandlerCall& call) { call.AnswerBool(HotGather().Enable()); }
void HotGatherTrack(WebObject&, HandlerCall& call) {
  // The order changes here: a page call with (a, b, c, d) reaches Track as (c, d, a, b).
  call.AnswerBool(HotGather().Track(call.Text(2), call.Text(3), call.Text(0), call.Text(1)));
}

}  // namespace nimbrel::methods
