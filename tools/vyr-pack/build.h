// `vyr-pack build`: reads a content folder's pack.json and writes Vyr.jar and Vyr.sp.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "bytes.h"

namespace pack {

struct BuildResult {
  size_t jarEntries = 0;
  size_t imageSize = 0;
};

BuildResult Build(const std::filesystem::path& sourceDir, const std::filesystem::path& outDir);

// Content named by a manifest value (a file name or an object with one generator key); see
// README.md. `where` names the manifest key for error messages.
Bytes MakeContent(const nlohmann::json& spec, const std::filesystem::path& baseDir,
                  const std::string& where);

// Generators of the game tables register here, keyed by their manifest key.
using Generator = std::function<Bytes(
    const nlohmann::json& value, const std::filesystem::path& baseDir, const std::string& where)>;
void RegisterGenerator(const std::string& key, Generator generator);

Bytes ReadFileBytes(const std::filesystem::path& path);
nlohmann::json ReadJson(const std::filesystem::path& path);

}  // namespace pack
