#include "db/table/db_library.h"

#include "db/file/memo_scratch.h"
#include "db/index/key_work_buffer.h"

namespace shdial::db {

void InitDbLibrary() {
  MemoScratchInit("");
  InitIndexUnit();
}

}  // namespace shdial::db
