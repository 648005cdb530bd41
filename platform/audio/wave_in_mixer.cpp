/*
 * Chooses the recording line, reads and sets its volume, levels it automatically and searches the
 * lines for the strongest signal, all through a MixerBackend. Listing, selecting and volume calls
 * each open the back end, do their work and close it again, so a mixer is not held between them.
 * Peak levels arrive through SetLevel; AutoLevelAdjust and ChannelSearchTick act on the latest
 * one. A search begins with StartChannelSearch and advances one tick at a time, keeping its place
 * in the public fields. The null and scripted back ends live here as well.
 */
#include "platform/audio/wave_in_mixer.h"

#include <algorithm>
#include <cctype>

namespace rx::audio {

bool SameLineName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values other than EOF, hence the casts for
           // characters above 127.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

namespace {

class NullMixerBackend final : public MixerBackend {
 public:
  bool Open() override { return false; }
  void Close() override {}
  std::vector<std::string> SourceLines() override { return {}; }
  bool SelectedLine(std::string*) override { return false; }
  bool SelectLine(const std::string&) override { return false; }
  bool ReadVolume(const std::string&, int*, int*, int*, int*) override { return false; }
  bool WriteVolume(const std::string&, int) override { return false; }
};

}  // namespace

std::unique_ptr<MixerBackend> MakeNullMixerBackend() { return std::make_unique<NullMixerBackend>(); }

// ---- scripted ------------------------------------------------------------------------------

bool ScriptedMixerBackend::Open() {
  // Failed attempts count too.
  ++opens;
  if (!present) return false;
  openNow = 1;
  return true;
}

void ScriptedMixerBackend::Close() { openNow = 0; }

std::vector<std::string> ScriptedMixerBackend::SourceLines() {
  std::vector<std::string> names;
  for (const ScriptedMixerLine& l : lines) names.push_back(l.name);
  return names;
}

bool ScriptedMixerBackend::SelectedLine(std::string* name) {
  if (selected < 0 || selected >= static_cast<int>(lines.size())) return false;
  *name = lines[static_cast<size_t>(selected)].name;
  return true;
}

bool ScriptedMixerBackend::SelectLine(const std::string& name) {
  for (size_t i = 0; i < lines.size(); ++i) {
    // Selection needs the exact name, while Find, used for volumes, ignores case. The first of
    // several equal names wins.
    if (lines[i].name == name) {
      selected = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

// The pointer leads into lines and is good only until that vector changes.
ScriptedMixerLine* ScriptedMixerBackend::Find(const std::string& name) {
  for (ScriptedMixerLine& l : lines) {
    if (SameLineName(l.name, name)) return &l;
  }
  return nullptr;
}

bool ScriptedMixerBackend::ReadVolume(const std::string& name, int* minimum, int* maximum, int* first, int* last) {
  ScriptedMixerLine* l = Find(name);
  if (!l || !l->hasVolume) return false;
  *minimum = l->minimum;
  *maximum = l->maximum;
  *first = l->first;
  *last = l->last;
  return true;
}

bool ScriptedMixerBackend::WriteVolume(const std::string& name, int value) {
  ScriptedMixerLine* l = Find(name);
  if (!l || !l->hasVolume) return false;
  l->first = l->last = value;
  return true;
}

// ---- the mixer -----------------------------------------------------------------------------

WaveInMixer::WaveInMixer(std::unique_ptr<MixerBackend> backend)
    : backend_(backend ? std::move(backend) : MakeNullMixerBackend()) {}

void WaveInMixer::CloseMixer() {
  // open_ pairs each successful Open with one Close; a failed Open is not closed.
  if (open_) backend_->Close();
  open_ = false;
}

bool WaveInMixer::FindWaveInDestination() {
  CloseMixer();
  open_ = backend_->Open();
  return open_;
}

void WaveInMixer::ListSourceLines(std::vector<std::string>* list) {
  list->clear();
  if (FindWaveInDestination()) *list = backend_->SourceLines();
  CloseMixer();
}

// When asked for the selection, a mixer without one still gives true and leaves name as it was;
// false then means that no mixer opened.
bool WaveInMixer::SelectOrGetSource(std::string* name, bool select) {
  if (!FindWaveInDestination()) return false;
  bool ok = true;
  if (select) {
    ok = backend_->SelectLine(*name);
  } else {
    std::string chosen;
    if (backend_->SelectedLine(&chosen)) *name = chosen;
  }
  CloseMixer();
  return ok;
}

int WaveInMixer::GetSetSourceVolume(const std::string& name, int value, bool set) {
  if (!FindWaveInDestination()) return 0;
  int first = 0, last = 0, lo = 0, hi = 0;
  int result = 0;
  if (backend_->ReadVolume(name, &lo, &hi, &first, &last)) {
    // The bounds are published on plain reads as well.
    volumeMin = lo;
    volumeMax = hi;
    if (set) {
      const int v = std::clamp(value, lo, hi);
      backend_->WriteVolume(name, v);
      first = last = v;
    }
    // Channels at 20000 and 30000 report 25000. After a set both hold the clamped value, so that
    // value is returned.
    result = (first + last) / 2;
  }
  CloseMixer();
  return result;
}

void WaveInMixer::AutoLevelAdjust(int* volume) {
  const int l = level;
  if (l > kLevelTooHigh) {
    // Lowers in proportion to the excess, by at least 10: level 32000 at volume 30000 gives 3000 /
    // 32000 * 30000, cut to 2812. A step that would bring the volume to 0 or below is not taken.
    const int step = std::max(static_cast<int>(static_cast<double>(l - kLevelTooHigh) / l * *volume), 10);
    if (step < *volume) *volume -= step;
    zone = kLevelZoneLoud;
  } else if ((l <= kLevelTooLow && zone != kLevelZoneGood) || l <= kLevelTooLow / 2) {
    // Level 800 raises the volume in the quiet or loud zone but not in the good one, so the zone
    // does not flip at the threshold. Level 400 at volume 8000 asks for about 11970 and gets the
    // limit of 4095. The ceiling only decides whether to raise; the sum may pass it.
    if (*volume < kVolumeRaiseCeiling) {
      const double step = static_cast<double>(kLevelTooLow - l) / (l + 1) * *volume;
      *volume += step > 10 ? static_cast<int>(std::min(step, 4095.0)) : 10;
    }
    zone = kLevelZoneQuiet;
  } else {
    zone = kLevelZoneGood;
  }
}

void WaveInMixer::AutoLevelStep(const std::string& name) {
  // The mixer is opened once for reading and once for writing; the write clamps the adjusted value
  // to the line's bounds.
  int v = GetSetSourceVolume(name, 0, false);
  AutoLevelAdjust(&v);
  GetSetSourceVolume(name, v, true);
}

void WaveInMixer::StartChannelSearch() {
  ticks = 0;
  // bestName keeps its former value until a line beats level 0.
  bestLevel = 0;
  ListSourceLines(&lines);
  current = lines.empty() ? std::string() : lines.front();
  SelectOrGetSource(&current, true);
}

int WaveInMixer::ChannelSearchTick() {
  // Without a level from the record window a candidate gets a second tick,
  // so that the input had time to show its signal.
  if (!newLevel && ticks == 0) {
    ++ticks;
    return 1;
  }
  ticks = 0;
  // Ties keep the earlier line, a line at level 0 never wins, and the line named in previous is
  // passed over.
  if (level > bestLevel && !SameLineName(current, previous)) {
    bestLevel = level;
    bestName = current;
  }
  if (!searching) return 0;
  ListSourceLines(&lines);
  const auto at = std::find(lines.begin(), lines.end(), current);
  if (at == lines.end()) return 1;
  // After the last line the search ends, with the winner in bestName.
  if (at + 1 == lines.end()) {
    searching = false;
    return 0;
  }
  current = *(at + 1);
  // Cleared so that a level measured on the former line does not count as news from the next one.
  newLevel = false;
  return SelectOrGetSource(&current, true) ? 1 : 0;
}

}  // namespace rx::audio
