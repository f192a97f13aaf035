#pragma once
// Shortest decimal text of a 32-bit float that reads back as the same float ("0.1", not
// "0.100000001"), so JSON forms show floats the way the record holds them.
#include <string>

namespace platform {

std::string FloatToText(float value);
// The double whose shortest text is FloatToText(value): lets JSON writers print floats compactly.
double FloatAsShortDouble(float value);

}  // namespace platform
