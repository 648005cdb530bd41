#pragma once
// The record window: the modal dialog from which the user records into the
// active wave project, into the armed tracks of an arrangement, or into a
// new wave project. It chooses device, rate, channels, resolution, memory
// or hard-disk recording and the record format, carries the transport
// (Record, Stop, Pause, Monitor), timed start and length, markers set while
// recording, and shows the levels, the time left and the time recorded.
// User-interface thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/output/mixdown.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/pz_combobox.h"
#include "platform/ui/ctl/afxctl.h"
#include "shell/services/record_status_dialogs.h"
#include "shell/services/smpte_edit.h"

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct RecordUnit;
struct RecordTake;
class CAutoMixer;

inline constexpr int kRecordWindowDialog = 2102;
inline constexpr int kRecordWindowFullDialog = 2147;
inline constexpr uint32_t kMsgRecordWindowMessage = 1145;

// Texts of the window.
inline constexpr int kTextCompressedOneTrack = 1121;
inline constexpr int kTextDiskFull = 1189;
inline constexpr int kTextRecordOverload = 1171;
inline constexpr int kTextMarkerCounter = 21227;

// Record formats of the format list (the AudioFileKind of a compressed one).
inline constexpr int kRecordFormatWave = 0;
inline constexpr int kRecordFormatMp3 = 1;
inline constexpr int kRecordFormatOgg = 7;

// RuntimeFlags bit of the monitoring-mode list (the timed length is the
// record status window's kRuntimeRecordLimit).
inline constexpr uint32_t kRuntimeMonitorModeList = 0x10000000;

// The program-wide words of the window (the record state block's part that
// belongs to the window and its transport).
struct RecordWindowGlobals {
  bool reopenLevelMonitor = false;
  int windowCount = 0;  // openings so far: later ones go to the remembered place
  int left = 0, top = 0;
  int markerCounter = 1;
  bool markerNamed = false;  // a marker is being named
  int takesThisSession = 0;
};
RecordWindowGlobals& GetRecordWindowGlobals();

class Rec : public CBeautyDialog {
 public:
  Rec(CWnd* parent, UINT templateId = kRecordWindowDialog);
  ~Rec() override;

  // ---- fields ----
  ProjektInfo* Project = nullptr;
  SampleInfo* RecordTrack = nullptr;
  int SampleRate = 44100;
  BOOL WaveFormatOption = FALSE;
  int ChannelMode = 2;  // 0 mono, 2 stereo, 3 left only, 4 right only
  int MemoryMode = -1;
  BOOL PreloadOption = FALSE;
  BOOL ResampleOption = FALSE;
  BOOL Modeless = FALSE;
  BOOL SyncWait = FALSE;
  BOOL RecreateRequested = FALSE;
  std::string TitleText;
  int ElapsedMs = 0;
  int64_t ExistingBytes = 0;
  UINT TemplateId = kRecordWindowDialog;
  bool TrackModeRight = false;
  bool TrackModeSet = false;
  int LevelState = 0;
  CAutoMixer* AutoLevelDialog = nullptr;

  // ---- the window (Part of the window's own rules) ----
  void UpdateRecordControls();
  void SetRecordRate(int oldRate, bool ask);
  void ShowRecordTrack(int mode);
  void ShowRecordFileName();
  void MakeTrackRecordFileName();
  void TakeProjectRate(ProjektInfo* project);
  void SetChannelMode(int mode);
  void SetMemoryMode(int mode);
  void SetResolution(int bits);
  void StepRecordTrack(bool next);
  void SelectInputDevice();
  void SelectRecordFormat();
  void ShowFormatText(bool withDefaults);
  void EnterCompactLayout();
  void LeaveCompactLayout();

  // ---- the transport of the window ----
  void StartRecordFromWindow();
  void StopFromWindow();
  void StopRecordFromWindow();
  void EndRecordWait();
  int StartLevelMonitor(int startFlag);
  void StopLevelMonitor();
  void ToggleMonitor();
  void UpdateRecordStatus();
  void ShowElapsedTime();
  void SetRecordMarker();
  void RenameRecordMarker();
  void SetCdTrackMarker();
  void OnRecordTimer();
  void OpenAutoLevelDialog();

  // ---- the meters ----
  void LayoutRecordMeters();
  void UpdateRecordMeters(const RecordUnit* unit);
  void ResetRecordMeters(bool clearHold, int bufferBytes);
  void DrawLevelVerdict(HDC dc);

  // The unit of RecordTrack (unit 0 without one).
  [[nodiscard]] RecordUnit* CurrentUnit() const;
  [[nodiscard]] int RecordDevice() const;
  // The take of the running recording (null when none runs).
  [[nodiscard]] RecordTake* Take() const { return take_.get(); }
  // The file name the recording goes into (without folder).
  [[nodiscard]] const std::string& RecordFileName() const { return recordName_; }
  [[nodiscard]] const std::string& MarkerBeingNamed() const { return markerName_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnButton(int id, int code);
  void CloseCommon();
  // "Visualisation" (235): opens or stores and closes the record analysers.
  void ToggleRecordVisualisation();
  void PaintWindow(HDC dc);
  void ShowCompressedOneTrackMessage(bool now);
  bool IsWaveProject() const;
  bool IsArrangement() const;
  bool Compressed() const;
  void ForceSixteenBit();
  int ResolutionBits() const;
  bool Check(int id) const;
  void SetCheck(int id, bool on);
  void Enable(int id, bool on);
  void SetText(int id, const std::string& text);
  std::string Text(int id) const;
  void SetDialogRect();

  CSmpteEdit lengthEdit_;
  PZ_ComboBox monitorModes_;
  CToolTipCtrl tooltip_;
  CSmpteEdit startEdit_;
  std::unique_ptr<RecordTake> take_;
  // Where the last take of this window ended in its arrangement (the end of
  // the take's object), -1 before the first.
  int64_t lastTakeEnd_ = -1;
  std::string recordName_ = "NEW1.HDP";
  std::string arrangementName_ = "NEW.VIP";
  std::string markerName_;
  std::string shownTime_;
  std::string shownFree_;
  bool oneChannelMode_ = false;
};

// The record command: opens the window on the project (none: a new wave
// project is made by the recording) and opens it again when it asked for
// the other layout. The dialog's result.
INT_PTR OpenRecordWindow(ProjektInfo* project);
// The open record window (null when none).
Rec* GetRecordWindow();
void RegisterRecordWindowTemplates();

}  // namespace rx
