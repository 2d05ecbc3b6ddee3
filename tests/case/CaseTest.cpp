// Case files: a full case read key by key, malformed files each refused with the place and
// the key, and written cases that read back equal, bit for bit.
#include "case/Case.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <random>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

const char FullCase[] = R"(# a comment
[inputs]
barrel-diameter = 6
meter-depth = 0.25
screw-pitch = 6.0
flight-width = 0.6
rpm = 80
power-law-index = 0.4
pump-ld = 8
pump-depth = 6e-1

[melt]
consistency = 10000
melt-temperature = 230
reference-temperature = 200
activation-energy = 40
melt-density = 0.75

[[die]]
shape = "circle"
diameter = 0.4
land = 2
count = 8

[[die]]
shape = "annulus"
outer = 2
inner = 1.8
land = 3

[question]
die-extra-pressure = 1.5
measured-output = 25

[units]
units = "bar"
flow-units = "kg-h"
)";

TEST(CaseRead, EveryTableAndKey) {
  const TCaseRead read = ReadCaseText(FullCase, "full.toml");
  ASSERT_TRUE(read.Case) << read.Error;
  const TCase &c = *read.Case;
  const double inputs[] = {6, 0.25, 6, 0.6, 80, NAN, 0.4, 8, 0.6};
  for (std::size_t i = 0; i < InputCount; ++i) {
    if (std::isnan(inputs[i]))
      EXPECT_FALSE(c.Inputs[i]) << InputFields[i].Option;
    else
      EXPECT_EQ(c.Inputs[i], inputs[i]) << InputFields[i].Option;
  }
  EXPECT_EQ(c.Consistency, 10000);
  EXPECT_EQ(c.MeltTemperature, 230);
  EXPECT_EQ(c.ReferenceTemperature, 200);
  EXPECT_EQ(c.ActivationEnergy, 40);
  EXPECT_FALSE(c.TemperatureCoefficient);
  EXPECT_EQ(c.MeltDensity, 0.75);
  ASSERT_EQ(c.Die.size(), 2u);
  EXPECT_EQ(c.Die[0].Shape, TDieShape::dsCircle);
  EXPECT_EQ(c.Die[0].Diameter, 0.4);
  EXPECT_EQ(c.Die[0].Land, 2);
  EXPECT_EQ(c.Die[0].Count, 8);
  EXPECT_EQ(c.Die[1].Shape, TDieShape::dsAnnulus);
  EXPECT_EQ(c.Die[1].Outer, 2);
  EXPECT_EQ(c.Die[1].Inner, 1.8);
  EXPECT_FALSE(c.DiePressure);
  EXPECT_EQ(c.DieExtraPressure, 1.5);
  EXPECT_EQ(c.MeasuredOutput, 25);
  EXPECT_EQ(c.Units, "bar");
  EXPECT_EQ(c.FlowUnits, "kg-h");
  // A die element without a count has one bore; an empty file is a case of nothing.
  const TCaseRead one = ReadCaseText("[[die]]\nshape = \"circle\"\ndiameter = 1\nland = 1\n", "x");
  ASSERT_TRUE(one.Case) << one.Error;
  EXPECT_EQ(one.Case->Die.at(0).Count, 1);
  EXPECT_TRUE(ReadCaseText("", "empty.toml").Case);
}

struct TBadCase {
  const char *Name;
  std::string Text;
  std::string Error; // the whole message, or its start when it ends in "..."
};

std::string Full(std::string_view from, std::string_view to) {
  std::string text = FullCase;
  text.replace(text.find(from), from.size(), to);
  return text;
}

