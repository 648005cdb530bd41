#include "guikit/controls/shell_values.h"

namespace rx {
namespace {

QVShellValues& Values() {
  static QVShellValues values;
  return values;
}

}  // namespace

const QVShellValues& QVGetShellValues() { return Values(); }
void QVSetShellValues(const QVShellValues& values) { Values() = values; }

}  // namespace rx
