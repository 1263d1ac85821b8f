/*
 * Runs openssl through the shell to make a two-day certificate and key, and reads whole files back
 * as text.
 */
#include "support/posix/test_certificate.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ludorin::test {

bool make_test_certificate(const std::filesystem::path& dir, TestCertificate& made) {
  made = {dir / "cert.pem", dir / "key.pem"};
  // -nodes leaves the key unencrypted, so no passphrase prompt can stall the test.
  const std::string make =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=localhost "
      "-addext subjectAltName=DNS:localhost -keyout '" +
      made.key.string() + "' -out '" + made.cert.string() + "' >/dev/null 2>&1";
  return std::system(make.c_str()) == 0;
}

std::string read_file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened gives an empty string, not an error.
  text << in.rdbuf();
  return text.str();
}

}  // namespace ludorin::test
