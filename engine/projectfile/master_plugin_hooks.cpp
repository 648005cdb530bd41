/*
 * Gives all callers one shared hook set, made on first use.
 */
#include "engine/projectfile/master_plugin_hooks.h"

namespace rx {

MasterPluginHooks& GetMasterPluginHooks() {
  static MasterPluginHooks hooks;
  return hooks;
}

}  // namespace rx
