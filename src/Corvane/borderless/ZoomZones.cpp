/*
 * Divides a control's surface into eight resize zones and turns a drag that began in one of them
 * into new window bounds. ZoneAt picks the zone under a point, and DraggedBounds applies the
 * mouse's way since the press to the edges that zone moves. Both keep no state.
 */
#include "borderless/ZoomZones.h"

#include <algorithm>

namespace borderless {
namespace {

bool In(int x, int y, int left, int top, int right, int bottom) {
  return x >= left && x < right && y >= top && y < bottom;
}

// The new start and length of an edge pair when its low edge moves by d.
void MoveLowEdge(int& start, int& length, int d, int minLength) {
  // Only a shrinking move is limited: start 100, length 300, minimum 250 and d = 80 give d = 50,
  // so start 150, length 250 and the far edge still at 400.
  if (d > 0) d = std::min(d, std::max(0, length - minLength));
  start += d;
  length -= d;
}

}  // namespace

Zone ZoneAt(int w, int h, int x, int y, int border) {
  const int b = std::max(border, kMinZoneBorder);
  // Negative coordinates thus still hit the left or top zones, while points at or beyond w or h
  // match none.
  x = std::max(x, 1);
  y = std::max(y, 1);
  if (In(x, y, 0, 0, b, b)) return kTopLeft;
  if (In(x, y, w - b, h - b, w, h)) return kBottomRight;
  if (In(x, y, w - b, 0, w, b)) return kTopRight;
  if (In(x, y, 0, h - b, b, h)) return kBottomLeft;
  if (In(x, y, b, 0, w - b, b)) return kTop;
  if (In(x, y, 0, b, b, h - b)) return kLeft;
  if (In(x, y, w - b, b, w, h - b)) return kRight;
  if (In(x, y, b, h - b, w - b, h)) return kBottom;
  return kNoZone;
}

std::optional<Bounds> DraggedBounds(const Bounds& form, Zone zone, int downX, int downY, int x,
                                    int y, int minWidth, int minHeight) {
  const bool left = zone == kLeft || zone == kTopLeft || zone == kBottomLeft;
  const bool right = zone == kRight || zone == kTopRight || zone == kBottomRight;
  const bool top = zone == kTop || zone == kTopLeft || zone == kTopRight;
  const bool bottom = zone == kBottom || zone == kBottomLeft || zone == kBottomRight;
  if (!left && !right && !top && !bottom) return std::nullopt;
  Bounds r = form;
  if (left) MoveLowEdge(r.left, r.width, x - downX, minWidth);
  if (right) r.width = std::max(form.width + x - downX, minWidth);
  if (top) MoveLowEdge(r.top, r.height, y - downY, minHeight);
  if (bottom) r.height = std::max(form.height + y - downY, minHeight);
  return r;
}

}  // namespace borderless
