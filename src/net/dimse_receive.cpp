// VDicomNet: a complete received message decoded and raised as OnReceiveData, then as the
// notification of its command field; the defaults of all of them.
#include <vtdic/dataset.h>
#include <vtdic/net.h>

#include "net/dimse_command.h"
#include "net/upper_layer.h"

void VDicomNet::ReceiveData(uint8_t identifier, VDicomDS *command, VDicomDS *data) {
  vtdic::net::ReceivedCommand received;
  vtdic::net::ReadCommand(*command, received);
  const vtdic::net::CommandArguments &a = received.arguments;
  const vtdic::net::SinkWatch watch(m_pSink);
  OnReceiveData(identifier, command, data);
  if (!watch.Alive())
    return;
  switch (a.commandField) {
  case 0x0001:
    OnReceiveCStoreRequest(identifier, a.messageId, a.affectedClass, a.affectedInstance,
                           a.priority, a.moveOriginatorTitle, a.moveOriginatorId, data);
    break;
  case 0x8001:
    OnReceiveCStoreResponse(identifier, a.respondedTo, a.affectedClass, a.affectedInstance,
                            a.status);
    break;
  case 0x0020:
    OnReceiveCFindRequest(identifier, a.messageId, a.affectedClass, a.priority, data);
    break;
  case 0x8020:
    OnReceiveCFindResponse(identifier, a.respondedTo, a.affectedClass, a.status, data);
    break;
  case 0x0010:
    OnReceiveCGetRequest(identifier, a.messageId, a.affectedClass, a.priority, data);
    break;
  case 0x8010:
    OnReceiveCGetResponse(identifier, a.respondedTo, a.affectedClass, a.status, a.remaining,
                          a.completed, a.failed, a.warning, data);
    break;
  case 0x0021:
    OnReceiveCMoveRequest(identifier, a.messageId, a.affectedClass, a.priority,
                          a.moveDestination, data);
    break;
  case 0x8021:
    OnReceiveCMoveResponse(identifier, a.respondedTo, a.affectedClass, a.status, a.remaining,
                           a.completed, a.failed, a.warning, data);
    break;
  case 0x0FFF:
    OnReceiveCCancelRequest(identifier, a.respondedTo);
    break;
  case 0x0030:
    OnReceiveCEchoRequest(identifier, a.messageId, a.affectedClass);
    break;
  case 0x8030:
    OnReceiveCEchoResponse(identifier, a.respondedTo, a.affectedClass, a.status);
    break;
  case 0x0100:
    OnReceiveNReportRequest(identifier, a.messageId, a.affectedClass, a.affectedInstance,
                            a.eventType, data);
    break;
  case 0x8100:
    OnReceiveNReportResponse(identifier, a.respondedTo, a.affectedClass, a.affectedInstance,
                             a.status, a.eventType, data);
    break;
  case 0x0110:
    OnReceiveNGetRequest(identifier, a.messageId, a.requestedClass, a.requestedInstance,
                         a.attributes, a.attributeCount);
    break;
  case 0x8110:
    OnReceiveNGetResponse(identifier, a.respondedTo, a.affectedClass, a.affectedInstance,
                          a.status, data);
    break;
  case 0x0120:
    OnReceiveNSetRequest(identifier, a.messageId, a.requestedClass, a.requestedInstance, data);
    break;
  case 0x8120:
    OnReceiveNSetResponse(identifier, a.respondedTo, a.affectedClass, a.affectedInstance,
                          a.status, data);
    break;
  case 0x0130:
    OnReceiveNActionRequest(identifier, a.messageId, a.requestedClass, a.requestedInstance,
                            a.actionType, data);
    break;
  case 0x8130:
    OnReceiveNActionResponse(identifier, a.respondedTo, a.affectedClass, a.affectedInstance,
                             a.status, a.actionType, data);
    break;
  case 0x0140:
    OnReceiveNCreateRequest(identifier, a.messageId, a.affectedClass, a.affectedInstance, data);
    break;
  case 0x8140:
    OnReceiveNCreateResponse(identifier, a.respondedTo, a.affectedClass, a.affectedInstance,
                             a.status, data);
    break;
  case 0x0150:
    OnReceiveNDeleteRequest(identifier, a.messageId, a.requestedClass, a.requestedInstance);
    break;
  case 0x8150:
    OnReceiveNDeleteResponse(identifier, a.respondedTo, a.affectedClass, a.affectedInstance,
                             a.status);
    break;
  default:
    OnReceiveUnknown(identifier, command, data);
  }
}

