// citytable CITIES.CSV TABLE.DBF: writes the city table the program ships from the city list
// (data/cities.csv). Exit code 0 on success, 1 when the list or the table fails, 2 on usage.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "city_rows.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: citytable CITIES.CSV TABLE.DBF\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "citytable: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  std::string error;
  const auto rows = shdial::citytable::ParseCityCsv(text, error);
  if (!rows) {
    std::fprintf(stderr, "citytable: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!shdial::citytable::WriteCityTable(*rows, argv[2], error)) {
    std::fprintf(stderr, "citytable: %s\n", error.c_str());
    return 1;
  }
  std::printf("citytable: %zu cities in %s\n", rows->size(), argv[2]);
  return 0;
}
