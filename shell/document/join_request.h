#pragma once
// Joining two projects by activating the second: the first project's
// command arms the request and asks for the other window; the next project
// window the user activates completes it (an append copies the first
// project onto the end of the activated one, a join makes the two mono
// projects one). One request at a time; User-interface thread.
namespace rx {

struct ProjektInfo;

enum class JoinRequestKind { kNone, kJoinToStereo, kAppend };

// Arms the request for `first` and shows text 319 in the status line.
void ArmJoinRequest(ProjektInfo* first, JoinRequestKind kind);
[[nodiscard]] JoinRequestKind PendingJoinRequest();
// Forgets the request (the user changed his mind).
void CancelJoinRequest();
// Forgets a request armed by `project`: its window closes, and the window
// activated next must not receive it.
void ForgetJoinRequestOf(const ProjektInfo* project);
// The activated project completes an armed request when it is not the
// first one: 1 when the projects were joined or appended, 0 when nothing
// was armed, the same window came back, the first project has gone, or the
// operation refused (the request is spent either way, except for the first
// window coming back).
int CompleteJoinRequest(ProjektInfo* activated);

}  // namespace rx
