#pragma once
// The one factory the engines ask for their dialogs. Each dialog family
// registers the maker of its slot at start (the enhancer's, the FFT
// processor's...), so families install and remove themselves without
// taking each other's dialogs away. User-interface thread.
#include "effects/dsp/dsp_engine.h"

// Makes the dialog of one slot for `engine`; null when it cannot.
using EngineDialogMaker = EngineDialog* (*)(CDSPEngine* engine);

// Sets the maker of a slot (null removes it) and installs the factory into
// the engines; returns the maker it replaced. With no maker left the
// engines have no dialogs again.
EngineDialogMaker RegisterEngineDialogMaker(EngineDialogSlot slot, EngineDialogMaker maker);
// The factory the engines call: the slot's maker, or null.
EngineDialog* MakeEngineDialog(EngineDialogSlot slot, CDSPEngine* engine);
