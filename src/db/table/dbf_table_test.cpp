#include "db/table/dbf_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/index/index_check.h"
#include "db/index/tbx_index.h"
#include "db/index/test_support.h"
#include "db/table/db_library.h"

namespace shdial::db {
namespace {

using ::testing::ElementsAre;

// Counts the key changes an index receives.
class CountingIndex : public TbxIndex {
 public:
  static std::unique_ptr<CountingIndex> Make(const std::string& name, const std::string& field,
                                             DbfFile* table) {
    std::unique_ptr<CountingIndex> index(new CountingIndex(table));
    if (!index->Create(name, field)) return nullptr;
    return index;
  }
  void AddKey(int32_t rec, std::string_view key) override {
    ++adds;
    TbxIndex::AddKey(rec, key);
  }
  void DeleteKey() override {
    ++deletes;
    TbxIndex::DeleteKey();
  }
  int adds = 0, deletes = 0;

 private:
  explicit CountingIndex(DbfFile* table) : TbxIndex(table) {}
};

class DbfTableTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    InitDbLibrary();  // what the program's start does
  }
  // CITY C 20, LAND C 20, NOTE C 10; records (city, land).
  void MakeCities(const std::vector<std::pair<std::string, std::string>>& rows) {
    auto file = MakeTable("CITY.DBF", {{"CITY", 'C', 20}, {"LAND", 'C', 20}, {"NOTE", 'C', 10}});
    for (const auto& [city, land] : rows) Append(*file, {city, land, ""});
    file->Close();
    table_ = DbfTable::Init(std::move(file));
    ASSERT_NE(table_, nullptr);
  }
  TbxIndex* Attach(const std::string& name, const std::string& field) {
    auto index = TbxIndex::Init(dir_ / name, field, table_->Table());
    TbxIndex* raw = index.get();
    table_->AttachIndex(std::move(index));
    return raw;
  }
  std::vector<std::string> Walk(int field) {
    std::vector<std::string> out;
    table_->First();
    while (DbStatus == 0) {
      std::string v = table_->GetField(static_cast<uint16_t>(field));
      out.push_back(v.substr(0, v.find_last_not_of(' ') + 1));
      const int32_t before = table_->RecNo();
      table_->Skip(1);
      if (table_->Eof() && table_->RecNo() == before) break;
    }
    return out;
  }
  void ExpectSound(int k) {
    auto* index = dynamic_cast<TbxIndex*>(table_->Index(k));
    ASSERT_NE(index, nullptr);
    const IndexCheckReport report = CheckIndex(*index, true);
    EXPECT_TRUE(report.ok()) << ::testing::PrintToString(report.problems);
  }

  std::unique_ptr<DbfTable> table_;
};

TEST_F(DbfTableTest, NavigationInIndexAndRecordOrder) {
  MakeCities({{"Wien", "AT"}, {"Bern", "CH"}, {"Koeln", "DE"}, {"Aachen", "DE"}});
  table_->Open();
  EXPECT_THAT(Walk(1), ElementsAre("Wien", "Bern", "Koeln", "Aachen"));
  Attach("BYCITY", "CITY");
  ASSERT_EQ(DbStatus, 0);
  EXPECT_THAT(Walk(1), ElementsAre("Aachen", "Bern", "Koeln", "Wien"));
  EXPECT_TRUE(table_->Eof());
  // Skip(5) with three records after the first ends on the last, at the end.
  table_->First();
  table_->Skip(5);
  EXPECT_EQ(table_->GetFieldByName("city").substr(0, 4), "Wien");
  EXPECT_TRUE(table_->Eof());
  table_->First();
  table_->Skip(-1);
  EXPECT_EQ(table_->RecNo(), 4);
  EXPECT_TRUE(table_->Bof());
  table_->GetFieldByName("NOSUCH");
  EXPECT_EQ(DbTakeStatus(), kNoSuchField);
}

TEST_F(DbfTableTest, NextIndexRotatesAndKeepsTheRecord) {
  MakeCities({{"Wien", "AT"}, {"Bern", "CH"}, {"Aachen", "DE"}});
  Attach("A", "CITY");
  Attach("B", "LAND");
  table_->Open();
  table_->Reindex();  // attached to a closed table, new indexes are still empty
  table_->First();    // by land: Wien
  ASSERT_EQ(DbStatus, 0) << DbErrorFile;
  EXPECT_EQ(table_->RecNo(), 1);
  table_->NextIndex();
  EXPECT_EQ(table_->RecNo(), 1);
  table_->Skip(1);
  EXPECT_EQ(table_->RecNo(), 1);
  EXPECT_TRUE(table_->Eof());  // Wien is the last city
  table_->NextIndex();
  EXPECT_EQ(table_->MasterIndexName(), dir_ / "B.TBX");
  table_->First();
  EXPECT_EQ(table_->RecNo(), 1);
}

