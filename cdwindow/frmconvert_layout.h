#pragma once

// Where the CD window's controls sit, in twips (pixels = twips / 15). The
// parts place their controls from here, so the pages stay in one piece.

#include "controls/placement.h"

namespace varelune::cdwindow {

using varelune::controls::TwipsRect;

inline constexpr int kWindowWidth = 6810;
inline constexpr int kWindowHeight = 6900;
inline constexpr TwipsRect kHeader{0, 0, kWindowWidth, 1230};
inline constexpr TwipsRect kTabStrip{90, 1290, 6630, 345};
// Frm1 and Frm2 lie at the same place, under the tab strip.
inline constexpr TwipsRect kPage{90, 1620, 6630, 4260};

// Inside the track page Frm1.
inline constexpr TwipsRect kDriveLabel{120, 165, 1000, 180};
inline constexpr TwipsRect kDriveBox{1140, 105, 5370, 315};
// The equaliser panel PicEQ lies over the track list.
inline constexpr TwipsRect kTrackList{120, 525, 6390, 2220};
inline constexpr int kPlayerButtonTop = 2850;
inline constexpr int kPlayerButtonLeft = 120;
inline constexpr int kPlayerButtonStep = 480;
inline constexpr int kPlayerButtonWidth = 450;
inline constexpr int kPlayerButtonHeight = 390;
// CmdEQ follows the five player buttons.
inline constexpr TwipsRect kEqButton{kPlayerButtonLeft + 5 * kPlayerButtonStep, kPlayerButtonTop,
                                     kPlayerButtonWidth, kPlayerButtonHeight};
inline constexpr TwipsRect kPositionSlider{120, 3330, 3870, 300};
inline constexpr TwipsRect kVolumeSlider{120, 3750, 1800, 300};
inline constexpr TwipsRect kBalanceSlider{2190, 3750, 1800, 300};
// The spectrum box Visbox: its left edge is also where style 4 starts its
// line from.
inline constexpr TwipsRect kVisbox{4110, 2820, 1900, 810};
inline constexpr TwipsRect kSelectAllButton{5460, 3705, 1050, 390};

// Under the pages, on the window itself.
inline constexpr TwipsRect kProgressLabel{150, 6015, 1050, 180};
inline constexpr TwipsRect kProgressBar{1200, 5955, 4650, 300};
inline constexpr TwipsRect kPercentLabel{5940, 6015, 780, 180};
inline constexpr int kCommandTop = 6390;
inline constexpr int kCommandHeight = 420;
inline constexpr int kCommandWidth = 1560;
inline constexpr TwipsRect kLoadServersButton{90, kCommandTop, kCommandWidth, kCommandHeight};
inline constexpr TwipsRect kFreeDbButton{1780, kCommandTop, kCommandWidth, kCommandHeight};
inline constexpr TwipsRect kConvertButton{3470, kCommandTop, kCommandWidth, kCommandHeight};
inline constexpr TwipsRect kQuitButton{5160, kCommandTop, kCommandWidth, kCommandHeight};
// The lookup settings lie below the visible area.
inline constexpr int kHiddenTop = 7200;

}  // namespace varelune::cdwindow
