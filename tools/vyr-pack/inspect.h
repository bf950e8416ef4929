// `vyr-pack inspect`: a readable summary of a Vyr.sp file, with the faults it finds.
#pragma once

#include <filesystem>
#include <ostream>

namespace pack {

// Prints the summary; returns the number of problems found.
int Inspect(const std::filesystem::path& file, std::ostream& out);

}  // namespace pack
