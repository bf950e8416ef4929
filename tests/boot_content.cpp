// Building the demo content, changed per test.
#include "boot_content.h"

#include <climits>
#include <cstdint>
#include <fstream>
#include <utility>
#include <vector>

#include "packed_content.h"
#include "resources/scratchpad.h"
#include "runtime/byte_order.h"
#include "test_support.h"

namespace vyr::test {
namespace fs = std::filesystem;

namespace {

// The words of Vyr.sp that a patch of the manifest sets, as (offset in the file, value), when all
// it changes is words of the header and the save record: the builder writes those as they stand,
// after everything else, so they can be put on the build of the unchanged demo. False when the
// patch changes anything else (or a word the builder computes, or takes a word away).
bool PatchedWords(const nlohmann::json& before, const nlohmann::json& after,
                  std::vector<std::pair<size_t, uint32_t>>& words) {
  if (!before.is_object() || !after.is_object()) return false;
  nlohmann::json restBefore = before, restAfter = after;
  for (const char* section : {"header", "save"}) {
    restBefore.erase(section);
    restAfter.erase(section);
  }
  if (restBefore != restAfter) return false;
  struct Section {
    const char* name;
    size_t offset;  // of word 0 in the file: the container header, then the image
    int count;
  };
  const Section header{"header", kFileHeaderSize, kHeaderWords};
  const Section save{"save", kFileHeaderSize + kSaveRecordOffset, kSaveRecordWords};
  for (const Section& section : {header, save}) {
    const nlohmann::json b = before.value(section.name, nlohmann::json::object());
    const nlohmann::json a = after.value(section.name, nlohmann::json::object());
    if (!a.is_object() || !b.is_object()) return false;
    for (const auto& [key, value] : b.items()) {
      if (!a.contains(key)) return false;
    }
    for (const auto& [key, value] : a.items()) {
      if (b.contains(key) && b[key] == value) continue;
      size_t used = 0;
      int index = -1;
      try {
        index = std::stoi(key, &used);
      } catch (const std::exception&) {
        return false;
      }
      if (used != key.size() || index < 0 || index >= section.count) return false;
      if (section.offset == header.offset && (index <= 36 || (index >= 40 && index <= 48)))
        return false;
      if (!value.is_number_integer()) return false;
      const int64_t v = value.get<int64_t>();
      if (v < INT32_MIN || v > int64_t(UINT32_MAX)) return false;
      words.emplace_back(section.offset + 4 * size_t(index), uint32_t(v));
    }
  }
  return true;
}

}  // namespace

fs::path BuildDemoData(const fs::path& dir, const std::function<void(nlohmann::json&)>& patch,
                       std::string& error) {
  // The source tree, not __FILE__: a compiler cache may make __FILE__ relative to the build.
  const fs::path demo = fs::path(VYR_SOURCE_DIR) / "content/demo";
  const fs::path source = dir / "content", data = dir / "data";
  // The unchanged demo is built from the source tree itself, which the builder only reads: no
  // copy, and the same cached build as every other test of the unchanged demo.
  if (!patch) return PackCached("build", demo, data, "--quiet", error) == 0 ? data : fs::path();
  std::error_code ec;
  fs::remove_all(source, ec);
  fs::create_directories(source, ec);
  fs::copy(demo, source, fs::copy_options::recursive, ec);
  if (ec) {
    error = "could not copy " + demo.string() + ": " + ec.message();
    return {};
  }
  const std::string demoManifest = ReadFile(demo / "pack.json");
  const nlohmann::json before = nlohmann::json::parse(demoManifest);
  nlohmann::json manifest = before;
  patch(manifest);  // which may also change the copied files
  // Most tests only set words of the save and the header: those need no build of their own
  // when the patch left every other file as the demo has it.
  std::vector<std::pair<size_t, uint32_t>> words;
  const bool wordsOnly =
      PatchedWords(before, manifest, words) &&
      PackCacheKey("build", source, "--quiet") == PackCacheKey("build", demo, "--quiet");
  std::ofstream(source / "pack.json", std::ios::trunc) << manifest.dump(1);
  if (!wordsOnly) {
    return PackCached("build", source, data, "--quiet", error) == 0 ? data : fs::path();
  }
  if (PackCached("build", demo, data, "--quiet", error) != 0) return {};
  std::string sp = ReadFile(data / "Vyr.sp");
  for (const auto& [offset, value] : words) {
    if (offset + 4 > sp.size()) {
      error = "the built Vyr.sp is too short for the patched words";
      return {};
    }
    WriteBE32(reinterpret_cast<uint8_t*>(sp.data()) + offset, value);
  }
  WriteFile(data / "Vyr.sp", sp);
  return data;
}

void PutSave(nlohmann::json& manifest, int32_t chapter, int32_t marker, int32_t returnMode) {
  auto& save = manifest["save"];
  save["1"] = 40;   // x
  save["2"] = 60;   // y
  save["3"] = 100;  // maximum HP
  save["4"] = 100;  // HP
  save["9"] = 1;    // folders owned
  save["16"] = returnMode;
  save["355"] = chapter;
  save["356"] = marker;
}

int32_t FileWord(const std::string& bytes, size_t offset) {
  if (offset + 4 > bytes.size()) return 0;
  return int32_t(ReadBE32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset));
}

std::filesystem::path* DemoDataSuite::data_ = nullptr;

void DemoDataSuite::SetUpTestSuite() {
  std::string error;
  data_ = new fs::path(BuildDemoData(TempDir(), nullptr, error));
  ASSERT_FALSE(data_->empty()) << error;
}

void DemoDataSuite::TearDownTestSuite() {
  delete data_;
  data_ = nullptr;
}

}  // namespace vyr::test
