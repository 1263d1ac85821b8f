#pragma once
// A self-signed certificate for "localhost", made by the openssl command,
// for TLS servers the tests start and the client trusts through
// HttpClientOptions::extra_roots_pem.

#include <filesystem>
#include <string>

namespace ludorin::test {

struct TestCertificate {
  std::filesystem::path cert;  // PEM; also the root to trust
  std::filesystem::path key;
};

// Writes cert.pem and key.pem into `dir`; false when openssl fails.
bool make_test_certificate(const std::filesystem::path& dir, TestCertificate& made);

// The whole text of a file (a certificate to trust).
std::string read_file_text(const std::filesystem::path& path);

}  // namespace ludorin::test
