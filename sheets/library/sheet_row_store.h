#pragma once

#include <functional>
#include <memory>

#include "sheets/library/sheet_row.h"
#include "sheets/library/sheet_row_key.h"

namespace orvyn::sheets {

// Access to one stored row. Whoever receives a handle releases it when done (SheetRowHandlePtr
// does so on destruction); a handle must not outlive the sheet's store.
class SheetRowHandle {
 public:
  virtual ~SheetRowHandle() = default;
  virtual void Release() = 0;
  virtual SheetRow* GetRow() = 0;
  virtual void SetRow(SheetRow* row) = 0;
};

struct SheetRowHandleReleaser {
  void operator()(SheetRowHandle* handle) const {
    if (handle != nullptr)
      handle->Release();
  }
};
using SheetRowHandlePtr = std::unique_ptr<SheetRowHandle, SheetRowHandleReleaser>;

// Visitor of a store's rows in store order; answering false stops the walk.
using SheetRowVisitor = std::function<bool(const SheetRowKey& key, SheetRow& row)>;

// Where a sheet keeps its decoded rows. Rows added are owned by the store, which hands them back
// to the pool when it clears.
class SheetRowStore {
 public:
  virtual ~SheetRowStore() = default;
  virtual void SetCapacity(int capacity) = 0;
  virtual int GetRowCount() const = 0;
  virtual bool AddRow(const SheetRowKey& key, SheetRow* row) = 0;
  virtual bool Check() { return true; }
  virtual void Clear() = 0;
  virtual void Trim() {}
  virtual SheetRowHandlePtr FindRow(const SheetRowKey& key) = 0;
  virtual SheetRowHandlePtr GetRowByPosition(int position, SheetRowKey* keyOut) = 0;
  virtual void ForEachRow(const SheetRowVisitor& visitor) = 0;
};

}  // namespace orvyn::sheets
