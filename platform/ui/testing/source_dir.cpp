/*
 * Hands out the checkout path, compiled in as RX_CHECKOUT_DIR, as one shared string.
 */
#include "platform/ui/testing/source_dir.h"

namespace rx::ui::testing {
const std::string& SourceDir() {
  static const std::string dir = RX_CHECKOUT_DIR;
  return dir;
}
}  // namespace rx::ui::testing
