#pragma once
// A project written to an audio file of one of the export kinds (wave, MP3,
// Ogg Vorbis): the effect section's save button sends the shown project
// here in the program's remembered kind.
//
// User-interface thread: the mixdown runs on it, with the output devices
// closed.

namespace rx {

struct ProjektInfo;

// Asks for the file and writes the project into it: a wave project in wave
// form as its samples are, any other through the mixdown, an arrangement
// up to its last object. The dialog starts with `kind` (wave, MP3 or Ogg
// Vorbis) and offers the others: the extension the user types, or else the
// file type left chosen, decides the kind, which goes to *chosenKind. 1
// when the file was written whole; 0 when the user cancelled, the kind has
// no writer here (the user is told), or the writing failed (nothing is
// left).
[[nodiscard]] int ExportProjectToFile(ProjektInfo* project, int kind, int* chosenKind = nullptr);

}  // namespace rx
