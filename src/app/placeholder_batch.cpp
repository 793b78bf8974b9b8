// Temporary until the batch calculator lands; delete with it.
#include "app/batch_calculator.hpp"
#include <ostream>
namespace dalmoret {
int runBatchCalculator(const std::vector<std::string>&, std::istream&, std::ostream&, std::ostream& errors) {
  errors << "dalmoret: the batch calculator is not built yet\n";
  return 2;
}
}  // namespace dalmoret
