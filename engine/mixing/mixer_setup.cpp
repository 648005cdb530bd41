/*
 * Reads, writes and applies mixer set-ups: text files of key=value lines with track counts, device
 * choices and one entry per track. Reading turns a name into a path, then ParseMixerSetup feeds
 * the lines through Reader into a MixerSetupData. ApplyMixerSetup adds the tracks and busses the
 * project lacks and then lets AssignDevices hand out inputs and outputs. The way back goes from
 * TakeMixerSetupFromProject through FormatMixerSetup to the file. Entries belong to tracks by
 * position in the project's list, so both directions count every track, even those switched off.
 */
#include "engine/mixing/mixer_setup.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <string_view>

#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/mixing/output_routing.h"
#include "engine/mixing/track_mix.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/effproc_playglobals.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/storage/systembase.h"
#include "platform/base/files.h"
#include "platform/base/userbridge.h"

namespace rx {
namespace {

constexpr const char* kExtension = ".mis";
// fgets of the first readers took 255 characters a line: a longer line was
// split and its rest read as a line of its own, so such files never worked.
constexpr size_t kMaxLine = 255;
// A set-up of 1000 tracks is some 100 KB; anything far larger is not one.
constexpr int64_t kMaxFileBytes = 1 << 20;
constexpr int kVkShift = 0x10;
// Pans run from -0x8000 (left) to 0x7FFF (right): +0x8000 would be read
// back as hard left.
constexpr int32_t kPanHardLeft = -0x8000;
constexpr int32_t kPanHardRight = 0x7FFF;

// Null until SetMixerSetupRefresher installs one; ApplyMixerSetup then skips the call.
void (*g_refresh)(ProjektInfo*) = nullptr;

// Compares the last four characters in lower case, so "Band.MIS" counts as having the extension.
// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 0x7F would be as a signed char.
bool EndsWithExtension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == kExtension;
}

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// A decimal integer with optional blanks around it and an optional sign.
bool ParseInt(std::string_view text, int32_t* value) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // std::from_chars accepts a minus sign but no plus sign, so the plus has to be taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  int32_t v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // The end pointer must reach the end of the text, which refuses "12x"; a number beyond 32 bits,
  // such as 3000000000, comes back with an error code. In both cases *value stays untouched.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  *value = v;
  return true;
}

struct Counts {
  int normal = 0, submix = 0, aux = 0;
};
// Sorts each track into exactly one kind. Submix is tested first, so a track with both bus bits
// counts as a submix bus, and the three numbers add up to the length of the track list.
Counts CountTracks(const ProjektInfo* project) {
  Counts c;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    if (t->si_TrackFlags & kBusSubmix) {
      ++c.submix;
    } else if (t->si_TrackFlags & kBusAux) {
      ++c.aux;
    } else {
      ++c.normal;
    }
  }
  return c;
}

// True for whatever a set-up cannot be taken from or applied to: no project, a project that is not
// kProjektVirtual, or one with the wave view flag.
bool Refused(const ProjektInfo* project) {
  return project == nullptr || project->pi_Kind != kProjektVirtual || (project->pi_Flags & kPiWaveView) != 0;
}

// Appends `count` tracks of a kind after the last one (bus word 0, submix
// or aux bus), each named as its kind.
void AddTracks(ProjektInfo* project, int count, uint32_t busWord) {
  // A count of 0 or less adds nothing. ApplyMixerSetup relies on this when the project already has
  // more tracks than the set-up asks for: 8 wanted and 12 present gives -4.
  for (int i = 0; i < count; ++i) {
    SampleInfo* t = CreateTrackLike(project, ListLastAs<SampleInfo>(&project->pi_Samples));
    if (t == nullptr) {
      RX_INTERNAL_FAILURE("ApplyMixerSetup: no memory for a new track");
      // Tracks made before the failure stay in the project.
      return;
    }
    t->si_TrackFlags |= busWord;
    SetTrackName(project, t, project->pi_Mode - 1, 0, -1);
  }
}

void SetArmed(SampleInfo* t, bool armed) {
  if (armed) {
    t->si_MixFlags |= kTrackArmed;
  } else {
    t->si_MixFlags &= ~kTrackArmed;
  }
}

