// The tests talk to servers on 127.0.0.1 only. A proxy in the environment
// of the machine running them must not divert those requests, so the
// variables are cleared before any test creates the shared client.
#include <initializer_list>

#include "support/set_env.h"

namespace {

struct ClearProxyVariables {
  ClearProxyVariables() {
    for (const char* name : {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY",
                             "http_proxy", "NO_PROXY", "no_proxy"})
      ludorin::test::set_env(name, nullptr);
  }
};

const ClearProxyVariables clear_proxy_variables;

}  // namespace
