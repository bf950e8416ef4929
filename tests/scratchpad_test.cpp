// The scratchpad store: loading and refusing Vyr.sp, the segments, the header and auxiliary
// table, the rewrite that cannot leave half a file, and the backup generations.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include "handset_files.h"
#include "resources/scratchpad.h"
#include "runtime/dialog.h"
#include "runtime/paths.h"
#include "runtime/process.h"
#include "test_support.h"
#include "runtime/byte_order.h"

namespace vyr {
namespace {
namespace fs = std::filesystem;

// Points the data directory at a test folder for one test.
class ScratchpadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::TempDir();
    // Read before the directory is switched, so that TearDown can put the old one back.
    saved_ = DataDir();
    SetDataDir(dir_);
    ResetScratchpadStore();
  }
  void TearDown() override {
    // A failed ASSERT leaves a test body early, so a hook it installed is removed here, before it
    // can disturb the next test's writes.
    SetSaveWriteHook(nullptr);
    SetDataDir(saved_);
    ResetScratchpadStore();
  }
  fs::path sp() const { return dir_ / "Vyr.sp"; }
  // Goes through a real file, so the image passes the reader's checks. It fills only the raw
  // image; a test that needs the header words calls LoadHeader afterwards. The ASSERT ends this
  // helper, not the test that called it.
  void Load(const std::vector<uint8_t>& image) {
    test::WriteFile(sp(), test::SpFile(image));
    ASSERT_EQ(ReadScratchpadFile(sp(), Store.Scratchpad), std::nullopt);
  }
  fs::path dir_, saved_;
};

TEST_F(ScratchpadTest, SegmentsRawAndZipped) {
  Load(test::MakeImage(test::StandardImage()));
  LoadHeader();
  ASSERT_EQ(TryLoadDataSegments(), std::nullopt);
  for (int32_t k = 0; k < kSegmentCount; ++k) {
    SCOPED_TRACE(k);
    const auto& s = Store.DataSegments[k];
    if (k == 1 || k == 2) {
      EXPECT_TRUE(s.empty());  // raw of size 0, and a zipped empty member
    } else if (IsRawSegment(k)) {
      // A raw segment k holds k bytes of value k, so segments that are swapped or cut at the wrong
      // offset show up.
      EXPECT_EQ(s, std::vector<uint8_t>(size_t(k), uint8_t(k)));
    } else {
      EXPECT_EQ(std::string(s.begin(), s.end()), "segment " + std::to_string(k));
    }
  }
  EXPECT_EQ(Store.ScratchpadHeader[48], 200000);
}

