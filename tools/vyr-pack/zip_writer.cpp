// ZIP output through libzip, into memory or into a file.
#include "zip_writer.h"

#include <zip.h>

#include <ctime>
#include <fstream>
#include <fmt/format.h>

namespace pack {
namespace {

// 2026-01-01 00:00 local time: a fixed stamp keeps rebuilt archives identical.
time_t FixedStamp() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 1;
  t.tm_isdst = -1;
  // ZIP entries store local time without a zone, so a stamp built as local time gives the same
  // stored fields in whichever zone the build runs.
  return std::mktime(&t);
}

// Copies the text before zip_error_fini, which may free the string behind it. The error is used up
// afterwards.
std::string ZipMessage(zip_error_t* err) {
  std::string text = zip_error_strerror(err);
  zip_error_fini(err);
  return text;
}

void AddMembers(zip_t* za, const std::vector<std::pair<std::string, Bytes>>& members) {
  const time_t stamp = FixedStamp();
  for (const auto& [name, bytes] : members) {
    zip_int64_t index;
    if (!name.empty() && name.back() == '/') {
      index = zip_dir_add(za, name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // The last argument 0 means libzip neither copies nor frees the bytes, so `members` must
      // stay alive and unchanged until zip_close.
      zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
      if (!src) throw PackError(fmt::format("zip: cannot add {}: {}", name, zip_strerror(za)));
      // On success the archive owns the source; only a failed add leaves it to be freed here. With
      // the overwrite flag, a repeated file name replaces the earlier entry instead of failing.
      index = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
      if (index < 0) {
        zip_source_free(src);
      } else {
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
      }
    }
    if (index < 0) throw PackError(fmt::format("zip: cannot add {}: {}", name, zip_strerror(za)));
    zip_file_set_mtime(za, static_cast<zip_uint64_t>(index), stamp, 0);
  }
}

}  // namespace

Bytes MakeDataDatBlock(const Bytes& content) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
  if (!buffer) throw PackError("zip: " + ZipMessage(&err));
  // The opened archive takes over one reference and drops it on close or discard. This extra one
  // keeps the buffer alive so that the finished archive can be read back.
  zip_source_keep(buffer);
  zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
  if (!za) {
    zip_source_free(buffer);
    throw PackError("zip: " + ZipMessage(&err));
  }
  // libzip reads the member's bytes at close: they must outlive zip_close.
  const std::vector<std::pair<std::string, Bytes>> members = {{"data.dat", content}};
  try {
    AddMembers(za, members);
  } catch (...) {
    zip_discard(za);
    zip_source_free(buffer);
    throw;
  }
  // A failed zip_close leaves the archive open, so it still needs zip_discard, and its error text
  // must be copied before that.
  if (zip_close(za) != 0) {
    std::string text = zip_strerror(za);
    zip_discard(za);
    zip_source_free(buffer);
    throw PackError("zip: " + text);
  }
  Bytes out;
  if (zip_source_open(buffer) == 0) {
    zip_source_seek(buffer, 0, SEEK_END);
    zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    if (size > 0) {
      out.resize(static_cast<size_t>(size));
      zip_int64_t got = zip_source_read(buffer, out.data(), out.size());
      // A short read is treated like a failed open: `out` stays empty and the check at the end
      // throws, as an archive with one member has at least some bytes.
      if (got != size) out.clear();
    }
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  if (out.empty()) throw PackError("zip: the data.dat block came out empty");
  return out;
}

void WriteZipFile(const std::filesystem::path& path,
                  const std::vector<std::pair<std::string, Bytes>>& members) {
  int code = 0;
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (members.empty()) {
    // libzip writes no file for an archive without entries; an empty archive is just its end
    // record.
    static const char kEmptyZip[22] = {'P', 'K', 5, 6};
    std::ofstream out(path, std::ios::binary);
    // The flush brings a write error out here, while it can still be reported, rather than in the
    // destructor.
    if (!out.write(kEmptyZip, sizeof kEmptyZip).flush())
      throw PackError(fmt::format("cannot write {}", path.string()));
    return;
  }
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!za) {
    zip_error_t err;
    // zip_open reports only an integer code, which has to be wrapped in a zip_error_t before
    // ZipMessage can turn it into text.
    zip_error_init_with_code(&err, code);
    throw PackError(fmt::format("cannot create {}: {}", path.string(), ZipMessage(&err)));
  }
  try {
    AddMembers(za, members);
  } catch (...) {
    zip_discard(za);
    throw;
  }
  // libzip compresses and writes the members at close, so a full disk, for example, shows up here
  // and not in AddMembers.
  if (zip_close(za) != 0) {
    std::string text = zip_strerror(za);
    zip_discard(za);
    throw PackError(fmt::format("cannot write {}: {}", path.string(), text));
  }
}

}  // namespace pack
