#pragma once
// The two small dialogs that name a marker while it is being set: one asks
// for a name, the other for a number and a name suffix. Both may offer the
// choice to put the marker at the recording position (shown only while
// recording) and a button that moves the marker one second earlier, adding
// that second to the shift total the caller subtracts. User-interface thread.
#include <cstdint>
#include <string>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/edit.h"

namespace rx {

inline constexpr UINT kCursorNameDialog = 119;
inline constexpr UINT kMarkerNumberNameDialog = 4838;
inline constexpr int kMarkerNameField = 101;
inline constexpr int kMarkerNameRecordCheck = 125;
inline constexpr int kMarkerShiftButton = 4724;
inline constexpr int kMarkerNumberField = 305;
inline constexpr int kMarkerSuffixField = 252;
inline constexpr int kMarkerNumberRecordCheck = 4723;
inline constexpr int kMarkerNumberMinimum = 1;
inline constexpr int kMarkerNumberMaximum = 100000;
// The longest name the dialogs hand back (the stored default name's room).
inline constexpr size_t kMarkerDialogNameLength = 255;

class CCursorName : public CBeautyDialog {
 public:
  // check: the record-position choice (0 or 1), -1 without it; titleId 0
  // keeps the template's title. The marker (may be null) is the one the
  // shift button moves.
  CCursorName(const char* name, UINT titleId, int check, MarkerListEntry* marker, ProjektInfo* project,
              CWnd* parent = nullptr);
  // The first name from the string table.
  CCursorName(UINT nameId, UINT titleId, int check, MarkerListEntry* marker, ProjektInfo* project,
              CWnd* parent = nullptr);

  std::string m_Name;
  int m_Check;
  int64_t m_ShiftTotal = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnShift();
  void OnCheck();
  DECLARE_MESSAGE_MAP()

 private:
  UINT titleId_;
  MarkerListEntry* marker_;
  ProjektInfo* project_;
};

class CMarkerNumberName : public CBeautyDialog {
 public:
  CMarkerNumberName(int number, const char* name, UINT titleId, int check, MarkerListEntry* marker,
                    ProjektInfo* project, CWnd* parent = nullptr);

  int m_Number;
  std::string m_Name;
  int m_Check;
  int64_t m_ShiftTotal = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnShift();
  void OnCheck();
  DECLARE_MESSAGE_MAP()

 private:
  UINT titleId_;
  MarkerListEntry* marker_;
  ProjektInfo* project_;
  CQV_Edit number_;
};

// The shift button's step: the marker one second earlier (not below 0),
// back in position order, the view centred on it; the second of samples
// (the project's rate) added to `shiftTotal`.
void ShiftMarkerOneSecondEarlier(ProjektInfo* project, MarkerListEntry* marker, int64_t& shiftTotal);

}  // namespace rx
