// A writer killed at every file call: a forked child runs a script of table operations over a
// table with memo texts and two indexes, reporting each operation once it has returned done,
// and kills itself just before or just after its n-th file call, for every n the script has.
// Afterwards every reported operation is there, nothing else changed (the operation in flight
// may have taken effect field by field, or an appended record may stand blank), and every
// index is either sound against the table or refused as damaged (352).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "db/index/index_check.h"
#include "db/index/tbx_index.h"
#include "db/table/db_library.h"
#include "db/table/dbf_table.h"
#include "testing/db_fixture.h"

namespace shdial::db {
namespace {

struct Rec {
  bool deleted = false;
  std::string name, code, text;  // as the fields read, spaces trimmed; text without its 0x1A
  bool operator==(const Rec&) const = default;
};
void PrintTo(const Rec& r, std::ostream* os) {
  *os << (r.deleted ? "*" : " ") << r.name << "|" << r.code << "|"
      << (r.text.size() > 20 ? r.text.substr(0, 20) + "..." : r.text);
}
using State = std::vector<Rec>;

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

struct Op {
  const char* what;
  std::function<void(DbfTable&)> run;
  std::function<void(State&)> model;
};

void PutText(DbfTable& t, const std::string& text) {
  MemoScratchWrite(text);
  t.PutField(3, "");
}

// The script: every kind of change the table object makes, memo texts among them.
const std::vector<Op>& Script() {
  static const std::vector<Op> ops = {
      {"Append with a text",
       [](DbfTable& t) {
         t.Append();
         t.PutField(1, "NEW1");
         t.PutField(2, "5");
         PutText(t, "text of new1");
         t.Post();
       },
       [](State& s) {
         s.push_back({false, "NEW1", "5", "text of new1"});
       }},
      {"Post of a key and a text",
       [](DbfTable& t) {
         t.GoTo(2);
         t.PutField(1, "CHANGED");
         PutText(t, "changed text");
         t.Post();
       },
       [](State& s) {
         s[1].name = "CHANGED";
         s[1].text = "changed text";
       }},
      {"a longer text",
       [](DbfTable& t) {
         t.GoTo(3);
         PutText(t, std::string(700, 'x'));
       },
       [](State& s) { s[2].text = std::string(700, 'x'); }},
      {"a shorter text",
       [](DbfTable& t) {
         t.GoTo(1);
         PutText(t, "short");
       },
       [](State& s) { s[0].text = "short"; }},
      {"Delete",
       [](DbfTable& t) {
         t.GoTo(4);
         t.Delete();
         t.Post();
       },
       [](State& s) { s[3].deleted = true; }},
      {"PackMemo", [](DbfTable& t) { t.PackMemo(); }, [](State&) {}},
      {"Pack", [](DbfTable& t) { t.Pack(); },
       [](State& s) { std::erase_if(s, [](const Rec& r) { return r.deleted; }); }},
      {"Append after the pack",
       [](DbfTable& t) {
         t.Append();
         t.PutField(1, "NEW2");
         t.PutField(2, "7");
         PutText(t, "text of new2");
         t.Post();
       },
       [](State& s) {
         s.push_back({false, "NEW2", "7", "text of new2"});
       }},
      {"Close", [](DbfTable& t) { t.Close(); }, [](State&) {}},
  };
  return ops;
}

// What a check after a kill found.
struct Findings {
  int kills = 0;
  int records_lost = 0;  // a record of the reported state not there, or a field not as posted
  int texts_wrong = 0;
  int indexes_damaged = 0;  // refused with 352: the callers rebuild them
  int indexes_unsound = 0;  // opened without a status, yet failing the integrity check
  int unopenable = 0;       // the table or its memo file refused
};

class KillTest : public testing::DbTest {
 protected:
  static constexpr int kRecords = 5;

