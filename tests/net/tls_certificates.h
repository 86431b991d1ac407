// Certificates and keys for the TLS tests, made once per test program by the openssl command
// in a folder of their own: a CA and another CA, server and client certificates of the first
// (RSA, with 127.0.0.1 as their address), the client key encrypted, the server's in DER, an EC
// server certificate, and an expired one made through openssl ca with fixed dates.
#ifndef VTDIC_TESTS_NET_TLS_CERTIFICATES_H
#define VTDIC_TESTS_NET_TLS_CERTIFICATES_H

#include <cstdlib>
#include <fstream>
#include <string>

#include "temp_folder.h"

class TlsCertificates {
public:
  static constexpr const char *kPassword = "secret";

  // The set of the test program; Ready() is false when openssl failed.
  static const TlsCertificates &Get() {
    static const TlsCertificates certificates;
    return certificates;
  }

  bool Ready() const { return m_ready; }
  std::string File(const std::string &name) const { return m_folder.File(name); }
  const std::string &Folder() const { return m_folder.Path(); }

private:
  TlsCertificates() { m_ready = !m_folder.Path().empty() && Make(); }

  bool Run(const std::string &command) const {
    return std::system(
               ("cd '" + m_folder.Path() + "' && " + command + " >>make.log 2>&1").c_str()) == 0;
  }

  void Write(const std::string &name, const std::string &text) const {
    std::ofstream(File(name)) << text;
  }

  bool Leaf(const std::string &name, const std::string &key) const {
    return Run("openssl req -new -key " + key + " -out " + name + ".csr -subj /CN=" + name) &&
           Run("openssl x509 -req -in " + name +
               ".csr -CA ca.pem -CAkey ca.key -CAcreateserial"
               " -days 30 -out " +
               name + ".pem -extfile leaf.ext");
  }

  bool Make() const {
    Write("leaf.ext", "subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth,clientAuth\n");
    Write("ca.cnf", "[ca]\ndefault_ca=own\n[own]\ndatabase=index.txt\nnew_certs_dir=.\n"
                    "serial=serial\ndefault_md=sha256\npolicy=any\ncopy_extensions=copy\n"
                    "[any]\ncommonName=supplied\n");
    Write("index.txt", "");
    Write("serial", "01\n");
    const std::string ca = " -days 30 -addext basicConstraints=critical,CA:TRUE"
                           " -addext keyUsage=critical,keyCertSign,cRLSign";
    return Run("openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -subj "
               "'/CN=Test CA'" +
               ca) &&
           Run("openssl req -x509 -newkey rsa:2048 -nodes -keyout other-ca.key -out other-ca.pem"
               " -subj '/CN=Other CA'" +
               ca) &&
           Run("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out srv.key") &&
           Run("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out cli.key") &&
           Run("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out ec.key") &&
           Leaf("srv", "srv.key") && Leaf("cli", "cli.key") && Leaf("ec", "ec.key") &&
           Run("openssl pkey -in cli.key -aes-256-cbc -passout pass:" + std::string(kPassword) +
               " -out cli-enc.key") &&
           Run("openssl x509 -in srv.pem -outform DER -out srv.der") &&
           Run("openssl pkey -in srv.key -outform DER -out srv.key.der") &&
           Run("openssl req -new -key srv.key -out expired.csr -subj /CN=expired") &&
           Run("openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in expired.csr"
               " -out expired.pem -notext -startdate 20200101000000Z -enddate 20200201000000Z"
               " -extfile leaf.ext");
  }

  TempFolder m_folder;
  bool m_ready = false;
};

#endif
