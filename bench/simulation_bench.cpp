// Whole headless studies, process start to exit, beside the limit program
// (the least work that reaches the same end state) for the same count, in
// the same run: the study's time as a multiple of the limit's best scalar
// way and of the best way this machine runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {
// Runs a program to its end with the given additions to the environment;
// returns the seconds from start to exit, and its output if asked for.
double timeProgram(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& extraEnvironment, std::string* output = nullptr) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
  for (const auto& entry : extraEnvironment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  int pipeEnds[2] = {-1, -1};
  if (output != nullptr && pipe(pipeEnds) != 0) throw std::runtime_error("cannot make a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + arguments[0]);
  if (output != nullptr) {
    close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
      output->append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const auto stop = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(arguments[0] + " failed");
  return std::chrono::duration<double>(stop - start).count();
}

// The limit's fastest ways for one count, in nanoseconds a throw (the least
// of its repetitions): the best scalar one and the best of all single-core
// ways. The ways that draw the counter at every throw do more than the end
// state needs and are left out.
struct LimitWays {
  double bestScalar = std::numeric_limits<double>::infinity();
  double best = std::numeric_limits<double>::infinity();
  std::string bestScalarName;
  std::string bestName;
};

LimitWays runLimit(uint64_t throws) {
  std::string output;
  const std::string reps = throws >= 1000000000 ? "2" : "5";
  timeProgram({DICESTUDY_LIMIT, std::to_string(throws), "--ticks", "7", "--reps", reps}, {}, &output);
  LimitWays ways;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(" min ");
    if (at == std::string::npos) continue;
    if (line.find("counts ok") == std::string::npos) throw std::runtime_error("limit: " + line);
    std::string name = line.substr(0, at);
    name.erase(name.find_last_not_of(' ') + 1);
    if (name.starts_with("+counter") || name.starts_with("counter") || name.starts_with("threads")) continue;
    const double nanoseconds = std::stod(line.substr(at + 5));
    if (name.starts_with("scalar") && nanoseconds < ways.bestScalar) {
      ways.bestScalar = nanoseconds;
      ways.bestScalarName = name;
    }
    if (nanoseconds < ways.best) {
      ways.best = nanoseconds;
      ways.bestName = name;
    }
  }
  if (ways.bestName.empty()) throw std::runtime_error("limit printed no way");
  return ways;
}

// Once a count for both arithmetics, so the two share the same yardstick.
const LimitWays& limitFor(uint64_t throws) {
  static std::map<uint64_t, LimitWays> measured;
  auto found = measured.find(throws);
  if (found == measured.end()) found = measured.emplace(throws, runLimit(throws)).first;
  return found->second;
}

// range(0) throws, range(1) 1 for 87=T and 0 for 87=F.
void studyBesideLimit(benchmark::State& state) {
  const auto throws = static_cast<uint64_t>(state.range(0));
  const bool coprocessor = state.range(1) != 0;
  const LimitWays& limit = limitFor(throws);
  const std::string count = std::to_string(throws);
  double total = 0;
  double fastest = std::numeric_limits<double>::infinity();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    const double study = timeProgram({DICESTUDY_HEADLESS, "--ticks", "7", "--keys", count + "{Enter}"},
                                     {coprocessor ? "87=T" : "87=F"});
    total += study;
    fastest = std::min(fastest, study);
    state.SetIterationTime(study);
  }
  const auto made = static_cast<double>(throws);
  const double scalarSeconds = limit.bestScalar * made * 1e-9;
  const double bestSeconds = limit.best * made * 1e-9;
  state.counters["study_s"] = total / static_cast<double>(state.iterations());
  state.counters["study_min_s"] = fastest;
  state.counters["study_ns/throw"] = fastest / made * 1e9;
  state.counters["scalar_s"] = scalarSeconds;
  state.counters["best_s"] = bestSeconds;
  // The fastest study against the limit's fastest repetitions.
  state.counters["ratio_scalar"] = fastest / scalarSeconds;
  state.counters["ratio_best"] = fastest / bestSeconds;
  state.SetLabel(std::string(coprocessor ? "87=T" : "87=F") + "; scalar: " + limit.bestScalarName +
                 "; best: " + limit.bestName);
}

// Studies of any count as typed, beside the study of a million throws in the
// same run: the generator's cycle counts a stretch of any length in the same
// short time, so the large ones cost about what the small one does. The
// limit throws one by one; its time for the count is its best way's time a
// throw at a million, times the count (far too long to run past 10^9).
const std::vector<std::string> anyCounts = {"1000000", "1E12", "1E30", "3.4028235E38"};
double fastestStudyOf(const std::string& count, int runs) {
  double fastest = std::numeric_limits<double>::infinity();
  for (int i = 0; i < runs; ++i)
    fastest =
        std::min(fastest, timeProgram({DICESTUDY_HEADLESS, "--ticks", "7", "--keys", count + "{Enter}"}, {}));
  return fastest;
}

void studyOfAnyCount(benchmark::State& state) {
  const std::string& count = anyCounts[static_cast<size_t>(state.range(0))];
  static const double million = fastestStudyOf(anyCounts[0], 9);
  double fastest = std::numeric_limits<double>::infinity();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    const double study = timeProgram({DICESTUDY_HEADLESS, "--ticks", "7", "--keys", count + "{Enter}"}, {});
    fastest = std::min(fastest, study);
    state.SetIterationTime(study);
  }
  const double throws = std::stod(count);
  state.counters["study_min_s"] = fastest;
  state.counters["million_min_s"] = million;
  state.counters["ratio_to_million"] = fastest / million;
  state.counters["limit_s"] = limitFor(1000000).best * throws * 1e-9;
  state.SetLabel(count + " throws");
}
}  // namespace

BENCHMARK(studyBesideLimit)
    ->ArgsProduct({{1000000, 100000000}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK(studyBesideLimit)
    ->ArgsProduct({{1000000000}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK(studyOfAnyCount)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

BENCHMARK_MAIN();
