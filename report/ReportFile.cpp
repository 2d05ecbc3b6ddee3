// The report text file and the four writing stages that fill it, one section each.
#include "report/ReportFile.h"

#include "core/Faults.h"
#include "report/FormatFixed.h"
#include "report/NameLimit.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace {

constexpr const char *WriteAction = "writing the report file";
constexpr const char *CloseAction = "closing the report file";
constexpr const char *EmptyAction = "emptying the report file";
constexpr const char *WaitAction = "waiting to write the report file";
constexpr const char *AppendAction = "appending to the report file";
constexpr const char *LockAction = "locking the report file";
constexpr const char *WrittenByAnotherReason =
    "another program wrote to the report while this section was being written";

// Opens the bound name: its descriptor and `error` 0, or -1 and the reason in `error` (0 for
// a name that names no file).
int OpenReport(const std::string &name, bool create, int &error) {
  error = 0;
  // An empty name names no file; a name with a NUL byte would name a different one.
  if (name.empty() || name.find('\0') != std::string::npos)
    return -1;
  // Refused whole: cut to the limit, the name could be another file's.
  if (NameTooLong(name)) {
    error = ENAMETOOLONG;
    return -1;
  }
  const int fd = OpenForWriting(name, create);
  if (fd < 0)
    error = errno;
  return fd;
}

} // namespace

TReportFile::~TReportFile() {
  if (Fd >= 0 && OwnsFd)
    (void)CloseDescriptor(Fd);
}

void TReportFile::Bind(std::string name) {
  if (Fd >= 0 && OwnsFd)
    (void)CloseDescriptor(Fd); // discarded: whatever is still buffered is dropped
  Fd = -1;
  OwnsFd = true;
  Used = 0;
  ExpectedSize.reset();
  Name = std::move(name);
}

// The create happens only when the open succeeds, so a refused create (a folder of
// that name, a missing folder, no right to replace the file) leaves an existing
// file untouched.
bool TReportFile::Rewrite() {
  Bind(std::move(Name));
  Fd = OpenReport(Name, true, LastOpenError);
  return Fd >= 0;
}

void TReportFile::Empty() {
  TFileStatus status;
  int error = StatusOf(Fd, status);
  if (error == 0 && status.Regular)
    error = TruncateToZero(Fd);
  if (error != 0) {
    Bind(std::move(Name));
    throw EFileFault(error, EmptyAction);
  }
  if (status.Regular)
    ExpectedSize = 0;
}

TFileIdentity TReportFile::Identity(const char *action) const {
  TFileStatus status;
  if (const int error = StatusOf(Fd, status))
    throw EFileFault(error, action);
  return status.Identity;
}

void TReportFile::Attach(int fd) {
  Bind(std::move(Name));
  Fd = fd;
  OwnsFd = false;
  LastOpenError = 0;
}

bool TReportFile::Append() {
  Bind(std::move(Name));
  Fd = OpenReport(Name, false, LastOpenError);
  return Fd >= 0;
}

void TReportFile::Write(std::string_view text) {
  if (Fd < 0)
    throw EFileFault(EBADF, WriteAction);
  while (!text.empty()) {
    const std::size_t n = std::min(text.size(), BufferSize - Used);
    std::memcpy(Buffer + Used, text.data(), n);
    Used += n;
    text.remove_prefix(n);
    if (Used == BufferSize)
      Flush();
  }
}

void TReportFile::WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

// Hands the buffered bytes to the file, retrying interrupted and partial writes. A pipe
// whose reader does not read is waited for a few seconds, so that a stuck reader cannot
// freeze the window. On failure the file is released and the fault raised; what reached the
// file stays.
void TReportFile::Flush() {
  std::size_t done = 0;
  std::chrono::steady_clock::time_point deadline{};
  while (done < Used) {
    const long long n = WriteSome(Fd, Buffer + done, Used - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (deadline == std::chrono::steady_clock::time_point{})
        deadline = std::chrono::steady_clock::now() + WriteWait;
      if (WaitWritable(Fd, deadline))
        continue;
      Bind(std::move(Name));
      throw EFileFault(ETIMEDOUT, WaitAction);
    }
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO; // a write of nothing would loop for ever
      Bind(std::move(Name));
      throw EFileFault(error, WriteAction);
    }
    done += static_cast<std::size_t>(n);
    if (ExpectedSize)
      *ExpectedSize += n;
    deadline = {}; // the reader is reading: a new wait for the next refusal
  }
  Used = 0;
  if (AfterFlush)
    AfterFlush();
}