const std::vector<TBadCase> &BadCases() {
  static const std::vector<TBadCase> cases = {
      {"Truncated", std::string(FullCase).substr(0, std::string(FullCase).find("[[die]]") + 4),
       "bad.toml:19:5: ..."},
      {"TruncatedString", "[units]\nunits = \"mp", "bad.toml:2:12: ..."},
      {"UnknownTable", "[input]\nrpm = 60\n",
       "bad.toml:1:2: unknown key 'input' (inputs, melt, die, question or units)"},
      {"UnknownInput", Full("rpm = 80", "rmp = 80"), "bad.toml:7:1: unknown key 'rmp' in [inputs]"},
      {"UnknownMeltKey", Full("melt-density", "density"),
       "bad.toml:17:1: unknown key 'density' in [melt]"},
      {"KeyOfAnotherShape", Full("diameter = 0.4", "width = 0.4"),
       "bad.toml:21:1: unknown key 'width' in a [[die]] of shape circle"},
      {"UnknownUnitsKey", Full("flow-units", "flow"),
       "bad.toml:37:1: unknown key 'flow' in [units]"},
      {"StringForNumber", Full("rpm = 80", "rpm = \"80\""),
       "bad.toml:7:7: rpm: a string is not a number"},
      {"BooleanForNumber", Full("land = 3", "land = true"),
       "bad.toml:29:8: land: a boolean is not a number"},
      {"ArrayForNumber", Full("consistency = 10000", "consistency = [1, 2]"),
       "bad.toml:13:15: consistency: an array is not a number"},
      {"DateForNumber", Full("pump-ld = 8", "pump-ld = 2024-01-01"),
       "bad.toml:9:11: pump-ld: a date or time is not a number"},
      {"TableForTable", "inputs = 3\n", "bad.toml:1:10: inputs: write it as the table [inputs]"},
      {"DieNotATableArray", "die = 3\n",
       "bad.toml:1:7: die: write each element as a [[die]] table"},
      {"DieWithoutShape", "[[die]]\nland = 1\n",
       "bad.toml:1:1: [[die]] needs shape = \"circle\", \"slit\" or \"annulus\""},
      {"UnknownShape", "[[die]]\nshape = \"cone\"\n",
       "bad.toml:2:9: shape: not \"circle\", \"slit\" or \"annulus\""},
      {"MissingDieKey", "[[die]]\nshape = \"slit\"\nwidth = 3\nland = 1\n",
       "bad.toml:1:1: [[die]] slit needs gap"},
      {"ThickAnnulus", Full("inner = 1.8", "inner = 0.5"),
       "bad.toml:25:1: [[die]] annulus: the gap is wider than the mean radius ..."},
      {"BoresNotWhole", Full("count = 8", "count = 8.5"),
       "bad.toml:23:9: count: 8.5 is not a whole number from 1 to 1000000"},
      {"NegativePressure", Full("die-extra-pressure = 1.5", "die-extra-pressure = -1.5"),
       "bad.toml:32:22: die-extra-pressure: -1.5 is not a positive number"},
      {"BelowAbsoluteZero", Full("melt-temperature = 230", "melt-temperature = -300"),
       "bad.toml:14:20: melt-temperature: -300 is not a temperature above -273.15 degC"},
      {"UnknownUnit", Full("units = \"bar\"", "units = \"atm\""),
       "bad.toml:36:9: units: not one of \"kgf-cm2\", \"mpa\", \"bar\", \"psi\", \"pa\""},
      {"DuplicateKey", "[inputs]\nrpm = 60\nrpm = 70\n", "bad.toml:3:7: ..."},
      {"DuplicateTable", "[inputs]\nrpm = 60\n[inputs]\npump-ld = 3\n", "bad.toml:3:1: ..."},
      {"HugeFloat", "[inputs]\nrpm = 1e999\n", "bad.toml:2:12: ..."},
      {"HugeInteger", "[inputs]\nrpm = 123456789012345678901234567890\n", "bad.toml:2:37: ..."},
      {"Infinity", "[inputs]\nrpm = inf\n", "bad.toml:2:7: rpm: inf is not a finite number"},
      {"NotANumber", "[inputs]\nrpm = nan\n", "bad.toml:2:7: rpm: nan is not a finite number"},
      {"NulByte", std::string("[inputs]\nrpm = 6\0\n", 17), "bad.toml:2:8: ..."},
      {"NulInComment", std::string("# a\0b\n", 6), "bad.toml:1:4: ..."},
      {"NotUtf8", "[inputs]\nrpm = 6 # \xff\n", "bad.toml:2:..."},
      // Letters beyond ASCII outside a string: the parser asks whether each is whitespace.
      {"CyrillicInATableName", "[[die\xd1\x90]]\n", "bad.toml:1:..."},
      {"AccentedLetterAsAValue", "[inputs]\nrpm = \xc3\xa9\n", "bad.toml:2:..."},
      {"AccentedLetterInAKey", "[inputs]\nr\xc3\xa9m = 60\n", "bad.toml:2:..."},
      {"TenMegabytes", "# " + std::string(10 << 20, 'x') + "\n",
       "bad.toml: larger than 1 MiB, not a case file"},
      {"SeventeenDieElements",
       [] {
         std::string text;
         for (int i = 0; i < 17; ++i)
           text += "[[die]]\nshape = \"circle\"\ndiameter = 1\nland = 1\n";
         return text;
       }(),
       "bad.toml:65:1: die: at most 16 elements in series"},
  };
  return cases;
}

