// Unpacking Vyr.jar and reading data.dat blocks, both through libzip.
#include "resources/archive.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include "resources/durable_files.h"
#include "runtime/log.h"

namespace vyr {
namespace fs = std::filesystem;
namespace {

struct ZipCloser {
  void operator()(zip_t* za) const { zip_discard(za); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// Turns an entry name into a path below the destination, with both separators accepted.
// Returns false for names that could reach outside it; `out` is empty for names that only
// mean the destination itself.
bool SafeEntryPath(std::string_view name, fs::path& out) {
  out.clear();
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.find(':') != std::string_view::npos) return false;  // drive letters, streams
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") out /= std::string(part);
    start = end + 1;
  }
  return true;
}

// Moves the unpacked tree into an existing destination, file by file, replacing files that
// are there and leaving the others alone.
bool MergeInto(const fs::path& from, const fs::path& to, std::error_code& ec) {
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path target = to / fs::relative(it->path(), from, ec);
    if (ec) return false;
    if (it->is_directory(ec)) {
      fs::create_directories(target, ec);
    } else {
      fs::rename(it->path(), target, ec);
    }
    if (ec) return false;
  }
  return !ec;
}

FatalError EntryFailure(std::string_view archive, std::string_view entry, std::string_view why) {
  return {fmt::format("Failed to extract entry:  {} ({})", entry, why),
          fmt::format("{} could not be unpacked: the entry \"{}\" {}. Nothing was unpacked. "
                      "Check the archive and the free disk space, then start the game again.",
                      archive, entry, why)};
}

// Reads one entry whole into `write`, chunk by chunk; a short read, a damaged entry or a
// refused chunk is an error.
std::optional<std::string> ReadEntry(zip_file_t* zf, uint64_t expected,
                                     const std::function<bool(const char*, size_t)>& write) {
  char buffer[8192];
  uint64_t total = 0;
  zip_int64_t n;
  while ((n = zip_fread(zf, buffer, sizeof buffer)) > 0) {
    if (!write(buffer, size_t(n))) return std::string("could not be written completely");
    total += uint64_t(n);
  }
  if (n < 0) return fmt::format("is damaged ({})", zip_file_strerror(zf));
  if (total != expected) {
    return fmt::format("is damaged ({} of {} bytes could be read)", total, expected);
  }
  return std::nullopt;
}

// Copies one entry into `target`; a short copy or a failed write is an error.
std::optional<std::string> CopyEntry(zip_file_t* zf, uint64_t expected, const fs::path& target) {
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(target.c_str(), "wb"));
  if (!out) {
    LogStdout(fmt::format("Failed to create file:  {}", target.string()));
    return std::string("could not be created");
  }
  if (auto why = ReadEntry(zf, expected, [&](const char* data, size_t n) {
        return std::fwrite(data, 1, n, out.get()) == n;
      })) {
    return why;
  }
  // Flushed to disk before the rename makes the tree final, so a power cut cannot leave a
  // complete-looking tree of empty files.
  if (std::fflush(out.get()) != 0 || ::fsync(fileno(out.get())) != 0 ||
      std::fclose(out.release()) != 0) {
    return std::string("could not be written completely");
  }
  return std::nullopt;
}

// Where the walk over the entries puts them: directories (made before the files in them) and
// whole files. Each returns why it failed.
struct EntryTarget {
  std::function<std::optional<std::string>(const fs::path& relative)> makeDirectory;
  std::function<std::optional<std::string>(const fs::path& relative, zip_file_t* zf,
                                           uint64_t expected)>
      copyFile;
};

