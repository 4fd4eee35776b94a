#include "db/index/tbx_index.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "db/index/index_check.h"
#include "db/index/test_support.h"

namespace shdial::db {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class TbxIndexTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    InitIndexUnit();  // what the program's start does
    table_ = MakeTable("T.DBF", {{"NAME", 'C', 40}, {"NUM", 'N', 8, 2}});
    index_ = TbxIndex::Init(Path(), "name", table_.get());
    ASSERT_NE(index_, nullptr);
    index_->Open();
    ASSERT_EQ(DbStatus, 0);
  }
  void TearDown() override {
    index_.reset();
    table_.reset();
    DbTest::TearDown();
  }
  std::string Path() const { return dir_ / "I.TBX"; }
  static std::string Key(int k) {
    char text[16];
    std::snprintf(text, sizeof text, "K%05d", k);
    return text;
  }
  // Record numbers in key order, walked with Next from First.
  std::vector<int32_t> Walk() {
    std::vector<int32_t> recs;
    index_->First();
    while (DbStatus == 0 && !index_->Eof()) {
      recs.push_back(index_->RecNo());
      index_->Next();
    }
    return recs;
  }
  std::vector<int32_t> WalkBack() {
    std::vector<int32_t> recs;
    index_->Last();
    while (DbStatus == 0 && !index_->Bof()) {
      recs.push_back(index_->RecNo());
      index_->Prev();
    }
    return recs;
  }
  void ExpectSound() {
    const IndexCheckReport report = CheckIndex(*index_, false);
    EXPECT_TRUE(report.ok()) << ::testing::PrintToString(report.problems);
  }
  // Entry counts of the pages below the root, after a flush.
  std::vector<int> ChildCounts() {
    index_->Flush();
    const auto file = ReadFileBytes(Path());
    auto root = PageOf(file, 1);
    PageView r(root.data());
    std::vector<int> counts;
    for (int s = 0; s <= r.Count(); ++s) {
      auto child = PageOf(file, static_cast<uint32_t>(r.PagePointer(s)));
      counts.push_back(PageView(child.data()).Count());
    }
    return counts;
  }

  // Outlives every index of a test, which may still write when it is destroyed.
  std::vector<TbxIndex::FileAccess> trace_;
  std::unique_ptr<DbfFile> table_;
  std::unique_ptr<TbxIndex> index_;
};

