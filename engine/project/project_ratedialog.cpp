/*
 * Builds the question from both projects' names and rates, then maps the pressed button to one of
 * the header's results. The two answers that go on return the same value and differ only in the
 * adopt bit left in the shared settings, so a caller reads that bit after kChangeSamplerateGoOn.
 */
#include "engine/project/project_ratedialog.h"

#include <string>

#include "engine/project/project_shell.h"
#include "engine/core/requesters.h"

namespace rx {

namespace {
constexpr uint32_t kFlags7AdoptRate = 0x10000;
}  // namespace

int RunChangeSamplerateDialog(const ProjektInfo* source, const ProjektInfo* arrangement) {
  if (source == nullptr || arrangement == nullptr) return kChangeSamplerateCancel;
  const std::string sourceRate = std::to_string(source->pi_Rate) + " Hz";
  const std::string ownRate = std::to_string(arrangement->pi_Rate) + " Hz";
  const std::string text = "The sample rate of '" + std::string(source->pi_Name) + "' (" +
                           sourceRate + ") differs from the sample rate of '" +
                           std::string(arrangement->pi_Name) + "' (" + ownRate + ").";
  CFourReq req(text, "Use " + sourceRate, "Keep " + ownRate, "Show source", "Cancel", 0);
  uint32_t& flags7 = GetProjectSettings().flags7;
  switch (req.DoModal()) {
    case 1:
      flags7 |= kFlags7AdoptRate;
      return kChangeSamplerateGoOn;
    case 5:
      flags7 &= ~kFlags7AdoptRate;
      return kChangeSamplerateGoOn;
    case 6:
      return kChangeSamplerateShowSource;
    case 2:
      return kChangeSamplerateCancel;
    // Any other modal result leaves the setting untouched, and 0 stays distinct from the three
    // real answers.
    default:
      return 0;
  }
}

}  // namespace rx
