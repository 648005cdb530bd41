#pragma once
// "Play parameters" (modeless): output device and play buffer, varispeed
// by factor, tempo, semitones or rate, the scroll behaviour during play and
// the scrub mode; "Playback capabilities" (modal) of an output device; and
// the "Pre-load" wait shown before preloaded units start.
//
// User-interface thread only.
#include <cstdint>

#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"

namespace rx {

struct ProjektInfo;

inline constexpr UINT kPlayDialog = 114;
inline constexpr UINT kWaveOutCapsDialog = 146;
inline constexpr UINT kPreloadDialog = 159;

class Play : public CBeautyDialog {
 public:
  explicit Play(CWnd* parent = nullptr);
  ~Play() override;

  // The factor changed: clear the checked rate, show the factor, the rate
  // it plays at, the tempo and the semitones, and set the play speed
  // (1.0 with varispeed off). With keepScroll the scroll bar stays.
  void UpdateSpeedDisplay(bool apply, bool keepScroll);
  [[nodiscard]] double Factor() const { return factor_; }
  // The rate chosen in the rate combo (0 none yet); the project plays at it.
  [[nodiscard]] int32_t PlayRate() const { return playRate_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void PostNcDestroy() override;

 private:
  void OnPlay();
  void OnRateCombo();
  void OnEditDone(int id);
  void OnDeviceChosen();
  void OnBufferChosen();
  void ShowFollowState();
  void SavePosition();
  // The device volume: the slider's position sets it (the slider's top is
  // full volume) and follows it every 400 ms.
  void OnVolumeMoved();
  void ShowDeviceVolume();
  [[nodiscard]] bool Varispeed() const;

  ProjektInfo* project_ = nullptr;
  int32_t rate_ = 22050;
  int32_t playRate_ = 0;
  int rateIndex_ = -1;
  bool rateTyped_ = false;
  int device_ = 0;
  double tempo_ = 100.0;
  double resultingTempo_ = 100.0;
  double factor_ = 1.0;
  int16_t semitones_ = 0;
  CColorButton buttons_[6];
};

void TogglePlayDialog();
[[nodiscard]] BOOL IsPlayDialogOpen();
// The open dialog (null when none); for the view keys and for tests.
[[nodiscard]] Play* GetPlayDialog();
// The view keys changed the speed: the dialog follows.
void RefreshPlayDialogSpeed();
// Modal "Playback capabilities" of a device (-1: the device of the settings).
int ShowWaveOutCaps(int device);
// Installs the "Pre-load" wait into the transport.
void InstallPreloadWait();
int ShowPreloadWaitDialog();

}  // namespace rx
