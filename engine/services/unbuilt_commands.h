#pragma once
// The one refusal of a command whose operations this version does not have
// yet: the user is told what is missing and nothing changes. Every area that
// is still missing keeps its own entry (in its own folder) that calls this,
// so that building the area replaces the entry and its callers stay.
// User-interface thread.

namespace rx {

// Shows "<area> is not part of this version yet. Nothing was changed." and
// answers 0, the result of a command that did nothing.
[[nodiscard]] int RefuseUnbuiltCommand(const char* area, int commandId);
// The text that refusal shows, for tests and the status line.
const char* UnbuiltCommandText();

}  // namespace rx
