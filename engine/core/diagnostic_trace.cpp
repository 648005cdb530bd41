/*
 * Remembers one text pointer per thread; a new report replaces it, and the characters are not
 * copied.
 */
#include "engine/core/diagnostic_trace.h"

namespace rx {

namespace {
thread_local const char* lastTrace = nullptr;
}  // namespace

void EmptyHandler0(int32_t, int32_t, int32_t, const char* text) { lastTrace = text; }

const char* LastDiagnosticTrace() { return lastTrace; }

void ClearDiagnosticTrace() { lastTrace = nullptr; }

}  // namespace rx
