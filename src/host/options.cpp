// Command-line parsing.
#include "host/options.h"

#include <charconv>

#include <fmt/format.h>

#include "host/test_scene.h"

namespace vyr {
namespace {

// Turns the argument list into a CommandLine record and holds one such record for the rest of the
// process to read. ParseCommandLine walks the list once and writes into a record supplied by its
// caller, passing number texts to ParseNumber and turn lists to ParseTurnList. It does not touch
// the record stored here: a finished one has to be handed to SetOptions, and Options returns it
// from then on. Before that call, Options returns the defaults set in the struct.
CommandLine options;

// Accepts the text only if the whole of it is one number that fits T. An empty text, a leading
// space or plus sign and an overflowing value fail, and with an unsigned T so does a minus sign.
// On failure value keeps what it held before.
template <class T>
bool ParseNumber(const std::string& text, T& value) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops without an error at the first character it cannot use: "12x" yields 12 with p
  // at the x, and without the test of p it would pass as 12.
  return ec == std::errc() && p == text.data() + text.size();
}

// A comma-separated list of turn numbers; false at the first one that is not a number.
bool ParseTurnList(const std::string& text, std::set<int64_t>& turns) {
  size_t start = 0;
  // The test is <= so that an empty last piece is still parsed and refused. For "3,5" start goes
  // 0, 2, 4 and the loop ends after two numbers; for "3," it reaches 2, equal to the size, and the
  // empty piece fails, as an empty list does.
  while (start <= text.size()) {
    // Without a further comma find returns npos. Clamping it to the size ends the last piece at
    // the end of the text and keeps comma + 1 from wrapping round to 0, which would start the list
    // again.
    const size_t comma = std::min(text.find(',', start), text.size());
    int64_t n = 0;
    if (!ParseNumber(text.substr(start, comma - start), n) || n < 0) return false;
    turns.insert(n);
    start = comma + 1;
  }
  return true;
}

}  // namespace

const CommandLine& Options() {
  return options;
}
void SetOptions(const CommandLine& o) {
  options = o;
}

// The names and ranges in this text are written separately from the tests in ParseCommandLine, so
// a change to one needs the same change in the other.
std::string UsageText() {
  return R"(Usage: vyr [options]

Plays the game from Vyr.jar and Vyr.sp in the data directory.

  --data-dir DIR         directory holding Vyr.jar, Vyr.sp, Vyr/ and config.ini
                         (default: the current directory)
  --assets-dir DIR       directory holding the font, music and effects
  --headless             no visible window and no sound device; virtual clock
  --scale N              display scale for this run (overrides config.ini)
  --frames N             leave with status 0 after N turns of the main loop (while the
                         F1 settings overlay is open, each of its iterations is a turn)
  --seed N               seed the random source with N
  --input FILE           scripted input, one line each: 'TURN press KEY',
                         'TURN hold KEY COUNT', and for the settings overlay
                         'TURN click X Y' (pointer to window pixel X, Y at TURN, button
                         down at TURN+1, up at TURN+2), 'TURN type TEXT' and
                         'TURN rebind KEY' (clicks the binding button of handset key KEY);
                         'TURN pad BUTTON' presses a button of a virtual game controller
                         and 'TURN rebind-pad KEY' clicks KEY's gamepad binding button
  --record FILE          write this session's input to FILE in the --input format, with the
                         seed on its first line, for a later --headless --seed N --input FILE
  --list-backups         list the save's backup generations (Vyr.sp.bak1 to .bak3) and leave
  --restore-backup N     make backup generation N the current Vyr.sp (the current file is
                         kept as a backup too) and leave
  --check-online         test the connection to the ranking service configured in
                         config.ini with one harmless request, print what happened and
                         leave with status 0 (answering), 10 (maintenance), 11 (version
                         refused), 12 (certificate not trusted), 13 (name not resolved),
                         14 (connection refused), 15 (time-out), 16 (not the ranking
                         service) or 17 (another failure)
  --capture DIR          write the screen after each turn as DIR/frame-NNNNNN.png (the
                         whole window, overlay included, for the overlay's turns)
  --capture-frames LIST  comma-separated turn numbers to capture (default: all)
  --dump-state FILE      write the game state as JSON when the program leaves
  --dump-turns LIST      with --dump-state FILE, also write the state after each of these
                         comma-separated turns (the state --frames TURN would leave with)
                         to FILE with -TURN before its extension (state-258.json)
  --test-scene NAME      run a built-in scene instead of the game: "draw", "sprites",
                         "text", or "sound:L" (one effect at sound level L, 0..3)
  --help                 show this text
  --version              show the version
)";
}

