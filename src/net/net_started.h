// Whether the application has started the network (VDicomNet::StartUp).
#ifndef VTDIC_NET_NET_STARTED_H
#define VTDIC_NET_NET_STARTED_H

namespace vtdic::net {

bool NetworkStarted();

} // namespace vtdic::net

#endif
