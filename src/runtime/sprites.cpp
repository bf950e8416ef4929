// Sheet images, the image packs, the sheet tables, palette replacement and frame drawing.
// Pack and table bytes come from the player's scratchpad: every count and offset is checked
// against the block before use.
#include "runtime/sprites.h"

#include <algorithm>
#include <climits>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include "runtime/graphics.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/byte_order.h"

namespace vyr {

// Turns packed GIF images, frame tables and palette blocks into sprites that can be drawn by sheet
// and frame number. Each decoded sheet keeps its indexed surface beside its texture, because a
// palette change rewrites the surface's palette and then uploads the pixels again. The three
// globals here are the shared state: the loaders fill them, and DrawFrame joins a sheet's picture
// with its table entries at draw time. A renderer must exist before any image is loaded, since
// without one every load yields an empty image. Images and tables load independently, but a frame
// appears only when both are present.
ImageSlotState Images;
SheetTableState Sheets;
PaletteState Palettes;

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;
// The palette block opens with one 32-bit length per set, so the colours of set 0 start at this
// offset.
constexpr size_t kPaletteSetsHeader = kPaletteTableSize * 4;

// Big-endian words from a block; bytes past the end read as zero.
class BlockReader {
 public:
  explicit BlockReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // The position moves on by four even past the end, so an exhausted block keeps yielding zeros. A
  // caller that must tell a real zero from missing data has to ask Remaining() first.
  uint32_t Word() {
    const uint32_t w = ReadBE32At(bytes_, pos_);
    Skip(4);
    return w;
  }
  // Saturates instead of wrapping: a wrapped position would land back inside the block and read
  // unrelated bytes as if they came next.
  void Skip(size_t n) { pos_ = n > SIZE_MAX - pos_ ? SIZE_MAX : pos_ + n; }
  size_t Remaining() const { return pos_ < bytes_.size() ? bytes_.size() - pos_ : 0; }
  uint8_t Byte(size_t at) const { return at < bytes_.size() ? bytes_[at] : 0; }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// Prefers the renderer the screen graphics draw with and falls back to the presenting context's.
// Null makes the image loaders return empty images.
SDL_Renderer* CurrentRenderer() {
  if (const GraphicsState* g = ScreenGraphics.state()) return g->renderer;
  if (AppContext* app = PresentContext()) return app->renderer;
  return nullptr;
}

// Copies the indexed surface into the sheet's pixels and its streaming texture; transparent
// pixels get alpha 0.
void UploadSheet(SheetImage& image) {
  image.pixels = PixelsOfSurface(image.surface);
  // When the conversion fails the texture is left untouched, as there are no pixels to upload.
  // Rows are packed without padding, four bytes per pixel, hence the pitch of width * 4.
  if (image.texture && !image.pixels.pixels.empty()) {
    SDL_UpdateTexture(image.texture, nullptr, image.pixels.pixels.data(), image.pixels.width * 4);
  }
}

// Packs as 0xAABBGGRR: r 0x12, g 0x34, b 0x56, a 0xFF gives 0xFF563412. ApplyPaletteSet takes
// words apart in the same order, so the two must change together.
int32_t ColourWord(const SDL_Color& c) {
  return static_cast<int32_t>(uint32_t(c.a) << 24 | uint32_t(c.b) << 16 | uint32_t(c.g) << 8 | c.r);
}

bool FrameInTables(int32_t sheet, int32_t frame) {
  if (sheet < 0 || sheet >= kFrameSheetCount) {
    LogWarnOnce(fmt::format("frame-sheet-{}", sheet),
                fmt::format("Sprite sheet {} has no frame table; nothing drawn", sheet));
    return false;
  }
  // The shortest of the six tables sets the limit, so an index accepted here can be used in each
  // of them without a further check.
  const size_t n = std::min({Sheets.FrameX[sheet].size(), Sheets.FrameY[sheet].size(),
                             Sheets.FrameW[sheet].size(), Sheets.FrameH[sheet].size(),
                             Sheets.FrameDX[sheet].size(), Sheets.FrameDY[sheet].size()});
  if (frame < 0 || size_t(frame) >= n) {
    LogWarnOnce(
        fmt::format("frame-{}-{}", sheet, frame),
        fmt::format("Sprite sheet {} has no frame {} ({} frames); nothing drawn", sheet, frame, n));
    return false;
  }
  return true;
}

void ClearSheet(int s) {
  for (auto* table : {&Sheets.FrameX, &Sheets.FrameY, &Sheets.FrameW, &Sheets.FrameH,
                      &Sheets.FrameDX, &Sheets.FrameDY}) {
    (*table)[s].clear();
  }
  // Only sheets below kAnimSheetCount have animation tables; the higher ones have frames alone.
  if (s < kAnimSheetCount) {
    Sheets.AnimFrame[s].clear();
    Sheets.AnimDX[s].clear();
    Sheets.AnimDY[s].clear();
  }
}

// Reads the frames and (for sheets 0..41) the animations of sheet s. False when a count
// claims more records than remain.
bool ReadSheet(BlockReader& r, int s) {
  const uint32_t frames = r.Word();
  // A frame is six words, 24 bytes. The product is taken in 64 bits because 0x20000000 * 24 would
  // wrap to 0 in 32 and pass. Checking before the resize also keeps a false count from causing a
  // huge allocation.
  if (uint64_t(frames) * 24 > r.Remaining()) {
    LogWarn("Sheet table block: sheet {} claims {} frames but only {} bytes remain", s, frames,
            r.Remaining());
    return false;
  }
  for (auto* table : {&Sheets.FrameX, &Sheets.FrameY, &Sheets.FrameW, &Sheets.FrameH,
                      &Sheets.FrameDX, &Sheets.FrameDY}) {
    (*table)[s].resize(frames);
  }
  for (uint32_t f = 0; f < frames; ++f) {
    // The six words are read in stored order, so these lines cannot be rearranged. The cast makes
    // them signed: 0xFFFFFFF8 becomes -8.
    Sheets.FrameX[s][f] = int32_t(r.Word());
    Sheets.FrameY[s][f] = int32_t(r.Word());
    Sheets.FrameW[s][f] = int32_t(r.Word());
    Sheets.FrameH[s][f] = int32_t(r.Word());
    Sheets.FrameDX[s][f] = int32_t(r.Word());
    Sheets.FrameDY[s][f] = int32_t(r.Word());
  }
  if (s >= kAnimSheetCount) return true;

  const uint32_t anims = r.Word();
  // Four bytes is the least an animation can take, its step count alone; the steps themselves are
  // checked one animation at a time below.
  if (uint64_t(anims) * 4 > r.Remaining()) {
    LogWarn("Sheet table block: sheet {} claims {} animations but only {} bytes remain", s, anims,
            r.Remaining());
    return false;
  }
  Sheets.AnimFrame[s].resize(anims);
  Sheets.AnimDX[s].resize(anims);
  Sheets.AnimDY[s].resize(anims);
  for (uint32_t a = 0; a < anims; ++a) {
    const uint32_t steps = r.Word();
    if (uint64_t(steps) * 12 > r.Remaining()) {
      LogWarn("Sheet table block: sheet {} animation {} claims {} steps but only {} bytes remain",
              s, a, steps, r.Remaining());
      return false;
    }
    auto& frame = Sheets.AnimFrame[s][a];
    auto& dx = Sheets.AnimDX[s][a];
    auto& dy = Sheets.AnimDY[s][a];
    // Two entries more than the steps: with 3 steps, indices 0..2 hold them, 3 gets kAnimEnd and 4
    // stays zero. The offsets get the same length so that one index fits all three tables.
    frame.assign(size_t(steps) + 2, 0);
    dx.assign(size_t(steps) + 2, 0);
    dy.assign(size_t(steps) + 2, 0);
    for (uint32_t t = 0; t < steps; ++t) {
      frame[t] = int32_t(r.Word());
      dx[t] = int32_t(r.Word());
      dy[t] = int32_t(r.Word());
    }
    frame[steps] = kAnimEnd;
  }
  return true;
}

// A pack is a table of tableWords lengths followed by the images back to back, so each image's
// place is the sum of the lengths before it. With 10 words and lengths 100 and 50, the images take
// bytes 40..139 and 140..189. `used` must not exceed tableWords, as it indexes the lengths.
// Returns how many images decoded.
int LoadImagePack(std::span<const uint8_t> pack, char name, int firstSlot, int tableWords,
                  int used) {
  BlockReader r(pack);
  std::vector<uint32_t> lengths(tableWords);
  for (auto& length : lengths) length = r.Word();
  uint64_t offset = uint64_t(tableWords) * 4;
  int decoded = 0;
  for (int i = 0; i < used; ++i) {
    const uint64_t begin = offset;
    // Advances before any decoding, so an image that fails does not shift the ones after it. The
    // 64-bit sum cannot wrap on large lengths.
    offset += lengths[i];
    SheetImage image;
    if (begin < pack.size()) {
      // An image running past the end of the pack is cut there and still offered to the decoder.
      const uint64_t end = std::min<uint64_t>(offset, pack.size());
      image = DecodeSheetImage(pack.subspan(size_t(begin), size_t(end - begin)));
    }
    if (image.texture) {
      ++decoded;
    } else {
      LogWarn("Image {} of pack {} does not decode; sheet {} stays empty", i, name, firstSlot + i);
    }
    // Assigned on failure too, so the slot never keeps a picture from an earlier pack.
    Images.SheetImages[firstSlot + i] = std::move(image);
  }
  return decoded;
}

void ReadSetLengths() {
  BlockReader r(Palettes.PaletteSets);
  for (auto& length : Palettes.SetLengths) length = r.Word();
  Palettes.LengthsRead = true;
}

}  // namespace

// Takes over the surface, which the destructor frees, and uploads at once so that pixels and
// texture match it from the start.
SheetImage::SheetImage(SDL_Texture* t, SDL_Surface* indexed) : Image(t), surface(indexed) {
  UploadSheet(*this);
}

SheetImage::~SheetImage() {
  if (surface) SDL_FreeSurface(surface);
}

SheetImage::SheetImage(SheetImage&& other) noexcept
    : Image(std::move(other)), surface(other.surface) {
  // Without this both objects would free the same surface.
  other.surface = nullptr;
}

SheetImage& SheetImage::operator=(SheetImage&& other) noexcept {
  // Without this test, assigning a sheet to itself would free its surface and leave it with none.
  if (this != &other) {
    Image::operator=(std::move(other));
    if (surface) SDL_FreeSurface(surface);
    surface = other.surface;
    other.surface = nullptr;
  }
  return *this;
}

void ImageSlotState::Reset() {
  for (auto& image : UiImages) image = Image();
  for (auto& image : SheetImages) image = SheetImage();
  TitleImage = Image();
}

void SheetTableState::Reset() {
  for (int s = 0; s < kFrameSheetCount; ++s) ClearSheet(s);
}

void PaletteState::Reset() {
  for (auto& entry : PaletteTable) entry.fill(0);
  PaletteSets.clear();
  SetLengths.fill(0);
  LengthsRead = false;
}

Image LoadImageFile(const std::filesystem::path& path) {
  SDL_RWops* stream = SDL_RWFromFile(path.string().c_str(), "rb");
  if (!stream) return Image();
  // The type is only a hint: the decoder still checks the content.
  const std::string extension = path.extension().string();
  // The extension includes its dot, so ".gif" is passed as "gif"; a missing or bare "." extension
  // gives no hint.
  const char* type = extension.size() > 1 ? extension.c_str() + 1 : nullptr;
  // The 1 has SDL_image close the stream, whether or not decoding succeeds.
  SDL_Surface* surface = IMG_LoadTyped_RW(stream, 1, type);
  if (!surface) return Image();
  SDL_Renderer* renderer = CurrentRenderer();
  SDL_Texture* texture = renderer ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
  PixelBuffer pixels = PixelsOfSurface(surface);
  SDL_FreeSurface(surface);
  if (!texture) return Image();
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  return Image(texture, std::move(pixels));
}

SheetImage DecodeSheetImage(std::span<const uint8_t> bytes) {
  // SDL's memory stream takes its size as an int. It reads the caller's bytes in place, so they
  // have to stay valid only until decoding ends.
  if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return SheetImage();
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!stream) return SheetImage();
  // Only GIF: the packs hold nothing else, and no other decoder sees the player's bytes.
  SDL_Surface* surface = IMG_LoadGIF_RW(stream);
  // Unlike IMG_LoadTyped_RW above, the GIF loader leaves the stream open.
  SDL_RWclose(stream);
  return SheetImageFromSurface(surface);
}

