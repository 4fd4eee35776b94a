// FieldDesc: the description of one field of a table, and its two 32-byte forms.
//
//   offset size  on disk                              in memory (index file headers)
//   0      11    name, then zero bytes (at least one)  length byte, then the name's characters
//   11     1     type: "C", "N", "D", "L" or "M"       the same
//   12     4     offset of the field in the record     the same
//   16     1     length in bytes                       the same
//   17     1     decimals ("N" only; 0 otherwise)      the same
//   18     14    zero                                  zero
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace shdial::db {

inline constexpr std::size_t kFieldDescSize = 32;
inline constexpr std::size_t kFieldNameArea = 11;  // the name bytes of a descriptor
inline constexpr std::size_t kMaxFieldName = 10;

struct FieldDesc {
  std::string Name;  // 1 to 10 characters of "A" to "Z", "0" to "9", "_"
  char FieldType = ' ';
  uint32_t Offset = 0;  // position in the record; the deletion flag is at 0
  uint8_t Length = 0;
  uint8_t Decimals = 0;

  bool operator==(const FieldDesc&) const = default;
};

// On-disk form; a name read back is cut to 10 characters.
void EncodeFieldDesc(const FieldDesc& desc, std::span<uint8_t, kFieldDescSize> out);
FieldDesc DecodeFieldDesc(std::span<const uint8_t, kFieldDescSize> in);
// In-memory form, as index files keep their key field's descriptor; a name longer than 10
// characters is cut on both ways.
void EncodeFieldDescInMemory(const FieldDesc& desc, std::span<uint8_t, kFieldDescSize> out);
FieldDesc DecodeFieldDescInMemory(std::span<const uint8_t, kFieldDescSize> in);

}  // namespace shdial::db
