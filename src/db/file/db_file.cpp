#include "db/file/db_file.h"

namespace shdial::db {

namespace {

using files::IoCheck;

constexpr std::size_t kControlBlockSize = 128;  // what an open file costs the heap

}  // namespace

std::unique_ptr<DbFile> DbFile::Init(std::string_view name) {
  std::unique_ptr<DbFile> file(new DbFile);
  if (!file->InitFile(name)) return nullptr;
  return file;
}

bool DbFile::InitFile(std::string_view name) {
  if (!EntryTest()) return false;
  // The whole expanded name: a name cut to the old 79-character limit would be another file.
  std::string expanded;
  if (!ExpandName(name, &expanded)) return false;
  files::UntypedFile probe;
  probe.SetName(expanded);
  probe.OpenExisting(1, IoCheck::kOff);
  const uint16_t code = files::TakeIoResult();
  if (code == 0) {
    probe.Close(IoCheck::kOff);  // left pending should it fail, as the run time would
  } else if (code != kFileNotFound) {
    RecordFileError(code, expanded);
    return false;
  }
  if (!name_booking_.Book(expanded.size() + 1)) return false;
  file_name_ = expanded;
  handle_.reset();
  return true;
}

bool DbFile::ExpandName(std::string_view name, std::string* full) {
  if (!EntryTest()) return false;
  *full = files::ExpandPath(name);
  return TakeIoResult(*full);
}

DbFile::~DbFile() { DbFile::Close(); }

void DbFile::Open() {
  if (!EntryTest() || handle_ != nullptr) return;
  if (!handle_booking_.Book(kControlBlockSize)) return;
  auto handle = std::make_unique<files::UntypedFile>();
  handle->SetName(file_name_);
  handle->OpenExisting(1, IoCheck::kOff);
  if (!TakeIoResult(file_name_)) {
    handle_booking_.Clear();
    return;
  }
  handle_ = std::move(handle);
}

void DbFile::Flush() {
  if (!EntryTest() || handle_ == nullptr) return;
  // Committing the open file does what closing and reopening did on the PC, and keeps the
  // position.
  handle_->Commit(IoCheck::kOff);
  TakeIoResult(file_name_);
}

void DbFile::Close() {
  if (!EntryTest() || handle_ == nullptr) return;
  handle_->Close(IoCheck::kOff);
  if (!TakeIoResult(file_name_)) return;  // still open
  handle_.reset();
  handle_booking_.Clear();
}

void DbFile::Rename(std::string_view name) {
  if (!EntryTest()) return;
  if (handle_ != nullptr) {
    DbStatus = kFileIsOpen;
    return;
  }
  std::string expanded;
  if (!ExpandName(name, &expanded)) return;
  files::RenameFile(file_name_, expanded, IoCheck::kOff);
  if (!TakeIoResult(file_name_)) return;
  const std::size_t old_booking = name_booking_.bytes();
  name_booking_.Clear();
  if (!name_booking_.Book(expanded.size() + 1)) {
    // Back to the old name, which is booked again.
    name_booking_.Book(old_booking);
    files::RenameFile(expanded, file_name_, IoCheck::kOff);
    files::TakeIoResult();
    DbStatus = kOutOfMemory;
    return;
  }
  file_name_ = expanded;
}

bool DbFile::OpenTest() {
  if (handle_ != nullptr) return true;
  RecordFileError(kNotOpen, file_name_);
  return false;
}

bool DbFile::ReadAt(uint32_t offset, std::span<uint8_t> bytes) {
  handle_->Seek(offset, IoCheck::kOff);
  handle_->ReadBlocks(bytes, static_cast<uint32_t>(bytes.size()), nullptr, IoCheck::kOff);
  return TakeIoResult(file_name_);
}

bool DbFile::WriteAt(uint32_t offset, std::span<const uint8_t> bytes) {
  handle_->Seek(offset, IoCheck::kOff);
  handle_->WriteBlocks(bytes, static_cast<uint32_t>(bytes.size()), nullptr, IoCheck::kOff);
  return TakeIoResult(file_name_);
}

void DbFile::TakeFileFrom(DbFile& other) {
  file_name_ = std::move(other.file_name_);
  other.file_name_.clear();
  name_booking_ = std::move(other.name_booking_);
  handle_ = std::move(other.handle_);
  handle_booking_ = std::move(other.handle_booking_);
}

}  // namespace shdial::db
