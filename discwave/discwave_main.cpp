/*
 * Hands the command line to the shared program runner and returns its result.
 */
#include "platform/ui/program_start.h"

int main(int argc, char** argv) {
  return rx::ui::RunProgram({"discwave", "discwave"}, argc, argv);
}
