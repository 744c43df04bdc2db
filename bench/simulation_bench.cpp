// Whole headless studies, process start to exit, beside the floor program
// (the least work that shows the same throws) for the same count, the two
// timed one after the other in every iteration: throws per second of each
// and the study's time as a multiple of the floor's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {
// Runs a program to its end with the given additions to the environment,
// its output thrown away; returns the seconds from start to exit.
double timeProgram(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& extraEnvironment) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
  for (const auto& entry : extraEnvironment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + arguments[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const auto stop = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(arguments[0] + " failed");
  return std::chrono::duration<double>(stop - start).count();
}

// range(0) throws, range(1) 1 for 87=T and 0 for 87=F.
void studyBesideFloor(benchmark::State& state) {
  const auto throws = static_cast<uint64_t>(state.range(0));
  const bool coprocessor = state.range(1) != 0;
  const std::string count = std::to_string(throws);
  double floorSeconds = 0;
  double studySeconds = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    floorSeconds += timeProgram({DICESTUDY_FLOOR, count}, {});
    const double study = timeProgram({DICESTUDY_HEADLESS, "--ticks", "7", "--keys", count + "{Enter}"},
                                     {coprocessor ? "87=T" : "87=F"});
    studySeconds += study;
    state.SetIterationTime(study);
  }
  const auto runs = static_cast<double>(state.iterations());
  const auto made = static_cast<double>(throws) * runs;
  state.counters["floor_s"] = floorSeconds / runs;
  state.counters["study_s"] = studySeconds / runs;
  state.counters["floor_throws/s"] = made / floorSeconds;
  state.counters["study_throws/s"] = made / studySeconds;
  state.counters["ratio"] = studySeconds / floorSeconds;
  state.SetLabel(coprocessor ? "87=T" : "87=F");
}
}  // namespace

BENCHMARK(studyBesideFloor)
    ->ArgsProduct({{1000, 1000000}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(studyBesideFloor)
    ->ArgsProduct({{16777215}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
