/*
 * Builds environment blocks from inherited and added variables and splits them back into entries,
 * so that replacement, order and encoding can be compared as lists. The closing NULs are checked
 * on the raw block, because splitting drops them.
 */
#include "platform/windows/environment_block.h"

#include <gtest/gtest.h>

namespace ludorin::platform {
namespace {

// The block split back into its entries.
std::vector<std::wstring> entries_of(const std::wstring& block) {
  std::vector<std::wstring> out;
  // For "A=1", NUL, "b=2", NUL, NUL the position goes 0, 4, 8 and stops at the NUL there.
  for (std::size_t at = 0; at < block.size() && block[at] != L'\0';) {
    const std::size_t end = block.find(L'\0', at);
    out.push_back(block.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

TEST(EnvironmentBlock, AdditionsReplaceWithoutCaseAndAllIsSortedWithoutCase) {
  // In the underscore case, "_" comes after "B" but before "b", so comparing in lower case would
  // put a_b first.
  const struct {
    const char* name;
    std::vector<std::wstring> inherited;
    std::map<std::string, std::string> added;
    std::vector<std::wstring> expected;
  } cases[] = {
      {"nothing added", {L"b=2", L"A=1"}, {}, {L"A=1", L"b=2"}},
      {"a name in another case replaces", {L"Path=C:\\alt", L"TEMP=x"}, {{"PATH", "C:\\neu"}},
       {L"PATH=C:\\neu", L"TEMP=x"}},
      {"the drive entries stay first", {L"=C:=C:\\spiele", L"Z=1"}, {{"A", "2"}},
       {L"=C:=C:\\spiele", L"A=2", L"Z=1"}},
      {"underscore sorts after letters as upper case", {L"a_b=1", L"AB=2"}, {}, {L"AB=2", L"a_b=1"}},
      {"UTF-8 values become UTF-16", {}, {{"GRUSS", "Grüße"}}, {L"GRUSS=Grüße"}},
      {"an empty value stays", {}, {{"LEER", ""}}, {L"LEER="}},
  };
  for (const auto& c : cases) {
    const std::wstring block = environment_block(c.inherited, c.added);
    EXPECT_EQ(entries_of(block), c.expected) << c.name;
    ASSERT_GE(block.size(), 2u);
    // One NUL ends the last entry and the second ends the block.
    EXPECT_EQ(block.substr(block.size() - 2), std::wstring(2, L'\0')) << c.name;
  }
}

TEST(EnvironmentBlock, AnEmptyBlockIsTwoNuls) {
  EXPECT_EQ(environment_block({}, {}), std::wstring(2, L'\0'));
}

}  // namespace
}  // namespace ludorin::platform
