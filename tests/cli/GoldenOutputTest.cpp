// What quorvel-report writes, byte for byte, for a table of command lines: study rows in
// CSV and JSON in every unit, rows of faulting and rejected cases, the messages of faulting
// runs, the default chart and the help text. The files under golden/ were taken from the
// command before its internals were reorganised; any change to them is a change of output.
// QUORVEL_WRITE_GOLDEN=1 rewrites them from the current build (only for an intended change).
#include "tests/cli/ReportProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace {

struct TGoldenCase {
  const char *Name;
  std::vector<std::string> Args;
};

const TGoldenCase GoldenCases[] = {
    // Study rows.
    {"csv_pump_depth", {"--sweep", "pump-depth=0.2:0.6:5", "-"}},
    {"json_pump_depth", {"--sweep", "pump-depth=0.2:0.6:5", "--format", "json", "-"}},
    {"csv_grid", {"--sweep", "rpm=30:120:4", "--sweep", "power-law-index=0.3:1:3"}},
    {"csv_psi_kgh",
     {"--sweep", "rpm=30:90:3", "--units", "psi", "--flow-units", "kg-h", "--melt-density",
      "0.75"}},
    {"json_mpa_lh",
     {"--sweep", "pump-depth=0.3:0.5:3", "--units", "mpa", "--flow-units", "l-h", "--format",
      "json"}},
    {"csv_bar", {"--sweep", "viscosity=0.5:2:4", "--units", "bar"}},
    {"csv_one_case", {"--format", "csv", "-"}},
    // Faulting cases in every stage, as rows.
    {"csv_faults_geometry_drag",
     {"--sweep", "barrel-diameter=0:9:2", "--sweep", "screw-pitch=0:9:2", "--flight-width", "0"}},
    {"csv_faults_drag", {"--sweep", "screw-pitch=0:9:2", "--sweep", "flight-width=0:0.9:2"}},
    {"csv_faults_pump", {"--sweep", "pump-depth=-0.1:0.1:3", "--sweep", "meter-depth=0.3:0:2"}},
    {"json_faults_pump",
     {"--sweep", "rpm=-60:60:3", "--sweep", "pump-ld=0:10:2", "--format", "json"}},
    {"csv_faults_optimum",
     {"--sweep", "power-law-index=-2:-1:3", "--sweep", "meter-depth=-0.3:0.3:3"}},
    {"json_faults_overflow",
     {"--sweep", "power-law-index=150:170:5", "--units", "psi", "--format", "json"}},
    {"csv_faults_overflow_step2", {"--sweep", "power-law-index=3000:5000:3"}},
    {"csv_viscosity_zero", {"--sweep", "viscosity=0:1:2", "--units", "mpa"}},
    {"csv_input_rejected", {"--sweep", "pump-depth=0.2:0.6:3", "--rpm", "sixty"}},
    {"json_input_rejected",
     {"--sweep", "pump-depth=0.2:0.6:3", "--pump-ld", "1e", "--format", "json"}},
    // The messages of faulting runs, and what reached the report.
    {"fault_barrel_diameter", {"--barrel-diameter", "0", "r.txt"}},
    {"fault_barrel_pitch", {"--barrel-diameter", "0", "--screw-pitch", "0", "r.txt"}},
    {"fault_pitch", {"--screw-pitch", "0", "r.txt"}},
    {"fault_pitch_flight", {"--screw-pitch", "0", "--flight-width", "0", "r.txt"}},
    {"fault_rpm_zero", {"--rpm", "0", "r.txt"}},
    {"fault_rpm_negative", {"--rpm", "-60", "r.txt"}},
    {"fault_pump_depth_zero", {"--pump-depth", "0", "r.txt"}},
    {"fault_pump_depth_negative", {"--pump-depth", "-0.1", "r.txt"}},
    {"fault_meter_depth_zero", {"--meter-depth", "0", "r.txt"}},
    {"fault_viscosity_zero", {"--viscosity", "0", "r.txt"}},
    {"fault_pump_ld_zero", {"--pump-ld", "0", "r.txt"}},
    {"fault_index_minus_one", {"--power-law-index", "-1", "r.txt"}},
    {"fault_meter_depth_negative", {"--meter-depth", "-0.3", "r.txt"}},
    {"fault_index_below_minus_one", {"--power-law-index", "-2", "r.txt"}},
    {"fault_index_160", {"--power-law-index", "160", "r.txt"}},
    {"fault_index_165", {"--power-law-index", "165", "r.txt"}},
    {"fault_index_4000", {"--power-law-index", "4000", "-"}},
    {"fault_rejected", {"--rpm", "6O", "r.txt"}},
    {"fault_no_folder", {"no-such-folder/r.txt"}},
    {"report_stdout", {"-"}},
    // Charts.
    {"chart_default", {"--plot", "r.svg"}},
    {"chart_psi_range", {"--plot", "r.svg", "--units", "psi", "--plot-range", "0.2:0.8"}},
    // Usage.
    {"help", {"--help"}},
    {"sweep_errors", {"--sweep", "pump-depth=1:2:1"}},
    {"units_error", {"--sweep", "rpm=1:2:2", "--flow-units", "kg-h"}},
};

void PrintTo(const TGoldenCase &c, std::ostream *os) { *os << c.Name; }

std::filesystem::path GoldenPath(const char *name) {
  return std::filesystem::path(QUORVEL_SOURCE_DIR) / "tests/cli/golden" /
         (std::string(name) + ".txt");
}

// Exit status, both streams and every file the command made, in one text.
std::string Capture(const TGoldenCase &c, const ScopedTempCwd &folder) {
  const TProcessResult r = RunReport(c.Args);
  std::string text = "exit " + std::to_string(r.status) + "\n--- stdout\n" + r.out +
                     "\n--- stderr\n" + r.err + "\n";
  for (const std::string &name : folder.entries())
    text += "--- file " + name + "\n" + ReadFileBytes(folder.path() / name) + "\n";
  return text;
}

class GoldenOutput : public ::testing::TestWithParam<TGoldenCase> {};

TEST_P(GoldenOutput, SameBytesAsBefore) {
#ifdef _WIN32
  if (std::string_view(GetParam().Name) == "fault_no_folder")
    GTEST_SKIP() << "the message ends in a POSIX system's reason";
#endif
  ScopedTempCwd folder;
  const std::string text = Capture(GetParam(), folder);
  const std::filesystem::path path = GoldenPath(GetParam().Name);
  if (const char *write = std::getenv("QUORVEL_WRITE_GOLDEN"); write && std::string(write) == "1")
    WriteFileBytes(path, text);
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  EXPECT_EQ(text, ReadFileBytes(path)) << path;
}

INSTANTIATE_TEST_SUITE_P(Table, GoldenOutput, ::testing::ValuesIn(GoldenCases),
                         [](const auto &p) { return std::string(p.param.Name); });

} // namespace
