#pragma once

namespace varelune {

// One step of the message pump of a run (the encoders' pump, the rip's):
// the window's pending events are processed, as a mouse click needs. A
// client of the accessibility bus needs more: it asks one question at a
// time (a screen reader reading the window asks hundreds), and each comes
// only after the answer to the one before, so one answer per step would
// keep it waiting until the run ends. While such questions keep coming,
// they are answered as they come, for a bounded share of the step; a quiet
// bus costs nothing.
void pumpRunEvents();

}  // namespace varelune