void PrintTo(const TBadCase &c, std::ostream *os) { *os << c.Name; }

class CaseMalformed : public ::testing::TestWithParam<TBadCase> {};

TEST_P(CaseMalformed, RefusedWithItsPlaceAndKey) {
  const TBadCase &c = GetParam();
  const TCaseRead read = ReadCaseText(c.Text, "bad.toml");
  EXPECT_FALSE(read.Case);
  if (c.Error.ends_with("...")) {
    EXPECT_TRUE(read.Error.starts_with(c.Error.substr(0, c.Error.size() - 3))) << read.Error;
    EXPECT_GT(read.Error.size(), c.Error.size()) << read.Error;
  } else {
    EXPECT_EQ(read.Error, c.Error);
  }
  EXPECT_EQ(read.Error.find('\n'), std::string::npos) << read.Error;
}

INSTANTIATE_TEST_SUITE_P(Table, CaseMalformed, ::testing::ValuesIn(BadCases()),
                         [](const auto &bad) { return std::string(bad.param.Name); });

std::string Repeated(std::string_view part, std::size_t times) {
  std::string text;
  text.reserve(part.size() * times);
  for (std::size_t i = 0; i < times; ++i)
    text += part;
  return text;
}

// Keys, headers, arrays and inline tables deeper than the limit are refused where they go too
// deep, before the parser sees them, at any depth that fits in a case file (a million open
// arrays is one byte each); the parser recursed once per dotted part and ran out of stack.
TEST(CaseNesting, DeeperThanTheLimitRefusedWhereItGoesTooDeep) {
  const std::string words =
      ": keys and tables nest deeper than " + std::to_string(MaxCaseNesting) + " levels";
  struct TDeep {
    const char *Name;
    std::string Text;
    std::size_t Line, Column;
  } cases[] = {
      // The 64th dot of "[a.a.a..." is the 65th level, at column 1 + 2 * 64.
      {"Header", "[" + Repeated("a.", 500000) + "a]\n", 1, 129},
      {"ArrayHeader", "# deep\n[[" + Repeated("a.", 100) + "a]]\n", 2, 130},
      {"DottedKey", "[inputs]\n" + Repeated("a.", 400000) + "a = 1\n", 2, 128},
      {"QuotedParts", Repeated("\"a\".", 70) + "a = 1\n", 1, 256},
      {"Arrays", "x = " + Repeated("[", 1000000) + "\n", 1, 69},
      {"InlineTables", "x = " + Repeated("{a = ", 100) + "1\n", 1, 4 + 5 * 64 + 1},
      {"KeyInInlineTables", "x = " + Repeated("{a = ", 31) + "{" + Repeated("b.", 40) + "b = 1\n",
       1, 4 + 5 * 31 + 1 + 2 * 32},
  };
  for (const TDeep &c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_LE(c.Text.size(), MaxCaseFileSize);
    const TCaseRead read = ReadCaseText(c.Text, "deep.toml");
    EXPECT_FALSE(read.Case);
    EXPECT_EQ(read.Error,
              "deep.toml:" + std::to_string(c.Line) + ":" + std::to_string(c.Column) + words);
  }
}

// At the limit, and where brackets and dots stand in strings and comments, the scan lets the
// text through to the parser and the reader's own rules.
TEST(CaseNesting, AtTheLimitAndInStringsLeftToTheParser) {
  const std::string texts[] = {
      Repeated("a.", MaxCaseNesting - 1) + "a = 1\n",
      "x = " + Repeated("[", MaxCaseNesting) + Repeated("]", MaxCaseNesting) + "\n",
      "x = \"" + Repeated("[{.", 1000) + "\"\n",
      "x = '''\n" + Repeated("[[.", 1000) + "\n'''\n",
      "x = \"\"\"\n" + Repeated("{\\\"\"", 1000) + "\n\"\"\"\n",
      "x = \"\\\"" + Repeated("[", 100) + "\"\n",
      "# " + Repeated("[a.", 1000) + "\nx = 1\n",
      "x = {}\ny = { a = [1, 2], b = {} }\n",
  };
  for (const std::string &text : texts) {
    const TCaseRead read = ReadCaseText(text, "c.toml");
    EXPECT_FALSE(read.Case);
    EXPECT_EQ(read.Error.find("nest deeper"), std::string::npos) << read.Error;
    EXPECT_NE(read.Error.find("unknown key"), std::string::npos) << read.Error;
  }
  EXPECT_TRUE(ReadCaseText(FullCase, "full.toml").Case);
}