// Owns `surface` from here on: it is freed on failure or handed to the returned sheet, so callers
// must not free it.
SheetImage SheetImageFromSurface(SDL_Surface* surface) {
  if (!surface) return SheetImage();
  SDL_Renderer* renderer = CurrentRenderer();
  // The format has to match the RGBA8888 words that UploadSheet writes, and streaming access suits
  // a texture rewritten at each palette change.
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STREAMING,
                                   surface->w, surface->h)
               : nullptr;
  if (!texture) {
    SDL_FreeSurface(surface);
    return SheetImage();
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  return SheetImage(texture, surface);
}

int LoadImagePackA(std::span<const uint8_t> pack) {
  return LoadImagePack(pack, 'A', 0, kPackASheets, kPackASheets);
}

int LoadImagePackB(std::span<const uint8_t> pack) {
  // This pack's table has one word more than the sheets loaded from it; that word counts towards
  // where the images start but has no slot.
  return LoadImagePack(pack, 'B', kPackASheets, kPackBSheets + 1, kPackBSheets);
}

bool LoadSheetTables(std::span<const uint8_t> block) {
  Sheets.Reset();
  BlockReader r(block);
  // One word per sheet is passed over unread; the sheets are found by reading them in sequence.
  r.Skip(kFrameSheetCount * 4);
  for (int s = 0; s < kFrameSheetCount; ++s) {
    if (!ReadSheet(r, s)) {
      // Drops the half-read sheet. Earlier sheets stay usable and later ones are empty from the
      // reset; reading cannot resume, because a sheet's start is known only from the end of the
      // one before.
      ClearSheet(s);
      return false;
    }
  }
  return true;
}

