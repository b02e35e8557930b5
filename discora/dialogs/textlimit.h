#pragma once

#include <QString>

namespace varelune::discora {

struct LimitedText {
  QString text;
  qsizetype cursor = 0;  // just after what was kept of the insertion
  bool cut = false;
};

// The character limit of a box, applied to one edit by the user: what the
// edit inserted is cut so that the text does not go beyond limit. A text
// the program put in keeps its length; the user can only shorten it.
LimitedText limitUserEdit(const QString &before, const QString &after, qsizetype limit);

}  // namespace varelune::discora
