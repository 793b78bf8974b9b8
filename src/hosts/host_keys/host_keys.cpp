// SPDX-License-Identifier: MIT
#include "hosts/host_keys/host_keys.hpp"

#include <cerrno>

#include "host/key_codes.hpp"
#include "hosts/host_keys/design_sheet.hpp"
#include "hosts/host_keys/user_files.hpp"
#include "render/screen_export.hpp"
#include "runtime/printable.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {

// Key texts are compared whole, so a longer text that merely contains one of these keys is left to
// the program. F4 is taken only with a clipboard; without one it gives none, like any other key,
// and so reaches the program.
HostAction hostActionOf(std::string_view key, Clipboard clipboard) {
  if (key == extendedKeyText(ScanCode::f2)) return HostAction::saveSheet;
  if (key == extendedKeyText(ScanCode::f3)) return HostAction::savePicture;
  if (key == extendedKeyText(ScanCode::f4) && clipboard == Clipboard::offered) {
    return HostAction::copyText;
  }
  return HostAction::none;
}

// Keep this in step with hostActionOf: F4 is named under the same condition that makes it act.
std::string hostKeysHint(Clipboard clipboard) {
  return clipboard == Clipboard::offered
             ? translate("F2: save the sheet  F3: save the picture  F4: copy the text")
             : translate("F2: save the sheet  F3: save the picture");
}

Result<std::string> saveDesignSheet(const std::optional<TypedDesign>& design, Opening opening) {
  if (!design) return Refusal{translate("there is no design to save yet; finish a calculation")};
  Result<std::string> page = printableSheetOfDesign(*design);
  // The refusal is handed on unchanged for hostActionNote to word, and no file has been made yet.
  if (!page.ok()) return page;
  // Saving the same design again gives a further file, not a replacement: "hoja-230V-12V-2A.html",
  // then "hoja-230V-12V-2A-2.html".
  Result<std::string> saved = createNewFile(userFolder(UserFolder::documents),
                                            sheetFileStem(*design), "html", page.value());
  // The opener's answer is not looked at: the sheet is on disk, so the save counts as done even
  // when nothing opens it.
  if (saved.ok() && opening == Opening::withDesktop) openWithDesktop(saved.value());
  return saved;
}

Result<std::string> saveScreenPicture(const ScreenView& view) {
  const std::string png = screenPng(view);
  // An empty picture counts as lack of memory and leaves no empty file in the folder.
  if (png.empty()) return SystemError{ENOMEM};
  return createNewFile(userFolder(UserFolder::pictures), "pantalla-dalmoret", "png", png);
}

// A failed outcome is handled first, because value() is read below only for an outcome that is ok.
// Its refusal fills {1} in the sentence.
std::string hostActionNote(HostAction action, const Result<std::string>& outcome) {
  if (!outcome.ok()) {
    const char* const what = action == HostAction::copyText
                                 ? translatable("cannot copy the text: {1}")
                                 : translatable("cannot save: {1}");
    return translate(what, {outcome.refusal()});
  }
  switch (action) {
    case HostAction::saveSheet:
      return translate("sheet saved as {1}", {printableText(outcome.value())});
    case HostAction::savePicture:
      return translate("picture saved as {1}", {printableText(outcome.value())});
    case HostAction::copyText:
      return translate("the screen's text is on the clipboard");
    // No action means nothing to tell, so the note is empty.
    case HostAction::none:
      break;
  }
  return {};
}

}  // namespace dalmoret
