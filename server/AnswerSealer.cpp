/*
 * Encrypts text to a printable form and back. seal writes prefix$nonce$body, the last two in
 * hexadecimal, where the body is the ciphertext followed by the tag; open takes the same pieces
 * apart, so a change to the layout must be made in both. Both use key_, which the constructor
 * decodes from 64 hexadecimal digits, given directly or read from the key file.
 */
#include "server/AnswerSealer.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "server/SecretHasher.h"
#include "server/TextFiles.h"

namespace vum::server {

namespace {

constexpr std::string_view SEALED_PREFIX = "aesgcm1";
constexpr int NONCE_BYTES = 12;
constexpr int TAG_BYTES = 16;

std::string sealedHex(const unsigned char* data, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

// Reverses sealedHex: "4f" gives 4 * 16 + 15 = 79. Odd lengths, upper-case digits and other
// characters give none, so a key written in capitals is refused too.
std::optional<std::string> fromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int v = 0;
    for (int k = 0; k < 2; ++k) {
      char c = hex[i + k];
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + d;
    }
    out += static_cast<char>(v);
  }
  return out;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

AnswerSealer::AnswerSealer(const std::string& keyHex) {
  auto key = fromHex(keyHex);
  if (!key || key->size() != 32) throw std::runtime_error("the answer key must be 64 hexadecimal digits");
  key_ = std::move(*key);
}

AnswerSealer AnswerSealer::fromKeyFile(const std::filesystem::path& file) {
  // A lost key file is replaced by a new key here, and texts sealed under the old one can then no
  // longer be opened.
  if (!std::filesystem::exists(file)) writeTextFile(file, SecretHasher::randomHex(32) + "\n", true);
  // The line end written above must be trimmed, or the constructor would get 65 characters and
  // refuse the key.
  std::string text = readTextFile(file);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return AnswerSealer(text);
}

std::string AnswerSealer::seal(std::string_view text) const {
  unsigned char nonce[NONCE_BYTES];
  // GCM must not use a nonce twice under one key, so each seal draws a new one; equal texts
  // therefore seal differently.
  if (RAND_bytes(nonce, NONCE_BYTES) != 1) throw std::runtime_error("no random bytes available");
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  std::vector<unsigned char> out(text.size() + TAG_BYTES);
  int len = 0;
  int total = 0;
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key_), nonce) != 1 ||
      EVP_EncryptUpdate(ctx.get(), out.data(), &len, reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size())) != 1)
    throw std::runtime_error("sealing failed");
  total = len;
  if (EVP_EncryptFinal_ex(ctx.get(), out.data() + total, &len) != 1) throw std::runtime_error("sealing failed");
  total += len;
  // The tag exists only after EncryptFinal, so it is fetched last and lands right behind the
  // ciphertext.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TAG_BYTES, out.data() + total) != 1)
    throw std::runtime_error("sealing failed");
  total += TAG_BYTES;
  return std::string(SEALED_PREFIX) + "$" + sealedHex(nonce, NONCE_BYTES) + "$" +
         sealedHex(out.data(), static_cast<std::size_t>(total));
}

std::optional<std::string> AnswerSealer::open(std::string_view sealed) const {
  auto first = sealed.find('$');
  if (first == std::string_view::npos || sealed.substr(0, first) != SEALED_PREFIX) return std::nullopt;
  auto second = sealed.find('$', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  auto nonce = fromHex(sealed.substr(first + 1, second - first - 1));
  auto body = fromHex(sealed.substr(second + 1));
  // A body shorter than the tag must be turned away before the subtraction below, which would wrap
  // around.
  if (!nonce || nonce->size() != NONCE_BYTES || !body || body->size() < static_cast<std::size_t>(TAG_BYTES))
    return std::nullopt;
  std::size_t cipherSize = body->size() - TAG_BYTES;
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  // The extra byte keeps the buffer from being empty when the sealed text was.
  std::vector<unsigned char> out(cipherSize + 1);
  int len = 0;
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key_), bytes(*nonce)) != 1 ||
      EVP_DecryptUpdate(ctx.get(), out.data(), &len, bytes(*body), static_cast<int>(cipherSize)) != 1)
    return std::nullopt;
  int total = len;
  std::string tag = body->substr(cipherSize);
  // DecryptFinal checks the tag; what DecryptUpdate wrote to out must not be returned before that
  // succeeds.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TAG_BYTES, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out.data() + total, &len) != 1)
    return std::nullopt;
  total += len;
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(total));
}

}  // namespace vum::server
