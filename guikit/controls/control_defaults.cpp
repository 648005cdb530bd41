#include "guikit/controls/control_defaults.h"

#include <cstring>

#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

bool g_reporting = false;

QVEditDefaults& EditDefaults() {
  static QVEditDefaults defaults = [] {
    QVEditDefaults d;
    d.background = GetSysColor(COLOR_BTNFACE);
    return d;
  }();
  return defaults;
}

}  // namespace

BOOL QVSetMouseMoveReporting(BOOL on) {
  const BOOL previous = g_reporting ? TRUE : FALSE;
  g_reporting = on != FALSE;
  return previous;
}

BOOL QVGetMouseMoveReporting() { return g_reporting ? TRUE : FALSE; }

void QVGetDefaultFont(LOGFONT* out) {
  if (!out) return;
  LOGFONT f;
  f.lfHeight = 10;
  f.lfWeight = 400;
  f.lfCharSet = 0;
  f.lfOutPrecision = 0;
  f.lfClipPrecision = 0;
  f.lfQuality = 4;
  f.lfPitchAndFamily = 0;
  std::strcpy(f.lfFaceName, "Arial");
  *out = f;
}

void QVSetEditDefaultColors(COLORREF first, COLORREF second) {
  EditDefaults().background = first;
  EditDefaults().secondBackground = second;
}

void QVSetEditDefaultCursors(short a, short b, short c) {
  EditDefaults().cursors[0] = a;
  EditDefaults().cursors[1] = b;
  EditDefaults().cursors[2] = c;
}

const QVEditDefaults& QVGetEditDefaults() { return EditDefaults(); }

}  // namespace rx