// The file itself is accepted in each case, as Load asserts; the damage shows only when the
// segments are unpacked.
TEST_F(ScratchpadTest, DamagedZippedSegmentsAreRefused) {
  struct Case {
    int32_t segment;
    std::string stored;
    const char* line;
  };
  const Case cases[] = {
      {0, "", "Failed to open archive: error code"},  // a zipped segment of size 0
      {5, "not a zip block", "Failed to open archive: error code"},
      {36, test::MakeZip({{"data.bin", "x"}}), "data.dat was not found in archive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.segment);
    // A fresh specification for each case keeps the damage to one segment.
    auto spec = test::StandardImage();
    spec.segments[c.segment] = c.stored;
    ResetScratchpadStore();
    Load(test::MakeImage(spec));
    LoadHeader();
    const auto error = TryLoadDataSegments();
    ASSERT_TRUE(error.has_value());
    // With start position 0, rfind finds the text only at the very beginning, so this is a prefix
    // test and the rest of the line, such as an error number, may vary.
    EXPECT_EQ(error->logLine.rfind(c.line, 0), 0u) << error->logLine;
    EXPECT_NE(error->playerText.find(fmt::format("data segment {}", c.segment)), std::string::npos);
    EXPECT_NE(error->playerText.find("Vyr.sp"), std::string::npos);
  }
}

TEST_F(ScratchpadTest, WrongLengthFieldLoadsWholeFileAndTheWriteCorrectsIt) {
  auto image = test::MakeImage(test::StandardImage());
  // Marks the last byte. A load that trusted the length field below would stop after 12345 bytes
  // and lose it.
  image.back() = 0x5A;
  test::WriteFile(sp(), test::SpFile(image, 12345));
  ASSERT_EQ(ReadScratchpadFile(sp(), Store.Scratchpad), std::nullopt);
  EXPECT_EQ(Store.Scratchpad, image);

  ASSERT_TRUE(WriteScratchpadFile());
  const std::string first = test::ReadFile(sp());
  // The file is a 64-byte header and then the image: four bytes of little-endian length and 60
  // bytes of 0xFF.
  ASSERT_EQ(first.size(), image.size() + 64);
  const uint32_t length = ReadLE32(reinterpret_cast<const uint8_t*>(first.data()));
  EXPECT_EQ(length, image.size());
  EXPECT_EQ(first.substr(4, 60), std::string(60, char(0xFF)));
  EXPECT_EQ(first.substr(64), std::string(image.begin(), image.end()));
  // Writing an unchanged image again must give the same bytes.
  ASSERT_TRUE(WriteScratchpadFile());
  EXPECT_EQ(test::ReadFile(sp()), first);
}

TEST_F(ScratchpadTest, BadFilesAreRefused) {
  struct Case {
    const char* what;
    std::function<void(test::ImageSpec&, std::vector<uint8_t>&)> damage;
    const char* reason;
  };
  // Header word w lies at byte 4 * w of the image, so word 7 is at byte 28.
  auto word = [](int32_t w, int32_t v) {
    return
        [w, v](test::ImageSpec&, std::vector<uint8_t>& image) { test::PutWord(image, 4 * w, v); };
  };
  // The overflow case uses the largest 32-bit value: added to the other sizes in 32 bits it would
  // wrap round and could slip under the upper limit.
  const Case cases[] = {
      {"no header", [](auto&, auto& image) { image.clear(); }, "64-byte header"},
      {"image too short", [](auto&, auto& image) { image.resize(409600 + 1019); }, "too short"},
      {"negative segment size", word(7, -2), "negative size"},
      {"segments past the data area", word(30, 409600), "runs past"},
      {"segments overflowing", word(3, 0x7FFFFFFF), "runs past"},
      {"scenario base negative", word(48, -100), "scenario area base"},
      {"scenario base near the end", word(48, 400000), "scenario area base"},
      {"request scripts outside", word(40, 300000), "header word 40"},
      {"scenario scripts negative", word(42, -1), "header word 42"},
      {"message blocks outside", word(47, 200000), "header word 47"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto spec = test::StandardImage();
    auto image = test::MakeImage(spec);
    c.damage(spec, image);
    // An emptied image stands for a file of two bytes, too short to hold even the file header.
    const std::string file = image.empty() ? std::string("\x10\x00", 2) : test::SpFile(image);
    test::WriteFile(sp(), file);
    // The 9 is a marker: a refused read must leave the caller's buffer as it was.
    std::vector<uint8_t> loaded = {9};
    const auto error = ReadScratchpadFile(sp(), loaded);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->playerText.find(c.reason), std::string::npos) << error->playerText;
    EXPECT_NE(error->playerText.find(sp().string()), std::string::npos);
    EXPECT_EQ(loaded, std::vector<uint8_t>{9});
  }
}

// Thrown in place of ending the process, so that control comes back to the test with the exit
// status.
struct EndedProcess {
  int status;
};

// The start-up wrapper tells the player, ends with status 1 and writes nothing.
TEST_F(ScratchpadTest, RefusalEndsTheRunWithoutWriting) {
  auto image = test::MakeImage(test::StandardImage());
  // Word 0 is the size of segment 0, which the message checked below names.
  test::PutWord(image, 0, -1);
  const std::string file = test::SpFile(image);
  test::WriteFile(sp(), file);
  std::string told;
  SetErrorMessageHandler([&](std::string_view, std::string_view text) { told = text; });
  SetEndProcessHandler([](int status) { throw EndedProcess{status}; });
  // Stays -1 if the load returns without ending the run, which then fails the status check.
  int status = -1;
  try {
    LoadScratchpadFile();
  } catch (const EndedProcess& e) {
    status = e.status;
  }
  // The message handler holds a reference to a local string, so it must not outlive this test.
  SetEndProcessHandler(nullptr);
  SetErrorMessageHandler(nullptr);
  EXPECT_EQ(status, 1);
  EXPECT_NE(told.find("Vyr.sp"), std::string::npos) << told;
  EXPECT_NE(told.find("data segment 0 has a negative size"), std::string::npos) << told;
  EXPECT_EQ(test::ReadFile(sp()), file);
  // One directory entry means that neither a temporary file nor a backup was left beside Vyr.sp.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ScratchpadTest, WordsHeaderAndAuxiliaryTable) {
  Load(test::MakeImage(test::StandardImage()));
  WriteWordBE(300, 0x01020304);
  EXPECT_EQ(Store.Scratchpad[300], 1);
  EXPECT_EQ(Store.Scratchpad[303], 4);
  EXPECT_EQ(ReadWordBE(300), 0x01020304);
  const auto before = Store.Scratchpad;
  // A word must fit wholly inside the image. A negative offset, or one with only three bytes left,
  // writes nothing, and a read that would cross the end gives 0.
  WriteWordBE(-4, 7);
  WriteWordBE(int64_t(Store.Scratchpad.size()) - 3, 7);
  EXPECT_EQ(Store.Scratchpad, before);
  EXPECT_EQ(ReadWordBE(int64_t(Store.Scratchpad.size()) - 2), 0);

  LoadHeader();
  Store.ScratchpadHeader[53] = 2;
  Store.ScratchpadHeader[74] = -5;
  Store.ScratchpadHeader[75] = 99;  // run-time words stay out of the image
  Store.AuxTable[100] = 1;
  Store.AuxTable[254] = 0x7F000001;
  ASSERT_TRUE(FlushHeader());
  // Clearing the store first proves that the values below come from the file and not from memory.
  ResetScratchpadStore();
  ASSERT_EQ(ReadScratchpadFile(sp(), Store.Scratchpad), std::nullopt);
  LoadHeader();
  EXPECT_EQ(Store.ScratchpadHeader[53], 2);
  EXPECT_EQ(Store.ScratchpadHeader[74], -5);
  EXPECT_EQ(Store.ScratchpadHeader[75], 0);
  // Entry 100 of the table lies 4 * 100 = 400 bytes past its start, stored big-endian like the
  // other words.
  EXPECT_EQ(ReadWordBE(kAuxTableOffset + 400), 1);
  EXPECT_EQ(Store.AuxTable[254], 0x7F000001);
  EXPECT_EQ(ReadWordBE(300), 0x01020304);  // the rest of the image is written as it is
}

// A write that fails part of the way (full disk) keeps the old file whole and says so.
TEST_F(ScratchpadTest, FailedWriteKeepsTheOldFile) {
  Load(test::MakeImage(test::StandardImage()));
  const std::string old = test::ReadFile(sp());
  WriteWordBE(300, 42);
  for (uint64_t cut : {uint64_t(0), uint64_t(64), uint64_t(65536), uint64_t(300000)}) {
    SCOPED_TRACE(cut);
    // The hook lets writing go on while the offset is below the cut. A cut of 0 refuses the first
    // chunk; the larger ones fail after some data has gone out.
    SetSaveWriteHook([cut](uint64_t offset, uint64_t) { return offset < cut; });
    EXPECT_FALSE(WriteScratchpadFile());
    EXPECT_EQ(test::ReadFile(sp()), old);
    EXPECT_FALSE(fs::exists(dir_ / "Vyr.sp.tmp"));
  }
  SetSaveWriteHook(nullptr);
  ASSERT_TRUE(WriteScratchpadFile());
  // The value set before the failed attempts is still in memory and now reaches the file. Image
  // offset 300 follows the 64 header bytes, and 42 is 0x2A. The explicit length 4 keeps the zero
  // bytes in the string.
  EXPECT_EQ(test::ReadFile(sp()).substr(64 + 300, 4), std::string("\0\0\0\x2A", 4));
  fs::remove(sp());
  EXPECT_FALSE(WriteScratchpadFile());  // the file must exist, as it does for update
  EXPECT_FALSE(fs::exists(sp()));

  // Without a loaded image a save would replace the player's file with nothing.
  test::WriteFile(sp(), old);
  ResetScratchpadStore();
  EXPECT_FALSE(WriteScratchpadFile());
  EXPECT_FALSE(FlushHeader());
  EXPECT_EQ(test::ReadFile(sp()), old);
}

// A process killed at any moment of a save leaves a whole old or whole new file.
TEST_F(ScratchpadTest, KilledWriterLeavesAWholeImage) {
  Load(test::MakeImage(test::StandardImage()));
  // Two complete files that differ only in the word at offset 300: the only contents the checks
  // accept.
  std::vector<std::string> images;
  for (int32_t v = 0; v < 2; ++v) {
    WriteWordBE(300, v);
    images.push_back(test::SpFile(Store.Scratchpad));
  }
  test::WriteFile(sp(), images[0]);
  // Killed at a chosen chunk (the process ends there), and killed at an arbitrary moment.
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // The child gets its own copy of the store and the hook, so the parent's image is untouched.
    // It must never leave its loop, or it would carry on running the tests as a second process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (round < 3) {
        // Rounds 0, 1 and 2 stop at offsets 64, 150064 and 300064.
        const uint64_t cut = uint64_t(round) * 150000 + 64;
        SetSaveWriteHook([cut](uint64_t offset, uint64_t) {
          // Unlike exit, _exit runs no exit handlers and flushes no stdio buffers copied from the
          // parent.
          if (offset >= cut) _exit(3);
          return true;
        });
      }
      // Starts with 1 because the file already holds 0, so the first save is a real change.
      for (int32_t i = 1;; ++i) {
        WriteWordBE(300, i % 2);
        WriteScratchpadFile();
      }
    }
    // Waits 60, 80 and 100 ms, so the kill lands at different points of the repeated saves.
    if (round >= 3) usleep(20000 * round);
    if (round >= 3) kill(child, SIGKILL);
    int status = 0;
    // The file is read only once the child is gone, when nothing can still be writing it.
    waitpid(child, &status, 0);
    const std::string now = test::ReadFile(sp());
    EXPECT_TRUE(now == images[0] || now == images[1]) << "size " << now.size();
  }
}

