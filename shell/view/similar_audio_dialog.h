#pragma once
// "Find similar audio pattern": the passages of a wave project whose colour
// waveform is close to that of the clip on the clipboard become "Match"
// markers while the user moves the sensitivity; OK turns every match into
// a numbered range entry, Cancel takes the markers away again.
// User-interface thread only.
#include <cstdint>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr int kCmdSimilarAudioSearch = 33634;
inline constexpr UINT kSimilarAudioDialog = 436;
inline constexpr int kSimilarSensitivityBar = 596;
inline constexpr int kSimilarPercentText = 586;
inline constexpr int kSimilarResultText = 599;
inline constexpr int kSimilarityMaximum = 3200;
inline constexpr int kSimilarityDefault = 640;
// The state bit of a marker the search made (found again and removed by
// the next search or by Cancel).
inline constexpr uint32_t kMarkerStateMatch = 0x200;
// Range entries made from matches are numbered from here.
inline constexpr int kFirstMatchRangeNumber = 20;

// Projects longer than this many frames show the search's progress and
// search again only once the user lets go of the bar.
inline constexpr int64_t kLongSearchFrames = 26460000;
[[nodiscard]] int64_t LongSearchFrames();
// A test's small stand-in for that length (0 puts the real one back).
void SetLongSearchFrames(int64_t frames);

// The threshold of the mean squared colour distance (0..3200); it keeps
// its value between runs.
[[nodiscard]] int SimilarityThreshold();
void SetSimilarityThreshold(int threshold);

class CSimilarAudioPattern : public CBeautyDialog {
 public:
  // searched: the project the markers go into; pattern: the clip.
  CSimilarAudioPattern(ProjektInfo* searched, ProjektInfo* origin, ProjektInfo* pattern, CWnd* parent = nullptr);

  // The search at the current threshold; the number of matches.
  int RunSearch();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnVScroll(UINT code, UINT position, CWnd* bar);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowThreshold();
  ProjektInfo* searched_;
  ProjektInfo* origin_;
  ProjektInfo* pattern_;
};

// Document command 33634 on the project (a wave project). Nothing happens
// without a clip or a range to make one from; the clip made for the search
// is closed again.
void SimilarAudioSearchCommand(ProjektInfo* project);

}  // namespace rx