// Cases of random doubles, the same on every run.
class TRandomCases {
public:
  TCase Next(int round) {
    TCase c;
    for (auto &input : c.Inputs)
      if (Random() % 4 != 0)
        input = round % 2 ? AnyDouble() : static_cast<double>(Random() % 1000) / 10;
    if (Random() % 2) {
      c.Consistency = Positive();
      c.MeltTemperature = static_cast<double>(Random() % 400) - 50.5;
      c.ReferenceTemperature = 200;
      c.ActivationEnergy = Positive();
    }
    c.MeltDensity = Random() % 2 ? std::optional<double>(Positive()) : std::nullopt;
    for (int e = 0, n = static_cast<int>(Random() % 4); e < n; ++e)
      c.Die.push_back(Element());
    if (Random() % 2)
      c.DiePressure = Positive();
    else if (Random() % 2)
      c.DieExtraPressure = Positive();
    if (Random() % 2)
      c.MeasuredOutput = Positive();
    if (Random() % 2)
      c.Units = std::string(PressureUnits[Random() % PressureUnits.size()].Option);
    if (Random() % 2)
      c.FlowUnits = std::string(FlowUnits[Random() % FlowUnits.size()].Option);
    return c;
  }

private:
  double AnyDouble() {
    for (;;) {
      const double v = std::bit_cast<double>(Random());
      if (std::isfinite(v))
        return v;
    }
  }
  double Positive() {
    return std::ldexp(1.0 + static_cast<double>(Random() % 1000) / 7,
                      static_cast<int>(Random() % 200) - 100);
  }
  TDieElement Element() {
    TDieElement element;
    element.Shape = static_cast<TDieShape>(Random() % 3);
    element.Land = Positive();
    element.Diameter = Positive();
    element.Count = static_cast<double>(1 + Random() % 100);
    element.Width = 1e6;
    element.Gap = std::fmin(Positive(), 1e5);
    element.Outer = 2;
    element.Inner = 1.5 + static_cast<double>(Random() % 100) / 1000;
    return element;
  }
  std::mt19937_64 Random{20260101};
};

// What CaseText writes reads back as the same case, whatever its doubles; and writing that
// again gives the same bytes.
TEST(CaseWrite, ReadsBackEqualBitForBit) {
  TRandomCases cases;
  for (int round = 0; round < 200; ++round) {
    const TCase c = cases.Next(round);
    // Only what a case keeps: a die's keys of other shapes are not written.
    const TCaseRead first = ReadCaseText(CaseText(c), "w.toml");
    ASSERT_TRUE(first.Case) << first.Error << "\n" << CaseText(c);
    const std::string text = CaseText(*first.Case);
    const TCaseRead again = ReadCaseText(text, "w.toml");
    ASSERT_TRUE(again.Case) << again.Error;
    EXPECT_TRUE(*again.Case == *first.Case) << text;
    EXPECT_EQ(CaseText(*again.Case), text);
    for (std::size_t i = 0; i < InputCount; ++i)
      if (c.Inputs[i]) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*first.Case->Inputs[i]),
                  std::bit_cast<std::uint64_t>(*c.Inputs[i]))
            << *c.Inputs[i];
      }
  }
}

TEST(CaseWrite, NegativeZeroAndWholeNumbersStayFloats) {
  TCase c;
  c.Inputs[0] = -0.0;
  c.Inputs[1] = 123456789012345678.0;
  const std::string text = CaseText(c);
  EXPECT_NE(text.find("barrel-diameter = -0.0\n"), std::string::npos) << text;
  const TCaseRead read = ReadCaseText(text, "z.toml");
  ASSERT_TRUE(read.Case) << read.Error;
  EXPECT_TRUE(std::signbit(*read.Case->Inputs[0]));
  EXPECT_EQ(read.Case->Inputs[1], 123456789012345678.0);
}

