// SPDX-License-Identifier: MIT
#include "ui/error_trap.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "runtime/run_error.hpp"
#include "screen/screen.hpp"
#include "support/program_harness.hpp"

namespace dalmoret {
namespace {

using testing::rowText;
using testing::rowWith;
using testing::ScriptedHost;

struct TrapCase {
  int number;
  const char* message;  // on row 13
  // Counted from 1, as rowWith subtracts one. With an empty message it places nothing, so the
  // expected row is 40 blanks.
  int column;
};

// Names the case by its number in test listings.
void PrintTo(const TrapCase& trapCase, std::ostream* out) { *out << "error " << trapCase.number; }

class ErrorTrapTest : public ::testing::TestWithParam<TrapCase> {
 protected:
  // The screen state is shared by the whole program, so each case starts from a fresh one. Mode 1
  // is set because rowText reads glyphs back from the graphics pixels.
  void SetUp() override {
    screenState() = ScreenState{};
    setScreenMode(1);
  }
  // The installed host is a local of the test body and is gone by now, so its pointer must not
  // stay behind for the next test.
  void TearDown() override { installHost(nullptr); }
};

TEST_P(ErrorTrapTest, ShowsErrorAndMessageBeepsAndWaitsForAKey) {
  const TrapCase& trap = GetParam();
  // Five polls without a key, then "k": six polls in all. A seventh would throw ScriptUsedUp.
  ScriptedHost host("{idle 5}k");
  Text row13AtFirstPoll;
  host.onPoll = [&](const ScreenView&) {
    // ScriptedHost counts a poll before calling onPoll, so 1 is the first poll. The copy shows
    // that the message is drawn before the wait and not only after the key.
    if (host.polls == 1) row13AtFirstPoll = rowText(13);
    EXPECT_EQ(host.beeps, 1) << "the bell sounds before the key wait";
  };
  installHost(&host);
  // Puts stale text on row 15, which must be gone afterwards for every number but 76.
  setCursor(15, 1);
  printText("left over from the failed screen");

  onRunError(trap.number);

  EXPECT_EQ(host.polls, 6);
  EXPECT_TRUE(host.steps.empty()) << "the key is consumed";
  EXPECT_EQ(rowText(11), rowWith("Error", 18));
  EXPECT_EQ(rowText(13), rowWith(trap.message, trap.column));
  EXPECT_EQ(row13AtFirstPoll, rowText(13));
  // Row 15 is written for 76 only; the trap's frame cleared the old text.
  EXPECT_EQ(rowText(15),
            trap.number == 76 ? rowWith("Fallo instalación en drive C", 7) : Text(40, ' '));
  EXPECT_EQ(rowText(1).substr(0, 17), "    Dalmoret V1.0");
  // Compared by glyph code, one char per cell, so this row needs no UTF-8 conversion.
  EXPECT_EQ(rowText(23), Text(40, '\xc4'));
  EXPECT_EQ(screenState().background, 8);
}

INSTANTIATE_TEST_SUITE_P(Numbers, ErrorTrapTest,
                         ::testing::Values(TrapCase{53, "Archivo no encontrado", 10},
                                           TrapCase{11, "Detectada división por 0", 9},
                                           TrapCase{57, "Error de entrada\\salida", 10},
                                           TrapCase{52, "Nombre o número del archivo incorrecto",
                                                    2},
                                           TrapCase{24, "Dispositivo exedió el tiempo mínimo", 4},
                                           TrapCase{55, "Archivo abierto", 14},
                                           TrapCase{76, "Directorio no encontrado", 9},
                                           // Numbers without a message show "Error" alone.
                                           TrapCase{5, "", 1}, TrapCase{6, "", 1},
                                           TrapCase{1, "", 1}, TrapCase{255, "", 1}));

TEST(ErrorTrap, AnErrorWhileHandlingAnotherEndsTheProgramWithAReport) {
  // The bell failing stands for any failure inside the trap.
  struct FailingBell : ScriptedHost {
    // The script keeps a key so that an unwanted poll would return and be counted in polls, not
    // throw ScriptUsedUp.
    FailingBell() : ScriptedHost("k") {}
    void beep() override { throw RunError{57}; }
  } host;
  screenState() = ScreenState{};
  setScreenMode(1);
  installHost(&host);
  try {
    onRunError(53);
    FAIL() << "the trap returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, ExitStatus::failure);
    // The report must name both the second error, 57, and the one being handled, 53; its wording
    // is left open.
    EXPECT_NE(end.report.find("57"), std::string::npos) << end.report;
    EXPECT_NE(end.report.find("53"), std::string::npos) << end.report;
  }
  installHost(nullptr);
  EXPECT_EQ(host.polls, 0) << "no key wait after the second error";
}

}  // namespace
}  // namespace dalmoret
