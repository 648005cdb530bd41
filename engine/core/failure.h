#pragma once
// Failure reports and user messages of the engine.
//
// Internal failures (bad arguments, impossible states) go silently to the
// crash log through InternalFailure; the caller then returns 0 or null.
// Messages for the user go through ShowMessageId / ShowMessageText /
// ShowMessageOk and the two-, three- and four-button requesters. Any thread
// may ask for a message box: off the user-interface thread the request is
// queued and handed to the main window (message 1145), which shows the
// queued texts one by one. In quiet mode (RuntimeFlags 0x20000000) message
// boxes and two-button requesters are skipped; three- and four-button
// requesters are still asked.
#include <cstdint>
#include <string>

namespace rx {

// Message-box flags (buttons and icons) and the pressed-button ids.
namespace mb {
inline constexpr uint32_t kOk = 0x0;
inline constexpr uint32_t kOkCancel = 0x1;
inline constexpr uint32_t kAbortRetryIgnore = 0x2;
inline constexpr uint32_t kYesNoCancel = 0x3;
inline constexpr uint32_t kYesNo = 0x4;
inline constexpr uint32_t kRetryCancel = 0x5;
inline constexpr uint32_t kIconError = 0x10;
inline constexpr uint32_t kIconQuestion = 0x20;
inline constexpr uint32_t kIconWarning = 0x30;
inline constexpr uint32_t kIconInformation = 0x40;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
}  // namespace mb

// The message posted to the main window when a worker thread asks for a
// message box (wParam = message-box flags, lParam = 0).
inline constexpr uint32_t kMsgMessageBoxRequest = 1145;
// Requester flag: show "Don't show this message again".
inline constexpr uint32_t kReqShowAgainBox = 0x1;

// Appends "Internal Failure !" with the text, the source position (when
// `file` is not null) and, with `counters` != 0, the dead-lock counters to
// the crash log under a dated header. Returns what the crash-log append
// returns (0 when the log cannot be written). Shows nothing.
int InternalFailure(const char* text, const char* file, long line, int counters = 0);

#define RX_INTERNAL_FAILURE(text) ::rx::InternalFailure((text), __FILE__, __LINE__, 0)

// Message box with the string-table text of `id`. Returns the pressed
// button id, 1 when the request was handed to the main window, 0 in quiet
// mode or when no box could be shown.
int ShowMessageId(int id, uint32_t flags);
int ShowMessageText(const char* text, uint32_t flags);
// "The file\n<path>\ncannot be written!" with the system's reason for
// `error` when it is not 0 ("No space left on device"), in a box of `flags`.
int ShowCannotWriteFile(const std::string& path, int error, uint32_t flags);
// The same with a caption of its own (empty: the program's title), for a
// message about one thing the caption names (a file that cannot be
// opened). From a worker thread the box is handed over with the program's
// title.
int ShowMessageTitled(const std::string& text, const std::string& title, uint32_t flags);
// Message box with an OK button and a help-context id.
void ShowMessageOk(const char* text, uint32_t helpId);
// Hands a message box to the main window when the caller is a worker thread
// and a main window exists: 1 when queued and posted, 0 when the caller
// must show the box itself.
int PostMessageBoxRequest(const char* text, uint32_t flags);
// The main window's side of the hand-over: takes the oldest queued request.
// False when none is pending.
bool TakeMessageBoxRequest(std::string* text, uint32_t* flags);
// Number of queued requests (for the main window and tests).
int PendingMessageBoxRequests();

// Two-button requester; captions are string-table ids. `showAgain` (may be
// null) holds 1 to show the check box; afterwards it holds 1 when the box
// was shown and left unchecked, else 0. TRUE (1) when the first button
// ended the dialog.
int TwoReqText(const char* text, int captionId1, int captionId2, int* showAgain, uint32_t flags);
int TwoReqId(int textId, int captionId1, int captionId2, int* showAgain, uint32_t flags);
int TwoReqTexts(const char* text, const char* caption1, const char* caption2, int* showAgain,
                uint32_t flags);
// Three-button requester: 1, 2 or 5 for the first, second, third button.
int ThreeReqText(const char* text, int captionId1, int captionId2, int captionId3, uint32_t flags);
int ThreeReqId(int textId, int captionId1, int captionId2, int captionId3, uint32_t flags);
// The same with literal captions.
int ThreeReqTexts(const char* text, const char* caption1, const char* caption2, const char* caption3,
                  uint32_t flags);
// Four-button requester: 1, 5, 6 or 2 for the first to fourth button.
int FourReqText(const char* text, int captionId1, int captionId2, int captionId3, int captionId4,
                uint32_t flags);
// The same with literal captions.
int FourReqTexts(const char* text, const char* caption1, const char* caption2, const char* caption3,
                 const char* caption4, uint32_t flags);

}  // namespace rx
