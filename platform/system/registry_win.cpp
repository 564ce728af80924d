/*
 * Serves the same class from the Windows registry. PlaceOf decides from m_base and m_view where a
 * key lies: an empty base means the system's own roots, any other base a store below one key of
 * the current user. Methods other than DeleteKey then open or create that key with the rights they
 * need and hold it in a Key. Value reads meet in QueryValue and writes in WriteValue, which deal
 * in raw bytes; the typed methods around them convert numbers and text, UTF-8 outside and UTF-16
 * inside.
 */
#include "platform/system/registry.h"

#include "platform/core/system_handle_win.h"
#include "platform/core/utf8_wide_win.h"
#include "platform/system/registry_names.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace orvyn::platform {
namespace {

constexpr const wchar_t* kOwnStoresKey = L"Software\\halcyon-registry";

// Turns the status of RegCloseKey, where success is zero, into the bool that the handle's closer
// returns.
bool CloseRegistryKey(HKEY key) {
  return ::RegCloseKey(key) == ERROR_SUCCESS;
}
using Key = SystemHandle<HKEY, CloseRegistryKey>;

// Windows separates keys by the backslash alone and takes '/' as part of a name, so the path is
// rebuilt from its components whichever separator the caller used. No components give an empty
// path, which names the root.
std::wstring JoinKeyPath(const std::vector<std::string>& components) {
  std::wstring path;
  for (const std::string& component : components) {
    if (!path.empty())
      path += L'\\';
    path += WideFromUtf8(component);
  }
  return path;
}

// A key's values and sub-keys are listed by name; names are at most 16383 units long.
constexpr DWORD kMaxNameUnits = 16384;

}  // namespace

Registry::Registry(std::filesystem::path base) : m_base(std::move(base)) {}

// The empty base is the mark by which PlaceOf picks the system's own registry.
Registry Registry::Default() {
  return Registry(std::filesystem::path());
}

// The view is set on the copy alone; the registry asked keeps its own.
Registry Registry::InView(RegistryView view) const {
  Registry copy = *this;
  copy.m_view = view;
  return copy;
}

namespace {

struct Place {
  HKEY root = nullptr;
  std::wstring path;  // below the root
  // Goes with each open, create and delete of the key, so that all of them reach the same view; 0
  // leaves the choice to the system.
  REGSAM viewFlag = 0;
};

// Where a key of the registry lies: in the system's root, or, for a store of its own, below the
// store's key (where views do not apply: HKEY_CURRENT_USER\Software has one view).
std::optional<Place> PlaceOf(const std::filesystem::path& base, RegistryView view,
                             RegistryRoot root, std::string_view keyPath) {
  const auto components = RegistryKeyComponents(keyPath);
  if (!components)
    return std::nullopt;
  Place place;
  if (base.empty()) {
    place.root = root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    place.viewFlag = view == RegistryView::Bits32   ? KEY_WOW64_32KEY
                     : view == RegistryView::Bits64 ? KEY_WOW64_64KEY
                                                    : 0;
    place.path = JoinKeyPath(*components);
    return place;
  }
  std::wstring store = base.wstring();
  // The base has to be one key name, and a backslash would split it into nested keys. Base C:\a\b
  // with key path X under LocalMachine gives Software\halcyon-registry\C:/a/b\HKLM\X.
  std::replace(store.begin(), store.end(), L'\\', L'/');
  place.root = HKEY_CURRENT_USER;
  place.path = std::wstring(kOwnStoresKey) + L"\\" + store +
               (root == RegistryRoot::LocalMachine ? L"\\HKLM" : L"\\HKCU");
  // An empty key path stops at the store's HKLM or HKCU key, without a trailing backslash.
  if (!components->empty())
    place.path += L"\\" + JoinKeyPath(*components);
  return place;
}

// Does not create a missing key, so reading and deleting leave no new keys behind.
bool OpenKey(const Place& place, REGSAM access, Key& key) {
  return ::RegOpenKeyExW(place.root, place.path.c_str(), 0, access | place.viewFlag, key.Out()) ==
         ERROR_SUCCESS;
}

// RegCreateKeyExW opens a key that is already there and makes missing parents on the way, so
// callers need not test for it first.
bool CreateKeyAt(const Place& place, Key& key) {
  return ::RegCreateKeyExW(place.root, place.path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_READ | KEY_WRITE | place.viewFlag, nullptr, key.Out(),
                           nullptr) == ERROR_SUCCESS;
}

// Types other than these two give nothing: a binary value shows up in ListValues, yet GetValueType
// has no answer for it.
std::optional<RegistryValueType> TypeOf(DWORD type) {
  if (type == REG_DWORD)
    return RegistryValueType::Dword;
  if (type == REG_SZ)
    return RegistryValueType::String;
  return std::nullopt;
}

// The value's type and bytes; nothing when the key or the value is missing or invalid.
std::optional<std::pair<DWORD, std::string>> QueryValue(const std::optional<Place>& place,
                                                        std::string_view name) {
  if (!place || !IsValidRegistryValueName(name))
    return std::nullopt;
  Key key;
  if (!OpenKey(*place, KEY_QUERY_VALUE, key))
    return std::nullopt;
  const std::wstring wideName = WideFromUtf8(name);
  // The first call asks for the size, the second fetches that many bytes. Another process may
  // change the value between them, so each round asks for the size again.
  for (;;) {
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    std::string bytes(size, '\0');
    const LSTATUS status = ::RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &type,
                                              reinterpret_cast<BYTE*>(bytes.data()), &size);
    if (status == ERROR_MORE_DATA)
      continue;  // the value grew in between
    if (status != ERROR_SUCCESS)
      return std::nullopt;
    // The value may have shrunk since the first call; size now holds the count of bytes really
    // copied.
    bytes.resize(size);
    return std::make_pair(type, std::move(bytes));
  }
}

}  // namespace

