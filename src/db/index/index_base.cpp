#include "db/index/index_base.h"

namespace shdial::db {

void IndexBase::MarkEnd(bool before_first) {
  state_ = static_cast<uint8_t>((state_ & kEmpty) | (before_first ? kBeforeFirst : kAfterLast));
}

bool IndexBase::OwnFileTests() { return EntryTest() && OpenTest(); }

std::string IndexBase::KeyOf(int32_t) { return {}; }

void IndexBase::KeyFieldDesc(FieldDesc&) {}

void IndexBase::Rebuild() {
  if (!EntryTest()) return;
  if (owner_ == nullptr || !owner_->IsOpen()) {
    RecordFileError(kNotOpen, owner_ != nullptr ? owner_->FileName() : FileName());
  }
}

void IndexBase::Progress(int32_t) {}
void IndexBase::FindFirst(std::string_view) { OwnFileTests(); }
void IndexBase::FindLast(std::string_view) { OwnFileTests(); }
void IndexBase::First() { OwnFileTests(); }
void IndexBase::Last() { OwnFileTests(); }
void IndexBase::Prev() { OwnFileTests(); }
void IndexBase::Next() { OwnFileTests(); }
int32_t IndexBase::RecNo() { return 0; }
void IndexBase::AddKey(int32_t, std::string_view) { OwnFileTests(); }
void IndexBase::DeleteKey() { OwnFileTests(); }
void IndexBase::Clear() { OwnFileTests(); }
bool IndexBase::Bof() { return (state_ & kBeforeFirst) != 0; }
bool IndexBase::Eof() { return (state_ & kAfterLast) != 0; }

// RecordOrder: no pending-I/O test and no file test; only a set status stops it.

void RecordOrder::First() {
  if (DbStatus != 0) return;
  if (owner_->RecordCount() > 0) {
    current_rec_ = 1;
    state_ &= ~(kBeforeFirst | kAfterLast);
  }
}

void RecordOrder::Last() {
  if (DbStatus != 0) return;
  current_rec_ = owner_->RecordCount();
  if (current_rec_ != 0) state_ &= ~(kBeforeFirst | kAfterLast);
}

void RecordOrder::Prev() {
  if (DbStatus != 0) return;
  if (current_rec_ == 0) {
    DbStatus = kNoCurrentRecord;
  } else if (owner_->RecordCount() == 0 || current_rec_ == 1) {
    state_ |= kBeforeFirst;
  } else {
    --current_rec_;
    state_ &= ~(kBeforeFirst | kAfterLast);
  }
}

void RecordOrder::Next() {
  if (DbStatus != 0) return;
  if (current_rec_ == 0) {
    DbStatus = kNoCurrentRecord;
  } else if (owner_->RecordCount() == 0 || current_rec_ >= owner_->RecordCount()) {
    state_ |= kAfterLast;
  } else {
    ++current_rec_;
    state_ &= ~(kBeforeFirst | kAfterLast);
  }
}

int32_t RecordOrder::RecNo() { return owner_->RecordCount() == 0 ? 0 : current_rec_; }
bool RecordOrder::Bof() { return owner_->RecordCount() == 0 || (state_ & kBeforeFirst) != 0; }
bool RecordOrder::Eof() { return owner_->RecordCount() == 0 || (state_ & kAfterLast) != 0; }

}  // namespace shdial::db
