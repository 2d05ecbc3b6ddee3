// quorvel-agreement: one process over many cases, so that two builds of the program (two
// compilers, two C libraries) can be compared without starting a process per case.
//   quorvel-agreement make-cases SEED COUNT CASES   writes a case file
//   quorvel-agreement run CASES OUTPUT              each case's report and row into OUTPUT
//   quorvel-agreement compare OUTPUT-A OUTPUT-B     prints the figures; 1 when they disagree
// Exit status 2 for a usage or file problem.
#include "report/WholeFile.h"
#include "run/Run.h"
#include "study/StudyRunner.h"
#include "tests/agreement/Agreement.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#ifndef O_BINARY
#define O_BINARY 0 // every file is binary here
#endif

namespace {

class NoMessages : public UserMessages {
public:
  void show(const std::string &) override {}
};

bool ReadWhole(const char *path, std::string &bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad() && in.is_open();
}

int Problem(const std::string &text) {
  std::fprintf(stderr, "quorvel-agreement: %s\n", text.c_str());
  return 2;
}

// The row of the case as `quorvel-report --format csv` writes it, without the header.
std::string CsvRow(const TInputTexts &texts) {
  TStudy study;
  study.Format = TOutputFormat::ofCsv;
  TStudyBase base;
  const TReadInputsResult read = ReadInputs(texts, base.In, '.');
  if (!read.InputOk)
    base.RejectedField = read.RejectedField;
  std::string rows;
  RunStudy(study, base, TStudyRunner{1, 1},
           [&rows](std::string_view bytes) {
             rows += bytes;
             return 0;
           },
           {});
  return rows.substr(rows.find('\n') + 1);
}

// Marker, report (through the same run as the command's FILE "-"), marker, row.
int WriteCase(int fd, int number, const TInputTexts &texts) {
  NoMessages messages;
  if (const int error = WriteAll(fd, CaseMarker(number)))
    return error;
  (void)RunCalculationToDescriptor(texts, fd, '.', messages);
  if (const int error = WriteAll(fd, RowMarker))
    return error;
  return WriteAll(fd, CsvRow(texts));
}

int RunCases(const char *casePath, const char *outputPath) {
  std::string text;
  std::vector<TInputTexts> cases;
  if (!ReadWhole(casePath, text) || !ReadCaseFile(text, cases))
    return Problem(std::string("cannot read the cases in ") + casePath);
  const int fd = ::open(outputPath, O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, 0666);
  if (fd < 0)
    return Problem(std::string("cannot create ") + outputPath + ": " + std::strerror(errno));
  int error = 0;
  for (std::size_t i = 0; i < cases.size() && error == 0; ++i)
    error = WriteCase(fd, static_cast<int>(i + 1), cases[i]);
  if (::close(fd) != 0 && error == 0)
    error = errno;
  return error == 0
             ? 0
             : Problem(std::string("cannot write ") + outputPath + ": " + std::strerror(error));
}

int MakeCases(const char *seedText, const char *countText, const char *casePath) {
  const std::string text = MakeCaseFile(std::stoull(seedText), std::stoi(countText));
  std::ofstream out(casePath, std::ios::binary);
  out << text;
  out.close();
  return out ? 0 : Problem(std::string("cannot write ") + casePath);
}

int Compare(const char *pathA, const char *pathB) {
  std::string a, b;
  std::vector<TCaseOutput> outputsA, outputsB;
  if (!ReadWhole(pathA, a) || !ReadOutputFile(a, outputsA))
    return Problem(std::string("cannot read the outputs in ") + pathA);
  if (!ReadWhole(pathB, b) || !ReadOutputFile(b, outputsB))
    return Problem(std::string("cannot read the outputs in ") + pathB);
  const TAgreement agreement = CompareOutputs(outputsA, outputsB);
  std::fputs(AgreementText(agreement).c_str(), stdout);
  return agreement.Passes() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "make-cases" && argc == 5)
      return MakeCases(argv[2], argv[3], argv[4]);
    if (command == "run" && argc == 4)
      return RunCases(argv[2], argv[3]);
    if (command == "compare" && argc == 4)
      return Compare(argv[2], argv[3]);
  } catch (const std::exception &error) {
    return Problem(error.what());
  }
  return Problem("usage: make-cases SEED COUNT CASES | run CASES OUTPUT | compare A B");
}
