#pragma once
// UTF-8 text, one code point at a time.
#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

// The code point at `i`, advancing `i` past it; a malformed byte reads as U+FFFD and is passed
// over alone.
std::uint32_t NextCodepoint(std::string_view text, std::size_t& i);
// The UTF-8 bytes of a code point.
std::string Utf8(std::uint32_t codepoint);

}  // namespace rt
