#pragma once
// The stretch-algorithm list of the time-stretch dialogs and the object
// editor: a combo box whose items carry (algorithm entry - 1) in their data,
// entries 1..8 of GetStretchAlgorithmName. User-interface thread only.
namespace rx {

class PZ_ComboBox;

// Enables each item unless automation is on and its algorithm is one of the
// beat-marker kinds (5..7), or the list belongs to the patcher and the item
// is the first entry ("Resample"). When the selected item ends disabled, the
// first enabled item from list position `from` on is selected (from 0 when
// the list is shorter) without a choice notification, so the effect keeps
// its algorithm until the user chooses. True when the selection changed.
bool EnableAlgorithmItems(PZ_ComboBox* combo, bool automation, int from, bool patcher);

}  // namespace rx
