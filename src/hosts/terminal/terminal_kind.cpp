#include "hosts/terminal/terminal_kind.hpp"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

// The terminal database's header defines macros with common names, so it
// comes last and this file keeps to the few calls it needs.
#include <term.h>

namespace dalmoret {

std::string unusableTerminalReason(const char* term) {
  if (term == nullptr || *term == '\0') {
    return "TERM is not set, so the kind of terminal is unknown";
  }
  if (std::strcmp(term, "dumb") == 0) return "the terminal (TERM=dumb) cannot place the cursor";
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != 0 || status != 1) return {};
  const char* cursorAddress = tigetstr(const_cast<char*>("cup"));
  const bool hardCopy = tigetflag(const_cast<char*>("hc")) > 0;
  del_curterm(cur_term);
  if (hardCopy || cursorAddress == nullptr) {
    return std::string("the terminal (TERM=") + term + ") cannot place the cursor";
  }
  return {};
}

CharacterSet characterSetOf(const char* term, bool utf8Locale) {
  if (!utf8Locale) return CharacterSet::kBlocksAndLines;
  if (term != nullptr && std::string_view(term).starts_with("linux")) {
    return CharacterSet::kBlocksAndLines;
  }
  return CharacterSet::kUnicode;
}

bool localeIsUtf8() {
  // Asks the C library without leaving its locale changed for the program.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  } else {
    // A locale that is not installed here: its name still tells.
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      name = std::getenv(variable);
      if (name != nullptr && *name != '\0') break;
    }
    const std::string_view named = name != nullptr ? name : "";
    utf8 = named.find("UTF-8") != std::string_view::npos ||
           named.find("utf8") != std::string_view::npos ||
           named.find("UTF8") != std::string_view::npos ||
           named.find("utf-8") != std::string_view::npos;
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

}  // namespace dalmoret