TEST_F(TbxIndexTest, NewFileIsHeaderAndEmptyRoot) {
  index_->Close();
  const auto file = ReadFileBytes(Path());
  ASSERT_EQ(file.size(), 2048u);
  const std::vector<uint8_t> head(file.begin(), file.begin() + 32);
  EXPECT_THAT(head, ElementsAre('T', 'B', 'X', 255, 0, 0, 4, 23, 0, 30, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0));
  // The key field's descriptor in memory form: "NAME" with its length byte, "C", offset 1, 40.
  EXPECT_EQ(file[32], 4);
  EXPECT_EQ(std::string(file.begin() + 33, file.begin() + 37), "NAME");
  EXPECT_EQ(file[43], 'C');
  EXPECT_EQ(file[44], 1);
  EXPECT_EQ(file[48], 40);
  EXPECT_TRUE(std::all_of(file.begin() + 64, file.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(TbxIndexTest, ConstructorFailures) {
  EXPECT_EQ(TbxIndex::Init(dir_ / "X", "NOSUCH", table_.get()), nullptr);
  EXPECT_EQ(DbTakeStatus(), kNoSuchField);
  EXPECT_FALSE(files::FileExists(dir_ / "X.TBX"));
  EXPECT_EQ(TbxIndex::Init(dir_ / "X", "NAME", nullptr), nullptr);
  EXPECT_EQ(DbTakeStatus(), kNoTable);
  EXPECT_EQ(TbxIndex::InitOpen(dir_ / "MISSING", table_.get()), nullptr);
  EXPECT_EQ(DbTakeStatus(), kFileNotFound);
  WriteFileBytes(dir_ / "SHORT.TBX", std::vector<uint8_t>(2047, 0));
  EXPECT_EQ(TbxIndex::InitOpen(dir_ / "SHORT", table_.get()), nullptr);
  EXPECT_EQ(DbTakeStatus(), kInvalidIndex);
  std::vector<uint8_t> other(2048, 0);
  other[0] = 'D';
  WriteFileBytes(dir_ / "OTHER.TBX", other);
  EXPECT_EQ(TbxIndex::InitOpen(dir_ / "OTHER", table_.get()), nullptr);
  EXPECT_EQ(DbTakeStatus(), kInvalidIndex);
  // An existing empty index: no current record, both ends reached.
  auto empty = TbxIndex::InitOpen(Path(), table_.get());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->RecNo(), 0);
  EXPECT_TRUE(empty->Bof());
  EXPECT_TRUE(empty->Eof());
}

TEST_F(TbxIndexTest, EmptyIndexRefusesNavigation) {
  EXPECT_EQ(index_->RecNo(), 0);
  EXPECT_TRUE(index_->Bof() && index_->Eof());
  index_->First();
  EXPECT_EQ(DbTakeStatus(), kIndexEmpty);
  index_->FindFirst("A");
  EXPECT_EQ(DbTakeStatus(), kIndexEmpty);
  index_->DeleteKey();
  EXPECT_EQ(DbTakeStatus(), kIndexEmpty);
}

TEST_F(TbxIndexTest, ThirtyFirstKeySplitsTheRoot) {
  for (int k = 1; k <= 30; ++k) index_->AddKey(k, Key(k));
  EXPECT_EQ(index_->LastPage(), 1);
  index_->AddKey(31, Key(31));
  ASSERT_EQ(DbStatus, 0);
  EXPECT_EQ(index_->LastPage(), 3);
  index_->Close();
  const auto file = ReadFileBytes(Path());
  EXPECT_EQ(file.size(), 4u * 1024);
  auto root = PageOf(file, 1);
  const PageView r(root.data());
  ASSERT_EQ(r.Count(), 1);
  EXPECT_EQ(r.Key(1), Key(16));
  auto left = PageOf(file, static_cast<uint32_t>(r.LeftChild()));
  auto right = PageOf(file, static_cast<uint32_t>(r.Child(1)));
  EXPECT_EQ(PageView(left.data()).Count(), 15);
  EXPECT_EQ(PageView(right.data()).Count(), 15);
  EXPECT_EQ(PageView(right.data()).Key(1), Key(17));
  EXPECT_EQ(GetU32(file.data() + 19), 3u);  // LastPage in the header
}

TEST_F(TbxIndexTest, SortedInsertsLeaveFifteenEntryPages) {
  for (const bool ascending : {true, false}) {
    index_->Clear();
    const int n = 31 + 15 * 6;  // seven leaves
    for (int k = 1; k <= n; ++k) {
      const int key = ascending ? k : n + 1 - k;
      index_->AddKey(key, Key(key));
    }
    ASSERT_EQ(DbStatus, 0);
    std::vector<int> counts = ChildCounts();
    ASSERT_EQ(counts.size(), 7u);
    // Every leaf but the one the inserts ended in keeps 15 entries.
    const std::size_t open = ascending ? counts.size() - 1 : 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
      if (i != open) {
        EXPECT_EQ(counts[i], 15) << (ascending ? "ascending " : "descending ") << i;
      }
    }
    std::vector<int32_t> expected(n);
    for (int k = 0; k < n; ++k) expected[k] = k + 1;
    EXPECT_THAT(Walk(), ElementsAreArray(expected));
    ExpectSound();
  }
}

TEST_F(TbxIndexTest, MergeFreesAPageThatTheNextSplitReuses) {
  for (int k = 1; k <= 31; ++k) index_->AddKey(k, Key(k));  // 15 + 1 + 15
  index_->FindFirst(Key(20));
  EXPECT_EQ(index_->RecNo(), 20);
  index_->DeleteKey();  // the right leaf falls to 14 and merges with its left sibling
  ASSERT_EQ(DbStatus, 0);
  // The merged right page and then the left one, whose entries the root took over.
  EXPECT_EQ(index_->FreePage(), 2);
  index_->Flush();
  const auto file = ReadFileBytes(Path());
  auto root = PageOf(file, 1);
  EXPECT_EQ(PageView(root.data()).Count(), 30);
  EXPECT_TRUE(PageView(root.data()).IsLeaf());
  EXPECT_EQ(GetU32(&file[2 * 1024]), 3u);  // page 2 links to page 3, the end of the chain
  ExpectSound();
  index_->AddKey(20, Key(20));  // the 31st entry splits the root again
  ASSERT_EQ(DbStatus, 0);
  EXPECT_EQ(index_->LastPage(), 3);  // both pages came off the free chain
  EXPECT_EQ(index_->FreePage(), 0);
  EXPECT_THAT(ChildCounts(), ElementsAre(15, 15));
  ExpectSound();
}

TEST_F(TbxIndexTest, BorrowFromALeftSiblingOfTwentyLeavesSeventeenAndSeventeen) {
  for (int k = 1; k <= 31; ++k) index_->AddKey(k * 10, Key(k * 10));
  // Fill the left leaf up to 20 entries with keys before the separator.
  for (int k = 1; k <= 5; ++k) index_->AddKey(k * 10 + 5, Key(k * 10 + 5));
  EXPECT_THAT(ChildCounts(), ElementsAre(20, 15));
  index_->FindFirst(Key(250));
  index_->DeleteKey();
  ASSERT_EQ(DbStatus, 0);
  EXPECT_THAT(ChildCounts(), ElementsAre(17, 17));
  ExpectSound();
}

TEST_F(TbxIndexTest, DeletingAnInnerEntryTakesItsSuccessor) {
  for (int k = 1; k <= 40; ++k) index_->AddKey(k, Key(k));
  index_->FindFirst(Key(16));  // the root's separator
  index_->DeleteKey();
  ASSERT_EQ(DbStatus, 0);
  std::vector<int32_t> walk = Walk();
  EXPECT_EQ(walk.size(), 39u);
  EXPECT_EQ(std::count(walk.begin(), walk.end(), 16), 0);
  ExpectSound();
  // Deleting everything empties the index; it then takes keys again.
  for (int k = 1; k <= 40; ++k) {
    if (k == 16) continue;
    index_->FindFirst(Key(k));
    index_->DeleteKey();
    ASSERT_EQ(DbStatus, 0) << k;
  }
  EXPECT_EQ(index_->RecNo(), 0);
  EXPECT_TRUE(index_->Bof() && index_->Eof());
  index_->AddKey(7, Key(7));
  EXPECT_THAT(Walk(), ElementsAre(7));
}

TEST_F(TbxIndexTest, DuplicatesAcrossPages) {
  // 40 equal keys between a smaller and a greater one span three leaves.
  index_->AddKey(1, "A");
  for (int r = 2; r <= 41; ++r) index_->AddKey(r, "M");
  index_->AddKey(42, "Z");
  index_->FindFirst("M");
  EXPECT_EQ(index_->RecNo(), 2);
  index_->FindLast("M");
  EXPECT_EQ(index_->RecNo(), 41);
  // Later records with an equal key come later.
  std::vector<int32_t> expected(42);
  for (int r = 0; r < 42; ++r) expected[r] = r + 1;
  EXPECT_THAT(Walk(), ElementsAreArray(expected));
  std::reverse(expected.begin(), expected.end());
  EXPECT_THAT(WalkBack(), ElementsAreArray(expected));
  // Beyond either end: the last or the first entry, without an end flag.
  index_->FindFirst("ZZ");
  EXPECT_EQ(index_->RecNo(), 42);
  EXPECT_FALSE(index_->Eof());
  index_->FindLast("0");
  EXPECT_EQ(index_->RecNo(), 1);
  EXPECT_FALSE(index_->Bof());
}

TEST_F(TbxIndexTest, EndsAndLostPosition) {
  for (int k = 1; k <= 3; ++k) index_->AddKey(k, Key(k));
  index_->Next();
  EXPECT_EQ(DbTakeStatus(), kNoCurrentKey);  // AddKey leaves no current entry
  index_->Last();
  index_->Next();
  EXPECT_EQ(index_->RecNo(), 3);
  EXPECT_TRUE(index_->Eof());
  index_->Prev();
  EXPECT_EQ(index_->RecNo(), 2);
  EXPECT_FALSE(index_->Eof());
  index_->First();
  index_->Prev();
  EXPECT_EQ(index_->RecNo(), 1);
  EXPECT_TRUE(index_->Bof());
}

TEST_F(TbxIndexTest, KeysEqualInTheirFirst23CharactersAreToldApartByTheirRecords) {
  const std::string common = "ABCDEFGHIJKLMNOPQRSTUVW";
  for (const char* tail : {"Z", "B", "Y", "A"}) Append(*table_, {common + tail, "0"});
  index_->Rebuild();
  ASSERT_EQ(DbStatus, 0);
  EXPECT_THAT(Walk(), ElementsAre(4, 2, 3, 1));
  index_->FindFirst(common + "X");
  EXPECT_EQ(index_->RecNo(), 3);
  index_->FindLast(common + "X");
  EXPECT_EQ(index_->RecNo(), 2);
  Append(*table_, {common + "Y", "0"});
  index_->AddKey(5, index_->KeyOf(5));  // after the equal key of record 3
  EXPECT_THAT(Walk(), ElementsAre(4, 2, 3, 5, 1));
}

TEST_F(TbxIndexTest, NumericAndTextKeys) {
  auto by_num = TbxIndex::Init(dir_ / "N", "NUM", table_.get());
  ASSERT_NE(by_num, nullptr);
  Append(*table_, {" M\x81ller ", "12"});
  Append(*table_, {"x", "-3.5"});
  Append(*table_, {"y", "0"});
  EXPECT_EQ(index_->KeyOf(1), "MUELLER");
  EXPECT_LT(by_num->KeyOf(2), by_num->KeyOf(3));
  EXPECT_LT(by_num->KeyOf(3), by_num->KeyOf(1));
}

TEST_F(TbxIndexTest, OpenAndSearchReadOnlyThePagesTheyNeed) {
  for (int k = 1; k <= 600; ++k) index_->AddKey(k, Key(k));  // three levels
  index_->Close();
  auto index = TbxIndex::InitOpen(Path(), table_.get());
  ASSERT_NE(index, nullptr);
  const uint32_t before = index->PageReads();
  index->Open();
  EXPECT_EQ(index->PageReads(), before + 1);
  index->FindFirst(Key(300));
  EXPECT_EQ(index->RecNo(), 300);
  EXPECT_EQ(index->PageReads(), before + 3);
  index->FindFirst(Key(301));
  EXPECT_EQ(index->PageReads(), before + 3);
}

TEST_F(TbxIndexTest, FlushWritesPagesInAscendingOrderThenTheHeader) {
  for (int k = 1; k <= 100; ++k) index_->AddKey(k, Key(k));
  index_->Flush();
  const auto clean = ReadFileBytes(Path());
  // Dirty three leaves, the last one first.
  index_->AddKey(1000, Key(99) + "A");
  index_->AddKey(1001, Key(50) + "A");
  index_->AddKey(1002, Key(2) + "A");
  files::FailNthWrite(2);  // the first page goes out whole, the second fails halfway
  index_->Flush();
  EXPECT_EQ(DbTakeStatus(), kShortWrite);
  files::ClearFaults();
  const auto failed = ReadFileBytes(Path());
  index_->Flush();
  ASSERT_EQ(DbStatus, 0);
  const auto done = ReadFileBytes(Path());
  std::vector<uint32_t> dirty;
  for (uint32_t p = 1; p * kPageSize < done.size(); ++p) {
    if (PageOf(done, p) != PageOf(clean, p)) dirty.push_back(p);
  }
  ASSERT_EQ(dirty.size(), 3u);
  EXPECT_EQ(PageOf(failed, dirty[0]), PageOf(done, dirty[0]));
  EXPECT_NE(PageOf(failed, dirty[1]), PageOf(done, dirty[1]));
  EXPECT_EQ(PageOf(failed, dirty[2]), PageOf(clean, dirty[2]));
  EXPECT_EQ(PageOf(failed, 0), PageOf(clean, 0));  // the header comes last
}

TEST_F(TbxIndexTest, FullCacheWritesBackTheLeastRecentlyUsedUnpinnedPage) {
  for (int k = 1; k <= 600; ++k) index_->AddKey(k, Key(k));
  index_->Flush();
  EXPECT_EQ(index_->CacheUsed(), 5);
  // Dirtying pages and then touching more of them than the cache holds writes the old ones
  // back: after a walk everything reads back the same from the file.
  for (int k = 1; k <= 600; k += 40) {
    index_->FindFirst(Key(k));
    index_->DeleteKey();
    index_->AddKey(k, Key(k));
  }
  ASSERT_EQ(DbStatus, 0);
  index_->Close();
  index_ = TbxIndex::InitOpen(Path(), table_.get());
  index_->Open();
  std::vector<int32_t> expected(600);
  for (int k = 0; k < 600; ++k) expected[k] = k + 1;
  EXPECT_THAT(Walk(), ElementsAreArray(expected));
  ExpectSound();
}

TbxIndex::FileAccess PageRead(uint32_t p) { return {false, p * kPageSize, kPageSize}; }
TbxIndex::FileAccess PageWrite(uint32_t p) { return {true, p * kPageSize, kPageSize}; }
const TbxIndex::FileAccess kHeaderWrite = {true, 0, kHeaderSize};

TEST_F(TbxIndexTest, OpenReadsTheRootAndFindFirstOnePathDown) {
  for (int k = 1; k <= 600; ++k) index_->AddKey(k, Key(k));  // three levels
  index_->Close();
  const auto file = ReadFileBytes(Path());
  auto index = TbxIndex::InitOpen(Path(), table_.get());
  ASSERT_NE(index, nullptr);
  std::vector<TbxIndex::FileAccess>& trace = trace_;
  index->TraceFileAccess(&trace);
  index->Open();
  EXPECT_THAT(trace, ElementsAre(PageRead(1)));
  // The pages below the root that lead to the first key not less than the one sought, found by
  // a plain scan of the stored pages.
  const std::string key = Key(300);
  std::vector<TbxIndex::FileAccess> path;
  for (auto bytes = PageOf(file, 1); !PageView(bytes.data()).IsLeaf();) {
    const PageView page(bytes.data());
    int j = page.Count();
    for (int i = page.Count(); i >= 1; --i) {
      if (page.Key(i) >= key) j = i;
    }
    const int32_t next = page.Key(j) >= key ? page.PagePointer(j - 1) : page.Child(j);
    path.push_back(PageRead(static_cast<uint32_t>(next)));
    bytes = PageOf(file, static_cast<uint32_t>(next));
  }
  ASSERT_EQ(path.size(), 2u);
  trace.clear();
  index->FindFirst(key);
  EXPECT_EQ(index->RecNo(), 300);
  EXPECT_EQ(trace, path);
  trace.clear();
  index->FindFirst(Key(301));
  EXPECT_TRUE(trace.empty());
}

TEST_F(TbxIndexTest, FullCacheWritesTheLeastRecentlyUsedUnpinnedPageBack) {
  for (int k = 1; k <= 200; ++k) index_->AddKey(k, Key(k));  // the root over a dozen leaves
  index_->Close();
  index_ = TbxIndex::InitOpen(Path(), table_.get());
  ASSERT_NE(index_, nullptr);
  index_->Open();
  std::vector<TbxIndex::FileAccess>& trace = trace_;
  index_->TraceFileAccess(&trace);
  // Four changed leaves and the pinned root fill the five buffers; nothing is written yet.
  std::vector<uint32_t> leaves;
  for (int k : {10, 60, 110, 160}) {
    trace.clear();
    index_->AddKey(1000 + k, Key(k) + "A");
    ASSERT_EQ(DbStatus, 0);
    ASSERT_EQ(trace.size(), 1u);
    ASSERT_FALSE(trace[0].write);
    leaves.push_back(trace[0].offset / kPageSize);
  }
  ASSERT_EQ(std::set<uint32_t>(leaves.begin(), leaves.end()).size(), 4u);
  ASSERT_EQ(index_->CacheUsed(), 5);
  // A sixth page: the first changed leaf goes out and its buffer takes the new page.
  trace.clear();
  index_->AddKey(1190, Key(190) + "A");
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0], PageWrite(leaves[0]));
  EXPECT_FALSE(trace[1].write);
  EXPECT_EQ(index_->CacheSize(), 5);
  std::vector<uint32_t> dirty = {leaves[1], leaves[2], leaves[3], trace[1].offset / kPageSize};
  std::sort(dirty.begin(), dirty.end());
  // Flush: the changed pages in ascending order (pages that follow each other in the file may
  // share a write), then the header.
  trace.clear();
  index_->Flush();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), kHeaderWrite);
  std::vector<uint32_t> flushed;
  for (std::size_t i = 0; i + 1 < trace.size(); ++i) {
    EXPECT_TRUE(trace[i].write);
    EXPECT_EQ(trace[i].offset % kPageSize, 0u);
    EXPECT_EQ(trace[i].bytes % kPageSize, 0u);
    for (uint32_t b = 0; b < trace[i].bytes; b += kPageSize) {
      flushed.push_back((trace[i].offset + b) / kPageSize);
    }
  }
  EXPECT_EQ(flushed, dirty);
  // With every buffer clean, the least recently used unpinned one is reused without a write.
  trace.clear();
  index_->AddKey(1030, Key(30) + "A");
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_FALSE(trace[0].write);
  ExpectSound();
}