// The list must leave out the program name, which would be refused as an unknown option. The
// record is filled as options are met, so after a failure it keeps those before the bad one. A
// repeated option replaces its earlier value, except --dump-turns, which adds to its set.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = fmt::format("option {} needs a value", arg);
        return false;
      }
      // Moving i on makes the loop skip the value. The next argument is taken whatever it looks
      // like: "--record --headless" records to a file named --headless and leaves headless unset.
      v = args[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      out.help = true;
    } else if (arg == "--version") {
      out.version = true;
    } else if (arg == "--headless") {
      out.headless = true;
    } else if (arg == "--data-dir") {
      if (!value(v)) return false;
      out.dataDir = v;
    } else if (arg == "--assets-dir") {
      if (!value(v)) return false;
      out.assetsDir = v;
    } else if (arg == "--scale") {
      int32_t n = 0;
      if (!value(v)) return false;
      if (!ParseNumber(v, n) || n < 1 || n > 8) {
        error = fmt::format("--scale needs a whole number from 1 to 8, not '{}'", v);
        return false;
      }
      out.scale = n;
    } else if (arg == "--frames") {
      int64_t n = 0;
      if (!value(v)) return false;
      if (!ParseNumber(v, n) || n < 0) {
        error = fmt::format("--frames needs a whole number, not '{}'", v);
        return false;
      }
      out.frames = n;
    } else if (arg == "--seed") {
      uint64_t n = 0;
      if (!value(v)) return false;
      if (!ParseNumber(v, n)) {
        error = fmt::format("--seed needs a whole number, not '{}'", v);
        return false;
      }
      out.seed = n;
    } else if (arg == "--input") {
      if (!value(v)) return false;
      out.inputFile = v;
    } else if (arg == "--record") {
      if (!value(v)) return false;
      out.recordFile = v;
    } else if (arg == "--check-online") {
      out.checkOnline = true;
    } else if (arg == "--list-backups") {
      out.listBackups = true;
    } else if (arg == "--restore-backup") {
      int32_t n = 0;
      if (!value(v)) return false;
      if (!ParseNumber(v, n) || n < 1 || n > 3) {
        error = fmt::format("--restore-backup needs a generation number from 1 to 3, not '{}'", v);
        return false;
      }
      out.restoreBackup = n;
    } else if (arg == "--capture") {
      if (!value(v)) return false;
      out.captureDir = v;
    } else if (arg == "--capture-frames") {
      if (!value(v)) return false;
      // Parsed into a local set, so a bad list leaves the record's set as it was, and a later
      // --capture-frames replaces an earlier one.
      std::set<int64_t> turns;
      if (!ParseTurnList(v, turns)) {
        error = fmt::format("--capture-frames needs turn numbers separated by commas, not '{}'", v);
        return false;
      }
      out.captureFrames = turns;
    } else if (arg == "--dump-state") {
      if (!value(v)) return false;
      out.dumpState = v;
    } else if (arg == "--dump-turns") {
      if (!value(v)) return false;
      if (!ParseTurnList(v, out.dumpTurns)) {
        error = fmt::format("--dump-turns needs turn numbers separated by commas, not '{}'", v);
        return false;
      }
    } else if (arg == "--test-scene") {
      if (!value(v)) return false;
      if (!IsTestSceneName(v)) {
        error = fmt::format("unknown test scene '{}'", v);
        return false;
      }
      out.testScene = v;
    } else {
      error = fmt::format("unknown option '{}' (see --help)", arg);
      return false;
    }
  }
  // Checked after the loop so that the two options may come in either order.
  if (!out.dumpTurns.empty() && !out.dumpState) {
    error = "--dump-turns needs --dump-state FILE, which names the files it writes";
    return false;
  }
  return true;
}

}  // namespace vyr
