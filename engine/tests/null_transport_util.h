#pragma once
// The transport on a null output device with a clock the test advances,
// for tests that start plays: set up after the project base, torn down
// before it. Given a file, the output device writes what it is sent there
// as a WAVE file.
#include <memory>
#include <string>

#include "engine/edit/fx_preview.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/transport.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "platform/audio/wave_device.h"

namespace rx::playtest {

class NullTransport {
 public:
  void SetUp(const std::string& outputFile = {}) {
    audio::NullDeviceOptions o;
    o.pacing = audio::WavePacing::kManual;
    o.clock = clock_;
    audio::SetWaveDevices({{outputFile.empty() ? audio::MakeNullOutput(o) : audio::MakeFileOutput(outputFile, o)},
                           {audio::MakeNullInput(o)}});
    SysBase->sb_WaveOutDevices = 1;
    GetTransportSettings() = TransportSettings{};
    GetTransportSettings().flags2 = 0x200;
    ResetPlaySpeedControl();
    Playback().playing = 0;
    Playback().ftil = 0;
    // A space press of the test before would otherwise count as this one's
    // bounce when it came less than 200 ms earlier.
    Playback().spaceStarted = false;
    PreviewPlayState() = 0;
    ProcessRunFlag.store(1);
  }
  void TearDown() {
    StopPlayback(0x3);
    ResetAllAudioOutUnits(nullptr);
    CloseAllAudioOutUnits();
    StopPlaybackThread();
    audio::SetWaveDevices({});
    GetTransportSettings() = TransportSettings{};
    PreviewPlayState() = 0;
  }
  audio::ManualWaveClock& Clock() { return *clock_; }

 private:
  std::shared_ptr<audio::ManualWaveClock> clock_ = std::make_shared<audio::ManualWaveClock>();
};

}  // namespace rx::playtest
