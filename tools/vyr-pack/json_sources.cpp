// Generator sources kept in their own JSON files: {"load": {"file": "x.json", "as": KEY}} reads
// the file and hands its value to generator KEY, relative to the file's folder, so long tables
// (message lists, name lists) need not sit inline in the manifest.
#include <fmt/format.h>

#include "build.h"

namespace pack {
namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

Bytes Load(const json& value, const fs::path& baseDir, const std::string& where) {
  if (!value.is_object() || !value.contains("file") || !value.contains("as") ||
      !value["file"].is_string() || !value["as"].is_string()) {
    throw PackError(where + R"(: expected {"file": "x.json", "as": "generator"})");
  }
  const fs::path path = baseDir / value["file"].get<std::string>();
  json spec = json::object();
  spec[value["as"].get<std::string>()] = ReadJson(path);
  return MakeContent(spec, path.parent_path(), fmt::format("{} ({})", where, path.string()));
}

const bool kRegistered = [] {
  RegisterGenerator("load", Load);
  return true;
}();

}  // namespace
}  // namespace pack
