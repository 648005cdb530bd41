/*
 * Keeps one maker per dialog slot and answers a request by calling the slot's maker. Registering
 * swaps the maker, then sets or clears the engines' factory.
 */
#include "effectui/services/engine_dialogs.h"

#include <array>
#include <atomic>

namespace {

constexpr int kSlots = 4;
std::array<std::atomic<EngineDialogMaker>, kSlots> g_makers{};

bool Valid(EngineDialogSlot slot) { return slot >= 0 && slot < kSlots; }

}  // namespace

EngineDialog* MakeEngineDialog(EngineDialogSlot slot, CDSPEngine* engine) {
  if (!Valid(slot)) return nullptr;
  // One load, so the pointer tested is the pointer called even when a registration comes between.
  const EngineDialogMaker maker = g_makers[static_cast<size_t>(slot)].load();
  return maker != nullptr ? maker(engine) : nullptr;
}

EngineDialogMaker RegisterEngineDialogMaker(EngineDialogSlot slot, EngineDialogMaker maker) {
  if (!Valid(slot)) return nullptr;
  const EngineDialogMaker previous = g_makers[static_cast<size_t>(slot)].exchange(maker);
  bool any = false;
  for (const auto& m : g_makers) any = any || m.load() != nullptr;
  SetEngineDialogFactory(any ? &MakeEngineDialog : nullptr);
  return previous;
}
