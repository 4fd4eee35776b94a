// Pack and PackMemo of the table object.
//
// Pack copies the live records into the table's name with ".TMP" (created without a memo file
// of its own: the packed records keep their memo block numbers), then swaps it in.
//
// PackMemo copies every memo text still referred to into "PACK.TMP", each from a block
// boundary, with directory blocks between them that say which field of which record gets which
// new block. The fields are rewritten before "PACK.TMP" replaces the memo file, so that a failure
// can put their old numbers back while the old file still holds the texts.
// Directory block (504 bytes): the next directory block (32-bit, 0 = none), then entries of 10
// bytes: record number (32-bit, 0 ends the list), field number (16-bit), new first block
// (32-bit); 8 entries are used per block. Block 0 is the first directory block.
#include <algorithm>
#include <cstring>
#include <vector>

#include "db/file/little_endian.h"
#include "db/file/memo_scratch.h"
#include "db/table/dbf_table.h"
#include "platform/files.h"

namespace shdial::db {

namespace {

using files::IoCheck;

constexpr std::size_t kDirectoryBytes = 504;
constexpr int kEntriesPerDirectory = 8;
constexpr std::size_t kDirectoryEntryBytes = 10;

}  // namespace

void DbfTable::Pack() {
  if (!EntryTest() || table_ == nullptr) return;
  if (!OpenTableTest() || table_->RecordCount() == 0) return;
  const int count = IndexCount();
  uint16_t saved = 0;
  bool reopen_only = false;
  if (table_->HasMemo() && memo_ != nullptr) memo_->Close();
  for (int k = 0; k < count && DbStatus == 0; ++k) indexes_[k]->Close();
  if (DbStatus != 0) {
    saved = DbStatus;
    DbStatus = 0;
    reopen_only = true;
  }
  if (!reopen_only) {
    const files::PathParts parts = files::SplitPath(table_->FileName());
    const std::string temp_name = parts.directory + parts.name + ".TMP";
    std::unique_ptr<DbfFile> packed = DbfFile::Init(temp_name);
    saved = DbStatus;
    if (packed == nullptr) {
      DbStatus = 0;
    } else {
      const uint16_t fields = table_->FieldCount();
      for (uint16_t f = 1; f <= fields && DbStatus == 0; ++f) {
        FieldDesc desc;
        table_->GetFieldDesc(f, desc);
        packed->AddField(desc);
      }
      packed->CreateWithoutMemoFile();
      packed->Open();
      const int32_t records = table_->RecordCount();
      for (int32_t r = 1; r <= records && DbStatus == 0; ++r) {
        table_->GoTo(r);
        if (DbStatus != 0 || table_->IsDeleted()) continue;
        packed->AppendBlank();
        for (uint16_t f = 1; f <= fields && DbStatus == 0; ++f) {
          packed->PutField(f, table_->GetField(f));
        }
        packed->WriteRecord();
      }
      table_->Close();
      saved = DbStatus;
      DbStatus = 0;
      packed->Close();
      if (saved == 0 && DbStatus != 0) saved = DbStatus;
      DbStatus = 0;
      if (saved == 0) {
        files::Erase(table_->FileName(), IoCheck::kOff);
        saved = files::IoResult();
        if (saved != 0) DbErrorFile = table_->FileName();
        packed->Rename(table_->FileName());
        table_->TakeOver(*packed);
      } else {
        packed.reset();
        files::Erase(temp_name, IoCheck::kOff);
        files::IoResult();  // a copy that was never made need not be erased
      }
    }
  }
  table_->Open();
  if (DbStatus == 0 && table_->HasMemo() && memo_ != nullptr) memo_->Open();
  for (int k = 0; k < count && DbStatus == 0; ++k) indexes_[k]->Open();
  // The first failure is reported; a failure of the reopening is not hidden by a clean copy.
  if (saved != 0) DbStatus = saved;
  Reindex();
  if (DbStatus == 0 && RecordCount() > 0) GoTo(1);
}

void DbfTable::PackMemo() {
  if (!EntryTest() || table_ == nullptr) return;
  if (!OpenTableTest() || !table_->HasMemo() || memo_ == nullptr) return;
  const std::string pack_name = files::ExpandPath("PACK.TMP");
  files::UntypedFile pack;
  pack.Assign(pack_name);
  auto discard = [&] {
    if (pack.IsOpen()) pack.Close(IoCheck::kOff);
    files::IoResult();
    files::Erase(pack_name, IoCheck::kOff);
    files::IoResult();
  };
  uint8_t* block = memo_internal::MemoBlock();
  pack.Rewrite(1, IoCheck::kOff);
  {
    const uint8_t zeros[kMemoBlockSize] = {};
    pack.BlockWrite(zeros, kMemoBlockSize, nullptr, IoCheck::kOff);
  }
  if (const uint16_t code = files::IoResult(); code != 0) {
    RecordFileError(code, pack_name);
    discard();
    return;
  }
  auto pack_failed = [&] {
    const uint16_t code = files::IoResult();
    if (code != 0 && DbStatus == 0) RecordFileError(code, pack_name);
    return DbStatus != 0;
  };
  // Pads "PACK.TMP" with zeros to the next block boundary; its size then.
  auto pad = [&]() -> uint32_t {
    const uint32_t size = pack.FileSize(IoCheck::kOff);
    pack.Seek(size, IoCheck::kOff);
    if (size % kMemoBlockSize != 0) {
      const uint8_t zeros[kMemoBlockSize] = {};
      const uint32_t n = kMemoBlockSize - size % kMemoBlockSize;
      pack.BlockWrite({zeros, n}, n, nullptr, IoCheck::kOff);
      return size + n;
    }
    return size;
  };
  const int32_t saved_rec = RecNo();
  uint32_t link = 0;
  uint8_t directory[kDirectoryBytes] = {};
  int k = 1;
  auto write_directory = [&](uint32_t at_block) {
    pack.Seek(at_block * kMemoBlockSize, IoCheck::kOff);
    pack.BlockWrite(directory, kDirectoryBytes, nullptr, IoCheck::kOff);
  };
  struct Moved {
    int32_t rec;
    uint16_t field;
    std::string old_text;
    uint32_t new_block;
  };
  std::vector<Moved> moved;
  const int32_t records = table_->RecordCount();
  const uint16_t fields = table_->FieldCount();
  for (int32_t r = 1; r <= records && DbStatus == 0; ++r) {
    for (uint16_t f = 1; f <= fields && DbStatus == 0; ++f) {
      FieldDesc desc;
      table_->GetFieldDesc(f, desc);
      if (desc.FieldType != 'M') continue;
      const std::string old_text = table_->ReadFieldAt(r, f);
      const uint32_t old_block = MemoBlockNumber(old_text);
      if (DbStatus != 0 || old_block == 0) continue;
      const uint32_t start = pad() / kMemoBlockSize;
      moved.push_back({r, f, old_text, start});
      uint8_t* entry = directory + 4 + (k - 1) * kDirectoryEntryBytes;
      PutU32(entry, static_cast<uint32_t>(r));
      PutU16(entry + 4, f);
      PutU32(entry + 6, start);
      bool ended = false;
      for (uint64_t at = uint64_t{old_block} * kMemoBlockSize;; at += kMemoBlockSize) {
        const uint32_t got = memo_->ReadPortion(at, block);
        if (got == 0 || DbStatus != 0) break;
        pack.BlockWrite({block, got}, got, nullptr, IoCheck::kOff);
        ended = std::memchr(block, kMemoEnd, got) != nullptr;
        if (pack_failed() || ended) break;
      }
      // A text cut short by the end of a damaged memo file gets its end mark in the copy.
      if (!ended && DbStatus == 0) {
        pack.BlockWrite({&kMemoEnd, 1}, 1, nullptr, IoCheck::kOff);
        pack_failed();
      }
      if (DbStatus != 0) break;
      if (k == kEntriesPerDirectory) {
        pad();
        const uint8_t zeros[kMemoBlockSize] = {};
        pack.BlockWrite(zeros, kMemoBlockSize, nullptr, IoCheck::kOff);
        const uint32_t next = pack.FileSize(IoCheck::kOff) / kMemoBlockSize - 1;
        PutU32(directory, next);
        write_directory(link);
        link = next;
        std::memset(directory, 0, sizeof directory);
        k = 1;
      } else {
        ++k;
      }
      pack_failed();
    }
  }
  if (k != 1 && DbStatus == 0) {
    PutU32(directory, 0);
    write_directory(link);
    pack_failed();
  }
  if (DbStatus != 0) {
    discard();
    return;
  }
  pack.Close(IoCheck::kOff);
  if (pack_failed()) {
    discard();
    return;
  }
  // The fields are given their new blocks before the memo file is replaced, so that a failure
  // on the way can still put the old numbers back while the old memo file is there.
  auto restore = [&](std::size_t done) {
    const uint16_t code = DbStatus;
    DbStatus = 0;
    for (std::size_t i = 0; i < done && DbStatus == 0; ++i) {
      table_->GoTo(moved[i].rec);
      table_->WriteFieldAt(moved[i].field, moved[i].old_text);
    }
    DbStatus = code;
  };
  std::size_t done = 0;
  for (; done < moved.size() && DbStatus == 0; ++done) {
    table_->GoTo(moved[done].rec);
    table_->WriteFieldAt(moved[done].field, MemoFieldText(moved[done].new_block));
  }
  if (DbStatus != 0) {
    restore(done);
    discard();
    return;
  }
  memo_->Close();
  if (DbStatus == 0) {
    files::Erase(memo_->FileName(), IoCheck::kOff);
    TakeIoResult(memo_->FileName());
  }
  if (DbStatus != 0) {
    restore(moved.size());
    discard();
    const uint16_t code = DbStatus;
    DbStatus = 0;
    memo_->Open();
    DbStatus = code;
    return;
  }
  // From here "PACK.TMP" holds the only copy of the texts: on a failure it is kept.
  files::Rename(pack_name, memo_->FileName(), IoCheck::kOff);
  if (TakeIoResult(pack_name)) {
    memo_internal::ScratchRewrite();
    memo_->Open();
  }
  memo_->Flush();
  table_->Flush();
  if (DbStatus == 0 && saved_rec != 0) table_->GoTo(saved_rec);
}

}  // namespace shdial::db
