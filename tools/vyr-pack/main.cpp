// Command line of the content builder: build a content folder, or inspect a built Vyr.sp.
#include <cstdio>
#include <iostream>
#include <string>
#include <fmt/format.h>

#include "build.h"
#include "inspect.h"
#include "rank_files.h"

namespace {

// Prints the text to stderr and supplies the exit status, so main can write return Usage(). Status
// 2 marks a bad command line, apart from 1 for a failed run or an inspection that found problems.
int Usage() {
  std::fputs(
      "usage: vyr-pack build SOURCE_DIR --out DIR [--quiet]\n"
      "         writes DIR/Vyr.jar and DIR/Vyr.sp from SOURCE_DIR/pack.json\n"
      "       vyr-pack inspect FILE\n"
      "         prints a summary of a Vyr.sp; exit status 1 when it finds problems\n"
      "       vyr-pack rank SOURCE_DIR --out DIR\n"
      "         writes the twelve ranking battle files DIR/rank/1.dat .. 12.dat\n",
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
      // The source folder and the options may come in any order, and a repeated --out keeps the
      // last value. An --out with nothing after it matches no branch, since it begins with "--",
      // and so ends in the usage text, as does a second folder.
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
    // Unlike build, this form is positional: exactly four arguments, with --out in third place.
    if (args.size() == 4 && args[0] == "rank" && args[2] == "--out") {
      const int written = pack::WriteRankFiles(args[1], args[3]);
      fmt::print("vyr-pack: wrote {} ranking battle files to {}/rank\n", written, args[3]);
      return 0;
    }
    if (args.size() == 2 && args[0] == "inspect") return pack::Inspect(args[1], std::cout) ? 1 : 0;
    return Usage();
  } catch (const std::exception& e) {
    // Exceptions thrown by any of the three commands end up here as a single line on stderr.
    fmt::print(stderr, "vyr-pack: error: {}\n", e.what());
    return 1;
  }
}
