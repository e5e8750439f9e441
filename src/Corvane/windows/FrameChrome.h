#pragma once
// What the framework's border-less windows (the browser windows and the web-core forms) share
// of their own frame: the caption buttons of the title bar, the resize edges of the hit test,
// and the drag loop that hands a title-bar drag to the system's window move. Main thread only.
#include <windows.h>

#include <cstdint>
#include <string>

#include "forms/Controls.h"
#include "forms/Form.h"

namespace windows {

// The title bar's height, its caption buttons' size and the width of the resize edges.
inline constexpr int kHeadHeight = 24;
inline constexpr int kButtonSize = 18;
inline constexpr int kResizeEdge = 5;

// Lays the caption buttons out right-aligned in `head` (close 8 pixels from its right edge,
// restore and maximise 5 pixels left of it in one place, minimise 5 pixels further left) and
// hides those the button set 0..5 leaves out; exactly one of maximise and restore then shows
// (restore while `maximized`), when either was shown. The title takes the room left of them.
struct CaptionButtons {
  forms::TFlatButton& close;
  forms::TFlatButton& resize;
  forms::TFlatButton& max;
  forms::TFlatButton& min;
  forms::TLabel& title;
};
void LayoutCaptionButtons(forms::TPanel& head, const CaptionButtons& buttons,
                          std::uint32_t hideActionButton, bool maximized);

// The resize edge of a window with `bounds` under the screen point `pt`: the corners, then the
// left, right, top and bottom edges (HTTOPLEFT ... HTBOTTOM); HTNOWHERE elsewhere.
LRESULT ResizeEdgeAt(const RECT& bounds, POINT pt);

// One step of the drag loop (message `stepMessage` posted to `window`): nothing when the left
// button is up; while the cursor stays at `start`, pending messages are handled and the step is
// posted again (unless the window went meanwhile: the form it belongs to may be freed by a
// message handled in that pass, so only the handle is looked at); once it moved, the system's
// window move of `moved` begins.
void DragLoopStep(HWND window, UINT stepMessage, POINT start, HWND moved);

}  // namespace windows
