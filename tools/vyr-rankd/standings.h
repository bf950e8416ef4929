// The public standings: the month's top ten as a plain HTML page (no script, readable on a
// phone) and as JSON, with each ranked player's folder. Everything shown comes from the store
// or the chip names file and is escaped; nothing that identifies an installation is shown.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "service.h"
#include "store.h"

namespace rankd {

// What a folder place (an index into the game's chip-code entries) shows.
struct ChipName {
  std::string name;  // UTF-8
  std::string code;  // "A".."Z" or "*"
};
using ChipNames = std::map<int32_t, ChipName>;

// The chip names file: UTF-8 text, one entry a line, "ENTRY CODE NAME" (entry 0..509, code a
// letter A..Z or *, the rest of the line the name, at most 40 bytes). Blank lines and lines
// starting with '#' are skipped. False with the line in `error` on the first bad line.
bool LoadChipNames(const std::string& text, ChipNames& out, std::string& error);

// Shift-JIS to UTF-8; a byte sequence that is not Shift-JIS becomes U+FFFD, and control
// characters are dropped, so any stored name converts.
std::string SjisToUtf8(const std::string& sjis);

std::string EscapeHtml(const std::string& text);
// A JSON string literal, quotes included; '<', '>' and '&' are escaped as well, so the text is
// safe wherever the JSON ends up.
std::string JsonString(const std::string& text);

// Answers GET `/`, `/month/YYYYMM` and `/api/month/YYYYMM` (`path` without the query);
// nothing for other paths. A malformed month is a 404 page.
std::optional<Answer> HandleStandings(const ServiceConfig& config, RankStore& store,
                                      const ChipNames& chips, const std::string& path);

// The page for a path that names nothing.
Answer NotFoundPage(const std::string& what);

}  // namespace rankd