void VDicomNet::OnReceiveCStoreRequest(uint8_t, uint16_t, const char *, const char *, uint16_t,
                                       const char *, uint16_t, VDicomDS *) {}
void VDicomNet::OnReceiveCStoreResponse(uint8_t, uint16_t, const char *, const char *, uint16_t) {}
void VDicomNet::OnReceiveCFindRequest(uint8_t, uint16_t, const char *, uint16_t, VDicomDS *) {}
void VDicomNet::OnReceiveCFindResponse(uint8_t, uint16_t, const char *, uint16_t, VDicomDS *) {}
void VDicomNet::OnReceiveCGetRequest(uint8_t, uint16_t, const char *, uint16_t, VDicomDS *) {}
void VDicomNet::OnReceiveCGetResponse(uint8_t, uint16_t, const char *, uint16_t, uint16_t,
                                      uint16_t, uint16_t, uint16_t, VDicomDS *) {}
void VDicomNet::OnReceiveCMoveRequest(uint8_t, uint16_t, const char *, uint16_t, const char *,
                                      VDicomDS *) {}
void VDicomNet::OnReceiveCMoveResponse(uint8_t, uint16_t, const char *, uint16_t, uint16_t,
                                       uint16_t, uint16_t, uint16_t, VDicomDS *) {}
void VDicomNet::OnReceiveCCancelRequest(uint8_t, uint16_t) {}
void VDicomNet::OnReceiveCEchoRequest(uint8_t, uint16_t, const char *) {}
void VDicomNet::OnReceiveCEchoResponse(uint8_t, uint16_t, const char *, uint16_t) {}
void VDicomNet::OnReceiveNReportRequest(uint8_t, uint16_t, const char *, const char *, uint16_t,
                                        VDicomDS *) {}
void VDicomNet::OnReceiveNReportResponse(uint8_t, uint16_t, const char *, const char *, uint16_t,
                                         uint16_t, VDicomDS *) {}
void VDicomNet::OnReceiveNGetRequest(uint8_t, uint16_t, const char *, const char *,
                                     const uint32_t *, uint32_t) {}
void VDicomNet::OnReceiveNGetResponse(uint8_t, uint16_t, const char *, const char *, uint16_t,
                                      VDicomDS *) {}
void VDicomNet::OnReceiveNSetRequest(uint8_t, uint16_t, const char *, const char *, VDicomDS *) {}
void VDicomNet::OnReceiveNSetResponse(uint8_t, uint16_t, const char *, const char *, uint16_t,
                                      VDicomDS *) {}
void VDicomNet::OnReceiveNActionRequest(uint8_t, uint16_t, const char *, const char *, uint16_t,
                                        VDicomDS *) {}
void VDicomNet::OnReceiveNActionResponse(uint8_t, uint16_t, const char *, const char *, uint16_t,
                                         uint16_t, VDicomDS *) {}
void VDicomNet::OnReceiveNCreateRequest(uint8_t, uint16_t, const char *, const char *,
                                        VDicomDS *) {}
void VDicomNet::OnReceiveNCreateResponse(uint8_t, uint16_t, const char *, const char *, uint16_t,
                                         VDicomDS *) {}
void VDicomNet::OnReceiveNDeleteRequest(uint8_t, uint16_t, const char *, const char *) {}
void VDicomNet::OnReceiveNDeleteResponse(uint8_t, uint16_t, const char *, const char *,
                                         uint16_t) {}
void VDicomNet::OnReceiveUnknown(uint8_t, VDicomDS *, VDicomDS *) {}
