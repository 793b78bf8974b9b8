// SPDX-License-Identifier: MIT
// The five look-ups for callers outside the chain.

#include "design/selection_tables.hpp"

#include "design/design_values.hpp"

namespace dalmoret {

// Gives code outside the chain the five row searches as ordinary functions, each handing its
// record and status straight to the inline look-up behind it. The look-up's answer, false for no
// matching row included, comes back unchanged.
bool selectPrimaryPower(DesignValues& design, RunStatus& status) {
  return selection::lookUpPrimaryPower(design, status);
}
bool selectLamination(DesignValues& design, RunStatus& status) {
  return selection::lookUpLamination(design, status);
}
bool selectCoreWeight(DesignValues& design, RunStatus& status) {
  return selection::lookUpCoreWeight(design, status);
}
bool selectBobbin(DesignValues& design, RunStatus& status) {
  return selection::lookUpBobbin(design, status);
}
bool selectPrimaryWire(DesignValues& design, RunStatus& status) {
  return selection::lookUpPrimaryWire(design, status);
}

}  // namespace dalmoret
