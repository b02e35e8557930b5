/*
 * Checks how choosing each output target in ComOutSet arranges the options panel. The checks cover
 * which boxes and labels are enabled, whether the ID3 panel can be reached, and whether ComWav3 is
 * refilled from a format table or keeps its previous list and index. Each case starts from the
 * same MP3 state with the ID3 panel open, so it shows what the change itself resets. Other tests
 * check that choices in the fixed boxes survive target changes, that WAV unticks the
 * temporary-file box, that reselecting the same entry runs the handler again, and how ticking
 * ChkID3 enables the ID3 fields.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "encoding/formattables.h"
#include "mainwindow/frmmain.h"

using varelune::mainwindow::FrmMain;
using namespace varelune::encoding;

namespace {

// The panel of each target as it must look: ComWav1, ComWav2, ComWav3,
// ComWav4, the three MP3 check boxes, ChkDelWav, ID3 (FrmID3 visible and
// CmdID3 enabled), and the list ComWav3 then holds (nullptr: not refilled).
struct PanelCase {
  // The target's position in ComOutSet.
  int position;
  bool w1, w2, w3, w4, flags, delWav, id3;
  // Returns the expected list; compared label by label with ComWav3's items.
  OptionList (*list)();
};

// Only position 0 enables every control and the ID3 panel; 7, 12 and 14 leave ComWav3 unrefilled,
// 14 also disables ChkDelWav, and 5, 10 and 11 share one list.
const PanelCase kPanels[] = {
    {0, true, true, true, true, true, true, true, mp3VbrList},
    {1, false, false, true, false, false, true, false, apeLevelList},
    {2, false, false, true, false, false, true, false, mpcQualityList},
    {3, false, false, true, true, false, true, false, oggQualityList},
    {4, false, false, true, false, false, true, false, flacLevelList},
    {5, false, false, true, false, false, true, false, aacQualityList},
    {6, false, false, true, false, false, true, false, wvBitRateList},
    {7, false, false, false, false, false, true, false, nullptr},
    {8, false, false, true, false, false, true, false, ofrModeList},
    {9, false, false, true, false, false, true, false, wmaBitRateList},
    {10, false, false, true, false, false, true, false, aacQualityList},
    {11, false, false, true, false, false, true, false, aacQualityList},
    {12, false, false, false, false, false, true, false, nullptr},
    {13, false, false, true, false, false, true, false, pacLevelList},
    {14, false, false, false, false, false, false, false, nullptr},
};

TEST(OptionsPanel, EachTargetArrangesThePanel) {
  FrmMain window;
  for (const PanelCase &c : kPanels) {
    SCOPED_TRACE(c.position);
    // The panel before: the MP3 list at another position, ID3 panel open.
    window.selectEntry(window.ComOutSet, 0);
    window.ComWav3->setCurrentIndex(3);
    window.CmdID3_Click();
    window.selectEntry(window.ComOutSet, c.position);

    EXPECT_EQ(window.ComWav1->isEnabled(), c.w1);
    EXPECT_EQ(window.LWav1->isEnabled(), c.w1);
    EXPECT_EQ(window.ComWav2->isEnabled(), c.w2);
    EXPECT_EQ(window.LWav2->isEnabled(), c.w2);
    EXPECT_EQ(window.ComWav3->isEnabled(), c.w3);
    EXPECT_EQ(window.LWav3->isEnabled(), c.w3);
    EXPECT_EQ(window.ComWav4->isEnabled(), c.w4);
    EXPECT_EQ(window.LWav4->isEnabled(), c.w4);
    for (QCheckBox *box : {window.ChkCopyright, window.ChkOriginal, window.ChkCRC})
      EXPECT_EQ(box->isEnabled(), c.flags);
    EXPECT_EQ(window.ChkDelWav->isEnabled(), c.delWav);
    EXPECT_EQ(!window.FrmID3->isHidden(), c.id3);
    EXPECT_EQ(window.CmdID3->isEnabled(), c.id3);
    // Every change of target returns to the options frame.
    EXPECT_FALSE(window.FmWav2->isHidden());
    EXPECT_FALSE(window.CmdID3->isHidden());
    EXPECT_TRUE(window.CmdID3CR->isHidden());
    EXPECT_FALSE(window.FrmID3->isEnabled());
    if (c.list) {
      const OptionList list = c.list();
      ASSERT_EQ(window.ComWav3->count(), static_cast<int>(list.size()));
      for (int i = 0; i < window.ComWav3->count(); ++i)
        EXPECT_EQ(window.ComWav3->itemText(i),
                  QString::fromUtf8(list[static_cast<size_t>(i)].label));
      EXPECT_EQ(window.ComWav3->currentIndex(), 0);
    } else {
      // Not refilled: the previous list stays where it was.
      EXPECT_EQ(window.ComWav3->count(), 19);
      EXPECT_EQ(window.ComWav3->currentIndex(), 3);
    }
  }
}

TEST(OptionsPanel, ChoicesOfTheFixedBoxesSurviveTargetChanges) {
  FrmMain window;
  window.selectEntry(window.ComOutSet, 0);
  window.ComWav1->setCurrentIndex(2);
  window.ComWav2->setCurrentIndex(5);
  window.ComWav4->setCurrentIndex(7);
  window.ChkCRC->setChecked(true);
  // Passes through targets that disable these boxes and ends back on MP3.
  for (int target : {3, 7, 14, 9, 0}) window.selectEntry(window.ComOutSet, target);
  EXPECT_EQ(window.ComWav1->currentIndex(), 2);
  EXPECT_EQ(window.ComWav2->currentIndex(), 5);
  EXPECT_EQ(window.ComWav4->currentIndex(), 7);
  EXPECT_TRUE(window.ChkCRC->isChecked());
  // The options carry the box indices as they are: 2, 5, 7 and the CRC tick.
  const EncoderOptions options = window.readOptions();
  EXPECT_EQ(options.channelMode, 2);
  EXPECT_EQ(options.constantBitRate, 5);
  EXPECT_EQ(options.sampleRate, 7);
  EXPECT_TRUE(options.crc);
}

TEST(OptionsPanel, OggThenTtaKeepsTheOggListThenFlacReplacesIt) {
  FrmMain window;
  window.selectEntry(window.ComOutSet, 3);
  window.ComWav3->setCurrentIndex(6);
  window.selectEntry(window.ComOutSet, 7);
  // TTA leaves the Ogg list (12 entries) and its index 6, only disabled.
  EXPECT_EQ(window.ComWav3->count(), 12);
  EXPECT_EQ(window.ComWav3->currentIndex(), 6);
  EXPECT_FALSE(window.ComWav3->isEnabled());
  window.selectEntry(window.ComOutSet, 4);
  // FLAC refills with its own 10-entry list and goes back to index 0.
  EXPECT_EQ(window.ComWav3->count(), 10);
  EXPECT_EQ(window.ComWav3->currentIndex(), 0);
}

TEST(OptionsPanel, WavUnticksTheTemporaryFileBox) {
  FrmMain window;
  window.ChkDelWav->setChecked(true);
  // WAV both unticks and disables the box; a later target re-enables it but leaves it unticked.
  window.selectEntry(window.ComOutSet, 14);
  EXPECT_FALSE(window.ChkDelWav->isChecked());
  EXPECT_FALSE(window.ChkDelWav->isEnabled());
  window.selectEntry(window.ComOutSet, 2);
  EXPECT_TRUE(window.ChkDelWav->isEnabled());
  EXPECT_FALSE(window.ChkDelWav->isChecked());
}

TEST(OptionsPanel, SelectingTheSameEntryRunsTheHandlerAgain) {
  FrmMain window;
  window.selectEntry(window.ComOutSet, 3);
  window.ComWav3->setCurrentIndex(5);
  // Choosing the index already selected still runs the handler, which resets ComWav3 to 0.
  window.selectEntry(window.ComOutSet, 3);
  EXPECT_EQ(window.ComWav3->currentIndex(), 0);
}

TEST(Id3Panel, TickEnablesTheFieldsAndKeepsTheirTexts) {
  FrmMain window;
  window.selectEntry(window.ComOutSet, 0);
  window.CmdID3_Click();
  EXPECT_TRUE(window.FmWav2->isHidden());
  EXPECT_TRUE(window.FrmID3->isEnabled());
  EXPECT_FALSE(window.CmdID3CR->isHidden());
  // The text fields, the genre box and the frames FmWav8 to FmWav13 are all disabled until ChkID3
  // is ticked.
  QWidget *fields[] = {window.txtTitre,       window.txtArtiste, window.txtAlbum, window.txtAnnee,
                       window.txtCommentaire, window.cmbGenra,   window.FmWav8,   window.FmWav9,
                       window.FmWav10,        window.FmWav11,    window.FmWav12,  window.FmWav13};
  for (QWidget *w : fields) EXPECT_FALSE(w->isEnabled());
  window.ChkID3->setChecked(true);
  // setChecked does not emit clicked, so the handler is called by hand after each change.
  window.ChkID3_Click();
  for (QWidget *w : fields) EXPECT_TRUE(w->isEnabled());
  window.txtTitre->setText(QStringLiteral("Title"));
  window.ChkID3->setChecked(false);
  window.ChkID3_Click();
  for (QWidget *w : fields) EXPECT_FALSE(w->isEnabled());
  // Disabling the fields keeps their texts.
  EXPECT_EQ(window.txtTitre->text(), QStringLiteral("Title"));
  // Another target returns to the options and hides the ID3 frame.
  window.selectEntry(window.ComOutSet, 3);
  EXPECT_FALSE(window.FmWav2->isHidden());
  EXPECT_TRUE(window.FrmID3->isHidden());
  EXPECT_FALSE(window.CmdID3->isEnabled());
}

}  // namespace
