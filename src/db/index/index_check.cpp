#include "db/index/index_check.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>

namespace shdial::db {

namespace {

// The key order written plainly, apart from the index's own faster comparison, so that the
// check does not share its faults.
int CompareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

// The steps of CheckIndex over one open index; it reads the pages through the index's cache.
class IndexChecker {
 public:
  IndexChecker(TbxIndex& index, IndexCheckReport& report)
      : index_(index), report_(report), last_(index.last_page_) {}

  // Depth-first from the root, in key order: the pages' own invariants, and the entries.
  void WalkTree() { Visit(kRootPage, 1); }
  // The counts of the walk, and the empty mark against the root.
  void Count();
  // Order, with full keys where the stored prefixes of 23 characters tie.
  void CheckOrder();
  // The free chain: within the file, no page in use, no loop; every page in use or free.
  void CheckFreeChain();
  // Every record of the owner once, under the start of its own key.
  void CheckAgainstTable();

 private:
  struct Item {
    std::string stored;
    int32_t rec;
  };

  void Problem(const std::string& text) {
    if (report_.problems.size() < 100) report_.problems.push_back(text);
  }
  void Visit(int32_t page_no, int level);

  TbxIndex& index_;
  IndexCheckReport& report_;
  const int32_t last_;
  std::set<int32_t> seen_;
  int leaf_level_ = 0;
  std::vector<Item> items_;
};

// A page is copied before its children are fetched.
void IndexChecker::Visit(int32_t page_no, int level) {
  if (DbStatus != 0) return;
  if (level > kMaxLevels) {
    Problem("more than 8 levels at page " + std::to_string(page_no));
    return;
  }
  if (page_no != kRootPage && (page_no < 2 || page_no > last_)) {
    Problem("page " + std::to_string(page_no) + " beyond the file");
    return;
  }
  if (!seen_.insert(page_no).second) {
    Problem("page " + std::to_string(page_no) + " reached twice");
    return;
  }
  const uint8_t* buffer = index_.GetPage(page_no);
  if (buffer == nullptr) {
    Problem("page " + std::to_string(page_no) + " unreadable");
    return;
  }
  uint8_t copy[kPageSize];
  std::memcpy(copy, buffer, kPageSize);
  const PageView page(copy);
  const int n = page.Count();
  report_.levels = std::max(report_.levels, level);
  if (n > kMaxEntries) {
    Problem("page " + std::to_string(page_no) + " has " + std::to_string(n) + " entries");
    return;
  }
  if (page_no != kRootPage && n < kMinEntries) {
    Problem("page " + std::to_string(page_no) + " has only " + std::to_string(n) + " entries");
  }
  if (page_no == kRootPage && n == 0 && !page.IsLeaf()) Problem("empty root with a child");
  if (page.IsLeaf()) {
    if (leaf_level_ == 0) leaf_level_ = level;
    if (leaf_level_ != level) {
      Problem("leaf " + std::to_string(page_no) + " on level " + std::to_string(level) +
              ", others on " + std::to_string(leaf_level_));
    }
  }
  for (int i = 0; i <= n; ++i) {
    if (i >= 1)
      items_.push_back({std::string(page.Key(i)), static_cast<int32_t>(page.RecordNo(i))});
    if (!page.IsLeaf()) Visit(page.PagePointer(i), level + 1);
  }
}

void IndexChecker::Count() {
  report_.pages_in_use = static_cast<int32_t>(seen_.size());
  report_.entries = static_cast<int32_t>(items_.size());
  if (((index_.State() & IndexBase::kEmpty) != 0) != items_.empty()) {
    report_.problems.push_back("empty mark does not match the root");
  }
}

void IndexChecker::CheckOrder() {
  for (std::size_t k = 1; k < items_.size() && DbStatus == 0; ++k) {
    const auto& a = items_[k - 1];
    const auto& b = items_[k];
    int c;
    if (a.stored.size() == kStoredKeyLength && a.stored == b.stored) {
      c = CompareBytes(index_.KeyOf(a.rec), index_.KeyOf(b.rec));
    } else {
      c = CompareBytes(a.stored, b.stored);
    }
    if (c > 0) {
      Problem("records " + std::to_string(a.rec) + " and " + std::to_string(b.rec) +
              " out of order");
    }
  }
}

void IndexChecker::CheckFreeChain() {
  std::set<int32_t> free_seen;
  for (int32_t p = index_.free_page_; p != 0 && DbStatus == 0;) {
    if (p < 2 || p > last_) {
      Problem("free page " + std::to_string(p) + " beyond the file");
      break;
    }
    if (seen_.count(p) != 0) Problem("free page " + std::to_string(p) + " in use");
    if (!free_seen.insert(p).second) {
      Problem("free chain loops at page " + std::to_string(p));
      break;
    }
    uint8_t link[4];
    if (!index_.ReadAt(kPageSize * static_cast<uint32_t>(p), link, 4)) break;
    p = static_cast<int32_t>(GetU32(link));
  }
  report_.free_pages = static_cast<int32_t>(free_seen.size());
  if (DbStatus == 0 && report_.pages_in_use + report_.free_pages != last_) {
    Problem(std::to_string(last_ - report_.pages_in_use - report_.free_pages) +
            " pages neither in use nor free");
  }
}

void IndexChecker::CheckAgainstTable() {
  const int32_t records = index_.Owner()->RecordCount();
  std::vector<uint8_t> count(static_cast<std::size_t>(records > 0 ? records : 0) + 1, 0);
  for (const auto& item : items_) {
    if (item.rec < 1 || item.rec > records) {
      Problem("entry for record " + std::to_string(item.rec) + " beyond the table");
      continue;
    }
    if (count[item.rec]++ == 1) Problem("record " + std::to_string(item.rec) + " twice");
    const std::string key = index_.KeyOf(item.rec);
    if (DbStatus != 0) break;
    if (key.substr(0, kStoredKeyLength) != item.stored) {
      Problem("record " + std::to_string(item.rec) + " filed under another key");
    }
  }
  for (int32_t r = 1; r <= records; ++r) {
    if (count[r] == 0) Problem("record " + std::to_string(r) + " missing");
  }
}

IndexCheckReport CheckIndex(TbxIndex& index, bool against_table) {
  IndexCheckReport report;
  if (DbStatus != 0) {
    report.problems.push_back("status " + std::to_string(DbStatus) + " before the check");
    return report;
  }
  if (!index.IsOpen()) {
    report.problems.push_back("index not open");
    return report;
  }
  IndexChecker checker(index, report);
  checker.WalkTree();
  if (DbStatus != 0) return report;
  checker.Count();
  checker.CheckOrder();
  checker.CheckFreeChain();
  if (against_table && DbStatus == 0) checker.CheckAgainstTable();
  return report;
}

}  // namespace shdial::db