bool Registry::KeyExists(RegistryRoot root, std::string_view keyPath) const {
  const auto place = PlaceOf(m_base, m_view, root, keyPath);
  Key key;
  // A key that exists but refuses KEY_READ to this user counts as missing.
  return place && OpenKey(*place, KEY_READ, key);
}

bool Registry::CreateKey(RegistryRoot root, std::string_view keyPath) {
  const auto place = PlaceOf(m_base, m_view, root, keyPath);
  Key key;
  return place && CreateKeyAt(*place, key);
}

// The system deletes only keys without sub-keys, with their values.
bool Registry::DeleteKey(RegistryRoot root, std::string_view keyPath) {
  const auto place = PlaceOf(m_base, m_view, root, keyPath);
  // An empty path would mean one of the system's roots, which is refused. In a store of its own
  // the path is never empty, because it starts with the store's key.
  if (!place || place->path.empty())
    return false;
  return ::RegDeleteKeyExW(place->root, place->path.c_str(), place->viewFlag, 0) == ERROR_SUCCESS;
}

std::vector<std::string> Registry::ListSubkeys(RegistryRoot root, std::string_view keyPath) const {
  std::vector<std::string> names;
  const auto place = PlaceOf(m_base, m_view, root, keyPath);
  Key key;
  if (!place || !OpenKey(*place, KEY_ENUMERATE_SUB_KEYS, key))
    return names;
  std::wstring name(kMaxNameUnits, L'\0');
  for (DWORD index = 0;; ++index) {
    // length goes in as the room in the buffer and comes back as the name's length without its
    // zero, so it has to be reset each round; otherwise a short name would leave too little room
    // for the next.
    DWORD length = kMaxNameUnits;
    // Any failure ends the list, the usual one being that no entry is left at this index.
    if (::RegEnumKeyExW(key.Get(), index, name.data(), &length, nullptr, nullptr, nullptr,
                        nullptr) != ERROR_SUCCESS) {
      break;
    }
    // The length bounds the name, as the buffer may still hold the tail of a longer earlier one.
    names.push_back(Utf8FromWide(std::wstring_view(name.data(), length)));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Registry::ListValues(RegistryRoot root, std::string_view keyPath) const {
  std::vector<std::string> names;
  const auto place = PlaceOf(m_base, m_view, root, keyPath);
  Key key;
  if (!place || !OpenKey(*place, KEY_QUERY_VALUE, key))
    return names;
  std::wstring name(kMaxNameUnits, L'\0');
  // Values of every type are listed, also those the typed reads refuse. The unnamed value comes
  // back with length 0 and sorts first.
  for (DWORD index = 0;; ++index) {
    DWORD length = kMaxNameUnits;
    DWORD type = 0;
    if (::RegEnumValueW(key.Get(), index, name.data(), &length, nullptr, &type, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    names.push_back(Utf8FromWide(std::wstring_view(name.data(), length)));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<RegistryValueType> Registry::GetValueType(RegistryRoot root, std::string_view keyPath,
                                                        std::string_view name) const {
  const auto value = QueryValue(PlaceOf(m_base, m_view, root, keyPath), name);
  return value ? TypeOf(value->first) : std::nullopt;
}

std::optional<uint32_t> Registry::ReadDword(RegistryRoot root, std::string_view keyPath,
                                            std::string_view name) const {
  const auto value = QueryValue(PlaceOf(m_base, m_view, root, keyPath), name);
  // The registry does not check that a REG_DWORD has four bytes, so a shorter one is refused
  // before the copy below could read past its end.
  if (!value || value->first != REG_DWORD || value->second.size() < sizeof(uint32_t))
    return std::nullopt;
  uint32_t number = 0;
  // memcpy because the bytes carry no promise of alignment for a uint32_t; WriteDword copies them
  // in the same byte order.
  std::memcpy(&number, value->second.data(), sizeof number);
  return number;
}

std::optional<std::string> Registry::ReadString(RegistryRoot root, std::string_view keyPath,
                                                std::string_view name) const {
  const auto value = QueryValue(PlaceOf(m_base, m_view, root, keyPath), name);
  if (!value || value->first != REG_SZ)
    return std::nullopt;
  // The stored text may or may not carry its terminating zero; it ends at the first one.
  std::wstring text(value->second.size() / sizeof(wchar_t), L'\0');
  // Whole units only: the division drops an odd last byte, so 7 bytes give 3 units and the copy
  // takes 6.
  std::memcpy(text.data(), value->second.data(), text.size() * sizeof(wchar_t));
  // c_str() adds a zero of its own, so wcslen stops even when the stored text has none. "de"
  // stored with its zero is 3 units and shrinks to 2.
  text.resize(std::wcslen(text.c_str()));
  return Utf8FromWide(text);
}

bool Registry::WriteValue(RegistryRoot root, std::string_view keyPath, std::string_view name,
                          RegistryValueType type, std::string_view bytes) {
  const auto place = PlaceOf(m_base, m_view, root, keyPath);
  Key key;
  if (!place || !IsValidRegistryValueName(name) || !CreateKeyAt(*place, key))
    return false;
  // The enumerator's number is passed as the system's type code, so RegistryValueType must keep to
  // the values of REG_DWORD and REG_SZ. The call replaces type and data together, so no value of
  // the other type has to be removed.
  return ::RegSetValueExW(key.Get(), WideFromUtf8(name).c_str(), 0, static_cast<DWORD>(type),
                          reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

bool Registry::WriteDword(RegistryRoot root, std::string_view keyPath, std::string_view name,
                          uint32_t value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  return WriteValue(root, keyPath, name, RegistryValueType::Dword,
                    std::string_view(bytes, sizeof bytes));
}

bool Registry::WriteString(RegistryRoot root, std::string_view keyPath, std::string_view name,
                           std::string_view value) {
  // Must outlive the call below, which gets a view into it. "de" is passed as (2 + 1) * 2 = 6
  // bytes.
  const std::wstring text = WideFromUtf8(value);
  // With its terminating zero, as the system's readers expect.
  return WriteValue(root, keyPath, name, RegistryValueType::String,
                    std::string_view(reinterpret_cast<const char*>(text.c_str()),
                                     (text.size() + 1) * sizeof(wchar_t)));
}

bool Registry::DeleteValue(RegistryRoot root, std::string_view keyPath, std::string_view name) {
  const auto place = PlaceOf(m_base, m_view, root, keyPath);
  Key key;
  // Opened, not created: deleting from a missing key returns false and leaves no empty key. An
  // empty name deletes the key's default value.
  if (!place || !IsValidRegistryValueName(name) || !OpenKey(*place, KEY_SET_VALUE, key))
    return false;
  return ::RegDeleteValueW(key.Get(), WideFromUtf8(name).c_str()) == ERROR_SUCCESS;
}

}  // namespace orvyn::platform
