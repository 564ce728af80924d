/*
 * Decides from plain text and numbers which documents may talk to the program, which keys they
 * lose and what a failed load reports, and builds the scripts that carry calls both ways. The
 * document check and the browser's pattern both go through AddressOrigin, so they work on the same
 * normalised form. A page's call becomes a document event in the page script, which the bridge
 * script hears and posts to the program; a program's call is wrapped so that the page script
 * announces its token first. The C++ functions keep no state between calls: the token and the
 * waiting requests live in the bridge script.
 */
#include "launcher/browser/bridge_rules.h"

#include <cctype>

namespace orvyn::launcher {
namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 0x7F are where char is signed.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool AllDigits(std::string_view text) {
  // Five digits at most keep std::stoul from overflowing and throwing; the caller still has to
  // refuse values such as 99999.
  if (text.empty() || text.size() > 5)
    return false;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
  }
  return true;
}

// The failure numbers a Windows browser reports for a navigation that failed below HTTP.
constexpr uint32_t INET_E_CANNOT_CONNECT = 0x800C0004u;
constexpr uint32_t INET_E_RESOURCE_NOT_FOUND = 0x800C0005u;
constexpr uint32_t INET_E_OBJECT_NOT_FOUND = 0x800C0006u;
constexpr uint32_t INET_E_DOWNLOAD_FAILURE = 0x800C0008u;
constexpr uint32_t INET_E_CONNECTION_TIMEOUT = 0x800C000Bu;
constexpr uint32_t INET_E_UNKNOWN_PROTOCOL = 0x800C000Du;
constexpr uint32_t INET_E_INVALID_CERTIFICATE = 0x800C0019u;

}  // namespace

std::u16string JoinPageArguments(const std::vector<std::u16string>& arguments) {
  std::u16string joined;
  // The arguments a, b, c become "c,b,a". Commas inside an argument are not escaped, so the joined
  // text does not show where one argument ends.
  for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) {
    if (it != arguments.rbegin())
      joined += u',';
    joined += *it;
  }
  return joined;
}

std::string AddressOrigin(std::string_view url) {
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos || schemeEnd == 0)
    return {};
  const std::string scheme = Lower(url.substr(0, schemeEnd));
  if (scheme != "http" && scheme != "https")
    return {};
  std::string_view rest = url.substr(schemeEnd + 3);
  const size_t authorityEnd = rest.find_first_of("/?#");
  const std::string_view authority =
      authorityEnd == std::string_view::npos ? rest : rest.substr(0, authorityEnd);
  // User information is refused outright, since the text before the @ can look like the host while
  // the real host follows it.
  if (authority.empty() || authority.find('@') != std::string_view::npos)
    return {};
  for (char c : authority) {
    // Browsers read a backslash in such addresses as a slash, so accepting one could make this
    // parser and the browser disagree on where the host ends. The cast lets bytes from 0x80 up
    // pass, which as signed values would fall below 0x20.
    if (static_cast<unsigned char>(c) <= 0x20 || c == '\\' || c == 0x7F)
      return {};
  }
  std::string_view host = authority;
  std::string_view port;
  // An IPv6 host has colons of its own, so the port is looked for only after the closing bracket:
  // [::1]:8443 gives host [::1] and port 8443.
  if (authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos)
      return {};
    host = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':')
        return {};
      port = after.substr(1);
    }
  } else {
    // The split is at the first colon; a second one lands in the port, where AllDigits refuses it.
    const size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
    }
  }
  if (host.empty())
    return {};
  std::string origin = scheme + "://" + Lower(host);
  // A colon with nothing after it counts as no port at all.
  if (!port.empty()) {
    if (!AllDigits(port))
      return {};
    unsigned long number = std::stoul(std::string(port));
    if (number == 0 || number > 65535)
      return {};
    const unsigned long usual = scheme == "https" ? 443 : 80;
    // Leaving out the usual port makes equal origins equal as text: for https, Host:443, host:0443
    // and host all end as host.
    if (number != usual)
      origin += ":" + std::to_string(number);
  }
  return origin;
}

