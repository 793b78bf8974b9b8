// SPDX-License-Identifier: MIT
// The translation helper: placeholders, and a locale that leaves numbers alone.

#include "runtime/translation.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "runtime/number.hpp"

namespace dalmoret {
namespace {

TEST(Translation, PlaceholdersTakeTheValuesInAnyOrder) {
  // No catalogue is bound here, so the English is the message.
  EXPECT_EQ(translate("{2} before {1}", {"one", "two"}), "two before one");
  EXPECT_EQ(translate("line {1}: {2}", {"7", "{1} stays"}), "line 7: {1} stays");
  // A brace that names no value is kept as written.
  EXPECT_EQ(translate("{0} {3} {x} {1", {"a"}), "{0} {3} {x} {1");
  EXPECT_STREQ(translate(""), "");
}

// A locale whose decimal separator is a comma, where the machine has one.
const char* commaLocale() {
  for (const char* name : {"es_ES.UTF-8", "es_ES.utf8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      std::setlocale(LC_NUMERIC, "C");
      return name;
    }
  }
  return nullptr;
}

TEST(Translation, TheUsersLocaleChangesNoNumberText) {
  const char* name = commaLocale();
  if (name == nullptr) GTEST_SKIP() << "no locale with a decimal comma (scripts/setup makes one)";
  ::setenv("LC_ALL", name, 1);
  startTranslations();
  EXPECT_EQ(localeDecimalSeparator(), ',');
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
  EXPECT_EQ(storeSingle(textValue(" 1234.5")), 1234.5F);
  EXPECT_EQ(numberText(0.25F), " .25");
  std::setlocale(LC_ALL, "C");
  ::unsetenv("LC_ALL");
}

}  // namespace
}  // namespace dalmoret
