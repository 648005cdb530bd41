#include "engine/services/import_waveundo.h"

#include <utility>

namespace rx {
namespace {
WaveRangeUndoHandler g_handler;
}  // namespace

void SetWaveRangeUndoHandler(WaveRangeUndoHandler handler) { g_handler = std::move(handler); }

int CreateUndoProjektForRange(ProjektInfo* project, int64_t start, int64_t length, int textId) {
  if (project == nullptr) return 0;
  return g_handler ? g_handler(project, start, length, textId) : 1;
}

}  // namespace rx
