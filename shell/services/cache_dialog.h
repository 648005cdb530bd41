#pragma once
// The cache and buffer settings dialog: the output buffers, the disk cache
// and the buffer sizes of the plug-in hosts, with buffer (".bfs") and
// plug-in buffer (".dxs") presets. The cache settings change at once; OK
// applies the eight edit fields.
//
// User-interface thread only.
#include "engine/diskcache/cache_settings.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"

namespace rx {

inline constexpr UINT kCacheDialog = 2880;

class CCacheDialog : public CBeautyDialog {
 public:
  explicit CCacheDialog(CWnd* parent = nullptr);
  ~CCacheDialog() override;

  CacheDialogFields fields;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowFields();
  void TakeFields();
  void SyncCombos();
  void SyncCacheOptions();
  void ShowMemory(int textId, int value);
  void StepMemory(int* value, int textId, int direction);
  void RefreshInfo();
  void FillPresets(int comboId, const char* extension);
  void LoadPresetFromCombo(int comboId, const char* extension);
  void LoadPresetFromFile(bool dx);
  void SavePreset(bool dx);
  void DeletePreset(int comboId, const char* extension);
  void LoadPreset(const std::string& path, bool dx);

  bool oldAlignment_ = false;
  bool active_ = false;
  CColorButton buttons_[20];
  CColoredFrame frames_[4];
};

// Runs the dialog modally with the settings in force; on OK the fields are
// applied. Its result (IDOK / IDCANCEL).
int OpenCacheDialog();

}  // namespace rx
