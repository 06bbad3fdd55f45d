#pragma once

#include <filesystem>

namespace vum::server {

// Makes a self-signed P-256 certificate for "localhost" and 127.0.0.1 (both as subject
// alternative names, so clients that check either name accept it), valid for ten years, and
// writes it and its key (owner-only) as PEM files. A client trusts the server by taking the
// certificate file as its CA file.
void writeSelfSignedCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile);

// Writes a certificate and key only when either file is missing; true when it wrote them.
bool ensureCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile);

}  // namespace vum::server
