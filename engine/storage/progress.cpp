#include "engine/storage/progress.h"

#include <chrono>
#include <string>
#include <thread>

#include "engine/core/failure.h"
#include "platform/base/userbridge.h"

namespace rx {

// Defined with the cursors: true when the cursor's sample is one mono channel
// of a wave project with two samples (the L&R warning texts apply).
bool CursorIsLrChannel(const VPointer* cursor);

// 1 until a user stops an operation: the block loops of the effects also
// poll it, and a flag that started at 0 would leave every effect run before
// the first long operation stopped before it began. Each operation sets it
// to 1 before it runs.
std::atomic<int32_t> ProcessRunFlag{1};
std::atomic<int32_t> AbortAllowed{0};
std::atomic<int32_t> AbortQuestionOpen{0};
std::atomic<int32_t> PauseWarningKind{0};
std::atomic<int32_t> NoPauseWarning{0};
std::atomic<int32_t> IncompleteWarning{0};
std::atomic<int32_t> IncompleteAnswer{0};
std::atomic<int32_t> ProgressPlaybackRunning{0};

namespace {

constexpr int kCaptionContinue = 21247;
constexpr int kCaptionCancel = 21248;
constexpr const char* kTextAbortQuestion = "Abort the process ?";
constexpr const char* kNoWarningMarker = "NoCancelErrorString";

const char* WarningText(int id) {
  switch (id) {
    case 305: return "Warning: After a pause, your Wave project will be changed and may become unusable. Do you really want to pause the process?";
    case 306: return "Warning: After a pause, your L&R Wave project will be changed. The two stereo channels may be edited differently. The L&R-Wave project may become unusable. Do you really want to pause the process?";
    case 307: return "Warning: After a pause, your Wave project will be changed. The time position of the Samples will change. The Wave project will become unusable. Do you really want to pause the process?";
    case 308: return "Warning: After a pause, your L&R Wave project will be changed. The time position of the Samples will change, the Stereo channels will be shifted. The L&R-Wave project will become unusable. Do you really want to pause the process?";
    case 309: return "Warning: After a pause, your Wave project will contain two rates of exploration. The Wave project will become unusable. Do you really want to pause the process?";
    case 318: return "Warning: After a pause, your L&R project will contain two rates of exploration, the Stereo channels will have different rates of exploration and will be time shifted. The L&R-Wave project will become unusable. Do you really want to pause?";
    case 339: return "Warning After pause, your Wave project will contain two Bit resolutions. The Wave project may become unusable. Do you still want to pause the process?";
    case 343: return "Warning After pause, your L/R project will contain two Bit resolutions, the Stereo channels will have different Bit resolutions. The L/R-Wave-project may become unusable. Do you still want to pause ?";
    case 344: return "Warning After pause, your Wave project will contain two Float-Data formats. The Wave-project may become unusable. Do you still want to pause the process?";
    case 345: return "Warning After pause, your L/R project will contain two different Float-Data formats, the Stereo channels will have partly different Float-Data formats.. The L/R-Wave project may become unusable. Do you still want to pause ?";
    case 346: return "Warning After pause, your Wave project may be incomplete. Do you really want to pause?";
    default: return kNoWarningMarker;
  }
}

class SilentSink final : public ProgressDisplaySink {
 public:
  void Start(const ProgressDisplayRecord&) override {}
  void Move(int64_t, const ProgressDisplayRecord&, int, uint32_t) override {}
  void End(const ProgressDisplayRecord&) override {}
};

SilentSink g_silentSink;
std::atomic<ProgressDisplaySink*> g_sink{&g_silentSink};
ProgressDisplayRecord g_defaultRecord;
int64_t g_lastPumpMs = -1000;

bool OnUiThread() { return platform::GetUserBridge().IsUiThread(); }

// Asks the two-button question; true for "Continue".
bool AskContinue(const char* text) {
  return TwoReqText(text, kCaptionContinue, kCaptionCancel, nullptr, 0) != 0;
}

}  // namespace

int64_t ProgressClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool IsOwnProcessForeground() {
  // Without a way to ask the window system from here the program counts as
  // the foreground process; the key state comes from the program's own
  // windows, so a key pressed elsewhere never reaches it anyway.
  return true;
}

void WaitForEscapeRelease() { platform::GetUserBridge().WaitKeyReleased(kVkEscape, 5000); }

namespace {
// Esc held, or pressed since the display's pump last looked.
bool EscapeDown() {
  if (platform::GetUserBridge().IsKeyDown(kVkEscape)) return true;
  return OnUiThread() && g_sink.load()->TakeEscapePress();
}
}  // namespace

bool CheckEscapeKey() {
  if (!IsOwnProcessForeground()) return false;
  if (!EscapeDown()) return false;
  WaitForEscapeRelease();
  return true;
}

bool IsAltKeyDown() { return platform::GetUserBridge().IsKeyDown(kVkMenu); }

void ResetEscapeState() {
  // The held state is read live; a press the display's pump took earlier
  // must not stop the run that starts now.
  if (OnUiThread()) (void)g_sink.load()->TakeEscapePress();
}

namespace {

void AskAbortQuestion(bool lr) {
  std::string warning = kNoWarningMarker;
  if (NoPauseWarning.load() == 0) warning = WarningText(lr ? 306 : 305);
  switch (PauseWarningKind.load()) {
    case 1: warning = WarningText(lr ? 308 : 307); break;
    case 2: warning = WarningText(lr ? 318 : 309); break;
    case 3: warning = WarningText(lr ? 343 : 339); break;
    case 4: warning = WarningText(lr ? 345 : 344); break;
    default: break;
  }
  if (NoPauseWarning.load() == 1) warning = kNoWarningMarker;
  if (IncompleteWarning.load() == 1) warning = WarningText(346);

  AbortQuestionOpen = 1;
  WaitForEscapeRelease();
  if (AskContinue(kTextAbortQuestion)) {
    AbortQuestionOpen = 0;
    return;
  }
  WaitForEscapeRelease();
  const bool goOn =
      warning == kNoWarningMarker ? AskContinue(kTextAbortQuestion) : AskContinue(warning.c_str());
  if (IncompleteWarning.load() == 1) {
    IncompleteAnswer = goOn ? 1 : 0;
  } else {
    ProcessRunFlag = goOn ? 1 : 0;
  }
  AbortQuestionOpen = 0;
}

}  // namespace

void CheckUserAbort(const VPointer* cursor) {
  if (AbortQuestionOpen.load() != 0 || ProgressPlaybackRunning.load() == 1) return;
  if (!IsOwnProcessForeground() || AbortAllowed.load() == 0) return;
  if (!EscapeDown()) return;
  AskAbortQuestion(cursor != nullptr && CursorIsLrChannel(cursor));
}

void CheckUserAbortSimple() {
  if (AbortQuestionOpen.load() != 0 || ProgressPlaybackRunning.load() == 1) return;
  if (!IsOwnProcessForeground()) return;
  AbortQuestionOpen = 1;
  if (AbortAllowed.load() == 0 || !EscapeDown()) {
    AbortQuestionOpen = 0;
    return;
  }
  WaitForEscapeRelease();
  if (!AskContinue(kTextAbortQuestion)) {
    WaitForEscapeRelease();
    ProcessRunFlag = AskContinue(kTextAbortQuestion) ? 1 : 0;
  }
  AbortQuestionOpen = 0;
}

ProgressDisplaySink* SetProgressDisplaySink(ProgressDisplaySink* sink) {
  ProgressDisplaySink* old = g_sink.exchange(sink != nullptr ? sink : &g_silentSink);
  return old == &g_silentSink ? nullptr : old;
}

void PumpProgressMessages() {
  if (!OnUiThread()) return;
  ProgressDisplaySink* sink = g_sink.load();
  if (!sink->HasAbortWindow()) {
    const int64_t now = ProgressClockMs();
    if (now - g_lastPumpMs < 200) return;
    g_lastPumpMs = now;
  }
  sink->Pump();
}

ProgressDisplayRecord& DefaultProgressRecord() { return g_defaultRecord; }

void StartProgressEx(ProgressDisplayRecord* record, int64_t start, int64_t end, int textId,
                     int32_t word1, int32_t word2, uint32_t flags) {
  if (!OnUiThread()) return;
  if (record == nullptr) record = &g_defaultRecord;
  record->start = start;
  record->end = end;
  record->shown = 1;
  record->textId = textId;
  record->word1 = word1;
  record->word2 = word2;
  record->flags = flags;
  g_sink.load()->Start(*record);
}

void StartProgress(int64_t start, int64_t end, int textId, int32_t word1, int32_t word2,
                   uint32_t flags) {
  StartProgressEx(&g_defaultRecord, start, end, textId, word1, word2, flags);
}

void SetProgress(int64_t position, bool pump) {
  if (!OnUiThread()) return;
  if (pump) PumpProgressMessages();
  g_sink.load()->Move(position, g_defaultRecord, g_defaultRecord.textId, g_defaultRecord.flags);
}

void EndProgress() {
  if (!OnUiThread()) return;
  if (g_defaultRecord.shown) g_sink.load()->End(g_defaultRecord);
  g_defaultRecord.shown = 0;
}

void EndProgressWrap() { EndProgress(); }

void ProgressStepForCursor(VPointer* /*cursor*/, int64_t blockFirstSample) {
  if (!OnUiThread()) return;
  PumpProgressMessages();
  if (g_defaultRecord.shown) SetProgress(blockFirstSample, false);
}

// ---- ProgressReporter --------------------------------------------------------

ProgressReporter::ProgressReporter() : shared_(std::make_shared<ProgressShared>()) {}

ProgressReporter::~ProgressReporter() {
  if (started_) End();
}

void ProgressReporter::Clear() {
  shared_->start = 0;
  shared_->end = 0;
  shared_->position = 0;
  shared_->offset = 0;
  shared_->flags = 0;
  shared_->textId = 0;
  shared_->scaled = 0;
  lastUpdateMs_ = 0;
  started_ = false;
}

void ProgressReporter::Post(uintptr_t what) {
  // The message holds its own reference to the shared state; the handler
  // drops it. When nothing could be posted, nothing refers to it.
  auto* hold = new std::shared_ptr<ProgressShared>(shared_);
  shared_->pending.fetch_add(1);
  if (!platform::GetUserBridge().PostToMainWindow(kMsgProgressReporter, what,
                                                  reinterpret_cast<intptr_t>(hold))) {
    shared_->pending.fetch_sub(1);
    delete hold;
  }
}

void ProgressReporter::Start(int64_t start, int64_t end, int textId, uint32_t flags) {
  shared_->start = start;
  shared_->end = end;
  shared_->textId = textId;
  shared_->flags = flags;
  shared_->position = 0;
  if ((flags & 0x4) == 0) shared_->offset = 0;
  lastUpdateMs_ = 0;
  shared_->scaled = end >= (int64_t{1} << 31) ? 1 : 0;
  if (OnUiThread()) {
    const int64_t div = shared_->scaled ? 65536 : 1;
    StartProgressEx(&shared_->record, start / div, end / div, textId, 0, 0, flags & 0x1);
  } else {
    Post(1);
  }
  started_ = true;
}

void ProgressReporter::Update(int64_t position) {
  if (!started_) return;
  const int64_t now = ProgressClockMs();
  if (lastUpdateMs_ != 0 && now - lastUpdateMs_ <= 200) return;
  shared_->position = position;
  if (OnUiThread()) {
    int64_t value = position + shared_->offset;
    if (shared_->scaled) value /= 65536;
    if (shared_->flags & 0x2) PumpProgressMessages();
    g_sink.load()->Move(value, shared_->record, shared_->textId, shared_->flags & 0x1);
  } else {
    Post(3);
  }
  lastUpdateMs_ = now;
}

void ProgressReporter::End() {
  if (!started_) return;
  if (OnUiThread()) {
    if (shared_->record.shown) g_sink.load()->End(shared_->record);
    shared_->record.shown = 0;
  } else {
    Post(2);
  }
  started_ = false;
}

void ProgressReporter::EndAndWait() {
  End();
  for (int i = 0; i < 4 && shared_->pending.load() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

void HandleProgressReporterMessage(uintptr_t wParam, intptr_t lParam) {
  auto* hold = reinterpret_cast<std::shared_ptr<ProgressShared>*>(lParam);
  if (hold == nullptr) return;
  ProgressShared& s = **hold;
  const int64_t div = s.scaled.load() ? 65536 : 1;
  ProgressDisplaySink* sink = g_sink.load();
  switch (wParam) {
    case 1:
      s.record.start = s.start.load() / div;
      s.record.end = s.end.load() / div;
      s.record.textId = s.textId.load();
      s.record.flags = s.flags.load() & 0x1;
      s.record.shown = 1;
      sink->Start(s.record);
      break;
    case 2:
      if (s.record.shown) sink->End(s.record);
      s.record.shown = 0;
      break;
    case 3:
      sink->Move((s.position.load() + s.offset.load()) / div, s.record, s.textId.load(),
                 s.flags.load() & 0x1);
      break;
    default:
      break;
  }
  s.pending.fetch_sub(1);
  delete hold;
}

}  // namespace rx
