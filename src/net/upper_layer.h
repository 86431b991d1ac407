// Pieces the upper layer's sending and receiving share.
#ifndef VTDIC_NET_UPPER_LAYER_H
#define VTDIC_NET_UPPER_LAYER_H

#include <vtdic/associate.h>

namespace vtdic::net {

// The accept association names the request's abstract syntaxes (the AC carries none) and,
// with titles, its AE titles.
void CompleteAccept(VDicomAssociate &accept, const VDicomAssociate &request, bool titles);

} // namespace vtdic::net

#endif