void SetPaletteSets(std::span<const uint8_t> block) {
  Palettes.PaletteSets.assign(block.begin(), block.end());
  // The lengths belong to the old block; the next ApplyPaletteSet reads them again.
  Palettes.LengthsRead = false;
}

void ApplyPaletteSet(int32_t sheet, int32_t set) {
  if (sheet < 0 || sheet >= kSheetImageCount) {
    LogWarnOnce(fmt::format("palette-sheet-{}", sheet),
                fmt::format("No sprite sheet {} to recolour", sheet));
    return;
  }
  if (set < 0 || set >= kPaletteTableSize) {
    LogWarnOnce(
        fmt::format("palette-set-{}", set),
        fmt::format("Palette set {} does not exist; sheet {} keeps its colours", set, sheet));
    return;
  }
  SheetImage& image = Images.SheetImages[sheet];
  if (!image.texture || !image.surface || !image.surface->format->palette) return;
  if (!Palettes.LengthsRead) ReadSetLengths();

  SDL_Palette* palette = image.surface->format->palette;
  auto& entry = Palettes.PaletteTable[set];
  // Word 0 is the colour count and word i + 1 is colour i, up to index 254. The base is the
  // sheet's current palette, so a short set applied after a longer one leaves the longer one's
  // remaining colours in place.
  entry[0] = palette->ncolors;
  for (int i = 0; i < 255; ++i) {
    entry[i + 1] = i < palette->ncolors ? ColourWord(palette->colors[i]) : int32_t(kOpaque);
  }

  // Sets lie back to back: with lengths 30 and 45, set 2 starts 75 bytes after the header. Set 1
  // then holds 45 / 3 = 15 colours.
  uint64_t start = kPaletteSetsHeader;
  for (int p = 0; p < set; ++p) start += Palettes.SetLengths[p];
  // Index 255 has no word in the table, so a set can recolour at most 255 entries.
  const uint32_t count = std::min<uint32_t>(Palettes.SetLengths[set] / 3, 255);
  const BlockReader colours(Palettes.PaletteSets);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = start + uint64_t(i) * 3;
    const auto byte = [&](int k) -> uint32_t {
      return at + k < Palettes.PaletteSets.size() ? colours.Byte(size_t(at + k)) : 0;
    };
    // Bytes are stored red, green, blue: 0x10, 0x20, 0x30 becomes 0xFF302010. Replaced colours
    // become opaque, while the others keep their alpha.
    entry[i + 1] = int32_t(kOpaque | byte(2) << 16 | byte(1) << 8 | byte(0));
  }

  const int n = std::min(palette->ncolors, 255);
  std::vector<SDL_Color> written(n);
  for (int i = 0; i < n; ++i) {
    const uint32_t w = uint32_t(entry[i + 1]);
    written[i] = {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
  }
  SDL_SetPaletteColors(palette, written.data(), 0, n);
  // Changing the palette alone does not alter the converted pixels or the texture, so the new
  // colours show only after this.
  UploadSheet(image);
}