bool IsPublisherDocument(std::string_view url, const std::vector<std::string>& allowedOrigins) {
  const std::string origin = AddressOrigin(url);
  // This also turns away the empty origin of a malformed address, which would otherwise equal the
  // empty origin of a malformed allowed entry.
  if (origin.rfind("https://", 0) != 0)
    return false;
  for (const std::string& allowed : allowedOrigins) {
    // The allowed entry is normalised like the address, so capitals or an explicit usual port in
    // the settings still match.
    if (AddressOrigin(allowed + "/") == origin)
      return true;
  }
  return false;
}

std::string OriginPattern(std::string_view origin) {
  const std::string normal = AddressOrigin(std::string(origin) + "/");
  if (normal.empty())
    return {};
  // The browser's patterns name a scheme and a host; the port is left to IsPublisherDocument.
  const size_t hostStart = normal.find("://") + 3;
  // The port is cut off, but a bracketed host is cut after its bracket, since its first colon
  // belongs to the address. AddressOrigin has already made sure that the bracket closes.
  size_t hostEnd = normal.size();
  if (normal[hostStart] == '[')
    hostEnd = normal.find(']', hostStart) + 1;
  else if (const size_t colon = normal.find(':', hostStart); colon != std::string::npos)
    hostEnd = colon;
  return normal.substr(0, hostEnd) + "/*";
}

bool IsSwallowedKey(unsigned keyval, bool control, bool alt) {
  if (keyval == KEY_SYMBOL_F5)
    return true;
  // Ctrl with Alt passes because AltGr arrives as that pair on Windows, and swallowing it would
  // stop users typing the characters it gives.
  if (!control || alt)
    return false;
  switch (keyval) {
    case 'c':
    case 'C':
    case 'v':
    case 'V':
    case 'x':
    case 'X':
      return false;
    default:
      return true;
  }
}

bool IsSwallowedVirtualKey(unsigned virtualKey, bool control, bool alt) {
  if (virtualKey == VIRTUAL_KEY_F5)
    return true;
  if (!control || alt)
    return false;
  return virtualKey != 'C' && virtualKey != 'V' && virtualKey != 'X';
}

int32_t NavigationFailureStatus(NavigationFailure failure) {
  // Other keeps this starting value, as would a number outside the enumeration.
  uint32_t status = INET_E_DOWNLOAD_FAILURE;
  switch (failure) {
    case NavigationFailure::HostNotFound:
      status = INET_E_RESOURCE_NOT_FOUND;
      break;
    case NavigationFailure::CannotConnect:
      status = INET_E_CANNOT_CONNECT;
      break;
    case NavigationFailure::TimedOut:
      status = INET_E_CONNECTION_TIMEOUT;
      break;
    case NavigationFailure::Certificate:
      status = INET_E_INVALID_CERTIFICATE;
      break;
    case NavigationFailure::UnknownProtocol:
      status = INET_E_UNKNOWN_PROTOCOL;
      break;
    case NavigationFailure::ResourceNotFound:
      status = INET_E_OBJECT_NOT_FOUND;
      break;
    case NavigationFailure::Other:
      break;
  }
  // The top bit is set in each of these numbers, so the result is negative (0x800C0008 becomes
  // -2146697208) and cannot be mistaken for an HTTP status.
  return static_cast<int32_t>(status);
}

std::u16string NavigateErrorTarget(std::u16string_view url) {
  if (url.substr(0, 5) == u"https")
    return u"HTTPS System Error";
  return std::u16string(url);
}

