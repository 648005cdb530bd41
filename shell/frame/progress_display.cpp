/*
 * Paints the status line and turns the engine's progress calls into a bar on it. A call enters
 * through the sink, goes to one of the frame operations, is reduced to a fraction and a caption,
 * and ends in DrawProgress, which repaints at once. The frame operations share the single state of
 * MainProgressState: Start sets it up, the two Set functions use its last bar end to skip needless
 * paints, and End resets it. While that state is active, menu prompts are dropped.
 */
#include "shell/frame/progress_display.h"

#include <algorithm>

#include <iterator>
#include <utility>

#include "engine/playback/playback_queue.h"
#include "engine/recording/record_units.h"
#include "engine/services/strings.h"
#include "platform/ui/gdi/cdc_window.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/frame.h"
#include "platform/ui/win/winapi.h"
#include "shell/frame/caption_bar.h"
#include "shell/frame/status_line.h"
#include "shell/services/abort_window.h"

namespace rx {
namespace {

constexpr const char* kClassName = "RxSkinStatusLine";

// Id 0 means no caption; longer texts are cut to 511 characters.
std::string Caption(int textId) { return textId != 0 ? ResString(textId).substr(0, 511) : std::string(); }

}  // namespace

BEGIN_MESSAGE_MAP(CSkinStatusLine, CControlBar)
ON_WM_PAINT()
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

BOOL CSkinStatusLine::Create(CFrameWnd* frame) {
  if (frame == nullptr) return FALSE;
  // The window class must be registered before CreateEx can use it.
  EnsurePlainWindowClass(kClassName);
  m_dwStyle = CBRS_ALIGN_BOTTOM;
  RECT rc;
  ::GetClientRect(frame->m_hWnd, &rc);
  // The frame's message bar: the menu prompts arrive as its text.
  if (!CWnd::CreateEx(0, kClassName, "", WS_CHILD | WS_VISIBLE, 0, rc.bottom - kHeight, rc.right, kHeight,
                      frame->m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(AFX_IDW_STATUS_BAR))))
    return FALSE;
  AttachToFrame(frame);
  return TRUE;
}

// The large width lets a horizontal bar take the whole width of the frame; a vertical layout gets
// no room.
CSize CSkinStatusLine::CalcFixedLayout(BOOL, BOOL horz) { return horz ? CSize(32767, kHeight) : CSize(0, 0); }

