// Command line of the content builder: build a content folder, or inspect a built Vyr.sp.
#include <cstdio>
#include <iostream>
#include <string>
#include <fmt/format.h>

#include "build.h"
#include "inspect.h"

namespace {

int Usage() {
  std::fputs(
      "usage: vyr-pack build SOURCE_DIR --out DIR [--quiet]\n"
      "         writes DIR/Vyr.jar and DIR/Vyr.sp from SOURCE_DIR/pack.json\n"
      "       vyr-pack inspect FILE\n"
      "         prints a summary of a Vyr.sp; exit status 1 when it finds problems\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 1 && args[0] == "build") {
      std::string source, out;
      bool quiet = false;
      for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size())
          out = args[++i];
        else if (args[i] == "--quiet")
          quiet = true;
        else if (source.empty() && args[i].rfind("--", 0) != 0)
          source = args[i];
        else
          return Usage();
      }
      if (source.empty() || out.empty()) return Usage();
      auto result = pack::Build(source, out);
      if (!quiet)
        fmt::print("vyr-pack: wrote {}/Vyr.jar ({} entries) and {}/Vyr.sp ({}-byte image)\n", out,
                   result.jarEntries, out, result.imageSize);
      return 0;
    }
    if (args.size() == 2 && args[0] == "inspect") return pack::Inspect(args[1], std::cout) ? 1 : 0;
    return Usage();
  } catch (const std::exception& e) {
    fmt::print(stderr, "vyr-pack: error: {}\n", e.what());
    return 1;
  }
}
