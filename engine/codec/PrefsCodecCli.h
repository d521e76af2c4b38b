#pragma once
// The `prefs-codec` command: converts between JSON values and the stored text form of lists and dictionaries,
// and prints the records of a stored text for people debugging saved data.
//   prefs-codec encode --type 'List<int>'              JSON on `in` -> text form on one line
//   prefs-codec decode --type 'Dictionary<string,int>'  text form on `in` -> JSON on one line
//   prefs-codec dump                                     text form on `in` -> one record per line
// A list is a JSON array; a dictionary a JSON array of [key, value] pairs, in order. Floating-point values that
// JSON cannot hold are the strings "NaN", "Infinity" and "-Infinity". Errors: one line on `err`, result 2.
#include <iosfwd>
#include <string>
#include <vector>

namespace wc::codec {

// `args` are the words after "prefs-codec".
int RunPrefsCodecCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace wc::codec