// FNV-1a over a file's bytes.
uint64_t Fingerprint(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037u;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211u;
  return h;
}

TEST_F(TbxIndexTest, RebuildWritesTheSameFileAsEver) {
  // Several batches, keys that repeat (their order among equals comes from the sort) and long
  // keys that tie in their first 23 characters. The figures are those of the first release of
  // the rebuild: any change to them changes the file format's contents.
  for (int r = 1; r <= 3000; ++r) {
    char name[48];
    if (r % 5 == 0) {
      std::snprintf(name, sizeof name, "SAN FRANCISCO DE LA PAZ %d", r % 37);
    } else {
      std::snprintf(name, sizeof name, "CITY %d", (r * 7919) % 1100);
    }
    Append(*table_, {name, std::to_string(r % 90)});
  }
  index_->Rebuild();
  index_->Close();
  ASSERT_EQ(DbStatus, 0);
  const auto file = ReadFileBytes(Path());
  EXPECT_EQ(file.size(), 142336u);
  EXPECT_EQ(Fingerprint(file), 9941976203139346853u);
}

// Records the keys as Rebuild enters them.
class RecordingIndex : public TbxIndex {
 public:
  static std::unique_ptr<RecordingIndex> Make(const std::string& name, DbfFile* table) {
    std::unique_ptr<RecordingIndex> index(new RecordingIndex(table));
    if (!index->Create(name, "NAME")) return nullptr;
    return index;
  }
  void AddKey(int32_t rec, std::string_view key) override {
    added.emplace_back(rec, std::string(key));
    TbxIndex::AddKey(rec, key);
  }
  void Progress(int32_t n) override { progress.push_back(n); }

