/*
 * Runs single DES and MD5 through one OpenSSL context that is built on first use. Encrypt adds the
 * padding and Decrypt checks and strips it, both on top of Des, which takes whole blocks; CbcMac
 * chains DES-ECB itself. A missing algorithm shows as a null pointer from Get and comes back to
 * the caller as false.
 */
#include "net/iscl/iscl_crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>
#include <memory>

namespace vtdic::net::iscl {
namespace {

// The library context with the legacy and default providers, made once and kept for the
// process: unloading providers from a library is not safe while others may use them.
struct Ciphers {
  OSSL_LIB_CTX *context = nullptr;
  EVP_CIPHER *desCbc = nullptr;
  EVP_CIPHER *desEcb = nullptr;
  EVP_MD *md5 = nullptr;
};

const Ciphers &Get() {
  // C++ builds a local static once, even when several threads make the first call together.
  static const Ciphers ciphers = [] {
    Ciphers made;
    made.context = OSSL_LIB_CTX_new();
    // On failure the algorithm pointers stay null, which is what DesAvailable, Des and Md5 test
    // for.
    if (!made.context || !OSSL_PROVIDER_load(made.context, "legacy") ||
        !OSSL_PROVIDER_load(made.context, "default"))
      return made;
    made.desCbc = EVP_CIPHER_fetch(made.context, "DES-CBC", nullptr);
    made.desEcb = EVP_CIPHER_fetch(made.context, "DES-ECB", nullptr);
    made.md5 = EVP_MD_fetch(made.context, "MD5", nullptr);
    return made;
  }();
  return ciphers;
}

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

// DES over whole blocks, without OpenSSL's padding.
bool Des(const EVP_CIPHER *cipher, bool encrypt, uint64_t key, const uint8_t *in, size_t length,
         uint8_t *out) {
  if (!cipher || length % kDesBlock)
    return false;
  uint8_t keyBytes[kDesBlock];
  KeyBytes(key, keyBytes);
  static constexpr uint8_t kZeroVector[kDesBlock] = {};
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
  int written = 0, last = 0;
  // Padding is switched off before any data goes in; otherwise OpenSSL would add a block of its
  // own and the length check below would fail.
  const bool done =
      context &&
      EVP_CipherInit_ex2(context.get(), cipher, keyBytes, kZeroVector, encrypt ? 1 : 0, nullptr) ==
          1 &&
      EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
      EVP_CipherUpdate(context.get(), out, &written, in, static_cast<int>(length)) == 1 &&
      EVP_CipherFinal_ex(context.get(), out + written, &last) == 1;
  // Wipes the key copy on success and on failure alike, with a call the compiler may not drop as a
  // dead store.
  OPENSSL_cleanse(keyBytes, sizeof keyBytes);
  return done && size_t(written + last) == length;
}

} // namespace

void KeyBytes(uint64_t key, uint8_t (&bytes)[kDesBlock]) {
  // For example, 0x0102030405060708 becomes 08 07 06 05 04 03 02 01.
  for (size_t i = 0; i < kDesBlock; ++i)
    bytes[i] = static_cast<uint8_t>(key >> (8 * i));
}

bool DesAvailable() { return Get().desCbc && Get().desEcb; }

// A full last block still gains a block: 5 gives 8, 8 gives 16 and 0 gives 8.
size_t EncryptedLength(size_t length) { return (length / kDesBlock + 1) * kDesBlock; }

bool Encrypt(uint64_t key, const uint8_t *bytes, size_t length, std::vector<uint8_t> &out) {
  std::vector<uint8_t> padded(EncryptedLength(length), 0);
  if (length)
    std::memcpy(padded.data(), bytes, length);
  // The index is in range because the padded length is at least one more than the message length.
  padded[length] = 0x80;
  out.resize(padded.size());
  return Des(Get().desCbc, true, key, padded.data(), padded.size(), out.data());
}

bool Decrypt(uint64_t key, const uint8_t *bytes, size_t length, std::vector<uint8_t> &out,
             bool *badPadding) {
  *badPadding = false;
  // *badPadding separates damaged input from a failed cipher; OnMessageBlock picks its error code
  // by it.
  if (length == 0 || length % kDesBlock) {
    *badPadding = true;
    return false;
  }
  out.resize(length);
  if (!Des(Get().desCbc, false, key, bytes, length, out.data()))
    return false;
  // The last non-zero byte is the 0x80 that ends the message, within the last block.
  size_t end = length;
  // The search stays within the last block. With 16 bytes whose last block is 41 42 80 and five
  // zeros, end stops at 11 and 10 plain bytes remain.
  while (end > length - kDesBlock && out[end - 1] == 0)
    --end;
  if (end == length - kDesBlock || out[end - 1] != 0x80) {
    *badPadding = true;
    return false;
  }
  out.resize(end - 1);
  return true;
}

bool Md5(const uint8_t *bytes, size_t length, uint8_t (&digest)[kMd5Size]) {
  unsigned int size = 0;
  return Get().md5 && EVP_Digest(bytes, length, digest, &size, Get().md5, nullptr) == 1 &&
         size == kMd5Size;
}

bool CbcMac(uint64_t key, const uint8_t *bytes, size_t length, uint8_t (&mac)[kDesBlock]) {
  uint8_t running[kDesBlock] = {};
  const size_t full = length / kDesBlock * kDesBlock;
  for (size_t at = 0; at < full; at += kDesBlock) {
    for (size_t i = 0; i < kDesBlock; ++i)
      running[i] ^= bytes[at + i];
    if (!Des(Get().desEcb, true, key, running, kDesBlock, running))
      return false;
  }
  const size_t rest = length - full;
  uint8_t last[kDesBlock] = {};
  if (rest)
    std::memcpy(last, bytes + full, rest);
  // With 11 bytes, one block has been chained and rest is 3: last holds the three bytes, a zero
  // and 0x80 at index 4. A message of whole blocks still gets this final block, with 0x80 at index
  // 1.
  if (rest + 1 < kDesBlock)
    last[rest + 1] = 0x80;
  else
    running[0] = 0x80;
  for (size_t i = 0; i < kDesBlock; ++i)
    running[i] ^= last[i];
  if (!Des(Get().desEcb, true, key, running, kDesBlock, running))
    return false;
  std::memcpy(mac, running, kDesBlock);
  return true;
}

} // namespace vtdic::net::iscl
