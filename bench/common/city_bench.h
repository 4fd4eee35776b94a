// What the database benchmarks share: the city table's layout, which every table they build
// has, and running a statement in SQLite, their rival.
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace shdial::bench {

struct Column {
  const char* name;
  uint8_t length;
};
inline constexpr std::array<Column, 6> kLayout = {{{"LOCATION", 32},
                                                   {"COUNTRY", 32},
                                                   {"LONGITUDE", 8},
                                                   {"LATITUDE", 7},
                                                   {"ZONE", 6},
                                                   {"REMARK", 52}}};

// A benchmark whose rival fails measures nothing: it stops.
inline void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

}  // namespace shdial::bench
