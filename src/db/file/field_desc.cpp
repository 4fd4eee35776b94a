#include "db/file/field_desc.h"

#include <algorithm>

#include "db/file/field_value.h"
#include "db/file/little_endian.h"

namespace shdial::db {

namespace {

void EncodeTail(const FieldDesc& desc, std::span<uint8_t, kFieldDescSize> out) {
  out[11] = static_cast<uint8_t>(desc.FieldType);
  PutU32(&out[12], desc.Offset);
  out[16] = desc.Length;
  out[17] = desc.Decimals;
  std::fill(out.begin() + 18, out.end(), 0);
}

void DecodeTail(std::span<const uint8_t, kFieldDescSize> in, FieldDesc* desc) {
  desc->FieldType = static_cast<char>(in[11]);
  desc->Offset = GetU32(&in[12]);
  desc->Length = in[16];
  desc->Decimals = in[17];
}

}  // namespace

void EncodeFieldDesc(const FieldDesc& desc, std::span<uint8_t, kFieldDescSize> out) {
  FieldNameToDisk(desc.Name, out.first(kFieldNameArea));
  EncodeTail(desc, out);
}

FieldDesc DecodeFieldDesc(std::span<const uint8_t, kFieldDescSize> in) {
  FieldDesc desc;
  desc.Name = FieldNameFromDisk(in.first(kFieldNameArea)).substr(0, kMaxFieldName);
  DecodeTail(in, &desc);
  return desc;
}

void EncodeFieldDescInMemory(const FieldDesc& desc, std::span<uint8_t, kFieldDescSize> out) {
  const std::size_t length = std::min(desc.Name.size(), kMaxFieldName);
  std::fill(out.begin(), out.begin() + kFieldNameArea, 0);
  out[0] = static_cast<uint8_t>(length);
  std::copy_n(desc.Name.begin(), length, out.begin() + 1);
  EncodeTail(desc, out);
}

FieldDesc DecodeFieldDescInMemory(std::span<const uint8_t, kFieldDescSize> in) {
  FieldDesc desc;
  const std::size_t length = std::min<std::size_t>(in[0], kMaxFieldName);
  desc.Name.assign(in.begin() + 1, in.begin() + 1 + length);
  DecodeTail(in, &desc);
  return desc;
}

}  // namespace shdial::db
