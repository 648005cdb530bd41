#pragma once
// "Input and level automation": chooses the input line of the sound card
// that feeds the recording, sets its volume, finds the line that carries a
// signal and keeps the input level in range twice a second. Opened from the
// record window, which hands it the input peak while it is open.
// User-interface thread; modal.
#include <memory>
#include <string>

#include "platform/ui/dlg/cdialog.h"
#include "platform/audio/wave_in_mixer.h"

namespace rx {

inline constexpr int kAutoMixerDialog = 1829;

// The program-wide copies the dialog starts from and leaves behind.
struct AutoMixerSettings {
  std::string rememberedLine;  // at most 63 characters
  unsigned flags = 0;          // bit 0 automatic level off, bit 1 automatic line search off
};
AutoMixerSettings& GetAutoMixerSettings();

class CAutoMixer : public CDialog {
 public:
  CAutoMixer(int device, CWnd* parent, std::unique_ptr<audio::MixerBackend> backend = nullptr);
  audio::WaveInMixer& mixer() { return mixer_; }
  [[nodiscard]] const std::string& remembered() const { return remembered_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void StartSearch();
  void FillLines();
  std::string ChosenLine() const;
  void UpdateSlider();
  void OnUpdateTimer();
  void OnSearchTimer();
  void StoreSettings();

  audio::WaveInMixer mixer_;
  int device_;
  std::string remembered_;
  unsigned flags_ = 0;
  std::string openingLine_;
  int openingVolume_ = 0;
  bool sliderGuard_ = false;
};

void RegisterAutoMixerTemplate();

}  // namespace rx
