// Temporary until the headless host lands; delete with it.
#include "platform/headless/headless_host.hpp"
#include <iostream>
namespace dalmoret {
int runHeadless(const std::vector<std::string>&, const std::string&, ProgramRunner) {
  std::cerr << "dalmoret: the headless host is not built yet\n";
  return 2;
}
}  // namespace dalmoret
