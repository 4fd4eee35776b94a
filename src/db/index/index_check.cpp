#include "db/index/index_check.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>

namespace shdial::db {

namespace {

struct Walk {
  TbxIndex& index;
  IndexCheckReport& report;
  std::set<int32_t> seen;
  int leaf_level = 0;
  struct Item {
    std::string stored;
    int32_t rec;
  };
  std::vector<Item> items;

  void Problem(const std::string& text) {
    if (report.problems.size() < 100) report.problems.push_back(text);
  }
};

// The key order written plainly, apart from the index's own faster comparison, so that the
// check does not share its faults.
int CompareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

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
  Walk walk{index, report, {}, 0, {}};
  const int32_t last = index.last_page_;

  // Depth-first, in key order; a page is copied before its children are fetched.
  struct Frame {
    int32_t page;
    int level;
  };
  auto visit = [&](auto&& self, Frame f) -> void {
    if (DbStatus != 0) return;
    if (f.level > kMaxLevels) {
      walk.Problem("more than 8 levels at page " + std::to_string(f.page));
      return;
    }
    if (f.page != kRootPage && (f.page < 2 || f.page > last)) {
      walk.Problem("page " + std::to_string(f.page) + " beyond the file");
      return;
    }
    if (!walk.seen.insert(f.page).second) {
      walk.Problem("page " + std::to_string(f.page) + " reached twice");
      return;
    }
    const uint8_t* buffer = index.GetPage(f.page);
    if (buffer == nullptr) {
      walk.Problem("page " + std::to_string(f.page) + " unreadable");
      return;
    }
    uint8_t copy[kPageSize];
    std::memcpy(copy, buffer, kPageSize);
    const PageView page(copy);
    const int n = page.Count();
    report.levels = std::max(report.levels, f.level);
    if (n > kMaxEntries) {
      walk.Problem("page " + std::to_string(f.page) + " has " + std::to_string(n) + " entries");
      return;
    }
    if (f.page != kRootPage && n < kMinEntries) {
      walk.Problem("page " + std::to_string(f.page) + " has only " + std::to_string(n) +
                   " entries");
    }
    if (f.page == kRootPage && n == 0 && !page.IsLeaf()) walk.Problem("empty root with a child");
    if (page.IsLeaf()) {
      if (walk.leaf_level == 0) walk.leaf_level = f.level;
      if (walk.leaf_level != f.level) {
        walk.Problem("leaf " + std::to_string(f.page) + " on level " + std::to_string(f.level) +
                     ", others on " + std::to_string(walk.leaf_level));
      }
    }
    for (int i = 0; i <= n; ++i) {
      if (i >= 1) {
        walk.items.push_back({std::string(page.Key(i)), static_cast<int32_t>(page.RecordNo(i))});
      }
      if (!page.IsLeaf()) self(self, Frame{page.PagePointer(i), f.level + 1});
    }
  };
  visit(visit, Frame{kRootPage, 1});
  if (DbStatus != 0) return report;
  report.pages_in_use = static_cast<int32_t>(walk.seen.size());
  report.entries = static_cast<int32_t>(walk.items.size());
  if (((index.State() & IndexBase::kEmpty) != 0) != walk.items.empty()) {
    report.problems.push_back("empty mark does not match the root");
  }

  // Order, with full keys where the stored prefixes of 23 characters tie.
  for (std::size_t k = 1; k < walk.items.size() && DbStatus == 0; ++k) {
    const auto& a = walk.items[k - 1];
    const auto& b = walk.items[k];
    int c;
    if (a.stored.size() == kStoredKeyLength && a.stored == b.stored) {
      c = CompareBytes(index.KeyOf(a.rec), index.KeyOf(b.rec));
    } else {
      c = CompareBytes(a.stored, b.stored);
    }
    if (c > 0) {
      walk.Problem("records " + std::to_string(a.rec) + " and " + std::to_string(b.rec) +
                   " out of order");
    }
  }

  // The free chain.
  std::set<int32_t> free_seen;
  for (int32_t p = index.free_page_; p != 0 && DbStatus == 0;) {
    if (p < 2 || p > last) {
      walk.Problem("free page " + std::to_string(p) + " beyond the file");
      break;
    }
    if (walk.seen.count(p) != 0) walk.Problem("free page " + std::to_string(p) + " in use");
    if (!free_seen.insert(p).second) {
      walk.Problem("free chain loops at page " + std::to_string(p));
      break;
    }
    uint8_t link[4];
    if (!index.ReadAt(kPageSize * static_cast<uint32_t>(p), link, 4)) break;
    p = static_cast<int32_t>(GetU32(link));
  }
  report.free_pages = static_cast<int32_t>(free_seen.size());
  if (DbStatus == 0 && report.pages_in_use + report.free_pages != last) {
    walk.Problem(std::to_string(last - report.pages_in_use - report.free_pages) +
                 " pages neither in use nor free");
  }

  if (against_table && DbStatus == 0) {
    const int32_t records = index.Owner()->RecordCount();
    std::vector<uint8_t> count(static_cast<std::size_t>(records > 0 ? records : 0) + 1, 0);
    for (const auto& item : walk.items) {
      if (item.rec < 1 || item.rec > records) {
        walk.Problem("entry for record " + std::to_string(item.rec) + " beyond the table");
        continue;
      }
      if (count[item.rec]++ == 1) walk.Problem("record " + std::to_string(item.rec) + " twice");
      const std::string key = index.KeyOf(item.rec);
      if (DbStatus != 0) break;
      if (key.substr(0, kStoredKeyLength) != item.stored) {
        walk.Problem("record " + std::to_string(item.rec) + " filed under another key");
      }
    }
    for (int32_t r = 1; r <= records; ++r) {
      if (count[r] == 0) walk.Problem("record " + std::to_string(r) + " missing");
    }
  }
  return report;
}

}  // namespace shdial::db
