// The report file object: its 128-byte blocks, opens that fail, faults after a
// successful open.
#include "report/ReportFile.h"
#include "run/WriteSignals.h"

#include "core/Faults.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

class ReportFileTest : public TempFolderTest {
protected:
  TReportFile File;
};

struct TBlockCase {
  std::size_t Total;       // bytes written before the close
  std::size_t Piece;       // size of each Write
  std::size_t BeforeClose; // bytes in the file before the close: whole blocks only
};

class ReportFileBlocks : public ReportFileTest, public testing::WithParamInterface<TBlockCase> {};

TEST_P(ReportFileBlocks, WholeBlocksGoOutAsTheBufferFillsTheRestAtClose) {
  const TBlockCase c = GetParam();
  const std::string path = PathOf("blocks.txt");
  std::string text;
  for (std::size_t i = 0; i < c.Total; ++i)
    text += static_cast<char>('a' + i % 26);

  File.Bind(path);
  ASSERT_TRUE(File.Rewrite());
  for (std::size_t at = 0; at < text.size(); at += c.Piece)
    File.Write(std::string_view(text).substr(at, c.Piece));
  EXPECT_EQ(fs::file_size(path), c.BeforeClose);
  EXPECT_EQ(ReadFileBytes(path), text.substr(0, c.BeforeClose));
  File.Close();
  EXPECT_FALSE(File.IsOpen());
  EXPECT_EQ(ReadFileBytes(path), text);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReportFileBlocks,
                         testing::Values(TBlockCase{0, 1, 0},     //
                                         TBlockCase{127, 1, 0},   //
                                         TBlockCase{128, 1, 128}, // a full buffer goes out at once
                                         TBlockCase{128, 128, 128}, //
                                         TBlockCase{300, 300, 256}, //
                                         TBlockCase{300, 7, 256},   //
                                         TBlockCase{300, 1, 256},   //
                                         TBlockCase{1000, 1000, 896}),
                         [](const testing::TestParamInfo<TBlockCase> &p) {
                           return "Total" + std::to_string(p.param.Total) + "Piece" +
                                  std::to_string(p.param.Piece);
                         });

TEST_F(ReportFileTest, WriteLnEndsTheLineWithCrLf) {
  const std::string path = PathOf("lines.txt");
  File.Bind(path);
  ASSERT_TRUE(File.Rewrite());
  File.WriteLn("one");
  File.WriteLn("");
  File.Write("tw");
  File.WriteLn("o");
  File.Close();
  EXPECT_EQ(ReadFileBytes(path), "one\r\n\r\ntwo\r\n");
}

TEST_F(ReportFileTest, RewriteKeepsTheContentUntilEmptiedAndAppendKeepsIt) {
  const std::string path = PathOf("old.txt");
  WriteFileBytes(path, std::string(500, 'x'));
  File.Bind(path);
  ASSERT_TRUE(File.Rewrite());
  EXPECT_EQ(ReadFileBytes(path), std::string(500, 'x')); // not yet ours to empty
  File.Empty();
  File.Write("new");
  File.Close();
  EXPECT_EQ(ReadFileBytes(path), "new");

  File.Bind(path);
  ASSERT_TRUE(File.Append());
  File.Write(" and more");
  File.Close();
  EXPECT_EQ(ReadFileBytes(path), "new and more");
}

