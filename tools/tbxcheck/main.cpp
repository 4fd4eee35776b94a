// tbxcheck TABLE INDEX...: runs the integrity check of each index file over the table file and
// lists what is broken. Exit code 0 when every index is sound, 1 when one is not, 2 when a
// file cannot be opened.
#include <cstdio>
#include <memory>
#include <string>

#include "db/file/dbf_file.h"
#include "db/file/status.h"
#include "db/index/index_check.h"
#include "db/index/tbx_index.h"

using namespace shdial::db;

namespace {

int Fail(const std::string& what) {
  const uint16_t code = DbTakeStatus();
  const std::string file = DbTakeErrorFile();
  std::fprintf(stderr, "tbxcheck: %s: status %u%s%s\n", what.c_str(), code, file.empty() ? "" : " ",
               file.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tbxcheck TABLE.DBF INDEX.TBX...\n");
    return 2;
  }
  auto table = DbfFile::InitOpen(argv[1]);
  if (table == nullptr) return Fail(argv[1]);
  table->Open();
  if (DbStatus != 0) return Fail(argv[1]);
  int result = 0;
  for (int i = 2; i < argc; ++i) {
    auto index = TbxIndex::InitOpen(argv[i], table.get());
    if (index == nullptr) return Fail(argv[i]);
    index->Open();
    if (DbStatus != 0) return Fail(argv[i]);
    const IndexCheckReport report = CheckIndex(*index, true);
    if (DbStatus != 0) {
      result = 1;
      Fail(argv[i]);
    }
    std::printf("%s: %d entries, %d levels, %d pages in use, %d free\n", argv[i], report.entries,
                report.levels, report.pages_in_use, report.free_pages);
    for (const std::string& problem : report.problems) std::printf("  %s\n", problem.c_str());
    if (!report.ok()) result = 1;
  }
  return result;
}
