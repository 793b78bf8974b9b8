// SPDX-License-Identifier: MIT
#include "batch/design_request.hpp"

#include <gtest/gtest.h>

#include <string>

namespace dalmoret {
namespace {

// Checks that a winding request reads the same from JSON text as from command-line options, and
// that a bad one is refused with exactly the expected words. Refusals are compared whole, so field
// names, ranges, quoting and the order of the checks are all fixed here. A table's loop ends its
// test at the first row that is read or refused against expectation, since no value or refusal can
// be compared then. The options test instead edits one object step by step.
TEST(DesignRequest, FillsTheDefaultsAndKeepsTheValuesAsTyped) {
  const Result<WindingRequest> read = requestFromJsonText(
      R"({"primary": 230, "secondaries": [{"volts": 6.3, "amps": 0.1},
          {"volts": 15, "amps": 1.5, "centreTap": true, "load": "dualRail"}],
          "hz": 60, "lamination": "EI-76", "materialGroup": "I", "thermalClass": "B"})");
  ASSERT_TRUE(read.ok()) << read.refusal();
  const WindingRequest& request = read.value();
  EXPECT_EQ(request.primary, 230);
  EXPECT_FALSE(request.dualPrimary);
  EXPECT_EQ(request.hz, 60);
  ASSERT_EQ(request.secondaryCount, 2);
  // Compared exactly, without a tolerance: 6.3 and 0.1 must arrive as the doubles nearest to the
  // typed digits. A value passed through a float would come back as about 6.3000002 and fail.
  EXPECT_EQ(request.secondaries[0].volts, 6.3);
  EXPECT_EQ(request.secondaries[0].amps, 0.1);
  EXPECT_EQ(request.secondaries[0].load, LoadKind::ac);
  EXPECT_TRUE(request.secondaries[1].centreTap);
  EXPECT_EQ(request.secondaries[1].load, LoadKind::dualRail);
  // The flux, current density, insulation and ambient expected here are defaults, as the JSON
  // above names none of them. The material group and thermal class were given.
  EXPECT_EQ(request.flux, 1.3);
  EXPECT_EQ(request.currentDensity, 3.5);
  EXPECT_EQ(request.insulation, Insulation::splitBobbin);
  EXPECT_EQ(request.materialGroup, MaterialGroup::groupI);
  EXPECT_EQ(request.thermalClass, ThermalClass::classB);
  EXPECT_EQ(request.ambient, 40);
  // The lamination is kept as a position, not a name. Counting the sizes in the refusal list
  // further down from EI-30 as 0, with auto left out, EI-76 is 8. A size added before it would
  // shift this number.
  EXPECT_EQ(request.lamination, 8);
}

// The first fault in the order of the request's table, then unknown fields
// in the order they stand.
TEST(DesignRequest, RefusesTheFirstFaultNamingItsField) {
  // Rows with two faults fix which one is reported. With hz 55 and an empty list, hz wins, so it
  // is checked before the secondaries; flux 2 gives way to a missing amps, so flux comes after
  // them. Ambient 81 stands before flux 0.4 in the text, yet flux is named, so the table's order
  // decides and not the text's. Nine bare numbers are refused for their count before any item's
  // type. The last row's text has 59 characters, so character 60 is the position just past its
  // end, counted from 1.
  const struct {
    const char* request;
    const char* refusal;
  } cases[] = {
      {R"([1])", "the request must be a JSON object, not a list"},
      {R"({"secondaries": [{"volts": 12, "amps": 1}]})", "primary: a value is needed"},
      {R"({"primary": null, "secondaries": []})", "primary: must be a number, not null"},
      {R"({"primary": 1000.5, "hz": 55})", "primary: 1000.5 is not from 1 to 1000"},
      {R"({"primary": 230, "dualPrimary": 1})", "dualPrimary: must be true or false, not a number"},
      {R"({"primary": 230, "hz": 55, "secondaries": []})", "hz: 55 is not 50 or 60"},
      {R"({"primary": 230})", "secondaries: a value is needed"},
      {R"({"primary": 230, "secondaries": []})",
       "secondaries: 0 windings; from 1 to 8 can be wound"},
      {R"({"primary": 230, "secondaries": [1,1,1,1,1,1,1,1,1]})",
       "secondaries: 9 windings; from 1 to 8 can be wound"},
      {R"({"primary": 230, "secondaries": [{"volts": 12, "amps": 1}, 5]})",
       "secondaries: item 2: must be an object, not a number"},
      {R"({"primary": 230, "flux": 2, "secondaries": [{"volts": 12}]})",
       "amps (secondary 1): a value is needed"},
      {R"({"primary": 230, "secondaries": [{"volts": 0.4, "amps": 0}]})",
       "volts (secondary 1): 0.4 is not from 0.5 to 1000"},
      {R"({"primary": 230, "secondaries": [{"volts": 12, "amps": 1, "load": "dc"}]})",
       "load (secondary 1): \"dc\" is not one of ac, bridge, fullWave, dualRail"},
      {R"({"primary": 230, "secondaries": [{"volts": 12, "amps": 1}], "ambient": 81, "flux": 0.4})",
       "flux: 0.4 is not from 0.5 to 1.5"},
      {R"({"primary": 230, "secondaries": [{"volts": 12, "amps": 1}], "lamination": "EI-77"})",
       "lamination: \"EI-77\" is not one of auto, EI-30, EI-38, EI-42, EI-48, EI-54, EI-57, "
       "EI-60, EI-66, EI-76, EI-84, EI-96, EI-105, EI-114, EI-120, EI-133, EI-150, EI-171, "
       "EI-192, EI-240"},
      {R"({"colour": 1, "primary": 230, "secondaries": [{"volts": 12, "amps": 1, "x": 2}]})",
       "\"colour\": unknown field"},
      {R"({"primary": 230, "secondaries": [{"volts": 12, "amps": 1, "x": 2}], "y": 1})",
       "\"x\" (secondary 1): unknown field"},
      {R"({"primary": 230, "y": 1, "secondaries": [{"volts": 12, "amps": 1, "ambient": 900}]})",
       "\"y\": unknown field"},
      {R"({"primary": 230, "secondaries": [{"volts": 12, "amps": 1}],)",
       "JSON: a name in quotes is missing at character 60"},
  };
  for (const auto& each : cases) {
    const Result<WindingRequest> read = requestFromJsonText(each.request);
    ASSERT_FALSE(read.ok()) << each.request;
    EXPECT_EQ(read.refusal(), each.refusal) << each.request;
  }
}

