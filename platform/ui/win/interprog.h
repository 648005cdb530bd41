#pragma once
// Messages between the user's programs: HWND_BROADCAST and windows of other
// programs reach them over local sockets in $XDG_RUNTIME_DIR/restorix (one
// socket per running program, "<program>-<process id>.sock"). The folder must be the user's own and closed
// to others (0700), or nothing is sent or received; every connection's
// peer must run as the same user; frames are bounded (a larger one is
// dropped with its connection).
//
// Registered messages travel by name, so the receiver gets its own number.
// A window handle named as a message's argument (SetWindowArguments)
// arrives as a handle of the layer that stands for the sender's window:
// messages sent or posted to it go back to that program, and IsWindow turns
// false once that program is gone. Texts travel with SendTextMessage (the
// receiver's lParam points to the text while it handles the message), where
// other systems pass global atoms. A program that waits for another's
// answer answers the sends that reach it meanwhile, so two programs that
// send to each other at once are both answered. A send to a program that
// does not answer gives up after the layer's send timeout.
//
// UI thread only. No Qt in this header.
#include <string>

#include "platform/ui/win/winapi.h"

namespace rx::ui::win {

// Opens this program's socket; false when the folder is unsafe (another
// owner, open to others, not a folder) or the socket cannot be made.
bool StartInterProgram(const char* programName);
void StopInterProgram();
bool InterProgramRunning();
// The socket folder ("$XDG_RUNTIME_DIR/restorix", else a folder of the
// user's own in the temporary folder), with "-" and the display's name
// behind it when one is set, so that only programs of one display meet.
std::string InterProgramFolder();

// Declares which arguments of a registered message are windows.
void SetWindowArguments(const char* registeredName, bool wParamIsWindow, bool lParamIsWindow);

// SendMessage with a text argument: lParam points to the UTF-8 text.
LRESULT SendTextMessage(HWND hwnd, UINT msg, WPARAM wParam, const char* text);
// The text of a message being handled that came with SendTextMessage (from
// this program or another); null when lParam is no such text (a number,
// or a sender that passed none), so a handler never reads a number as text.
const char* TextArgument(LPARAM lParam);
// Sends to the top-level windows of one other running program of that name
// (the first that answers); false when none did. `result` gets the first
// non-zero answer of its windows.
bool SendTextToProgram(const char* programName, UINT msg, WPARAM wParam, const char* text, LRESULT* result);
// The same to every top-level window of this and the other programs.
void BroadcastTextMessage(UINT msg, WPARAM wParam, const char* text);

// Largest frame accepted from another program.
inline constexpr size_t kMaxInterProgramFrame = 64 * 1024;  // as ipcframe.h

}  // namespace rx::ui::win
