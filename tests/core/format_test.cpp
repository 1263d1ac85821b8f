/*
 * Compares the texts shown for sizes, durations, ages and counts with fixed tables, mostly at the
 * values just before and after a change of unit.
 */
#include "core/format.h"

#include <gtest/gtest.h>

namespace ludorin {
namespace {

TEST(FormatSize, Table) {
  // The unit is chosen before rounding: 1048575 is one byte short of 1 MB, so it stays in KB and
  // prints as 1024.0. TB is the last unit here, so 2^51 bytes give 2048.0 TB.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 B"},           {512, "512 B"},          {1023, "1023 B"},
      {1024, "1.0 KB"},     {1048575, "1024.0 KB"},  {1048576, "1.0 MB"},
      {1572864, "1.5 MB"},  {1ull << 30, "1.0 GB"},  {1ull << 40, "1.0 TB"},
      {1ull << 51, "2048.0 TB"},
  };
  for (auto [bytes, text] : cases) EXPECT_EQ(format_size(bytes), text) << bytes;
}

TEST(FormatSize, FloatingPointSpeeds) {
  EXPECT_EQ(format_size(1023.6), "1024 B");  // compared before rounding
  EXPECT_EQ(format_size(0.0), "0 B");
  EXPECT_EQ(format_size(1024.0), "1.0 KB");
  // Halfway cases go to the even digit, as printf does: 1.25 KB and 1.75 KB.
  EXPECT_EQ(format_size(1280.0), "1.2 KB");
  EXPECT_EQ(format_size(1792.0), "1.8 KB");
}

TEST(FormatDuration, Table) {
  // From one hour on the seconds are dropped, and hours do not turn into days: 90061 seconds give
  // 25 hours and 1 minute.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 Sek."},          {59, "59 Sek."},          {61, "1 Min. 1 Sek."},
      {120, "2 Min. 0 Sek."}, {600, "10 Min. 0 Sek."},  {3599, "59 Min. 59 Sek."},
      {3600, "1 Std. 0 Min."}, {25 * 3600 + 61, "25 Std. 1 Min."},
  };
  for (auto [s, text] : cases) EXPECT_EQ(format_duration(s), text) << s;
}

TEST(FormatRelativeTime, Table) {
  const std::uint64_t now = 1'700'000'000;
  // Zero means no time was recorded, not an age of 1.7 billion seconds.
  EXPECT_EQ(format_relative_time(0, now), "nie");
  // A time ahead of now must not be subtracted unsigned, which would wrap to a huge age.
  EXPECT_EQ(format_relative_time(now + 1, now), "gerade eben");
  const std::pair<std::uint64_t, const char*> ages[] = {
      {0, "gerade eben"},    {59, "gerade eben"},    {60, "vor 1 Min."},
      {3599, "vor 59 Min."}, {3600, "vor 1 Std."},   {86399, "vor 23 Std."},
      {86400, "vor 1 Tagen"}, {10 * 86400, "vor 10 Tagen"},
  };
  for (auto [age, text] : ages) EXPECT_EQ(format_relative_time(now - age, now), text) << age;
}

}  // namespace
}  // namespace ludorin

namespace ludorin {
namespace {

// Zero takes the plural too.
TEST(FormatCount, OneTakesTheSingular) {
  EXPECT_EQ(format_count(1, "Objekt", "Objekte"), "1 Objekt");
  EXPECT_EQ(format_count(0, "Objekt", "Objekte"), "0 Objekte");
  EXPECT_EQ(format_count(3, "Datei", "Dateien"), "3 Dateien");
}

}  // namespace
}  // namespace ludorin
