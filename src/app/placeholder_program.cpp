// Temporary until the program sequence lands; delete with it.
#include "app/program.hpp"
namespace dalmoret {
ProgramOutcome runProgramOnHost(Host&) { return {2, "the program sequence is not built yet"}; }
}  // namespace dalmoret