// The second argument of parseSecondaryOption is the winding's number, counted from 1, and is used
// to name it in refusals. The text is split at its colons into volts, amps and an optional load.
TEST(DesignRequest, ReadsTheCommandLinesSecondaries) {
  const struct {
    const char* text;
    double volts;
    double amps;
    // Follows from how the volts are written: 2x15 and 15-0-15 both mean a centre tap, and volts
    // then holds one half, 15, not the total of 30.
    bool centreTap;
    // A text with only two parts gets ac, the same default as a JSON secondary without a load.
    LoadKind load;
  } read[] = {
      {"12:2", 12, 2, false, LoadKind::ac},
      {"6,3:0.1", 6.3, 0.1, false, LoadKind::ac},
      {"2x15:1.5:dualRail", 15, 1.5, true, LoadKind::dualRail},
      {"15-0-15:0,5:fullWave", 15, 0.5, true, LoadKind::fullWave},
      {"24:1:bridge", 24, 1, false, LoadKind::bridge},
  };
  for (const auto& each : read) {
    const Result<SecondaryRequest> secondary = parseSecondaryOption(each.text, 1);
    ASSERT_TRUE(secondary.ok()) << each.text << ": " << secondary.refusal();
    EXPECT_EQ(secondary.value().volts, each.volts) << each.text;
    EXPECT_EQ(secondary.value().amps, each.amps) << each.text;
    EXPECT_EQ(secondary.value().centreTap, each.centreTap) << each.text;
    EXPECT_EQ(secondary.value().load, each.load) << each.text;
  }
  // A wrong number of parts is refused for the text as a whole, with no winding number; later
  // faults name the field and the winding. A comma alone is a decimal comma, as in 6,3 above, but
  // a comma together with a point, as in 1,2.5, is no number.
  const struct {
    const char* text;
    const char* refusal;
  } refused[] = {
      {"12", "secondaries: '12' is not V:I or V:I:LOAD"},
      {"12:1:ac:x", "secondaries: '12:1:ac:x' is not V:I or V:I:LOAD"},
      {"12 V:1", "volts (secondary 2): must be a number, not '12 V'"},
      {"15-0-12:1",
       "volts (secondary 2): the halves of '15-0-12' differ; a centre tap has two "
       "equal halves"},
      {"12:2000", "amps (secondary 2): 2000 is not from 0.001 to 1000"},
      {"12:1:dc", "load (secondary 2): 'dc' is not one of ac, bridge, fullWave, dualRail"},
      {"1,2.5:1", "volts (secondary 2): must be a number, not '1,2.5'"},
  };
  for (const auto& each : refused) {
    // Passing 2 here, not 1 as above, shows that the number in the message comes from the
    // argument.
    const Result<SecondaryRequest> secondary = parseSecondaryOption(each.text, 2);
    ASSERT_FALSE(secondary.ok()) << each.text;
    EXPECT_EQ(secondary.refusal(), each.refusal) << each.text;
  }
}

TEST(DesignRequest, ReadsTheOptionsWithTheSameFieldsAndMessages) {
  DesignOptions options;
  options.primary = "230";
  options.secondaries = {"12:2"};
  options.hz = "60";
  options.flux = "1,2";
  options.insulation = "margins";
  options.lamination = "auto";
  const Result<WindingRequest> read = requestFromOptions(options);
  ASSERT_TRUE(read.ok()) << read.refusal();
  EXPECT_EQ(read.value().hz, 60);
  EXPECT_EQ(read.value().flux, 1.2);
  EXPECT_EQ(read.value().insulation, Insulation::margins);
  // The word auto gives its own constant instead of a position in the list of sizes.
  EXPECT_EQ(read.value().lamination, kAutoLamination);

  options.primary = "1500";
  EXPECT_EQ(requestFromOptions(options).refusal(), "primary: 1500 is not from 1 to 1000");
  // Each step mends the previous fault before making the next. Only the first fault is reported,
  // so a primary left at 1500 would hide the hz refusal.
  options.primary = "230";
  options.hz = "55";
  // An option's hz is quoted as typed, '55', while the JSON reader writes the bare number 55 in
  // the same message.
  EXPECT_EQ(requestFromOptions(options).refusal(), "hz: '55' is not 50 or 60");
  // Clearing the option brings back the default frequency, so the thermal class is the only fault
  // left.
  options.hz.reset();
  options.thermalClass = "Z";
  EXPECT_EQ(requestFromOptions(options).refusal(), "thermalClass: 'Z' is not one of A, E, B, F, H");
  options.thermalClass.reset();
  options.secondaries.clear();
  // An empty list of options counts as a missing field. The empty list in JSON is refused
  // differently, as 0 windings.
  EXPECT_EQ(requestFromOptions(options).refusal(), "secondaries: a value is needed");
}

}  // namespace
}  // namespace dalmoret