// h is the track's running number within the device range, 0 for the first one, and picks the
// device or channel. With keepArming the record arming stays as it is in every mode. Without
// SysBase there are 0 inputs, so each computed device falls back to the program's default input.
void AssignInput(SampleInfo* t, const MixerSetupTrack* entry, int mode, int h, bool keepArming) {
  const int inputs = SysBase != nullptr ? SysBase->sb_WaveInDevices : 0;
  const int32_t defaultInput = GetProgramDefaults().recordDevice;
  auto arm = [&](bool on) {
    if (!keepArming) SetArmed(t, on);
  };
  switch (mode) {
    case kDeviceModeDefault:
      t->si_InputDevice = defaultInput;
      // All tracks of the range share one input here, so just the first of them is armed.
      arm(h == 0);
      break;
    case kDeviceModePerTrack:
      // With 2 inputs, tracks 0 and 1 get devices 0 and 1 and are armed; track 2 gets the default
      // input and is disarmed.
      if (h < inputs) {
        t->si_InputDevice = h;
        t->si_InputMode = 4;  // stereo
        arm(true);
      } else {
        t->si_InputDevice = defaultInput;
        arm(false);
      }
      break;
    case kDeviceModeFromSetup:
      // A negative input in the entry leaves the track's device alone, and a number this machine
      // does not have becomes the default input. The arming is not touched in this mode.
      if (entry != nullptr && entry->input >= 0) t->si_InputDevice = entry->input < inputs ? entry->input : defaultInput;
      break;
    case kDeviceModeMonoPairs:
    case kDeviceModeMonoPan:
      // Each stereo input serves two mono tracks: h = 5 gives device 5 / 2 = 2 and, being odd, its
      // right channel. With 2 inputs the tracks 0 to 3 get a channel and later ones fall back to
      // the default, disarmed.
      if (h < 2 * inputs) {
        t->si_InputDevice = h / 2;
        t->si_InputMode = (h & 1) == 0 ? 1 : 2;  // left, right
        arm(true);
      } else {
        t->si_InputDevice = defaultInput;
        arm(false);
      }
      break;
    default:
      // Tracks outside the range arrive here with kDeviceModeNone: they keep their input but lose
      // their arming, so that after the call only tracks of the range can be armed, unless arming
      // is kept.
      arm(false);
      break;
  }
}

// Twin of AssignInput for the play side, with the same running number h. A mode it does not know,
// and so a track outside the range, leaves output and pan alone.
void AssignOutput(SampleInfo* t, const MixerSetupTrack* entry, int mode, int h) {
  const int outputs = SysBase != nullptr ? SysBase->sb_WaveOutDevices : 0;
  const int32_t defaultOutput = GetProgramDefaults().playDevice;
  // Even numbers go hard left and odd ones hard right, so two neighbouring tracks share the two
  // sides of one stereo output.
  const int32_t hardPan = (h & 1) == 0 ? kPanHardLeft : kPanHardRight;
  switch (mode) {
    case kDeviceModeDefault:
      t->si_OutputNumber = defaultOutput;
      break;
    case kDeviceModePerTrack:
      t->si_OutputNumber = h < outputs ? h : defaultOutput;
      break;
    case kDeviceModeFromSetup:
      // An entry marked as feeding a bus has no output of its own to restore, and a negative
      // number means none was stored; in both cases the track keeps what it has.
      if (entry != nullptr && entry->output >= 0 && (entry->flags & kSetupTrackToBus) == 0) {
        t->si_OutputNumber = entry->output < outputs ? entry->output : defaultOutput;
      }
      break;
    case kDeviceModeMonoPairs:
      // h = 5 plays on the right side of output 2 if there are at least 3 outputs. Tracks beyond
      // the last pair go to the default output with their pan unchanged.
      if (h < 2 * outputs) {
        t->si_OutputNumber = h / 2;
        t->si_MixSettings.pan = hardPan;
      } else {
        t->si_OutputNumber = defaultOutput;
      }
      break;
    case kDeviceModeMonoPan:
      t->si_OutputNumber = defaultOutput;
      // All tracks share the default output here, and only the pan alternates; it still stops
      // after two tracks per existing output.
      if (h < 2 * outputs) t->si_MixSettings.pan = hardPan;
      break;
    default:
      break;
  }
}