TEST_F(DbfTableTest, ThirteenthIndexIsRefused) {
  MakeCities({{"Wien", "AT"}});
  for (int k = 1; k <= 12; ++k) Attach("I" + std::to_string(k), "CITY");
  ASSERT_EQ(DbStatus, 0);
  Attach("I13", "CITY");
  EXPECT_EQ(DbTakeStatus(), kTooManyIndexes);
  EXPECT_EQ(table_->MasterIndexName(), dir_ / "I12.TBX");
  EXPECT_NE(table_->Index(12), nullptr);
  // An index over another table, or none at all, is not attached either.
  table_->AttachIndex(nullptr);
  EXPECT_EQ(DbTakeStatus(), kForeignIndex);
}

TEST_F(DbfTableTest, SearchFindsTheFirstOfEqualKeys) {
  MakeCities({});
  table_->Open();
  Attach("LAND", "LAND");
  // Appended one by one, equal keys keep the order of their records.
  for (const auto& [city, land] : std::vector<std::pair<std::string, std::string>>{
           {"Paris", "FR"}, {"Lyon", "FR"}, {"Rom", "IT"}, {"Nizza", "FR"}, {"Bern", "CH"}}) {
    table_->Append();
    table_->PutFieldByName("CITY", city);
    table_->PutFieldByName("LAND", land);
    table_->Post();
  }
  table_->NewRecord();
  ASSERT_EQ(DbStatus, 0) << DbErrorFile;
  table_->PutFieldByName("LAND", "fr");
  table_->Search();
  EXPECT_EQ(table_->RecNo(), 1);
  EXPECT_TRUE(table_->IsFound());
  table_->NewRecord();
  table_->PutFieldByName("LAND", "FR");
  table_->SearchLast();
  EXPECT_EQ(table_->RecNo(), 4);
  table_->NewRecord();
  table_->PutFieldByName("LAND", "GB");
  table_->Search();
  EXPECT_EQ(table_->RecNo(), 3);  // the next one
  EXPECT_FALSE(table_->IsFound());
  // A later duplicate is reached by its record number.
  table_->GoTo(4);
  table_->Skip(1);
  EXPECT_EQ(table_->RecNo(), 3);
  table_->DropIndex();
  EXPECT_FALSE(files::FileExists(dir_ / "LAND.TBX"));
  table_->IsFound();
  EXPECT_EQ(DbTakeStatus(), kNoIndex);
}

TEST_F(DbfTableTest, SkipDeletedPassesOverDeletedRecords) {
  MakeCities({{"A", ""}, {"B", ""}, {"C", ""}, {"D", ""}});
  table_->Open();
  for (int r : {2, 3, 4}) {
    table_->GoTo(r);
    table_->Delete();
    table_->Post();
  }
  EXPECT_TRUE(table_->ToggleSkipDeleted());
  table_->First();
  table_->Skip(1);
  EXPECT_EQ(table_->RecNo(), 1);
  EXPECT_TRUE(table_->Eof());
  table_->Last();
  EXPECT_EQ(table_->RecNo(), 1);
}

TEST_F(DbfTableTest, PostMovesOnlyTheChangedKeys) {
  MakeCities({{"Wien", "AT"}, {"Bern", "CH"}});
  auto by_city = CountingIndex::Make(dir_ / "C", "CITY", table_->Table());
  auto by_land = CountingIndex::Make(dir_ / "L", "LAND", table_->Table());
  CountingIndex* city = by_city.get();
  CountingIndex* land = by_land.get();
  table_->AttachIndex(std::move(by_land));
  table_->AttachIndex(std::move(by_city));
  table_->Open();
  table_->Reindex();
  table_->GoTo(1);
  city->adds = land->adds = city->deletes = land->deletes = 0;
  table_->PutFieldByName("NOTE", "x");
  table_->Post();
  EXPECT_EQ(city->adds + city->deletes + land->adds + land->deletes, 0);
  table_->PutFieldByName("LAND", "DE");
  table_->Post();
  EXPECT_EQ(land->deletes, 1);
  EXPECT_EQ(land->adds, 1);
  EXPECT_EQ(city->adds + city->deletes, 0);
  // The master index is placed on the record under its new key.
  table_->PutFieldByName("CITY", "Aachen");
  table_->Post();
  EXPECT_EQ(table_->Index(1)->RecNo(), 1);
  table_->Skip(1);
  EXPECT_EQ(table_->RecNo(), 2);
  ExpectSound(1);
  ExpectSound(2);
}