TEST_F(ReportFileTest, AppendDoesNotCreate) {
  File.Bind(PathOf("absent.txt"));
  EXPECT_FALSE(File.Append());
  EXPECT_FALSE(File.IsOpen());
  EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(ReportFileTest, BindDropsBufferedTextAndClosesTheFile) {
  const std::string path = PathOf("dropped.txt");
  File.Bind(path);
  ASSERT_TRUE(File.Rewrite());
  File.Write(std::string(150, 'b')); // one block out, 22 bytes buffered
  File.Bind(PathOf("other.txt"));
  EXPECT_FALSE(File.IsOpen());
  EXPECT_EQ(fs::file_size(path), 128u);
  EXPECT_FALSE(fs::exists(PathOf("other.txt")));
}

TEST_F(ReportFileTest, WriteOrCloseWithoutAnOpenFileIsAFileFault) {
  File.Bind(PathOf("never.txt"));
  try {
    File.Write("x");
    FAIL() << "Write on a closed file must raise";
  } catch (const EFileFault &fault) {
    EXPECT_EQ(fault.ErrorCode, EBADF);
  }
  try {
    File.Close();
    FAIL() << "Close on a closed file must raise";
  } catch (const EFileFault &fault) {
    EXPECT_EQ(fault.ErrorCode, EBADF);
  }
}

// /dev/full takes the open but refuses every byte.
#ifndef _WIN32
TEST_F(ReportFileTest, FullDeviceFailsOnTheFirstBlock) {
  File.Bind("/dev/full");
  ASSERT_TRUE(File.Rewrite());
  File.Write(std::string(127, 'f'));
  try {
    File.Write("f");
    FAIL() << "the first full block must raise";
  } catch (const EFileFault &fault) {
    EXPECT_EQ(fault.ErrorCode, ENOSPC);
  }
  EXPECT_FALSE(File.IsOpen()); // released after the failure
}
#else
TEST_F(ReportFileTest, FullDeviceFailsOnTheFirstBlock) {
  GTEST_SKIP() << "/dev/full is a Linux device; a closed pipe has its own Windows test";
}
#endif

#ifndef _WIN32
TEST_F(ReportFileTest, FullDeviceFailsAtCloseForAShortText) {
  File.Bind("/dev/full");
  ASSERT_TRUE(File.Append());
  File.Write("short");
  try {
    File.Close();
    FAIL() << "the close must raise";
  } catch (const EFileFault &fault) {
    EXPECT_EQ(fault.ErrorCode, ENOSPC);
  }
  EXPECT_FALSE(File.IsOpen());
}
#else
TEST_F(ReportFileTest, FullDeviceFailsAtCloseForAShortText) {
  GTEST_SKIP() << "/dev/full is a Linux device; a closed pipe has its own Windows test";
}
#endif

// A file size limit makes the second block's write partial and the next one fail: the
// file keeps the whole first block and the part of the failing block that got through.
#ifndef _WIN32
TEST_F(ReportFileTest, FailedWriteLeavesWhatReachedTheFile) {
  const std::string path = PathOf("limited.txt");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 200)
    GTEST_SKIP() << "file size hard limit below 200 bytes";
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 200;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

  int error = 0;
  File.Bind(path);
  const bool opened = File.Rewrite();
  try {
    File.Write(std::string(300, 'l'));
  } catch (const EFileFault &fault) {
    error = fault.ErrorCode;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  ASSERT_TRUE(opened);
  EXPECT_EQ(error, EFBIG);
  EXPECT_FALSE(File.IsOpen());
  EXPECT_EQ(ReadFileBytes(path), std::string(200, 'l'));
}
#else
TEST_F(ReportFileTest, FailedWriteLeavesWhatReachedTheFile) {
  GTEST_SKIP() << "file size limits (RLIMIT_FSIZE) are a Linux mechanism";
}
#endif

// A FIFO shows each block as it leaves the buffer.
#ifndef _WIN32
TEST_F(ReportFileTest, FifoReceivesWholeBlocks) {
  const std::string path = PathOf("fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  char got[512];

  File.Bind(path);
  ASSERT_TRUE(File.Rewrite());
  File.Write(std::string(127, 'p'));
  EXPECT_EQ(::read(reader, got, sizeof got), -1); // nothing yet (EAGAIN)
  File.Write("pq");
  EXPECT_EQ(::read(reader, got, sizeof got), 128);
  File.Close();
  EXPECT_EQ(::read(reader, got, sizeof got), 1);
  EXPECT_EQ(got[0], 'q');
  ::close(reader);
}
#else
TEST_F(ReportFileTest, FifoReceivesWholeBlocks) {
  GTEST_SKIP() << "FIFOs are a Linux mechanism; a closed pipe has its own Windows test";
}
#endif

// Without a reader the open is refused at once rather than waiting for one.
#ifndef _WIN32
TEST_F(ReportFileTest, FifoWithoutAReaderDoesNotOpen) {
  const std::string path = PathOf("fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  File.Bind(path);
  EXPECT_FALSE(File.Rewrite());
  File.Bind(path);
  EXPECT_FALSE(File.Append());
}
#else
TEST_F(ReportFileTest, FifoWithoutAReaderDoesNotOpen) {
  GTEST_SKIP() << "FIFOs are a Linux mechanism; a closed pipe has its own Windows test";
}
#endif

#ifndef _WIN32
// A FIFO with a reader that has not read and a writer that filled its (small) pipe; both
// ends stay open for the life of the object. Filled is 0 when it could not be made.
struct TFullFifo {
  explicit TFullFifo(std::string path) : Path(std::move(path)) {
    if (::mkfifo(Path.c_str(), 0600) != 0 ||
        (Reader = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK)) < 0 ||
        (Filler = ::open(Path.c_str(), O_WRONLY | O_NONBLOCK)) < 0)
      return;
    (void)::fcntl(Filler, F_SETPIPE_SZ, 4096);
    const std::string block(4096, 'f');
    for (ssize_t n; (n = ::write(Filler, block.data(), block.size())) > 0;)
      Filled += static_cast<std::size_t>(n);
    if (errno != EAGAIN)
      Filled = 0;
  }
  TFullFifo(const TFullFifo &) = delete;
  TFullFifo &operator=(const TFullFifo &) = delete;
  ~TFullFifo() {
    ::close(Filler);
    ::close(Reader);
  }

  std::string Path;
  int Reader = -1, Filler = -1;
  std::size_t Filled = 0;
};
#endif

// The reader leaves while the report is being written: with SIGPIPE ignored, as both
// programs have it, the write fails with EPIPE and becomes a file fault.
#ifndef _WIN32
TEST_F(ReportFileTest, FifoWhoseReaderLeftIsAFileFault) {
  IgnoreWriteSignals();
  const std::string path = PathOf("fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  File.Bind(path);
  ASSERT_TRUE(File.Append());
  ::close(reader);
  try {
    File.Write(std::string(200, 'p'));
    FAIL() << "no fault raised";
  } catch (const EFileFault &fault) {
    EXPECT_EQ(fault.ErrorCode, EPIPE);
    EXPECT_NE(fault.Description().find("File error 32"), std::string::npos);
  }
  EXPECT_FALSE(File.IsOpen());
}
#else
TEST_F(ReportFileTest, FifoWhoseReaderLeftIsAFileFault) {
  GTEST_SKIP() << "FIFOs are a Linux mechanism; a closed pipe has its own Windows test";
}
#endif

// A reader that never reads and a full pipe: the write waits a bounded time, then fails.
#ifndef _WIN32
TEST_F(ReportFileTest, FifoThatNeverDrainsFailsAfterTheWait) {
  const TFullFifo fifo(PathOf("fifo"));
  ASSERT_GT(fifo.Filled, 0u);
  File.Bind(fifo.Path);
  ASSERT_TRUE(File.Append());
  File.SetWriteWait(std::chrono::milliseconds(100));
  try {
    File.Write(std::string(200, 'p'));
    FAIL() << "no fault raised";
  } catch (const EFileFault &fault) {
    EXPECT_EQ(fault.ErrorCode, ETIMEDOUT);
  }
  EXPECT_FALSE(File.IsOpen());
}
#else
TEST_F(ReportFileTest, FifoThatNeverDrainsFailsAfterTheWait) {
  GTEST_SKIP() << "FIFOs are a Linux mechanism; a closed pipe has its own Windows test";
}
#endif

// A pipe that drains slowly is no fault: the wait starts again after every write that
// got through.
#ifndef _WIN32
TEST_F(ReportFileTest, FifoThatDrainsLateIsWaitedFor) {
  const TFullFifo fifo(PathOf("fifo"));
  ASSERT_GT(fifo.Filled, 0u);
  const int reader = fifo.Reader;
  const std::size_t filled = fifo.Filled;
  File.Bind(fifo.Path);
  ASSERT_TRUE(File.Append());
  std::thread drain([reader, filled] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string sink(filled + 4096, '\0');
    std::size_t got = 0;
    while (got < filled + 200) {
      const ssize_t n = ::read(reader, sink.data(), sink.size());
      if (n > 0)
        got += static_cast<std::size_t>(n);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  EXPECT_NO_THROW({
    File.Write(std::string(200, 'p'));
    File.Close();
  });
  drain.join();
}
#else
TEST_F(ReportFileTest, FifoThatDrainsLateIsWaitedFor) {
  GTEST_SKIP() << "FIFOs are a Linux mechanism; a closed pipe has its own Windows test";
}
#endif

} // namespace
