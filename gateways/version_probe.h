// Whether a host whose `version` text starts with `text` uses the new
// logical style: releases 6.5 and later of the 6 series, and every later
// series up to 9. Only the first three characters count, as signed bytes,
// so "10.1" (first character 1) and "60." (no point second) say no.
#pragma once

#include <cstdint>

namespace gateways {

inline int32_t logical_style_from_version(const char* text) {
  const int8_t c0 = static_cast<int8_t>(text[0]);
  if (c0 == 0) return 0;
  const int8_t c1 = static_cast<int8_t>(text[1]);
  if (c1 != '.') return 0;
  const int8_t c2 = static_cast<int8_t>(text[2]);
  if (c0 == '6') return c2 >= '5' ? 1 : 0;
  return c0 > '6' ? 1 : 0;
}

}  // namespace gateways
