// A plain index-to-colour loop built for x86-64-v3 (see plain_lookup.cpp);
// call it only where the processor has that level.
#pragma once

#include <cstddef>
#include <cstdint>

void PlainLookup(const std::uint8_t* src, std::size_t n, const std::uint32_t* table,
                 std::uint32_t* dst);
