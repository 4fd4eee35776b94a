#include "db/index/tbx_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <typeinfo>

#include "db/table/field_value.h"
#include "platform/heap.h"

namespace shdial::db {

uint16_t KeyWorkBufferSize = 0;
bool CacheGrowth = false;

namespace {

constexpr uint16_t kDefaultWorkBuffer = 16384;
constexpr int kOpenCacheBuffers = 5;
// What one cache entry costs besides its buffer: page number, buffer pointer, two flags.
constexpr std::size_t kCacheEntryBytes = 10;
constexpr std::size_t kBatchEntryBytes = 6;  // 16-bit key offset, 32-bit record number
constexpr std::size_t kPagesPerWrite = 64;   // the longest run Flush writes at once (64 KB)

std::unique_ptr<uint8_t[]> key_work_buffer;
HeapBooking key_work_booking;

// Byte order as memcmp gives it, then the shorter first. Keys are short, so eight bytes at a
// time in place beat a call into the C library.
int CompareBytes(std::string_view a, std::string_view b) {
  static_assert(std::endian::native == std::endian::little);
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) {
      x = __builtin_bswap64(x);
      y = __builtin_bswap64(y);
      return x < y ? -1 : 1;
    }
  }
  for (; i < n; ++i) {
    const auto x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Batch entry k (1-based) of the work buffer.
uint8_t* BatchEntry(int k) { return key_work_buffer.get() + (k - 1) * kBatchEntryBytes; }
std::string_view BatchKey(int k) {
  const uint8_t* key = key_work_buffer.get() + GetU16(BatchEntry(k));
  return {reinterpret_cast<const char*>(key + 1), key[0]};
}
int32_t BatchRecord(int k) { return static_cast<int32_t>(GetU32(BatchEntry(k) + 2)); }

// The first eight bytes of each batch entry's key as one big-endian number, zero-padded, kept
// beside the entries while they are sorted: two keys whose numbers differ compare as their
// numbers do, so most comparisons never reach the keys themselves.
std::vector<uint64_t> batch_prefix;

uint64_t KeyPrefix(std::string_view key) {
  uint64_t p = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    p = p << 8 | (i < key.size() ? static_cast<uint8_t>(key[i]) : 0u);
  }
  return p;
}

// The batch key k against the pivot with its prefix: <0, 0, >0.
int CompareWithPivot(int k, uint64_t pivot_prefix, std::string_view pivot) {
  const uint64_t p = batch_prefix[static_cast<std::size_t>(k)];
  if (p != pivot_prefix) return p < pivot_prefix ? -1 : 1;
  return CompareBytes(BatchKey(k), pivot);
}

}  // namespace

void SetKeyWorkBuffer(uint16_t size) {
  std::size_t wanted = size < kDefaultWorkBuffer ? kDefaultWorkBuffer : size;
  key_work_buffer.reset();
  key_work_booking.Clear();
  KeyWorkBufferSize = 0;
  wanted = std::min(wanted, heap::MaxAvail());
  const uint16_t saved = DbStatus;  // the memory test here sets no code
  if (!key_work_booking.Book(wanted)) {
    DbStatus = saved;
    return;
  }
  key_work_buffer = std::make_unique<uint8_t[]>(wanted);
  KeyWorkBufferSize = static_cast<uint16_t>(wanted);
}

void InitIndexUnit() {
  const bool enough = heap::MaxAvail() >= kDefaultWorkBuffer;
  key_work_buffer.reset();
  key_work_booking.Clear();
  KeyWorkBufferSize = 0;
  if (!enough) {
    if (DbStatus == 0) DbStatus = kOutOfMemory;
    return;
  }
  SetKeyWorkBuffer(kDefaultWorkBuffer);
}

// ---------------------------------------------------------------------------------------------
// Construction

TbxIndex::TbxIndex(DbfFile* table) : IndexBase(table) {}

TbxIndex::~TbxIndex() {
  Close();
  ReleaseCache();
}

std::unique_ptr<TbxIndex> TbxIndex::Init(std::string_view name, std::string_view key_field_name,
                                         DbfFile* table) {
  std::unique_ptr<TbxIndex> index(new TbxIndex(table));
  if (!index->Create(name, key_field_name)) return nullptr;
  return index;
}

std::unique_ptr<TbxIndex> TbxIndex::InitOpen(std::string_view name, DbfFile* table) {
  std::unique_ptr<TbxIndex> index(new TbxIndex(table));
  if (!index->Load(name)) return nullptr;
  return index;
}

