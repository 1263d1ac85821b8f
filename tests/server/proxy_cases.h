#pragma once
// The proxy settings read from the environment, one table row at a time:
// the row's variables are set, read and put back.

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "server/http_client.h"
#include "support/temp_dir.h"

namespace ludorin::test {

struct ProxyCase {
  std::vector<std::pair<const char*, const char*>> env;
  const char* proxy;
  const char* no_proxy;
};

inline void expect_proxy_settings(std::span<const ProxyCase> cases) {
  for (const auto& c : cases) {
    std::vector<std::unique_ptr<ScopedEnv>> env;
    for (const auto& [name, value] : c.env) env.push_back(std::make_unique<ScopedEnv>(name, value));
    const ProxySettings s = proxy_settings_from_environment();
    EXPECT_EQ(s.proxy, c.proxy);
    EXPECT_EQ(s.no_proxy, c.no_proxy);
  }
}

}  // namespace ludorin::test