  void SetUp() override {
    DbTest::SetUp();
    InitDbLibrary();
    MemoScratchInit(dir_ / "MEMO.TMP");
    auto file = MakeTable("W.DBF", {{"NAME", 'C', 12}, {"CODE", 'N', 6}, {"TEXT", 'M', 10}});
    file->Close();
    auto table = DbfTable::Init(std::move(file));
    table->Open();
    State start;
    for (int r = 1; r <= kRecords; ++r) {
      Rec rec{false, "R" + std::to_string(r), std::to_string(r % 3), ""};
      table->Append();
      table->PutField(1, rec.name);
      table->PutField(2, rec.code);
      if (r % 2 == 1) {
        rec.text = "text of r" + std::to_string(r);
        PutText(*table, rec.text);
      }
      table->Post();
      start.push_back(rec);
    }
    table->AttachIndex(TbxIndex::Init(dir_ / "WCODE", "CODE", table->Table()));
    table->AttachIndex(TbxIndex::Init(dir_ / "WNAME", "NAME", table->Table()));
    table->Close();
    ASSERT_EQ(DbStatus, 0);
    for (const char* name : kFiles) {
      std::filesystem::copy_file(dir_ / name, master_ / name);
    }
    models_.push_back(start);
    for (const Op& op : Script()) {
      State next = models_.back();
      op.model(next);
      models_.push_back(next);
    }
  }
  void TearDown() override {
    MemoScratchInit("");
    DbTest::TearDown();
  }

  void Restore() {
    for (const char* name : {"W.DBT", "PACK.TMP", "W.TMP"}) std::filesystem::remove(dir_ / name);
    for (const char* name : kFiles) {
      std::filesystem::copy_file(master_ / name, dir_ / name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  // The child: the script from the opening of the table on, each operation reported on `fd`
  // once done. Exits 0 when it ran through.
  [[noreturn]] void Writer(int fd, const std::function<void()>& arm) {
    arm();
    auto table = DbfTable::Init(DbfFile::InitOpen(dir_ / "W.DBF"));
    if (table == nullptr) _exit(2);
    table->AttachIndex(TbxIndex::InitOpen(dir_ / "WCODE", table->Table()));
    table->AttachIndex(TbxIndex::InitOpen(dir_ / "WNAME", table->Table()));
    table->Open();
    for (int i = 0; i < static_cast<int>(Script().size()); ++i) {
      if (DbStatus != 0) _exit(3);
      Script()[i].run(*table);
      if (DbStatus != 0) _exit(3);
      const int32_t done = i + 1;
      if (write(fd, &done, sizeof done) != sizeof done) _exit(4);
    }
    _exit(0);
  }

  // Runs the writer with `arm` set up in the child and `kill_it` in the parent; the operations
  // reported done, or -1 when the writer ran through (or failed on its own, which is a fault).
  int RunWriter(const std::function<void()>& arm, const std::function<void(pid_t)>& kill_it) {
    Restore();
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      Writer(fds[1], arm);
    }
    close(fds[1]);
    kill_it(child);
    int status = 0;
    waitpid(child, &status, 0);
    int32_t reported = 0, r = 0;
    while (read(fds[0], &r, sizeof r) == sizeof r) reported = r;
    close(fds[0]);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << "the writer failed on its own";
      return -1;
    }
    return reported;
  }

  // The files after a kill with `reported` operations done.
  void Check(int reported, const std::string& where, Findings* f) {
    ++f->kills;
    const State& done = models_[reported];
    const State* next =
        reported + 1 < static_cast<int>(models_.size()) ? &models_[reported + 1] : nullptr;
    auto table = DbfTable::Init(DbfFile::InitOpen(dir_ / "W.DBF"));
    if (table != nullptr) table->Open();
    if (table == nullptr || DbStatus != 0) {
      ++f->unopenable;
      ADD_FAILURE() << where << ": the table does not open (" << DbStatus << ")";
      DbTakeStatus();
      DbTakeErrorFile();
      return;
    }
    State now;
    DbfFile& t = *table->Table();
    for (int32_t r = 1; r <= t.RecordCount() && DbStatus == 0; ++r) {
      table->GoTo(r);
      Rec rec{t.ReadFieldAt(r, 0) == "*", Trimmed(t.ReadFieldAt(r, 1)),
              Trimmed(t.ReadFieldAt(r, 2)), ""};
      table->GetField(3);
      rec.text = MemoScratchRead();
      if (!rec.text.empty() && rec.text.back() == '\x1A') rec.text.pop_back();
      now.push_back(rec);
    }
    EXPECT_EQ(DbStatus, 0) << where;
    // Each field as reported done, or as the operation in flight makes it; a record appended
    // by it may stand blank.

    bool counts_ok = now.size() == done.size() || (next != nullptr && now.size() == next->size());
    if (!counts_ok && next != nullptr && now.size() == done.size() + 1) counts_ok = true;
    int lost = counts_ok ? 0 : 1, wrong = 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
      const Rec blank;
      const Rec& was = i < done.size() ? done[i] : blank;
      const Rec& will = next != nullptr && i < next->size() ? (*next)[i] : was;
      const Rec& is = now[i];
      auto either = [&](auto field) { return is.*field == was.*field || is.*field == will.*field; };
      if (!either(&Rec::deleted) || !either(&Rec::name) || !either(&Rec::code)) ++lost;
      if (!either(&Rec::text)) ++wrong;
    }
    f->records_lost += lost;
    f->texts_wrong += wrong;
    EXPECT_TRUE(lost == 0 && wrong == 0)
        << where << " after " << reported << " operations: " << ::testing::PrintToString(now);
    for (const char* name : {"WCODE", "WNAME"}) {
      auto index = TbxIndex::InitOpen(dir_ / name, table->Table());
      if (index == nullptr) {
        EXPECT_EQ(DbTakeStatus(), kInvalidIndex) << where << " " << name;
        DbTakeErrorFile();
        ++f->indexes_damaged;
        continue;
      }
      index->Open();
      const IndexCheckReport report = CheckIndex(*index, true);
      if (!report.ok()) {
        ++f->indexes_unsound;
        ADD_FAILURE() << where << " " << name << ": " << ::testing::PrintToString(report.problems);
      }
      index.reset();
      DbTakeStatus();
    }
  }

