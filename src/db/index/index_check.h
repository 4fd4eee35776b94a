// The integrity check of an index file: every page walked and every broken invariant reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/index/tbx_index.h"

namespace shdial::db {

struct IndexCheckReport {
  std::vector<std::string> problems;  // empty when the index is sound
  int32_t entries = 0;
  int levels = 0;
  int32_t pages_in_use = 0;
  int32_t free_pages = 0;

  bool ok() const { return problems.empty(); }
};

// Walks the open index through its cache: keys in order (full keys where the 23-character
// prefixes tie), 15 to 30 entries in every page but the root, all leaves on one level, at most
// 8 levels, no page reached twice, a free chain without loops or pages in use, and no page
// neither in use nor free. With `against_table`, also: every record of the owner 1 ..
// RecordCount has exactly one entry, and its stored key is the start of the record's key.
// Every loop is bounded by the file's page count. Leaves DbStatus as the walk found it (a read
// failure is reported and its code kept).
IndexCheckReport CheckIndex(TbxIndex& index, bool against_table);

}  // namespace shdial::db
