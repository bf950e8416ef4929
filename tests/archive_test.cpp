// Unpacking Vyr.jar and reading data.dat blocks: archives from other tools, hostile entry
// names, unreadable and damaged entries, and the failure lines of the block reader.
#include <gtest/gtest.h>

#include <set>

#include "handset_files.h"
#include "resources/archive.h"
#include "runtime/dialog.h"
#include "runtime/process.h"
#include "test_support.h"

namespace vyr {
namespace {
namespace fs = std::filesystem;

// Every regular file below `root`, as paths relative to it.
std::set<std::string> FilesBelow(const fs::path& root) {
  std::set<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Directories are left out, so a test that expects an empty one has to check for it
    // separately. generic_string gives forward slashes on every platform, which lets the expected
    // names be written one way.
    if (e.is_regular_file()) files.insert(e.path().lexically_relative(root).generic_string());
  }
  return files;
}

// The raw literal keeps Python from reading the backslashes of a Windows path as escapes. The path
// must not contain a single quote, which would end the literal.
std::string Py(const fs::path& p) {
  return "r'" + p.string() + "'";
}

// The directory entries follow the files inside them, so unpacking has to create data/new for its
// file and later accept an entry for a directory that already exists. data/scenario/ holds no file
// and must still be created, and data/empty.dat must appear although it has no bytes.
TEST(ExtractArchive, ArchiveFromPythonWithLateDirectoryEntries) {
  const auto dir = test::TempDir();
  const auto jar = dir / "Vyr.jar";
  ASSERT_TRUE(
      test::RunPython("import zipfile\n"
                      "with zipfile.ZipFile(" +
                      Py(jar) +
                      ", 'w', zipfile.ZIP_DEFLATED) as z:\n"
                      "  z.writestr('data/new/sys_mes2.dat', b'message ' * 3000)\n"
                      "  z.writestr('data/empty.dat', b'')\n"
                      "  z.writestr('icon48.gif', b'GIF89a')\n"
                      "  z.writestr(zipfile.ZipInfo('data/'), b'')\n"
                      "  z.writestr(zipfile.ZipInfo('data/new/'), b'')\n"
                      "  z.writestr(zipfile.ZipInfo('data/scenario/'), b'')\n"))
      << "python3 with zipfile is needed";
  ASSERT_EQ(ExtractArchive(jar, dir / "Vyr"), std::nullopt);
  EXPECT_EQ(FilesBelow(dir / "Vyr"),
            (std::set<std::string>{"data/new/sys_mes2.dat", "data/empty.dat", "icon48.gif"}));
  // Rebuilds what Python wrote, 8 * 3000 = 24000 bytes, so that the deflated entry is compared in
  // full.
  std::string expected;
  for (int i = 0; i < 3000; ++i) expected += "message ";
  EXPECT_EQ(test::ReadFile(dir / "Vyr/data/new/sys_mes2.dat"), expected);
  EXPECT_TRUE(fs::is_directory(dir / "Vyr/data/scenario"));
  // On success no working directory may stay behind next to the finished tree.
  EXPECT_FALSE(fs::exists(dir / "Vyr.unpacking"));
}

TEST(ExtractArchive, ArchiveFromTheZipProgram) {
  const auto dir = test::TempDir();
  test::WriteTreeFile(dir / "src/data/quest/quest.dat", "quests");
  test::WriteTreeFile(dir / "src/0.gif", std::string(10000, 'g'));
  // zip runs from inside src so that the stored names begin at data/ and 0.gif and not at the
  // temporary directory.
  const std::string command =
      "cd '" + (dir / "src").string() + "' && zip -qr '" + (dir / "Vyr.jar").string() + "' .";
  // A non-zero status skips the test, whether zip is absent or fails for another reason. The
  // Python test above treats the same situation as a failure.
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "the zip program is not available";
  ASSERT_EQ(ExtractArchive(dir / "Vyr.jar", dir / "Vyr"), std::nullopt);
  EXPECT_EQ(FilesBelow(dir / "Vyr"), (std::set<std::string>{"data/quest/quest.dat", "0.gif"}));
  EXPECT_EQ(test::ReadFile(dir / "Vyr/0.gif"), std::string(10000, 'g'));
}

// A name that would leave the destination is passed over, and the archive as a whole still
// succeeds. The list covers parent steps at the start, in the middle and after "./", absolute
// paths with either slash, drive letters with and without a slash, and a colon inside a file name.
TEST(ExtractArchive, NamesThatEscapeTheDestinationAreNotWritten) {
  const auto dir = test::TempDir();
  const auto dest = dir / "a/b/Vyr";  // room above it for an escape to land in
  // The second good entry shows that a backslash is taken as a separator and is no reason to
  // refuse a name: it has to arrive as data/back/slash.dat.
  std::vector<test::ZipEntry> entries = {{"good/ok.txt", "ok"}, {"data\\back\\slash.dat", "bs"}};
  for (const char* name : {"../escape.txt", "../../escape2.txt", "/absolute.txt", "\\absolute2.txt",
                           "C:/drive.txt", "c:drive2.txt", "a/../../up.txt", "..\\win.txt",
                           "data\\..\\..\\x.txt", "stream.txt:alt", "./../dot.txt"}) {
    entries.push_back({name, "bad"});
  }
  test::WriteFile(dir / "Vyr.jar", test::MakeZip(entries));
  testing::internal::CaptureStdout();
  const auto result = ExtractArchive(dir / "Vyr.jar", dest);
  // The capture ends before the first ASSERT, because a failed ASSERT returns from the test and
  // would leave standard output captured.
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(result, std::nullopt);
  // Listed from dir and not from dest, so that a file which climbed one or two levels, into a/b or
  // a, would show up.
  EXPECT_EQ(FilesBelow(dir), (std::set<std::string>{"Vyr.jar", "a/b/Vyr/good/ok.txt",
                                                    "a/b/Vyr/data/back/slash.dat"}));
  EXPECT_NE(out.find("../escape.txt"), std::string::npos) << out;
}

// An entry that cannot be opened costs only itself. data/z.dat stands after both unreadable
// entries to show that unpacking goes on past them.
TEST(ExtractArchive, EntriesThatCannotBeOpenedAreSkipped) {
  const auto dir = test::TempDir();
  test::WriteFile(dir / "Vyr.jar",
                  test::MakeZip({{"data/a.dat", "a"},
                                 {"data/locked.dat", "secret", 0, 1},  // encrypted, no password
                                 {"data/odd.dat", "xxxx", 77},         // unknown method
                                 {"data/z.dat", "z"}}));
  testing::internal::CaptureStdout();
  const auto result = ExtractArchive(dir / "Vyr.jar", dir / "Vyr");
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(result, std::nullopt);
  EXPECT_EQ(FilesBelow(dir / "Vyr"), (std::set<std::string>{"data/a.dat", "data/z.dat"}));
  EXPECT_NE(out.find("Failed to open entry:  data/locked.dat"), std::string::npos) << out;
  EXPECT_NE(out.find("Failed to open entry:  data/odd.dat"), std::string::npos) << out;
}

// A damaged entry fails the whole unpacking and leaves nothing; a good archive later unpacks.
TEST(ExtractArchive, DamagedEntryLeavesNoTreeAndAGoodArchiveExtractsLater) {
  const auto dir = test::TempDir();
  const auto jar = dir / "Vyr.jar";
  const std::string good = test::MakeZip({{"data/a.dat", "a"}, {"data/b.dat", "b"}});
  // Each case overwrites the same jar with an archive whose data/bad.dat is damaged and lies
  // between two intact entries. write returns false when the archive could not be made.
  struct Case {
    const char* what;
    std::function<bool()> write;
  };
  const Case cases[] = {
      {"wrong checksum",
       [&] {
         // The non-zero fifth field is what gives the entry its wrong checksum.
         test::WriteFile(jar, test::MakeZip({{"data/a.dat", "a"},
                                             {"data/bad.dat", "bbbb", 0, 0, 1},
                                             {"data/z.dat", "z"}}));
         return true;
       }},
      {"deflate data that does not decompress",
       [&] {
         // Damages the compressed bytes and leaves the headers alone. In the local header the
         // lengths of the name and the extra field are at offsets 26 and 28, and the data follows
         // the fixed 30 bytes and both of these. With the 12 characters of data/bad.dat and no
         // extra field it starts at o + 42. Eight bytes from the middle of the data are then
         // changed by XOR.
         return test::RunPython(
             "import io, struct, zipfile\n"
             "buf = io.BytesIO()\n"
             "with zipfile.ZipFile(buf, 'w', zipfile.ZIP_DEFLATED) as z:\n"
             "  z.writestr('data/a.dat', b'first')\n"
             "  z.writestr('data/bad.dat', bytes(range(256)) * 64)\n"
             "  z.writestr('data/z.dat', b'last')\n"
             "b = bytearray(buf.getvalue())\n"
             "info = zipfile.ZipFile(io.BytesIO(bytes(b))).getinfo('data/bad.dat')\n"
             "o = info.header_offset\n"
             "n, x = struct.unpack('<HH', b[o + 26:o + 30])\n"
             "mid = o + 30 + n + x + info.compress_size // 2\n"
             "for i in range(8): b[mid + i] ^= 0x5A\n"
             "open(" +
             Py(jar) + ", 'wb').write(b)\n");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous round ended with a good tree in place, which would make the check for an absent
    // Vyr fail.
    fs::remove_all(dir / "Vyr");
    ASSERT_TRUE(c.write());
    testing::internal::CaptureStdout();
    const auto result = ExtractArchive(jar, dir / "Vyr");
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result.has_value());
    EXPECT_NE(result->playerText.find("data/bad.dat"), std::string::npos) << result->playerText;
    // data/a.dat is intact and comes before the damaged entry, so this also rules out keeping the
    // entries read before the failure.
    EXPECT_FALSE(fs::exists(dir / "Vyr"));
    EXPECT_FALSE(fs::exists(dir / "Vyr.unpacking"));

    // The good archive goes to the same jar and the same destination, so anything left from the
    // failed attempt would get in its way or show in the listing.
    test::WriteFile(jar, good);
    ASSERT_EQ(ExtractArchive(jar, dir / "Vyr"), std::nullopt);
    EXPECT_EQ(FilesBelow(dir / "Vyr"), (std::set<std::string>{"data/a.dat", "data/b.dat"}));
  }
}

// A file that is no archive and a file that does not exist must end alike: a failure result, the
// same log line and no tree.
TEST(ExtractArchive, ArchiveThatIsNotZipExtractsNothing) {
  const auto dir = test::TempDir();
  test::WriteFile(dir / "Vyr.jar", "this is not an archive");
  for (const char* name : {"Vyr.jar", "missing.jar"}) {
    testing::internal::CaptureStdout();
    const auto result = ExtractArchive(dir / name, dir / "Vyr");
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result.has_value());
    EXPECT_NE(out.find("Failed to open ZIP:  "), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "Vyr"));
  }
}

