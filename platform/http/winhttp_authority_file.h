#pragma once
// Trust in the authorities of one PEM file, beside the system's: the way tests and the local
// servers hand over their test authority on Windows without touching the machine's own stores.

#include <windows.h>
// after windows.h, which it builds on
#include <wincrypt.h>

#include <memory>
#include <string>

namespace orvyn::platform {

class AuthorityFile {
 public:
  // Null when the file cannot be read or holds no certificate.
  static std::unique_ptr<AuthorityFile> Load(const std::string& utf8Path);
  ~AuthorityFile();
  AuthorityFile(const AuthorityFile&) = delete;
  AuthorityFile& operator=(const AuthorityFile&) = delete;

  // True when the server's certificate, with the intermediates it sent, is valid now, chains for
  // server use to a root the system trusts or to one of the file's certificates, and names
  // `host` among its alternative names (certificate_host_name.h).
  bool Accepts(PCCERT_CONTEXT serverCertificate, const std::u16string& host) const;

 private:
  explicit AuthorityFile(HCERTSTORE store) : m_store(store) {}
  HCERTSTORE m_store;
};

}  // namespace orvyn::platform
