/*
 * Decides whether a server certificate is acceptable when a PEM file supplies extra authorities.
 * Loading parses the file into an in-memory certificate store, which the object then owns and only
 * reads. Each check first matches the host name, then lets Windows build a chain with that store
 * as additional material, and finally compares an untrusted root with the store's own
 * certificates.
 */
#include "platform/http/winhttp_authority_file.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/http/certificate_host_name.h"

namespace orvyn::platform {

namespace {

std::string ReadWholeFile(const std::string& utf8Path) {
  // Going through `char8_t` makes the path be read as UTF-8; a plain `char` string would be taken
  // in the system's code page.
  const std::u8string path(reinterpret_cast<const char8_t*>(utf8Path.data()), utf8Path.size());
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  if (!in)
    return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Adds every certificate block of a PEM text; returns how many were taken.
int AddPemCertificates(HCERTSTORE store, std::string_view text) {
  constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  int added = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t begin = text.find(kBegin, from);
    if (begin == std::string_view::npos)
      break;
    // A block without its end marker stops the scan, but certificates already added stay.
    const std::size_t end = text.find(kEnd, begin);
    if (end == std::string_view::npos)
      break;
    const std::string block(text.substr(begin, end + kEnd.size() - begin));
    // Advanced before decoding, so that a `continue` below moves to the next block instead of
    // meeting the same one forever.
    from = end + kEnd.size();
    DWORD size = 0;
    // The first call, with no buffer, only asks for the decoded size; the second fills the buffer
    // and sets `size` to the bytes written.
    if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
      continue;
    }
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                              CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr)) {
      continue;
    }
    // A certificate that is already in the store is kept and still counts as taken, so duplicates
    // in the file do no harm.
    if (CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                         CERT_STORE_ADD_USE_EXISTING, nullptr)) {
      ++added;
    }
  }
  return added;
}

struct ChainCloser {
  void operator()(PCCERT_CHAIN_CONTEXT chain) const { CertFreeCertificateChain(chain); }
};
using ChainHolder = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainCloser>;

// Looks only at the alternative names: a certificate without that extension is refused, whatever
// its subject says. An address host is compared with IP entries alone, any other host with DNS
// entries alone.
bool NamesHost(PCCERT_CONTEXT certificate, const std::u16string& host) {
  const CERT_INFO* info = certificate->pCertInfo;
  const CERT_EXTENSION* extension =
      CertFindExtension(szOID_SUBJECT_ALT_NAME2, info->cExtension, info->rgExtension);
  if (extension == nullptr)
    return false;
  CERT_ALT_NAME_INFO* names = nullptr;
  DWORD size = 0;
  // The decoder allocates `names` itself, so it has to be released with `LocalFree` after the
  // loop.
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData,
                           extension->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &names,
                           &size)) {
    return false;
  }
  const auto address = CertificateHostAddress(host);
  bool named = false;
  for (DWORD i = 0; i < names->cAltEntry && !named; ++i) {
    const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
    if (address && entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS) {
      // Lengths are compared first, so a 4-byte IPv4 entry is never read as a 16-byte IPv6
      // address.
      named = entry.IPAddress.cbData == address->size() &&
              std::memcmp(entry.IPAddress.pbData, address->data(), address->size()) == 0;
    } else if (!address && entry.dwAltNameChoice == CERT_ALT_NAME_DNS_NAME &&
               entry.pwszDNSName != nullptr) {
      named = CertificateDnsNameMatches(reinterpret_cast<const char16_t*>(entry.pwszDNSName), host);
    }
  }
  LocalFree(names);
  return named;
}

}  // namespace

// An empty file ends like an unreadable one, and so does a text from which no certificate could be
// added.
std::unique_ptr<AuthorityFile> AuthorityFile::Load(const std::string& utf8Path) {
  const std::string text = ReadWholeFile(utf8Path);
  if (text.empty())
    return nullptr;
  CertificateStore store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
  if (!store || AddPemCertificates(store.Get(), text) == 0)
    return nullptr;
  return std::unique_ptr<AuthorityFile>(new AuthorityFile(std::move(store)));
}

bool AuthorityFile::Accepts(PCCERT_CONTEXT serverCertificate, const std::u16string& host) const {
  if (serverCertificate == nullptr || !NamesHost(serverCertificate, host))
    return false;
  // The intermediates the server sent and the file's authorities, for the chain to be built from.
  const CertificateStore extra(CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr));
  // The collection refers to the file's store rather than replacing it, so the server's
  // intermediates can join for this check without changing `m_store`.
  if (!extra || !CertAddStoreToCollection(extra.Get(), m_store.Get(), 0, 0))
    return false;
  if (serverCertificate->hCertStore != nullptr)
    CertAddStoreToCollection(extra.Get(), serverCertificate->hCertStore, 0, 0);

  // A writable array, because the usage list takes non-const `LPSTR` pointers.
  char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
  LPSTR usages[] = {serverAuth};
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof(para);
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  PCCERT_CHAIN_CONTEXT built = nullptr;
  // The null time means now. Certificates in `extra` only help to build the chain; being there
  // does not make a root trusted.
  if (!CertGetCertificateChain(nullptr, serverCertificate, nullptr, extra.Get(), &para, 0, nullptr,
                               &built)) {
    return false;
  }
  const ChainHolder chain(built);
  // The status is a set of bits, so the comparisons below demand an exact value: an expired
  // certificate under an unknown root carries two bits and is refused.
  const DWORD errors = chain->TrustStatus.dwErrorStatus;
  if (errors == CERT_TRUST_NO_ERROR)
    return true;
  // Only an unknown root is forgiven, and only when it is one of the file's own.
  if (errors != CERT_TRUST_IS_UNTRUSTED_ROOT || chain->cChain == 0)
    return false;
  const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
  if (simple->cElement == 0)
    return false;
  // A simple chain runs from the server's certificate at index 0 up to the last element, here the
  // self-signed root.
  PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
  // Looks for this exact certificate, not merely one with the same name. The match comes back as a
  // counted reference, which is why it is freed below.
  PCCERT_CONTEXT known = CertFindCertificateInStore(m_store.Get(), X509_ASN_ENCODING, 0,
                                                    CERT_FIND_EXISTING, root, nullptr);
  if (known == nullptr)
    return false;
  CertFreeCertificateContext(known);
  return true;
}

}  // namespace orvyn::platform
