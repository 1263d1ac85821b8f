// Where names differ by case only, which Linux keeps apart and Windows does
// not.
#include "server/proxy_cases.h"

namespace ludorin {
namespace {

TEST(HttpClient, UpperCaseProxyVariablesWinOverLowerCase) {
  const test::ProxyCase cases[] = {
      {{{"http_proxy", "http://h:1"}, {"HTTP_PROXY", "http://H:2"}}, "http://H:2", ""},
      {{{"ALL_PROXY", "proxy.lan:3128"}, {"all_proxy", "http://a:1"}}, "proxy.lan:3128", ""},
      {{{"NO_PROXY", "a,b"}, {"no_proxy", "c"}}, "", "a,b"},
  };
  test::expect_proxy_settings(cases);
}

}  // namespace
}  // namespace ludorin
