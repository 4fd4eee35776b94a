// The database library's start-up.
#pragma once

namespace shdial::db {

// Creates the empty memo scratch file "MEMO.TMP" and allocates the index files' key work
// buffer. The program calls it once at its start; a failure leaves its code in DbStatus.
void InitDbLibrary();

}  // namespace shdial::db
