// SPDX-License-Identifier: MIT
// The Spanish messages of the error screen, in code page 437: ó is \xA2,
// í \xA1, á \xA0 and ú \xA3. A hex escape followed by a letter a-f is split
// into two literals so the letter stays a letter.

#include "runtime/run_error.hpp"

namespace dalmoret {

namespace {

// Turns a run-time error number into words: a Spanish message in code page 437 for the screen, an
// English description, or a one-line UTF-8 summary. Two constant tables hold the texts, and each
// lookup walks its table from the top and gives an empty result for an unlisted number. The
// summary relies on that empty result to fall back from the Spanish text to the English one.
struct ErrorMessage {
  int number;
  const char* text;
};

// The order is free, since the search is linear, but of two entries with one number only the first
// is found. An empty text here would count as no message.
constexpr ErrorMessage kErrorMessages[] = {
    {4, "Desbordamiento de datos"},
    {7, "Memoria llena"},
    {11, "Detectada divisi\xA2n por 0"},
    {16, "F\xA2rmula demasiado compleja"},
    {24, "Dispositivo exedi\xA2 el tiempo m\xA1nimo"},
    {25, "Fallo del dispositivo"},
    {27, "Impresora sin papel"},
    {50, "Archivo lleno"},
    {51, "Error interno del sistema"},
    {52, "Nombre o n\xA3mero del archivo incorrecto"},
    {53, "Archivo no encontrado"},
    {54, "Tipo de archivo incorrecto"},
    {55, "Archivo abierto"},
    {57, "Error de entrada\\salida"},
    {58, "Archivo existente"},
    {59, "Longitud del registro inv\xA0lida"},
    {61, "Disco lleno"},
    {62, "Archivo de lectura completo"},
    {63, "N\xA3mero del registro incorrecto"},
    {64, "Nombre del archivo incorrecto"},
    {68, "Dispositivo inexistente"},
    {69,
     "B\xA3"
     "ffer de comunicaciones exedido"},
    {70, "Acceso a disco denegado"},
    {71, "Disco no preparado"},
    {72, "Error en el drive"},
    {75, "Error en archivo\\directorio"},
    // The error screen adds a second line for 76 on its own.
    {76, "Directorio no encontrado"},
};

struct ErrorDescription {
  ErrorNumber number;
  const char* text;
};

constexpr ErrorDescription kErrorDescriptions[] = {
    {ErrorNumber::illegalCall,
     "illegal function call: an argument outside what an operation takes"},
    {ErrorNumber::overflow,
     "overflow: a number beyond the single range, 0/0 or an invalid operation"},
    {ErrorNumber::outOfMemory, "out of memory"},
    {ErrorNumber::divisionByZero, "division by zero"},
    {ErrorNumber::fileNotFound, "file not found"},
    {ErrorNumber::deviceIoError, "device input/output error"},
    {ErrorNumber::inputPastEnd, "input past the end of the file"},
    {ErrorNumber::badFileName, "bad file name"},
    {ErrorNumber::accessDenied, "access denied: the file is locked"},
    {ErrorNumber::diskNotReady, "disk not ready"},
    {ErrorNumber::diskMediaError, "disk media error"},
    {ErrorNumber::pathAccessError, "path or file access error"},
    {ErrorNumber::pathNotFound, "path not found"},
};

}  // namespace

// The enumerators are compared as plain ints, so a number that matches no enumerator is harmless
// and just finds nothing.
std::string errorDescription(int number) {
  for (const ErrorDescription& description : kErrorDescriptions) {
    if (static_cast<int>(description.number) == number) return description.text;
  }
  return {};
}

// Error 53 gives: run-time error 53 "Archivo no encontrado". Error 6 has no Spanish message, so
// its description follows in parentheses. A number in neither table leaves only the number.
std::string runErrorSummary(int number, const Text& fileName) {
  std::string summary = "run-time error " + std::to_string(number);
  const Text message = errorMessage(number);
  if (!message.empty()) {
    // The table's bytes are code page 437, where \xA2 alone is not valid UTF-8, so they are
    // converted before joining the summary.
    summary += " \"" + toUtf8(message) + "\"";
  } else if (const std::string description = errorDescription(number); !description.empty()) {
    summary += " (" + description + ")";
  }
  // An empty name means no file is mentioned.
  if (!fileName.empty()) summary += " in " + toUtf8(fileName);
  return summary;
}

Text errorMessage(int number) {
  for (const ErrorMessage& message : kErrorMessages) {
    if (message.number == number) return message.text;
  }
  return Text();
}

}  // namespace dalmoret
