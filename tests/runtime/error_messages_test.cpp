// SPDX-License-Identifier: MIT
// The message table of the error screen, byte for byte in code page 437.

#include <gtest/gtest.h>

#include "runtime/run_error.hpp"

namespace dalmoret {
namespace {

TEST(ErrorMessage, TextsAreExactCodePageBytes) {
  struct Case {
    int number;
    Text message;
  };
  const Case cases[] = {
      {4, "Desbordamiento de datos"},
      {11, "Detectada divisi\xA2n por 0"},
      {24, "Dispositivo exedi\xA2 el tiempo m\xA1nimo"},
      {52, "Nombre o n\xA3mero del archivo incorrecto"},  // the longest, 38
      {53, "Archivo no encontrado"},
      {57, "Error de entrada\x5Csalida"},
      {59, "Longitud del registro inv\xA0lida"},
      {69,
       "B\xA3"
       "ffer de comunicaciones exedido"},
      {75,
       "Error en archivo\x5C"
       "directorio"},
      {76, "Directorio no encontrado"},  // the second line is the screen's own
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.message, errorMessage(c.number)) << c.number;
  }
}

TEST(ErrorMessage, NumbersOutsideTheTableHaveNone) {
  for (int number : {0, 1, 5, 6, 9, 13, 14, 56, 77, 255, -1, 1000}) {
    EXPECT_EQ(Text(), errorMessage(number)) << number;
  }
}

TEST(ErrorMessage, EveryMessageFitsTheErrorScreen) {
  // 27 messages, none longer than the 38 columns printCentred can hold.
  int count = 0;
  for (int number = 0; number <= 255; ++number) {
    const Text message = errorMessage(number);
    if (message.empty()) continue;
    ++count;
    EXPECT_LE(message.size(), 38u) << number;
  }
  EXPECT_EQ(27, count);
}

}  // namespace
}  // namespace dalmoret