void DrawFrame(int32_t sheet, int32_t frame, int32_t x, int32_t y, bool toCanvas) {
  const GraphicsState* g = (toCanvas ? CanvasGraphics[0] : ScreenGraphics).state();
  if (!g) return WarnAbsentGraphics();
  if (!FrameInTables(sheet, frame)) return;
  const Image& image = Images.SheetImages[sheet];
  if (!image.drawable()) return;
  // Mirroring flips the picture inside the destination; the offset stays as it is.
  const auto logical = [](float origin, int64_t v) {
    // The sum is formed in 64 bits and held to half the int32_t range, so two such coordinates can
    // still be added without overflow.
    return int32_t(std::clamp<int64_t>(v + int64_t(origin), INT32_MIN / 2, INT32_MAX / 2));
  };
  DrawImagePart(*g, image, logical(g->originX, int64_t(x) + Sheets.FrameDX[sheet][frame]),
                logical(g->originY, int64_t(y) + Sheets.FrameDY[sheet][frame]),
                logical(g->originX, Sheets.FrameX[sheet][frame]),
                logical(g->originY, Sheets.FrameY[sheet][frame]), Sheets.FrameW[sheet][frame],
                Sheets.FrameH[sheet][frame]);
}

void DrawNumber(int32_t value, int32_t x, int32_t y, int32_t width, int32_t alignment,
                int32_t glyphs) {
  // A negative value has no digit frames; it shows as 0.
  const int32_t v = std::clamp<int32_t>(value, 0, 9'999'999);
  int32_t digits[7];  // units first
  int32_t rest = v;
  for (int32_t& digit : digits) {
    digit = rest % 10;
    rest /= 10;
  }
  // Counts the digits: 0 gives 1, and 305 passes 10 and 100 and gives 3.
  int32_t n = 1;
  for (int32_t p = 10; p <= v && n < 7; p *= 10) ++n;

  // Digits are 8 pixels wide. For x 100, width 40 and three digits, mode 2 (centred) starts at 108
  // and the default (right-aligned) at 116. Mode 3 starts at x and fills width / 8 places, so 42
  // in width 40 shows as 00042, and a width too small drops the leading digits.
  int64_t left = x;
  if (alignment == 3) {
    // Zero-padded; never more digits than fit across the screen.
    n = std::clamp<int32_t>(width / 8, 0, 32);
  } else if (alignment == 2) {
    left += (int64_t(width) - 8 * n) / 2;
  } else {
    left += int64_t(width) - 8 * n;
  }
  // Each glyph set is ten consecutive frames from `first`, so digit 5 with glyphs 2 is frame 12 of
  // sheet 44.
  int32_t sheet = 43, first = 30;
  if (glyphs == 2) {
    sheet = 44;
    first = 7;
  } else if (glyphs == 1) {
    sheet = 44;
    first = 54;
  }
  for (int32_t i = 0; i < n; ++i) {
    const int32_t place = n - 1 - i;
    // Mode 3 can ask for up to 32 places, more than the array holds; those beyond it are padding
    // zeros.
    const int32_t digit = place < 7 ? digits[place] : 0;
    const int64_t at = left + int64_t(8) * i;
    if (at < INT32_MIN || at > INT32_MAX) continue;
    DrawFrame(sheet, first + digit, int32_t(at), y, false);
  }
}

