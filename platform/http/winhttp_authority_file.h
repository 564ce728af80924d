#pragma once
// Trust in the authorities of one PEM file, beside the system's: the way tests and the local
// servers hand over their test authority on Windows without touching the machine's own stores.

#include "platform/core/system_handle_win.h"
// after windows.h, which it builds on
#include <wincrypt.h>

#include <memory>
#include <string>
#include <utility>

namespace orvyn::platform {

inline bool CloseCertificateStore(HCERTSTORE store) {
  return CertCloseStore(store, 0) != FALSE;
}
using CertificateStore = SystemHandle<HCERTSTORE, CloseCertificateStore>;

class AuthorityFile {
 public:
  // Null when the file cannot be read or holds no certificate.
  static std::unique_ptr<AuthorityFile> Load(const std::string& utf8Path);

  // True when the server's certificate, with the intermediates it sent, is valid now, chains for
  // server use to a root the system trusts or to one of the file's certificates, and names
  // `host` among its alternative names (certificate_host_name.h).
  bool Accepts(PCCERT_CONTEXT serverCertificate, const std::u16string& host) const;

 private:
  explicit AuthorityFile(CertificateStore store) : m_store(std::move(store)) {}
  const CertificateStore m_store;
};

}  // namespace orvyn::platform
