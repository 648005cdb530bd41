#include "platform/ui/program_start.h"

int main(int argc, char** argv) {
  return rx::ui::RunProgram({"restorix", "restorix"}, argc, argv);
}