RECT CSkinStatusLine::StatusBox() const {
  RECT rc{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
  // The box leaves room at the left for the frame's edge and ends short of
  // the sizing corner.
  return {rc.left + 4, rc.top, rc.right - 4, rc.bottom};
}

// Paints at once instead of waiting for the message loop, so the bar moves while an operation
// keeps the thread busy. Nothing is erased first because OnPaint fills the whole client area
// itself.
void CSkinStatusLine::Show() {
  if (!m_hWnd) return;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

void CSkinStatusLine::DrawStatusLine(const std::string& text) {
  // Without a line break find_first_of gives npos and the whole text stays; "Open\nOpens a file"
  // becomes "Open".
  text_ = text.substr(0, text.find_first_of("\r\n"));
  bar_ = false;
  fraction_ = 0;
  Show();
}

void CSkinStatusLine::DrawProgress(double fraction, const std::string& line, bool alternate) {
  text_ = line;
  fraction_ = std::clamp(fraction, 0.0, 1.0);
  bar_ = true;
  alternate_ = alternate;
  Show();
}

// The text is kept in text_ and does not reach the default handling of WM_SETTEXT. A null pointer
// clears the line.
LRESULT CSkinStatusLine::OnSetText(WPARAM, LPARAM lParam) {
  // A prompt never covers a running progress display.
  if (!MainProgressState().active) DrawStatusLine(lParam ? reinterpret_cast<const char*>(lParam) : "");
  return TRUE;
}

void CSkinStatusLine::OnPaint() {
  CPaintDC dc(this);
  RECT rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, kStatusLineBack);
  const RECT box = StatusBox();
  const int width = box.right - box.left;
  if (bar_) {
    // In a client area 804 wide the box runs from 4 to 800, so its width is 796 and a fraction of
    // 0.5 fills 398 pixels. DrawProgress has clamped the fraction, so the bar stays inside the
    // box.
    const int filled = static_cast<int>(fraction_ * width);
    dc.FillSolidRect(box.left, box.top + 1, filled, box.bottom - box.top - 2,
                     alternate_ ? kProgressBarAlternateColour : kProgressBarColour);
  }
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(bar_ ? kProgressTextColour : 0x000000);
  RECT textBox{box.left + 4, box.top, box.left + std::max(0, width - 5), box.bottom};
  dc.DrawText(text_.c_str(), static_cast<int>(text_.size()), &textBox, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

ProgressDisplayState& MainProgressState() {
  static ProgressDisplayState state;
  return state;
}

// The result tells the callers whether the bar has moved by a pixel; the painted width comes from
// the fraction instead. For a box from 4 to 800, position 500 of 1000 gives 4 - 3 + 793 * 500 /
// 1000 = 397, and position 1000 gives 794, which is cut to 793. The product is formed before the
// division, in 64 bits, so small steps are not rounded away.
int ProgressBarEnd(int left, int right, int64_t position, int64_t start, int64_t length) {
  if (length == 0) length = 1;
  const int64_t w = right - left - 3;
  const int64_t end = left - 3 + w * (position - start) / length;
  return static_cast<int>(std::min<int64_t>(end, right - 7));
}

void StartProgressDisplay(CSkinStatusLine* line, CWnd* frame, int textId, int32_t, int32_t, int status) {
  ProgressDisplayState& s = MainProgressState();
  // A start during a run ends the old run first, which also gives back its wait cursor.
  if (s.active) EndProgressDisplay(line, frame);
  // Forgets the last bar end so that the first position of the new run is drawn.
  s.lastBarEnd = -1;
  s.caption = Caption(textId);
  // With several passes the clock starts at the first one only, so the elapsed time covers them
  // all.
  if (s.passCount == 1 || s.currentPass == 1) s.startMs = ::GetTickCount();
  // A status other than 0 sets the caption and perhaps the clock but does not make the display
  // active, so prompts still show.
  if (status != 0) return;
  s.active = true;
  if (frame == nullptr) return;
  // The pre-load of the cache and a run under the abort window keep the
  // arrow: the window shows what happens.
  if (CAbortWindow::Current() == nullptr && textId != kPreloadCacheTextId && textId != kPreloadingTextId) {
    frame->BeginWaitCursor();
    // Remembered so that EndProgressDisplay ends the wait cursor only if it was begun here.
    s.waitCursor = true;
  }
}

void EndProgressDisplay(CSkinStatusLine* line, CWnd* frame) {
  ProgressDisplayState& s = MainProgressState();
  if (frame == nullptr) return;
  // Between passes the bar stays: with three passes the line is cleared after the third, not after
  // the second.
  if (line != nullptr && (s.passCount == 1 || s.currentPass >= s.passCount)) line->DrawStatusLine("");
  if (s.waitCursor) frame->EndWaitCursor();
  s.active = false;
  s.waitCursor = false;
}

namespace {

void DrawFraction(CSkinStatusLine* line, double fraction, int textId, bool alternate) {
  ProgressDisplayState& s = MainProgressState();
  // Unsigned subtraction survives the wrap of the tick count: 0x10 - 0xFFFFFFF0 gives 32 ms.
  const uint32_t elapsed = ::GetTickCount() - s.startMs;
  // From here on the fraction takes the pass count and the current pass into account; the abort
  // window and the line show the same value.
  fraction = ProgressFraction(fraction, s.passCount, s.currentPass);
  if (CAbortWindow* abort = CAbortWindow::Current()) abort->SetProgress(fraction);
  const std::string caption = textId != 0 ? Caption(textId) : s.caption;
  if (line != nullptr) line->DrawProgress(fraction, ProgressLine(caption, fraction, elapsed), alternate);
}

}  // namespace

void SetProgressByValue(CSkinStatusLine* line, int64_t position, const ProgressDisplayRecord* record, int textId,
                        uint32_t flags) {
  ProgressDisplayState& s = MainProgressState();
  const bool alternate = (flags & 0x1) != 0;
  // The alternate bar is for times without a run; it never draws over an active one.
  if (alternate && s.active) return;
  if (line == nullptr || line->m_hWnd == nullptr) return;
  if (record == nullptr) record = &DefaultProgressRecord();
  const RECT box = line->StatusBox();
  int64_t length = record->end - record->start;
  if (length == 0) length = 1;
  const int end = ProgressBarEnd(box.left, box.right, position, record->start, length);
  // Calls that end on the same pixel stop here, before the text is built or the abort window is
  // told. With 793 pixels and a length of 1000000, about 1261 units pass for each repaint.
  if (end == s.lastBarEnd) return;
  s.lastBarEnd = end;
  DrawFraction(line, static_cast<double>(position - record->start) / static_cast<double>(length), textId, alternate);
}

void SetProgressByRange(CSkinStatusLine* line, const ProgressDisplayRecord& record, int64_t forward, int64_t backward) {
  ProgressDisplayState& s = MainProgressState();
  if (!s.active || record.shown == 0 || line == nullptr || line->m_hWnd == nullptr) return;
  const RECT box = line->StatusBox();
  const int64_t w = std::max<int64_t>(1, box.right - box.left - 3);
  int end;
  double fraction;
  // A range from 1000 to 2000 runs forward, and 1250 gives 0.25. A range from 2000 to 1000 runs
  // back, and 1750 gives 0.25 too; there the end value falls as the run goes on, which is enough
  // because it is only compared with the last one. Equal ends take the second branch, where the
  // span is at least 1.
  if (record.end > record.start) {
    const int64_t span = record.end - record.start;
    end = static_cast<int>(box.left - 3 + (forward - record.start) * w / span);
    fraction = static_cast<double>(forward - record.start) / static_cast<double>(span);
  } else {
    const int64_t span = std::max<int64_t>(1, record.start - record.end);
    end = static_cast<int>(box.left - 3 - (record.start - backward) * w / span);
    fraction = static_cast<double>(record.start - backward) / static_cast<double>(span);
  }
  if (end == s.lastBarEnd) return;
  s.lastBarEnd = end;
  DrawFraction(line, fraction, 0, false);
}

namespace {

class MainFrameProgressSink final : public ProgressDisplaySink {
 public:
  // The sink borrows both pointers and frees neither, so they must outlive its use.
  MainFrameProgressSink(CSkinStatusLine* line, CWnd* frame) : line_(line), frame_(frame) {}

  void Start(const ProgressDisplayRecord& record) override {
    escape_ = false;  // a press before the run does not stop it
    StartProgressDisplay(line_, frame_, record.textId, record.word1, record.word2, 0);
  }
  void Move(int64_t value, const ProgressDisplayRecord& record, int textId, uint32_t flags) override {
    SetProgressByValue(line_, value, &record, textId, flags);
  }
  void End(const ProgressDisplayRecord&) override { EndProgressDisplay(line_, frame_); }
  bool Pump() override {
    // The refills of playback and recording and the abort window go on;
    // paints show the bar.
    static constexpr UINT kLetThrough[] = {kMsgBufferDone, kMsgRecordedBuffer};
    CAbortWindow* abort = CAbortWindow::Current();
    const int key = ui::win::PumpForOperation(abort != nullptr ? abort->GetSafeHwnd() : nullptr, kLetThrough,
                                              static_cast<int>(std::size(kLetThrough)));
    // Esc is only noted here; the run learns of it through TakeEscapePress.
    if (key == VK_ESCAPE) escape_ = true;
    return key != 0;
  }
  bool HasAbortWindow() const override { return CAbortWindow::Current() != nullptr; }
  // Reading the press also clears it, so one press is reported once.
  bool TakeEscapePress() override { return std::exchange(escape_, false); }

 private:
  CSkinStatusLine* line_;
  CWnd* frame_;
  bool escape_ = false;
};

}  // namespace

std::unique_ptr<ProgressDisplaySink> MakeMainFrameProgressSink(CSkinStatusLine* line, CWnd* frame) {
  return std::make_unique<MainFrameProgressSink>(line, frame);
}

}  // namespace rx