int32_t FrameCount(int32_t sheet) {
  if (sheet < 0 || sheet >= kFrameSheetCount) return 0;
  return int32_t(Sheets.FrameX[sheet].size());
}

int32_t AnimationCount(int32_t sheet) {
  if (sheet < 0 || sheet >= kAnimSheetCount) return 0;
  return int32_t(Sheets.AnimFrame[sheet].size());
}

AnimStep AnimationStep(int32_t sheet, int32_t anim, int32_t step) {
  if (sheet < 0 || sheet >= kAnimSheetCount || anim < 0 ||
      size_t(anim) >= Sheets.AnimFrame[sheet].size()) {
    LogWarnOnce(fmt::format("anim-{}-{}", sheet, anim),
                fmt::format("Sprite sheet {} has no animation {}", sheet, anim));
    return {};
  }
  const auto& frame = Sheets.AnimFrame[sheet][anim];
  const auto& dx = Sheets.AnimDX[sheet][anim];
  const auto& dy = Sheets.AnimDY[sheet][anim];
  // The limit includes the two extra entries, so a walk from step 0 meets kAnimEnd before it can
  // fail here.
  if (step < 0 || size_t(step) >= std::min({frame.size(), dx.size(), dy.size()})) {
    LogWarnOnce(fmt::format("anim-{}-{}-{}", sheet, anim, step),
                fmt::format("Animation {} of sprite sheet {} has no step {}", anim, sheet, step));
    return {};
  }
  return {frame[step], dx[step], dy[step]};
}

void LoadUiImages() {
  for (int i = 0; i < kUiImageCount; ++i) {
    // A file that cannot be loaded empties its slot, replacing whatever was there.
    Images.UiImages[i] =
        LoadImageFile(DataDir() / "Vyr" / "data" / "new" / "img" / fmt::format("{}.gif", i));
  }
}

void LoadTitleImage() {
  Images.TitleImage = LoadImageFile(DataDir() / "Vyr" / "0.gif");
}

}  // namespace vyr
