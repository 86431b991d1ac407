// What the ISCL tests share: ISCL packets built here from the layout (little-endian words),
// the openssl command as the independent DES and MD5 oracle, and the deterministic
// authentication every test side uses through the callback table.
#ifndef VTDIC_TESTS_ISCL_ISCL_SUPPORT_H
#define VTDIC_TESTS_ISCL_ISCL_SUPPORT_H

#include <vtdic/net.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net_peers.h"
#include "temp_folder.h"

namespace iscltest {

constexpr uint64_t kMutualKey = 0x0F1E2D3C4B5A6978ull;
constexpr uint64_t kSecondMutualKey = 0x8877665544332211ull; // mutual key number 2
constexpr uint64_t kEncryptKey = 0xEFCDAB8967452301ull;      // bytes 01 23 45 67 89 AB CD EF
constexpr const char *kEncryptKeyHex = "0123456789abcdef";

inline void Word(Bytes &out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(uint8_t(value >> shift));
}

inline void Value64(Bytes &out, uint64_t value) {
  Word(out, uint32_t(value));
  Word(out, uint32_t(value >> 32));
}

inline Bytes Packet(uint32_t type, uint32_t result, const Bytes &data = {}) {
  Bytes out;
  for (uint32_t word : {0u, type, uint32_t(data.size()), result, 0u, 0u, 0u, 0u})
    Word(out, word);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The bytes openssl gives for a command; its arguments end with the options that name the
// input and output files ("-in" / "-out" for enc; "-out" and the input for dgst).
inline Bytes Openssl(const std::string &arguments, const Bytes &input, bool inputLast = false) {
  TempFolder folder;
  {
    std::ofstream in(folder.File("in"), std::ios::binary);
    in.write(reinterpret_cast<const char *>(input.data()), std::streamsize(input.size()));
  }
  const std::string in = "'" + folder.File("in") + "'", to = "'" + folder.File("out") + "'";
  const std::string files = inputLast ? " -out " + to + " " + in : " -in " + in + " -out " + to;
  const std::string command = "openssl " + arguments + files + " 2>'" + folder.File("err") + "'";
  if (std::system(command.c_str()) != 0)
    return {};
  std::ifstream out(folder.File("out"), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
}

// DES-CBC with a zero vector over whole blocks, by openssl's legacy provider.
inline Bytes DesCbc(const Bytes &blocks, const char *keyHex = kEncryptKeyHex) {
  return Openssl(std::string("enc -des-cbc -nopad -K ") + keyHex +
                     " -iv 0000000000000000 -provider legacy -provider default",
                 blocks);
}

inline Bytes Md5(const Bytes &bytes) { return Openssl("dgst -md5 -binary", bytes, true); }

// The message, 0x80 and zeros up to the next multiple of 8.
inline Bytes Padded(Bytes bytes) {
  bytes.push_back(0x80);
  while (bytes.size() % 8)
    bytes.push_back(0);
  return bytes;
}

// One side of a test: its fixed challenge, and what its callbacks saw.
struct Side {
  uint64_t challenge = 0;
  std::vector<Bytes> packets; // every ISCL packet received, header included
  Bytes through;              // through-mode bytes received
  std::vector<uint32_t> throughSent;
};

inline int Challenge(VDicomNet *, uint64_t *challenge, uint64_t, void *user) {
  *challenge = static_cast<Side *>(user)->challenge;
  return 0;
}
inline int Respond(VDicomNet *, uint64_t challenge, uint64_t *response, uint64_t key, void *) {
  *response = challenge ^ key;
  return 0;
}
inline int Check(VDicomNet *, uint64_t own, uint64_t response, uint64_t key, void *) {
  return response == (own ^ key) ? 0 : 1;
}
inline void SawPacket(VDicomNet *, int error, const uint8_t *packet, uint32_t length, void *user) {
  if (!error && packet)
    static_cast<Side *>(user)->packets.emplace_back(packet, packet + length);
}
inline void SawThrough(VDicomNet *, int, const uint8_t *bytes, uint32_t length, void *user) {
  auto &through = static_cast<Side *>(user)->through;
  through.insert(through.end(), bytes, bytes + length);
}
inline void SentThrough(VDicomNet *, int, uint8_t, uint32_t length, void *user) {
  static_cast<Side *>(user)->throughSent.push_back(length);
}

struct Options {
  uint32_t encryption = 0;
  uint32_t code = 0;
  int encryptNumber = 1; // 16: session key mode
  uint32_t maxBlock = 8160;
  bool callbacks = true;
  int mutualNumber = 1; // the accepting side announces it; the connecting side uses it
};

// Keys, authentication data, algorithms and the callback table of one side.
inline void Configure(VDicomNet &net, Side &side, const Options &options, const char *authData) {
  _DICOMNETCALLBACK table{};
  table.userData = &side;
  table.OnReceivedISCLPacket = reinterpret_cast<void *>(&SawPacket);
  table.OnNonSecureReceivedISCL = reinterpret_cast<void *>(&SawThrough);
  table.OnNonSecureSendISCL = reinterpret_cast<void *>(&SentThrough);
  if (options.callbacks) {
    table.GetChallengeISCL = reinterpret_cast<void *>(&Challenge);
    table.InternalAuthenticateISCL = reinterpret_cast<void *>(&Respond);
    table.ExternalAuthenticateISCL = reinterpret_cast<void *>(&Check);
  }
  net.SetCallback(&table);
  net.SetMutualAuthKeyISCL(1, kMutualKey);
  net.SetMutualAuthKeyISCL(2, kSecondMutualKey);
  net.SetIndexForMutualAuthISCL(options.mutualNumber);
  net.SetEncryptKeyISCL(1, kEncryptKey);
  const std::string auth = authData;
  net.SetAuthDataISCL(reinterpret_cast<const uint8_t *>(auth.data()), uint32_t(auth.size()));
  net.SetDefaultEncryptionISCL(options.encryption);
  net.SetDefaultSigningISCL(options.code);
  net.SetIndexForEncryptISCL(options.encryptNumber);
  net.SetMaxCommBlockLengthISCL(options.maxBlock);
}

// The packets of a type among those a side received.
inline std::vector<Bytes> OfType(const Side &side, uint32_t type) {
  std::vector<Bytes> found;
  for (const Bytes &packet : side.packets)
    if (packet.size() >= 8 &&
        uint32_t(packet[4] | packet[5] << 8 | packet[6] << 16 | uint32_t(packet[7]) << 24) == type)
      found.push_back(packet);
  return found;
}

} // namespace iscltest

#endif