class CaseFile : public TempFolderTest {};

TEST_F(CaseFile, ReadFromDiskOrTheSystemsReason) {
  WriteFileBytes(PathOf("ok.toml"), FullCase);
  EXPECT_TRUE(ReadCaseFile(PathOf("ok.toml")).Case);
  const TCaseRead missing = ReadCaseFile(PathOf("missing.toml"));
  EXPECT_FALSE(missing.Case);
  EXPECT_EQ(missing.Error,
            "cannot read '" + PathOf("missing.toml") + "': " + std::strerror(ENOENT));
  WriteFileBytes(PathOf("big.toml"), "#" + std::string(MaxCaseFileSize, 'x'));
  EXPECT_NE(ReadCaseFile(PathOf("big.toml")).Error.find("larger than 1 MiB"), std::string::npos);
}

// A regular file reads as any file does, wherever it is asked for as a regular file only.
TEST_F(CaseFile, RegularFileOnlyReadsARegularFile) {
  WriteFileBytes(PathOf("ok.toml"), FullCase);
  const TCaseRead any = ReadCaseFile(PathOf("ok.toml"));
  const TCaseRead regular = ReadCaseFile(PathOf("ok.toml"), TCaseFileKind::ckRegularFile);
  ASSERT_TRUE(regular.Case) << regular.Error;
  ASSERT_TRUE(any.Case);
  EXPECT_TRUE(*regular.Case == *any.Case);
  const TCaseRead missing = ReadCaseFile(PathOf("missing.toml"), TCaseFileKind::ckRegularFile);
  EXPECT_EQ(missing.Error,
            "cannot read '" + PathOf("missing.toml") + "': " + std::strerror(ENOENT));
}

#ifndef _WIN32

// The read in a thread of its own: a reader that waits fails the test instead of hanging it,
// and the FIFO is then given a writer so that the thread ends.
TCaseRead ReadWithoutWaiting(const std::string &name, TCaseFileKind kind) {
  std::future<TCaseRead> read =
      std::async(std::launch::async, [&name, kind] { return ReadCaseFile(name, kind); });
  if (read.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "the read of '" << name << "' waited";
    const int writer = ::open(name.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
      ::close(writer);
  }
  return read.get();
}

// A FIFO with no writer, a device, a folder and a socket are refused at once when a regular
// file is asked for; the socket cannot even be opened, and says so in the system's words.
TEST_F(CaseFile, RegularFileOnlyRefusesEverythingElseAtOnce) {
  // The socket by its name in the test's folder, the working one: a full name may be longer
  // than a socket's address holds.
  const std::string fifo = PathOf("fifo.toml"), folder = PathOf("folder.toml"),
                    socketName = "socket.toml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketName.size(), sizeof(address.sun_path));
  std::copy(socketName.begin(), socketName.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
  const struct {
    std::string Name, Reason;
  } refused[] = {{fifo, "not a regular file"},
                 {"/dev/zero", "not a regular file"},
                 {folder, "not a regular file"},
                 {socketName, std::strerror(ENXIO)}};
  for (const auto &r : refused) {
    SCOPED_TRACE(r.Name);
    const TCaseRead read = ReadWithoutWaiting(r.Name, TCaseFileKind::ckRegularFile);
    EXPECT_FALSE(read.Case);
    EXPECT_EQ(read.Error, "cannot read '" + r.Name + "': " + r.Reason);
  }
  ::close(sock);
}

// Any file, as the batch command asks for its --case: a FIFO is read once its writer has
// written the case.
TEST_F(CaseFile, AnyFileReadsAFifoItsWriterFills) {
  const std::string fifo = PathOf("fifo.toml");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&fifo] { WriteFileBytes(fifo, "[inputs]\nrpm = 70\n"); });
  const TCaseRead read = ReadCaseFile(fifo);
  writer.join();
  ASSERT_TRUE(read.Case) << read.Error;
  for (std::size_t i = 0; i < InputFields.size(); ++i)
    EXPECT_EQ(read.Case->Inputs[i],
              InputFields[i].Member == &TInputData::Rpm ? std::optional<double>(70) : std::nullopt);
}

#endif

} // namespace
