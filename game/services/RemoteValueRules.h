#pragma once
// How the store turns the service's values into its records.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wc {

// Toward zero: 2.9 gives 2, -1.5 gives -1; beyond the int range the bounds; not a number gives 0.
int TruncateToInt32(double value);

// To single precision; beyond the float range the result is an infinity of the same sign, as IEEE rounding has it.
float RoundToFloat(double value);

// The list rule: split at every ',' and ';', keep in order the pieces that are 32-bit signed decimal
// integers (white space around them and a leading sign allowed). nullopt when no piece is one, so the
// caller keeps its previous list.
std::optional<std::vector<int>> ParseIntList(std::string_view text);

// Numbers in decimal joined by "," without spaces: the form lists are registered in.
std::string JoinIntList(const std::vector<int>& list);

}  // namespace wc
