// The data set flags a message is written and read with, by the transfer syntax accepted for
// its presentation context.
#ifndef VTDIC_NET_MESSAGE_ENCODING_H
#define VTDIC_NET_MESSAGE_ENCODING_H

#include <cstdint>

namespace vtdic::net {

// Command sets (command non-zero) are always implicit VR little endian. Every encapsulated
// syntax travels in explicit VR little endian, deflated explicit little endian with
// VTDIC_DS_DEFLATED; a UID not known here is taken as implicit VR little endian.
uint16_t MessageEncoding(unsigned int command, const char *transferSyntax);

} // namespace vtdic::net

#endif
