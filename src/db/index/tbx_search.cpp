// Search and navigation of an index: down the tree to a key or an end, and one entry on or back
// along the path of pages from the root.
#include <cstring>

#include "db/index/key_order.h"
#include "db/index/tbx_index.h"

namespace shdial::db {

bool TbxIndex::Compare(const PageView& page, int i, std::string_view key, int* result) {
  const std::string_view stored = page.Key(i);
  if (stored.size() == kStoredKeyLength && key.size() >= kStoredKeyLength &&
      std::memcmp(stored.data(), key.data(), kStoredKeyLength) == 0) {
    const std::string full = KeyOf(static_cast<int32_t>(page.RecordNo(i)));
    if (DbStatus != 0) return false;
    *result = CompareBytes(full, key);
    return true;
  }
  *result = CompareBytes(stored, key);
  return true;
}

bool TbxIndex::NotEmptyTest() {
  if ((state_ & kEmpty) == 0) return true;
  DbStatus = kIndexEmpty;
  return false;
}

bool TbxIndex::ValidChild(int32_t page) const { return page >= 2 && page <= last_page_; }

bool TbxIndex::DescendTo(int32_t page) {
  if (pos_.level >= kMaxLevels || !ValidChild(page)) {
    Damaged();
    return false;
  }
  ++pos_.level;
  pos_.path[pos_.level] = page;
  return true;
}

int TbxIndex::FindRecord(const PageView& page) const {
  const int n = page.Count();
  int found = 0;
  for (int i = 1; i <= n; ++i) {
    if (static_cast<int32_t>(page.RecordNo(i)) != pos_.current_rec) continue;
    // A record stands in its page once: a second entry would make the position ambiguous, and
    // a step from it could come back to where it started.
    if (found != 0) return 0;
    found = i;
  }
  return found;
}

bool TbxIndex::SearchPage(const PageView& page, std::string_view key, bool last, int* j, int* c) {
  int low = 1, high = page.Count();
  *c = 0;
  int probed = 0;  // the entry *c was last found for
  while (high > low) {
    if (!last) {
      const int middle = (low + high) / 2;
      if (!Compare(page, middle, key, c)) return false;
      probed = middle;
      if (*c >= 0) {
        high = middle;
      } else {
        low = middle == low ? low + 1 : middle;
      }
    } else {
      const int middle = (low + high + 1) / 2;
      if (!Compare(page, middle, key, c)) return false;
      probed = middle;
      if (*c <= 0) {
        low = middle;
      } else {
        high = middle == high ? high - 1 : middle;
      }
    }
  }
  *j = last ? low : high;
  return *j == probed || Compare(page, *j, key, c);
}

bool TbxIndex::Find(std::string_view key, bool last) {
  if (!OwnFileTests()) return false;
  state_ &= ~(kBeforeFirst | kAfterLast);
  if (!NotEmptyTest()) return false;
  const Mark start = Here();
  pos_.level = 1;
  pos_.path[1] = root_page_;
  walked_ = 0;
  int candidate = 0;
  for (;;) {
    uint8_t* buffer = GetPage(pos_.path[pos_.level]);
    if (buffer == nullptr) return GoBack(start);
    // The bisection's probes depend on each other; a page that is not in the processor's cache
    // (a rebuild of a large table holds tens of megabytes of pages) is asked for whole first,
    // so that its lines arrive together rather than one probe after the other.
    for (uint32_t line = 0; line < kPageSize; line += 64) __builtin_prefetch(buffer + line);
    const PageView page(buffer);
    if (!page.CountOk()) {
      Damaged();
      return GoBack(start);
    }
    int j = 0, c = 0;
    if (!SearchPage(page, key, last, &j, &c)) return GoBack(start);
    const bool hit = last ? c <= 0 : c >= 0;
    if (hit) {
      pos_.current_rec = static_cast<int32_t>(page.RecordNo(j));
      candidate = pos_.level;
    }
    if (page.IsLeaf()) {
      if (!hit) {
        if (candidate != 0) {
          pos_.level = candidate;
        } else {
          pos_.current_rec = static_cast<int32_t>(page.RecordNo(j));
        }
      }
      return true;
    }
    const int32_t next = last ? (hit ? page.Child(j) : page.LeftChild())
                              : (hit ? page.PagePointer(j - 1) : page.Child(j));
    if (!DescendTo(next)) return GoBack(start);
  }
}

void TbxIndex::FindFirst(std::string_view key) { Find(key, false); }
void TbxIndex::FindLast(std::string_view key) { Find(key, true); }

void TbxIndex::SeekEnd(bool last) {
  if (!OwnFileTests()) return;
  if (!NotEmptyTest()) return;
  const Mark start = Here();
  pos_.level = 1;
  pos_.path[1] = root_page_;
  walked_ = 0;
  for (;;) {
    uint8_t* buffer = GetPage(pos_.path[pos_.level]);
    const PageView page(buffer);
    if (buffer != nullptr && !page.CountOk()) Damaged();
    if (DbStatus != 0) {
      GoBack(start);
      return;
    }
    if (page.IsLeaf()) {
      pos_.current_rec = static_cast<int32_t>(page.RecordNo(last ? page.Count() : 1));
      state_ &= ~(kBeforeFirst | kAfterLast);
      return;
    }
    if (!DescendTo(last ? page.Child(page.Count()) : page.LeftChild())) {
      GoBack(start);
      return;
    }
  }
}

void TbxIndex::First() { SeekEnd(false); }
void TbxIndex::Last() { SeekEnd(true); }

bool TbxIndex::Step(bool forward) {
  if (!OwnFileTests()) return false;
  if (!NotEmptyTest()) return false;
  if (pos_.current_rec == 0) {
    DbStatus = kNoCurrentKey;
    return false;
  }
  const Mark start = Here();
  state_ &= ~(kBeforeFirst | kAfterLast);
  uint8_t* buffer = GetPage(pos_.path[pos_.level]);
  if (buffer == nullptr) return GoBack(start);
  const PageView page(buffer);
  const int i = page.CountOk() ? FindRecord(page) : 0;
  if (i == 0) {
    Damaged();
    return GoBack(start);
  }
  if (!page.IsLeaf()) {
    return StepDown(forward, forward ? page.Child(i) : page.PagePointer(i - 1)) || GoBack(start);
  }
  if (forward && i < page.Count()) {
    pos_.current_rec = static_cast<int32_t>(page.RecordNo(i + 1));
    return true;
  }
  if (!forward && i > 1) {
    pos_.current_rec = static_cast<int32_t>(page.RecordNo(i - 1));
    return true;
  }
  switch (StepUp(forward)) {
    case Climb::kMoved:
      return true;
    case Climb::kFailed:
      return GoBack(start);
    case Climb::kAtTop:
      break;
  }
  GoBack(start);
  MarkEnd(!forward);
  return true;
}

// From an inner entry into the subtree beside it, `child`, down to its first (forward) or last
// entry.
bool TbxIndex::StepDown(bool forward, int32_t child) {
  int32_t next = child;
  for (;;) {
    if (!DescendTo(next)) return false;
    uint8_t* buffer = GetPage(pos_.path[pos_.level]);
    if (buffer == nullptr) return false;
    const PageView page(buffer);
    if (!page.CountOk()) {
      Damaged();
      return false;
    }
    if (page.IsLeaf()) {
      pos_.current_rec = static_cast<int32_t>(page.RecordNo(forward ? 1 : page.Count()));
      return true;
    }
    next = forward ? page.LeftChild() : page.Child(page.Count());
  }
}

// From the end of a leaf up the path to the first page that has an entry beyond the subtree
// left; kAtTop when there is none (the step ran past an end of the index).
TbxIndex::Climb TbxIndex::StepUp(bool forward) {
  while (pos_.level > 1) {
    const int32_t child = pos_.path[pos_.level];
    --pos_.level;
    uint8_t* buffer = GetPage(pos_.path[pos_.level]);
    if (buffer == nullptr) return Climb::kFailed;
    const PageView page(buffer);
    if (!page.CountOk()) {
      Damaged();
      return Climb::kFailed;
    }
    const int slot = page.SlotOf(child);
    if (slot < 0) {
      Damaged();
      return Climb::kFailed;
    }
    if (forward && slot < page.Count()) {
      pos_.current_rec = static_cast<int32_t>(page.RecordNo(slot + 1));
      return Climb::kMoved;
    }
    if (!forward && slot >= 1) {
      pos_.current_rec = static_cast<int32_t>(page.RecordNo(slot));
      return Climb::kMoved;
    }
  }
  return Climb::kAtTop;
}

// Every walk ends. A step that lands on an entry of the same record cannot make progress, and
// a walk that has gone further from where it was placed than the file has room for entries
// (30 in each page up to the last one) is going round a cycle of a damaged file (pages that
// point to each other, a child twice in one page): both end in 352, the position as before the
// step.
void TbxIndex::StepChecked(bool forward) {
  const Mark before = Here();
  if (!Step(forward)) return;
  const uint8_t end = forward ? kAfterLast : kBeforeFirst;
  if ((state_ & end) != 0) return;
  walked_ += forward ? 1 : -1;
  const int64_t room = static_cast<int64_t>(last_page_) * kMaxEntries;
  if (pos_.current_rec == before.pos.current_rec || walked_ > room || -walked_ > room) {
    walked_ -= forward ? 1 : -1;
    GoBack(before);
    Damaged();
  }
}

void TbxIndex::Next() { StepChecked(true); }
void TbxIndex::Prev() { StepChecked(false); }

int32_t TbxIndex::RecNo() { return (state_ & kEmpty) ? 0 : pos_.current_rec; }
bool TbxIndex::Bof() { return (state_ & kEmpty) != 0 || (state_ & kBeforeFirst) != 0; }
bool TbxIndex::Eof() { return (state_ & kEmpty) != 0 || (state_ & kAfterLast) != 0; }

}  // namespace shdial::db
