// The screenshot key: the presented screen saved as a PNG under screenshots/ in the data
// directory.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "runtime/app.h"

namespace vyr {

// The file name for a screenshot taken at local time `when`: vyr-YYYY-MM-DD-HH-MM-SS.png, or
// with "-2", "-3", ... before ".png" for the second and later ones of the same second.
std::string ScreenshotName(const std::tm& when, int sequence);

// Saves the screen texture under DataDir()/screenshots/ (created when missing) and logs the
// path; returns it, or an empty path (logged) when nothing could be written.
std::filesystem::path TakeScreenshot(AppContext& app);

}  // namespace vyr
