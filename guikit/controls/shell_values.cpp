#include "guikit/controls/shell_values.h"

#include "guikit/framework/toolkit_state.h"

namespace rx {
namespace {

QVShellValues& Values() {
  static QVShellValues values;
  return values;
}

}  // namespace

const QVShellValues& QVGetShellValues() { return Values(); }
void QVSetShellValues(const QVShellValues& values) {
  Values() = values;
  // The knobs read their switch from the toolkit state, as every other
  // caller of EnableKnobMouseRotation leaves it.
  EnableKnobMouseRotation((values.flags4 & kQVFlags4NoKnobAngleMode) == 0);
}

}  // namespace rx
