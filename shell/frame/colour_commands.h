#pragma once
// The main frame's colour items: the colours of the most recently used
// analyser window and the program's view colours, each chosen in the
// program's colour dialog preset with the stored colour. User-interface
// thread.
#include <cstdint>

#include "platform/ui/win/winapi.h"

class CCmdUI;

namespace rx {

// Runs the colour dialog preset with *colour; on OK stores the choice and,
// when it changed, redraws every project. TRUE when it changed.
bool PickColour(uint32_t* colour);

[[nodiscard]] bool IsColourCommand(unsigned id);
// FALSE for an id it does not own.
BOOL RunColourCommand(unsigned id);
BOOL UpdateColourCommand(unsigned id, CCmdUI* update);

}  // namespace rx
