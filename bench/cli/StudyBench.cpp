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
  const TInputData base = DefaultInputData();

  // The model alone, one core.
  auto start = std::chrono::steady_clock::now();
  const double loopCpu0 = ThreadCpuSeconds();
  double sum = 0;
  std::uint64_t faults = 0;
  for (std::uint64_t i = 0; i < study.CaseCount(); ++i) {
    const TInputData in = study.CaseInputs(base, i);
    const TModelRun run = RunModel(in, {});
    if (run.Fault)
      ++faults;
    else
      sum += run.Res.MaxPressure;
  }
  const double loop = Seconds(std::chrono::steady_clock::now() - start);
  const double loopCpu = ThreadCpuSeconds() - loopCpu0;

  // The whole command, process start to exit.
  const std::string command = std::string(QUORVEL_REPORT_EXE) + " --sweep " + PumpDepthSweep +
                              " --sweep " + RpmSweep + " /dev/null";
  start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double sweep = Seconds(std::chrono::steady_clock::now() - start);
  const double sweepCpu = ChildrenCpuSeconds();
  if (status != 0) {
    std::fprintf(stderr, "%s: status %d\n", command.c_str(), status);
    return 1;
  }

  // The same sweep with the design columns of a die pressure.
  start = std::chrono::steady_clock::now();
  const int designStatus = std::system((command + " --die-pressure 6").c_str());
  const double design = Seconds(std::chrono::steady_clock::now() - start);
  const double designCpu = ChildrenCpuSeconds() - sweepCpu;
  if (designStatus != 0) {
    std::fprintf(stderr, "%s --die-pressure 6: status %d\n", command.c_str(), designStatus);
    return 1;
  }

  // The same grid with the pump depth varying fastest, as a study of the pump depth runs:
  // the depth window does not depend on it, so each row reuses the row before's.
  const std::string byDepth = std::string(QUORVEL_REPORT_EXE) + " --sweep " + RpmSweep +
                              " --sweep " + PumpDepthSweep + " /dev/null";
  double cpuBefore = ChildrenCpuSeconds();
  if (std::system(byDepth.c_str()) != 0)
    return 1;
  const double depthPlainCpu = ChildrenCpuSeconds() - cpuBefore;
  cpuBefore = ChildrenCpuSeconds();
  if (std::system((byDepth + " --die-pressure 6").c_str()) != 0)
    return 1;
  const double depthDesignCpu = ChildrenCpuSeconds() - cpuBefore;

  std::printf("cases                         %llu (checksum %.6g, %llu faults)\n",
              static_cast<unsigned long long>(study.CaseCount()), sum,
              static_cast<unsigned long long>(faults));
  // CPU times show how much of the wall time the machine's other load took.
  std::printf("model stages only, one core   %.3f s (CPU %.3f s)\n", loop, loopCpu);
  std::printf("quorvel-report sweep to CSV   %.3f s (CPU %.3f s, all threads)\n", sweep, sweepCpu);
  std::printf("ratio sweep / model loop      %.3f (target 1.2 or less)\n", sweep / loop);
  std::printf("sweep with --die-pressure     %.3f s (CPU %.3f s, all threads)\n", design,
              designCpu);
  std::printf("ratio design / plain sweep    %.3f wall, %.3f CPU (target 1.5 or less)\n",
              design / sweep, designCpu / sweepCpu);
  std::printf("depth varying fastest         CPU %.3f s plain, %.3f s with --die-pressure: "
              "ratio %.3f\n",
              depthPlainCpu, depthDesignCpu, depthDesignCpu / depthPlainCpu);
  return 0;
}
