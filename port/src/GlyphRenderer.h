// Text through FreeType with the one pinned font file (ZKT_FONT_FILE).
#pragma once

#include "zktport/DeviceContext.h"

#include <functional>
#include <string>

namespace zktport {

struct TextMetrics {
    int width = 0;   // sum of the advances, pixels
    int ascent = 0;  // above the baseline
    int descent = 0; // below it
};

// False when the font file cannot be read.
bool MeasureText(const LOGFONTA& font, const std::string& utf8, TextMetrics& out);

// Calls ink for every pixel the text covers, the pen starting at left on
// the baseline.
bool DrawText(const LOGFONTA& font, const std::string& utf8, int left, int baseline,
              const std::function<void(int, int)>& ink);

} // namespace zktport
