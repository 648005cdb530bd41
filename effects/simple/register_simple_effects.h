#pragma once
// Binds the simple effects (volume, echo, reverb, equalisers, filters,
// compressors) and the mixer wrappers in the effect factory. The program
// calls it once at start, before any chain is made.
void RegisterSimpleEffects();
