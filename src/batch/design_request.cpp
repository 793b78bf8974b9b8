// SPDX-License-Identifier: MIT
#include "batch/design_request.hpp"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "batch/batch_design.hpp"
#include "runtime/decimal_text.hpp"
#include "runtime/printable.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {

namespace {

// A field as messages name it: "primary", or "volts (secondary 2)".
std::string fieldLabel(std::string_view field, int secondary) {
  // Number 0 stands for a field of the request itself; secondaries count from 1, so each of them
  // keeps its number in the message.
  if (secondary == 0) return std::string(field);
  return translate("{1} (secondary {2})", {field, std::to_string(secondary)});
}

Refusal missing(const std::string& field) {
  return Refusal{translate("{1}: a value is needed", {field})};
}

// wanted comes in untranslated, marked with translatable where it is written, and is translated
// here.
Refusal wrongKind(const std::string& field, const char* wanted, std::string_view given) {
  return Refusal{translate("{1}: must be {2}, not {3}", {field, translate(wanted), given})};
}

// A number as the answer writes it.
std::string numberText(double value) { return shortestDecimal(value); }

// shown is the value as its reader wants it echoed: the JSON reader passes the shortest decimal,
// the command line the typed text, so "2,50" is not turned into 2.5. The limits come from the same
// FieldRange that inRange tested.
Refusal outOfRange(const std::string& field, std::string_view shown, FieldRange range) {
  return Refusal{translate("{1}: {2} is not from {3} to {4}",
                           {field, shown, numberText(range.lowest), numberText(range.highest)})};
}

template <std::size_t count>
std::string choiceList(const std::array<std::string_view, count>& names) {
  std::string list;
  for (const std::string_view name : names) {
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

// The comparison is exact and case-sensitive, so "Auto" does not match "auto". The result is the
// position in names; where a caller casts it to an enumerator, the names must stand in the order
// of that enum.
template <std::size_t count>
std::optional<int> choiceOf(std::string_view text,
                            const std::array<std::string_view, count>& names) {
  for (std::size_t index = 0; index < count; ++index) {
    if (names[index] == text) return static_cast<int>(index);
  }
  return std::nullopt;
}

template <std::size_t count>
Refusal notAChoice(const std::string& field, std::string_view shown,
                   const std::array<std::string_view, count>& names) {
  return Refusal{translate("{1}: {2} is not one of {3}", {field, shown, choiceList(names)})};
}

// Putting "auto" in front moves each lamination up by one: the one at index 0 becomes choice 1.
// Both readers take 1 off again, which makes "auto" -1.
std::array<std::string_view, kLaminations.size() + 1> laminationChoices() {
  std::array<std::string_view, kLaminations.size() + 1> names{};
  names[0] = "auto";
  for (std::size_t index = 0; index < kLaminations.size(); ++index) {
    names[index + 1] = kLaminations[index].name;
  }
  return names;
}

// A lamination's index, kAutoLamination for "auto", or nothing.
std::optional<int> laminationOf(std::string_view text) {
  const std::optional<int> choice = choiceOf(text, laminationChoices());
  if (!choice) return std::nullopt;
  return *choice - 1;
}

// Both ends are allowed. A NaN fails the comparisons, so it counts as out of range.
bool inRange(double value, FieldRange range) {
  return value >= range.lowest && value <= range.highest;
}

// ---- JSON ----

const char* kindWanted(JsonKind kind) {
  switch (kind) {
    case JsonKind::boolean:
      return translatable("true or false");
    case JsonKind::number:
      return translatable("a number");
    case JsonKind::string:
      return translatable("a string");
    case JsonKind::array:
      return translatable("a list");
    case JsonKind::object:
      return translatable("an object");
    case JsonKind::null:
      break;
  }
  return "";
}

// The member `name` of `object` when it is of `kind`; nullptr when it is
// absent; a refusal when it is of another kind (null included).
Result<const JsonValue*> memberOfKind(const JsonValue& object, std::string_view name, JsonKind kind,
                                      const std::string& label) {
  const JsonValue* value = object.member(name);
  // The cast gives Result a pointer of its own value type, so absence is a success that holds
  // nullptr, which callers must test before they read through it.
  if (value == nullptr) return static_cast<const JsonValue*>(nullptr);
  if (value->kind != kind) return wrongKind(label, kindWanted(kind), jsonKindName(value->kind));
  return value;
}

// A number field: its value, the default where absent and `fallback` given.
Result<double> jsonNumber(const JsonValue& object, std::string_view name, int secondary,
                          FieldRange range, std::optional<double> fallback) {
  const std::string label = fieldLabel(name, secondary);
  const Result<const JsonValue*> found = memberOfKind(object, name, JsonKind::number, label);
  // The refusal is wrapped anew because a Result of a pointer is another type than a Result of a
  // double.
  if (!found.ok()) return Refusal{found.refusal()};
  if (found.value() == nullptr) {
    // primary, volts and amps pass no fallback and are refused when absent; flux, currentDensity
    // and ambient pass the request's own default, which is returned without the range check.
    if (fallback) return *fallback;
    return missing(label);
  }
  const double value = found.value()->number;
  if (!inRange(value, range)) return outOfRange(label, numberText(value), range);
  return value;
}

// Absent counts as false. The kind is checked first, so 0, "true" or null is refused and not taken
// as a truth value.
Result<bool> jsonBoolean(const JsonValue& object, std::string_view name, int secondary) {
  const std::string label = fieldLabel(name, secondary);
  const Result<const JsonValue*> found = memberOfKind(object, name, JsonKind::boolean, label);
  if (!found.ok()) return Refusal{found.refusal()};
  return found.value() != nullptr && found.value()->boolean;
}

// Gives the position of the name in names; fallback is such a position too, returned unchecked
// when the field is absent.
template <std::size_t count>
Result<int> jsonChoice(const JsonValue& object, std::string_view name, int secondary,
                       const std::array<std::string_view, count>& names, int fallback) {
  const std::string label = fieldLabel(name, secondary);
  const Result<const JsonValue*> found = memberOfKind(object, name, JsonKind::string, label);
  if (!found.ok()) return Refusal{found.refusal()};
  if (found.value() == nullptr) return fallback;
  const std::optional<int> choice = choiceOf(std::string_view(found.value()->text), names);
  if (!choice) return notAChoice(label, "\"" + printableText(found.value()->text) + "\"", names);
  return *choice;
}

// The names unknownField accepts at the top level. A field read in requestFromJson must be listed
// here too, or a request that gives it is refused as unknown. The last entry is empty and known
// skips it.
constexpr std::array<std::string_view, 12> kRequestFields = {
    "primary",    "dualPrimary",   "hz",           "secondaries", "flux",       "currentDensity",
    "insulation", "materialGroup", "thermalClass", "ambient",     "lamination", ""};
constexpr std::array<std::string_view, 4> kSecondaryFields = {"volts", "amps", "centreTap", "load"};

// Empty entries are skipped, so a member whose name is "" matches nothing and is reported as
// unknown.
template <std::size_t count>
bool known(std::string_view name, const std::array<std::string_view, count>& names) {
  for (const std::string_view each : names) {
    if (!each.empty() && each == name) return true;
  }
  return false;
}

// number is the winding's place counted from 1, used in messages. The first fault returns, so
// volts is reported before amps, whatever their order in the text.
Result<SecondaryRequest> jsonSecondary(const JsonValue& item, int number) {
  if (item.kind != JsonKind::object) {
    return wrongKind(translate("secondaries: item {1}", {std::to_string(number)}),
                     translatable("an object"), jsonKindName(item.kind));
  }
  SecondaryRequest secondary;
  const Result<double> volts = jsonNumber(item, "volts", number, kVoltsRange, std::nullopt);
  if (!volts.ok()) return Refusal{volts.refusal()};
  const Result<double> amps = jsonNumber(item, "amps", number, kAmpsRange, std::nullopt);
  if (!amps.ok()) return Refusal{amps.refusal()};
  const Result<bool> centreTap = jsonBoolean(item, "centreTap", number);
  if (!centreTap.ok()) return Refusal{centreTap.refusal()};
  const Result<int> load = jsonChoice(item, "load", number, kLoadKindNames, 0);
  if (!load.ok()) return Refusal{load.refusal()};
  secondary.volts = volts.value();
  secondary.amps = amps.value();
  secondary.centreTap = centreTap.value();
  // An absent load came back as 0, the first of kLoadKindNames. The cast relies on these names
  // standing in the order of LoadKind.
  secondary.load = static_cast<LoadKind>(load.value());
  return secondary;
}

// The first unknown field, in the order they stand, secondaries' included.
std::optional<Refusal> unknownField(const JsonValue& request) {
  // The walk goes into the items of secondaries when it meets that field, so an unknown field
  // inside a secondary is reported before one that follows the list.
  for (const JsonMember& member : request.members) {
    const std::string& name = member.name;
    const JsonValue& value = member.value;
    if (!known(name, kRequestFields)) {
      return Refusal{translate("{1}: unknown field", {"\"" + printableText(name) + "\""})};
    }
    if (name != "secondaries") continue;
    int number = 0;
    for (const JsonValue& item : value.items) {
      ++number;
      for (const JsonMember& itemMember : item.members) {
        const std::string& itemName = itemMember.name;
        if (!known(itemName, kSecondaryFields)) {
          return Refusal{translate("{1}: unknown field",
                                   {fieldLabel("\"" + printableText(itemName) + "\"", number)})};
        }
      }
    }
  }
  return std::nullopt;
}

// ---- the command line ----

// A number as people type it: digits with a point or a comma, an optional
// sign and exponent; nothing else.
std::optional<double> typedNumber(std::string_view text) {
  // A copy, since a comma is rewritten in it and strtod needs a text ended by a zero byte, which a
  // string_view does not promise.
  std::string plain(text);
  std::size_t at = 0;
  if (at < plain.size() && (plain[at] == '-' || plain[at] == '+')) ++at;
  std::size_t wholeDigits = 0;
  while (at < plain.size() && plain[at] >= '0' && plain[at] <= '9') ++at, ++wholeDigits;
  std::size_t fractionDigits = 0;
  if (at < plain.size() && (plain[at] == '.' || plain[at] == ',')) {
    // In the C locale strtod takes a point, so "2,5" is read as "2.5". One mark is allowed:
    // "1,234" gives 1.234, while "1,234.5" stops at the point and is refused below.
    plain[at] = '.';
    ++at;
    while (at < plain.size() && plain[at] >= '0' && plain[at] <= '9') ++at, ++fractionDigits;
  }
  // Digits on one side are enough: "5." and ".5" pass, a lone "-" or "." does not.
  if (wholeDigits + fractionDigits == 0) return std::nullopt;
  if (at < plain.size() && (plain[at] == 'e' || plain[at] == 'E')) {
    ++at;
    if (at < plain.size() && (plain[at] == '-' || plain[at] == '+')) ++at;
    std::size_t exponentDigits = 0;
    while (at < plain.size() && plain[at] >= '0' && plain[at] <= '9') ++at, ++exponentDigits;
    // An exponent mark needs digits after it, so "2e" and "2e+" are refused, where strtod would
    // read the 2 and stop.
    if (exponentDigits == 0) return std::nullopt;
  }
  // The scan must have used up the whole text. This turns away what strtod would accept or cut
  // short, such as "0x10", where the scan stops at the x, or "15V".
  if (at != plain.size()) return std::nullopt;
  const double value = std::strtod(plain.c_str(), nullptr);
  // A well-formed text can still overflow: "1e999" becomes infinity and is treated as no number.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// The form is checked before the range, and both refusals echo what was typed instead of the value
// read from it.
Result<double> optionNumber(std::string_view text, const std::string& label, FieldRange range) {
  const std::optional<double> value = typedNumber(text);
  if (!value) return wrongKind(label, translatable("a number"), echoValue(text));
  if (!inRange(*value, range)) return outOfRange(label, printableText(text), range);
  return *value;
}

Result<double> optionalNumber(const std::optional<std::string>& text, std::string_view field,
                              FieldRange range, double fallback) {
  if (!text) return fallback;
  return optionNumber(*text, std::string(field), range);
}

// Searches the same name arrays as jsonChoice, so an option and its JSON field accept the same
// words and give the same positions.
template <std::size_t count>
Result<int> optionalChoice(const std::optional<std::string>& text, std::string_view field,
                           const std::array<std::string_view, count>& names, int fallback) {
  if (!text) return fallback;
  const std::optional<int> choice = choiceOf(std::string_view(*text), names);
  if (!choice) return notAChoice(std::string(field), echoValue(*text), names);
  return *choice;
}

// Serves both readers: JSON brings a value each time, while a typed text may be no number and
// arrives as nothing. shown is echoed in either refusal.
Result<int> hzOf(std::optional<double> value, const std::string& shown) {
  if (!value) return wrongKind("hz", translatable("a number"), shown);
  // Both numbers are exact in a double, so "50", "50.0" and "5e1" pass and 50.5 does not; the cast
  // below then loses nothing.
  if (*value != 50 && *value != 60) {
    return Refusal{translate("{1}: {2} is not 50 or 60", {"hz", shown})};
  }
  return static_cast<int>(*value);
}

}  // namespace

// Returns at the first fault, so the order of the steps is the order of refusals; moving one
// changes which fault is reported for a request that has several.
Result<WindingRequest> requestFromJson(const JsonValue& object) {
  if (object.kind != JsonKind::object) {
    return Refusal{
        translate("the request must be a JSON object, not {1}", {jsonKindName(object.kind)})};
  }
  WindingRequest request;
  const Result<double> primary = jsonNumber(object, "primary", 0, kPrimaryRange, std::nullopt);
  if (!primary.ok()) return Refusal{primary.refusal()};
  request.primary = primary.value();
  const Result<bool> dual = jsonBoolean(object, "dualPrimary", 0);
  if (!dual.ok()) return Refusal{dual.refusal()};
  request.dualPrimary = dual.value();
  const Result<const JsonValue*> hz = memberOfKind(object, "hz", JsonKind::number, "hz");
  if (!hz.ok()) return Refusal{hz.refusal()};
  if (hz.value() != nullptr) {
    const Result<int> frequency = hzOf(hz.value()->number, numberText(hz.value()->number));
    if (!frequency.ok()) return Refusal{frequency.refusal()};
    request.hz = frequency.value();
  }
  const Result<const JsonValue*> secondaries =
      memberOfKind(object, "secondaries", JsonKind::array, "secondaries");
  if (!secondaries.ok()) return Refusal{secondaries.refusal()};
  if (secondaries.value() == nullptr) return missing("secondaries");
  const std::vector<JsonValue>& items = secondaries.value()->items;
  // Must come before the loop, which stores into request.secondaries by index with no test of its
  // own. An empty list is present but still refused, with 0 windings in the message.
  if (items.empty() || items.size() > kMaxSecondaries) {
    return Refusal{translate("secondaries: {1} windings; from 1 to {2} can be wound",
                             {std::to_string(items.size()), std::to_string(kMaxSecondaries)})};
  }
  for (std::size_t index = 0; index < items.size(); ++index) {
    const Result<SecondaryRequest> secondary =
        jsonSecondary(items[index], static_cast<int>(index) + 1);
    if (!secondary.ok()) return Refusal{secondary.refusal()};
    request.secondaries[index] = secondary.value();
  }
  request.secondaryCount = static_cast<int>(items.size());
  // The fallback is the value the new request already holds, so the default stands in
  // WindingRequest alone.
  const Result<double> flux = jsonNumber(object, "flux", 0, kFluxRange, request.flux);
  if (!flux.ok()) return Refusal{flux.refusal()};
  request.flux = flux.value();
  const Result<double> density =
      jsonNumber(object, "currentDensity", 0, kCurrentDensityRange, request.currentDensity);
  if (!density.ok()) return Refusal{density.refusal()};
  request.currentDensity = density.value();
  const Result<int> insulation = jsonChoice(object, "insulation", 0, kInsulationNames, 0);
  if (!insulation.ok()) return Refusal{insulation.refusal()};
  request.insulation = static_cast<Insulation>(insulation.value());
  // The default group is given by name, where the other choices fall back to position 0.
  const Result<int> group = jsonChoice(object, "materialGroup", 0, kMaterialGroupNames,
                                       static_cast<int>(MaterialGroup::groupIIIb));
  if (!group.ok()) return Refusal{group.refusal()};
  request.materialGroup = static_cast<MaterialGroup>(group.value());
  const Result<int> thermal = jsonChoice(object, "thermalClass", 0, kThermalClassNames, 0);
  if (!thermal.ok()) return Refusal{thermal.refusal()};
  request.thermalClass = static_cast<ThermalClass>(thermal.value());
  const Result<double> ambient = jsonNumber(object, "ambient", 0, kAmbientRange, request.ambient);
  if (!ambient.ok()) return Refusal{ambient.refusal()};
  request.ambient = ambient.value();
  const Result<int> lamination = jsonChoice(object, "lamination", 0, laminationChoices(), 0);
  if (!lamination.ok()) return Refusal{lamination.refusal()};
  // Undoes the shift of laminationChoices: "auto", or no field, gives 0 - 1 = -1, and the first
  // lamination 1 - 1 = 0.
  request.lamination = lamination.value() - 1;
  // Comes last, so a bad or missing value is reported before an unknown field. A misspelt required
  // field is thus reported as missing: "primry" brings the refusal for primary.
  if (std::optional<Refusal> unknown = unknownField(object)) return *unknown;
  return request;
}

// The parsed tree lives until the return, which is long enough: the request takes only numbers,
// flags and enumerators from it.
Result<WindingRequest> requestFromJsonText(std::string_view line) {
  const Result<JsonValue> value = readJson(line);
  if (!value.ok()) return Refusal{value.refusal()};
  return requestFromJson(value.value());
}

Result<SecondaryRequest> parseSecondaryOption(std::string_view text, int number) {
  // In "15:2:LOAD" the colons are at 2 and 4, so amps is the 4 - 2 - 1 = 1 character from 3.
  // Without a second colon amps runs to the end. A third colon is refused.
  const std::size_t firstColon = text.find(':');
  const std::size_t secondColon =
      firstColon == std::string_view::npos ? firstColon : text.find(':', firstColon + 1);
  if (firstColon == std::string_view::npos ||
      (secondColon != std::string_view::npos && text.find(':', secondColon + 1) != text.npos)) {
    return Refusal{translate("{1}: {2} is not V:I or V:I:LOAD",
                             {fieldLabel("secondaries", 0), echoValue(text)})};
  }
  std::string_view volts = text.substr(0, firstColon);
  const std::string_view amps = text.substr(
      firstColon + 1, secondColon == text.npos ? text.npos : secondColon - firstColon - 1);
  SecondaryRequest secondary;
  const std::string voltsLabel = fieldLabel("volts", number);
  // "2x15" and "15-0-15": two halves of 15 V.
  if (volts.size() > 2 && (volts.substr(0, 2) == "2x" || volts.substr(0, 2) == "2X")) {
    // "2x" alone does not get here; it goes on as volts and is refused as no number. With the
    // prefix cut, "2x15" leaves "15", the voltage of one half.
    secondary.centreTap = true;
    volts.remove_prefix(2);
  } else if (const std::size_t tap = volts.find("-0-"); tap != volts.npos && tap > 0) {
    // For "15-0-15" the mark is at 2: first is "15" and second starts at 2 + 3 = 5. A text that
    // begins with the mark, such as "-0-15", skips this branch and is refused as no number.
    const std::string_view first = volts.substr(0, tap);
    const std::string_view second = volts.substr(tap + 3);
    const std::optional<double> firstValue = typedNumber(first);
    const std::optional<double> secondValue = typedNumber(second);
    if (firstValue && secondValue && *firstValue != *secondValue) {
      return Refusal{translate("{1}: the halves of {2} differ; a centre tap has two equal halves",
                               {voltsLabel, echoValue(volts)})};
    }
    secondary.centreTap = true;
    volts = first;
  }
  // Where a centre tap was found volts is now one half, so the range applies to the half and a
  // refusal echoes that part alone.
  const Result<double> voltsValue = optionNumber(volts, voltsLabel, kVoltsRange);
  if (!voltsValue.ok()) return Refusal{voltsValue.refusal()};
  const Result<double> ampsValue = optionNumber(amps, fieldLabel("amps", number), kAmpsRange);
  if (!ampsValue.ok()) return Refusal{ampsValue.refusal()};
  secondary.volts = voltsValue.value();
  secondary.amps = ampsValue.value();
  if (secondColon != text.npos) {
    const std::string_view load = text.substr(secondColon + 1);
    const std::optional<int> choice = choiceOf(load, kLoadKindNames);
    if (!choice) return notAChoice(fieldLabel("load", number), echoValue(load), kLoadKindNames);
    secondary.load = static_cast<LoadKind>(*choice);
  }
  return secondary;
}

// Follows the field order of requestFromJson. There is no step for unknown fields, as
// DesignOptions has a fixed set of members.
Result<WindingRequest> requestFromOptions(const DesignOptions& options) {
  WindingRequest request;
  if (!options.primary) return missing("primary");
  const Result<double> primary = optionNumber(*options.primary, "primary", kPrimaryRange);
  if (!primary.ok()) return Refusal{primary.refusal()};
  request.primary = primary.value();
  request.dualPrimary = options.dualPrimary;
  if (options.hz) {
    const Result<int> hz = hzOf(typedNumber(*options.hz), echoValue(*options.hz));
    if (!hz.ok()) return Refusal{hz.refusal()};
    request.hz = hz.value();
  }
  if (options.secondaries.empty()) return missing("secondaries");
  // Keeps the index in the loop below kMaxSecondaries. No secondaries at all was refused above as
  // a missing value, unlike an empty JSON list, which gets the message with the count.
  if (options.secondaries.size() > kMaxSecondaries) {
    return Refusal{
        translate("secondaries: {1} windings; from 1 to {2} can be wound",
                  {std::to_string(options.secondaries.size()), std::to_string(kMaxSecondaries)})};
  }
  for (std::size_t index = 0; index < options.secondaries.size(); ++index) {
    const Result<SecondaryRequest> secondary =
        parseSecondaryOption(options.secondaries[index], static_cast<int>(index) + 1);
    if (!secondary.ok()) return Refusal{secondary.refusal()};
    request.secondaries[index] = secondary.value();
  }
  request.secondaryCount = static_cast<int>(options.secondaries.size());
  const Result<double> flux = optionalNumber(options.flux, "flux", kFluxRange, request.flux);
  if (!flux.ok()) return Refusal{flux.refusal()};
  request.flux = flux.value();
  const Result<double> density = optionalNumber(options.currentDensity, "currentDensity",
                                                kCurrentDensityRange, request.currentDensity);
  if (!density.ok()) return Refusal{density.refusal()};
  request.currentDensity = density.value();
  const Result<int> insulation =
      optionalChoice(options.insulation, "insulation", kInsulationNames, 0);
  if (!insulation.ok()) return Refusal{insulation.refusal()};
  request.insulation = static_cast<Insulation>(insulation.value());
  const Result<int> group =
      optionalChoice(options.materialGroup, "materialGroup", kMaterialGroupNames,
                     static_cast<int>(MaterialGroup::groupIIIb));
  if (!group.ok()) return Refusal{group.refusal()};
  request.materialGroup = static_cast<MaterialGroup>(group.value());
  const Result<int> thermal =
      optionalChoice(options.thermalClass, "thermalClass", kThermalClassNames, 0);
  if (!thermal.ok()) return Refusal{thermal.refusal()};
  request.thermalClass = static_cast<ThermalClass>(thermal.value());
  const Result<double> ambient =
      optionalNumber(options.ambient, "ambient", kAmbientRange, request.ambient);
  if (!ambient.ok()) return Refusal{ambient.refusal()};
  request.ambient = ambient.value();
  // When the option is absent the request keeps the lamination it starts with. laminationOf has
  // already taken off the shift for "auto", so its result is stored as it is.
  if (options.lamination) {
    const std::optional<int> lamination = laminationOf(*options.lamination);
    if (!lamination) {
      return notAChoice("lamination", echoValue(*options.lamination), laminationChoices());
    }
    request.lamination = *lamination;
  }
  return request;
}

// Checks the three values in the order of the other readers and labels volts and amps as secondary
// 1, so the messages match theirs. hz is stored as the caller gives it, without a check.
Result<WindingRequest> classicRequest(double primary, double volts, double amps, int hz) {
  if (!inRange(primary, kPrimaryRange))
    return outOfRange("primary", numberText(primary), kPrimaryRange);
  if (!inRange(volts, kVoltsRange)) {
    return outOfRange(fieldLabel("volts", 1), numberText(volts), kVoltsRange);
  }
  if (!inRange(amps, kAmpsRange)) {
    return outOfRange(fieldLabel("amps", 1), numberText(amps), kAmpsRange);
  }
  WindingRequest request;
  request.primary = primary;
  request.hz = hz;
  request.secondaries[0].volts = volts;
  request.secondaries[0].amps = amps;
  request.secondaryCount = 1;
  return request;
}

}  // namespace dalmoret
