// vyr-audio: writes the game's music (BGM/0.ogg..10.ogg, Ogg Vorbis) and sound effects
// (SFX/0.wav..18.wav) into an assets directory. Everything is synthesised here from code.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include "effects.h"
#include "music.h"

namespace vyr_audio {
namespace {

namespace fs = std::filesystem;

// Renders each sound in memory, encodes it, and stores it as one numbered file. Run is the driver:
// it makes the two directories, writes the effects and then the music, and stops at the first
// failure reported to it, leaving earlier files in place. Effects go through ToPcm into 16-bit
// WAV, while music reaches the Vorbis encoder as floats. Either way the complete byte string
// exists before WriteAtomically starts on the file.
std::vector<int16_t> ToPcm(const Buffer& in) {
  std::vector<int16_t> pcm(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    // Clamping before scaling makes a sample beyond full scale saturate instead of wrapping in
    // int16_t. The factor is symmetric: 1.0 gives 32767 and -1.0 gives -32767.
    const double v = std::lround(std::fmax(-1.0, std::fmin(1.0, double(in[i]))) * 32767.0);
    pcm[i] = int16_t(v);
  }
  return pcm;
}

// Appends the lowest `bytes` bytes, least significant first, whatever the host's byte order: value
// 16 in 4 bytes becomes 10 00 00 00 in hex. `bytes` must not exceed 4, the width of `value`.
void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

std::string WavBytes(const Buffer& buffer) {
  const std::vector<int16_t> pcm = ToPcm(buffer);
  const uint32_t dataSize = uint32_t(pcm.size() * 2);
  std::string out = "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
  // the data chunk's header make 36, plus the samples.
  PutLe(out, 36 + dataSize, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, kRate, 4);
  PutLe(out, kRate * 2, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out += "data";
  PutLe(out, dataSize, 4);
  for (int16_t s : pcm) PutLe(out, uint16_t(s), 2);
  return out;
}

// Mono Ogg Vorbis at a low quality: the music is simple and the files stay small.
bool OggBytes(const Buffer& buffer, int serial, std::string& out) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, kRate, 0.1f) != 0) {
    // Only vi has been initialised at this point, so it alone is cleared.
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "vyr-audio");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);  // fixed serial: the same input gives the same file

  auto writePage = [&](const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Flushing forces the three header packets out even though they don't fill a page, so that audio
  // starts on a fresh page, as Ogg Vorbis requires.
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) writePage(page);

  const size_t chunk = 4096;
  size_t pos = 0;
  bool done = false;
  while (!done) {
    // pos never passes the buffer's size, so the subtraction can't wrap. An empty buffer gives n
    // == 0 at once and goes straight to end of stream.
    const size_t n = std::min(chunk, buffer.size() - pos);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);  // end of stream
    } else {
      float** in = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; ++i) in[0][i] = buffer[pos + i];
      vorbis_analysis_wrote(&vd, int(n));
      pos += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          writePage(page);
          if (ogg_page_eos(&page)) done = true;
        }
      }
    }
    // The zero-length write has let the loop above drain the encoder, so there is nothing more to
    // feed. This ends the loop even if no end-of-stream page came out; the flush below writes what
    // remains.
    if (n == 0) done = true;
  }
  while (ogg_stream_flush(&os, &page) != 0) writePage(page);

  // Teardown runs against the order of setup, with vi last because vd was built on it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return true;
}

// Writes through a temporary name and renames, so that a reader (or a second build running
// the tool at the same time) never sees half a file.
bool WriteAtomically(const fs::path& path, const std::string& bytes) {
  // The temporary file sits beside its target, which keeps the rename within one directory, and
  // the process id keeps simultaneous runs apart.
  const fs::path tmp = path.string() + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

int Run(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]).rfind("-", 0) == 0) {
    std::fprintf(stderr,
                 "Usage: vyr-audio ASSETS_DIR\n"
                 "Writes ASSETS_DIR/BGM/0.ogg..%d.ogg and ASSETS_DIR/SFX/0.wav..%d.wav.\n",
                 kPieceCount - 1, kEffectCount - 1);
    return 2;
  }
  const fs::path root = argv[1];
  std::error_code ec;
  fs::create_directories(root / "BGM", ec);
  fs::create_directories(root / "SFX", ec);
  if (ec) {
    std::fprintf(stderr, "vyr-audio: cannot create %s: %s\n", root.c_str(), ec.message().c_str());
    return 1;
  }
  for (int n = 0; n < kEffectCount; ++n) {
    const fs::path path = root / "SFX" / (std::to_string(n) + ".wav");
    if (!WriteAtomically(path, WavBytes(RenderEffect(n)))) {
      std::fprintf(stderr, "vyr-audio: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  for (int n = 0; n < kPieceCount; ++n) {
    std::string error;
    const Buffer piece = RenderPiece(n, error);
    if (!error.empty()) {
      std::fprintf(stderr, "vyr-audio: piece %d (%s): %s\n", n, PieceName(n), error.c_str());
      return 1;
    }
    std::string bytes;
    const fs::path path = root / "BGM" / (std::to_string(n) + ".ogg");
    // Each piece gets its own stream serial. If encoding fails, the short circuit skips the write
    // and an existing file stays as it was.
    if (!OggBytes(piece, 0x7659 + n, bytes) || !WriteAtomically(path, bytes)) {
      std::fprintf(stderr, "vyr-audio: cannot encode %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace
}  // namespace vyr_audio

int main(int argc, char** argv) {
  return vyr_audio::Run(argc, argv);
}
