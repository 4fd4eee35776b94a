// Conversions between field values and the text stored in records, and from stored text to index
// keys whose byte order is the order of the values.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "db/file/field_desc.h"

namespace shdial::db {

// Empty or spaces only.
bool IsBlank(std::string_view text);

// The value check and formatting of PutField: the text to store, exactly desc.Length
// characters, in *stored; 0 on success, else 315 (the value does not fit or is not valid).
uint16_t FormatFieldValue(const FieldDesc& desc, std::string_view value, std::string* stored);

// The key of a numeric field's stored text; keys of texts with equal decimals sort as the
// numbers do. All-space text gives the empty key.
std::string NumericKey(std::string_view text);
// The key of a character field's text: upper case, umlauts spelt out, accents, spaces and
// punctuation dropped ("new york" gives "NEWYORK", "A--B" gives "AB").
std::string TextKey(std::string_view text);

// The characters of a descriptor's name area up to the first zero byte.
std::string FieldNameFromDisk(std::span<const uint8_t> area);
// At most width - 1 characters of name, then zero bytes up to width bytes (nothing for 0).
void FieldNameToDisk(std::string_view name, std::span<uint8_t> out);

}  // namespace shdial::db
