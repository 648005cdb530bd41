#pragma once
// The five pages of the tempo and bar wizard. Each has a layout file of
// its own, offers its keys to the wizard first, and turns the user's
// choices into calls of the wizard state and bits of its option word.
// User-interface thread only.
#include "effectui/beatwizard/bpm_wizard_dialog.h"

class CDBWPhaseStartMarker : public CBpmWizardPage {
 public:
  explicit CDBWPhaseStartMarker(CDlgBPMWizzard* w);
  void OnActivatePage() override;
  void OnDeactivatePage() override;

 protected:
  void Register() override;
};

class CDBWPhase1 : public CBpmWizardPage {
 public:
  explicit CDBWPhase1(CDlgBPMWizzard* w);
  void OnActivatePage() override;

 protected:
  void Register() override;
};

class CDBWPhase2 : public CBpmWizardPage {
 public:
  enum Ids : int {
    kSpeed = 2272,
    kOnOffBeat = 2274,
    kStatus = 5144,
    kTap = 699,
    kReset = 1051,
    kMul2 = 836,
    kDiv2 = 835,
    kCorrection = 5081,
    kTempo = 1023,
    kActualPosition = 4538,
  };
  explicit CDBWPhase2(CDlgBPMWizzard* w);
  void OnActivatePage() override;
  void Refresh() override;
  void FillLists();

 protected:
  void Register() override;
  void OnCommandId(int id, int code) override;
};

class CDBWPhase4 : public CBpmWizardPage {
 public:
  enum Ids : int { kText = 4804, kOffset0 = 2227, kTap = 699, kMetreLabel = 5659, kMetre = 5658 };
  explicit CDBWPhase4(CDlgBPMWizzard* w);
  void Refresh() override;

 protected:
  BOOL OnInitDialog() override;
  void Register() override;
  void OnCommandId(int id, int code) override;
};

class CDBWPhase5 : public CBpmWizardPage {
 public:
  enum Ids : int {
    kHeading = 2259,
    kGenBar = 4345,
    kGenQuarter = 4346,
    kColourFore = 2271,
    kColourBack = 2260,
    kSaveInfo = 2273,
    kAdaptObject = 2267,
    kQuantise = 2261,
    kQuantiseResample = 2263,
  };
  explicit CDBWPhase5(CDlgBPMWizzard* w);
  void OnActivatePage() override;
  void Refresh() override;

 protected:
  BOOL OnInitDialog() override;
  void Register() override;
  void OnCommandId(int id, int code) override;
};