void TReportFile::Close() {
  if (Fd < 0)
    throw EFileFault(EBADF, CloseAction);
  Flush();
  if (!OwnsFd) {
    Fd = -1;
    OwnsFd = true;
    return;
  }
  TFileStatus status;
  if (const int error = StatusOf(Fd, status)) {
    Bind(std::move(Name));
    throw EFileFault(error, CloseAction);
  }
  // Bytes of another writer inside the section: the file is longer than what this object
  // has written since the create (or since the length the last stage closed with).
  if (ExpectedSize && status.Regular && status.Identity.Size != *ExpectedSize) {
    Bind(std::move(Name));
    throw EFileFault(0, CloseAction, WrittenByAnotherReason);
  }
  LastClosed = status.Identity;
  const int fd = Fd;
  Fd = -1;
  if (const int error = CloseDescriptor(fd))
    throw EFileFault(error, CloseAction);
}

TReportLock::~TReportLock() {
  if (Fd >= 0)
    (void)CloseDescriptor(Fd); // releases the lock
}

TLockOutcome TReportLock::Acquire(int fd) {
  const TLockOutcome outcome = LockCall(fd);
  if (outcome.State != TLockState::lsTaken)
    return outcome;
  if (Fd >= 0)
    (void)CloseDescriptor(Fd);
  // Without its own descriptor the lock would end with the first section's close.
  Fd = DuplicateDescriptor(fd);
  if (Fd < 0)
    return {TLockState::lsFailed, errno};
  return outcome;
}

// ---------------------------------------------------------------------------------
// The 31 lines of the report, in file order. A value line takes its number from one
// field of TInputData or of TCalcResults; its label is exactly 51 characters, so the
// number text starts at the 52nd.

