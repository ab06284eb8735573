/*
 * Checks that gateways::logical_style_from_version gives 1 for series 6 from 6.5 on or a later
 * one-digit series, and 0 otherwise.
 */
#include <gtest/gtest.h>

#include "gateways/version_probe.h"

namespace {

TEST(VersionProbe, LogicalStyleFromVersionText) {
  struct Case {
    const char* text;
    int expected;
    // Printed beside the text when a case fails, naming the rule it checks.
    const char* why;
  };
  const Case cases[] = {
      {"6.5.0.180913a (R13)", 1, "6 series from 6.5"},
      {"6.1.0.450 (R12.1)", 0, "6 series before 6.5"},
      {"7.6.0.324 (R2008a)", 1, "a later series"},
      {"9.9.9", 1, "a later series"},
      {"10.1.0", 0, "first character 1"},
      {"60.1", 0, "second character not a point"},
      {"6.", 0, "no third character"},
      {"6", 0, "no point"},
      {"", 0, "no text"},
      {"5.3", 0, "an earlier series"},
      {"\xC3\xA9.5", 0, "bytes above 127 count as negative"},
      {"6.\xC3", 0, "a negative third byte is below 5"},
  };
  // EXPECT_EQ does not stop the test, so every case reports.
  for (const Case& c : cases)
    EXPECT_EQ(gateways::logical_style_from_version(c.text), c.expected) << c.text << ": " << c.why;
}

}  // namespace
