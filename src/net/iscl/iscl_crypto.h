// The ciphers of the ISCL channel: single DES in CBC mode with a zero initial vector and the
// channel's own padding, MD5, and the DES CBC-MAC with the channel's final block. Single DES
// lives in OpenSSL's legacy provider, which is loaded into a library context of our own, so
// the application's OpenSSL configuration stays as it is.
#ifndef VTDIC_NET_ISCL_ISCL_CRYPTO_H
#define VTDIC_NET_ISCL_ISCL_CRYPTO_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vtdic::net::iscl {

constexpr size_t kDesBlock = 8;
constexpr size_t kMd5Size = 16;

// The 8 DES key bytes of a 64-bit key, least significant byte first (parity left as it is).
void KeyBytes(uint64_t key, uint8_t (&bytes)[kDesBlock]);

// Whether single DES can be used (the legacy provider loaded).
bool DesAvailable();

// The message followed by 0x80 and zeros up to a multiple of 8 (at least one byte added),
// DES-CBC encrypted; false when DES is not available.
bool Encrypt(uint64_t key, const uint8_t *bytes, size_t length, std::vector<uint8_t> &out);
// Reverses Encrypt: the plain bytes without their padding; false when DES is not available,
// the length is not a positive multiple of 8 or the padding is wrong (*badPadding set).
bool Decrypt(uint64_t key, const uint8_t *bytes, size_t length, std::vector<uint8_t> &out,
             bool *badPadding);
// The length Encrypt gives for a message of this length.
size_t EncryptedLength(size_t length);

bool Md5(const uint8_t *bytes, size_t length, uint8_t (&digest)[kMd5Size]);
// The channel's CBC-MAC: full blocks chained through DES-ECB from a zero value, then a final
// block of the r remaining bytes (0 to 7) and zeros with 0x80 at index r + 1; for r = 7 the
// 0x80 takes the place of the first byte of the running value instead.
bool CbcMac(uint64_t key, const uint8_t *bytes, size_t length, uint8_t (&mac)[kDesBlock]);

} // namespace vtdic::net::iscl

#endif