  std::vector<std::pair<int32_t, std::string>> added;
  std::vector<int32_t> progress;

 private:
  explicit RecordingIndex(DbfFile* table) : TbxIndex(table) {}
};

TEST_F(TbxIndexTest, RebuildSortsBatchesInAlternatingDirections) {
  for (const char* name : {"G", "C", "E", "A", "F", "B", "D"}) Append(*table_, {name, "0"});
  auto index = RecordingIndex::Make(dir_ / "R", table_.get());
  ASSERT_NE(index, nullptr);
  index->Open();
  // Three keys of one character cost 3 * (6 + 2) bytes. The start-up buffer goes first.
  heap::SetBudget(0);
  InitIndexUnit();
  ASSERT_EQ(DbTakeStatus(), kOutOfMemory);
  heap::SetBudget(24);
  SetKeyWorkBuffer(16384);
  heap::ResetBudget();
  ASSERT_EQ(KeyWorkBufferSize, 24);
  index->Rebuild();
  SetKeyWorkBuffer(16384);
  ASSERT_EQ(DbStatus, 0);
  std::vector<std::string> keys;
  for (const auto& [rec, key] : index->added) keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("C", "E", "G", "F", "B", "A", "D"));
  EXPECT_THAT(index->progress, ElementsAre(1, 2, 3, 4, 5, 6, 7));
}

