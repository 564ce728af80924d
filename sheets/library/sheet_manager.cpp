/*
 * Keeps loaded sheets in hash buckets, plus an optional table from id to sheet, and fills both
 * from files. Open, SetLanguage and Reload request the list; its arrival reaches OnFileLoaded
 * through FileTarget, ReadList records the ids and requests the headers, and ReadHeader builds and
 * files the sheets. A file may arrive inside its own request, so counters, ids and the language
 * are set before asking. Those three calls set m_success and failures on the way clear it, while
 * m_loadsInFlight counts list and header files and holds back UnloadAll and Tick.
 */
#include "sheets/library/sheet_manager.h"

#include <algorithm>

#include "sheets/library/orphaned_file_targets.h"
#include "sheets/library/sheet_header_reader.h"
#include "sheets/library/sheet_list_reader.h"

namespace orvyn::sheets {
namespace {

// These are bits that travel with the request and come back in the file's context: an urgent
// request for all pages carries 1 | 2 = 3.
constexpr uintptr_t kContextUrgent = 1;
constexpr uintptr_t kContextAllPages = 2;
// Marks the list request itself: a header request whose file happens to look like a list must
// not start another round of header requests (a list naming itself would never end).
constexpr uintptr_t kContextList = 4;

// Callbacks may add or remove listeners, which would upset a walk over the live list, so rounds
// run over this copy.
template <typename T>
std::vector<T*> Snapshot(const std::list<T*>& list) {
  return std::vector<T*>(list.begin(), list.end());
}

// Compares addresses only, so it may be asked about a listener that was destroyed earlier in the
// same round.
template <typename T>
bool Contains(const std::list<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

// Receives the manager's list and header files. Kept apart from the manager so that files still
// on their way when the manager goes are released on arrival instead of reaching a dead object.
class SheetManager::FileTarget : public OrphanableFileTarget {
 public:
  explicit FileTarget(SheetManager* manager) : m_manager(manager) {}

  // Must run before the provider is asked, because OnFileLoaded may count the file down again
  // inside that call.
  void Requesting(SheetFileProvider* provider) {
    m_provider = provider;
    ++m_inFlight;
  }
  void Detach() { m_manager = nullptr; }

  void OnFileLoaded(SheetLoadedFile& file) override {
    --m_inFlight;
    if (m_manager != nullptr) {
      m_manager->OnFileLoaded(file);
    }
    // Released only after the manager has finished, since the list and header readers work
    // directly on the file's bytes.
    SheetFileProvider* provider = m_provider != nullptr ? m_provider : GetSheetFileProvider();
    if (provider != nullptr)
      provider->ReleaseFile(&file);
  }
  bool HasLoadsInFlight() const override { return m_inFlight > 0; }

 private:
  SheetManager* m_manager;
  SheetFileProvider* m_provider = nullptr;
  int m_inFlight = 0;
};

SheetManager::SheetManager(SheetFileProvider* provider)
    : m_target(std::make_unique<FileTarget>(this)) {
  SetSheetFileProvider(provider);
}

// The listeners' back pointers are cleared here so that their own destructors do not call into a
// manager that is gone. The file target outlives the manager when files are still due; detached,
// it just releases them.
SheetManager::~SheetManager() {
  if (m_sheetCount > 0) {
    UnloadAll();
  }
  // Whatever UnloadAll had to leave (loads in flight) goes now; sheets hand their pending pages
  // to the orphan keeper.
  for (auto& bucket : m_buckets) {
    bucket.clear();
  }
  m_sheetCount = 0;
  m_idTable.clear();
  for (SheetLanguageListener* listener : m_languageListeners)
    listener->m_manager = nullptr;
  for (SheetReloadListener* listener : m_reloadListeners)
    listener->m_manager = nullptr;
  for (SheetLoadWaiter* waiter : m_waiters)
    waiter->m_manager = nullptr;
  m_languageListeners.clear();
  m_reloadListeners.clear();
  m_waiters.clear();
  m_target->Detach();
  if (m_target->HasLoadsInFlight()) {
    AdoptOrphanedFileTarget(std::move(m_target));
  }
}

// ---- look-ups ----

Sheet* SheetManager::Find(const SheetNameKey& key) const {
  // The lowest hash bit is dropped and the next five pick the bucket: "ab" hashes to 160, and (160
  // >> 1) & 31 = 16. File must use the same formula or sheets would not be found.
  for (const auto& sheet : m_buckets[(key.GetHash() >> 1) & (kBucketCount - 1)]) {
    if (sheet->GetNameKey() == key)
      return sheet.get();
  }
  return nullptr;
}

// Without an id table, as after a binary list, the id is taken as an ordinal. With one, null means
// out of range or a slot whose sheet is not built.
Sheet* SheetManager::GetSheetById(int id) {
  if (!m_hasIdTable) {
    return GetSheetByOrdinal(id);
  }
  if (id < 0 || static_cast<size_t>(id) >= m_idTable.size())
    return nullptr;
  return m_idTable[id];
}

// A miss requests the header and looks again, which succeeds at once only if the provider delivers
// inside the request. Null can therefore mean that the sheet is still on its way.
Sheet* SheetManager::GetSheet(const std::string& name) {
  const SheetNameKey key(name);
  if (Sheet* sheet = Find(key)) {
    return sheet;
  }
  if (m_synchronous && m_opened) {
    // Guards the second look-up against a provider that delivers from another thread.
    SheetProviderLock lock(GetSheetFileProvider());
    if (Sheet* sheet = Find(key))
      return sheet;
    RequestSheet(name, false, false);
    return Find(key);
  }
  RequestSheet(name, false, false);
  return Find(key);
}

// Unlike GetSheet, this never starts a request.
bool SheetManager::IsSheetLoaded(const std::string& name) const {
  const SheetNameKey key(name);
  for (const auto& bucket : m_buckets) {
    for (const auto& sheet : bucket) {
      if (sheet->GetNameKey() == key)
        return true;
    }
  }
  return false;
}

// Counts through the buckets in order, so ordinals follow the hash and not the load order, and
// they shift when sheets come or go. With bucket sizes 2, 0 and 3, ordinal 3 leaves 1 after the
// first two buckets and gives the second sheet of the third.
Sheet* SheetManager::GetSheetByOrdinal(int n) {
  if (n < 0 || static_cast<size_t>(n) >= m_sheetCount)
    return nullptr;
  size_t remaining = static_cast<size_t>(n);
  for (auto& bucket : m_buckets) {
    if (remaining < bucket.size())
      return bucket[remaining].get();
    remaining -= bucket.size();
  }
  return nullptr;
}

// ---- requests ----

bool SheetManager::RequestFile(const std::string& name, uintptr_t context, bool urgent) {
  SheetFileProvider* provider = GetSheetFileProvider();
  if (provider == nullptr) {
    m_success = false;
    return false;
  }
  // Counted before the request: a file delivered inside it is counted down by OnFileLoaded before
  // RequestFile returns.
  ++m_loadsInFlight;
  m_target->Requesting(provider);
  // The file may be delivered (and released) inside this call: the returned pointer is not kept.
  provider->RequestFile(name, m_target.get(), context, 0, 0, urgent);
  return true;
}

bool SheetManager::RequestList() {
  if (m_listFileName.GetText().empty()) {
    m_success = false;
    return false;
  }
  return RequestFile(m_listFileName.GetText(), kContextList, true);
}

bool SheetManager::RequestSheet(const std::string& name, bool urgent, bool allPages) {
  const std::string fileName = name + ".exh";
  // The suffix takes four characters, so the longest name accepted has 251: 251 + 4 = 255, just
  // below 256. The result reports this check alone; a missing provider shows in m_success.
  if (fileName.size() >= kMaxSheetFileName) {
    return false;
  }
  const uintptr_t context = (urgent ? kContextUrgent : 0) | (allPages ? kContextAllPages : 0);
  RequestFile(fileName, context, urgent);
  return true;
}

// ---- completions ----

void SheetManager::OnFileLoaded(SheetLoadedFile& file) {
  const uint8_t* data = file.GetData();
  const size_t size = file.GetSize();
  // A file asked for as a list but not recognised as one falls through to the header reader.
  if (file.IsFailed() || data == nullptr) {
    m_success = false;
  } else if ((file.GetContext() & kContextList) != 0 &&
             (IsBinarySheetList(data, size) || IsTextSheetList(data, size))) {
    ReadList(data, size);
  } else if (!ReadHeader(file.GetName(), data, size, file.GetContext())) {
    m_success = false;
  }
  // Counted down last, so the count cannot touch zero between a list and its headers: a list
  // naming three headers that arrive later takes it from 1 to 4 and then to 3. It also makes
  // UnloadAll refuse when a load waiter calls it from inside ReadHeader.
  --m_loadsInFlight;
}

void SheetManager::ReadList(const uint8_t* data, size_t size) {
  SheetList list;
  if (!ReadSheetList(data, size, list)) {
    m_success = false;
    return;
  }
  // Reached only once the list has been read in full, so a bad list leaves the previous ids and
  // table as they were.
  m_listedIds.clear();
  if (list.binary) {
    m_hasIdTable = false;
    m_idTable.clear();
  } else {
    m_hasIdTable = true;
    // The table has a slot for the largest id, so listed ids index it without a further check: ids
    // 2 and 5 give six slots, four of them staying null.
    m_idTable.assign(list.idTableSize, nullptr);
    for (const SheetListEntry& entry : list.entries) {
      if (entry.id >= 0)
        m_listedIds[entry.name] = static_cast<int>(entry.id);
    }
    // Sheets already built keep their slots in the new table.
    for (auto& bucket : m_buckets) {
      for (auto& sheet : bucket) {
        auto it = m_listedIds.find(sheet->GetName());
        if (it != m_listedIds.end()) {
          m_idTable[it->second] = sheet.get();
          sheet->SetId(static_cast<uint16_t>(it->second));
        }
      }
    }
  }
  const uintptr_t context = list.binary ? 0 : kContextUrgent;
  // Comes after the ids are stored, because a header delivered inside RequestFile looks up its id
  // in m_listedIds straight away.
  for (const SheetListEntry& entry : list.entries) {
    RequestFile(entry.headerFile, context, true);
  }
}

// Builds a sheet for each header language that is neutral or the manager's own; if both occur, the
// later one replaces the earlier under the same name. The result is false when no language fits,
// when the last sheet built is unloaded by its waiter, or when it has a failed page.
bool SheetManager::ReadHeader(const std::string& fileName, const uint8_t* data, size_t size,
                              uintptr_t context) {
  SheetHeader header;
  if (!ReadSheetHeader(data, size, header)) {
    return false;
  }
  // The key is the file name up to its first dot, so "Item.exh" is filed and looked up as "Item".
  const SheetNameKey key(fileName.substr(0, fileName.find('.')));
  Sheet* built = nullptr;
  for (const SheetHeaderLanguage& language : header.languages) {
    if (language.language != 0 && language.language != m_language)
      continue;
    int id = -1;
    // The old sheet's slot must be read before Unlink, which clears it. An id from the last text
    // list takes precedence over that slot.
    if (Sheet* old = Find(key)) {
      for (size_t i = 0; i < m_idTable.size(); ++i) {
        if (m_idTable[i] == old)
          id = static_cast<int>(i);
      }
      Unlink(old);  // deleted here
    }
    auto listed = m_listedIds.find(key.GetText());
    if (listed != m_listedIds.end())
      id = listed->second;

    const int pageCacheSize = (context & kContextAllPages) != 0 ? 0 : m_pageCacheSize;
    std::unique_ptr<Sheet> sheet =
        Sheet::Create(language.language, header, fileName, language.definition, pageCacheSize,
                      (context & kContextUrgent) != 0, [this] { m_success = false; });
    built = sheet.get();
    // Without an id table the size is zero, so the sheet is filed under its name only.
    if (id >= 0 && static_cast<size_t>(id) < m_idTable.size()) {
      m_idTable[id] = built;
      built->SetId(static_cast<uint16_t>(id));
    }
    File(std::move(sheet));
    TellLoadWaiters(built);
    // A waiter may have unloaded it again.
    if (Find(key) != built)
      built = nullptr;
  }
  return built != nullptr && !built->HasFailedPage();
}

// Hands ownership to the caller; dropping the result destroys the sheet. Its table slots are
// nulled first, so GetSheetById cannot return a dead pointer.
std::unique_ptr<Sheet> SheetManager::Unlink(Sheet* sheet) {
  for (auto& bucket : m_buckets) {
    for (auto it = bucket.begin(); it != bucket.end(); ++it) {
      if (it->get() != sheet)
        continue;
      std::unique_ptr<Sheet> owned = std::move(*it);
      bucket.erase(it);
      --m_sheetCount;
      std::replace(m_idTable.begin(), m_idTable.end(), sheet, static_cast<Sheet*>(nullptr));
      return owned;
    }
  }
  return nullptr;
}

// Does not look for a sheet of the same name; ReadHeader unlinks the old one beforehand.
void SheetManager::File(std::unique_ptr<Sheet> sheet) {
  auto& bucket = m_buckets[(sheet->GetNameKey().GetHash() >> 1) & (kBucketCount - 1)];
  bucket.push_back(std::move(sheet));
  ++m_sheetCount;
}

void SheetManager::TellLoadWaiters(Sheet* sheet) {
  for (auto it = m_waiters.begin(); it != m_waiters.end(); ++it) {
    SheetLoadWaiter* waiter = *it;
    if (!(waiter->GetNameKey() == sheet->GetNameKey()))
      continue;
    // Taken out before the call, so the waiter may destroy itself or register again from inside
    // it. The erased iterator is not used afterwards, as the function returns after one waiter.
    m_waiters.erase(it);
    waiter->m_manager = nullptr;
    waiter->OnSheetLoaded(sheet, waiter->GetUserValue());
    return;
  }
}

// ---- unloading, language and reload ----

bool SheetManager::UnloadSheet(const std::string& name) {
  const SheetNameKey key(name);
  for (auto& bucket : m_buckets) {
    for (auto& sheet : bucket) {
      if (sheet->GetNameKey() == key) {
        // Unlink erases from the bucket being walked, so the loop must end here.
        Unlink(sheet.get());
        return true;
      }
    }
  }
  return false;
}

// Refuses while list or header files are in flight, and stops at the first sheet that is still
// loading, with the sheets before it already gone. Once past the first check m_closing stays set,
// which silences Tick until Open, SetLanguage or Reload clears it.
bool SheetManager::UnloadAll() {
  if (m_loadsInFlight > 0) {
    return false;
  }
  m_closing = true;
  while (m_sheetCount > 0) {
    Sheet* first = nullptr;
    for (auto& bucket : m_buckets) {
      if (!bucket.empty()) {
        first = bucket.front().get();
        break;
      }
    }
    if (first == nullptr || first->IsLoading()) {
      return false;
    }
    Unlink(first);
  }
  m_idTable.clear();
  m_hasIdTable = false;
  m_listedIds.clear();
  return true;
}

// The current language is a no-op that returns true. Otherwise listeners see the new number in
// GetLanguage while they are asked, and each sees the choice left by those before it.
bool SheetManager::SetLanguage(int language) {
  if (language == m_language) {
    return true;
  }
  m_language = language;
  int languageToUse = language;
  for (SheetLanguageListener* listener : Snapshot(m_languageListeners)) {
    if (Contains(m_languageListeners, listener)) {
      listener->OnLanguageChanging(language, &languageToUse);
    }
  }
  UnloadAll();
  m_pageCacheSize = 0;
  // Set before the list is requested, because ReadHeader picks the language of each sheet by it.
  m_language = languageToUse;
  // Set before the request so that a failure inside it survives. With a provider that delivers
  // later, the returned true says only that nothing has failed so far.
  m_success = true;
  RequestList();
  m_closing = false;
  m_opened = true;
  return m_success;
}

// With a name this is just a header request, and reload listeners hear nothing. The full reload
// tells them before unloading and after requesting; the finish comes from Tick.
bool SheetManager::Reload(const std::string* name, bool urgent, bool allPages) {
  if (name != nullptr) {
    return RequestSheet(*name, urgent, allPages);
  }
  m_reloadPending = true;
  for (SheetReloadListener* listener : Snapshot(m_reloadListeners)) {
    if (Contains(m_reloadListeners, listener))
      listener->OnReloadStarting();
  }
  UnloadAll();
  m_success = true;
  m_pageCacheSize = 0;
  RequestList();
  m_closing = false;
  m_opened = true;
  for (SheetReloadListener* listener : Snapshot(m_reloadListeners)) {
    if (Contains(m_reloadListeners, listener))
      listener->OnReloadRequested();
  }
  return m_success;
}

void SheetManager::Tick() {
  // Pages count their own loads, so a reload is reported as finished once the list and headers are
  // in, even if pages are still due.
  if (m_closing || !m_reloadPending || m_loadsInFlight != 0) {
    return;
  }
  // Cleared before the calls, so a listener that starts another reload has its request kept for a
  // later Tick.
  m_reloadPending = false;
  for (SheetReloadListener* listener : Snapshot(m_reloadListeners)) {
    if (Contains(m_reloadListeners, listener))
      listener->OnReloadFinished();
  }
}

// Does not unload anything: sheets already built stay until a header of the same name replaces
// them.
bool SheetManager::Open(SheetFileProvider* provider, const std::string* listFileName,
                        bool synchronous, int language, int pageCacheSize) {
  if (provider != nullptr) {
    SetSheetFileProvider(provider);
  }
  if (listFileName != nullptr) {
    m_listFileName.Set(*listFileName);
  }
  m_synchronous = synchronous;
  m_success = true;
  m_pageCacheSize = synchronous ? 0 : pageCacheSize;
  m_language = language;
  RequestList();
  m_closing = false;
  m_opened = true;
  return m_success;
}

// ---- listeners ----

template <typename Node>
bool SheetManager::AddNode(std::list<Node*> SheetManager::*list, Node* node) {
  if (node == nullptr || Contains(this->*list, node))
    return false;
  // Leaving the other manager first keeps the single back pointer true to the one list that holds
  // the node. New nodes go to the front and are told first.
  if (node->m_manager != nullptr && node->m_manager != this) {
    node->m_manager->RemoveNode(list, node);
  }
  (this->*list).push_front(node);
  node->m_manager = this;
  return true;
}

template <typename Node>
bool SheetManager::RemoveNode(std::list<Node*> SheetManager::*list, Node* node) {
  if (node == nullptr || !Contains(this->*list, node))
    return false;
  (this->*list).remove(node);
  node->m_manager = nullptr;
  return true;
}

bool SheetManager::AddLanguageListener(SheetLanguageListener* listener) {
  return AddNode(&SheetManager::m_languageListeners, listener);
}

void SheetManager::RemoveListener(SheetLanguageListener* listener) {
  RemoveNode(&SheetManager::m_languageListeners, listener);
}

bool SheetManager::AddReloadListener(SheetReloadListener* listener) {
  return AddNode(&SheetManager::m_reloadListeners, listener);
}

void SheetManager::RemoveListener(SheetReloadListener* listener) {
  RemoveNode(&SheetManager::m_reloadListeners, listener);
}

bool SheetManager::AddLoadWaiter(SheetLoadWaiter* waiter) {
  return AddNode(&SheetManager::m_waiters, waiter);
}

bool SheetManager::RemoveLoadWaiter(SheetLoadWaiter* waiter) {
  return RemoveNode(&SheetManager::m_waiters, waiter);
}

}  // namespace orvyn::sheets