// The walk that unpacking and the in-memory reader share: names that could reach outside
// the destination are skipped, entries that cannot be opened are skipped (with their
// message), and the first entry that cannot be put whole is the failure.
std::optional<FatalError> WalkEntries(zip_t* za, std::string_view archiveName,
                                      const EntryTarget& target) {
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* rawName = zip_get_name(za, uint64_t(i), 0);
    if (!rawName || !*rawName) continue;
    const std::string_view name = rawName;
    fs::path relative;
    if (!SafeEntryPath(name, relative)) {
      LogStdout(fmt::format("Skipped entry outside the destination:  {}", name));
      continue;
    }
    const bool isDirectory = name.back() == '/' || name.back() == '\\';
    if (auto why = target.makeDirectory(isDirectory ? relative : relative.parent_path())) {
      return EntryFailure(archiveName, name, *why);
    }
    if (isDirectory || relative.empty()) continue;

    zip_stat_t st;
    zip_stat_init(&st);
    ZipFilePtr zf(zip_fopen_index(za, uint64_t(i), 0));
    if (!zf || zip_stat_index(za, uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
      LogStdout(fmt::format("Failed to open entry:  {}", name));
      continue;
    }
    if (auto why = target.copyFile(relative, zf.get(), st.size)) {
      return EntryFailure(archiveName, name, *why);
    }
    if (zip_fclose(zf.release()) != 0) return EntryFailure(archiveName, name, "is damaged");
  }
  return std::nullopt;
}

}  // namespace

FatalResult ExtractArchive(const fs::path& archivePath, const fs::path& destination) {
  const std::string archiveName = archivePath.filename().string();
  int code = 0;
  ZipPtr za(zip_open(archivePath.c_str(), ZIP_RDONLY, &code));
  if (!za) {
    LogStdout(fmt::format("Failed to open ZIP:  {}", archivePath.string()));
    return FatalError{
        fmt::format("Failed to open ZIP:  {} ({})", archivePath.string(), ZipErrorText(code)),
        fmt::format("{} could not be opened as a ZIP archive ({}).", archiveName,
                    ZipErrorText(code))};
  }

  fs::path dest = destination;
  if (!dest.has_filename()) dest = dest.parent_path();
  const fs::path temp = dest.parent_path() / (dest.filename().string() + ".unpacking");
  std::error_code ec;
  fs::remove_all(temp, ec);  // left by an interrupted earlier launch
  auto fail = [&](FatalError error) -> FatalResult {
    LogStdout(error.logLine);
    std::error_code ignored;
    fs::remove_all(temp, ignored);
    return error;
  };
  fs::create_directories(temp, ec);
  if (ec) {
    return fail({fmt::format("create_directories: {}: {}", temp.string(), ec.message()),
                 fmt::format("The folder {} could not be created to unpack {} ({}).", temp.string(),
                             archiveName, ec.message())});
  }

  const EntryTarget onDisk{[&](const fs::path& relative) -> std::optional<std::string> {
                             const fs::path directory = temp / relative;
                             fs::create_directories(directory, ec);
                             if (!ec) return std::nullopt;
                             return fmt::format("could not be unpacked: create_directories: {}: {}",
                                                directory.string(), ec.message());
                           },
                           [&](const fs::path& relative, zip_file_t* zf, uint64_t expected) {
                             return CopyEntry(zf, expected, temp / relative);
                           }};
  if (auto error = WalkEntries(za.get(), archiveName, onDisk)) return fail(*error);
  za.reset();

  if (fs::is_directory(dest, ec)) {
    if (!MergeInto(temp, dest, ec)) {
      return fail({fmt::format("Failed to move the unpacked files into {}: {}", dest.string(),
                               ec.message()),
                   fmt::format("The unpacked files could not be moved into {} ({}).", dest.string(),
                               ec.message())});
    }
    fs::remove_all(temp, ec);
    return std::nullopt;
  }
  fs::rename(temp, dest, ec);
  if (!ec) SyncDirectory(dest.parent_path());
  if (ec) {
    return fail(
        {fmt::format("Failed to rename {} to {}: {}", temp.string(), dest.string(), ec.message()),
         fmt::format("The unpacked folder could not be renamed to {} ({}).", dest.string(),
                     ec.message())});
  }
  return std::nullopt;
}

