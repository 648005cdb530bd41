#pragma once
// The main window's status line and the progress display drawn into it.
// The status line is a strip at the bottom of the main frame: the prompt of
// the menu item under the mouse, and during long operations a bar with the
// operation's caption, the percentage done and the estimated remaining
// time. The engine's progress calls reach it through the display sink that
// the main frame installs (workers through message 1148). The pump of a
// long operation lets paints, the playback messages and the abort window
// through and takes Esc. User-interface thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/storage/progress.h"
#include "platform/ui/win/controlbar.h"

namespace rx {

// Light blue, light green and the text's dark grey (0x00BBGGRR).
inline constexpr unsigned kProgressBarColour = 0xFAD7AC;
inline constexpr unsigned kProgressBarAlternateColour = 0xB4FFB4;
inline constexpr unsigned kProgressTextColour = 0x464646;
inline constexpr unsigned kStatusLineBack = 0xD8D0C8;
inline constexpr int kPreloadCacheTextId = 1016;
inline constexpr int kPreloadingTextId = 21373;

class CSkinStatusLine : public CControlBar {
 public:
  static constexpr int kHeight = 20;
  BOOL Create(CFrameWnd* frame);
  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  // The status box in the bar's client coordinates.
  [[nodiscard]] RECT StatusBox() const;
  // A text at once, cut at its first line break (a prompt's tooltip part
  // stays hidden); clears the bar.
  void DrawStatusLine(const std::string& text);
  // The bar filled to `fraction` of the box with `line` over it.
  void DrawProgress(double fraction, const std::string& line, bool alternate);

  // What the line shows now.
  [[nodiscard]] const std::string& ShownText() const { return text_; }
  [[nodiscard]] double ShownFraction() const { return fraction_; }
  [[nodiscard]] bool ShowsBar() const { return bar_; }

 protected:
  void OnPaint();
  LRESULT OnSetText(WPARAM, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void Show();
  std::string text_;
  double fraction_ = 0;
  bool bar_ = false;
  bool alternate_ = false;
};

// The program-wide state of the progress display.
struct ProgressDisplayState {
  bool active = false;
  bool waitCursor = false;
  int lastBarEnd = -1;
  uint32_t startMs = 0;
  int passCount = 1;
  int currentPass = 1;
  std::string caption;  // pane 0: the caption of the bar
};
ProgressDisplayState& MainProgressState();

// The x where the bar of `position` ends in the box from `left` to
// `right`: left - 3 + (right - left - 3) * (position - start) / length
// (integer division; a length of 0 counts as 1), at most right - 7.
[[nodiscard]] int ProgressBarEnd(int left, int right, int64_t position, int64_t start, int64_t length);

// The frame operations; `line` is the frame's status line (null: no frame).
void StartProgressDisplay(CSkinStatusLine* line, CWnd* frame, int textId, int32_t word1, int32_t word2, int status);
void EndProgressDisplay(CSkinStatusLine* line, CWnd* frame);
// A position inside the range of `record` (null: the program's default
// record); `textId` 0 keeps the caption of the start.
void SetProgressByValue(CSkinStatusLine* line, int64_t position, const ProgressDisplayRecord* record, int textId,
                        uint32_t flags);
// A cursor run's position inside the range started by StartProgressEx:
// `forward` for a range that runs forward, `backward` for one that runs back.
void SetProgressByRange(CSkinStatusLine* line, const ProgressDisplayRecord& record, int64_t forward, int64_t backward);

// The engine's display sink for the main frame's status line; installed
// while the frame lives.
std::unique_ptr<ProgressDisplaySink> MakeMainFrameProgressSink(CSkinStatusLine* line, CWnd* frame);

}  // namespace rx
