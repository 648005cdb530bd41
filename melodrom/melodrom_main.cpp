#include "platform/ui/program_start.h"

int main(int argc, char** argv) {
  return rx::ui::RunProgram({"melodrom", "melodrom"}, argc, argv);
}
