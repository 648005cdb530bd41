#pragma once
// The small input dialogs of the marker and range commands: a field's name,
// a marker's name, a marker's number and name, one time position, and the
// marker list input that commits one marker (time and name) after another.
//
// User-interface thread only.
#include <cstdint>
#include <string>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "shell/services/smpte_edit.h"

namespace rx {

inline constexpr UINT kRangeNameDialog = 120;
inline constexpr UINT kCursorNameDialog = 119;
inline constexpr UINT kMarkerNumberNameDialog = 4838;
inline constexpr UINT kUniTimeInputDialog = 2124;
inline constexpr UINT kMarkerListInputDialog = 479;
inline constexpr int kRangeNameLimit = 29;
inline constexpr int kMarkerListNameLimit = 127;
// The marker name dialogs' controls: the name (or the numbered marker's
// name suffix), the record-position choice, the number and the button that
// moves the marker one second earlier.
inline constexpr int kMarkerNameField = 101;
inline constexpr int kMarkerNameRecordCheck = 125;
inline constexpr int kMarkerShiftButton = 4724;
inline constexpr int kMarkerNumberField = 305;
inline constexpr int kMarkerSuffixField = 252;
inline constexpr int kMarkerNumberRecordCheck = 4723;
inline constexpr int kMarkerNumberMinimum = 1;
inline constexpr int kMarkerNumberMaximum = 100000;
// The longest name the marker dialogs hand back (the stored default name's room).
inline constexpr size_t kMarkerDialogNameLength = 255;

// Registers the five templates (once).
void RegisterInputDialogTemplates();

// "Name for field...": the name, cut to 29 characters on OK.
class CRangeName : public CBeautyDialog {
 public:
  explicit CRangeName(CWnd* parent = nullptr);
  std::string name;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// Moves a marker one second earlier (not below 0), keeps the list in
// order and adds the second to `shiftTotal` (the name dialogs' shift).
void ShiftMarkerEarlier(ProjektInfo* project, MarkerListEntry* marker, int64_t* shiftTotal);

// "Name for marker...": the name and an optional check box (-1: none).
class CCursorName : public CBeautyDialog {
 public:
  CCursorName(int nameStringId, int titleStringId, CWnd* parent = nullptr);
  CCursorName(const char* text, int titleStringId, CWnd* parent = nullptr);
  std::string name;
  int titleId = 0;
  int check = -1;
  MarkerListEntry* marker = nullptr;
  ProjektInfo* project = nullptr;
  int64_t shiftTotal = 0;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
};

// A marker's number (1 .. 100,000) and name, with the optional check box.
class CMarkerNumberName : public CBeautyDialog {
 public:
  explicit CMarkerNumberName(int titleStringId, CWnd* parent = nullptr);
  int number = 1;
  std::string name;
  int titleId = 0;
  int check = -1;
  MarkerListEntry* marker = nullptr;
  ProjektInfo* project = nullptr;
  int64_t shiftTotal = 0;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
};

// One time position in the project's time unit (or `unit` when not -1).
class CUniTimeInput : public CBeautyDialog {
 public:
  CUniTimeInput(ProjektInfo* project, int64_t position, const char* label, int labelStringId, CWnd* parent = nullptr);
  int64_t position;
  int unit = -1;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  ProjektInfo* project_;
  std::string label_;
  int labelId_;
  CSmpteEdit time_;
};

// The marker list input: each commit moves the pending marker to the typed
// time with the typed (or automatic) name and sets the next one at the
// cursor; Cancel deletes only the pending marker.
class CMarkerListInput : public CBeautyDialog {
 public:
  CMarkerListInput(ProjektInfo* project, int64_t displayOffset, HWND notify, CWnd* parent = nullptr);

  // The committed entry's result: false when the position lay past a wave
  // project's end ("Number larger than project"; the marker stands at the
  // end and the field shows it).
  bool Commit();
  [[nodiscard]] MarkerListEntry* Pending() const { return pending_; }
  [[nodiscard]] long Number() const { return number_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void NextEntry();
  void UpdateAutomaticName();

  ProjektInfo* project_;
  int64_t offset_;
  HWND notify_;
  MarkerListEntry* pending_ = nullptr;
  int64_t lastCommitted_ = -1;
  long number_ = 0;
  bool filling_ = false;
  CSmpteEdit time_;
};
// The prefix the next marker list input proposes (program-wide, 63 characters).
std::string& MarkerListPrefix();
// Runs the marker list input for the project; the window `notify` (the
// track list) hears of every commit. TRUE on OK.
BOOL RunMarkerListInput(ProjektInfo* project, int64_t displayOffset, HWND notify);

}  // namespace rx