  static constexpr const char* kFiles[] = {"W.DBF", "W.DBT", "WCODE.TBX", "WNAME.TBX"};
  testing::ScratchFiles master_{"shdial_kill_master"};
  std::vector<State> models_;  // before the script, then after each operation
};

void Report(const char* what, const Findings& f) {
  std::printf(
      "%s: %d kills; records lost %d, texts wrong %d, indexes silently unsound %d, "
      "reported damaged %d, tables that did not open %d\n",
      what, f.kills, f.records_lost, f.texts_wrong, f.indexes_unsound, f.indexes_damaged,
      f.unopenable);
}

// Killed just before, or just after, each file call of the script in turn: one kill point for
// each test, which run side by side.
class KillAtFileCallTest : public KillTest,
                           public ::testing::WithParamInterface<files::KillPoint> {};

TEST_P(KillAtFileCallTest, LosesNothingReportedDone) {
  const files::KillPoint when = GetParam();
  const std::string point = when == files::KillPoint::kBefore ? "before" : "after";
  Findings f;
  for (int n = 1;; ++n) {
    const int reported = RunWriter([&] { files::KillAtFileCall(n, when); }, [](pid_t) {});
    if (reported < 0) break;
    Check(reported, point + " call " + std::to_string(n), &f);
    if (HasFatalFailure() || n > 20000) break;
  }
  Report((point + " each file call").c_str(), f);
  EXPECT_GT(f.kills, 100);  // the script reaches the files often enough to be worth it
  EXPECT_EQ(f.records_lost + f.texts_wrong + f.indexes_unsound + f.unopenable, 0);
}

INSTANTIATE_TEST_SUITE_P(Each, KillAtFileCallTest,
                         ::testing::Values(files::KillPoint::kBefore, files::KillPoint::kAfter),
                         [](const ::testing::TestParamInfo<files::KillPoint>& info) {
                           return info.param == files::KillPoint::kBefore ? "Before" : "After";
                         });

// By hand: kills at random moments by a timer, as many as asked for.
//   --gtest_also_run_disabled_tests --gtest_filter='KillByTimerTest.*'
class KillByTimerTest : public KillTest {};

TEST_F(KillByTimerTest, DISABLED_LongRun) {
  std::mt19937 rng(23);
  Findings f;
  int ran_through = 0;
  std::vector<int> at(Script().size() + 1);
  for (int round = 0; f.kills < 1000 && round < 20000; ++round) {
    const auto delay = static_cast<useconds_t>(rng() % 25000);
    const int reported = RunWriter([] {},
                                   [&](pid_t child) {
                                     usleep(delay);
                                     kill(child, SIGKILL);
                                   });
    if (reported < 0) {
      ++ran_through;
      continue;
    }
    ++at[static_cast<std::size_t>(reported)];
    Check(reported, "timer round " + std::to_string(round), &f);
  }
  Report("by timer", f);
  std::printf("(%d runs ended before their kill); kills after 0, 1, ... operations:", ran_through);
  for (const int n : at) std::printf(" %d", n);
  std::printf("\n");
  EXPECT_EQ(f.records_lost + f.texts_wrong + f.indexes_unsound + f.unopenable, 0);
}

}  // namespace
}  // namespace shdial::db