TEST_F(DbfTableTest, AppendAndPostFileTheNewKeys) {
  MakeCities({{"Wien", "AT"}});
  Attach("C", "CITY");
  Attach("L", "LAND");
  table_->Open();
  table_->Reindex();
  table_->Append();
  table_->PutFieldByName("CITY", "Bern");
  table_->PutFieldByName("LAND", "CH");
  table_->Post();
  ASSERT_EQ(DbStatus, 0);
  ExpectSound(1);
  ExpectSound(2);
  EXPECT_THAT(Walk(1), ElementsAre("Wien", "Bern"));  // by land: AT, CH
  // An unposted change is lost with Close.
  table_->GoTo(1);
  table_->PutFieldByName("CITY", "Graz");
  table_->Close();
  table_->Open();
  table_->GoTo(1);
  EXPECT_EQ(table_->GetFieldByName("CITY").substr(0, 4), "Wien");
}

TEST_F(DbfTableTest, OpenOpensEverythingOrNothing) {
  MakeCities({{"Wien", "AT"}});
  Attach("C", "CITY");
  Attach("L", "LAND");
  table_->Open();
  table_->Close();
  std::filesystem::remove(dir_ / "C.TBX");
  table_->Open();
  EXPECT_EQ(DbTakeStatus(), kFileNotFound);
  EXPECT_FALSE(table_->Table()->IsOpen());
  EXPECT_FALSE(table_->Index(1)->IsOpen());
  EXPECT_FALSE(table_->Index(2)->IsOpen());
}

TEST_F(DbfTableTest, ReindexRepairsIndexesAndRestoresTheWorkBuffer) {
  MakeCities({{"Wien", "AT"}, {"Bern", "CH"}, {"Rom", "IT"}});
  Attach("C", "CITY");
  table_->Open();
  table_->Index(1)->Clear();
  table_->Reindex();
  ASSERT_EQ(DbStatus, 0);
  EXPECT_EQ(KeyWorkBufferSize, 16384);
  ExpectSound(1);
  EXPECT_THAT(Walk(1), ElementsAre("Bern", "Rom", "Wien"));
  table_->Zap();
  ASSERT_EQ(DbStatus, 0);
  EXPECT_EQ(table_->RecordCount(), 0);
  EXPECT_TRUE(table_->Eof());
}

TEST_F(DbfTableTest, PackOfAnAllDeletedTable) {
  MakeCities({{"A", ""}, {"B", ""}, {"C", ""}});
  Attach("C", "CITY");
  table_->Open();
  table_->Reindex();
  for (int r = 1; r <= 3; ++r) {
    table_->GoTo(r);
    table_->Delete();
    table_->Post();
  }
  table_->Pack();
  ASSERT_EQ(DbStatus, 0);
  EXPECT_EQ(table_->RecordCount(), 0);
  EXPECT_EQ(table_->RecNo(), 0);
  EXPECT_FALSE(files::FileExists(dir_ / "CITY.TMP"));
  EXPECT_EQ(ReadFileBytes(dir_ / "C.TBX").size(), 2048u);
}

TEST_F(DbfTableTest, PackKeepsTheLiveRecordsInOrder) {
  MakeCities({{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}});
  Attach("L", "LAND");
  table_->Open();
  table_->Reindex();
  for (int r : {1, 3}) {
    table_->GoTo(r);
    table_->Delete();
    table_->Post();
  }
  table_->Pack();
  ASSERT_EQ(DbStatus, 0);
  EXPECT_EQ(table_->RecordCount(), 2);
  EXPECT_EQ(table_->RecNo(), 1);
  EXPECT_THAT(Walk(1), ElementsAre("B", "D"));
  ExpectSound(1);
}

// Memo fields.
class MemoTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    InitDbLibrary();
    MemoScratchInit(dir_ / "MEMO.TMP");
    auto file = MakeTable("NOTES.DBF", {{"NAME", 'C', 8}, {"TEXT", 'M', 10}});
    file->Close();
    table_ = DbfTable::Init(std::move(file));
    table_->Open();
    ASSERT_EQ(DbStatus, 0);
  }
  void TearDown() override {
    table_.reset();
    MemoScratchInit("");
    DbTest::TearDown();
  }
  void AddNote(const std::string& name, const std::string& text) {
    table_->Append();
    table_->PutField(1, name);
    MemoScratchWrite(text);
    table_->PutField(2, "");
    table_->Post();
  }
  std::string NoteOf(int32_t rec) {
    table_->GoTo(rec);
    table_->GetField(2);
    std::string text = MemoScratchRead();
    if (!text.empty() && text.back() == '\x1A') text.pop_back();
    return text;
  }
  std::unique_ptr<DbfTable> table_;
};

