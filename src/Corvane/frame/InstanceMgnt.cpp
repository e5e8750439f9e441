/*
 * Keeps a list of frame addresses that are compared but never followed, so even a freed frame's
 * address can be asked about; appending a listed frame again changes nothing.
 */
#include "frame/InstanceMgnt.h"

#include <algorithm>

namespace frame {

TInstanceMgnt& TInstanceMgnt::Get() {
  static TInstanceMgnt mgnt;
  return mgnt;
}

void TInstanceMgnt::AppendInstance(const TMyBrowser* frame) {
  if (!IsExistInstance(frame)) frames_.push_back(frame);
}

void TInstanceMgnt::RemoveInstance(const TMyBrowser* frame) {
  frames_.erase(std::remove(frames_.begin(), frames_.end(), frame), frames_.end());
}

bool TInstanceMgnt::IsExistInstance(const TMyBrowser* frame) const {
  return frame && std::find(frames_.begin(), frames_.end(), frame) != frames_.end();
}

}  // namespace frame
