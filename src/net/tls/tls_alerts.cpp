/*
 * Turns a TLS alert description into one of the library's result codes by searching a constant
 * table; nothing is stored between calls, so they may come in any order and from several threads.
 */
#include "net/tls/tls_alerts.h"

#include <vtdic/results.h>

namespace vtdic::net {
namespace {

// Several rows may share one result, so a result does not lead back to a single alert.
struct AlertCode {
  int description;
  int result;
};

// Rows need not be in order, since the search compares them one by one: 86 stands after 100. A
// second row for the same description would never be reached.
constexpr AlertCode kAlerts[] = {
    {0, VTDIC_ERR_TLS_CLOSE_NOTIFY},
    {10, VTDIC_ERR_TLS_UNEXPECTED_MESSAGE},
    {20, VTDIC_ERR_TLS_BAD_RECORD_MAC},
    {21, VTDIC_ERR_TLS_DECRYPTION_FAILED},
    {22, VTDIC_ERR_TLS_RECORD_OVERFLOW},
    {30, VTDIC_ERR_TLS_DECOMPRESSION_FAILURE},
    {40, VTDIC_ERR_TLS_HANDSHAKE_FAILURE},
    {42, VTDIC_ERR_TLS_BAD_CERTIFICATE},
    {43, VTDIC_ERR_TLS_UNSUPPORTED_CERTIFICATE},
    {44, VTDIC_ERR_TLS_CERTIFICATE_REVOKED},
    {45, VTDIC_ERR_TLS_CERTIFICATE_EXPIRED},
    {46, VTDIC_ERR_TLS_CERTIFICATE_UNKNOWN},
    {47, VTDIC_ERR_TLS_ILLEGAL_PARAMETER},
    {48, VTDIC_ERR_TLS_UNKNOWN_CA},
    {49, VTDIC_ERR_TLS_ACCESS_DENIED},
    {50, VTDIC_ERR_TLS_DECODE_ERROR},
    {51, VTDIC_ERR_TLS_DECRYPT_ERROR},
    {60, VTDIC_ERR_TLS_EXPORT_RESTRICTION},
    {70, VTDIC_ERR_TLS_PROTOCOL_VERSION},
    {71, VTDIC_ERR_TLS_INSUFFICIENT_SECURITY},
    {80, VTDIC_ERR_TLS_INTERNAL_ERROR},
    {90, VTDIC_ERR_TLS_USER_CANCELLED},
    {100, VTDIC_ERR_TLS_NO_RENEGOTIATION},
    // Later alerts, by their nearest classic kin.
    {86, VTDIC_ERR_TLS_HANDSHAKE_FAILURE},  // inappropriate_fallback
    {109, VTDIC_ERR_TLS_HANDSHAKE_FAILURE}, // missing_extension
    {110, VTDIC_ERR_TLS_HANDSHAKE_FAILURE}, // unsupported_extension
    {111, VTDIC_ERR_TLS_BAD_CERTIFICATE},   // certificate_unobtainable
    {112, VTDIC_ERR_TLS_HANDSHAKE_FAILURE}, // unrecognized_name
    {113, VTDIC_ERR_TLS_BAD_CERTIFICATE},   // bad_certificate_status_response
    {114, VTDIC_ERR_TLS_BAD_CERTIFICATE},   // bad_certificate_hash_value
    {115, VTDIC_ERR_TLS_ACCESS_DENIED},     // unknown_psk_identity
    {116, VTDIC_ERR_TLS_BAD_CERTIFICATE},   // certificate_required
    {120, VTDIC_ERR_TLS_HANDSHAKE_FAILURE}, // no_application_protocol
};

} // namespace

// For example, 48 gives VTDIC_ERR_TLS_UNKNOWN_CA, while 42 and 116 both give
// VTDIC_ERR_TLS_BAD_CERTIFICATE.
int AlertResult(int description) {
  for (const AlertCode &alert : kAlerts)
    if (alert.description == description)
      return alert.result;
  // Success here means only that the table has no row; TlsSession::NoteAlert then stores nothing.
  return VTDIC_OK;
}

} // namespace vtdic::net
