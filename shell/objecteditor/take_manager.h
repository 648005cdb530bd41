#pragma once
// Takes and original recording positions. A take is a range of a wave
// project flagged with its original time (where it was recorded); the
// take manager lists the takes that fit the selected object of an
// arrangement and swaps the object's audio for another take in place,
// keeping its position and length, optionally in the other selected
// objects recorded in the same pass. Objects carry their original time
// too: the commands move them there and set it.
//
// User-interface thread only.
#include <cstdint>
#include <vector>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kTakeManagerDialog = 2107;
inline constexpr unsigned kCmdTakeManager = 33394;
inline constexpr unsigned kCmdToOriginalPosition = 33395;
inline constexpr unsigned kCmdSetOriginalPosition = 33397;

// The filter and sort word ("ObjectReplaceFlags").
inline constexpr uint32_t kTakeSortName = 0x1;
inline constexpr uint32_t kTakeSortPosition = 0x2;
inline constexpr uint32_t kTakeSortLength = 0x4;
inline constexpr uint32_t kTakeSortFile = 0x8;
inline constexpr uint32_t kTakeSortRecorded = 0x10;
inline constexpr uint32_t kTakeSortBits = 0x1F;
inline constexpr uint32_t kTakeOnlySameFiles = 0x100;
inline constexpr uint32_t kTakeOnlySameTracks = 0x200;
inline constexpr uint32_t kTakeOnlySameTime = 0x400;

// The first take of a wave project whose span holds `position` (start
// inclusive, end exclusive), null when none.
[[nodiscard]] MarkerListEntry* FindTakeAt(ProjektInfo* project, int64_t position);
[[nodiscard]] bool IsTakeOf(const ProjektInfo* project, const MarkerListEntry* take);
// An original time counted at `rate` as a position of `project`.
[[nodiscard]] int64_t OriginalTimeToPosition(const ProjektInfo* project, int64_t time, int32_t rate);
// The object's original time as a position of the project: its own when
// set, else the original time of its start in its source wave project;
// -1 when it has none.
[[nodiscard]] int64_t GetObjectOriginalTime(ProjektInfo* project, const PlayListEntry* object);

// One row of the take list.
struct TakeRow {
  MarkerListEntry* take = nullptr;
  ProjektInfo* owner = nullptr;  // the wave project that holds it
  int image = 0;                 // 0 another take, 1 the object's own, 2 the one it plays now
};
// Where a new take goes among `rows` under the sort column of `flags`:
// after the last row that sorts before it, the top when none does; the
// end without a sort column.
[[nodiscard]] int GetTakeInsertIndex(const std::vector<TakeRow>& rows, const TakeRow& row, uint32_t flags);
// The takes of the open wave projects that pass the filters of `flags`
// for `object` of `project`, in list order. `offset` is the object's
// offset inside its own take.
[[nodiscard]] std::vector<TakeRow> ListTakes(ProjektInfo* project, const PlayListEntry* object, int64_t offset,
                                             uint32_t flags);

// The object plays `take` of `takeProject` from `offset` on, keeping its
// position and length; with `ask` a take shorter than the object asks
// first. false when the user declined or nothing could be replaced.
bool ReplaceTake(ProjektInfo* project, PlayListEntry* object, ProjektInfo* takeProject, MarkerListEntry* take,
                 int64_t offset, bool ask);

// A new arrangement "Statistic" that lays the listed takes out at their
// original times, each with its name, record track, creation time and
// original time: one track per take, or with `shortForm` a new track only
// where a take overlaps the one listed before it. The number of rows;
// nothing is made for no rows or 999 and more.
int CreateTakeStatistics(ProjektInfo* arrangement, const std::vector<TakeRow>& rows, bool shortForm);

// The object moved to its original time (the part before 0 cut); false
// when it has none or is there already.
bool MoveObjectToOriginalTime(ProjektInfo* project, SampleInfo* track, PlayListEntry* object);
// Command 33395 over the selected objects; 1 when any moved (one undo step).
int MoveSelectedObjectsToOriginalTime(ProjektInfo* project);
// Command 33397: a time asked for each selected object (starting at its
// start) becomes its original time; 1 when any got one (one undo step).
int SetObjectsOriginalTime(ProjektInfo* project);

class CObjectReplace : public CBeautyDialog {
 public:
  CObjectReplace(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, uint32_t flags,
                 bool severalSelected, CWnd* parent = nullptr);

  uint32_t flags;
  [[nodiscard]] bool Replaced() const { return replaced_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void FillTakeList();
  void ChooseRow(int row);
  void Replace();
  void ReplaceMatchingTakes(PlayListEntry* other, SampleInfo* track);
  void StoreColumnWidths();

  ProjektInfo* project_;
  SampleInfo* track_;
  PlayListEntry* object_;
  bool several_;
  int64_t offset_ = 0;
  std::vector<TakeRow> rows_;
  TakeRow chosen_;
  bool replaced_ = false;
};

// Command 33394: the take manager over the first selected object. 1 when
// a take was replaced (one undo step), 0 otherwise; Cancel leaves every
// object as it was.
int ShowTakeManager(ProjektInfo* project);

}  // namespace rx
