// TLS alert descriptions as the library's result codes (128 to 150).
#ifndef VTDIC_NET_TLS_TLS_ALERTS_H
#define VTDIC_NET_TLS_TLS_ALERTS_H

namespace vtdic::net {

// The result code of an alert description; 0 for one without a code. Alerts that came after
// the classic table (TLS 1.3's certificate_required and its kin) take the nearest code.
int AlertResult(int description);

} // namespace vtdic::net

#endif
