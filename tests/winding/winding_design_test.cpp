// SPDX-License-Identifier: MIT
#include "winding/winding_design.hpp"

#include <gtest/gtest.h>

namespace dalmoret {
namespace {

TEST(DesignWinding, Smoke) {
  WindingRequest request;
  request.primary = 230;
  request.secondaryCount = 1;
  request.secondaries[0] = {12, 2, false, LoadKind::ac};
  const Result<WindingDesign> design = designWinding(request);
  ASSERT_TRUE(design.ok()) << design.refusal();
}

}  // namespace
}  // namespace dalmoret
