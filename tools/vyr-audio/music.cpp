// Scores and a tiny sequencer. Each piece is a chord per bar, a melody in note names with
// lengths in sixteenths, and styles for the bass, the chord layer and the drums; everything
// else is derived from the chords.
#include "music.h"

#include <cctype>
#include <cmath>
#include <sstream>

namespace vyr_audio {
namespace {

// Turns a table of text scores into finished audio buffers. RenderPiece parses a row's chords and
// melody, refuses the piece if the two differ in length, then mixes melody, bass, chord layer and
// drums into one buffer. Every position is a step count in sixteenths from the start of the piece,
// converted to samples when a sound is placed. Bass and chord layer take their pitches from the
// bar's chord, while the drums follow only the step and bar numbers. The end of the buffer is
// treated differently for looping and one-shot pieces.
enum class Bass { Eighths, RootFifth, Long, Octave, Waltz };
enum class Chords { None, Arp, Stabs, Pad };
enum class Drums { None, Rock, Fast, March, Soft, Half, Heavy };

// The rows of kPieces are filled by position, so a field added or moved here must change in every
// row too. The melody's lengths must add up to chords * beatsPerBar * 4: eight chords in 4/4 need
// 128 sixteenths.
struct Piece {
  const char* name;
  double bpm;
  int beatsPerBar;
  const char* chords;  // one chord per bar
  const char* melody;  // note:sixteenths, r:sixteenths for a rest
  Wave lead;
  // Handed to AddTone for the melody only; the Pad chords use a fixed value of their own.
  double vibrato;
  Bass bass;
  Wave bassWave;
  Chords chordStyle;
  Wave chordWave;
  Drums drums;
  bool loops;  // a loop-friendly piece wraps its tails round to its start
};

// clang-format off
const Piece kPieces[kPieceCount] = {
  {"title theme", 112, 4, "C G Am F C G F C",
   "e5:4 g5:4 c6:6 b5:2  a5:4 g5:4 d5:8  e5:4 a5:4 c6:4 e6:4  d6:6 c6:2 a5:8 "
   "g5:4 e5:2 g5:2 c6:4 e6:4  d6:4 b5:4 g5:4 d6:4  c6:4 a5:4 f5:4 a5:4  g5:4 e5:4 c5:8",
   Wave::Pulse25, 0.004, Bass::Octave, Wave::Triangle, Chords::Arp, Wave::Pluck, Drums::Rock,
   true},
  {"town", 100, 4, "F Dm Bb C Dm Am Bb F",
   "c5:2 f5:2 a5:4 g5:2 f5:2 c5:4  d5:2 f5:2 a5:4 c6:4 a5:4  bb5:4 a5:2 g5:2 f5:4 d5:4 "
   "e5:4 g5:4 c5:8  d5:2 e5:2 f5:4 a5:4 d6:4  c6:4 a5:2 e5:2 a5:8 "
   "bb5:2 a5:2 g5:2 f5:2 g5:4 d5:4  a5:4 c5:4 f5:8",
   Wave::Bell, 0.0, Bass::RootFifth, Wave::Triangle, Chords::Stabs, Wave::Pluck, Drums::Soft,
   true},
  {"cyber field", 128, 4, "Am F C G Am F G E",
   "a5:3 e5:3 a5:2 c6:4 b5:4  a5:3 f5:3 c5:2 f5:8  g5:3 e5:3 c6:2 e6:4 d6:4 "
   "b5:3 g5:3 d5:2 g5:8  c6:2 b5:2 a5:2 e5:2 a5:4 c6:4  d6:2 c6:2 a5:2 f5:2 a5:4 f5:4 "
   "g5:2 a5:2 b5:2 d6:2 g6:4 d6:4  e6:4 d6:2 b5:2 g#5:8",
   Wave::Saw, 0.003, Bass::Eighths, Wave::Pulse50, Chords::Arp, Wave::Pulse12, Drums::Rock,
   true},
  {"battle", 152, 4, "Em Em C D Em Em C B",
   "e5:2 e5:2 b5:2 e5:2 d6:2 e5:2 b5:4  g5:2 f#5:2 e5:2 f#5:2 g5:4 b5:4 "
   "c6:2 c6:2 g5:2 c6:2 e6:4 d6:2 c6:2  d6:4 a5:4 f#5:4 d5:4 "
   "e6:2 d6:2 b5:2 g5:2 e5:2 g5:2 b5:4  a5:2 b5:2 g5:2 a5:2 f#5:4 e5:4 "
   "g5:2 a5:2 b5:2 c6:2 e6:4 g6:4  f#6:4 d#6:4 b5:8",
   Wave::Pulse50, 0.0, Bass::Octave, Wave::Saw, Chords::Stabs, Wave::Pulse25, Drums::Fast,
   true},
  {"boss", 140, 4, "Dm Bb Gm A Dm Bb Eb A",
   "d5:4 a5:4 bb5:2 a5:2 f5:4  d5:2 f5:2 bb5:4 a5:4 f5:4  g5:6 a5:2 bb5:4 d6:4 "
   "c#6:8 e5:4 a5:4  d6:2 c6:2 a5:2 f5:2 d5:4 f5:4  bb5:2 a5:2 f5:2 d5:2 bb4:8 "
   "eb5:4 g5:4 bb5:4 eb6:4  c#6:4 e6:4 a5:8",
   Wave::Saw, 0.006, Bass::Eighths, Wave::Saw, Chords::Pad, Wave::Saw, Drums::Heavy, true},
  {"victory fanfare", 132, 4, "C F G C",
   "g4:2 g4:2 g4:2 c5:10  a4:2 a4:2 a4:2 f5:6 e5:2 d5:2  g5:4 d5:2 e5:2 f5:4 b4:4  c5:16",
   Wave::Pulse25, 0.005, Bass::RootFifth, Wave::Triangle, Chords::Pad, Wave::Pulse50,
   Drums::March, false},
  {"shop", 116, 4, "G Em C D G Em Am D",
   "b4:2 d5:2 g5:2 b5:2 a5:2 g5:2 d5:4  e5:2 g5:2 b5:4 a5:2 g5:2 e5:4 "
   "c5:2 e5:2 g5:2 c6:2 b5:4 g5:4  a5:4 f#5:2 d5:2 a5:8  g5:2 a5:2 b5:2 d6:2 b5:4 g5:4 "
   "e6:2 d6:2 b5:2 g5:2 e5:8  a5:2 c6:2 e6:2 c6:2 b5:2 a5:2 g5:4  f#5:4 a5:4 d6:8",
   Wave::Pluck, 0.0, Bass::RootFifth, Wave::Pulse50, Chords::Stabs, Wave::Bell, Drums::Soft,
   true},
  {"tense", 92, 4, "Cm Cm Ab G Cm Cm Db G",
   "c5:4 r:4 eb5:4 r:4  d5:2 eb5:2 r:4 g4:8  ab4:4 c5:4 eb5:4 c5:4  b4:8 d5:8 "
   "c5:4 r:4 g5:4 r:4  f5:2 eb5:2 d5:4 c5:8  db5:4 f5:4 ab5:8  g5:4 f5:2 d5:2 b4:8",
   Wave::Triangle, 0.0, Bass::Eighths, Wave::Pulse12, Chords::Pad, Wave::Saw, Drums::Half,
   true},
  {"sad", 76, 3, "Am Dm E Am F Dm E Am",
   "e5:4 a5:4 c6:4  b5:6 a5:2 f5:4  g#5:4 e5:4 b4:4  c5:8 e5:4 "
   "f5:4 a5:4 c6:4  d6:6 c6:2 a5:4  b5:4 g#5:4 e5:4  a5:12",
   Wave::Triangle, 0.008, Bass::Waltz, Wave::Sine, Chords::Arp, Wave::Bell, Drums::None, true},
  {"ranking", 120, 4, "Bb Gm Eb F Bb Gm Cm F",
   "f5:2 bb5:2 d6:4 c6:2 bb5:2 f5:4  g5:2 bb5:2 d6:4 bb5:8  eb6:4 d6:2 c6:2 bb5:4 g5:4 "
   "a5:4 c6:4 f6:8  d6:2 c6:2 bb5:2 f5:2 d5:4 f5:4  g5:4 a5:2 bb5:2 d6:8 "
   "c6:2 eb6:2 g6:4 f6:2 eb6:2 c6:4  a5:4 c6:2 a5:2 f5:8",
   Wave::Pulse12, 0.004, Bass::Octave, Wave::Triangle, Chords::Arp, Wave::Pluck, Drums::Rock,
   true},
  {"ending", 92, 4, "D A Bm G D A G D",
   "f#5:4 a5:4 d6:6 c#6:2  c#6:4 b5:2 a5:2 e5:8  d5:4 f#5:4 b5:4 a5:4  g5:6 f#5:2 d5:8 "
   "a5:4 d6:4 f#6:4 e6:2 d6:2  e6:4 c#6:4 a5:8  b5:4 a5:2 g5:2 f#5:4 e5:4  d5:16",
   Wave::Bell, 0.0, Bass::Long, Wave::Triangle, Chords::Pad, Wave::Triangle, Drums::Soft,
   false},
};
// clang-format on

int Semitone(char letter) {
  // Indexed by letter - 'a', so the table begins at a (9) although semitones count from c (0). The
  // letter must be within 'a'..'g'; both parsers check that before calling.
  static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  return kSemis[letter - 'a'];
}

// "c#5", "bb4", "e6" -> MIDI note number; -1 when malformed.
int ParsePitch(const std::string& s) {
  if (s.empty() || s[0] < 'a' || s[0] > 'g') return -1;
  int semi = Semitone(s[0]);
  size_t i = 1;
  if (i < s.size() && s[i] == '#') {
    ++semi, ++i;
  } else if (i + 1 < s.size() && s[i] == 'b' &&
             std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
    // A 'b' counts as a flat only with a digit after it. In "bb4" the second b lowers 11 to 10,
    // and the result is 12 * 5 + 10 = 70.
    --semi, ++i;
  }
  // Exactly one digit must be left, which limits octaves to 0..9 and rejects trailing characters.
  if (i + 1 != s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
  // "a4" gives 12 * 5 + 9 = 69. The lowest valid pitch, "cb0", gives 11, so no real note can be
  // mistaken for the -1 of a malformed one.
  return 12 * (s[i] - '0' + 1) + semi;
}

// Holds no octave: the bass and the chord layer each place the root in their own register.
struct Chord {
  int root;                // semitone 0..11 above C
  std::vector<int> tones;  // offsets above the root
};

// Takes a capital letter, an optional # or b, and then nothing, "m" or "7"; any other ending, such
// as "m7", is refused. On false, chord may already be partly changed.
bool ParseChord(const std::string& s, Chord& chord) {
  if (s.empty() || s[0] < 'A' || s[0] > 'G') return false;
  chord.root = Semitone(char(s[0] - 'A' + 'a'));
  size_t i = 1;
  if (i < s.size() && (s[i] == '#' || s[i] == 'b')) chord.root += s[i++] == '#' ? 1 : -1;
  // Wraps accidentals that leave the octave: "Cb" goes from -1 to 11 and "B#" from 12 to 0.
  chord.root = (chord.root + 12) % 12;
  const std::string kind = s.substr(i);
  if (kind.empty()) {
    chord.tones = {0, 4, 7};
  } else if (kind == "m") {
    chord.tones = {0, 3, 7};
  } else if (kind == "7") {
    chord.tones = {0, 4, 7, 10};
  } else {
    return false;
  }
  return true;
}

// Rests are stored like notes; rendering skips them, but their length has already moved the later
// steps along.
struct Note {
  int step;  // in sixteenths from the start
  int length;
  int midi;  // -1: rest
};

}  // namespace

const char* PieceName(int n) {
  return kPieces[n].name;
}

// n must be in 0..kPieceCount-1, as it is not checked. A bad score returns an empty buffer and
// sets error; success leaves error untouched, so the caller must pass it in empty.
Buffer RenderPiece(int n, std::string& error) {
  const Piece& p = kPieces[n];
  // At 120 bpm a beat lasts 0.5 s and a sixteenth 0.125 s.
  const double sixteenth = 60.0 / p.bpm / 4.0;
  const int stepsPerBar = p.beatsPerBar * 4;

  std::vector<Chord> chords;
  {
    std::istringstream in(p.chords);
    std::string token;
    while (in >> token) {
      Chord c;
      if (!ParseChord(token, c)) {
        error = "bad chord " + token;
        return {};
      }
      chords.push_back(c);
    }
  }
  std::vector<Note> melody;
  int steps = 0;
  {
    std::istringstream in(p.melody);
    std::string token;
    // Tokens are split on any run of white space, so the double spaces in the table only help the
    // reader.
    while (in >> token) {
      const size_t colon = token.find(':');
      if (colon == std::string::npos) {
        error = "note without length: " + token;
        return {};
      }
      const std::string pitch = token.substr(0, colon);
      // atoi returns 0 when no number follows the colon, and the length check below then rejects
      // the token.
      const int length = std::atoi(token.c_str() + colon + 1);
      // A rest and a malformed pitch both become -1, which is why the check below looks at the
      // text as well.
      const int midi = pitch == "r" ? -1 : ParsePitch(pitch);
      if (length <= 0 || (midi < 0 && pitch != "r")) {
        error = "bad note " + token;
        return {};
      }
      melody.push_back({steps, length, midi});
      steps += length;
    }
  }
  const int bars = int(chords.size());
  // Without this check a miscounted melody would drift against the chords, and total, which is
  // taken from steps, would not match the bars rendered below.
  if (steps != bars * stepsPerBar) {
    error = "melody of " + std::to_string(steps) + " sixteenths does not fill " +
            std::to_string(bars) + " bars";
    return {};
  }

  const size_t total = Samples(steps * sixteenth);
  // Covers the nominal length only. Sounds near the end may make the buffer longer, and the last
  // block of this function deals with that excess.
  Buffer out(total, 0.0f);
  Noise noise(0xC0FFEEu + uint32_t(n));
  // Converts from the absolute step instead of adding up note lengths, so rounding to whole
  // samples can't build up over the piece.
  auto at = [&](double step) { return Samples(step * sixteenth); };

  // Melody.
  const Envelope lead{0.01, 0.12, 0.65, 0.07};
  for (const Note& note : melody) {
    if (note.midi < 0) continue;
    AddTone(out, at(note.step), p.lead, MidiToHz(note.midi), note.length * sixteenth * 0.88, lead,
            0.30, p.vibrato);
  }

  for (int bar = 0; bar < bars; ++bar) {
    const Chord& c = chords[bar];
    const int s0 = bar * stepsPerBar;
    // Roots 0..7 give MIDI 36..43, and 8..11 drop an octave to 32..35: A (9) becomes 33. The
    // styles below add at least 12 to this.
    const int bassRoot = 36 + c.root + (c.root > 7 ? -12 : 0);  // E1..G2: stays low
    const Envelope bassEnv{0.005, 0.1, 0.6, 0.04};
    // step counts from the start of the bar; s0 makes it absolute.
    auto bass = [&](int step, int length, int midi) {
      AddTone(out, at(s0 + step), p.bassWave, MidiToHz(midi), length * sixteenth * 0.8, bassEnv,
              0.26);
    };
    switch (p.bass) {
      case Bass::Eighths:
        for (int s = 0; s < stepsPerBar; s += 2) bass(s, 2, bassRoot + 12);
        break;
      case Bass::RootFifth:
        // Steps 0 and 8 play the root, 4 and 12 the fifth, 7 semitones higher.
        for (int s = 0; s < stepsPerBar; s += 4) bass(s, 4, bassRoot + 12 + (s % 8 ? 7 : 0));
        break;
      case Bass::Long:
        bass(0, stepsPerBar, bassRoot + 12);
        break;
      case Bass::Octave:
        // Steps 0, 4, 8 and 12 take the lower note, and the eighths between them the same note an
        // octave up.
        for (int s = 0; s < stepsPerBar; s += 2) bass(s, 2, bassRoot + (s % 4 ? 24 : 12));
        break;
      case Bass::Waltz:
        bass(0, 4, bassRoot + 12);
        break;
    }

    // Roots 0..6 give 60..66 and 7..11 give 55..59, so neighbouring chords stay close together
    // instead of leaping.
    const int chordBase = 60 + c.root - (c.root > 6 ? 12 : 0);  // around middle C
    switch (p.chordStyle) {
      case Chords::None:
        break;
      case Chords::Arp: {
        const Envelope env{0.002, 0.09, 0.2, 0.03};
        for (int s = 0; s < stepsPerBar; ++s) {
          // The cycle is one longer than the chord, and the extra place plays the root an octave
          // up: C major runs 72, 76, 79, 84. It restarts with each bar.
          const size_t k = size_t(s) % (c.tones.size() + 1);
          const int midi = chordBase + 12 + (k < c.tones.size() ? c.tones[k] : 12);
          AddTone(out, at(s0 + s), p.chordWave, MidiToHz(midi), sixteenth * 0.6, env, 0.09);
        }
        break;
      }
      case Chords::Stabs: {
        const Envelope env{0.002, 0.06, 0.3, 0.03};
        // Steps 2, 6, 10 and 14 fall halfway between the beats.
        for (int s = 2; s < stepsPerBar; s += 4) {
          for (int t : c.tones) {
            AddTone(out, at(s0 + s), p.chordWave, MidiToHz(chordBase + t), sixteenth, env, 0.07);
          }
        }
        break;
      }
      case Chords::Pad: {
        const Envelope env{0.15, 0.3, 0.7, 0.12};
        // Stops short of the bar's end by the release time, leaving room for the fade before the
        // next chord. At 140 bpm a 4/4 bar of 1.714 s gives a hold of 1.594 s.
        const double hold = stepsPerBar * sixteenth - env.release;
        for (int t : c.tones) {
          AddTone(out, at(s0), p.chordWave, MidiToHz(chordBase + t), hold, env, 0.06, 0.003);
        }
        break;
      }
    }

    // The patterns are written for 16 steps; in a 3-beat bar s ends at 11, so hits on later steps
    // would not sound.
    for (int s = 0; s < stepsPerBar; ++s) {
      const size_t pos = at(s0 + s);
      switch (p.drums) {
        case Drums::None:
          break;
        case Drums::Rock:
          // bar counts from 0, so the extra kick on step 10 comes in the second bar of each pair.
          if (s == 0 || s == 8 || (s == 10 && bar % 2)) AddKick(out, pos, 0.55);
          if (s == 4 || s == 12) AddSnare(out, pos, 0.30, noise);
          if (s % 2 == 0) AddHat(out, pos, 0.10, s == 14, noise);
          break;
        case Drums::Fast:
          if (s % 4 == 0) AddKick(out, pos, 0.55);
          // Every fourth bar ends in a fill, with snares on steps 12, 13, 14 and 15.
          if (s == 4 || s == 12 || (bar % 4 == 3 && s >= 13)) AddSnare(out, pos, 0.28, noise);
          AddHat(out, pos, s % 2 ? 0.05 : 0.09, false, noise);
          break;
        case Drums::March:
          if (s == 0 || s == 8) AddKick(out, pos, 0.5);
          if (s % 4 == 0 || s == 14 || s == 15) AddSnare(out, pos, 0.18, noise);
          break;
        case Drums::Soft:
          if (s == 0) AddKick(out, pos, 0.35);
          if (s % 4 == 2) AddHat(out, pos, 0.07, false, noise);
          break;
        case Drums::Half:
          if (s == 0) AddKick(out, pos, 0.6);
          if (s == 8) AddSnare(out, pos, 0.22, noise);
          if (s % 4 == 0) AddHat(out, pos, 0.06, false, noise);
          break;
        case Drums::Heavy:
          if (s == 0 || s == 3 || s == 6 || s == 8 || s == 11) AddKick(out, pos, 0.6);
          if (s == 4 || s == 12) AddSnare(out, pos, 0.32, noise);
          if (s % 2 == 0) AddHat(out, pos, 0.08, false, noise);
          break;
      }
    }
  }

  if (p.loops) {
    // Tails that run past the last bar sound over the first one, as they would when the
    // piece is played again from its start.
    for (size_t i = total; i < out.size(); ++i) out[i - total] += out[i];
    // The tails are already mixed into the start, so cutting here loses nothing and makes the loop
    // exactly its bars long. Finish comes afterwards because the folding changes the levels.
    out.resize(total);
    Finish(out, 0.89, false);
  } else {
    // A one-shot piece keeps 0.4 s after its last bar for the tails to ring: a shorter buffer is
    // padded with silence, a longer one is cut.
    out.resize(total + Samples(0.4), 0.0f);
    Finish(out, 0.89, true);
  }
  return out;
}

}  // namespace vyr_audio