TEST_F(ScratchpadTest, BackupGenerationsRotate) {
  auto launch = [&] {
    // Clears the store's memory of having made a backup in this run.
    ResetScratchpadStore();  // a new process
    return BackUpScratchpadFile();
  };
  auto bak = [&](int n) {
    const auto p = fs::path(sp().string() + ".bak" + std::to_string(n));
    // A missing generation gives "-", so it stays visible in the joined strings below.
    return fs::exists(p) ? test::ReadFile(p) : std::string("-");
  };
  for (const char* contents : {"v1", "v2", "v3", "v4"}) {
    test::WriteFile(sp(), contents);
    ASSERT_TRUE(launch());
    ASSERT_TRUE(BackUpScratchpadFile());  // once per run
  }
  // Each launch moves the older copies up by one: v1, then v2 v1, then v3 v2 v1. The fourth pushes
  // v1 out.
  EXPECT_EQ(bak(1) + bak(2) + bak(3), "v4v3v2");
  ASSERT_TRUE(launch());  // unchanged since the last launch: generations kept
  EXPECT_EQ(bak(1) + bak(2) + bak(3), "v4v3v2");
  EXPECT_FALSE(fs::exists(sp().string() + ".bak4"));

  // A save made in a run without an explicit backup still keeps the file it replaces.
  ResetScratchpadStore();
  Load(test::MakeImage(test::StandardImage()));
  const std::string before = test::ReadFile(sp());
  WriteWordBE(300, 1);
  // The first write of a run makes the backup itself, before replacing the file. The old image
  // becomes generation 1, v4 and v3 move up, and v2 drops out.
  ASSERT_TRUE(WriteScratchpadFile());
  EXPECT_EQ(bak(1), before);
  EXPECT_EQ(bak(2) + bak(3), "v4v3");
}

}  // namespace
}  // namespace vyr