TEST_F(MemoTest, TextsTravelThroughTheScratchFile) {
  AddNote("A", std::string(511, 'a'));
  AddNote("B", "short");
  ASSERT_EQ(DbStatus, 0);
  EXPECT_EQ(table_->Table()->ReadFieldAt(1, 2), "         1");
  EXPECT_EQ(table_->Table()->ReadFieldAt(2, 2), "         2");  // 511 + 0x1A fill one block
  EXPECT_EQ(NoteOf(1), std::string(511, 'a'));
  // 512 bytes need two blocks: the text moves to the end and the field follows it.
  table_->GoTo(1);
  MemoScratchWrite(std::string(512, 'b'));
  table_->PutField(2, "");
  EXPECT_EQ(table_->Table()->ReadFieldAt(1, 2), "         3");
  EXPECT_EQ(NoteOf(1), std::string(512, 'b'));
  // A shorter text is written in place.
  table_->GoTo(1);
  MemoScratchWrite("tiny");
  table_->PutField(2, "");
  EXPECT_EQ(table_->Table()->ReadFieldAt(1, 2), "         3");
  EXPECT_EQ(NoteOf(1), "tiny");
  // A record without a memo leaves the scratch file empty.
  table_->Append();
  EXPECT_EQ(table_->GetField(2), std::string(10, ' '));
  EXPECT_EQ(MemoScratchRead(), "");
}

TEST_F(MemoTest, PackMemoWritesDirectoryBlocksAndRepointsTheFields) {
  struct Case {
    int texts;
    int directory_blocks;
  };
  for (const Case c : {Case{0, 1}, Case{8, 2}, Case{9, 2}, Case{16, 3}, Case{17, 3}}) {
    table_->Zap();
    std::filesystem::resize_file(dir_ / "NOTES.DBT", 512);
    for (int t = 0; t < c.texts; ++t) {
      AddNote("N" + std::to_string(t), "text " + std::to_string(t));
      // An obsolete text of each record stays behind in the memo file.
      table_->GoTo(table_->RecordCount());
      MemoScratchWrite(std::string(600, 'x'));
      table_->PutField(2, "");
      MemoScratchWrite("text " + std::to_string(t));
      table_->PutField(2, "");
    }
    table_->PackMemo();
    ASSERT_EQ(DbStatus, 0) << c.texts;
    EXPECT_FALSE(files::FileExists(files::ExpandPath("PACK.TMP")));
    const auto memo = ReadFileBytes(dir_ / "NOTES.DBT");
    // The chain from block 0.
    int blocks = 0;
    for (uint32_t link = 0, guard = 0; guard < 10; ++guard) {
      ++blocks;
      link = GetU32(&memo[link * 512]);
      if (link == 0) break;
    }
    EXPECT_EQ(blocks, c.directory_blocks) << c.texts;
    for (int t = 0; t < c.texts; ++t) EXPECT_EQ(NoteOf(t + 1), "text " + std::to_string(t));
  }
}

// A damaged memo file: a text that runs to the end of the file without its 0x1A, and a field
// that points beyond the end. Reading and packing stop at the end of the file.
TEST_F(MemoTest, DamagedMemoFileEndsAtItsEnd) {
  AddNote("A", std::string(700, 'a'));
  AddNote("B", "b");
  table_->Close();
  std::filesystem::resize_file(dir_ / "NOTES.DBT", 512 + 600);  // cuts A short, drops B
  table_->Open();
  EXPECT_EQ(NoteOf(1), std::string(600, 'a'));
  EXPECT_EQ(NoteOf(2), "");
  table_->PackMemo();
  EXPECT_EQ(DbStatus, 0);
  EXPECT_EQ(NoteOf(1), std::string(600, 'a'));
}

TEST_F(MemoTest, PackMemoWithoutMemoFieldsChangesNothing) {
  auto file = MakeTable("PLAIN.DBF", {{"NAME", 'C', 8}});
  Append(*file, {"x"});
  file->Close();
  auto plain = DbfTable::Init(std::move(file));
  plain->Open();
  plain->PackMemo();
  EXPECT_EQ(DbStatus, 0);
  EXPECT_FALSE(files::FileExists(files::ExpandPath("PACK.TMP")));
}

}  // namespace
}  // namespace shdial::db
