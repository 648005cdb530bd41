#pragma once
// "Echo / Delay / Reverb": the editor of an echo and its hall. Five mode
// buttons, faders and number fields for the delay (also as a tempo and as
// a sample position), the feedback, the wet and dry levels and the hall's
// room size and colour, a graph of the echo pattern, and ".ech" presets.
// Every change goes into the records at once, so a playing track or the
// preview is heard changed while the dialog is open.
//
// Opened on the offline records for the destructive echo of a wave
// project's range (OK marks them accepted for the run), or on a track's
// echo from its mixer slot. User-interface thread only.
#include <memory>
#include <string>

#include "effectui/dialogs/echo_values.h"
#include "effectui/services/effect_preset_list.h"
#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"

class CEcho : public rx::CBeautyDialog {
 public:
  enum Ids : int {
    kTemplateId = 111,
    kPreview = 3, kCloseSubform = 4,
    kFrameModes = 189, kFrameEcho = 176, kFrameHall = 562, kFrameDecay = 563, kFrameWet = 182,
    kFramePresets = 850, kFrameOptions = 813, kFrameButtons = 4264, kFrameBig = 844,
    kStaticPreset = 4365, kStaticBpm = 4362, kMarkBig = 856, kMarkSmall = 857, kMarkBright = 860, kMarkDark = 861,
    kStaticOriginal = 4363, kStaticHall = 4364,
    kMode1 = 429, kMode2 = 430, kMode3 = 431, kMode4 = 432, kMode5 = 433,
    kDelayFader = 851, kWetFader = 852, kSizeFader = 853, kColourFader = 854, kDryFader = 855,
    kTempo = 188, kSizeField = 566, kColourField = 568, kWetField = 569, kDryField = 570, kTime = 4025,
    kPresetList = 843, kSave = 191, kLoad = 190, kDelete = 194,
    kPingPong = 304, kLink = 303, kBypass = 301, kCreateCopy = 302, kCrossfade = 4054, kDestructOptions = 4144,
    kHelp = 57670,
    kGraph = 848,
  };
  inline static constexpr const char* kCaption = "Echo / Delay / Reverb";
  inline static constexpr const char* kStyleSection = "Vel-ReverbEcho";
  inline static constexpr const char* kPicture = "v8_style_echo.bmp";
  inline static constexpr const char* kPressedPicture = "v8_style_echo_down.bmp";
  inline static constexpr const char* kGraphicsMissing = "Dialog graphics missing in: ";
  inline static constexpr const char* kPlacementName = "EchoDlg";
  // The graph picture's size when the style names none.
  static constexpr int kGraphWidth = 457, kGraphHeight = 163;

  // offline: the destructive mode on the offline records. Otherwise the
  // echo and hall of a track (trackNumber for the caption and Bypass).
  CEcho(rx::ProjektInfo* project, rx::EchoSettings* echo, rx::ReverbState* hall, bool offline,
        rx::SampleInfo* track = nullptr, int trackNumber = -1);
  ~CEcho() override;

  [[nodiscard]] const echo_dialog::EchoValues& values() const { return v_; }
  [[nodiscard]] bool createCopy() const { return createCopy_; }
  [[nodiscard]] bool crossfade() const { return crossfade_; }
  void SetDestructiveOptions(bool createCopy, bool crossfade) {
    createCopy_ = createCopy;
    crossfade_ = crossfade;
  }
  // Tests: what the dialog did.
  [[nodiscard]] int previewStarts() const { return previewStarts_; }
  [[nodiscard]] int graphDraws() const { return graphDraws_; }
  // The graph's place in the client area, and its picture (null before
  // the first drawing).
  [[nodiscard]] RECT GraphRect() const;
  [[nodiscard]] HBITMAP graphPicture() const { return graph_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  [[nodiscard]] bool Linked() const;
  [[nodiscard]] int32_t Rate() const;
  // The dialog's values into the records, and the buffers that follow them
  // where something plays through them.
  void ApplyToRecords();
  // The hall's room size, reverb time and colour from the dialog.
  void InitEchoHall();
  void Refresh();
  void UpdateModeControls();
  void ShowDelay(bool fader);
  void ShowLevels();
  void ShowSize();
  void OnFader(int id, int position);
  void OnFieldLeft(int id);
  void OnMode(int mode);
  void OnPreview();
  void StopPreview();
  void LoadPreset(const std::string& path);
  void ShowPresets();
  // The graph into its picture, which control 848 shows.
  void PaintGraph(HDC dc);
  void RedrawGraph();
  void SavePlacement();
  void RestorePlacement();

  rx::ProjektInfo* project_;
  rx::EchoSettings* echo_;
  rx::ReverbState* hall_;
  bool offline_;
  rx::SampleInfo* track_;
  int trackNumber_;
  echo_dialog::EchoValues v_;
  // Offline: the records as the dialog found them (without buffers).
  rx::EchoSettings openingEcho_{};
  rx::ReverbState openingHall_{};
  bool createCopy_ = false, crossfade_ = false;
  int busy_ = 0;
  bool previewing_ = false;
  int previewStarts_ = 0, graphDraws_ = 0;
  HBITMAP graph_ = nullptr;
  PresetListState presetState_;
  std::unique_ptr<EffectPresetList> presets_;
};

// The echo step of the destructive processing: the dialog on the offline
// records in offline mode (Cancel leaves them as they were); 1 after OK (the create-copy choice written back
// into the program's options), else 0.
int RunEchoDialogModal(rx::ProjektInfo* project);

// A track's echo from its mixer slot: the dialog on the track's records.
// Cancel gives the echo back as it was at the opening (buffers made again
// for it); OK keeps the edit. 1 when the dialog ran.
int RunTrackEchoEditor(rx::ProjektInfo* project, rx::SampleInfo* track);

// Installs the dialog as the echo's destructive dialog step (with the
// range run and preview fill it hands over to) and as the opener of the
// tracks' echo slot; Remove takes the dialog back.
void InstallEchoDialogs();
void RemoveEchoDialogs();
