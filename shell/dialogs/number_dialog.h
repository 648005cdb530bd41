#pragma once
// The program's question for one number: a label, an edit field with the
// proposal, OK and Cancel. User-interface thread.
#include <string>

namespace rx {

inline constexpr unsigned kNumberDialog = 2753;

// Shows the question; true and the number typed on OK, false on Cancel or
// when the field holds no number (`value` unchanged then).
[[nodiscard]] bool AskNumberFloat(double* value, const std::string& label, const std::string& title);

}  // namespace rx
