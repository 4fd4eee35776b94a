// The memo scratch file, through which memo texts travel between a table's memo file and the
// application, and its 512-byte transfer block. The scratch file holds one memo text as it is
// stored, its 0x1A included.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace shdial::db {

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

namespace memo_internal {
// The shared transfer block, also the scratch file's buffer.
uint8_t* MemoBlock();
// The scratch file: created empty, appended to, and read in portions.
bool ScratchRewrite();
bool ScratchAppend(std::span<const uint8_t> bytes);
// Collects the I/O result of a step on the scratch file: true when it failed, with the code and
// the scratch file's name recorded unless DbStatus was set already.
bool ScratchFailed();
}  // namespace memo_internal

}  // namespace shdial::db
