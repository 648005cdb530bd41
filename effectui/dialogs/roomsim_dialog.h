#pragma once
// "Acoustics simulator": the dialog of the room simulator. The user picks
// a room type (a room preset with its impulse response) or an impulse
// response and the room parameters, sets the dry share and the gain of the
// reverberation, listens to a preview, chooses the surround options, and
// OK hands the response to the destructive run of the marked range. The
// response graph shows the reshaped response as the parameters change.
//
// User-interface thread only.
#include <string>
#include <vector>

#include "effects/convolution/room_sim_engine.h"
#include "effectui/dialogs/roomsim_presets.h"
#include "engine/edit/room_sim.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {
struct ProjektInfo;
}

// What the last processing run (a preview or the range) was made with; an
// unchanged preview plays that result again.
struct RoomSimLastRun {
  bool valid = false;
  roomsim::RoomValues values;
  int presetNumber = 0;
  rx::ProjektInfo* response = nullptr;
  int responseIndex = 0;
};
RoomSimLastRun& GetRoomSimLastRun();

// What the dialog keeps for the whole run of the program.
struct RoomSimDialogState {
  bool opened = false;
  int presetNumber = 0;
  std::string impulseName = "rev_1.rap";
  std::string responseAtOk;
  int responseIndex = 0;
  bool frontReverb = true;
  bool surroundReverb = false;
  bool surroundAvailable = false;
  roomsim::RoomValues atOk;
};
RoomSimDialogState& GetRoomSimDialogState();

// True when the file title of `name` (no extension) ends with
// "REARSURROUND" or "FRONTSURROUND" in any case.
bool IsSurroundImpulseResponse(const std::string& name);

class CDSP5_GL : public rx::CBeautyDialog {
 public:
  enum : int {
    kTemplateId = 1560,
    kRoomTypes = 483, kParameterPresets = 484, kResponseList = 319,
    kDryFader = 841, kDryEdit = 1751, kGainFader = 842, kGainEdit = 248,
    kFrontReverb = 720, kSurroundReverb = 561,
    kPlayResponse = 329, kPlayOriginal = 330, kPreview = 3, kHelp = 57670,
    kReflectionsEdit = 303, kDiffuseEdit = 251, kLengthEdit = 304, kHighEdit = 254, kLowEdit = 258,
    kReflectionsFader = 836, kDiffuseFader = 837, kLengthFader = 838, kHighFader = 840, kLowFader = 839,
    kLinear = 384, kLogarithmic = 385,
    kNormalQuality = 375, kHighQuality = 376, kLowQuality = 378,
    kLoadRoom = 190, kSaveRoom = 191, kDeleteRoom = 194,
    kLoadParameters = 192, kSaveParameters = 193, kDeleteParameters = 195,
    kLoadResponse = 334,
    kCreateCopy = 306, kCrossfade = 4054,
    kGraph = 114,
  };
  // The preset buttons, in the order of their numbers 2 to 7.
  static constexpr int kPresetButtons[6] = {316, 317, 318, 325, 327, 328};
  // The typed bounds of an edit; false for an id that is none of them.
  static bool EditBounds(int id, int* low, int* high);

  explicit CDSP5_GL(rx::ProjektInfo* project);
  ~CDSP5_GL() override;

  bool createCopy = false;
  bool crossfade = false;
  // The response chosen on OK; null after Cancel or without a response.
  [[nodiscard]] rx::ProjektInfo* response() const { return response_; }
  // The responses this opening loaded (closed again unless chosen).
  [[nodiscard]] const std::vector<rx::ProjektInfo*>& opened() const { return opened_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  enum class Action { kNone, kPreview, kPlayResponse, kPlayOriginal };
  struct Entry {
    std::string text;
    std::string title;  // room presets: the file title; empty for the special entries
  };

  void FillLists();
  void FillPresetLists();
  void FillResponseList();
  void ShowList(int id, const std::vector<Entry>& entries, int selected);
  int Selected(int id) const;
  std::string SelectedText(int id) const;
  void AddResponse(rx::ProjektInfo* r);
  void SelectResponse(const std::string& name);
  bool IsCandidate(const rx::ProjektInfo* q) const;
  // The selected response, or null (message 208 said) for none.
  rx::ProjektInfo* ChosenResponse();
  void SelectImpulseResponse();
  void RedrawGraph();
  void ShowValues();
  void ShowButtons();
  void EditChanged(int id);
  void FaderMoved(int id, int position);
  void PresetClicked(int number);
  void CheckPreset();
  bool ValidateEdits();
  void Preview();
  void Play(Action action);
  // Presets.
  void LoadRoomTypePreset();
  void LoadRoomParameterPreset();
  void LoadPresetImpulseResponse(const std::string& file);
  rx::ProjektInfo* LoadResponseFile();
  void PresetFileCommand(int id);
  void DeletePreset(int id);
  void ChoseOutside(int listId, int deleteId, const std::string& path);
  void ChoseInFolder(int listId, int deleteId, const std::string& title);
  void RepaintIfChanged(const roomsim::RoomValues& before, const rx::ProjektInfo* response);

  rx::ProjektInfo* project_;
  rx::ProjektInfo* response_ = nullptr;
  rx::ProjektInfo* current_ = nullptr;  // the response selected now
  std::vector<rx::ProjektInfo*> opened_;
  std::vector<Entry> rooms_, parameters_;
  std::vector<std::string> responses_;
  HBITMAP graph_ = nullptr;
  Action last_ = Action::kNone;
  bool initialised_ = false;
  bool showing_ = false;
};

// Runs the dialog on `project`: the response chosen on OK (the create-copy
// choice then goes into the option words), null on Cancel or without a
// response. Responses the dialog loaded and that were not chosen are
// closed again.
rx::ProjektInfo* RunRoomSimDialog(rx::ProjektInfo* project);

// Program start: the destructive room simulation asks this dialog for its
// response; Remove takes the step out again.
void InstallRoomSimDialog();
void RemoveRoomSimDialog();
