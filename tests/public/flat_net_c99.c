/* Compiled as C99: a C caller builds an association and opens connections through the flat
   functions. */
#include <string.h>

#include <vtdic/flat.h>

/* 0 when every step gave what it should, else the number of the first step that did not. */
int vtdic_c99_association(void) {
  static const uint8_t extended[] = {1, 0, 1};
  VDicomAssociate *association = V_DicomCreateAssociate(1);
  int result = 0;
  if (!association)
    return 1;
  /* The chain stops at the first failing step, so later steps can build on earlier ones: context 1
     is added in step 3, where adding it twice is refused, and carries the three extended bytes in
     step 4. The refused maximum length of 7 leaves 16384 in force. */
  if (V_DicomSetCalled(association, "STORESCP") != VTDIC_OK ||
      strcmp(V_DicomGetCalled(association), "STORESCP") != 0)
    result = 2;
  else if (V_DicomAddPresentation(association, 1, 0, "1.2.840.10008.1.1") != VTDIC_OK ||
           V_DicomAddTransfer(association, 1, "1.2.840.10008.1.2") != VTDIC_OK ||
           V_DicomAddPresentation(association, 1, 0, "1.2.840.10008.1.1") != VTDIC_ERR_ARGUMENT)
    result = 3;
  else if (V_DicomSetExtended(association, 1, extended, 3) != VTDIC_OK ||
           V_DicomGetLengthExtended(association, 1) != 3 ||
           V_DicomGetExtended(association, 1)[2] != 1)
    result = 4;
  else if (V_DicomSetMaxLength(association, 1, 7) != VTDIC_ERR_ARGUMENT ||
           V_DicomGetMaxLength(association) != 16384)
    result = 5;
  else if (V_DicomDefaultAssociate(association) != VTDIC_OK ||
           V_DicomGetPresentation(association, 0) != 1 || V_DicomIsRoleSelect(association, 1) != 1)
    result = 6;
  /* Reached from every step, passed or failed, so the association is released once. Releasing NULL
     is allowed. */
  V_DicomFreeAssociate(association);
  V_DicomFreeAssociate(NULL);
  return result;
}

/* A server and a client in one thread, pumped until the server has accepted. */
int vtdic_c99_loopback(void) {
  VDicomNet *server, *client;
  char address[VTDIC_NET_ADDRESS_SIZE];
  uint16_t port = 0;
  int round, result = 0;
  /* Start-up comes before any connection object is made, so a failure here can return with nothing
     to release. */
  if (V_DicomStartUp() != VTDIC_OK)
    return 1;
  server = V_DicomCreateNet(NULL, 0xABCD0000u);
  client = V_DicomCreateNet(NULL, 0xABCD0000u);
  /* Listening on port 0 lets the system pick a free port, which V_DicomGetHostInfo then reports
     for the client to use. A second connect on the same client is refused. */
  if (!server || !client)
    result = 2;
  else if (V_DicomListen(server, "127.0.0.1", 0, 4) != VTDIC_OK ||
           V_DicomGetHostInfo(server, address, &port) != VTDIC_OK || port == 0)
    result = 3;
  else if (V_DicomConnect(client, "", 0, "127.0.0.1", port) != VTDIC_OK ||
           V_DicomConnect(client, "", 0, "127.0.0.1", port) != VTDIC_ERR_ALREADY_OPEN)
    result = 4;
  /* The connection completes only while events are pumped, and this one thread serves both ends.
     The limit of 500 rounds turns a connection that never comes up into step 5 instead of an
     endless loop. */
  for (round = 0; !result && round < 500 && !V_DicomIsConnected(client); ++round)
    V_DicomPumpEvents(10);
  /* The quit is requested before the pump, which then returns 2. */
  if (!result && (!V_DicomIsConnected(client) || V_DicomGetQueueSend(client) != 0 ||
                  V_DicomGetSecureMode(client) != 0xABCD0000u || V_DicomGetEventDescriptor() < 0))
    result = 5;
  else if (!result && (V_DicomQuitEvents(V_DicomGetEventLoop()) != VTDIC_OK ||
                       V_DicomPumpEvents(0xFFFFFFFFu) != 2))
    result = 6;
  /* Closing comes before the check, which expects the client to be no longer activated. */
  V_DicomClose(client);
  if (!result && V_DicomIsActivated(client))
    result = 7;
  V_DicomFreeNet(client);
  V_DicomFreeNet(server);
  V_DicomFreeNet(NULL);
  return result;
}
