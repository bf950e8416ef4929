// Building the resource index from Vyr/data and looking keys up with path semantics.
#include "resources/resource_index.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <system_error>

#include "runtime/log.h"
#include "runtime/paths.h"

namespace vyr {
namespace fs = std::filesystem;

ResourceRecord Resources;

// Frees every loaded file, so pointers handed out earlier by FindResource must not be used after
// this call.
void ResetResources() {
  Resources = ResourceRecord{};
}

namespace {
bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}
}  // namespace

// 64-bit FNV-1a over the path, with each run of separators mixed in as a single backslash. Keys
// that ResourcePathEqual calls equal must hash alike, or lookups would miss them: "data//a" and
// "data\a" give the same value. Change the two together.
size_t ResourcePathHash::operator()(std::string_view path) const {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](unsigned char c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  for (size_t i = 0; i < path.size();) {
    if (IsSeparator(path[i])) {
      mix('\\');
      while (i < path.size() && IsSeparator(path[i])) ++i;
    } else {
      mix(static_cast<unsigned char>(path[i++]));
    }
  }
  return size_t(h);
}

bool ResourcePathEqual::operator()(std::string_view a, std::string_view b) const {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool sa = IsSeparator(a[i]), sb = IsSeparator(b[j]);
    if (sa != sb) return false;
    if (sa) {
      while (i < a.size() && IsSeparator(a[i])) ++i;
      while (j < b.size() && IsSeparator(b[j])) ++j;
    } else {
      if (a[i++] != b[j++]) return false;
    }
  }
  // Both paths must be used up: "data/" against "data" leaves one separator over and does not
  // match.
  return i == a.size() && j == b.size();
}

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Takes the size by seeking to the end, then rewinds and reads everything in one call. An empty
// result means success; after a failed read `out` may already be resized.
FatalResult ReadWholeFile(const fs::path& path, std::vector<uint8_t>& out) {
  const FatalError cannotOpen{fmt::format("Cannot open file: {}.", path.string()),
                              fmt::format("The game file {} could not be read.", path.string())};
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return cannotOpen;
  const long size = std::ftell(f.get());
  if (size < 0 || size > std::numeric_limits<int32_t>::max()) return cannotOpen;
  if (std::fseek(f.get(), 0, SEEK_SET) != 0) return cannotOpen;
  out.resize(size_t(size));
  // An empty file skips the read and counts as loaded, with no bytes.
  if (size > 0 && std::fread(out.data(), 1, out.size(), f.get()) != out.size()) {
    return cannotOpen;
  }
  return std::nullopt;
}

}  // namespace

FatalResult TryBuildResourceIndex(const fs::path& vyrDir) {
  const fs::path dataDir = vyrDir / "data";
  std::error_code ec;
  if (!fs::is_directory(dataDir, ec)) {
    return FatalError{"Vyr/ directory does not exist.",
                      fmt::format("The game data folder {} is missing. Delete the folder {} so "
                                  "that the game unpacks it again from Vyr.jar.",
                                  dataDir.string(), vyrDir.string())};
  }
  // A failure to open or advance the walk stays in `ec` and is reported after the loop.
  for (fs::recursive_directory_iterator it(dataDir, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    // A separate code, so an entry whose type can't be read is skipped without ending the walk.
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::vector<uint8_t> bytes;
    if (auto error = ReadWholeFile(it->path(), bytes)) return error;
    // The key keeps its leading folder, as in "data/x" for a file x directly in the data folder.
    Resources.ResourceIndex.try_emplace(it->path().lexically_relative(vyrDir).string(),
                                        std::move(bytes));
  }
  if (ec) {
    return FatalError{fmt::format("Cannot read directory: {}: {}.", dataDir.string(), ec.message()),
                      fmt::format("The game data folder {} could not be read ({}).",
                                  dataDir.string(), ec.message())};
  }
  return std::nullopt;
}

void BuildResourceIndex() {
  if (auto error = TryBuildResourceIndex(DataPath("Vyr"))) EndWithFatalError(*error);
}

// Null means no such key, while an empty file gives a non-null pointer to an empty vector. The
// index keeps ownership of the bytes.
const std::vector<uint8_t>* FindResource(std::string_view key) {
  const auto it = Resources.ResourceIndex.find(std::string(key));
  return it == Resources.ResourceIndex.end() ? nullptr : &it->second;
}

}  // namespace vyr
