#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sheets/library/sheet.h"
#include "sheets/library/sheet_file_provider.h"
#include "sheets/library/sheet_listeners.h"
#include "sheets/library/sheet_name_key.h"

namespace orvyn::sheets {

// Sheet language numbers.
enum SheetLanguage : int {
  kSheetLanguageNeutral = 0,
  kSheetLanguageJapanese = 1,
  kSheetLanguageEnglish = 2,
  kSheetLanguageGerman = 3,
  kSheetLanguageFrench = 4,
  kSheetLanguageChineseSimplified = 5,
  kSheetLanguageUnnamed = 6,
  kSheetLanguageKorean = 7,
};

// Owns every loaded sheet of one language: reads a sheet list, requests the header of every
// listed sheet and builds a Sheet from each header that names its language. All files come
// through the process-wide SheetFileProvider, which may deliver inside a request or later (on
// the thread that uses the manager). Used on one thread.
class SheetManager {
 public:
  static constexpr size_t kBucketCount = 32;

  // Makes `provider` (also when null) the process-wide provider.
  explicit SheetManager(SheetFileProvider* provider = nullptr);
  ~SheetManager();
  SheetManager(const SheetManager&) = delete;
  SheetManager& operator=(const SheetManager&) = delete;

  Sheet* GetSheetById(int id);
  Sheet* GetSheet(const std::string& name);
  bool RequestSheet(const std::string& name, bool urgent, bool allPages);
  bool UnloadSheet(const std::string& name);
  bool SetLanguage(int language);
  int GetLanguage() const { return m_language; }
  bool AddLanguageListener(SheetLanguageListener* listener);
  void RemoveListener(SheetLanguageListener* listener);
  // Without a name: the full reload of the list and every sheet.
  bool Reload(const std::string* name, bool urgent, bool allPages);
  bool AddReloadListener(SheetReloadListener* listener);
  void RemoveListener(SheetReloadListener* listener);
  bool AddLoadWaiter(SheetLoadWaiter* waiter);
  bool RemoveLoadWaiter(SheetLoadWaiter* waiter);
  bool IsLoading() const { return m_loadsInFlight != 0; }
  bool IsSheetLoaded(const std::string& name) const;
  int GetSheetCount() const { return static_cast<int>(m_sheetCount); }
  Sheet* GetSheetByOrdinal(int n);

  // Completion of list and header files.
  void OnFileLoaded(SheetLoadedFile& file);

  // A given provider becomes the process-wide one; a given list name replaces the stored one.
  // Synchronous mode ignores the page-cache size. Returns the success flag: with a provider that
  // delivers at once, whether the list, every header and every page loaded.
  bool Open(SheetFileProvider* provider, const std::string* listFileName, bool synchronous,
            int language, int pageCacheSize);
  bool UnloadAll();
  void Tick();

  int GetLoadsInFlight() const { return m_loadsInFlight; }
  bool GetSuccess() const { return m_success; }
  bool IsClosing() const { return m_closing; }
  bool IsReloadPending() const { return m_reloadPending; }
  bool IsOpened() const { return m_opened; }
  size_t GetIdTableSize() const { return m_idTable.size(); }
  size_t GetLoadWaiterCount() const { return m_waiters.size(); }
  const std::string& GetListFileName() const { return m_listFileName.GetText(); }

 private:
  class FileTarget;

  bool RequestFile(const std::string& name, uintptr_t context, bool urgent);
  bool RequestList();
  void ReadList(const uint8_t* data, size_t size);
  bool ReadHeader(const std::string& fileName, const uint8_t* data, size_t size, uintptr_t context);
  Sheet* Find(const SheetNameKey& key) const;
  std::unique_ptr<Sheet> Unlink(Sheet* sheet);
  void File(std::unique_ptr<Sheet> sheet);
  void TellLoadWaiters(Sheet* sheet);
  // Listener and waiter lists: a node is in at most one manager's list of its kind; adding it
  // here takes it out of another manager's first.
  template <typename Node>
  bool AddNode(std::list<Node*> SheetManager::*list, Node* node);
  template <typename Node>
  bool RemoveNode(std::list<Node*> SheetManager::*list, Node* node);

  bool m_closing = false;
  SheetNameKey m_listFileName;
  bool m_reloadPending = false;
  int m_language = 0;
  std::list<SheetLanguageListener*> m_languageListeners;
  std::list<SheetReloadListener*> m_reloadListeners;
  std::array<std::vector<std::unique_ptr<Sheet>>, kBucketCount> m_buckets;
  size_t m_sheetCount = 0;
  bool m_hasIdTable = false;
  std::vector<Sheet*> m_idTable;
  // Ids named by the last text list, by sheet name: a sheet built from a header takes its id
  // whenever the header arrives.
  std::map<std::string, int> m_listedIds;
  bool m_synchronous = false;
  int m_pageCacheSize = 0;
  int m_loadsInFlight = 0;
  std::list<SheetLoadWaiter*> m_waiters;
  bool m_success = false;
  bool m_opened = false;
  std::unique_ptr<FileTarget> m_target;
};

}  // namespace orvyn::sheets
