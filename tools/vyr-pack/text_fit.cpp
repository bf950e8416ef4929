// Measures message lines with the game's font library (vyr_text): the same layout, the same
// code page 932 conversion and the same logical width that the game's TextWidth gives, so a
// line the builder accepts is a line the game draws inside its window.
#include "text_fit.h"

#include <array>
#include <filesystem>
#include <memory>
#include <fmt/format.h>

#include "config/pc_settings.h"
#include "runtime/font.h"
#include "runtime/paths.h"
#include "runtime/sjis.h"

namespace pack {
namespace {

constexpr size_t kLineBytes = 30;

const MessageSourceScope* innermost = nullptr;
bool checkWidths = true;

// The game's font at every display scale the program uses, opened on first need. Glyphs are
// laid out at each scale from that scale's own hinting, so a line's logical width can differ
// by a pixel or two between scales; a line must fit at all of them.
class ScaledFonts {
 public:
  // The widest logical width of `text` over the scales, and the scale that gives it.
  std::pair<int32_t, int32_t> Widest(const std::string& text) {
    Open();
    std::pair<int32_t, int32_t> widest{0, 1};
    for (int32_t scale = 1; scale <= vyr::kMaxScale; ++scale) {
      const int32_t width = vyr::LogicalTextWidth(*fonts_[size_t(scale - 1)], text, scale);
      if (width > widest.first) widest = {width, scale};
    }
    return widest;
  }

 private:
  void Open() {
    if (opened_) return;
    // The font is where the game finds its assets: beside the program, in the install
    // prefix or in the source tree it was built from, wherever the builder is run from.
    std::error_code ec;
    const auto assets = vyr::LocateAssetsDir(std::filesystem::read_symlink("/proc/self/exe", ec));
    if (!assets.empty()) vyr::SetAssetsDir(assets);
    for (int32_t scale = 1; scale <= vyr::kMaxScale; ++scale) {
      auto& font = fonts_[size_t(scale - 1)];
      font = std::make_unique<vyr::FontHolder>();
      if (!vyr::OpenGameFont(*font, scale)) {
        throw PackError(
            fmt::format("cannot measure the message lines: the game's font {} did not open "
                        "(scripts/setup.sh installs it)",
                        vyr::GameFontPath().string()));
      }
    }
    opened_ = true;
  }

  bool opened_ = false;
  std::array<std::unique_ptr<vyr::FontHolder>, vyr::kMaxScale> fonts_;
};

ScaledFonts& Fonts() {
  static ScaledFonts fonts;
  return fonts;
}

// A line as the message window shows it with no argument: up to its first zero byte, the first
// insertion mark dropped, converted as the game converts it.
std::string ShownLine(const uint8_t* bytes) {
  size_t n = 0;
  while (n < kLineBytes && bytes[n] != 0) ++n;
  Bytes line(bytes, bytes + n);
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] == 0x81 && line[i + 1] == 0x8F) {
      line.erase(line.begin() + ptrdiff_t(i), line.begin() + ptrdiff_t(i) + 2);
      break;
    }
  }
  return vyr::SjisToUtf8(std::span<const uint8_t>(line.data(), line.size()));
}

}  // namespace

MessageSourceScope::MessageSourceScope(int source, Numbering numbering)
    : outer_(innermost), source_(source), numbering_(std::move(numbering)) {
  innermost = this;
}

MessageSourceScope::MessageSourceScope(int source, long first)
    : MessageSourceScope(
          source, [first](size_t record) -> std::optional<long> { return first + long(record); }) {}

MessageSourceScope::~MessageSourceScope() {
  innermost = outer_;
}

MessageSourceScope::Numbering ScenarioBlockNumbering(size_t block) {
  return [block](size_t record) -> std::optional<long> {
    if (block == 4) return 400 + long(record);
    if (record < 100) return 100 * long(block) + long(record);
    return std::nullopt;
  };
}

MessageSourceScope::Numbering SystemOverrideNumbering() {
  // The system messages that the game reads from segment 35, by record.
  static constexpr std::array<long, 28> kNumbers = {5,  6,  7,   8,   9,   10,  11,  15, 28, 29,
                                                    30, 31, 32,  33,  35,  39,  54,  71, 76, 82,
                                                    93, 94, 110, 111, 137, 157, 158, 159};
  return [](size_t record) -> std::optional<long> {
    if (record < kNumbers.size()) return kNumbers[record];
    return std::nullopt;
  };
}

std::unique_ptr<MessageSourceScope> ArchiveMessageScope(const std::string& path) {
  if (path == "data/new/10mail_mes.dat") return std::make_unique<MessageSourceScope>(2);
  if (path == "data/new/sys_mes2.dat") return std::make_unique<MessageSourceScope>(10);
  if (path == "data/new/sina_mes2.dat") return std::make_unique<MessageSourceScope>(11);
  // A request's messages, installed into the block the game reads as source 1.
  if (path.starts_with("data/quest/") && path.ends_with("/s.jar")) {
    return std::make_unique<MessageSourceScope>(1);
  }
  return nullptr;
}

std::unique_ptr<MessageSourceScope> SegmentMessageScope(int segment) {
  switch (segment) {
    case 11:
      return std::make_unique<MessageSourceScope>(3);
    case 12:
      return std::make_unique<MessageSourceScope>(4);
    case 13:
      return std::make_unique<MessageSourceScope>(5);
    case 35:
      return std::make_unique<MessageSourceScope>(3, SystemOverrideNumbering());
    default:
      return nullptr;
  }
}

std::string MessageName(size_t record) {
  if (innermost == nullptr) return fmt::format("record {}", record);
  if (const auto number = innermost->numbering_(record)) {
    return fmt::format("message {} of source {}", *number, innermost->source_);
  }
  return fmt::format("record {} (no message number of source {} reaches it)", record,
                     innermost->source_);
}

void SetLineWidthCheck(bool on) {
  checkWidths = on;
}

void CheckMessageFits(const Bytes& record, const std::string& name, const std::string& where) {
  if (!checkWidths) return;
  for (size_t line = 0; line * kLineBytes < record.size(); ++line) {
    const size_t at = line * kLineBytes;
    uint8_t bytes[kLineBytes] = {};
    std::copy(record.begin() + ptrdiff_t(at),
              record.begin() + ptrdiff_t(std::min(record.size(), at + kLineBytes)), bytes);
    const std::string text = ShownLine(bytes);
    if (text.empty()) continue;
    const auto [width, scale] = Fonts().Widest(text);
    if (width > kMessageTextWidth) {
      throw PackError(fmt::format(
          "{}[{}]: {}, line {}: \"{}\" is {} pixels wide (at scale {}), but the message window "
          "holds {}; shorten it",
          where, line, name, line + 1, text, width, scale, kMessageTextWidth));
    }
  }
}

}  // namespace pack
