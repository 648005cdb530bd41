/*
 * Routes a slot number of an object to the editor that serves it. Equaliser, dynamics, distortion,
 * pan and the plug-in chains have their own branches; other slots are translated to a chain effect
 * kind, whose effect is fetched or made on the object and opened in the general effect dialog.
 */
#include "shell/objecteditor/object_fx_slots.h"

#include "effectui/dynamics/distortion_window.h"
#include "effectui/dynamics/dynamics_window.h"
#include "engine/mixing/effect_slots.h"
#include "engine/services/mix_state.h"
#include "io/plugins/owner_plugin_slots.h"
#include "shell/objecteditor/object_pan_dialog.h"

namespace rx {
namespace {

// The editors' context of an object's settings.
constexpr int kObjectContext = 2;

// Dynamics and distortion share this one record, so each editor sees what the other has set.
DynamicsSettings* ObjectDynamicsRecord(ProjektInfo* project, PlayListEntry* object) {
  return GetOrCreateObjectDistortion(object, 1, nullptr, project);
}

}  // namespace

int GetSlotEffectKind(int slot) {
  // The chain effects behind the slots, but for the object the dynamics
  // slot is its own record, not a chain effect.
  return slot == kObjectSlotDynamics ? 0 : SlotToEffectId(slot);
}

// The equaliser window is reached through a hook; while none is installed the answer is 0.
int OpenObjectEqDialog(ProjektInfo* project, PlayListEntry* object) {
  const auto open = GetEffectSlotHooks().openObjectEq;
  if (object == nullptr || open == nullptr) return 0;
  return open(project, object) != 0 ? 1 : 0;
}

int OpenObjectFxSlot(ProjektInfo* project, PlayListEntry* object, int slot, int options) {
  if (object == nullptr) return 0;
  // Runs before the slot is looked at, so the switch also applies to slots that then answer 0.
  if ((options & kObjectSlotSwitchOn) != 0) (void)SwitchObjectFx(project, object, slot, kFxOn);
  switch (slot) {
    case kObjectSlotEq:
      (void)OpenObjectEqDialog(project, object);
      return 1;
    case kObjectSlotDynamics: {
      DynamicsSettings* record = ObjectDynamicsRecord(project, object);
      if (record == nullptr) return 0;
      (void)OpenDynamicsDialog(project, record, nullptr, kObjectContext, -1, object);
      return 1;
    }
    case kObjectSlotDistortion: {
      DynamicsSettings* record = ObjectDynamicsRecord(project, object);
      if (record == nullptr) return 0;
      (void)OpenDistortionDialog(project, record, kObjectContext, 0, object);
      return 1;
    }
    case kObjectSlotPluginsPost:
    case kObjectSlotPluginsPre:
      OpenObjectPluginChainEditor(project, object);
      return 0;
    // No AUX sends here.
    case kObjectSlotAuxPost:
      return 0;
    case kObjectSlotPan:
      (void)RunObjectPanSettings(project, object);
      return 1;
    default: {
      const int kind = GetSlotEffectKind(slot);
      // Kind 0 means that no chain effect stands behind the slot, so nothing may be created on the
      // object for it.
      if (kind == 0) return 0;
      CAudioEffect** chains = nullptr;
      CAudioEffect* effect = GetOrCreateObjectEffect(object, kind, true, &chains);
      if (effect == nullptr) return 1;
      EffectDialogContext context;
      context.kind = kObjectContext;
      context.project = project;
      (void)OpenEffectDialog(effect, chains, true, &context);
      return 1;
    }
  }
}

}  // namespace rx
