// SPDX-License-Identifier: MIT
#include "host/host.hpp"

namespace dalmoret {
namespace {

// Until a real host is installed, polls see no key and the bell is silent.
class SilentHost final : public Host {
 public:
  std::string pollKey(const ScreenView&) override { return {}; }
};

SilentHost silentHost;
Host* installedHost = &silentHost;

}  // namespace

void installHost(Host* host) { installedHost = host != nullptr ? host : &silentHost; }

Host& currentHost() { return *installedHost; }

}  // namespace dalmoret
