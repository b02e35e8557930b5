#pragma once

#include <QDialog>

#include "platform/ape/apeinfo.h"

namespace varelune::ape {

// The information dialog of an APE file: format, audio, sizes and tag.
class ApeInfoDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ApeInfoDialog(const ApeFileDetails &details, QWidget *parent = nullptr);
};

// Registers the Qt presenter of the dialog with the codec library; the
// program calls it once at start-up.
void installApeInfoDialog();

}  // namespace varelune::ape