TEST_F(TbxIndexTest, WorkBufferAtStartNeedsItsMemory) {
  heap::SetBudget(16383);
  InitIndexUnit();
  EXPECT_EQ(DbTakeStatus(), kOutOfMemory);
  EXPECT_EQ(KeyWorkBufferSize, 0);
  heap::ResetBudget();
  // A rebuild without a work buffer enters every key on its own.
  Append(*table_, {"B", "0"});
  Append(*table_, {"A", "0"});
  index_->Rebuild();
  ASSERT_EQ(DbStatus, 0);
  EXPECT_THAT(Walk(), ElementsAre(2, 1));
  InitIndexUnit();
  EXPECT_EQ(DbStatus, 0);
  EXPECT_EQ(KeyWorkBufferSize, 16384);
}

TEST_F(TbxIndexTest, RebuildOfAnEmptyTableAndClear) {
  for (int k = 1; k <= 100; ++k) index_->AddKey(k, Key(k));
  index_->Rebuild();
  ASSERT_EQ(DbStatus, 0);
  EXPECT_EQ(ReadFileBytes(Path()).size(), 2048u);
  EXPECT_EQ(index_->RecNo(), 0);
  for (int k = 1; k <= 100; ++k) index_->AddKey(k, Key(k));
  index_->Clear();
  ASSERT_EQ(DbStatus, 0);
  index_->FindFirst(Key(1));
  EXPECT_EQ(DbTakeStatus(), kIndexEmpty);
  EXPECT_EQ(ReadFileBytes(Path()).size(), 2048u);
}

