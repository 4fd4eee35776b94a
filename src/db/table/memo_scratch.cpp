// Memo texts between a table's memo file and the scratch file, block by block through the one
// 512-byte transfer block. A memo text starts at a block boundary and ends with 0x1A; reading
// stops at the end of the memo file too, so a text without its 0x1A (a damaged file) ends there.
#include "db/table/memo_scratch.h"

#include <algorithm>
#include <cstring>

#include "db/index/tbx_index.h"
#include "db/table/dbf_table.h"
#include "platform/files.h"

namespace shdial::db {

namespace {

using files::IoCheck;

uint8_t memo_block[kMemoBlockSize];
std::string scratch_file;  // set by MemoScratchInit; "MEMO.TMP" until then

const std::string& ScratchName() {
  if (scratch_file.empty()) scratch_file = files::ExpandPath("MEMO.TMP");
  return scratch_file;
}

// The scratch file, open only while a transfer runs.
bool ScratchFail() {
  const uint16_t code = files::IoResult();
  if (code == 0) return false;
  if (DbStatus == 0) RecordFileError(code, ScratchName());
  return true;
}

}  // namespace

namespace memo_internal {

uint8_t* MemoBlock() { return memo_block; }

bool ScratchRewrite() {
  files::UntypedFile file;
  file.Assign(ScratchName());
  file.Rewrite(1, IoCheck::kOff);
  if (file.IsOpen()) file.Close(IoCheck::kOff);
  return !ScratchFail();
}

bool ScratchAppend(std::span<const uint8_t> bytes) {
  files::UntypedFile file;
  file.Assign(ScratchName());
  file.Reset(1, IoCheck::kOff);
  const uint32_t size = file.FileSize(IoCheck::kOff);
  file.Seek(size, IoCheck::kOff);
  file.BlockWrite(bytes, static_cast<uint32_t>(bytes.size()), nullptr, IoCheck::kOff);
  if (file.IsOpen()) file.Close(IoCheck::kOff);
  return !ScratchFail();
}

}  // namespace memo_internal

void MemoScratchInit(std::string_view name) {
  if (DbStatus != 0) return;
  const std::string kept = ScratchName();
  scratch_file = files::ExpandPath(name.empty() ? std::string_view("MEMO.TMP") : name);
  if (memo_internal::ScratchRewrite()) return;
  const uint16_t code = DbStatus;
  const std::string file = DbErrorFile;
  scratch_file = kept;
  DbStatus = 0;
  memo_internal::ScratchRewrite();
  DbStatus = code;
  DbErrorFile = file;
}

const std::string& MemoScratchName() { return ScratchName(); }

std::string MemoScratchRead() {
  files::UntypedFile file;
  file.Assign(ScratchName());
  file.Reset(1, IoCheck::kOff);
  std::string text(file.FileSize(IoCheck::kOff), '\0');
  file.BlockRead({reinterpret_cast<uint8_t*>(text.data()), text.size()},
                 static_cast<uint32_t>(text.size()), nullptr, IoCheck::kOff);
  if (file.IsOpen()) file.Close(IoCheck::kOff);
  if (ScratchFail()) return {};
  return text;
}

void MemoScratchWrite(std::string_view text) {
  if (!memo_internal::ScratchRewrite()) return;
  memo_internal::ScratchAppend({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void InitDbLibrary() {
  MemoScratchInit("");
  InitIndexUnit();
}

// ---------------------------------------------------------------------------------------------
// The memo file

std::unique_ptr<MemoFile> MemoFile::Init(std::string_view name) {
  std::unique_ptr<MemoFile> file(new MemoFile);
  if (!file->InitFile(name)) return nullptr;
  return file;
}

uint32_t MemoFile::Size() {
  if (!EntryTest() || !OpenTest()) return 0;
  const uint32_t size = Handle()->FileSize(IoCheck::kOff);
  return TakeIoResult(FileName()) ? size : 0;
}

uint32_t MemoFile::ReadPortion(uint64_t offset, uint8_t* block) {
  const uint32_t size = Size();
  if (DbStatus != 0 || offset >= size) return 0;
  const auto n = static_cast<uint32_t>(std::min<uint64_t>(kMemoBlockSize, size - offset));
  return ReadAt(static_cast<uint32_t>(offset), {block, n}) ? n : 0;
}

void MemoFile::WriteNextFreeBlock() {
  const uint32_t size = Size();
  if (DbStatus != 0) return;
  const uint32_t blocks = size / kMemoBlockSize + (size % kMemoBlockSize != 0 ? 1 : 0);
  const uint8_t bytes[4] = {static_cast<uint8_t>(blocks), static_cast<uint8_t>(blocks >> 8),
                            static_cast<uint8_t>(blocks >> 16), static_cast<uint8_t>(blocks >> 24)};
  WriteAt(0, bytes);
}

uint32_t MemoBlockNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return 0;
  uint64_t n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    n = n * 10 + static_cast<uint64_t>(text[i] - '0');
    if (n > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(n);
}

std::string MemoFieldText(uint32_t block) {
  std::string digits = std::to_string(block);
  return std::string(10 - std::min<std::size_t>(10, digits.size()), ' ') + digits;
}

// ---------------------------------------------------------------------------------------------
// The table object's memo fields

std::string DbfTable::ReadMemo(uint16_t n) {
  if (!memo_internal::ScratchRewrite()) return {};
  const std::string text = table_->GetField(n).substr(0, 10);
  const uint32_t block = MemoBlockNumber(text);
  if (DbStatus == 0 && block != 0 && memo_ != nullptr) {
    uint64_t offset = uint64_t{block} * kMemoBlockSize;
    for (;;) {
      const uint32_t got = memo_->ReadPortion(offset, memo_block);
      if (got == 0 || DbStatus != 0) break;
      const uint8_t* end = static_cast<const uint8_t*>(std::memchr(memo_block, kMemoEnd, got));
      const uint32_t keep = end != nullptr ? static_cast<uint32_t>(end - memo_block) + 1 : got;
      if (!memo_internal::ScratchAppend({memo_block, keep}) || end != nullptr) break;
      offset += got;
    }
  }
  return DbStatus == 0 ? text : std::string();
}

void DbfTable::WriteMemo(uint16_t n) {
  if (memo_ == nullptr) {
    RecordFileError(kNotOpen, table_->FileName());
    return;
  }
  files::UntypedFile scratch;
  scratch.Assign(ScratchName());
  scratch.Reset(1, IoCheck::kOff);
  const uint32_t scratch_size = scratch.FileSize(IoCheck::kOff);
  if (ScratchFail()) return;
  const std::string text = table_->GetField(n).substr(0, 10);
  if (DbStatus != 0) return;
  const uint32_t old_block = text.size() == 10 && text[9] != ' ' ? MemoBlockNumber(text) : 0;
  bool at_end = old_block == 0;
  uint64_t offset = uint64_t{old_block} * kMemoBlockSize;
  if (!at_end) {
    // The blocks of the old text: portions up to the one with its 0x1A.
    uint32_t count = 0;
    for (uint64_t at = offset;; at += kMemoBlockSize) {
      const uint32_t got = memo_->ReadPortion(at, memo_block);
      if (got == 0 || DbStatus != 0) break;
      ++count;
      if (std::memchr(memo_block, kMemoEnd, got) != nullptr) break;
    }
    if (DbStatus != 0) return;
    at_end = scratch_size / kMemoBlockSize + 1 > count;
  }
  uint32_t position = static_cast<uint32_t>(offset);
  if (at_end) {
    position = memo_->Size();
    if (DbStatus != 0) return;
    if (position % kMemoBlockSize != 0) {
      const uint8_t filler[kMemoBlockSize] = {};
      const uint32_t pad = kMemoBlockSize - position % kMemoBlockSize;
      if (!memo_->WriteAt(position, {filler, pad})) return;
      position += pad;
    }
  }
  uint32_t write_at = position;
  for (uint32_t read_at = 0; read_at < scratch_size;) {
    const uint32_t n_bytes = std::min<uint32_t>(kMemoBlockSize, scratch_size - read_at);
    scratch.Seek(read_at, IoCheck::kOff);
    scratch.BlockRead({memo_block, n_bytes}, n_bytes, nullptr, IoCheck::kOff);
    if (ScratchFail()) return;
    if (!memo_->WriteAt(write_at, {memo_block, n_bytes})) return;
    read_at += n_bytes;
    write_at += n_bytes;
    if (memo_block[0] == kMemoEnd) break;
  }
  scratch.Close(IoCheck::kOff);
  files::IoResult();
  const uint8_t end = kMemoEnd;
  if (!memo_->WriteAt(write_at, {&end, 1})) return;
  if (at_end) {
    table_->WriteFieldAt(n, MemoFieldText(position / kMemoBlockSize));
    if (kFlushAfterWrite && DbStatus == 0) memo_->Flush();
  }
}

}  // namespace shdial::db
