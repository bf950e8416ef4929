// Building the demo content, changed per test.
#include "boot_content.h"

#include <fstream>

#include "packed_content.h"
#include "runtime/byte_order.h"
#include "test_support.h"

namespace vyr::test {
namespace fs = std::filesystem;

fs::path BuildDemoData(const fs::path& dir, const std::function<void(nlohmann::json&)>& patch,
                       std::string& error) {
  // The source tree, not __FILE__: a compiler cache may make __FILE__ relative to the build.
  const fs::path demo = fs::path(VYR_SOURCE_DIR) / "content/demo";
  const fs::path source = dir / "content", data = dir / "data";
  std::error_code ec;
  fs::remove_all(source, ec);
  fs::create_directories(source, ec);
  fs::copy(demo, source, fs::copy_options::recursive, ec);
  if (ec) {
    error = "could not copy " + demo.string() + ": " + ec.message();
    return {};
  }
  nlohmann::json manifest = nlohmann::json::parse(std::ifstream(source / "pack.json"));
  if (patch) patch(manifest);
  std::ofstream(source / "pack.json", std::ios::trunc) << manifest.dump(1);
  const int status = PackCached("build", source, data, "--quiet", error);
  return status == 0 ? data : fs::path();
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
