// SPDX-License-Identifier: MIT
// Key scripts: their notation and the faults they are refused for.
#include "keys/key_script.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dalmoret {
namespace {

// Runs parseKeyScript over two tables: scripts it must accept, compared item by item with an
// expected list, and scripts it must refuse, checked by a part of the refusal text. The small
// builders above the tests make the expected items; each fills the field its kind uses and leaves
// the others empty or zero. Both tests add the script to the failure output, since many cases
// share one loop.
Text extended(int scanCode) { return Text{'\0', static_cast<char>(scanCode)}; }
ScriptItem key(Text text) { return {ScriptItemKind::key, std::move(text), {}, 0}; }
// The name stays in the UTF-8 of the script, so "año 2" is expected unchanged, while a typed "ñ"
// is expected as the single code page byte 0xA4.
ScriptItem shot(std::string name) { return {ScriptItemKind::shot, {}, std::move(name), 0}; }
ScriptItem idle(std::int64_t polls) { return {ScriptItemKind::idle, {}, {}, polls}; }

TEST(KeyScript, ReadsKeysNamesAndActions) {
  struct Case {
    std::string script;
    std::vector<ScriptItem> items;
  };
  // Key names match in either case, and line ends in a script are no keys: Enter has to be written
  // {Enter}. A bare '}' is a key, but '{' has to be written {{}. The limits are inclusive: 0 and
  // 1000000 polls pass, and so does a name of 251 bytes. Only the exact name "end" is reserved, so
  // "ending" passes.
  const std::vector<Case> cases{
      {"", {}},
      {"a1 ~}", {key("a"), key("1"), key(" "), key("~"), key("}")}},
      {"ñÑá", {key("\xa4"), key("\xa5"), key("\xa0")}},
      {"{Enter}{Backspace}{Esc}{Tab}{Space}{{}",
       {key("\r"), key("\b"), key("\x1b"), key("\t"), key(" "), key("{")}},
      {"{F1}{F10}{Home}{Up}{PgUp}{Left}{Right}{End}{Down}{PgDn}{Ins}{Del}",
       {key(extended(59)), key(extended(68)), key(extended(71)), key(extended(72)),
        key(extended(73)), key(extended(75)), key(extended(77)), key(extended(79)),
        key(extended(80)), key(extended(81)), key(extended(82)), key(extended(83))}},
      {"{enter}{f5}", {key("\r"), key(extended(63))}},
      {"1\n2\r\n", {key("1"), key("2")}},
      {"{shot title}{idle 700}{shot año 2}{idle 0}{idle 1000000}",
       {shot("title"), idle(700), shot("año 2"), idle(0), idle(1000000)}},
      {"{shot " + std::string(251, 'n') + "}{shot ending}",
       {shot(std::string(251, 'n')), shot("ending")}},
  };
  for (const Case& test : cases) {
    const Result<std::vector<ScriptItem>> parsed = parseKeyScript(test.script);
    // ASSERT ends the test here, so value() is not called on a refused script.
    ASSERT_TRUE(parsed.ok()) << "script: " << test.script << "\n" << parsed.refusal();
    EXPECT_EQ(parsed.value(), test.items) << "script: " << test.script;
  }
}

// Positions count characters from 1, not bytes, and a fault inside braces is placed at the opening
// brace. In "{shot ñ}x\x01" the braces take characters 1 to 8 and x is 9, so the bad byte is
// character 10, although ñ takes two bytes.
TEST(KeyScript, BadScriptsNameThePosition) {
  struct Case {
    std::string script;
    std::string message;  // a part of the error message
  };
  // A second '{' before any '}' leaves the first one unclosed, so "{{Esc}" is refused although
  // "{{}" is a key. The long row of nines does not fit in 64 bits and must still be refused as too
  // many polls.
  const std::vector<Case> cases{
      {"12{Foo}", "character 3: unknown key name {Foo}"},
      {"{}", "character 1: unknown key name {}"},
      {"ab{Enter", "character 3: '{' is never closed"},
      {"{Enter{Esc}", "character 1: '{' is never closed"},
      {"ñ{shot a/b}", "character 2: shot name \"a/b\""},
      {"{shot ..}", "character 1: shot name \"..\""},
      {"{shot x\\y}", "character 1: shot name"},
      {"{shot  }", "character 1: {shot NAME} needs a name"},
      {"{idle}", "character 1: unknown key name {idle}"},
      {"{idle 5x}", "character 1: {idle 5x}: not a whole number"},
      {"{idle 1000001}", "character 1: {idle 1000001}: more than 1000000 polls"},
      {"{idle 99999999999999999999999}", "more than 1000000 polls"},
      {"ab{shot end}", "character 3: shot name \"end\" is kept for the last screen, end.png"},
      {"{shot " + std::string(252, 'n') + "}", "shot name longer than 251 bytes"},
      {"x{" + std::string(400, 'n'), "character 2: no '}' within 300 bytes"},
      {"{{Esc}", "character 1: '{' is never closed"},
      {"é{{", "character 2: '{' is never closed"},
      {"{shot ñ}x\x01", "character 10: not a key"},
      {"a\xc3", "character 2: not a key"},
      {"€", "character 1: \"€\" is not a code page 437 character"},
  };
  for (const Case& test : cases) {
    const Result<std::vector<ScriptItem>> parsed = parseKeyScript(test.script);
    ASSERT_FALSE(parsed.ok()) << "accepted: " << test.script;
    EXPECT_NE(parsed.refusal().find(test.message), std::string::npos)
        << "script: " << test.script << "\nmessage: " << parsed.refusal();
  }
}

}  // namespace
}  // namespace dalmoret
