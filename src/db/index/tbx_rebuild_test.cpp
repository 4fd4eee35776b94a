// Rebuild, Clear and the key work buffer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/index/tbx_index_test.h"

namespace shdial::db {
namespace {

using ::testing::ElementsAre;
using testing::TbxIndexTest;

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

}  // namespace
}  // namespace shdial::db
