// Building and loading builder-made game data for the tests.
#include "packed_content.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

#include "host/reset_state.h"
#include "resources/game_state.h"
#include "resources/archive.h"
#include "resources/installers.h"
#include "resources/messages.h"
#include "resources/resource_index.h"
#include "resources/scratchpad.h"
#include "runtime/paths.h"
#include "test_support.h"

namespace vyr::test {

int RunCommand(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ToolCommand(const std::string& tool) {
  return "'" + std::string(VYR_TOOLS_DIR) + "/" + tool + "/" + tool + "'";
}

int RunVyrPack(const std::string& args, std::string& output) {
  return RunCommand(ToolCommand("vyr-pack") + " " + args, output);
}

namespace {

namespace fs = std::filesystem;

// FNV-1a, 64 bits: stable across processes, unlike std::hash, which the key needs.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  void Add(const std::string& s) {
    const uint64_t n = s.size();
    Add(&n, sizeof n);  // the length first, so that "ab"+"c" and "a"+"bc" differ
    Add(s.data(), s.size());
  }
};

const fs::path kPackTool = fs::path(VYR_TOOLS_DIR) / "vyr-pack/vyr-pack";

// The builder binary's identity: its size and modification time, which every rebuild changes.
std::string ToolStamp() {
  struct stat st {};
  if (stat(kPackTool.c_str(), &st) != 0) return "absent";
  Fnv f;
  f.Add(fmt::format("{}/{}.{}", st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
  return fmt::format("{:016x}", f.h);
}

// Every regular file under `dir`, as paths relative to it, in a stable order.
std::vector<fs::path> FilesUnder(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), dir));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Whether `path` (canonical) lies in `root` (canonical) or is it.
bool Inside(const fs::path& path, const fs::path& root) {
  const fs::path rel = path.lexically_relative(root);
  return !rel.empty() && *rel.begin() != "..";
}

// The files and folders outside `root` (the canonical source folder) that the strings of a JSON
// file in `base` name (an absolute path or one that climbs out with ".."), as the builder
// resolves them, against the naming file's folder: a test may assemble its data from
// the demo's own files, and an edit to those must make a new build. A string that names nothing
// outside (an empty text, a path back into the folder) adds nothing: the folder's files are
// keyed by their bytes already, and its own path differs in every test process, which would
// make every key new.
void CollectOutsidePaths(const nlohmann::json& value, const fs::path& base, const fs::path& root,
                         std::vector<fs::path>& found) {
  if (value.is_object() || value.is_array()) {
    for (const auto& item : value) CollectOutsidePaths(item, base, root, found);
    return;
  }
  if (!value.is_string()) return;
  const fs::path named(value.get<std::string>());
  if (named.empty() || (!named.is_absolute() && *named.begin() != "..")) return;
  std::error_code ec;
  const fs::path resolved = fs::weakly_canonical(base / named, ec);
  if (!ec && !Inside(resolved, root) && fs::exists(resolved, ec)) found.push_back(resolved);
}

}  // namespace

std::string PackCacheKey(const std::string& verb, const fs::path& source,
                         const std::string& extra) {
  Fnv f;
  f.Add(verb);
  f.Add(extra);
  std::vector<fs::path> outside;
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(source, ec);
  for (const auto& rel : FilesUnder(source)) {
    const std::string content = ReadFile(source / rel);
    f.Add(rel.generic_string());
    f.Add(content);
    if (rel.extension() == ".json") {
      const auto parsed = nlohmann::json::parse(content, nullptr, /*allow_exceptions=*/false);
      if (!parsed.is_discarded())
        CollectOutsidePaths(parsed, (root / rel).parent_path(), root, outside);
    }
  }
  std::sort(outside.begin(), outside.end());
  outside.erase(std::unique(outside.begin(), outside.end()), outside.end());
  for (const auto& path : outside) {
    f.Add(path.generic_string());
    if (fs::is_directory(path)) {
      for (const auto& rel : FilesUnder(path)) {
        f.Add(rel.generic_string());
        f.Add(ReadFile(path / rel));
      }
    } else {
      f.Add(ReadFile(path));
    }
  }
  return fmt::format("{:016x}", f.h);
}

int PackCached(const std::string& verb, const fs::path& source, const fs::path& out,
               const std::string& extra, std::string& output) {
  // One folder per builder binary; the first process to use a new one clears the others.
  const fs::path root = fs::path(VYR_BUILD_DIR) / "tests/pack-cache";
  const fs::path stampDir = root / ToolStamp();
  std::error_code ec;
  fs::create_directories(root, ec);
  if (fs::create_directory(stampDir, ec)) {
    for (const auto& e : fs::directory_iterator(root, ec)) {
      if (e.path() != stampDir) fs::remove_all(e.path(), ec);
    }
  }
  const fs::path entry = stampDir / PackCacheKey(verb, source, extra);
  if (!fs::exists(entry / "complete")) {
    // Built beside the entry and renamed into place, so that a parallel test sees either no
    // entry or a whole one.
    const fs::path building = entry.string() + fmt::format(".building-{}", getpid());
    fs::remove_all(building, ec);
    fs::create_directories(building, ec);
    const int status = RunVyrPack(fmt::format("{} '{}' --out '{}' {}", verb, source.string(),
                                              (building / "out").string(), extra),
                                  output);
    if (status != 0) {
      fs::remove_all(building, ec);
      return status;
    }
    std::ofstream(building / "complete") << "";
    fs::rename(building, entry, ec);
    if (ec) fs::remove_all(building, ec);  // a parallel test renamed its copy first
  }
  // Into `out` as the builder writes: beside whatever the folder already holds.
  fs::create_directories(out, ec);
  fs::copy(entry / "out", out, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
           ec);
  if (ec) {
    output = "could not copy the built data from " + entry.string() + ": " + ec.message();
    return -1;
  }
  return 0;
}

std::string LoadBuiltData(const std::filesystem::path& data) {
  ResetAllState();
  SetDataDir(data);
  if (auto error = ReadScratchpadFile(data / "Vyr.sp", Store.Scratchpad)) return error->logLine;
  LoadHeader();
  if (auto error = TryLoadDataSegments()) return error->logLine;
  if (auto error = ExtractArchive(data / "Vyr.jar", data / "Vyr")) return error->logLine;
  if (auto error = TryBuildResourceIndex(data / "Vyr")) return error->logLine;
  return {};
}

std::string LoadPackedContent(const nlohmann::json& manifest, const std::filesystem::path& dir) {
  const auto source = dir / "content";
  const auto out = dir / "out";
  std::filesystem::create_directories(source);
  WriteFile(source / "pack.json", manifest.dump(2));
  std::string output;
  if (PackCached("build", source, out, "--quiet", output) != 0) {
    return "vyr-pack failed: " + output;
  }
  return LoadBuiltData(out);
}

std::string LoadDemoContent(const std::filesystem::path& dir) {
  // Built from the source tree itself: the cache keys it by its files, and the builder only
  // reads it, so no copy is needed.
  const auto out = dir / "out";
  std::string output;
  if (PackCached("build", fs::path(VYR_SOURCE_DIR) / "content/demo", out, "--quiet", output) != 0) {
    return "vyr-pack failed: " + output;
  }
  return LoadBuiltData(out);
}

}  // namespace vyr::test
