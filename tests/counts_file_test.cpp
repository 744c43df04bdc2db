#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "files/WaitingIo.h"
#include "frontend/CountsFile.h"

// A counts file whose disk fills part way through a study keeps the studies
// written whole and none of the cut one, through the window's stream and
// the headless runner's alike. The full disk is a file size limit
// (RLIMIT_FSIZE): a write across it goes in part, as on a disk that fills,
// and the next one fails.
namespace {
// The limit and SIGXFSZ ignored (so the write fails instead of ending the
// process) while it lives; both as they were afterwards.
class SizeLimit {
 public:
  explicit SizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previousAction_);
    struct rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~SizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::sigaction(SIGXFSZ, &previousAction_, nullptr);
  }
  SizeLimit(const SizeLimit&) = delete;
  SizeLimit& operator=(const SizeLimit&) = delete;

 private:
  struct rlimit previous_ {};
  struct sigaction previousAction_ {};
};

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Eleven rows for study n, each a little longer than the last study's, so
// that no study ends where another would.
std::string studyRows(int n) {
  std::string rows;
  for (int sum = 2; sum <= 12; ++sum)
    rows += std::to_string(n) + ",0,36,true," + std::to_string(sum) + "," + std::string(40 + n, '7') + "\n";
  return rows;
}

struct Stream {
  const char* name;
  std::function<std::unique_ptr<CountsStream>()> make;
};

const Stream streams[] = {
    {"the window's (the default)", [] { return std::unique_ptr<CountsStream>(); }},
    {"the headless runner's (waiting)", [] { return waitingCountsStream(-1); }},
};

// Where the disk fills, counted from the end of the header: in the middle
// of the first study, in the middle of the third, at the third's last byte
// but one, and right at the end of the second (the next write takes none).
struct Case {
  const char* where;
  std::function<size_t(const std::vector<std::string>&)> roomAfterHeader;
  size_t wholeStudies;
};

const Case cases[] = {
    {"in the first study", [](const auto& studies) { return studies[0].size() / 2; }, 0},
    {"in the third study",
     [](const auto& studies) { return studies[0].size() + studies[1].size() + studies[2].size() / 3; }, 2},
    {"one byte before the third study's end",
     [](const auto& studies) { return studies[0].size() + studies[1].size() + studies[2].size() - 1; }, 2},
    {"at the second study's end", [](const auto& studies) { return studies[0].size() + studies[1].size(); },
     2},
};

TEST(CountsFileFullDisk, KeepsTheWholeStudiesOnlyAndSaysWhyOnce) {
  std::vector<std::string> studies;
  for (int n = 1; n <= 5; ++n) studies.push_back(studyRows(n));
  for (StudyCsv kind : {StudyCsv::counts, StudyCsv::convergence}) {
    const std::string header = CountsLog::header(kind);
    for (const Stream& stream : streams) {
      for (const Case& at : cases) {
        SCOPED_TRACE(std::string(stream.name) + ", full " + at.where +
                     (kind == StudyCsv::counts ? ", counts" : ", convergence"));
        const std::string path = ::testing::TempDir() + "counts-full-" + std::to_string(::getpid()) + ".csv";
        std::remove(path.c_str());
        std::vector<std::string> failures;
        {
          SizeLimit limit(header.size() + at.roomAfterHeader(studies));
          CountsFile file(kind, stream.make());
          ASSERT_TRUE(file.open(path)) << "the header fits";
          for (const std::string& rows : studies)
            if (auto written = file.write(rows); !written) failures.push_back(written.error());
        }
        std::string want = header;
        for (size_t i = 0; i < at.wholeStudies; ++i) want += studies[i];
        EXPECT_EQ(contentsOf(path), want);
        ASSERT_EQ(failures.size(), 1U) << "one failure, then the file takes nothing more";
        EXPECT_EQ(failures.front(), "cannot write " + path + ": File too large");
        std::remove(path.c_str());
      }
    }
  }
}

