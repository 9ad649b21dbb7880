#pragma once
// The proper-casing of a shown path in plain C++: lower case, with the first letter and every
// letter after a space, "/" or "\" upper case; the letter after a full stop is upper-cased and
// skipped ("a..b.c" gives "A..b.C"). Each character is cased on its own by its one-character
// mapping, so the result has exactly the name's characters and positions.
#include <cstddef>
#include <string>
#include <string_view>

namespace vv::stats {

// The toolkit's one-character mappings (QChar::toUpper / toLower), from the generated tables.
char32_t tableUpper(char32_t c);
char32_t tableLower(char32_t c);
// Unicode's one-character mappings: the tables, and the few letters whose full mapping is longer
// but which have a one-character mapping of their own.
char32_t simpleUpper(char32_t c);
char32_t simpleLower(char32_t c);

// The rule over characters, in place.
void properCase(char32_t* chars, std::size_t n);
// The same over valid UTF-8.
std::string properCasePath(std::string_view path);
// The same into `out` (its room kept from one call to the next).
void properCasePath(std::string_view path, std::string& out);

} // namespace vv::stats
