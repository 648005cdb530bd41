/*
 * Holds one copied chain for the whole process, with a flag beside the chunks so that a copied
 * chain without plug-ins still counts as held.
 */
#include "io/plugins/plugin_chain_clipboard.h"

#include <utility>

namespace rx {

namespace {

struct Clipboard {
  bool held = false;
  std::vector<std::string> chunks;
};

Clipboard& TheClipboard() {
  // Not deleted, so it outlives the destructors run at exit.
  static auto* clipboard = new Clipboard;
  return *clipboard;
}

}  // namespace

void CopyPluginChainToClipboard(std::vector<std::string> chunks) {
  Clipboard& c = TheClipboard();
  c.chunks = std::move(chunks);
  c.held = true;
}

bool IsPluginChainClipboardEmpty() { return !TheClipboard().held; }

const std::vector<std::string>& PluginChainClipboard() { return TheClipboard().chunks; }

void ClearPluginChainClipboard() {
  Clipboard& c = TheClipboard();
  c.chunks.clear();
  c.held = false;
}

}  // namespace rx
