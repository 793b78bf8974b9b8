// Temporary until the terminal host lands; delete with it.
#include "platform/terminal/terminal_host.hpp"
#include <iostream>
namespace dalmoret {
bool terminalAvailable() { return false; }
int runTerminal(const std::vector<std::string>&, const std::string&, ProgramRunner) {
  std::cerr << "dalmoret: the terminal host is not built yet\n";
  return 2;
}
}  // namespace dalmoret
