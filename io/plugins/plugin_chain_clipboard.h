#pragma once
// The plug-in chains' clipboard: the stored states of the chain last
// copied in a chain editor, for Paste in any editor of any slot. Process
// wide and kept until the next copy; a copied empty chain is a record too
// (pasting it empties the target).
//
// User-interface thread only.
#include <string>
#include <vector>

namespace rx {

// Keeps the chain's "vstx" chunks, in chain order.
void CopyPluginChainToClipboard(std::vector<std::string> chunks);
// True until a chain was copied.
[[nodiscard]] bool IsPluginChainClipboardEmpty();
// The chunks copied last (none while empty).
[[nodiscard]] const std::vector<std::string>& PluginChainClipboard();
// Forgets the copied chain (for tests, which share the process).
void ClearPluginChainClipboard();

}  // namespace rx
