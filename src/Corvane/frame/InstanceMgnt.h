#pragma once
// TInstanceMgnt: the process-wide record of which browser frames are alive, so that a frame
// address remembered by another window (a modal parent, a pending message) is used only while
// that frame exists. Main thread only.
#include <vector>

namespace frame {

class TMyBrowser;

class TInstanceMgnt {
 public:
  static TInstanceMgnt& Get();
  void AppendInstance(const TMyBrowser* frame);
  void RemoveInstance(const TMyBrowser* frame);
  bool IsExistInstance(const TMyBrowser* frame) const;

 private:
  std::vector<const TMyBrowser*> frames_;
};

}  // namespace frame
