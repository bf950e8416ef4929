// Handset files written directly by the tests: stored ZIP archives with any entry names and
// flaws, scratchpad images with chosen header words, and archives made by other tools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vyr::test {

struct ZipEntry {
  std::string name;
  std::string data;
  uint16_t method = 0;    // 0 stored; anything else is written as given with the data raw
  uint16_t flags = 0;     // bit 0 marks the entry encrypted
  uint32_t crcDelta = 0;  // added to the true checksum to make it wrong
};
// A ZIP archive written byte by byte, without libzip, so names and flaws are exactly as given.
std::string MakeZip(const std::vector<ZipEntry>& entries);
// A one-member data.dat block.
std::string DataDatBlock(const std::string& contents);

// Writes a file, creating the folders above it.
void WriteTreeFile(const std::filesystem::path& path, const std::string& bytes);

// Runs a Python script (python3 -c); returns false when Python is not there or it failed.
bool RunPython(const std::string& script);

// A scratchpad image laid out as the game expects: segments from 3544, scenario base after
// them, the given scenario block sizes, the auxiliary table at 409600.
struct ImageSpec {
  // Contents of each segment as stored (raw bytes, or a whole ZIP block for zipped segments).
  std::vector<std::string> segments;
  int32_t scenarioBase = 200000;
  int32_t blockSizes[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // header words 40..47
  int32_t dataPresent = 1;                           // header word 49
  size_t size = 410620 + 1000;
};
// Every segment filled: raw segment k holds k bytes of value k, zipped segment k holds a
// data.dat of "segment k"; segments 1 (raw) and 2 (zipped, empty member) are empty.
ImageSpec StandardImage();
std::vector<uint8_t> MakeImage(const ImageSpec& spec);
void PutWord(std::vector<uint8_t>& image, size_t offset, int32_t value);
// The Vyr.sp file: length field (the image size unless given), 60 bytes of 0xFF, the image.
std::string SpFile(const std::vector<uint8_t>& image, int64_t lengthField = -1);

}  // namespace vyr::test