void AssignDevices(ProjektInfo* project, const MixerSetupData& data) {
  // The file counts tracks from 1: 3 becomes index 2. A 0 becomes -1, which selects the project's
  // current track as the start, or the first track if there is no current one.
  int start = data.deviceStartTrack - 1;
  if (start < 0) start = std::max(0, project->pi_CurrentTrack);
  // 0 or less means no limit, so the range runs to the last track.
  const int64_t count = data.deviceTracks > 0 ? data.deviceTracks : INT64_MAX;
  // Shift is asked once before the loop, so letting go of the key halfway cannot treat the tracks
  // differently.
  const bool keepArming = platform::GetUserBridge().IsKeyDown(kVkShift);
  int index = 0;
  int64_t assigned = 0;
  // index advances in the loop header, so a track skipped by continue still uses up its position
  // and later tracks keep their own entries, while assigned does not move. With start 0 and track
  // 1 switched off, tracks 0 and 2 get the running numbers 0 and 1.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++index) {
    // Tracks switched off take no device and no place in the range.
    if (t->si_MixFlags & kTrackOff) continue;
    int mode = kDeviceModeNone;
    int h = 0;
    if (index >= start && assigned < count) {
      mode = data.deviceMode;
      h = static_cast<int>(assigned++);
    }
    const MixerSetupTrack* entry =
        index < static_cast<int>(data.trackEntries.size()) ? &data.trackEntries[static_cast<size_t>(index)] : nullptr;
    // Above 0 the inputs are assigned, and any value but kDeviceInputs assigns the outputs, so 0
    // means outputs alone. A track that feeds a submix bus keeps its output number in every case.
    if (data.devicePlayRecord > 0) AssignInput(t, entry, mode, h, keepArming);
    if (data.devicePlayRecord != kDeviceInputs && (t->si_TrackFlags & kBusToSubmix) == 0) {
      AssignOutput(t, entry, mode, h);
    }
  }
  // Published once after the loop, when every track has its final output and pan.
  PublishOutputRouting(project);
}

// One key of a line: the per-track keys go to the selected entry.
struct Reader {
  MixerSetupData* data;
  // Points into data->trackEntries, so that vector must not change its size while lines are read.
  // It stays null until a "Track" line picks an entry.
  MixerSetupTrack* entry = nullptr;

  // False for a value out of its range.
  bool Take(std::string_view key, int32_t v, std::string* error) {
    // The three track counts are bounded while reading because ApplyMixerSetup creates tracks from
    // them; the message names the key and the allowed range.
    auto count = [&](int32_t* field, int limit) {
      if (v < 0 || v > limit) {
        SetError(error, std::string(key) + "=" + std::to_string(v) + " is outside 0.." + std::to_string(limit));
        return false;
      }
      *field = v;
      return true;
    };
    MixerSetupData& d = *data;
    if (key == "DeviceMode") d.deviceMode = v;
    else if (key == "DevicePlayRecord") d.devicePlayRecord = v;
    else if (key == "DeviceStartTrack") d.deviceStartTrack = v;
    else if (key == "DeviceTracks") d.deviceTracks = v;
    else if (key == "KeepTracks") d.keepTracks = v;
    else if (key == "KeepBusses") d.keepBusses = v;
    else if (key == "KeepAuxes") d.keepAuxes = v;
    else if (key == "KeepMasters") d.keepMasters = v;
    else if (key == "MasterMode") d.masterMode = v;
    else if (key == "Tracks") return count(&d.tracks, kMixerSetupMaxTracks);
    else if (key == "SubmixBusses") return count(&d.submixBusses, kMixerSetupMaxTracks);
    else if (key == "AuxBusses") return count(&d.auxBusses, kMixerSetupMaxTracks);
    else if (key == "Track") {
      // A number without an entry sets the pointer to null, so the per-track lines that follow are
      // dropped until the next valid "Track" line and do not land in the entry before.
      entry = v >= 0 && v < static_cast<int32_t>(d.trackEntries.size()) ? &d.trackEntries[static_cast<size_t>(v)]
                                                                         : nullptr;
    } else if (entry != nullptr) {
      // The bus keys only ever add their bit.
      if (key == "2Bus") entry->flags |= v != 0 ? kSetupTrackToBus : 0;
      else if (key == "Bus") entry->flags |= v != 0 ? kSetupTrackSubmix : 0;
      else if (key == "Aux") entry->flags |= v != 0 ? kSetupTrackAux : 0;
      else if (key == "2Surround") entry->surround = v;
      else if (key == "Output") entry->output = v;
      else if (key == "Input") entry->input = v;
    }
    return true;
  }
};