// The in-memory reader keeps what unpacking writes, skips what it skips and fails where it
// fails, keeping nothing then.
TEST(ReadArchiveEntries, KeepsWhatUnpackingWrites) {
  const std::string archive = test::MakeZip({{"good/ok.txt", "ok"},
                                             {"data\\back\\slash.dat", "bs"},
                                             {"../escape.txt", "bad"},
                                             {"C:/drive.txt", "bad"},
                                             {"data/locked.dat", "secret", 0, 1},
                                             {"empty/", ""}});
  const auto* bytes = reinterpret_cast<const uint8_t*>(archive.data());
  std::vector<ArchiveEntry> entries;
  testing::internal::CaptureStdout();
  const auto result = ReadArchiveEntries(bytes, archive.size(), "Vyr.jar", entries);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(result, std::nullopt);
  std::set<std::string> files, directories;
  for (const auto& e : entries) {
    const std::string name = e.path.generic_string();
    if (e.directory) {
      directories.insert(name);
    } else {
      // Joining name and content lets one set comparison check both.
      files.insert(name + "=" + std::string(e.bytes.begin(), e.bytes.end()));
    }
  }
  EXPECT_EQ(files, (std::set<std::string>{"good/ok.txt=ok", "data/back/slash.dat=bs"}));
  // Only empty/ has an entry of its own in the archive. The other three are the parents of the
  // files that were kept, which the reader has to add itself, and the skipped entries must add
  // none.
  EXPECT_EQ(directories, (std::set<std::string>{"good", "data/back", "data", "empty"}));
  EXPECT_NE(out.find("../escape.txt"), std::string::npos) << out;
  EXPECT_NE(out.find("Failed to open entry:  data/locked.dat"), std::string::npos) << out;

  // entries still holds the results of the first archive at this point. The check for an empty
  // vector further down therefore shows that a failure drops the old contents as well as a.dat,
  // which precedes the damage.
  const std::string damaged = test::MakeZip({{"a.dat", "a"}, {"b.dat", "bbbb", 0, 0, 7}});
  testing::internal::CaptureStdout();
  const auto failure = ReadArchiveEntries(reinterpret_cast<const uint8_t*>(damaged.data()),
                                          damaged.size(), "Vyr.jar", entries);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->playerText.find("b.dat"), std::string::npos) << failure->playerText;
  EXPECT_TRUE(entries.empty());
  const std::string notZip = "this is not an archive";
  testing::internal::CaptureStdout();
  EXPECT_TRUE(ReadArchiveEntries(reinterpret_cast<const uint8_t*>(notZip.data()), notZip.size(),
                                 "Vyr.jar", entries)
                  .has_value());
  // A null pointer with size 0 has to fail too, and not pass as an archive without entries.
  EXPECT_TRUE(ReadArchiveEntries(nullptr, 0, "Vyr.jar", entries).has_value());
  testing::internal::GetCapturedStdout();
}

