/*
 * Keeps a table of the MIDI input ports, each with a word of use bits, and opens or closes a port
 * through the back end as its first use arrives and its last one goes. Initialising builds the
 * table and has to come first: until then the counts are 0 and every open request fails.
 */
#include "engine/playback/midi_devices.h"

#include <algorithm>
#include <new>
#include <vector>

#include "platform/audio/midi_ports.h"

namespace rx {

namespace {

struct MidiInDevice {
  audio::MidiPort port;
  uint32_t use = 0;
  bool open = false;
};

struct MidiDevices {
  std::vector<MidiInDevice> inputs;
  int outputs = 0;
  int timerResolution = 1;
};

MidiDevices& Devices() {
  static MidiDevices devices;
  return devices;
}

// The range check all per-device calls share. The pointer lasts only until InitMidiDevices
// rebuilds the table.
MidiInDevice* Input(int device) {
  MidiDevices& d = Devices();
  if (device < 0 || device >= static_cast<int>(d.inputs.size())) return nullptr;
  return &d.inputs[static_cast<std::size_t>(device)];
}

}  // namespace

int InitMidiDevices() {
  // Must run before the table is replaced, since only the table knows which ports are open.
  CloseMidiInputs(0, true);
  MidiDevices& d = Devices();
  d = MidiDevices{};
  audio::MidiBackend& backend = audio::GetMidiBackend();
  int shortest = 1, longest = 1;
  if (backend.TimerPeriodRange(&shortest, &longest)) {
    // A shortest period of 0 becomes 1; a range of 5 to 2 gives 2, the longest.
    d.timerResolution = std::min(std::max(1, shortest), std::max(1, longest));
  }
  const std::vector<audio::MidiPort> inputs = backend.InputPorts();
  const int outputs = static_cast<int>(backend.OutputPorts().size());
  try {
    d.inputs.resize(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      d.inputs[i].port = inputs[i];
    }
  } catch (const std::bad_alloc&) {
    d.inputs.clear();
    return 0;
  }
  d.outputs = outputs;
  return 1;
}

int GetMidiOutDeviceCount() { return Devices().outputs; }
int GetMidiInDeviceCount() { return static_cast<int>(Devices().inputs.size()); }
int GetMidiTimerResolution() { return Devices().timerResolution; }

int OpenMidiInput(int device, uint32_t useBits) {
  MidiInDevice* in = Input(device);
  if (in == nullptr) return 0;
  if (!in->open) {
    if (!audio::GetMidiBackend().OpenInput(in->port)) return 0;
    in->open = true;
  }
  // Reached only with the port open, so a failed open leaves no use behind.
  in->use |= useBits;
  return 1;
}

void CloseMidiInputs(uint32_t mask, bool all) {
  for (MidiInDevice& in : Devices().inputs) {
    // Uses 3 with mask 1 leave 2 and the port stays open; mask 3 leaves 0 and it is closed.
    in.use &= all ? 0u : ~mask;
    if (in.use != 0 || !in.open) continue;
    audio::MidiBackend& backend = audio::GetMidiBackend();
    backend.ResetInput(in.port);
    backend.CloseInput(in.port);
    in.open = false;
  }
}

bool IsMidiInputOpen(int device) {
  const MidiInDevice* in = Input(device);
  return in != nullptr && in->open;
}

uint32_t GetMidiInputUse(int device) {
  const MidiInDevice* in = Input(device);
  return in != nullptr ? in->use : 0;
}

}  // namespace rx