// Unknown keys are passed over before their value is parsed, so a line with text behind an unknown
// key does not refuse the file. The match is exact in case and blanks: "Tracks =4" is unknown. A
// new key has to be added here as well as in Reader::Take, or it is never taken.
bool IsKnownKey(std::string_view key) {
  static constexpr std::string_view kKeys[] = {
      "MixerSetup", "DeviceMode", "DevicePlayRecord", "DeviceStartTrack", "DeviceTracks", "KeepTracks",
      "KeepBusses", "KeepAuxes",  "KeepMasters",      "MasterMode",       "Tracks",       "SubmixBusses",
      "AuxBusses",  "Track",      "2Bus",             "Bus",              "Aux",          "2Surround",
      "Output",     "Input"};
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

// Parses the text of a file into `data` (made fresh by the caller).
bool ParseMixerSetup(std::string_view text, MixerSetupData* data, std::string* error) {
  Reader reader{data};
  bool started = false;
  int lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its line feed; without this case npos + 1 would wrap to 0, nothing
    // would be removed and the loop would never end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    // Tested before comments are skipped, so an overlong comment line refuses the file too.
    if (line.size() > kMaxLine) {
      SetError(error, where + "longer than 255 characters");
      return false;
    }
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    const size_t eq = line.find('=');
    // A key needs "=" and a value behind it; other lines say nothing.
    if (eq == std::string_view::npos || eq + 1 >= line.size()) continue;
    const std::string_view key = line.substr(0, eq);
    if (!IsKnownKey(key)) continue;
    int32_t value = 0;
    if (!ParseInt(line.substr(eq + 1), &value)) {
      SetError(error, where + "the value of \"" + std::string(key) + "\" is not a whole number");
      return false;
    }
    if (key == "MixerSetup") {
      // Once seen, the mark holds: a later "MixerSetup=0" does not undo it. Known keys before the
      // mark must still have whole numbers but are not taken.
      started = started || value == 1;
      continue;
    }
    if (started && !reader.Take(key, value, error)) {
      if (error != nullptr) *error = where + *error;
      return false;
    }
  }
  if (!started) {
    SetError(error, "not a mixer set-up of this version (no \"MixerSetup=1\" line)");
    return false;
  }
  return true;
}

}  // namespace

// An empty result means the name was refused, and the callers test for it. Backslashes are turned
// only in names outside the preset folder. With kSetupAddExtension "Band" becomes "Band.mis".
std::string MixerSetupPath(const std::string& name, uint32_t flags) {
  std::string path = name;
  if (flags & kSetupInPresetFolder) {
    // A preset is a file of the preset folder itself, never a way out of it.
    if (!IsBarePresetName(name)) return {};
    path = GetPresetFolder("") + name;
  } else {
    std::replace(path.begin(), path.end(), '\\', '/');
  }
  if ((flags & kSetupAddExtension) && !EndsWithExtension(path)) path += kExtension;
  return path;
}

