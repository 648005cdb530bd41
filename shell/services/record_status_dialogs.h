#pragma once
// The record status window of a transport recording (elapsed time, the
// time that still fits on the disk or in memory, the record length limit,
// take name and markers; it stops the recording when the time is used up),
// and "Record capabilities" of a wave-in device.
//
// User-interface thread only.
#include <cstdint>
#include <string>

#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

struct RecordUnit;

struct ProjektInfo;

inline constexpr UINT kRecordMultiDialog = 257;
inline constexpr UINT kWaveInCapsDialog = 145;
// RuntimeFlags: the record length limit is on.
inline constexpr uint32_t kRuntimeRecordLimit = 0x40000;

// The record length limit in milliseconds.
[[nodiscard]] int64_t& RecordLengthLimitMs();

// What the status window asks of the system; tests replace it. Free
// bytes of a folder's drive and of memory.
struct RecordSpaceProbe {
  int64_t (*diskFreeBytes)(const std::string& folder) = nullptr;
  int64_t (*memoryFreeBytes)() = nullptr;
};
RecordSpaceProbe& GetRecordSpaceProbe();
// Through the probe when a test set one, else the system: free bytes of the
// folder's drive (-1 unknown) and free memory including swap, the room a
// recording into memory may fill.
[[nodiscard]] int64_t RecordDiskFreeBytes(const std::string& folder);
[[nodiscard]] int64_t RecordMemoryFreeBytes();

class CRecordMulti : public CBeautyDialog {
 public:
  explicit CRecordMulti(CWnd* parent = nullptr);
  ~CRecordMulti() override;

  // Refreshes the time and space fields; stops the recording (through OK)
  // when the limit is reached or nothing more fits. Nothing without a
  // project or after a stop.
  void UpdateRecordStatus();
  // Bytes a frame of the armed hard-disk tracks and of the armed memory
  // tracks take.
  void GetRecordByteRates(int* hardDisk, int* memory) const;

  ProjektInfo* project = nullptr;
  int64_t recordedFrames = 0;
  bool waitingForSync = false;
  bool externalSync = false;
  bool modal = true;
  bool stopped = false;
  int windowX = -1, windowY = -1;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void TakePosition();
  // Inside the virtual screen; a modal window not below the main frame.
  void KeepOnScreen();
  [[nodiscard]] int32_t Rate() const;
};

// The open status window (null when none).
[[nodiscard]] CRecordMulti* GetRecordMultiWindow();
// Runs the status window modally for a recording of `project`.
int RunRecordStatusDialog(ProjektInfo* project);
// The stop of a recording that cannot go on (the engine's record stop
// handler): the running record window's stop, else the status dialog's OK,
// else the transport's StopRecording. True when a recording was stopped.
bool StopRecordingThatCannotGoOn(RecordUnit* unit);
// "Record capabilities" of a wave-in device.
int ShowWaveInCaps(int device);
// "HH:MM:SS:FF" of a frame count (frames within the second at 25 per second).
[[nodiscard]] std::string RecordTimeText(int64_t frames, int32_t rate);

}  // namespace rx