namespace {

struct TReportLine {
  const char *Text;                  // header text or value label; "" for an empty line
  double TInputData::*InputField;    // value from the inputs, or
  double TCalcResults::*ResultField; // value from the results
  int P;                             // precision and decimals for FormatFixed
  int D;
};

constexpr std::size_t LabelLength = 51;

constexpr TReportLine Empty{"", nullptr, nullptr, 0, 0};
constexpr TReportLine Header(const char *text) { return {text, nullptr, nullptr, 0, 0}; }
constexpr TReportLine In(const char *label, double TInputData::*field, int p, int d) {
  return {label, field, nullptr, p, d};
}
constexpr TReportLine Res(const char *label, double TCalcResults::*field, int p, int d) {
  return {label, nullptr, field, p, d};
}

constexpr std::array<TReportLine, 31> ReportLines{{
    // Input section, lines 1 to 9
    Empty,
    Header("    [ Input data ] "),
    In("    Barrel Diameter (cm)                        =  ", &TInputData::BarrelDiameter, 5, 2),
    In("    Channel Depth of Meter. Zone (cm)           =  ", &TInputData::MeterDepth, 5, 2),
    In("    Screw Pitch (cm)                            =  ", &TInputData::ScrewPitch, 5, 2),
    In("    Flight Width para. to Screw Axis (cm)       =  ", &TInputData::FlightWidth, 5, 2),
    In("    R.P.M. (rpm)                                =  ", &TInputData::Rpm, 5, 1),
    In("    Standard Viscosity at SR=1.0 (gf.s/cm2)     =  ", &TInputData::Viscosity, 9, 3),
    In("    Power Law Parameter <n>  (-)                =  ", &TInputData::PowerLawIndex, 5, 3),
    // Metering zone section, lines 10 to 13
    Empty,
    Empty,
    Header("    [ Metering Zone ] "),
    Res("    Output  [ = Drag Flow] (cm3/sec)            =  ", &TCalcResults::DragFlow, 10, 3),
    // Pump zone section, lines 14 to 22
    Empty,
    Empty,
    Header("    [ Pump Zone Calculation for Input Condition ] "),
    In("    Number of Flight (-)                        =  ", &TInputData::PumpLD, 4, 1),
    In("    Channel Depth of Pump Zone (cm)             =  ", &TInputData::PumpDepth, 5, 2),
    Empty,
    Res("    Maximum Pressure (kgf/cm2)                  =  ", &TCalcResults::MaxPressure, 7, 3),
    Res("    Newtonian Peak Pressure (kgf/cm2)           =  ", &TCalcResults::NewtonianPeakPressure,
        7, 3),
    Res("    Dimensionless Maximum Pressure (-)          =  ", &TCalcResults::DimensionlessPressure,
        7, 3),
    // Optimised pump zone section, lines 23 to 31
    Empty,
    Empty,
    Header("    [ Optimized Pump Zone ] "),
    In("    Number of Flight (-)                        =  ", &TInputData::PumpLD, 4, 1),
    Res("    Optimum Channel Depth of Pump Zone (cm)     =  ", &TCalcResults::OptimumPumpDepth, 5,
        2),
    Empty,
    Res("    Peak Maximum Pressure (kgf/cm2)             =  ", &TCalcResults::PeakMaxPressure, 7,
        3),
    Res("    Newtonian Peak Pressure (kgf/cm2)           =  ", &TCalcResults::NewtonianPeakPressure,
        7, 3),
    Res("    Dimensionless Maximum Pressure (-)          =  ",
        &TCalcResults::OptDimensionlessPressure, 7, 3),
}};

constexpr bool LabelsWellFormed() {
  for (const TReportLine &line : ReportLines) {
    if (line.InputField == nullptr && line.ResultField == nullptr)
      continue;
    std::string_view label = line.Text;
    if (label.size() != LabelLength || label[48] != '=' || label.substr(49) != "  ")
      return false;
  }
  return true;
}
static_assert(LabelsWellFormed(), "every value label is 51 characters with '=' as the 49th");

// First line (0-based) and count of each section.
struct TSection {
  std::size_t First;
  std::size_t Count;
};
constexpr TSection InputSection{0, 9};
constexpr TSection MeteringSection{9, 4};
constexpr TSection PumpZoneSection{13, 9};
constexpr TSection OptimumSection{22, 9};
static_assert(OptimumSection.First + OptimumSection.Count == ReportLines.size());

enum class TOpenMode { omCreate, omAppend };

// One writing stage: bind, open, write the section's lines, close. A refused open gives
// FileOk false with nothing written; a failed write or close leaves as EFileFault.
TWriteResult WriteSection(TReportTarget &report, TSection section, TOpenMode mode,
                          const TInputData *in, const TCalcResults *res) {
  TReportFile &file = report.File;
  const std::optional<TFileIdentity> closedBefore = file.ClosedIdentity();
  if (report.Descriptor >= 0) {
    // Standard output: nothing to open, lock, empty or check.
    file.Attach(report.Descriptor);
  } else {
    file.Bind(report.SaveFileName);
    if (!(mode == TOpenMode::omCreate ? file.Rewrite() : file.Append()))
      return {false, file.OpenError()};
    if (mode == TOpenMode::omCreate) {
      // Another run that writes this report holds the lock: its file stays as it is. On a
      // file system without locks the report is written unlocked, as every file there is.
      const TLockOutcome lock = report.Lock.Acquire(file.Descriptor());
      if (lock.State == TLockState::lsFailed) {
        file.Bind(report.SaveFileName);
        if (lock.HeldByAnother())
          return {false, EWOULDBLOCK};
        throw EFileFault(lock.Error, LockAction);
      }
      file.Empty();
    } else if (closedBefore && file.Identity(AppendAction) != *closedBefore) {
      // Renamed away with another file (or a link to one) put in its place, or written to
      // by someone else: what follows would land in a file that is not this run's report.
      file.Bind(report.SaveFileName);
      throw EFileFault(0, AppendAction,
                       "the report was replaced or changed by another program since the last "
                       "section was written");
    }
    if (closedBefore)
      file.ExpectSize(closedBefore->Size);
  }
  for (std::size_t i = section.First; i < section.First + section.Count; ++i) {
    const TReportLine &line = ReportLines[i];
    if (line.InputField != nullptr || line.ResultField != nullptr) {
      const double value =
          line.InputField != nullptr ? in->*line.InputField : res->*line.ResultField;
      file.WriteLn(std::string(line.Text) + FormatFixed(value, line.P, line.D, report.Separator));
    } else {
      file.WriteLn(line.Text);
    }
  }
  file.Close();
  return {true, 0};
}

} // namespace

TWriteResult WriteInputSection(TReportTarget &report, const TInputData &in) {
  return WriteSection(report, InputSection, TOpenMode::omCreate, &in, nullptr);
}

TWriteResult WriteMeteringSection(TReportTarget &report, const TCalcResults &res) {
  return WriteSection(report, MeteringSection, TOpenMode::omAppend, nullptr, &res);
}

TWriteResult WritePumpZoneSection(TReportTarget &report, const TInputData &in,
                                  const TCalcResults &res) {
  return WriteSection(report, PumpZoneSection, TOpenMode::omAppend, &in, &res);
}

TWriteResult WriteOptimumSection(TReportTarget &report, const TInputData &in,
                                 const TCalcResults &res) {
  return WriteSection(report, OptimumSection, TOpenMode::omAppend, &in, &res);
}
