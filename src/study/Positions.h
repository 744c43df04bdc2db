#pragma once
#include "runtime/RunTimeError.h"

// The fixed place of every statement of the study that can fault, as the
// error report names it ("pgm-ctr"). A number belongs to its statement: moving
// code or comments changes none, and a new statement takes a new number.
// Driver.cpp numbers from 1000, ThrowCount.cpp from 2000, Chart.cpp from 3000,
// Simulation.cpp from 4000. tests/positions_test.cpp pins every one.
struct At {
  // The title screen, the again prompt, the closing screen.
  static constexpr Site titleMode{1026};
  static constexpr Site titleWidth{1027};
  static constexpr Site titleColours{1028};
  static constexpr Site titleCursor{1031};
  static constexpr Site titleFirstLine{1032};
  static constexpr Site titleSecondLine{1034};
  static constexpr Site againCursor{1042};
  static constexpr Site againPrompt{1043};
  static constexpr Site againKey{1046};
  static constexpr Site closingMode{1056};
  static constexpr Site closingWidth{1057};
  static constexpr Site closingColours{1058};
  // The throw count and the bar scale.
  static constexpr Site throwCountEntry{2007};
  static constexpr Site throwCountStored{2008};
  static constexpr Site throwCountTooFew{2010};
  static constexpr Site barScaleBelow60{2017};
  static constexpr Site barScaleOf6{2020};
  static constexpr Site barScaleBelow120{2024};
  static constexpr Site barScaleOf3{2027};
  static constexpr Site barScaleDivided{2031};
  // The chart frame, the labels, the titles and the expected bars.
  static constexpr Site chartMode{3010};
  static constexpr Site chartColours{3011};
  static constexpr Site chartWindow{3012};
  static constexpr Site chartWindowEnd{3013};
  static constexpr Site chartAxis{3014};
  static constexpr Site chartAxisEnd{3015};
  static constexpr Site labelSpacingStored{3020};
  static constexpr Site labelLoopStart{3024};
  static constexpr Site labelLoopTest{3027};
  static constexpr Site labelCursor{3030};
  static constexpr Site labelCursorEnd{3031};
  static constexpr Site labelNumber{3032};
  static constexpr Site labelNumberEnd{3033};
  static constexpr Site labelLoopStep{3035};
  static constexpr Site frequencyTitleCursor{3037};
  static constexpr Site frequencyTitle{3038};
  static constexpr Site frequencyLegend{3039};
  static constexpr Site frequencyLegendEnd{3040};
  static constexpr Site expectedLoopStart{3050};
  static constexpr Site expectedLoopTest{3053};
  static constexpr Site expectedBar{3057};
  static constexpr Site expectedBarEnd{3059};
  static constexpr Site expectedLoopStep{3061};
  static constexpr Site probabilityTitleCursor{3067};
  static constexpr Site probabilityTitle{3068};
  static constexpr Site probabilityLegend{3070};
  static constexpr Site probabilityLegendEnd{3071};
  // The throws.
  static constexpr Site counterCursor{4013};
  static constexpr Site counterNumber{4014};
  static constexpr Site counterEnd{4016};
  static constexpr Site firstDieStored{4018};
  static constexpr Site secondDieStored{4020};
  static constexpr Site diceSumStored{4022};
  static constexpr Site sumLoopStart{4026};
  static constexpr Site sumLoopTest{4029};
  static constexpr Site sumMatchTest{4032};
  static constexpr Site sumCountStored{4036};
  static constexpr Site barHeightStored{4038};
  static constexpr Site frequencyBar{4039};
  static constexpr Site frequencyBarEnd{4040};
  static constexpr Site sumLoopStep{4043};
  static constexpr Site throwLoopStart{4052};
  static constexpr Site throwLoopTest{4055};
  static constexpr Site throwLoopStep{4059};
  static constexpr Site seedStored{4066};
  static constexpr Site exactCountTest{4068};
};
