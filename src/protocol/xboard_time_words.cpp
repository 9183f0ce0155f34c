// How the xboard protocol writes times and counts, read into milliseconds.
#include "protocol/xboard_time_words.h"

#include <cmath>

#include "options/number_text.h"

namespace qorat {

namespace {

constexpr long long MillisecondsPerSecond = 1000;
constexpr long long MillisecondsPerCentisecond = 10;
constexpr long long SecondsPerMinute = 60;

// Bounds on the numbers the front end sends, far beyond any real game, so that no sum or
// product of them can leave the range of the clock's arithmetic.
constexpr double MostSeconds = 1e8;
constexpr double MostCentiseconds = MostSeconds * 100;
constexpr double MostMinutes = MostSeconds / SecondsPerMinute;
constexpr double MostMovesPerPeriod = 1e6;

}  // namespace

std::optional<long long> readSecondsAsMilliseconds(const std::string& text) {
    const std::optional<double> seconds = readNumber(text, 0, MostSeconds);
    if (!seconds) return std::nullopt;
    return std::llround(*seconds * MillisecondsPerSecond);
}

std::optional<long long> readPeriodTime(const std::string& text) {
    const std::size_t colon = text.find(':');
    const std::optional<double> minutes = readNumber(text.substr(0, colon), 0, MostMinutes);
    if (!minutes) return std::nullopt;
    if (colon == std::string::npos) return std::llround(*minutes * SecondsPerMinute * MillisecondsPerSecond);
    const std::optional<long long> seconds = readSecondsAsMilliseconds(text.substr(colon + 1));
    if (!seconds) return std::nullopt;
    return std::llround(std::floor(*minutes) * SecondsPerMinute * MillisecondsPerSecond) + *seconds;
}

std::optional<long long> readCentisecondsAsMilliseconds(const std::string& text) {
    const std::optional<double> centiseconds = readNumber(text, -MostCentiseconds, MostCentiseconds);
    if (!centiseconds) return std::nullopt;
    return std::llround(*centiseconds) * MillisecondsPerCentisecond;
}

std::optional<double> readMovesPerPeriod(const std::string& text) { return readNumber(text, 0, MostMovesPerPeriod); }

}  // namespace qorat
