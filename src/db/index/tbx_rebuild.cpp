// Rebuild and Clear: an index emptied to its root, then for Rebuild filled with the keys of
// every record, sorted in batches in the key work buffer (key_work_buffer.h).
#include <algorithm>
#include <cstring>

#include "db/index/tbx_index.h"
#include "platform/files.h"

namespace shdial::db {

void TbxIndex::ResetToEmptyRoot(int e) {
  cache_.KeepOnly(e, kRootPage);
  root_page_ = kRootPage;
  free_page_ = 0;
  last_page_ = 1;
  pos_ = Position{};
  pos_.path[1] = kRootPage;
  state_ = kEmpty;
}

void TbxIndex::EnterBatch(KeyBatch& batch, bool ascending, int32_t* entered) {
  batch.Sort();
  const int count = batch.count();
  for (int n = 0; n < count && DbStatus == 0; ++n) {
    const int k = ascending ? n + 1 : count - n;
    AddKey(batch.Record(k), batch.Key(k));  // the work buffer is not touched while keys go in
    ++*entered;
    Progress(*entered);
  }
}

// The keys of the records 1, 2, ... in turn for Rebuild. The key field is read straight from
// the table file, many records a read, which gives what ReadFieldAt gives record by record (the
// stored text: records are written to the file at once). Without a key field inside the
// record, or when the file cannot be opened for that, the keys come through KeyOf.
class TbxIndex::KeyReader {
 public:
  explicit KeyReader(TbxIndex& index) : index_(index) {
    DbfFile& owner = *index.owner_;
    if (index.key_field_ == 0 || index.key_field_ > owner.FieldCount()) return;
    FieldDesc desc;
    owner.GetFieldDesc(index.key_field_, desc);
    record_length_ = owner.RecordLength();
    if (DbStatus != 0 || record_length_ == 0 || desc.Offset + desc.Length > record_length_) return;
    offset_ = desc.Offset;
    length_ = desc.Length;
    header_length_ = owner.HeaderLength();
    file_.SetName(owner.FileName());
    file_.OpenExisting(1, files::IoCheck::kOff);
    bulk_ = files::TakeIoResult() == 0;
  }
  ~KeyReader() {
    if (file_.IsOpen()) file_.Close(files::IoCheck::kOff);
    files::TakeIoResult();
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
      file_.ReadBlocks(chunk_, static_cast<uint32_t>(chunk_.size()), nullptr, files::IoCheck::kOff);
      if (const uint16_t code = files::TakeIoResult(); code != 0) {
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
  const int e = cache_.MostRecent();
  if (e < 0) {
    RecordFileError(kNotOpen, FileName());
    return;
  }
  uint8_t* root = cache_.Buffer(e);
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
  KeyBatch batch;
  bool ascending = true;
  int32_t entered = 0;
  KeyReader reader(*this);
  for (int32_t r = 1; r <= records && DbStatus == 0; ++r) {
    const std::string key = reader.KeyOf(r);
    if (DbStatus != 0) break;
    if (!batch.Fits(key.size())) {
      if (batch.count() > 0) {
        EnterBatch(batch, ascending, &entered);
        ascending = !ascending;
        batch.Clear();
      }
      if (!batch.Fits(key.size())) {  // a buffer too small for even this key: enter it alone
        AddKey(r, key);
        Progress(++entered);
        continue;
      }
    }
    batch.Add(r, key);
  }
  if (batch.count() > 0 && DbStatus == 0) EnterBatch(batch, ascending, &entered);
  CacheGrowth = false;
  Close();
  Open();
}

void TbxIndex::Clear() {
  if (!OwnFileTests()) return;
  const int e = cache_.Lookup(root_page_);
  if (e < 0) {
    RecordFileError(kNotOpen, FileName());
    return;
  }
  std::memset(cache_.Buffer(e), 0, kPageSize);
  if (!WriteAt(kPageSize, cache_.Buffer(e), kPageSize) || !TruncateAt(kNewIndexFileSize)) return;
  ResetToEmptyRoot(e);
  if (!WriteHeader()) return;
  Flush();
}

}  // namespace shdial::db