// The header that does not fit is no whole study either: the file is
// refused at the start, and the run that made it takes it away again.
TEST(CountsFileFullDisk, AHeaderCutShortLeavesNoFile) {
  for (const Stream& stream : streams) {
    SCOPED_TRACE(stream.name);
    const std::string path = ::testing::TempDir() + "counts-header-" + std::to_string(::getpid()) + ".csv";
    std::remove(path.c_str());
    {
      SizeLimit limit(CountsLog::header().size() / 2);
      CountsFile file(StudyCsv::counts, stream.make());
      auto opened = file.open(path);
      ASSERT_FALSE(opened);
      EXPECT_EQ(opened.error(), "--counts: cannot write " + path + ": File too large");
    }
    EXPECT_EQ(contentsOf(path), "");
    EXPECT_FALSE(std::filesystem::exists(path));
    std::remove(path.c_str());
  }
}

// A file to be made that takes no header goes again, and an earlier file
// given before it keeps its bytes: the files to be made are committed first.
TEST(CountsFileFullDisk, AFileMadeWithoutRoomLeavesTheEarlierOneAsItWas) {
  for (const Stream& stream : streams) {
    SCOPED_TRACE(stream.name);
    const std::string dir = ::testing::TempDir() + "counts-commit-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(dir);
    const std::string earlier = dir + "earlier.csv";
    const std::string fresh = dir + "fresh.csv";
    std::ofstream(earlier) << "kept\n";
    {
      SizeLimit limit(CountsLog::header(StudyCsv::counts).size() / 2);
      CountsFile earlierFile(StudyCsv::convergence, stream.make());
      CountsFile freshFile(StudyCsv::counts, stream.make());
      ASSERT_TRUE(earlierFile.prepare(earlier));
      ASSERT_TRUE(freshFile.prepare(fresh));
      auto committed = commitCountsFiles({&earlierFile, &freshFile});
      ASSERT_FALSE(committed);
      EXPECT_EQ(committed.error(), "--counts: cannot write " + fresh + ": File too large");
    }
    EXPECT_EQ(contentsOf(earlier), "kept\n");
    EXPECT_FALSE(std::filesystem::exists(fresh));
    std::filesystem::remove_all(dir);
  }
}

// Prepared files are only checked: until they are committed an earlier
// file keeps its bytes, and neither a missing file nor the missing file a
// link names is made. Committed, each holds the header alone.
TEST(CountsFileOpening, PreparingChangesNothingOnDisk) {
  for (const Stream& stream : streams) {
    SCOPED_TRACE(stream.name);
    const std::string dir = ::testing::TempDir() + "counts-prepare-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(dir);
    const std::string earlier = dir + "earlier.csv";
    const std::string fresh = dir + "fresh.csv";
    const std::string link = dir + "link.csv";
    const std::string linked = dir + "linked.csv";
    std::ofstream(earlier) << "kept\n";
    std::filesystem::create_symlink("linked.csv", link);
    for (bool commit : {false, true}) {
      SCOPED_TRACE(commit ? "committed" : "refused after the checks");
      CountsFile earlierFile(StudyCsv::counts, stream.make());
      CountsFile freshFile(StudyCsv::convergence, stream.make());
      CountsFile linkFile(StudyCsv::counts, stream.make());
      ASSERT_TRUE(earlierFile.prepare(earlier));
      ASSERT_TRUE(freshFile.prepare(fresh));
      ASSERT_TRUE(linkFile.prepare(link));
      EXPECT_EQ(contentsOf(earlier), "kept\n");
      EXPECT_FALSE(std::filesystem::exists(fresh));
      EXPECT_FALSE(std::filesystem::exists(linked));
      if (!commit) continue;
      ASSERT_TRUE(commitCountsFiles({&earlierFile, &freshFile, &linkFile}));
      EXPECT_EQ(contentsOf(earlier), CountsLog::header(StudyCsv::counts));
      EXPECT_EQ(contentsOf(fresh), CountsLog::header(StudyCsv::convergence));
      EXPECT_EQ(contentsOf(linked), CountsLog::header(StudyCsv::counts));
      EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
    std::filesystem::remove_all(dir);
  }
}
}  // namespace
