// Game data for the boot and title tests: the demo content folder, changed by the test, built
// with vyr-pack into a data folder the game binary can run on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vyr::test {

// Copies content/demo to `dir`/content, lets `patch` change its pack.json, and builds it into
// `dir`/data; without a patch, builds content/demo itself. Returns the data folder, or an empty
// path (with `error` set) when the build failed.
std::filesystem::path BuildDemoData(const std::filesystem::path& dir,
                                    const std::function<void(nlohmann::json&)>& patch,
                                    std::string& error);

// A suite whose cases share one build of the unchanged demo, made when the suite starts; the
// data folder is `*data_`.
class DemoDataSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static std::filesystem::path* data_;
};

// Save-record words of a playable save at chapter `chapter` with `marker` and `returnMode`.
void PutSave(nlohmann::json& manifest, int32_t chapter, int32_t marker, int32_t returnMode);

// A big-endian word of a file's bytes.
int32_t FileWord(const std::string& bytes, size_t offset);

}  // namespace vyr::test
