#pragma once

#include <QIcon>
#include <QImage>

namespace varelune::cdwindow {

// Pictures of the equaliser and spectrum, drawn by us.
QIcon equaliserButtonIcon();
QIcon powerIcon();
QIcon flatIcon();
// VisBar: a 5 x 120 strip; the bars copy their top rows from it.
QImage spectrumBarPicture();

}  // namespace varelune::cdwindow
