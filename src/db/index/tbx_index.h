// A B-tree index file over one key field of a table (page layout in tbx_page.h), with its page
// cache, and the key work buffer shared by every rebuild.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/index/index_base.h"
#include "db/index/tbx_page.h"

namespace shdial::db {

// The key work buffer of Rebuild: 16384 bytes after InitIndexUnit, at most 65520.
extern uint16_t KeyWorkBufferSize;
// True only while a Rebuild runs: the page cache may then grow while memory lasts.
extern bool CacheGrowth;

// The index unit's start-up: allocates the 16384-byte key work buffer (301 when the heap
// cannot give it). Called once at program start.
void InitIndexUnit();
// Replaces the work buffer by one of at least 16384 bytes, or of the largest free heap block
// when that is smaller. Sets no status code.
void SetKeyWorkBuffer(uint16_t size);

struct IndexCheckReport;

class TbxIndex : public IndexBase {
 public:
  // Creates a new index file (".TBX" added when the name has no extension) over the field
  // named `key_field_name` of `table`; the object is closed afterwards. Null on failure (351 no
  // table, 402 no such field, I/O codes), with no file left behind.
  static std::unique_ptr<TbxIndex> Init(std::string_view name, std::string_view key_field_name,
                                        DbfFile* table);
  // Checks an existing index file (352 shorter than two pages or not "TBX") and loads its
  // header; closed afterwards. Null on failure.
  static std::unique_ptr<TbxIndex> InitOpen(std::string_view name, DbfFile* table);
  ~TbxIndex() override;

  // Opens the file and sets the cache up with the root page pinned.
  void Open() override;
  // Writes the changed pages in ascending page order, then the header, then commits the file.
  void Flush() override;
  // Flushes, closes the file and releases the cache; a failure leaves the index open.
  void Close() override;

  std::string KeyOf(int32_t rec) override;
  void KeyFieldDesc(FieldDesc& desc) override;
  void Rebuild() override;
  void FindFirst(std::string_view key) override;
  void FindLast(std::string_view key) override;
  void First() override;
  void Last() override;
  void Prev() override;
  void Next() override;
  int32_t RecNo() override;
  void AddKey(int32_t rec, std::string_view key) override;
  void DeleteKey() override;
  void Clear() override;
  bool Bof() override;
  bool Eof() override;

  int32_t LastPage() const { return last_page_; }
  int32_t FreePage() const { return free_page_; }
  uint16_t KeyField() const { return key_field_; }
  // Pages read from the file since the index was constructed (for tests of the cache).
  uint32_t PageReads() const { return page_reads_; }
  uint16_t CacheSize() const { return static_cast<uint16_t>(cache_.size()); }
  uint16_t CacheUsed() const { return static_cast<uint16_t>(used_); }

  // One read or write of the index file while it is open (for tests of the cache).
  struct FileAccess {
    bool write;
    uint32_t offset;
    uint32_t bytes;
    bool operator==(const FileAccess&) const = default;
  };
  // Records every later access in `trace` (null stops recording).
  void TraceFileAccess(std::vector<FileAccess>* trace) { trace_ = trace; }

 protected:
  explicit TbxIndex(DbfFile* table);
  // The construction steps of Init and InitOpen; false (with DbStatus set) on failure.
  bool Create(std::string_view name, std::string_view key_field_name);
  bool Load(std::string_view name);

 private:
  friend IndexCheckReport CheckIndex(TbxIndex& index, bool against_table);

  struct Position {
    int32_t current_rec = 0;
    std::array<int32_t, kMaxLevels + 1> path{};  // levels 1..8
    int level = 1;
    uint8_t state = 0;
  };
  struct CacheEntry {
    int32_t page_no = 0;  // 0: holds no page (page 0 is the header, never cached)
    uint8_t* buffer = nullptr;
    bool clean = true;
    bool pinned = false;
    int prev = -1, next = -1;  // the use list, most recent first
  };

  // The page cache.
  uint8_t* GetPage(int32_t page);  // -1: a fresh page
  uint8_t* NewPage();
  int Lookup(int32_t page) const;
  void Place(int32_t page, int e);  // the entry e now holds the page
  void Unplace(int32_t page);
  int ChooseEntry();
  bool GrowCache();
  bool WriteEntry(int e);
  void MoveToFront(int e);
  void Unlink(int e);
  void PushFront(int e);
  void NoteEntry(int e);
  void UnpinAllButRoot();
  void SetClean(int page, bool clean);
  void SetPinned(int page, bool pinned);
  void Forget(int page);  // the entry of a freed page no longer holds it
  void SwapBuffers(int32_t page_a, int32_t page_b);
  bool AllocateCache();
  void ReleaseCache();
  void ResetToEmptyRoot(int e);

  // File access with the library's error recording.
  bool ReadAt(uint32_t offset, uint8_t* data, uint32_t n);
  bool WriteAt(uint32_t offset, const uint8_t* data, uint32_t n);
  bool TruncateAt(uint32_t offset);
  void EncodeHeader(uint8_t* out) const;
  bool WriteHeader();
  void Damaged();  // 352: the file contradicts its own structure

  class KeyReader;
  std::string KeyOfText(std::string_view text) const;

  // Navigation helpers.
  bool ValidChild(int32_t page) const;
  bool DescendTo(int32_t page);  // Level += 1 with PagePath at the new level = page
  int FindRecord(const PageView& page) const;
  // Compares entry i of the page with `key` under the 23-character rule: <0, 0, >0, or false
  // when rebuilding the full key failed.
  bool Compare(const PageView& page, int i, std::string_view key, int* result);
  bool Find(std::string_view key, bool last);
  bool Step(bool forward);
  void StepChecked(bool forward);
  void SeekEnd(bool last);
  void FreePageOf(int32_t page);
  bool Split(std::string_view key, int32_t rec);
  void SortBatch(int low, int high);
  void EnterBatch(int count, bool ascending, int32_t* entered);

  // Header fields (the constants at offsets 3-10 are not kept).
  int32_t root_page_ = kRootPage;
  int32_t free_page_ = 0;
  int32_t last_page_ = 1;
  uint16_t key_field_ = 0;
  std::array<uint8_t, 32> key_desc_{};

  Position pos_;

  std::vector<CacheEntry> cache_;
  std::vector<std::unique_ptr<uint8_t[]>> buffers_;
  std::vector<int> unused_;
  // The entry that holds a page: a table by page number for the pages of files up to 64 MB,
  // a map beyond (the numbers a damaged header may give).
  static constexpr int32_t kDirectPages = 65536;
  std::vector<int> where_;
  std::unordered_map<int32_t, int> where_far_;
  int head_ = -1, tail_ = -1, used_ = 0;
  bool maybe_clean_unpinned_ = false;  // false only when no entry is both
  uint32_t page_reads_ = 0;
  std::vector<FileAccess>* trace_ = nullptr;
};

}  // namespace shdial::db
