// MIDI through ALSA's sequencer: the program is one sequencer client with
// one input port; an input device is another client's port that can be
// read and subscribed to, an output device one that can be written to.
#include "platform/audio/midi_ports.h"

#include "platform/audio/alsa_messages.h"
#include "platform/base/folders.h"

#include <time.h>

#include <algorithm>

#if defined(RX_HAVE_ALSA)
#include <alsa/asoundlib.h>
#endif

namespace rx::audio {

namespace {

MidiBackend* g_installed = nullptr;

// The monotonic clock's resolution, in whole milliseconds (at least 1).
bool ClockPeriodRange(int* shortest, int* longest) {
  timespec res{};
  if (clock_getres(CLOCK_MONOTONIC, &res) != 0) return false;
  const long long ns = static_cast<long long>(res.tv_sec) * 1000000000LL + res.tv_nsec;
  *shortest = static_cast<int>(std::max<long long>(1, (ns + 999999) / 1000000));
  // A timer period has no upper bound here; this is the longest a caller may ask.
  *longest = 1000000;
  return true;
}

class NullMidiBackend final : public MidiBackend {
 public:
  std::vector<MidiPort> InputPorts() override { return {}; }
  std::vector<MidiPort> OutputPorts() override { return {}; }
  bool OpenInput(const MidiPort&) override { return false; }
  void ResetInput(const MidiPort&) override {}
  void CloseInput(const MidiPort&) override {}
  bool TimerPeriodRange(int* shortest, int* longest) override { return ClockPeriodRange(shortest, longest); }
};

#if defined(RX_HAVE_ALSA)

class AlsaMidiBackend final : public MidiBackend {
 public:
  ~AlsaMidiBackend() override {
    if (seq_ != nullptr) snd_seq_close(seq_);
  }

  bool Open() {
    // A machine without a sequencer answers with an empty port list.
    QuietenAlsaMessages();
    if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
      seq_ = nullptr;
      return false;
    }
    // Named after the running program: restorix and melodrom may both be
    // connected to the same keyboard.
    const std::string name = rx::platform::ProgramStem();
    (void)snd_seq_set_client_name(seq_, name.c_str());
    port_ = snd_seq_create_simple_port(seq_, (name + " in").c_str(), SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                       SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    return port_ >= 0;
  }

  std::vector<MidiPort> InputPorts() override { return Ports(SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ); }
  std::vector<MidiPort> OutputPorts() override {
    return Ports(SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
  }
  bool OpenInput(const MidiPort& port) override {
    return snd_seq_connect_from(seq_, port_, port.client, port.port) >= 0;
  }
  void ResetInput(const MidiPort&) override { (void)snd_seq_drop_input(seq_); }
  void CloseInput(const MidiPort& port) override {
    (void)snd_seq_disconnect_from(seq_, port_, port.client, port.port);
  }
  bool TimerPeriodRange(int* shortest, int* longest) override { return ClockPeriodRange(shortest, longest); }

 private:
  // The other clients' ports with all the capabilities asked for; the
  // system client's timer and announcement ports and ports that do not
  // want to be listed are left out.
  std::vector<MidiPort> Ports(unsigned int caps) {
    std::vector<MidiPort> ports;
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    if (snd_seq_client_info_malloc(&client) < 0) return ports;
    if (snd_seq_port_info_malloc(&port) < 0) {
      snd_seq_client_info_free(client);
      return ports;
    }
    const int self = snd_seq_client_id(seq_);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq_, client) >= 0) {
      const int id = snd_seq_client_info_get_client(client);
      if (id == SND_SEQ_CLIENT_SYSTEM || id == self) continue;
      snd_seq_port_info_set_client(port, id);
      snd_seq_port_info_set_port(port, -1);
      while (snd_seq_query_next_port(seq_, port) >= 0) {
        const unsigned int c = snd_seq_port_info_get_capability(port);
        if ((c & caps) != caps || (c & SND_SEQ_PORT_CAP_NO_EXPORT) != 0) continue;
        ports.push_back(MidiPort{snd_seq_port_info_get_name(port), id, snd_seq_port_info_get_port(port)});
      }
    }
    snd_seq_port_info_free(port);
    snd_seq_client_info_free(client);
    return ports;
  }

  snd_seq_t* seq_ = nullptr;
  int port_ = -1;
};

#endif

}  // namespace

std::unique_ptr<MidiBackend> MakeNullMidiBackend() { return std::make_unique<NullMidiBackend>(); }

std::unique_ptr<MidiBackend> MakeSystemMidiBackend() {
#if defined(RX_HAVE_ALSA)
  auto alsa = std::make_unique<AlsaMidiBackend>();
  if (alsa->Open()) return alsa;
#endif
  return MakeNullMidiBackend();
}

MidiBackend& GetMidiBackend() {
  if (g_installed != nullptr) return *g_installed;
  static const std::unique_ptr<MidiBackend> system = MakeSystemMidiBackend();
  return *system;
}

MidiBackend* SetMidiBackend(MidiBackend* backend) {
  MidiBackend* previous = g_installed;
  g_installed = backend;
  return previous;
}

bool ScriptedMidiBackend::OpenInput(const MidiPort& port) {
  calls.push_back("open " + port.name);
  return !refuseOpen;
}

bool ScriptedMidiBackend::TimerPeriodRange(int* shortestOut, int* longestOut) {
  if (!hasTimer) return false;
  *shortestOut = shortest;
  *longestOut = longest;
  return true;
}

}  // namespace rx::audio