TEST(UnzipDataDat, BlocksAndTheirFailureLines) {
  const std::string member = "member bytes";
  struct Case {
    const char* what;
    std::string block;
    std::string failure;  // empty: success with `contents`
    std::string contents;
  };
  // The member name must match exactly: neither DATA.DAT nor x/data.dat counts. An empty member is
  // a success with no bytes, whereas an empty block is a failure to open.
  const Case cases[] = {
      {"plain", test::DataDatBlock(member), "", member},
      {"empty member", test::DataDatBlock(""), "", ""},
      {"among others", test::MakeZip({{"a.txt", "x"}, {"data.dat", member}, {"z", ""}}), "",
       member},
      {"other name", test::MakeZip({{"DATA.DAT", member}}), "data.dat was not found in archive",
       ""},
      {"in a folder", test::MakeZip({{"x/data.dat", member}}), "data.dat was not found in archive",
       ""},
      {"not zip", "garbage bytes, not a zip block", "Failed to open archive: error code ", ""},
      {"empty block", "", "Failed to open archive: error code ", ""},
      {"encrypted", test::MakeZip({{"data.dat", member, 0, 1}}),
       "Failed to open file data.dat in archive", ""},
      {"bad checksum", test::MakeZip({{"data.dat", member, 0, 0, 7}}),
       "Failed to read file data.dat in archive", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts with three bytes so that leftovers would be noticed: a success has to replace them
    // and a failure has to clear them.
    std::vector<uint8_t> out = {1, 2, 3};
    const auto line = TryUnzipDataDat(reinterpret_cast<const uint8_t*>(c.block.data()),
                                      int64_t(c.block.size()), out);
    if (c.failure.empty()) {
      ASSERT_EQ(line, std::nullopt);
      EXPECT_EQ(std::string(out.begin(), out.end()), c.contents);
    } else {
      ASSERT_TRUE(line.has_value());
      // Compares the beginning of the line, since a case such as "error code " leaves out the
      // number that follows.
      EXPECT_EQ(line->substr(0, c.failure.size()), c.failure) << *line;
      EXPECT_TRUE(out.empty());
    }
  }
  std::vector<uint8_t> out;
  // The length of 10 does not match a null pointer, and this fails while the source is being
  // created, with a line of its own.
  const auto line = TryUnzipDataDat(nullptr, 10, out);
  ASSERT_TRUE(line.has_value());
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(line->rfind("Failed to create zip source: ", 0), 0u) << *line;
}

// The reader checks the member size it is told against the block before allocating for it.
TEST(UnzipDataDat, ImplausibleMemberSizeIsRefused) {
  std::string block = test::DataDatBlock("abcd");
  // Patch the uncompressed size in both headers to 3 GB.
  for (size_t at : {size_t(22), block.find("PK\1\2") + 24}) {
    // The uncompressed size is at offset 22 of the local header and at offset 24 of the central
    // directory record, which is found by its signature PK\1\2. Stored low byte first, 00 00 00 C0
    // is 0xC0000000, or 3221225472 bytes, for a member that has four.
    block[at] = char(0x00), block[at + 1] = char(0x00), block[at + 2] = char(0x00),
    block[at + 3] = char(0xC0);
  }
  std::vector<uint8_t> out;
  const auto line =
      TryUnzipDataDat(reinterpret_cast<const uint8_t*>(block.data()), int64_t(block.size()), out);
  ASSERT_TRUE(line.has_value());
  EXPECT_TRUE(out.empty());
}

// Thrown by the test's handler in place of ending the process, and carries the exit status to the
// catch block.
struct EndedProcess {
  int status;
};

TEST(UnzipDataDat, DamagedBlockEndsTheRunWithAMessage) {
  std::string told;
  SetErrorMessageHandler([&](std::string_view, std::string_view text) { told = text; });
  // Throwing takes control back out of UnzipDataDat, so that the test program lives on and can
  // look at the status.
  SetEndProcessHandler([](int status) { throw EndedProcess{status}; });
  std::vector<uint8_t> out;
  const std::string block = test::MakeZip({{"other.dat", "x"}});
  try {
    UnzipDataDat(reinterpret_cast<const uint8_t*>(block.data()), int64_t(block.size()), out,
                 "Vyr/data/quest/1/e.jar");
    // Reached only when UnzipDataDat returns normally, which it must not do for a block without
    // data.dat.
    ADD_FAILURE() << "the run did not end";
  } catch (const EndedProcess& e) {
    EXPECT_EQ(e.status, 1);
  }
  // Both handlers are global and would stay set for later tests. The message handler also refers
  // to the local variable told, which is gone once this test returns.
  SetEndProcessHandler(nullptr);
  SetErrorMessageHandler(nullptr);
  // The message has to give both the path passed in and the reason, so that the player can tell
  // which file is at fault.
  EXPECT_NE(told.find("Vyr/data/quest/1/e.jar"), std::string::npos) << told;
  EXPECT_NE(told.find("data.dat was not found in archive"), std::string::npos) << told;
}

}  // namespace
}  // namespace vyr