// The arguments cross to the bridge's world as one JSON string in the event's detail, and the
// event name must be the same in both scripts. The runner posts the token before running the call,
// so commands sent from inside the call already count as after it. Where window.external cannot be
// redefined, user is set on the existing object instead.
std::string PageWorldBridgeScript() {
  // Runs before the page's own scripts, so what it takes from the page's globals is still the
  // browser's own.
  return std::string(R"JS((function () {
  if (window.top !== window) return;
  var send = Document.prototype.dispatchEvent;
  var Event = window.CustomEvent;
  var toText = String;
  var encode = JSON.stringify;
  var define = Object.defineProperty;
  var doc = document;
  function post(sent) {
    send.call(doc, new Event('orvyn-external-user', { detail: encode(sent) }));
  }
  function user() {
    var texts = [];
    for (var i = 0; i < arguments.length; ++i) texts[i] = toText(arguments[i]);
    post({ texts: texts });
  }
  function programCall(token, run) {
    post({ begun: token });
    run();
  }
  var external = Object.freeze({ user: user });
  try {
    define(window, 'external', { value: external, configurable: false, enumerable: true,
                                 writable: false });
  } catch (e) {
    try { window.external.user = user; } catch (f) {}
  }
  try { define(window, ')JS") +
         PROGRAM_CALL_RUNNER + R"JS(', { value: programCall }); } catch (e) {}
})();)JS";
}

std::string ProgramCallScript(std::string_view token, std::string_view script) {
  // A page without the runner (none can replace it) still gets the call, never begun.
  return std::string("(window.") + PROGRAM_CALL_RUNNER + " || function (token, run) { run(); })('" +
         std::string(token) + "', function () {\n" + std::string(script) + "\n});";
}

// Only a command of exactly one text that names a state request takes the queued way; with a
// second argument it is posted like the rest. If a page sends requestConfig three times before the
// first is taken, one message is on its way and the other two merge into a single repeat, sent
// once the first is taken. A rejected promise frees the request as well, so a failure cannot block
// that name for good. The table has no prototype, so a text such as "toString" finds nothing in
// it.
std::string BridgeWorldScript() {
  std::string requests;
  for (const char* name : STATE_REQUESTS)
    requests += std::string(requests.empty() ? "'" : ", '") + name + "'";
  return std::string(R"JS((function () {
  if (window.top !== window) return;
  var handlers = window.webkit.messageHandlers;
  var handler = handlers.)JS") +
         BRIDGE_HANDLER + R"JS(;
  var requestHandler = handlers.)JS" +
         BRIDGE_REQUEST_HANDLER + R"JS(;
  // Half of a surrogate pair cannot travel as UTF-8: it becomes U+FFFD, as in any text the web
  // hands on, rather than cutting the text there.
  var wellFormed = String.prototype.toWellFormed;
  var lone = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
  function whole(t) {
    t = String(t);
    return wellFormed ? wellFormed.call(t) : t.replace(lone, '\uFFFD');
  }
  // The token of the program's call last begun in this document, sent with every command after
  // it: the program's own word on which of its calls the page had when it sent the command.
  var begun = '';
  // Requests the program answers with its state as it is when it takes them. While one is on its
  // way and not yet taken, another of its kind adds nothing but a place in the program's queue
  // that every later command of the page waits behind: it goes once the first has been taken.
  var requests = Object.create(null);
  [)JS" + requests +
         R"JS(].forEach(function (name) {
    requests[name] = { onItsWay: false, again: false };
  });
  function request(name) {
    var state = requests[name];
    if (state.onItsWay) {
      state.again = true;
      return;
    }
    state.onItsWay = true;
    var taken = function () {
      state.onItsWay = false;
      if (!state.again) return;
      state.again = false;
      request(name);
    };
    requestHandler.postMessage({ call: begun, texts: [name] }).then(taken, taken);
  }
  document.addEventListener('orvyn-external-user', function (event) {
    if (typeof event.detail !== 'string') return;
    var sent;
    try { sent = JSON.parse(event.detail); } catch (e) { return; }
    if (!sent || typeof sent !== 'object') return;
    if (typeof sent.begun === 'string') {
      begun = sent.begun;
      handler.postMessage({ begun: begun });
      return;
    }
    if (!Array.isArray(sent.texts)) return;
    var texts = sent.texts.map(whole);
    if (texts.length === 1 && requests[texts[0]]) {
      request(texts[0]);
      return;
    }
    handler.postMessage({ call: begun, texts: texts });
  }, true);
})();)JS";
}

std::string HostStyleSheet() {
  // Zero-sized bars disappear while the page can still be scrolled.
  return "body { background-color: #000000; }\n"
         "::-webkit-scrollbar { width: 0; height: 0; }\n";
}

}  // namespace orvyn::launcher
