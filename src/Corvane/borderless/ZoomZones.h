#pragma once
// The resize zones of a border-less form's control and the bounds a drag from one of them
// gives: the rules of the resize and move component, apart from its windows. Pure code: builds
// natively too.
#include <optional>

namespace borderless {

// The system's hit-test codes of the zones; kNoZone elsewhere.
enum Zone : int {
  kNoZone = -1,
  kLeft = 10,
  kRight = 11,
  kTop = 12,
  kTopLeft = 13,
  kTopRight = 14,
  kBottom = 15,
  kBottomLeft = 16,
  kBottomRight = 17,
};

// The smallest border a zone has.
inline constexpr int kMinZoneBorder = 8;

// The zone of the point (x, y) of a control of width w and height h, border
// max(border, kMinZoneBorder): corners before edges; coordinates below 1 count as 1.
Zone ZoneAt(int w, int h, int x, int y, int border = kMinZoneBorder);

// Bounds as left, top, width, height.
struct Bounds {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Bounds&) const = default;
};

// The bounds a drag gives the form: from its bounds, the zone of the mouse-down at (downX,
// downY) and the mouse now at (x, y). A left or top edge moves with the mouse but stops where the
// width or height would fall below the minimum; a right or bottom edge follows the mouse, the
// size at least the minimum; corners combine their two edges. nullopt outside every zone.
std::optional<Bounds> DraggedBounds(const Bounds& form, Zone zone, int downX, int downY, int x,
                                    int y, int minWidth, int minHeight);

}  // namespace borderless
