/*
 * Converts between the stored volume and pan words and the dB values and texts a track header
 * shows, and builds the labels of its output and record buttons. The text functions can also
 * return the dB value, to which a drag change can be added before VolumeFromDb or PanFromDb turns
 * the sum back into a word. SetTrackVolume is the one function here that writes to a track; it
 * carries the change on to the volume envelope and the linked partner.
 */
#include "shell/view/track_header_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/mixing/track_mix.h"
#include "engine/playback/track_meters.h"
#include "platform/audio/wave.h"
#include "shell/services/project_view.h"
#include "shell/view/envelope_edit.h"

namespace rx {

std::string TrackVolumeText(int32_t volume, double* db) {
  char text[32];
  if (volume <= kVolumeOff) {
    if (db != nullptr) *db = -90.0;
    return "off";
  }
  // Attenuation, so positive below unity: volume 0 gives 65535 / 32768, about 6.02 dB, shown as
  // "-6.0".
  const double att = 20.0 * std::log10(65535.0 / (static_cast<double>(volume) + 32768.0));
  // The added 0.01 keeps the value from going below zero near unity, which would print "-0 dB". It
  // affects the text only, not *db.
  std::snprintf(text, sizeof text, std::fabs(att) <= 0.01 ? "%.0f dB" : "%.1f", 0.01 - att);
  if (db != nullptr) *db = -att;
  return text;
}

std::string TrackOutputLabel(const SampleInfo* track, int boxWidth, const ProjektInfo* project, int32_t* colour) {
  if (colour != nullptr) *colour = -1;
  if (track == nullptr) return "Out -";
  std::string label;
  std::string name;
  // Bus numbers start at 1 and track indexes at 0, hence bus - 1 below.
  if (const int bus = GetTrackSubmixTarget(nullptr, track); bus > 0) {
    char text[32];
    std::snprintf(text, sizeof text, " %s%ld", "B", static_cast<long>(bus));
    label = text;
    if (const SampleInfo* busTrack = project != nullptr ? GetTrackByIndex(project, bus - 1) : nullptr) {
      name = busTrack->si_TrackName;
      if (colour != nullptr && boxWidth > 30) *colour = busTrack->si_Colour;
    }
  } else {
    const int device = GetTrackOutputPair(track);
    if (device < 0) return "Out -";
    // Each device stands for two channels, so index 1 is labelled "Out 3".
    label = "Out " + std::to_string(2 * device + 1);
    audio::WaveCaps caps;
    if (device < audio::WaveOutDeviceCount() && audio::WaveOutGetCaps(device, &caps) == 0) name = caps.name;
  }
  if (boxWidth > 30) label = (label + ": " + name).substr(0, 29);
  return label;
}

std::string TrackRecordLabel(const SampleInfo* track, int boxWidth) {
  if (track == nullptr) return {};
  const int mode = track->si_InputMode;
  const char* suffix = mode == 1 ? "l" : mode == 2 ? "r" : mode == 8 ? "m" : "";
  const int device = track->si_InputDevice;
  // An index of -1 prints as 0 and gets no device name.
  const long number = static_cast<long>(device) + 1;
  char text[96];
  if (device < 9) {
    if (mode == 4) {
      std::snprintf(text, sizeof text, " %s%ld%s", "R", number, suffix);
    } else {
      std::snprintf(text, sizeof text, "%s %ld%s", "", number, suffix);
    }
  } else {
    std::snprintf(text, sizeof text, "%s %ld%s", "  ", number, suffix);
  }
  std::string label = text;
  if (boxWidth > 30) {
    label += ": ";
    audio::WaveCaps caps;
    if (device >= 0 && device < audio::WaveInDeviceCount() && audio::WaveInGetCaps(device, &caps) == 0) {
      label += caps.name;
    }
    label = label.substr(0, 29);
  }
  return label;
}

// Both ends are handled apart because their quotient would divide by zero. Pan -16384 gives 32768
// / 16384, so "-6.0"; -32767 works out at -90.3 and is clamped to -90.
std::string TrackPanText(int32_t pan, double* db) {
  pan = std::min(pan, 32768);
  double att = 0;
  if (pan < -32767) {
    att = -90.0;
  } else if (pan < 0) {
    att = -20.0 * std::log10(32768.0 / (pan + 32768.0));
  } else {
    att = pan >= 32768 ? 90.0 : 20.0 * std::log10(32768.0 / (32768.0 - pan));
  }
  att = std::clamp(att, -90.0, 90.0);
  if (db != nullptr) *db = att;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", att);
  return text;
}

double TextDragDb(int32_t startY, int32_t y, uint32_t keyFlags) {
  // Integer division drops the part step in both directions: 25 px up gives 0.2 dB, 9 px gives
  // nothing. Shift wins over Ctrl when both are held.
  double d = ((startY - y) / 10) * 0.1;
  if ((keyFlags & 0x4) != 0) {
    d *= 0.1;
  } else if ((keyFlags & 0x8) != 0) {
    d *= 10.0;
  }
  return d;
}

// Clamped before the cast, as converting a double outside the int32_t range is undefined.
// kVolumeMax is not applied here, and -90 dB gives -32766, which is still above kVolumeOff.
int32_t VolumeFromDb(double db) {
  const double v = std::trunc(65535.0 * std::pow(10.0, db / 20.0)) - 32768.0;
  return static_cast<int32_t>(std::clamp(v, -32768.0, 2147483647.0));
}

// Truncation towards zero makes 0 dB land exactly on the centre: 0.5 * 65535 - 32768 is -0.5,
// which becomes 0.
int32_t PanFromDb(double db) {
  const double m = db > 0 ? 1.0 - 0.5 * std::pow(10.0, -db / 20.0) : 0.5 * std::pow(10.0, db / 20.0);
  return static_cast<int32_t>(std::trunc(m * 65535.0 - 32768.0));
}

// Going from 0 to -16384 halves the distance from -32768, so a partner at 32767 goes to -1. The
// result stays above kVolumeOff because a distance of zero would remain zero under every later
// ratio.
int32_t ScaleLinkedVolume(int32_t oldVolume, int32_t newVolume, int32_t partner) {
  const double d = static_cast<double>(std::max(oldVolume, kVolumeOff + 1)) + 32768.0;
  const double scaled = std::trunc((static_cast<double>(newVolume) + 32768.0) / d * (partner + 32768.0)) - 32768.0;
  if (scaled <= kVolumeOff) return kVolumeOff + 1;
  return static_cast<int32_t>(std::min(scaled, static_cast<double>(kVolumeMax)));
}

int SetTrackVolume(ProjektInfo* project, SampleInfo* track, int32_t volume) {
  if (project == nullptr || track == nullptr) return 0;
  // Read before the overwrite, since the partner's ratio needs the old volume.
  const int32_t old = track->si_MixSettings.volume;
  if (old == volume) return 0;
  track->si_MixSettings.volume = volume;
  // A volume curve that is on follows the track's level.
  ApplyTrackLevelToEnvelope(track, volume, kEnvVolume);
  if ((track->si_Flags & kTrackStereoLinked) != 0) {
    if (SampleInfo* partner = GetLinkedTrack(track)) {
      partner->si_MixSettings.volume = ScaleLinkedVolume(old, volume, partner->si_MixSettings.volume);
      ApplyTrackLevelToEnvelope(partner, partner->si_MixSettings.volume, kEnvVolume);
    }
  }
  // A nonzero pi_Modified is left as it is.
  if (project->pi_Modified == 0) project->pi_Modified = 1;
  (void)RefreshProjectWindow(project, 5);
  return 1;
}

}  // namespace rx
