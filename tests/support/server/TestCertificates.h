#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// A certificate authority made at test time, and a server certificate it signed for
// "localhost" and 127.0.0.1, written as PEM files into a temporary folder that is removed with
// the object. Two instances are unrelated: a client trusting one rejects the other's server.
class TestCertificates {
 public:
  TestCertificates();
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  // The authority's certificate: the CA file a client trusts.
  std::filesystem::path caFile() const { return folder_ / "ca.pem"; }
  std::filesystem::path serverCertificateFile() const { return folder_ / "server.pem"; }
  std::filesystem::path serverKeyFile() const { return folder_ / "server-key.pem"; }

 private:
  std::filesystem::path folder_;
};

}  // namespace testing_support
