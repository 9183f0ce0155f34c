// How the xboard protocol writes times and counts: seconds, a period's minutes ("m" or
// "m:ss"), the front end's clock readings in centiseconds, and the moves of a period; read
// into milliseconds within bounds no game comes near.
#pragma once

#include <optional>
#include <string>

namespace qorat {

std::optional<long long> readSecondsAsMilliseconds(const std::string& text);
std::optional<long long> readPeriodTime(const std::string& text);
// Negative once a flag has fallen.
std::optional<long long> readCentisecondsAsMilliseconds(const std::string& text);
std::optional<double> readMovesPerPeriod(const std::string& text);

}  // namespace qorat