bool ReadMixerSetupFile(const std::string& name, MixerSetupData* data, uint32_t flags, std::string* error) {
  if (data == nullptr) {
    SetError(error, "no set-up to read into");
    return false;
  }
  const std::string path = MixerSetupPath(name, flags);
  if (path.empty()) {
    SetError(error, "\"" + name + "\" is not a preset name");
    return false;
  }
  std::string bytes;
  if (!platform::ReadSmallTextFile(path, kMaxFileBytes, bytes, error)) return false;
  // Parsing works on a copy, so a refused file leaves the caller's set-up as it was. Values the
  // file does not mention keep what the caller had, apart from the entries and the three device
  // fields reset below.
  MixerSetupData next = *data;
  // Fixes the number of entries before parsing, since "Track" lines never add one. A caller with 3
  // entries gets tracks 0 to 2, and "Track=3" with its lines is ignored.
  next.trackEntries.assign(data->trackEntries.empty() ? kMixerSetupFileTracks : data->trackEntries.size(),
                           MixerSetupTrack{});
  // A file without these keys thus sets outputs only, from the first track on and without a limit.
  next.devicePlayRecord = 0;
  next.deviceStartTrack = 1;
  next.deviceTracks = 0;
  std::string why;
  if (!ParseMixerSetup(bytes, &next, &why)) {
    SetError(error, "\"" + path + "\": " + why);
    return false;
  }
  *data = std::move(next);
  return true;
}

std::string FormatMixerSetup(const MixerSetupData& d) {
  // Written as the Windows versions wrote it in text mode: CR LF.
  std::string out;
  auto line = [&](const char* key, long value) {
    // The longest keys have 16 characters and a long at most 20, so with "=", CR LF and the
    // closing zero a line needs at most 40 bytes.
    char text[64];
    std::snprintf(text, sizeof text, "%s=%ld\r\n", key, value);
    out += text;
  };
  line("MixerSetup", 1);
  line("DeviceMode", d.deviceMode);
  line("DevicePlayRecord", d.devicePlayRecord);
  line("DeviceStartTrack", d.deviceStartTrack);
  line("DeviceTracks", d.deviceTracks);
  line("KeepTracks", d.keepTracks);
  line("KeepBusses", d.keepBusses);
  line("KeepAuxes", d.keepAuxes);
  line("Tracks", d.tracks);
  line("SubmixBusses", d.submixBusses);
  line("AuxBusses", d.auxBusses);
  line("KeepMasters", d.keepMasters);
  line("MasterMode", d.masterMode);
  long index = 0;
  for (const MixerSetupTrack& e : d.trackEntries) {
    out += "\r\n";
    // The number starts at 0 and must come before the entry's other keys, because Reader sends
    // those to the entry selected last.
    line("Track", index++);
    line("Bus", (e.flags & kSetupTrackSubmix) ? 1 : 0);
    line("Aux", (e.flags & kSetupTrackAux) ? 1 : 0);
    line("2Bus", (e.flags & kSetupTrackToBus) ? 1 : 0);
    line("2Surround", e.surround);
    line("Output", e.output);
    line("Input", e.input);
  }
  out += "\r\n";
  return out;
}

bool WriteMixerSetupFile(const std::string& name, const MixerSetupData& data, uint32_t flags, std::string* error) {
  const std::string path = MixerSetupPath(name, flags);
  if (path.empty()) {
    SetError(error, "\"" + name + "\" is not a preset name");
    return false;
  }
  if (flags & kSetupInPresetFolder) platform::CreateFolderTree(GetPresetFolder(""));
  const platform::FileResult r = platform::WriteFileAtomically(path, FormatMixerSetup(data));
  if (r != platform::FileResult::kOk) {
    SetError(error, "cannot write \"" + path + "\": " + platform::FileResultText(r));
    return false;
  }
  return true;
}

bool TakeMixerSetupFromProject(const ProjektInfo* project, MixerSetupData* data) {
  if (data == nullptr || Refused(project)) return false;
  *data = MixerSetupData{};
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    MixerSetupTrack e;
    e.output = t->si_OutputNumber;
    e.input = t->si_InputDevice;
    // The track's bus bits are stored unconverted and later tested as kSetupTrack* bits, so the
    // two sets of constants must have the same values.
    e.flags = static_cast<int32_t>(t->si_TrackFlags & (kBusToSubmix | kBusSubmix | kBusAux));
    e.surround = (t->si_MixFlags & kTrackSurround) ? 1 : 0;
    data->trackEntries.push_back(e);
  }
  const Counts c = CountTracks(project);
  data->tracks = c.normal;
  data->submixBusses = c.submix;
  data->auxBusses = c.aux;
  return true;
}