TEST_F(TbxIndexTest, RebuildGrowsTheCacheOnlyWhileItRuns) {
  for (int k = 1; k <= 2000; ++k) Append(*table_, {Key(k * 7919 % 2000), "0"});
  index_->Rebuild();
  ASSERT_EQ(DbStatus, 0);
  EXPECT_EQ(index_->CacheSize(), 5);
  EXPECT_FALSE(CacheGrowth);
  EXPECT_EQ(Walk().size(), 2000u);
  const IndexCheckReport report = CheckIndex(*index_, true);
  EXPECT_TRUE(report.ok()) << ::testing::PrintToString(report.problems);
}

// Damaged files end in a status code, never in a crash or an endless loop.
TEST_F(TbxIndexTest, DamagedPagesEndInAStatusCode) {
  for (int k = 1; k <= 200; ++k) index_->AddKey(k, Key(k));
  index_->Close();
  const auto good = ReadFileBytes(Path());
  struct Damage {
    const char* what;
    void (*apply)(std::vector<uint8_t>&);
  };
  const Damage damages[] = {
      {"root count above 30", [](std::vector<uint8_t>& f) { PutU16(&f[1024 + 28], 31); }},
      {"child beyond the file", [](std::vector<uint8_t>& f) { PutU32(&f[1024 + 24], 999); }},
      {"root as its own child", [](std::vector<uint8_t>& f) { PutU32(&f[1024 + 24], 1); }},
      {"leaf count above 30",
       [](std::vector<uint8_t>& f) {
         const uint32_t leaf = GetU32(&f[1024 + 24]);
         PutU16(&f[leaf * 1024 + 28], 200);
       }},
      {"cycle of inner pages",
       [](std::vector<uint8_t>& f) {
         // Every leaf points back to the first leaf: the walk down never ends on its own.
         for (uint32_t p = 2; p * 1024 < f.size(); ++p) PutU32(&f[p * 1024 + 24], 2);
       }},
      {"a record twice in a leaf",
       [](std::vector<uint8_t>& f) {
         const uint32_t leaf = GetU32(&f[1024 + 24]);
         PutU32(&f[leaf * 1024 + 2 * 32 + 28], GetU32(&f[leaf * 1024 + 32 + 28]));
       }},
      {"free chain beyond the file", [](std::vector<uint8_t>& f) { PutU32(&f[15], 12345); }},
  };
  for (const Damage& d : damages) {
    auto bytes = good;
    d.apply(bytes);
    WriteFileBytes(Path(), bytes);
    uint16_t code = 0;
    auto take = [&] {
      const uint16_t c = DbTakeStatus();
      if (code == 0) code = c;
    };
    auto index = TbxIndex::InitOpen(Path(), table_.get());
    take();
    if (index != nullptr) {
      index->Open();
      take();
      index->First();
      for (int step = 0; step < 1000 && DbStatus == 0 && !index->Eof(); ++step) index->Next();
      take();
      index->FindFirst(Key(150));
      take();
      for (int k = 0; k < 40; ++k) index->AddKey(1000 + k, Key(150));
      take();
      index->FindLast(Key(3));
      index->DeleteKey();
      take();
    }
    EXPECT_NE(code, 0) << d.what;
    index.reset();
    DbTakeStatus();
  }
}

}  // namespace
}  // namespace shdial::db
