#pragma once
// The system mixer as recording sees it: which input line feeds the
// capture, that line's input volume, a search for the line that carries a
// signal, and the automatic level that keeps the peak between 1000 and
// 29000 of 32767. The mixer itself sits behind a small back end: none (no
// mixer: every operation answers FALSE or 0), a scripted one for tests, or
// ALSA's mixer. User-interface thread only.
#include <memory>
#include <string>
#include <vector>

namespace rx::audio {

// One line of the capture destination as a back end shows it. Volumes are
// on the 0..65535 scale the level rules were made for; a back end with
// another range scales to it.
class MixerBackend {
 public:
  virtual ~MixerBackend() = default;
  // Opens the mixer that has a capture destination; false when there is none.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // The names of the capture destination's source lines, in order.
  virtual std::vector<std::string> SourceLines() = 0;
  // The capture selection: the line chosen now; false without a selection
  // control (or nothing chosen).
  virtual bool SelectedLine(std::string* name) = 0;
  // Chooses the line of that exact name and no other; false when no line
  // of the selection has that name.
  virtual bool SelectLine(const std::string& name) = 0;
  // The volume of the line (name compared without case): bounds, first and
  // last channel; false when the line or its volume control is missing.
  virtual bool ReadVolume(const std::string& name, int* minimum, int* maximum, int* first, int* last) = 0;
  // Writes the value into the first and the last channel.
  virtual bool WriteVolume(const std::string& name, int value) = 0;
};

// No mixer at all.
std::unique_ptr<MixerBackend> MakeNullMixerBackend();
// ALSA's mixer of the default card; the null one when ALSA is not built in.
std::unique_ptr<MixerBackend> MakeSystemMixerBackend();

// A mixer that does what it is told, for tests.
struct ScriptedMixerLine {
  std::string name;
  bool hasVolume = true;
  int minimum = 0;
  int maximum = 65535;
  int first = 0;
  int last = 0;
};
class ScriptedMixerBackend final : public MixerBackend {
 public:
  bool present = true;
  std::vector<ScriptedMixerLine> lines;
  int selected = -1;  // index into lines; -1 none
  int opens = 0;      // Open calls
  int openNow = 0;    // opened and not yet closed

  bool Open() override;
  void Close() override;
  std::vector<std::string> SourceLines() override;
  bool SelectedLine(std::string* name) override;
  bool SelectLine(const std::string& name) override;
  bool ReadVolume(const std::string& name, int* minimum, int* maximum, int* first, int* last) override;
  bool WriteVolume(const std::string& name, int value) override;
  ScriptedMixerLine* Find(const std::string& name);
};

// Level zones of the automatic level.
inline constexpr int kLevelZoneQuiet = 1;
inline constexpr int kLevelZoneGood = 2;
inline constexpr int kLevelZoneLoud = 3;
inline constexpr int kLevelTooHigh = 29000;  // above it the volume goes down
inline constexpr int kLevelTooLow = 1000;    // at or below it (500 from the good zone) it goes up
inline constexpr int kVolumeRaiseCeiling = 0x7FFF;

class WaveInMixer {
 public:
  explicit WaveInMixer(std::unique_ptr<MixerBackend> backend = MakeSystemMixerBackend());

  // TRUE when a mixer with a capture destination was found; it stays open.
  bool FindWaveInDestination();
  // Empties the list and, with a capture destination, appends its lines.
  void ListSourceLines(std::vector<std::string>* list);
  // select 1: chooses `name`; select 0: copies the chosen line into name.
  bool SelectOrGetSource(std::string* name, bool select);
  // The line's volume, (first + last channel) / 2; with set the value,
  // clamped to the control's bounds, is written first. 0 without line or control.
  int GetSetSourceVolume(const std::string& name, int value, bool set);
  // One step of the automatic level on `volume` by the current level.
  void AutoLevelAdjust(int* volume);
  // Reads the line's volume, adjusts it and writes it back.
  void AutoLevelStep(const std::string& name);
  void StartChannelSearch();
  // 0 when the search is over.
  int ChannelSearchTick();
  // The record window hands in its peak level.
  void SetLevel(int value) {
    level = value;
    newLevel = true;
  }

  int bestLevel = 0;
  std::string bestName;
  int volumeMin = 0, volumeMax = 0;
  bool newLevel = false;
  int level = 0;
  std::vector<std::string> lines;
  std::string current;
  std::string previous;
  bool searching = false;
  int zone = kLevelZoneGood;
  int ticks = 0;

  MixerBackend* backend() { return backend_.get(); }

 private:
  std::unique_ptr<MixerBackend> backend_;
  bool open_ = false;
  void CloseMixer();
};

// Equal without regard to case (ASCII).
[[nodiscard]] bool SameLineName(const std::string& a, const std::string& b);

}  // namespace rx::audio
