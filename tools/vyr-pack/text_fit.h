// Message lines that fit their window: every line of a message table is measured with the
// game's own font and layout at every display scale and refused when it would run past the
// message window's edge. Tables are named by the message source the game reads them as.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bytes.h"

namespace pack {

// Every message source is drawn in the message window: its lines start at x 55, after the
// portrait box, and the window's white inside ends at x 238 (the chip selection's help box,
// which also shows the chip texts, is wider). Logical pixels.
constexpr int kMessageTextLeft = 55;
constexpr int kMessageWindowRight = 238;
constexpr int kMessageTextWidth = kMessageWindowRight - kMessageTextLeft;

// Which message source the tables built in its lifetime are read as, and the message number
// of each record (none where no number reaches it). Scopes nest; the innermost one names.
class MessageSourceScope {
 public:
  using Numbering = std::function<std::optional<long>(size_t record)>;
  MessageSourceScope(int source, Numbering numbering);
  // Records numbered from `first` on.
  MessageSourceScope(int source, long first = 0);
  ~MessageSourceScope();
  MessageSourceScope(const MessageSourceScope&) = delete;
  MessageSourceScope& operator=(const MessageSourceScope&) = delete;

 private:
  const MessageSourceScope* outer_;
  int source_;
  Numbering numbering_;
  friend std::string MessageName(size_t record);
};

// Message numbers of source 0 in scenario message block `block` (0..4): blocks 0..3 hold
// messages 100 x block + record for records 0..99, block 4 holds 400 + record.
MessageSourceScope::Numbering ScenarioBlockNumbering(size_t block);
// Source 3 numbers of the records of segment 35, which stand in for 28 system messages.
MessageSourceScope::Numbering SystemOverrideNumbering();
// The scope for an archive file that the game reads as a message table, if `path` is one.
std::unique_ptr<MessageSourceScope> ArchiveMessageScope(const std::string& path);
// The scope for data segment `segment`, if the game reads it as a message table.
std::unique_ptr<MessageSourceScope> SegmentMessageScope(int segment);

// "message N of source S" for record `record` of the table being built, or "record N" outside
// any scope.
std::string MessageName(size_t record);

// Turns the check below off for one build: the manifest's "check_line_widths": false, for data
// that deliberately holds lines of the full 30 bytes (tests of the game's readers).
void SetLineWidthCheck(bool on);

// Refuses (PackError) a line of the message record `record` (30-byte lines, up to its first
// zero byte each) that is wider than the message window, naming `where` and the message
// (`name`, e.g. MessageName(record)).
void CheckMessageFits(const Bytes& record, const std::string& name, const std::string& where);

}  // namespace pack
