// The memo side of the table library: the memo scratch file through which memo texts travel
// between a table's memo file (".DBT") and the application, its 512-byte transfer block, and
// the memo file object.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "db/table/db_file.h"

namespace shdial::db {

inline constexpr uint8_t kMemoEnd = 0x1A;  // ends every memo text

// Takes `name` ("MEMO.TMP" in the current directory when empty) as the scratch file and creates
// it empty; on failure the previous name is kept and created again, the code staying in
// DbStatus. Does nothing while DbStatus is set.
void MemoScratchInit(std::string_view name);
// The expanded name of the scratch file.
const std::string& MemoScratchName();
// The application's side: the text a memo GetField left there (its 0x1A included), and a text
// to be stored by the next memo PutField. I/O failures go to DbStatus.
std::string MemoScratchRead();
void MemoScratchWrite(std::string_view text);

// The library's start-up: creates the empty memo scratch file "MEMO.TMP" and allocates the
// index unit's key work buffer. The program calls it once at its start; a failure leaves its
// code in DbStatus.
void InitDbLibrary();

// A table's memo file: blocks of 512 bytes, block 0 holding the next free block number.
class MemoFile : public DbFile {
 public:
  static std::unique_ptr<MemoFile> Init(std::string_view name);

  using DbFile::ReadAt;
  using DbFile::WriteAt;
  // The file's size in bytes (0 with DbStatus set on failure).
  uint32_t Size();
  // Reads what is left of the file from `offset`, at most 512 bytes, into `block`; the number
  // of bytes read (0 at or past the end).
  uint32_t ReadPortion(uint64_t offset, uint8_t* block);
  // Writes the next free block number (the size in blocks, rounded up) at offset 0.
  void WriteNextFreeBlock();

 private:
  MemoFile() = default;
};

// The 10-character block number of a memo field: the number, or 0 when the text is none.
uint32_t MemoBlockNumber(std::string_view field_text);
// A block number as the 10 characters of a memo field, right-aligned.
std::string MemoFieldText(uint32_t block);

namespace memo_internal {
// The shared transfer block, also the scratch file's buffer.
uint8_t* MemoBlock();
// The scratch file: created empty, appended to, and read in portions.
bool ScratchRewrite();
bool ScratchAppend(std::span<const uint8_t> bytes);
}  // namespace memo_internal

}  // namespace shdial::db
