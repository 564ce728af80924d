/*
 * Checks demo passwords and keeps the sessions they open. SignIn finds the account by name, hashes
 * the given password with that account's salt, and on a match records a new session id against the
 * account's index. AcceptTerms follows that id back to the account. Both hold m_mutex, which
 * guards the accounts and the session tables together.
 */
#include "tools/publisher/demo_accounts.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace orvyn::tools {

std::vector<DemoAccount> DemoAccounts::Builtin() {
  // Digests of "<salt>tidewake".
  return {
      {"player", "full", "halcyon-demo-player",
       "a6894f871b755c18376ef75cf627525e8d1a5d89858c28c80d1ebc23455586c3", 1, 1, 3, true, false},
      {"newcomer", "starter", "halcyon-demo-newcomer",
       "8f395f6261fcacd4df90a73612250e612c68d42fc18f93ba823c1ade8d4d3d77", 0, 0, 2, true, false},
      {"lapsed", "lapsed", "halcyon-demo-lapsed",
       "333cc6a7d98b10f35c37efa886fbf2281b2faff27cc082cc05073b15d314eb09", 1, 1, 1, false, true},
      {"veteran", "veteran", "halcyon-demo-veteran",
       "1033848b48323f0e4deb8e6373721e7669d66d1f84692d07b624574c65bd8821", 1, 1, 3, true, true},
  };
}

DemoAccounts::DemoAccounts(std::vector<DemoAccount> accounts) : m_accounts(std::move(accounts)) {}

std::string DemoAccounts::HashPassword(const std::string& salt, const std::string& password) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  const std::string input = salt + password;
  // A failed digest gives an empty string, which SignIn's length check refuses against a stored
  // 64-digit hash.
  if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    return std::string();
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0xa6 becomes "a6".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

namespace {

std::optional<std::string> NewSessionId() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[24];
  // Without random bytes there is no id, and SignIn then fails rather than open a guessable
  // session.
  if (RAND_bytes(bytes, sizeof(bytes)) != 1)
    return std::nullopt;
  std::string id;
  // 62 letters: the small bias of the modulo does not matter for a demo session id.
  for (unsigned char byte : bytes)
    id += kAlphabet[byte % 62];
  return id;
}

}  // namespace

std::optional<SignedIn> DemoAccounts::SignIn(const std::string& name, const std::string& password) {
  std::lock_guard lock(m_mutex);
  for (std::size_t i = 0; i < m_accounts.size(); ++i) {
    const DemoAccount& account = m_accounts[i];
    if (account.name != name)
      continue;
    const std::string hash = HashPassword(account.salt, password);
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must be equal
    // before it runs.
    if (hash.size() != account.passwordHash.size() ||
        CRYPTO_memcmp(hash.data(), account.passwordHash.data(), hash.size()) != 0) {
      return std::nullopt;
    }
    auto id = NewSessionId();
    if (!id)
      return std::nullopt;
    // The session stores an index, so accounts must not be removed or reordered while sessions
    // exist.
    m_sessions[*id] = i;
    m_sessionOrder.push_back(*id);
    // Map and queue change together: the 1025th session pushes out the oldest id from both.
    if (m_sessionOrder.size() > MAX_SESSIONS) {
      m_sessions.erase(m_sessionOrder.front());
      m_sessionOrder.pop_front();
    }
    return SignedIn{*id, account};
  }
  return std::nullopt;
}

bool DemoAccounts::AcceptTerms(const std::string& sessionId) {
  std::lock_guard lock(m_mutex);
  const auto it = m_sessions.find(sessionId);
  if (it == m_sessions.end())
    return false;
  // This changes the stored account, so a SignedIn copy handed out earlier keeps its old value.
  m_accounts[it->second].termsAccepted = true;
  return true;
}

}  // namespace orvyn::tools
