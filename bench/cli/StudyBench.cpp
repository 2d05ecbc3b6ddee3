// One run, printed as a ratio: a 1000 x 1000 sweep of pump depth and screw speed written as
// CSV to /dev/null by quorvel-report (every core), against a loop that only evaluates the
// four model stages on the same cases on one core; then the same sweep with a die pressure,
// whose design columns should cost at most half as much again. Timings on a shared machine
// vary: run it a few times.
#include "cli/StudyOptions.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <time.h>

namespace {

const char *const PumpDepthSweep = "pump-depth=0.2:0.8:1000";
const char *const RpmSweep = "rpm=10:120:1000";

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ChildrenCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// A command of the benchmark, timed: wall seconds, the CPU seconds of all its threads.
struct TTimed {
  double Wall = 0, Cpu = 0;
  int Status = 0;
};

TTimed Timed(const std::string &command) {
  const double cpuBefore = ChildrenCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  TTimed t;
  t.Status = std::system(command.c_str());
  t.Wall = Seconds(std::chrono::steady_clock::now() - start);
  t.Cpu = ChildrenCpuSeconds() - cpuBefore;
  if (t.Status != 0)
    std::fprintf(stderr, "%s: status %d\n", command.c_str(), t.Status);
  return t;
}

// The model alone over the study's cases, on this thread.
struct TModelLoop {
  TTimed Time;
  double Sum = 0;
  std::uint64_t Faults = 0;
};

TModelLoop ModelLoop(const TStudy &study, const TInputData &base) {
  TModelLoop loop;
  const auto start = std::chrono::steady_clock::now();
  const double cpu0 = ThreadCpuSeconds();
  for (std::uint64_t i = 0; i < study.CaseCount(); ++i) {
    const TModelRun run = RunModel(study.CaseInputs(base, i), {});
    if (run.Fault)
      ++loop.Faults;
    else
      loop.Sum += run.Res.MaxPressure;
  }
  loop.Time.Wall = Seconds(std::chrono::steady_clock::now() - start);
  loop.Time.Cpu = ThreadCpuSeconds() - cpu0;
  return loop;
}

} // namespace

int main() {
  TStudyTexts texts;
  texts.Sweeps = {PumpDepthSweep, RpmSweep};
  const TStudyParse parse = ParseStudy(texts, '.');
  if (!parse.Study) {
    std::fprintf(stderr, "%s\n", parse.Error.c_str());
    return 1;
  }
  const TStudy &study = *parse.Study;
  const TModelLoop loop = ModelLoop(study, DefaultInputData());

  // The whole command, process start to exit; then with the design columns of a die
  // pressure; then the same grid with the pump depth varying fastest, as a study of the pump
  // depth runs: the depth window does not depend on it, so each row reuses the row before's.
  const std::string exe = QUORVEL_REPORT_EXE;
  const std::string command =
      exe + " --sweep " + PumpDepthSweep + " --sweep " + RpmSweep + " /dev/null";
  const std::string byDepth =
      exe + " --sweep " + RpmSweep + " --sweep " + PumpDepthSweep + " /dev/null";
  const TTimed sweep = Timed(command), design = Timed(command + " --die-pressure 6"),
               depthPlain = Timed(byDepth), depthDesign = Timed(byDepth + " --die-pressure 6");
  if (sweep.Status != 0 || design.Status != 0 || depthPlain.Status != 0 || depthDesign.Status != 0)
    return 1;

  std::printf("cases                         %llu (checksum %.6g, %llu faults)\n",
              static_cast<unsigned long long>(study.CaseCount()), loop.Sum,
              static_cast<unsigned long long>(loop.Faults));
  // CPU times show how much of the wall time the machine's other load took.
  std::printf("model stages only, one core   %.3f s (CPU %.3f s)\n", loop.Time.Wall, loop.Time.Cpu);
  std::printf("quorvel-report sweep to CSV   %.3f s (CPU %.3f s, all threads)\n", sweep.Wall,
              sweep.Cpu);
  std::printf("ratio sweep / model loop      %.3f (target 1.2 or less)\n",
              sweep.Wall / loop.Time.Wall);
  std::printf("sweep with --die-pressure     %.3f s (CPU %.3f s, all threads)\n", design.Wall,
              design.Cpu);
  std::printf("ratio design / plain sweep    %.3f wall, %.3f CPU (target 1.5 or less)\n",
              design.Wall / sweep.Wall, design.Cpu / sweep.Cpu);
  std::printf("depth varying fastest         CPU %.3f s plain, %.3f s with --die-pressure: "
              "ratio %.3f\n",
              depthPlain.Cpu, depthDesign.Cpu, depthDesign.Cpu / depthPlain.Cpu);
  return 0;
}
