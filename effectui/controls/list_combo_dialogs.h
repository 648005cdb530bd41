#pragma once
// Gives the combo-box lists (CComboBoxList) their dialog mode: a list bound
// to a dialog sends each operation to the dialog's control as its window
// message. The program installs it at its start. User-interface thread.
void InstallComboBoxListDialogs();
