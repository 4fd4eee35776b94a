// The Location manager's start on the shipped city table (data/CITY.DBF of the build tree):
// open the table, attach the existing INDEX1.TBX (LOCATION) and INDEX2.TBX (COUNTRY), Reindex
// both, go to the first record in country order and on to city order, close. Beside it the
// first start, which creates both index files, Reindex alone on the open table, and SQLite's
// CREATE INDEX on both columns over the same rows (the stored texts as they are). Files live in
// a fresh directory under the system's temporary directory, which is the current directory
// while the benchmark runs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "db/file/status.h"
#include "db/index/tbx_index.h"
#include "db/table/db_library.h"
#include "db/table/dbf_table.h"

namespace {

using namespace shdial::db;

// The work directory with a copy of the shipped table, made once; the current directory from
// then on.
const std::filesystem::path& WorkDir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "shdial_city_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::filesystem::path d(pattern);
    std::filesystem::copy_file(SHDIAL_CITY_TABLE, d / "CITY.DBF");
    std::filesystem::current_path(d);
    InitDbLibrary();
    if (DbStatus != 0) std::abort();
    return d;
  }();
  return dir;
}

void Check(benchmark::State& state, const char* what) {
  if (DbStatus != 0)
    state.SkipWithError(
        (std::string(what) + " failed: status " + std::to_string(DbTakeStatus())).c_str());
}

// OpenCityTable as the Location manager does it; `existing` when both index files are there.
std::unique_ptr<DbfTable> OpenCityTable(bool existing) {
  auto table = DbfTable::Init(DbfFile::InitOpen("CITY"));
  if (table == nullptr) return nullptr;
  if (!existing) {
    table->Open();
    table->AttachIndex(TbxIndex::Init("INDEX1", "LOCATION", table->Table()));
    table->AttachIndex(TbxIndex::Init("INDEX2", "COUNTRY", table->Table()));
  } else {
    table->AttachIndex(TbxIndex::InitOpen("INDEX1", table->Table()));
    table->AttachIndex(TbxIndex::InitOpen("INDEX2", table->Table()));
    table->Open();
    table->Reindex();
  }
  if (table->RecordCount() > 0) table->First();
  table->NextIndex();
  return table;
}

void BM_OpenCityTable(benchmark::State& state) {
  WorkDir();
  OpenCityTable(false)->Done();  // the index files exist from here on
  for (auto _ : state) {
    auto table = OpenCityTable(true);
    if (table == nullptr) break;
    table->Done();
    Check(state, "OpenCityTable");
  }
}

void BM_OpenCityTableCreatingIndexes(benchmark::State& state) {
  WorkDir();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove("INDEX1.TBX");
    std::filesystem::remove("INDEX2.TBX");
    state.ResumeTiming();
    auto table = OpenCityTable(false);
    if (table == nullptr) break;
    table->Done();
    Check(state, "OpenCityTable");
  }
}

void BM_Reindex(benchmark::State& state) {
  WorkDir();
  auto table = OpenCityTable(false);
  for (auto _ : state) {
    table->Reindex();
    Check(state, "Reindex");
  }
  table->Done();
}

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

// The same rows in SQLite, the fields as stored in CITY.DBF, made once.
sqlite3* Sqlite() {
  static sqlite3* db = [] {
    WorkDir();
    sqlite3* d = nullptr;
    if (sqlite3_open("city.sqlite", &d) != SQLITE_OK) std::abort();
    Exec(d,
         "CREATE TABLE city (location TEXT, country TEXT, longitude TEXT, latitude TEXT, "
         "zone TEXT, remark TEXT)");
    auto file = DbfFile::InitOpen("CITY");
    file->Open();
    Exec(d, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO city VALUES (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    for (int32_t r = 1; r <= file->RecordCount(); ++r) {
      file->GoTo(r);
      for (uint16_t f = 1; f <= 6; ++f) {
        const std::string value = file->GetField(f);
        sqlite3_bind_text(insert, f, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
      }
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(d, "COMMIT");
    file->Close();
    if (DbStatus != 0) std::abort();
    Exec(d, "CREATE INDEX by_location ON city (location)");
    Exec(d, "CREATE INDEX by_country ON city (country)");
    return d;
  }();
  return db;
}

void BM_SqliteCreateIndex(benchmark::State& state) {
  sqlite3* db = Sqlite();
  for (auto _ : state) {
    state.PauseTiming();
    Exec(db, "DROP INDEX by_location");
    Exec(db, "DROP INDEX by_country");
    state.ResumeTiming();
    Exec(db, "CREATE INDEX by_location ON city (location)");
    Exec(db, "CREATE INDEX by_country ON city (country)");
  }
}

BENCHMARK(BM_OpenCityTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCityTableCreatingIndexes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reindex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteCreateIndex)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  sqlite3_close(Sqlite());
  std::filesystem::current_path(WorkDir().parent_path());
  std::filesystem::remove_all(WorkDir());
  return 0;
}
