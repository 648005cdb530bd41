#pragma once
// The main frame's colour items: the colours of the most recently used
// analyser window and the program's view colours, each chosen in the
// program's colour dialog preset with the stored colour. User-interface
// thread.
#include <cstdint>

#include "platform/ui/win/winapi.h"

class CCmdUI;

namespace rx {

// The colour dialog alone, preset with *colour: true on OK with the choice
// in *colour.
bool ChooseColour(uint32_t* colour);
// Runs the colour dialog preset with *colour; on OK stores the choice and,
// when it changed, redraws every project. TRUE when it changed.
bool PickColour(uint32_t* colour);

// Redraws the window of every project.
void RedrawAllProjects();

// An argument that matches every object.
inline constexpr uint32_t kEveryObjectColour = 0xFFFFFFFF;
// Every object of every arrangement whose sample colour is `oldSample`
// gets the present sample colour, whose background is `oldBackground` the
// present background colour; kEveryObjectColour matches all. Nothing when
// both already are the present colours.
void ApplyDefaultObjectColours(uint32_t oldSample, uint32_t oldBackground);
// The program's default view colours, on the settings and on every object,
// with every window that shows them redrawn.
void RestoreDefaultColoursCommand();

[[nodiscard]] bool IsColourCommand(unsigned id);
// FALSE for an id it does not own.
BOOL RunColourCommand(unsigned id);
BOOL UpdateColourCommand(unsigned id, CCmdUI* update);

}  // namespace rx
