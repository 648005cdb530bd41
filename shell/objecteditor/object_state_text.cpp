/*
 * Builds the tag text of one object by testing its flags, source and plug-in slots in a fixed
 * sequence and appending a tag for each hit. GetObjectPanState supplies the sign that picks
 * between the lower-case and the upper-case pan tag; the object itself is only read.
 */
#include "shell/objecteditor/object_state_text.h"

#include <cmath>

#include "engine/mixing/object_placement.h"
#include "engine/mixing/object_render.h"
#include "engine/mixing/plugin_block.h"

namespace rx {
namespace {

// Widths this close to zero count as zero, and kFullWidth does the same at the other end, so a
// rounded double such as -0.999995 still passes as -1.
constexpr double kNoWidth = 0.00001;
constexpr double kFullWidth = 0.99999;

}  // namespace

int GetObjectPanState(const PlayListEntry* o) {
  if (o == nullptr) return 0;
  const int32_t p = o->ple_Pan;
  const double w = o->ple_Width;
  if ((o->ple_Flags & kObjectTwoPanMode) != 0) {
    if (std::fabs(w) <= kNoWidth || p == 0) return -1;
    // Plain in this mode means a width of -1 together with a pan of at least 32768: w -1.0 and p
    // 32768 give 0, p 20000 gives 1.
    return w > -kFullWidth || p < 32768 ? 1 : 0;
  }
  if ((o->ple_Flags & kObjectBalanceMode) == 0 && (o->ple_Flags1 & kObjectSeparateGains) != 0) {
    return std::fabs(w) > kNoWidth || p != 0 ? 1 : 0;
  }
  // The -4.5 dB pan and the balance, each beside the stereo width.
  if (w < -kFullWidth && p == 0) return -1;
  return std::fabs(w) > kNoWidth || p != 0 ? 1 : 0;
}

std::string GetObjectStateText(const PlayListEntry* o) {
  std::string text;
  if (o == nullptr) return text;
  if ((o->ple_Flags & kObjLeftOff) != 0) text += "MuL ";
  if ((o->ple_Flags & kObjRightOff) != 0) text += "MuR ";
  if ((o->ple_Flags & kObjectSwapChannels) != 0) text += "R-L ";
  if (const int pan = GetObjectPanState(o); pan != 0) text += pan < 0 ? "pan " : "Pan ";
  if (o->ple_SI != nullptr && o->ple_SI->si_Channels == 1) text += "Mono ";
  const bool effectsOn = (o->ple_Flags1 & kObjectEffectsOff) == 0;
  if (o->ple_FilterGraph != nullptr && effectsOn) text += "DirX ";
  if (effectsOn) {
    // The host puts a blank before each name; one after the last keeps the
    // tags that follow apart from it.
    const size_t before = text.size();
    AppendPluginShortNames(o->ple_PluginSlots, &text);
    if (text.size() != before) text += ' ';
  }
  if ((o->ple_Flags & kObjInvertLeft) != 0) text += "InL ";
  if ((o->ple_Flags & kObjInvertRight) != 0) text += "InR ";
  if ((o->ple_Flags & kObjNoProcessing) != 0) text += "NoFX ";
  return text;
}

}  // namespace rx
