/* Compiled as C99: a C caller sets up TLS and ISCL connections through the flat functions. */
#include <stddef.h>

#include <vtdic/flat.h>

/* 0 when every step gave what it should, else the number of the first step that did not. */
int vtdic_c99_secure(void) {
  tagSSL_CTX_CREATE record = {0};
  VDicomNet *tls, *iscl;
  int result = 0;
  record.size = sizeof record;
  record.flags = 32;
  if (V_DicomCreateNetExt(NULL, 0xABCD0002u, &record) != NULL)
    return 1;
  record.flags = VTDIC_TLS_RECORD_VERIFY_MODE;
  record.verifyMode = 1;
  tls = V_DicomCreateNetExt(NULL, 0xABCD0002u, &record);
  if (!tls)
    return 2;
  iscl = V_DicomCreateNet(NULL, 0xABCD0001u);
  if (!iscl)
    result = 3;
  else if (V_DicomGetSecureMode(tls) != 0xABCD0002u || V_DicomGetIsSecureConnected(tls) != 0)
    result = 4;
  else if (V_DicomGetEncryptKeyLengthTLS(tls, V_CIPHERSUITE_EDH_RSA_DES_CBC3_SHA) != 168 ||
           V_DicomSetCipherToIndexTLS(tls, 15, 18) != VTDIC_ERR_ARGUMENT ||
           V_DicomGetCiphersuiteTLS(iscl) != VTDIC_ERR_SECURE_MODE)
    result = 5;
  else if (V_DicomSetDefaultEncryptionISCL(iscl, VTDIC_ISCL_DES_CBC) != VTDIC_OK ||
           V_DicomSetIndexForEncryptISCL(iscl, VTDIC_ISCL_SESSION_KEY) != VTDIC_OK ||
           V_DicomGetIndexForEncryptISCL(iscl) != VTDIC_ISCL_SESSION_KEY ||
           V_DicomGetStatusISCL(iscl) != 0 || V_DicomIsISCLQueueEmpty(iscl) != 1 ||
           V_DicomSetDefaultSigningISCL(tls, VTDIC_ISCL_MD5) != VTDIC_ERR_SECURE_MODE)
    result = 6;
  V_DicomFreeNet(iscl);
  V_DicomFreeNet(tls);
  return result;
}
