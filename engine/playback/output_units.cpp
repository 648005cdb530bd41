/*
 * Holds the program-wide array of output units and the playback globals, and hands out access to
 * both.
 */
#include "engine/playback/output_units.h"

namespace rx {
namespace {
AudioOutUnit g_units[kOutputUnitCount];
}  // namespace

AudioOutUnit* OutputUnits() { return g_units; }

bool IsAudioOutUnit(const void* p) {
  const auto* unit = static_cast<const AudioOutUnit*>(p);
  // The remainder test turns away addresses inside a unit, such as one of its fields.
  return unit >= g_units && unit < g_units + kOutputUnitCount &&
         (reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(g_units)) % sizeof(AudioOutUnit) == 0;
}

}  // namespace rx

#include "engine/playback/playback_globals.h"

namespace rx {
PlaybackGlobals& Playback() {
  static PlaybackGlobals globals;
  return globals;
}
}  // namespace rx