std::string GetMixerSetupName(ProjektInfo* project) {
  const MasterMixState* m = project != nullptr ? GetMasterMixState(project, false) : nullptr;
  return m != nullptr ? m->mixerSetupName : std::string();
}

void SetMixerSetupName(ProjektInfo* project, const std::string& name) {
  MasterMixState* m = project != nullptr ? GetMasterMixState(project, false) : nullptr;
  if (m == nullptr) return;
  // The cut must not split a UTF-8 character: while the first byte dropped is a continuation byte
  // (10xxxxxx), the cut moves back. If the limit falls between the bytes C3 A9, both are left out.
  size_t n = std::min(name.size(), kMixerSetupNameMax);
  while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  m->mixerSetupName = name.substr(0, n);
}

// Returns 0 before anything is changed when there is no set-up, no fitting project or no master
// state. The tracks are counted once up front, which is enough because each kind is added only
// once.
int ApplyMixerSetup(ProjektInfo* project, const MixerSetupData* data) {
  if (data == nullptr || Refused(project) || GetMasterMixState(project, false) == nullptr) return 0;
  const Counts c = CountTracks(project);
  // Nothing is ever removed; a set-up from elsewhere gets no more busses
  // than this program can mix.
  if (!data->keepTracks) AddTracks(project, std::min(data->tracks, kMixerSetupMaxTracks) - c.normal, 0);
  // Adds just the difference: a set-up with 4 submix busses and a project with 1 gives 3 new ones.
  if (!data->keepBusses) AddTracks(project, std::min(data->submixBusses, kMaxSubmixBusses) - c.submix, kBusSubmix);
  if (!data->keepAuxes) AddTracks(project, std::min(data->auxBusses, kMaxAuxBusses) - c.aux, kBusAux);
  // Runs after the tracks are added so that the new ones get their devices too.
  AssignDevices(project, *data);
  RedrawProjectTracks(project, 0, 1);
  if (g_refresh != nullptr) g_refresh(project);
  return 1;
}

int ApplyMixerPresetFromMenu(int menuCommand, int mode, ProjektInfo* project, std::string* error) {
  char name[260] = {};
  // The command's distance from kPresetMenuFirstId picks the menu entry, whose name comes back in
  // the buffer; any result but 1 means no set-up was found.
  if (BuildPresetMenu(nullptr, "*.mis", name, sizeof name, menuCommand - static_cast<int>(kPresetMenuFirstId), 0, "",
                      nullptr) != 1) {
    SetError(error, "the command names no mixer set-up");
    return 0;
  }
  MixerSetupData data;
  if (!ReadMixerSetupFile(name, &data, kSetupInPresetFolder | kSetupAddExtension, error)) return 0;
  // Mode -1 only asks whether bit 0x2 of the file's master mode is set. It returns before the
  // project is looked at, so the project may be null here.
  if (mode == -1) return (data.masterMode & 0x2) != 0 ? 1 : 0;
  if (Refused(project)) {
    SetError(error, "a mixer set-up applies only to an arrangement");
    return 0;
  }
  // Stored before the set-up is applied, so the refresher called at the end of ApplyMixerSetup can
  // already read the new name.
  SetMixerSetupName(project, name);
  ApplyMixerSetup(project, &data);
  return 1;
}

bool CheckMixerBusLimit(bool aux, int extra, int count) {
  const int limit = aux ? kMaxAuxBusses : kMaxSubmixBusses;
  // The + 1 stands for the bus about to be added. If the limit were 32, a sum of 31 would pass and
  // 32 would bring up the message.
  if (extra + count + 1 <= limit) return true;
  char text[256];
  const std::string pattern = aux ? ResString(907, "This program allows only a maximal number of %d AUX Busses.")
                                   : ResString(906, "This program allows only a maximal number of %d Submix Busses.");
  std::snprintf(text, sizeof text, pattern.c_str(), limit);
  ShowMessageText(text, 0);
  return false;
}

// Holds one function at a time: a later call replaces the earlier one, and null switches the
// refresh off.
void SetMixerSetupRefresher(void (*refresh)(ProjektInfo* project)) { g_refresh = refresh; }

}  // namespace rx
