#pragma once
// The accounts a player can sign in with at the local publisher. Passwords are kept only as salted
// SHA-256 digests and compared in constant time; a sign-in opens a session with a fresh random id,
// which is what the launcher later carries as the player's session.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orvyn::tools {

struct DemoAccount {
  std::string name;
  std::string kind;          // what the account shows off: "full", "starter", "lapsed", "veteran"
  std::string salt;          // prepended to the password before hashing
  std::string passwordHash;  // SHA-256 of salt + password, lowercase hex
  int maxExpansion = 0;      // highest expansion the account is entitled to
  int product = 0;           // 0: the starter product, which may create a character early
  int region = 2;            // 1 Japan, 2 North America, 3 Europe
  bool playable = true;      // false: the subscription has lapsed
  bool termsAccepted = false;
};

struct SignedIn {
  std::string sessionId;  // 24 letters and digits
  DemoAccount account;
};

class DemoAccounts {
 public:
  // The same password opens every demo account; the README and the login page's hint name it.
  static constexpr const char* DEMO_PASSWORD = "tidewake";
  // Sessions kept at once; the oldest is forgotten first.
  static constexpr std::size_t MAX_SESSIONS = 1024;

  // player, newcomer, lapsed and veteran.
  static std::vector<DemoAccount> Builtin();

  explicit DemoAccounts(std::vector<DemoAccount> accounts = Builtin());

  // A new session when the name and password match an account; none otherwise.
  std::optional<SignedIn> SignIn(const std::string& name, const std::string& password);
  // Marks the terms of service accepted for the session's account, so later sign-ins skip them.
  bool AcceptTerms(const std::string& sessionId);
  const std::vector<DemoAccount>& Accounts() const { return m_accounts; }

  static std::string HashPassword(const std::string& salt, const std::string& password);

 private:
  mutable std::mutex m_mutex;
  std::vector<DemoAccount> m_accounts;
  std::map<std::string, std::size_t> m_sessions;  // session id -> account index
  std::deque<std::string> m_sessionOrder;
};

}  // namespace orvyn::tools
