#include "controls/placement.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

using varelune::controls::makeHeading;
using varelune::controls::tw;

namespace {

// A banner in the program's face, as the windows have them.
struct Banner {
  Banner() {
    QFont face(QStringLiteral("Noto Sans CJK TC"));
    face.setPointSize(9);
    banner.setFont(face);
    banner.resize(561, 65);
  }
  QImage drawn() { return banner.grab().toImage(); }
  QWidget banner;
};

struct HeadingCase {
  const char *text;
  int left, top;
};

const HeadingCase kHeadings[] = {
    {"歡迎使用Varelune 2005", 105, 60},
    {"CD 音軌轉換", 105, 45},
    {"Wg", 0, 0},
};

TEST(Heading, IsSizedToItsTextOnceEventsRun) {
  for (const HeadingCase &c : kHeadings) {
    SCOPED_TRACE(c.text);
    Banner b;
    QLabel *heading = makeHeading(&b.banner, "Label1", QString::fromUtf8(c.text), c.left, c.top);
    EXPECT_EQ(heading->objectName(), QStringLiteral("Label1"));
    EXPECT_TRUE(heading->font().bold());
    EXPECT_EQ(heading->font().pointSize(), 12);
    QApplication::processEvents();
    EXPECT_EQ(heading->pos(), QPoint(tw(c.left), tw(c.top)));
    EXPECT_EQ(heading->size(), heading->sizeHint());
  }
}

// Until it is sized, the heading shows its text where its own size puts it:
// a window drawn before the first round of events looks as it does after.
TEST(Heading, DrawsTheSameBeforeAndAfterItsSizing) {
  for (const HeadingCase &c : kHeadings) {
    SCOPED_TRACE(c.text);
    Banner b;
    QLabel *heading = makeHeading(&b.banner, "Label1", QString::fromUtf8(c.text), c.left, c.top);
    b.banner.show();
    const QSize before = heading->size();
    const QImage early = b.drawn();
    QApplication::processEvents();
    ASSERT_NE(heading->size(), before);
    EXPECT_TRUE(b.drawn() == early);
  }
}

}  // namespace