namespace {

std::string IndexFileName(std::string_view name) {
  std::string expanded = files::ExpandPath(name);
  if (files::SplitPath(expanded).extension.empty()) expanded += ".TBX";
  return expanded;
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

bool TbxIndex::Create(std::string_view name, std::string_view key_field_name) {
  if (DbStatus == 0 && owner_ == nullptr) DbStatus = kNoTable;
  if (DbStatus != 0) return false;
  if (!InitFile(IndexFileName(name))) return false;
  root_page_ = kRootPage;
  free_page_ = 0;
  last_page_ = 1;
  key_field_ = 0;
  key_desc_.fill(0);
  if (!key_field_name.empty()) {
    const std::string wanted = UpperCase(key_field_name.substr(0, kMaxFieldName));
    const uint16_t count = owner_->FieldCount();
    uint16_t f = 1;
    FieldDesc desc;
    for (;;) {
      owner_->GetFieldDesc(f, desc);
      if (desc.Name == wanted) break;
      ++f;
      if (f > count) break;
    }
    key_field_ = f;
    if (DbStatus == 0 && f > count) DbStatus = kNoSuchField;
    if (DbStatus != 0) return false;
    EncodeFieldDescInMemory(desc, key_desc_);
  }
  std::vector<uint8_t> image(kNewIndexFileSize, 0);
  EncodeHeader(image.data());
  files::UntypedFile file;
  file.Assign(FileName());
  file.Rewrite(1, files::IoCheck::kOff);
  const bool created = files::PendingIoResult() == 0;
  file.BlockWrite(image, kNewIndexFileSize, nullptr, files::IoCheck::kOff);
  if (file.IsOpen()) file.Close(files::IoCheck::kOff);
  const uint16_t code = files::IoResult();
  if (code != 0) {
    if (created) {
      if (file.IsOpen()) file.Close(files::IoCheck::kOff);
      files::IoResult();
      files::Erase(FileName(), files::IoCheck::kOff);
      files::IoResult();
    }
    RecordFileError(code, FileName());
    return false;
  }
  pos_ = Position{};
  pos_.path[1] = kRootPage;
  state_ = kEmpty;
  return true;
}

bool TbxIndex::Load(std::string_view name) {
  if (DbStatus == 0 && owner_ == nullptr) DbStatus = kNoTable;
  if (DbStatus != 0) return false;
  if (!InitFile(IndexFileName(name))) return false;
  files::UntypedFile file;
  file.Assign(FileName());
  file.Reset(1, files::IoCheck::kOff);
  if (!TakeIoResult(FileName())) return false;
  auto fail = [&](uint16_t code) {
    if (code != 0 && DbStatus == 0) DbStatus = code;
    file.Close(files::IoCheck::kOff);
    files::IoResult();
    return false;
  };
  const uint32_t size = file.FileSize(files::IoCheck::kOff);
  if (!TakeIoResult(FileName())) return fail(0);
  if (size < kNewIndexFileSize) return fail(kInvalidIndex);
  uint8_t header[kHeaderSize];
  file.BlockRead(header, kHeaderSize, nullptr, files::IoCheck::kOff);
  if (!TakeIoResult(FileName())) return fail(0);
  if (std::memcmp(header, "TBX", 3) != 0) return fail(kInvalidIndex);
  root_page_ = static_cast<int32_t>(GetU32(header + 11));
  free_page_ = static_cast<int32_t>(GetU32(header + 15));
  last_page_ = static_cast<int32_t>(GetU32(header + 19));
  key_field_ = GetU16(header + 23);
  std::memcpy(key_desc_.data(), header + 32, key_desc_.size());
  // The root never moves and page numbers beyond the last one are not in use: a header that
  // says otherwise belongs to a damaged file.
  if (root_page_ != kRootPage || last_page_ < 1 || free_page_ < 0) return fail(kInvalidIndex);
  pos_ = Position{};
  pos_.path[1] = root_page_;
  uint8_t root[kPageSize];
  file.Seek(kPageSize * static_cast<uint32_t>(root_page_), files::IoCheck::kOff);
  file.BlockRead(root, kPageSize, nullptr, files::IoCheck::kOff);
  if (!TakeIoResult(FileName())) return fail(0);
  ++page_reads_;
  state_ = PageView(root).Count() == 0 ? kEmpty : 0;
  file.Close(files::IoCheck::kOff);  // its result is left pending, as the run time would
  return true;
}

void TbxIndex::EncodeHeader(uint8_t* out) const {
  std::memset(out, 0, kHeaderSize);
  std::memcpy(out, "TBX", 3);
  PutU16(out + 3, kMaxKeyLength);
  PutU16(out + 5, kPageSize);
  PutU16(out + 7, kStoredKeyLength);
  PutU16(out + 9, kMaxEntries);
  PutU32(out + 11, static_cast<uint32_t>(root_page_));
  PutU32(out + 15, static_cast<uint32_t>(free_page_));
  PutU32(out + 19, static_cast<uint32_t>(last_page_));
  PutU16(out + 23, key_field_);
  std::memcpy(out + 32, key_desc_.data(), key_desc_.size());
}

bool TbxIndex::WriteHeader() {
  uint8_t header[kHeaderSize];
  EncodeHeader(header);
  return WriteAt(0, header, kHeaderSize);
}

void TbxIndex::Damaged() {
  if (DbStatus == 0) DbStatus = kInvalidIndex;
  DbErrorFile = FileName();
}

// ---------------------------------------------------------------------------------------------
// File access

bool TbxIndex::ReadAt(uint32_t offset, uint8_t* data, uint32_t n) {
  if (trace_ != nullptr) trace_->push_back({false, offset, n});
  return DbFile::ReadAt(offset, std::span<uint8_t>(data, n));
}

bool TbxIndex::WriteAt(uint32_t offset, const uint8_t* data, uint32_t n) {
  if (trace_ != nullptr) trace_->push_back({true, offset, n});
  return DbFile::WriteAt(offset, std::span<const uint8_t>(data, n));
}

bool TbxIndex::TruncateAt(uint32_t offset) {
  Handle()->Seek(offset, files::IoCheck::kOff);
  Handle()->Truncate(files::IoCheck::kOff);
  return TakeIoResult(FileName());
}

// ---------------------------------------------------------------------------------------------
// The page cache

bool TbxIndex::AllocateCache() {
  ReleaseCache();
  for (int i = 0; i < kOpenCacheBuffers; ++i) {
    if (!GrowCache()) {
      if (DbStatus == 0) DbStatus = kOutOfMemory;
      ReleaseCache();
      return false;
    }
  }
  for (std::size_t e = 0; e < cache_.size(); ++e) unused_.push_back(static_cast<int>(e));
  std::reverse(unused_.begin(), unused_.end());
  used_ = 0;
  return true;
}

// Adds one zero-filled buffer that holds no page yet; false when the heap cannot give it.
bool TbxIndex::GrowCache() {
  if (heap::MaxAvail() < (cache_.size() + 1) * kCacheEntryBytes) return false;
  if (!heap::Reserve(kCacheEntryBytes)) return false;
  if (!heap::Reserve(kPageSize)) {
    heap::Release(kCacheEntryBytes);
    return false;
  }
  buffers_.push_back(std::make_unique<uint8_t[]>(kPageSize));
  CacheEntry entry;
  entry.buffer = buffers_.back().get();
  cache_.push_back(entry);
  return true;
}

void TbxIndex::ReleaseCache() {
  heap::Release(cache_.size() * (kCacheEntryBytes + kPageSize));
  cache_.clear();
  buffers_.clear();
  unused_.clear();
  where_.clear();
  where_far_.clear();
  head_ = tail_ = -1;
  used_ = 0;
}

int TbxIndex::Lookup(int32_t page) const {
  if (page >= 0 && page < kDirectPages) {
    return static_cast<std::size_t>(page) < where_.size() ? where_[page] : -1;
  }
  const auto it = where_far_.find(page);
  return it == where_far_.end() ? -1 : it->second;
}

void TbxIndex::Place(int32_t page, int e) {
  if (page >= 0 && page < kDirectPages) {
    if (static_cast<std::size_t>(page) >= where_.size()) {
      where_.resize(std::max<std::size_t>(static_cast<std::size_t>(page) + 1, 2 * where_.size()),
                    -1);
    }
    where_[page] = e;
  } else {
    where_far_[page] = e;
  }
}

void TbxIndex::Unplace(int32_t page) {
  if (page >= 0 && page < kDirectPages) {
    if (static_cast<std::size_t>(page) < where_.size()) where_[page] = -1;
  } else {
    where_far_.erase(page);
  }
}

void TbxIndex::Unlink(int e) {
  CacheEntry& c = cache_[e];
  if (c.prev >= 0)
    cache_[c.prev].next = c.next;
  else
    head_ = c.next;
  if (c.next >= 0)
    cache_[c.next].prev = c.prev;
  else
    tail_ = c.prev;
  c.prev = c.next = -1;
}

void TbxIndex::PushFront(int e) {
  CacheEntry& c = cache_[e];
  c.prev = -1;
  c.next = head_;
  if (head_ >= 0) cache_[head_].prev = e;
  head_ = e;
  if (tail_ < 0) tail_ = e;
}

void TbxIndex::MoveToFront(int e) {
  if (head_ == e) return;
  Unlink(e);
  PushFront(e);
}

void TbxIndex::NoteEntry(int e) {
  if (cache_[e].clean && !cache_[e].pinned) maybe_clean_unpinned_ = true;
}

void TbxIndex::SetClean(int page, bool clean) {
  const int e = Lookup(page);
  if (e < 0) return;
  cache_[e].clean = clean;
  NoteEntry(e);
}

void TbxIndex::SetPinned(int page, bool pinned) {
  const int e = Lookup(page);
  if (e < 0) return;
  cache_[e].pinned = pinned;
  NoteEntry(e);
}

void TbxIndex::UnpinAllButRoot() {
  for (int e = head_; e >= 0; e = cache_[e].next) {
    cache_[e].pinned = cache_[e].page_no == root_page_;
    NoteEntry(e);
  }
}

void TbxIndex::Forget(int page) {
  const int e = Lookup(page);
  if (e < 0) return;
  Unplace(page);
  Unlink(e);
  cache_[e].page_no = 0;
  cache_[e].clean = true;
  cache_[e].pinned = false;
  unused_.push_back(e);
  --used_;
}

void TbxIndex::SwapBuffers(int32_t page_a, int32_t page_b) {
  const int a = Lookup(page_a), b = Lookup(page_b);
  if (a >= 0 && b >= 0) std::swap(cache_[a].buffer, cache_[b].buffer);
}

bool TbxIndex::WriteEntry(int e) {
  CacheEntry& c = cache_[e];
  if (!WriteAt(kPageSize * static_cast<uint32_t>(c.page_no), c.buffer, kPageSize)) return false;
  c.clean = true;
  NoteEntry(e);
  if (c.page_no == last_page_ + 1) ++last_page_;
  return true;
}

// An entry for a page not in the cache, unlinked from the use list; -1 on failure.
int TbxIndex::ChooseEntry() {
  auto take = [&](int e) {
    if (cache_[e].page_no != 0) Unplace(cache_[e].page_no);
    cache_[e].page_no = 0;
    Unlink(e);
    return e;
  };
  if (!unused_.empty()) {
    const int e = unused_.back();
    unused_.pop_back();
    cache_[e].pinned = false;
    ++used_;
    return e;
  }
  // The scan is skipped while no entry can be clean and unpinned (a rebuild with the whole
  // tree in memory would otherwise walk every entry for every new page).
  if (maybe_clean_unpinned_) {
    for (int e = tail_; e >= 0; e = cache_[e].prev) {
      if (cache_[e].clean && !cache_[e].pinned) return take(e);
    }
    maybe_clean_unpinned_ = false;
  }
  if (CacheGrowth && GrowCache()) {
    ++used_;
    return static_cast<int>(cache_.size()) - 1;
  }
  // Write one back. A pinned page may be written but not reused; with at most four pages
  // pinned this ends after a few rounds.
  for (std::size_t round = 0; round <= cache_.size(); ++round) {
    int chosen = -1;
    for (int e = tail_; e >= 0 && chosen < 0; e = cache_[e].prev) {
      if (!cache_[e].pinned && cache_[e].page_no <= last_page_ + 1) chosen = e;
    }
    for (int e = tail_; e >= 0 && chosen < 0; e = cache_[e].prev) {
      if (!cache_[e].clean && cache_[e].page_no <= last_page_ + 1) chosen = e;
    }
    if (chosen < 0) break;
    if (!cache_[chosen].clean && !WriteEntry(chosen)) return -1;
    if (!cache_[chosen].pinned) return take(chosen);
  }
  if (DbStatus == 0) DbStatus = kOutOfMemory;  // every buffer pinned: no page can be read
  return -1;
}

uint8_t* TbxIndex::GetPage(int32_t page) {
  if (!OwnFileTests()) return nullptr;
  if (cache_.empty()) {
    RecordFileError(kNotOpen, FileName());
    return nullptr;
  }
  if (page != -1) {
    const int e = Lookup(page);
    if (e >= 0) {
      MoveToFront(e);
      return cache_[e].buffer;
    }
  }
  const int e = ChooseEntry();
  if (e < 0) return nullptr;
  PushFront(e);
  CacheEntry& c = cache_[e];
  auto drop = [&] {
    Unlink(e);
    c.page_no = 0;
    c.clean = true;
    c.pinned = false;
    unused_.push_back(e);
    --used_;
    return nullptr;
  };
  if (page == -1) {
    int32_t fresh;
    if (free_page_ != 0) {
      if (free_page_ < 2 || free_page_ > last_page_ || Lookup(free_page_) >= 0) {
        Damaged();
        return drop();
      }
      uint8_t link[4];
      if (!ReadAt(kPageSize * static_cast<uint32_t>(free_page_), link, 4)) return drop();
      fresh = free_page_;
      free_page_ = static_cast<int32_t>(GetU32(link));
    } else {
      fresh = ++last_page_;
    }
    PageView view(c.buffer);
    view.bytes()[0] = 0;
    view.SetCount(0);
    view.SetLeftChild(0);
    c.page_no = fresh;
    c.clean = false;
    c.pinned = false;
    Place(fresh, e);
    return c.buffer;
  }
  if (!ReadAt(kPageSize * static_cast<uint32_t>(page), c.buffer, kPageSize)) return drop();
  ++page_reads_;
  c.page_no = page;
  c.clean = true;
  NoteEntry(e);
  Place(page, e);
  return c.buffer;
}

// ---------------------------------------------------------------------------------------------
// Open, Flush, Close

void TbxIndex::Open() {
  DbFile::Open();
  if (DbStatus != 0 || !cache_.empty()) return;
  if (AllocateCache()) {
    const int e = unused_.back();
    if (ReadAt(kPageSize * static_cast<uint32_t>(root_page_), cache_[e].buffer, kPageSize)) {
      ++page_reads_;
      unused_.pop_back();
      PushFront(e);
      cache_[e].page_no = root_page_;
      cache_[e].clean = true;
      cache_[e].pinned = true;
      Place(root_page_, e);
      used_ = 1;
      state_ &= ~(kBeforeFirst | kAfterLast);
      // A root with a wrong entry count is found by the operations that read it; Rebuild
      // (which ignores it) must still be able to repair the file.
      const uint16_t count = PageView(cache_[e].buffer).Count();
      state_ = static_cast<uint8_t>((state_ & ~kEmpty) | (count == 0 ? kEmpty : 0));
      return;
    }
  }
  // Leave the index closed with the code kept.
  ReleaseCache();
  const uint16_t code = DbStatus;
  DbStatus = 0;
  DbFile::Close();
  DbStatus = code;
}

void TbxIndex::Flush() {
  if (!EntryTest() || !IsOpen()) return;
  std::vector<int> dirty;
  for (int e = head_; e >= 0; e = cache_[e].next) {
    if (!cache_[e].clean) dirty.push_back(e);
  }
  std::sort(dirty.begin(), dirty.end(),
            [&](int a, int b) { return cache_[a].page_no < cache_[b].page_no; });
  // Pages that follow each other in the file go out in one write: the same bytes in the same
  // order, in far fewer calls (a rebuild leaves thousands of them). A failed write leaves its
  // pages marked changed, so that the next flush writes them again.
  std::vector<uint8_t> run_buffer;
  std::size_t i = 0;
  while (i < dirty.size()) {
    std::size_t end = i + 1;
    while (end < dirty.size() && end - i < kPagesPerWrite &&
           cache_[dirty[end]].page_no == cache_[dirty[end - 1]].page_no + 1) {
      ++end;
    }
    if (end - i == 1) {
      if (!WriteEntry(dirty[i])) return;
      i = end;
      continue;
    }
    run_buffer.resize((end - i) * kPageSize);
    for (std::size_t k = i; k < end; ++k) {
      std::memcpy(run_buffer.data() + (k - i) * kPageSize, cache_[dirty[k]].buffer, kPageSize);
    }
    const int32_t first = cache_[dirty[i]].page_no;
    if (!WriteAt(kPageSize * static_cast<uint32_t>(first), run_buffer.data(),
                 static_cast<uint32_t>(run_buffer.size()))) {
      return;
    }
    for (std::size_t k = i; k < end; ++k) {
      CacheEntry& c = cache_[dirty[k]];
      c.clean = true;
      NoteEntry(dirty[k]);
      if (c.page_no == last_page_ + 1) ++last_page_;
    }
    i = end;
  }
  if (!WriteHeader()) return;
  DbFile::Flush();
}

void TbxIndex::Close() {
  if (!EntryTest() || !IsOpen()) return;
  Flush();
  if (DbStatus != 0) return;
  DbFile::Close();
  if (DbStatus != 0) return;
  ReleaseCache();
}

// ---------------------------------------------------------------------------------------------
// Keys and search

std::string TbxIndex::KeyOf(int32_t rec) {
  if (!EntryTest()) return {};
  std::string text = owner_->ReadFieldAt(rec, key_field_);
  if (DbStatus != 0) return {};
  // A table type derived from DbfFile delivers its keys ready-made.
  if (typeid(*owner_) != typeid(DbfFile)) return text;
  return KeyOfText(text);
}

std::string TbxIndex::KeyOfText(std::string_view text) const {
  switch (static_cast<char>(key_desc_[11])) {
    case 'N':
      return NumericKey(text);
    case 'C':
      return TextKey(text);
    default:
      return std::string(text);
  }
}

void TbxIndex::KeyFieldDesc(FieldDesc& desc) {
  if (key_field_ > 0) owner_->GetFieldDesc(key_field_, desc);
}

bool TbxIndex::Compare(const PageView& page, int i, std::string_view key, int* result) {
  const std::string_view stored = page.Key(i);
  if (stored.size() == kStoredKeyLength && key.size() >= kStoredKeyLength &&
      std::memcmp(stored.data(), key.data(), kStoredKeyLength) == 0) {
    const std::string full = KeyOf(static_cast<int32_t>(page.RecordNo(i)));
    if (DbStatus != 0) return false;
    *result = CompareBytes(full, key);
    return true;
  }
  *result = CompareBytes(stored, key);
  return true;
}

bool TbxIndex::ValidChild(int32_t page) const { return page >= 2 && page <= last_page_; }

bool TbxIndex::DescendTo(int32_t page) {
  if (pos_.level >= kMaxLevels || !ValidChild(page)) {
    Damaged();
    return false;
  }
  ++pos_.level;
  pos_.path[pos_.level] = page;
  return true;
}

int TbxIndex::FindRecord(const PageView& page) const {
  const int n = page.Count();
  for (int i = 1; i <= n; ++i) {
    if (static_cast<int32_t>(page.RecordNo(i)) == pos_.current_rec) return i;
  }
  return 0;
}

namespace {

// A page whose entry count the navigation can trust.
bool CountOk(const PageView& page) { return page.Count() >= 1 && page.Count() <= kMaxEntries; }

}  // namespace

bool TbxIndex::Find(std::string_view key, bool last) {
  if (!OwnFileTests()) return false;
  state_ &= ~(kBeforeFirst | kAfterLast);
  if (state_ & kEmpty) {
    DbStatus = kIndexEmpty;
    return false;
  }
  const Position saved = pos_;
  const uint8_t saved_state = state_;
  auto restore = [&] {
    pos_ = saved;
    state_ = saved_state;
    return false;
  };
  pos_.level = 1;
  pos_.path[1] = root_page_;
  int candidate = 0;
  for (;;) {
    uint8_t* buffer = GetPage(pos_.path[pos_.level]);
    if (buffer == nullptr) return restore();
    const PageView page(buffer);
    if (!CountOk(page)) {
      Damaged();
      return restore();
    }
    int low = 1, high = page.Count(), c = 0;
    int probed = 0;  // the entry c was last found for
    while (high > low) {
      if (!last) {
        const int middle = (low + high) / 2;
        if (!Compare(page, middle, key, &c)) return restore();
        probed = middle;
        if (c >= 0) {
          high = middle;
        } else {
          low = middle == low ? low + 1 : middle;
        }
      } else {
        const int middle = (low + high + 1) / 2;
        if (!Compare(page, middle, key, &c)) return restore();
        probed = middle;
        if (c <= 0) {
          low = middle;
        } else {
          high = middle == high ? high - 1 : middle;
        }
      }
    }
    const int j = last ? low : high;
    if (j != probed && !Compare(page, j, key, &c)) return restore();
    const bool hit = last ? c <= 0 : c >= 0;
    if (hit) {
      pos_.current_rec = static_cast<int32_t>(page.RecordNo(j));
      candidate = pos_.level;
    }
    if (page.IsLeaf()) {
      if (!hit) {
        if (candidate != 0) {
          pos_.level = candidate;
        } else {
          pos_.current_rec = static_cast<int32_t>(page.RecordNo(j));
        }
      }
      return true;
    }
    const int32_t next = last ? (hit ? page.Child(j) : page.LeftChild())
                              : (hit ? page.PagePointer(j - 1) : page.Child(j));
    if (!DescendTo(next)) return restore();
  }
}

void TbxIndex::FindFirst(std::string_view key) { Find(key, false); }
void TbxIndex::FindLast(std::string_view key) { Find(key, true); }

void TbxIndex::SeekEnd(bool last) {
  if (!OwnFileTests()) return;
  if (state_ & kEmpty) {
    DbStatus = kIndexEmpty;
    return;
  }
  const Position saved = pos_;
  pos_.level = 1;
  pos_.path[1] = root_page_;
  for (;;) {
    uint8_t* buffer = GetPage(pos_.path[pos_.level]);
    const PageView page(buffer);
    if (buffer != nullptr && !CountOk(page)) Damaged();
    if (DbStatus != 0) {
      pos_ = saved;
      return;
    }
    if (page.IsLeaf()) {
      pos_.current_rec = static_cast<int32_t>(page.RecordNo(last ? page.Count() : 1));
      state_ &= ~(kBeforeFirst | kAfterLast);
      return;
    }
    if (!DescendTo(last ? page.Child(page.Count()) : page.LeftChild())) {
      pos_ = saved;
      return;
    }
  }
}

void TbxIndex::First() { SeekEnd(false); }
void TbxIndex::Last() { SeekEnd(true); }

bool TbxIndex::Step(bool forward) {
  if (!OwnFileTests()) return false;
  if (state_ & kEmpty) {
    DbStatus = kIndexEmpty;
    return false;
  }
  if (pos_.current_rec == 0) {
    DbStatus = kNoCurrentKey;
    return false;
  }
  const Position saved = pos_;
  const uint8_t saved_state = state_;
  auto restore = [&] {
    pos_ = saved;
    state_ = saved_state;
    return false;
  };
  state_ &= ~(kBeforeFirst | kAfterLast);
  uint8_t* buffer = GetPage(pos_.path[pos_.level]);
  if (buffer == nullptr) return restore();
  PageView page(buffer);
  const int i = CountOk(page) ? FindRecord(page) : 0;
  if (i == 0) {
    Damaged();
    return restore();
  }
  if (!page.IsLeaf()) {
    int32_t next = forward ? page.Child(i) : page.PagePointer(i - 1);
    for (;;) {
      if (!DescendTo(next)) return restore();
      buffer = GetPage(pos_.path[pos_.level]);
      if (buffer == nullptr) return restore();
      page = PageView(buffer);
      if (!CountOk(page)) {
        Damaged();
        return restore();
      }
      if (page.IsLeaf()) {
        pos_.current_rec = static_cast<int32_t>(page.RecordNo(forward ? 1 : page.Count()));
        return true;
      }
      next = forward ? page.LeftChild() : page.Child(page.Count());
    }
  }
  if (forward && i < page.Count()) {
    pos_.current_rec = static_cast<int32_t>(page.RecordNo(i + 1));
    return true;
  }
  if (!forward && i > 1) {
    pos_.current_rec = static_cast<int32_t>(page.RecordNo(i - 1));
    return true;
  }
  while (pos_.level > 1) {
    const int32_t child = pos_.path[pos_.level];
    --pos_.level;
    buffer = GetPage(pos_.path[pos_.level]);
    if (buffer == nullptr) return restore();
    page = PageView(buffer);
    if (!CountOk(page)) {
      Damaged();
      return restore();
    }
    int slot = -1;
    for (int s = 0; s <= page.Count() && slot < 0; ++s) {
      if (page.PagePointer(s) == child) slot = s;
    }
    if (slot < 0) {
      Damaged();
      return restore();
    }
    if (forward && slot < page.Count()) {
      pos_.current_rec = static_cast<int32_t>(page.RecordNo(slot + 1));
      return true;
    }
    if (!forward && slot >= 1) {
      pos_.current_rec = static_cast<int32_t>(page.RecordNo(slot));
      return true;
    }
  }
  restore();
  MarkEnd(!forward);
  return true;
}

// A step that lands on an entry of the same record cannot make progress: the position is a
// record number in a page, and a damaged file may hold a record twice there. Walkers would loop
// for ever, so that ends in 352.
void TbxIndex::StepChecked(bool forward) {
  const Position before = pos_;
  const uint8_t before_state = state_;
  if (!Step(forward)) return;
  const uint8_t end = forward ? kAfterLast : kBeforeFirst;
  if ((state_ & end) == 0 && pos_.current_rec == before.current_rec) {
    pos_ = before;
    state_ = before_state;
    Damaged();
  }
}

void TbxIndex::Next() { StepChecked(true); }
void TbxIndex::Prev() { StepChecked(false); }

int32_t TbxIndex::RecNo() { return (state_ & kEmpty) ? 0 : pos_.current_rec; }
bool TbxIndex::Bof() { return (state_ & kEmpty) != 0 || (state_ & kBeforeFirst) != 0; }
bool TbxIndex::Eof() { return (state_ & kEmpty) != 0 || (state_ & kAfterLast) != 0; }

// ---------------------------------------------------------------------------------------------
// Insert

void TbxIndex::AddKey(int32_t rec, std::string_view key) {
  if (!OwnFileTests()) return;
  int position = 1;
  if (state_ & kEmpty) {
    pos_.level = 1;
    pos_.path[1] = root_page_;
  } else {
    FindLast(key);
    if (DbStatus != 0) return;
    uint8_t* buffer = GetPage(pos_.path[pos_.level]);
    if (buffer == nullptr) return;
    const PageView page(buffer);
    if (page.IsLeaf()) {
      const int i = FindRecord(page);
      if (i == 0) return Damaged();
      if (i == 1) {
        int c = 0;
        if (!Compare(page, 1, key, &c)) return;
        position = c > 0 ? 1 : 2;
      } else {
        position = i + 1;
      }
    } else {
      Next();
      if (DbStatus != 0) return;
    }
  }
  uint8_t entry[kSlotSize] = {};
  {
    const std::size_t n = std::min(key.size(), kStoredKeyLength);
    entry[0] = static_cast<uint8_t>(n);
    std::memcpy(entry + 1, key.data(), n);
    PutU32(entry + 28, static_cast<uint32_t>(rec));
  }
  const int leaf_level = pos_.level;
  int32_t page_no = pos_.path[pos_.level];
  SetPinned(page_no, true);
  for (;;) {
    uint8_t* buffer = GetPage(page_no);
    if (buffer == nullptr) break;
    PageView page(buffer);
    if (page.Count() > kMaxEntries || position < 1 || position > page.Count() + 1) {
      Damaged();
      break;
    }
    if (page.Count() < kMaxEntries) {
      page.ShiftEntries(position, page.Count(), 1);
      std::memcpy(page.Slot(position), entry, kSlotSize);
      page.SetCount(static_cast<uint16_t>(page.Count() + 1));
      SetClean(page_no, false);
      if (page_no != root_page_) SetPinned(page_no, false);
      state_ &= ~(kBeforeFirst | kAfterLast | kEmpty);
      pos_.current_rec = 0;
      return;
    }
    if (pos_.level == 1) {
      // The root splits: its entries move to a fresh page, and page 1 stays the root one
      // level higher.
      if (leaf_level >= kMaxLevels) {
        Damaged();
        break;
      }
      if (GetPage(-1) == nullptr) break;
      const int32_t moved = cache_[head_].page_no;
      SwapBuffers(root_page_, moved);
      SetClean(root_page_, false);
      SetPinned(moved, true);
      SetClean(moved, false);
      const PageView root(cache_[Lookup(root_page_)].buffer);
      root.bytes()[0] = 0;
      root.SetCount(0);
      root.SetLeftChild(moved);
      pos_.level = 2;
      pos_.path[2] = moved;
      page_no = moved;
    }
    if (GetPage(-1) == nullptr) break;
    const int32_t sibling_no = cache_[head_].page_no;
    const PageView sibling(cache_[head_].buffer);
    page = PageView(cache_[Lookup(page_no)].buffer);
    SetClean(page_no, false);
    SetPinned(page_no, false);
    // The 31 entries in key order: 15 stay, the 16th goes up, 15 go to the sibling.
    uint8_t all[(kMaxEntries + 2) * kSlotSize];
    std::memcpy(all + kSlotSize, page.Slot(1), (position - 1) * kSlotSize);
    std::memcpy(all + position * kSlotSize, entry, kSlotSize);
    std::memcpy(all + (position + 1) * kSlotSize, page.Slot(position),
                (kMaxEntries - position + 1) * kSlotSize);
    std::memcpy(page.Slot(1), all + kSlotSize, kMinEntries * kSlotSize);
    std::memcpy(sibling.Slot(1), all + (kMinEntries + 2) * kSlotSize, kMinEntries * kSlotSize);
    page.SetCount(kMinEntries);
    sibling.SetCount(kMinEntries);
    std::memcpy(entry, all + (kMinEntries + 1) * kSlotSize, kSlotSize);
    sibling.SetLeftChild(static_cast<int32_t>(GetU32(entry + 24)));
    PutU32(entry + 24, static_cast<uint32_t>(sibling_no));
    // Up to the parent, after the slot that points to the split page.
    const int32_t parent_no = pos_.path[pos_.level - 1];
    uint8_t* parent_buffer = GetPage(parent_no);
    if (parent_buffer == nullptr) break;
    SetPinned(parent_no, true);
    const PageView parent(parent_buffer);
    int slot = -1;
    for (int s = 0; s <= parent.Count() && s <= kMaxEntries && slot < 0; ++s) {
      if (parent.PagePointer(s) == page_no) slot = s;
    }
    if (slot < 0) {
      Damaged();
      break;
    }
    position = slot + 1;
    --pos_.level;
    page_no = parent_no;
  }
  // Failed: nothing stays pinned but the root.
  UnpinAllButRoot();
  pos_.current_rec = 0;
}

// ---------------------------------------------------------------------------------------------
// Delete

void TbxIndex::FreePageOf(int32_t page) {
  uint8_t link[4];
  PutU32(link, static_cast<uint32_t>(free_page_));
  if (WriteAt(kPageSize * static_cast<uint32_t>(page), link, 4)) free_page_ = page;
}

void TbxIndex::DeleteKey() {
  if (!OwnFileTests()) return;
  if (state_ & kEmpty) {
    DbStatus = kIndexEmpty;
    return;
  }
  if (pos_.current_rec == 0) {
    DbStatus = kNoCurrentKey;
    return;
  }
  auto finish = [&] {
    if (DbStatus != 0) UnpinAllButRoot();
    state_ &= ~(kBeforeFirst | kAfterLast);
    pos_.current_rec = 0;
  };
  int32_t page_no = pos_.path[pos_.level];
  uint8_t* buffer = GetPage(page_no);
  if (buffer == nullptr) return finish();
  int i = CountOk(PageView(buffer)) ? FindRecord(PageView(buffer)) : 0;
  if (i == 0) {
    Damaged();
    return finish();
  }
  SetClean(page_no, false);
  if (!PageView(buffer).IsLeaf()) {
    // An inner entry is replaced by its successor, which is then removed from its leaf.
    const int32_t inner_no = page_no;
    SetPinned(inner_no, true);
    Next();
    if (DbStatus != 0) return finish();
    page_no = pos_.path[pos_.level];
    const uint8_t* leaf = GetPage(page_no);
    if (leaf == nullptr) return finish();
    SetClean(page_no, false);
    if (inner_no != root_page_) SetPinned(inner_no, false);
    const PageView inner(cache_[Lookup(inner_no)].buffer);
    std::memcpy(inner.Slot(i), PageView(const_cast<uint8_t*>(leaf)).Slot(1), 24);
    inner.SetRecordNo(i, PageView(const_cast<uint8_t*>(leaf)).RecordNo(1));
    i = 1;
  }
  for (;;) {
    const PageView page(cache_[Lookup(page_no)].buffer);
    const int n = page.Count();
    page.ShiftEntries(i + 1, n, -1);
    page.SetCount(static_cast<uint16_t>(n - 1));
    if (page_no == root_page_) {
      if (n - 1 == 0) state_ |= kEmpty;
      break;
    }
    if (n - 1 >= kMinEntries) break;
    if (pos_.level <= 1) {
      Damaged();
      break;
    }
    SetPinned(page_no, true);
    const int32_t parent_no = pos_.path[pos_.level - 1];
    uint8_t* parent_buffer = GetPage(parent_no);
    if (parent_buffer == nullptr) break;
    SetClean(parent_no, false);
    SetPinned(parent_no, true);
    PageView parent(parent_buffer);
    int slot = -1;
    for (int s = 0; s <= parent.Count() && s <= kMaxEntries && slot < 0; ++s) {
      if (parent.PagePointer(s) == page_no) slot = s;
    }
    if (slot < 0 || !CountOk(parent)) {
      Damaged();
      break;
    }
    int32_t short_no, left_no;
    int separator;
    if (slot == 0) {
      // The leftmost child takes from its right sibling until that one is the short page.
      const int32_t right_no = parent.Child(1);
      if (!ValidChild(right_no)) {
        Damaged();
        break;
      }
      uint8_t* right_buffer = GetPage(right_no);
      if (right_buffer == nullptr) break;
      SetClean(right_no, false);
      const PageView right(right_buffer);
      const PageView p(cache_[Lookup(page_no)].buffer);
      parent = PageView(cache_[Lookup(parent_no)].buffer);
      const int k = right.Count();
      const int c = p.Count();
      if (k < kMinEntries || k > kMaxEntries) {
        Damaged();
        break;
      }
      const int moved = k - kMinEntries;
      p.CopyEntry(c + 1, parent, 1);
      p.SetChild(c + 1, right.LeftChild());
      for (int m = 1; m <= moved; ++m) p.CopyEntry(c + 1 + m, right, m);
      p.SetCount(static_cast<uint16_t>(c + 1 + moved));
      parent.CopyEntry(1, right, moved + 1);
      parent.SetChild(1, right_no);
      right.SetLeftChild(right.Child(moved + 1));
      right.ShiftEntries(moved + 2, k, -(moved + 1));
      right.SetCount(static_cast<uint16_t>(k - moved - 1));
      short_no = right_no;
      left_no = page_no;
      separator = 1;
    } else {
      left_no = slot == 1 ? parent.LeftChild() : parent.Child(slot - 1);
      if (!ValidChild(left_no)) {
        Damaged();
        break;
      }
      if (GetPage(left_no) == nullptr) break;
      SetClean(left_no, false);
      short_no = page_no;
      separator = slot;
    }
    SetPinned(page_no, false);
    if (parent_no != root_page_) SetPinned(parent_no, false);
    const PageView left(cache_[Lookup(left_no)].buffer);
    const PageView shorter(cache_[Lookup(short_no)].buffer);
    parent = PageView(cache_[Lookup(parent_no)].buffer);
    const int nl = left.Count();
    const int np = shorter.Count();
    if (nl < 1 || nl > kMaxEntries) {
      Damaged();
      break;
    }
    if (nl <= kMinEntries) {
      // Merge: the separator and the short page's entries join the left sibling.
      left.CopyEntry(nl + 1, parent, separator);
      left.SetChild(nl + 1, shorter.LeftChild());
      for (int m = 1; m <= np; ++m) left.CopyEntry(nl + 1 + m, shorter, m);
      left.SetCount(static_cast<uint16_t>(nl + 1 + np));
      FreePageOf(short_no);
      if (DbStatus != 0) break;
      Forget(short_no);
      if (parent_no == root_page_ && parent.Count() == 1) {
        // The tree shrinks: the root takes over the merged page's entries.
        SwapBuffers(root_page_, left_no);
        SetClean(root_page_, false);
        FreePageOf(left_no);
        if (DbStatus != 0) break;
        Forget(left_no);
        break;
      }
      --pos_.level;
      page_no = parent_no;
      i = separator;
      continue;
    }
    // Borrow e entries through the parent.
    const int e = (nl - (kMinEntries - 1)) / 2;
    shorter.ShiftEntries(1, np, e);
    shorter.CopyEntry(e, parent, separator);
    shorter.SetChild(e, shorter.LeftChild());
    for (int m = 1; m <= e - 1; ++m) shorter.CopyEntry(m, left, nl - e + 1 + m);
    const int32_t up_child = left.Child(nl - e + 1);
    std::memcpy(parent.Slot(separator), left.Slot(nl - e + 1), 24);
    parent.SetRecordNo(separator, left.RecordNo(nl - e + 1));
    shorter.SetLeftChild(up_child);
    left.SetCount(static_cast<uint16_t>(nl - e));
    shorter.SetCount(static_cast<uint16_t>(np + e));
    break;
  }
  finish();
}

// ---------------------------------------------------------------------------------------------
// Rebuild and Clear

void TbxIndex::ResetToEmptyRoot(int e) {
  for (int x = head_; x >= 0;) {
    const int next = cache_[x].next;
    if (x != e) {
      Unplace(cache_[x].page_no);
      Unlink(x);
      cache_[x].page_no = 0;
      cache_[x].clean = true;
      cache_[x].pinned = false;
      unused_.push_back(x);
    }
    x = next;
  }
  Unplace(cache_[e].page_no);
  cache_[e].page_no = kRootPage;
  cache_[e].clean = true;
  cache_[e].pinned = true;
  Place(kRootPage, e);
  used_ = 1;
  root_page_ = kRootPage;
  free_page_ = 0;
  last_page_ = 1;
  pos_ = Position{};
  pos_.path[1] = kRootPage;
  state_ = kEmpty;
}

void TbxIndex::SortBatch(int low, int high) {
  // Quicksort on the batch entries by key; recursion on the smaller part keeps the depth low.
  // Only the entries move, never the keys they point to, so the pivot can stay where it is.
  uint8_t swap[kBatchEntryBytes];
  while (low < high) {
    const int middle = (low + high) / 2;
    const std::string_view pivot = BatchKey(middle);
    const uint64_t pivot_prefix = batch_prefix[static_cast<std::size_t>(middle)];
    int i = low, j = high;
    while (i <= j) {
      while (CompareWithPivot(i, pivot_prefix, pivot) < 0) ++i;
      while (CompareWithPivot(j, pivot_prefix, pivot) > 0) --j;
      if (i <= j) {
        std::memcpy(swap, BatchEntry(i), kBatchEntryBytes);
        std::memcpy(BatchEntry(i), BatchEntry(j), kBatchEntryBytes);
        std::memcpy(BatchEntry(j), swap, kBatchEntryBytes);
        std::swap(batch_prefix[static_cast<std::size_t>(i)],
                  batch_prefix[static_cast<std::size_t>(j)]);
        ++i;
        --j;
      }
    }
    if (j - low < high - i) {
      SortBatch(low, j);
      low = i;
    } else {
      SortBatch(i, high);
      high = j;
    }
  }
}

void TbxIndex::EnterBatch(int count, bool ascending, int32_t* entered) {
  batch_prefix.resize(static_cast<std::size_t>(count) + 1);
  for (int k = 1; k <= count; ++k)
    batch_prefix[static_cast<std::size_t>(k)] = KeyPrefix(BatchKey(k));
  SortBatch(1, count);
  for (int n = 0; n < count && DbStatus == 0; ++n) {
    const int k = ascending ? n + 1 : count - n;
    AddKey(BatchRecord(k), BatchKey(k));  // the work buffer is not touched while keys go in
    ++*entered;
    Progress(*entered);
  }
}

// The keys of the records 1, 2, ... in turn for Rebuild. For a table of type DbfFile itself the
// key field is read straight from the file, many records a read, which gives what ReadFieldAt
// gives record by record (the stored text: records are written to the file at once); other
// table types give their keys through KeyOf.
class TbxIndex::KeyReader {
 public:
  explicit KeyReader(TbxIndex& index) : index_(index) {
    DbfFile& owner = *index.owner_;
    if (typeid(owner) != typeid(DbfFile) || index.key_field_ == 0 ||
        index.key_field_ > owner.FieldCount()) {
      return;
    }
    FieldDesc desc;
    owner.GetFieldDesc(index.key_field_, desc);
    record_length_ = owner.RecordLength();
    if (DbStatus != 0 || record_length_ == 0 || desc.Offset + desc.Length > record_length_) return;
    offset_ = desc.Offset;
    length_ = desc.Length;
    header_length_ = owner.HeaderLength();
    file_.Assign(owner.FileName());
    file_.Reset(1, files::IoCheck::kOff);
    bulk_ = files::IoResult() == 0;
  }
  ~KeyReader() {
    if (file_.IsOpen()) file_.Close(files::IoCheck::kOff);
    files::IoResult();
  }

  std::string KeyOf(int32_t rec) {
    if (!bulk_) return index_.KeyOf(rec);
    if (rec < first_ || rec >= first_ + loaded_) {
      const uint32_t per_chunk = std::max<uint32_t>(1, kChunkBytes / record_length_);
      const uint32_t left = static_cast<uint32_t>(index_.owner_->RecordCount() - rec + 1);
      const uint32_t count = std::min(per_chunk, left);
      chunk_.resize(static_cast<std::size_t>(count) * record_length_);
      file_.Seek(header_length_ + static_cast<uint32_t>(rec - 1) * record_length_,
                 files::IoCheck::kOff);
      file_.BlockRead(chunk_, static_cast<uint32_t>(chunk_.size()), nullptr, files::IoCheck::kOff);
      if (const uint16_t code = files::IoResult(); code != 0) {
        RecordFileError(code, index_.owner_->FileName());
        return {};
      }
      first_ = rec;
      loaded_ = static_cast<int32_t>(count);
    }
    const std::size_t at = static_cast<std::size_t>(rec - first_) * record_length_ + offset_;
    return index_.KeyOfText({reinterpret_cast<const char*>(chunk_.data()) + at, length_});
  }

 private:
  static constexpr uint32_t kChunkBytes = 65536;
  TbxIndex& index_;
  bool bulk_ = false;
  files::UntypedFile file_;
  std::vector<uint8_t> chunk_;
  uint32_t record_length_ = 0, offset_ = 0, length_ = 0, header_length_ = 0;
  int32_t first_ = 0, loaded_ = 0;
};

void TbxIndex::Rebuild() {
  IndexBase::Rebuild();
  if (!OwnFileTests()) return;
  if (head_ < 0) {
    RecordFileError(kNotOpen, FileName());
    return;
  }
  const int e = head_;
  uint8_t* root = cache_[e].buffer;
  uint8_t kept[kSlotSize];
  std::memcpy(kept, root, kSlotSize);
  PageView(root).SetCount(0);
  PageView(root).SetLeftChild(0);
  if (!WriteAt(kPageSize, root, kPageSize) || !TruncateAt(kNewIndexFileSize)) {
    std::memcpy(root, kept, kSlotSize);
    return;
  }
  ResetToEmptyRoot(e);
  CacheGrowth = true;
  const int32_t records = owner_->RecordCount();
  const std::size_t size = key_work_buffer ? KeyWorkBufferSize : 0;
  int count = 0;
  std::size_t key_bytes = 0;
  bool ascending = true;
  int32_t entered = 0;
  KeyReader reader(*this);
  for (int32_t r = 1; r <= records && DbStatus == 0; ++r) {
    const std::string key = reader.KeyOf(r);
    if (DbStatus != 0) break;
    auto fits = [&] { return (count + 1) * kBatchEntryBytes + key_bytes + key.size() + 1 <= size; };
    if (!fits()) {
      if (count > 0) {
        EnterBatch(count, ascending, &entered);
        ascending = !ascending;
        count = 0;
        key_bytes = 0;
      }
      if (!fits()) {  // a buffer too small for even this key: enter it alone
        AddKey(r, key);
        Progress(++entered);
        continue;
      }
    }
    ++count;
    key_bytes += key.size() + 1;
    const std::size_t offset = size - key_bytes;
    PutU16(BatchEntry(count), static_cast<uint16_t>(offset));
    PutU32(BatchEntry(count) + 2, static_cast<uint32_t>(r));
    key_work_buffer[offset] = static_cast<uint8_t>(key.size());
    std::memcpy(key_work_buffer.get() + offset + 1, key.data(), key.size());
  }
  if (count > 0 && DbStatus == 0) EnterBatch(count, ascending, &entered);
  CacheGrowth = false;
  Close();
  Open();
}

void TbxIndex::Clear() {
  if (!OwnFileTests()) return;
  const int e = Lookup(root_page_);
  if (e < 0) {
    RecordFileError(kNotOpen, FileName());
    return;
  }
  std::memset(cache_[e].buffer, 0, kPageSize);
  if (!WriteAt(kPageSize, cache_[e].buffer, kPageSize) || !TruncateAt(kNewIndexFileSize)) return;
  ResetToEmptyRoot(e);
  if (!WriteHeader()) return;
  Flush();
}

}  // namespace shdial::db
