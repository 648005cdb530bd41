#pragma once
// The MIDI ports of the machine as the program sees them: ports it can
// listen to (inputs) and ports it can send to (outputs), connecting its own
// input to one of them, and the timer's period range. The ports sit behind
// a small back end: none (no MIDI: no ports), a scripted one for tests, or
// ALSA's sequencer. User-interface thread only.
#include <memory>
#include <string>
#include <vector>

namespace rx::audio {

struct MidiPort {
  std::string name;
  int client = 0;  // the sequencer's numbers of the port
  int port = 0;
};

class MidiBackend {
 public:
  virtual ~MidiBackend() = default;
  // Ports that send events (the program's inputs), in the system's order.
  virtual std::vector<MidiPort> InputPorts() = 0;
  // Ports that take events (the program's outputs).
  virtual std::vector<MidiPort> OutputPorts() = 0;
  // Connects the program's input to the port; false when it cannot.
  virtual bool OpenInput(const MidiPort& port) = 0;
  // Drops whatever arrived from the port and was not read yet.
  virtual void ResetInput(const MidiPort& port) = 0;
  // Ends the connection; harmless for a port not connected.
  virtual void CloseInput(const MidiPort& port) = 0;
  // The timer's shortest and longest period in milliseconds; false when the
  // machine has no timer to ask.
  virtual bool TimerPeriodRange(int* shortest, int* longest) = 0;
};

// No MIDI at all.
std::unique_ptr<MidiBackend> MakeNullMidiBackend();
// ALSA's sequencer; the null one when ALSA is not built in or the machine
// has no sequencer.
std::unique_ptr<MidiBackend> MakeSystemMidiBackend();

// The back end in force: the system's unless another is installed.
MidiBackend& GetMidiBackend();
// Installs a back end (not owned); null restores the system's. Returns the
// previous one.
MidiBackend* SetMidiBackend(MidiBackend* backend);

// Ports that do what they are told, for tests.
class ScriptedMidiBackend final : public MidiBackend {
 public:
  std::vector<MidiPort> inputs;
  std::vector<MidiPort> outputs;
  bool refuseOpen = false;
  int shortest = 1, longest = 1000000;
  bool hasTimer = true;
  std::vector<std::string> calls;  // "open NAME", "reset NAME", "close NAME"

  std::vector<MidiPort> InputPorts() override { return inputs; }
  std::vector<MidiPort> OutputPorts() override { return outputs; }
  bool OpenInput(const MidiPort& port) override;
  void ResetInput(const MidiPort& port) override { calls.push_back("reset " + port.name); }
  void CloseInput(const MidiPort& port) override { calls.push_back("close " + port.name); }
  bool TimerPeriodRange(int* shortestOut, int* longestOut) override;
};

}  // namespace rx::audio
