// Where names differ by case only, which Linux keeps apart and Windows does
// not.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "server/http_client.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

TEST(HttpClient, UpperCaseProxyVariablesWinOverLowerCase) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> env;
    const char* proxy;
    const char* no_proxy;
  };
  const Case cases[] = {
      {{{"http_proxy", "http://h:1"}, {"HTTP_PROXY", "http://H:2"}}, "http://H:2", ""},
      {{{"ALL_PROXY", "proxy.lan:3128"}, {"all_proxy", "http://a:1"}}, "proxy.lan:3128", ""},
      {{{"NO_PROXY", "a,b"}, {"no_proxy", "c"}}, "", "a,b"},
  };
  for (const auto& c : cases) {
    std::vector<std::unique_ptr<test::ScopedEnv>> env;
    for (const auto& [name, value] : c.env) env.push_back(std::make_unique<test::ScopedEnv>(name, value));
    const ProxySettings s = proxy_settings_from_environment();
    EXPECT_EQ(s.proxy, c.proxy);
    EXPECT_EQ(s.no_proxy, c.no_proxy);
  }
}

}  // namespace
}  // namespace ludorin