FatalResult ReadArchiveEntries(const uint8_t* bytes, size_t size, std::string_view archiveName,
                               std::vector<ArchiveEntry>& out) {
  out.clear();
  zip_error_t error;
  zip_error_init(&error);
  // libzip takes an empty source for an empty archive; an empty file is not a ZIP archive.
  zip_source_t* src = size == 0 ? nullptr : zip_source_buffer_create(bytes, size, 0, &error);
  ZipPtr za(src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr);
  if (!za) {
    if (src) zip_source_free(src);
    const std::string why = size == 0 ? ZipErrorText(ZIP_ER_NOZIP) : zip_error_strerror(&error);
    zip_error_fini(&error);
    LogStdout(fmt::format("Failed to open ZIP:  {}", archiveName));
    return FatalError{
        fmt::format("Failed to open ZIP:  {} ({})", archiveName, why),
        fmt::format("{} could not be opened as a ZIP archive ({}).", archiveName, why)};
  }
  zip_error_fini(&error);
  std::set<fs::path> directories;
  const EntryTarget inMemory{
      [&](const fs::path& relative) -> std::optional<std::string> {
        if (!relative.empty() && directories.insert(relative).second) {
          out.push_back({relative, true, {}});
        }
        return std::nullopt;
      },
      [&](const fs::path& relative, zip_file_t* zf, uint64_t expected) {
        ArchiveEntry& entry = out.emplace_back(ArchiveEntry{relative, false, {}});
        return ReadEntry(zf, expected, [&](const char* data, size_t n) {
          entry.bytes.insert(entry.bytes.end(), data, data + n);
          return true;
        });
      }};
  if (auto failure = WalkEntries(za.get(), archiveName, inMemory)) {
    LogStdout(failure->logLine);
    out.clear();
    return failure;
  }
  return std::nullopt;
}

std::optional<std::string> TryUnzipDataDat(const uint8_t* bytes, int64_t length,
                                           std::vector<uint8_t>& out) {
  out.clear();
  if (length < 0 || (!bytes && length != 0)) {
    return fmt::format("Failed to create zip source: {}", ZipErrorText(ZIP_ER_INVAL));
  }
  // libzip takes an empty source for an empty archive; an empty block is not a ZIP block.
  if (length == 0) {
    return fmt::format("Failed to open archive: error code {}", ZipErrorText(ZIP_ER_NOZIP));
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(bytes, uint64_t(length), 0, &error);
  if (!src) {
    std::string line = fmt::format("Failed to create zip source: {}", zip_error_strerror(&error));
    zip_error_fini(&error);
    return line;
  }
  ZipPtr za(zip_open_from_source(src, ZIP_RDONLY, &error));
  if (!za) {
    zip_source_free(src);
    std::string line =
        fmt::format("Failed to open archive: error code {}", zip_error_strerror(&error));
    zip_error_fini(&error);
    return line;
  }
  zip_error_fini(&error);

  const zip_int64_t index = zip_name_locate(za.get(), "data.dat", 0);
  if (index < 0) return std::string("data.dat was not found in archive");
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(za.get(), uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    return std::string("Failed to stat file data.dat in archive");
  }
  // The size comes from the block itself: refuse sizes no honest block of this length holds
  // (deflate packs at most about 1032:1) before allocating for them.
  constexpr uint64_t kMaxMember = 64u << 20;
  if (st.size > kMaxMember || st.size > uint64_t(length) * 1100 + 4096) {
    return std::string("Failed to read file data.dat in archive");
  }
  ZipFilePtr zf(zip_fopen_index(za.get(), uint64_t(index), 0));
  if (!zf) return std::string("Failed to open file data.dat in archive");
  out.resize(st.size);
  uint64_t total = 0;
  while (total < st.size) {
    const zip_int64_t n = zip_fread(zf.get(), out.data() + total, st.size - total);
    if (n <= 0) break;
    total += uint64_t(n);
  }
  // One more read reaches the end of the member, where the checksum is verified.
  uint8_t extra;
  if (total != st.size || zip_fread(zf.get(), &extra, 1) != 0) {
    out.clear();
    return std::string("Failed to read file data.dat in archive");
  }
  return std::nullopt;
}

void UnzipDataDat(const uint8_t* bytes, int64_t length, std::vector<uint8_t>& out,
                  std::string_view source) {
  if (auto line = TryUnzipDataDat(bytes, length, out)) {
    EndWithFatalError({*line, fmt::format("A data block in {} is damaged and cannot be read "
                                          "({}).",
                                          source, *line)});
  }
}

}  // namespace vyr
