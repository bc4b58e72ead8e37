// The widget kit's widgets as the module's views use them: painted with
// grab(), clicked with QTest.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QMovie>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "qtkit/qf_animation_label.h"
#include "qtkit/qf_image_push_button.h"
#include "qtkit/qf_label.h"
#include "qtkit/qf_plain_label.h"
#include "qtkit/qf_push_button.h"
#include "qtkit/qf_widget.h"
#include "tests/qtview/kit_test_support.h"

namespace {

using kit_test::CentreColour;

// The style sheet reaches the child only through its object name, so red at the window's centre,
// which the 20 x 20 child covers, shows the child painted its own styled background.
TEST(QFWidgetTest, PaintsTheBackgroundItsStyleSheetGives) {
  QWidget window;
  window.resize(20, 20);
  window.setStyleSheet("#Styled {background-color: #FF0000;}");
  auto* styled = new QFWidget(&window);
  styled->setObjectName("Styled");
  styled->setGeometry(0, 0, 20, 20);
  EXPECT_TRUE(styled->testAttribute(Qt::WA_StyledBackground));
  EXPECT_EQ(CentreColour(&window), QColor(Qt::red));
}

TEST(QFLabelTest, TextsFromOutsideAreShownAsWritten) {
  // These are texts a view may get from outside: markup with a remote image, an empty text, a very
  // long one, right-to-left script and two lines. Both label kinds must keep each one as plain
  // text.
  const std::vector<QString> texts = {
      "<b>bold</b><img src='http://example.com/x.png'>",
      "",
      QString(2000, QChar('w')),
      QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"),  // right to left
      "two\nlines",
  };
  for (const QString& text : texts) {
    QFLabel label;
    QFPlainLabel plain;
    label.setText(text);
    plain.setText(text);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(plain.textFormat(), Qt::PlainText);
    label.adjustSize();
    // A null grab passes only for the empty text, since adjustSize may shrink an empty label to
    // nothing.
    EXPECT_FALSE(label.grab().isNull() && !text.isEmpty());
  }
  // Markup widens the label by its own characters: it is not interpreted.
  QFLabel markup;
  QFLabel bare;
  markup.setText("<b>x</b>");
  bare.setText("x");
  // Shown literally, "<b>x</b>" has eight characters against one. A width more than three times
  // the bare label's means the tags were drawn as text, not applied.
  EXPECT_GT(markup.sizeHint().width(), bare.sizeHint().width() * 3);

  QFLabel aligned;
  aligned.SetTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_EQ(aligned.alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

TEST(QFLabelTest, ClickIsALeftPressAndReleaseInsideTheLabel) {
  QWidget parent;
  auto* label = new QFLabel(&parent);
  label->setGeometry(0, 0, 40, 20);
  // The parent is shown before any mouse event is sent.
  parent.show();
  int clicks = 0;
  QWidget* sender = nullptr;
  label->RegisterClickCallback(
      [&](QWidget* from, const base::variant::Variant* data) {
        ++clicks;
        sender = from;
        EXPECT_EQ(data, nullptr);
      });

  QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(sender, label);
  // A right-button click does not count.
  QTest::mouseClick(label, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  // Pressed inside, released outside: no click.
  QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(60, 5));
  EXPECT_EQ(clicks, 1);
}

// The registration lives only as long as its context: one click before the context is destroyed
// counts, and one after does not, while the label itself stays alive.
TEST(QFLabelTest, CallbackWithAContextEndsWithTheContext) {
  QFLabel label;
  label.resize(40, 20);
  int clicks = 0;
  auto context = std::make_unique<QObject>();
  label.RegisterClickCallback([&](QWidget*, const base::variant::Variant*) { ++clicks; },
                              context.get());
  QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  context.reset();
  QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
}

// The label has no callback, so the press must travel on to the parent's own handler rather than
// stop at the label.
TEST(QFLabelTest, ALabelWithoutCallbackLeavesClicksToItsParent) {
  class Parent : public QWidget {
   public:
    int presses = 0;

   protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
  } parent;
  // The label is owned by the parent and is destroyed with it.
  auto* label = new QFLabel(&parent);
  label->setGeometry(0, 0, 40, 20);
  QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(parent.presses, 1);
}

TEST(QFLabelTest, ACallbackMayDeleteTheLabel) {
  // A QPointer clears itself when the label is deleted inside its own click, so the pointer ends
  // null only if the click handling survives the deletion.
  QPointer<QFLabel> label = new QFLabel();
  label->resize(40, 20);
  label->RegisterClickCallback(
      [&](QWidget* from, const base::variant::Variant*) { delete from; });
  QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(label.isNull());
}

// A new registration replaces the earlier one rather than adding to it: the first click records
// only 2, never 1.
TEST(QFPushButtonTest, ClicksReachTheLatestCallbackWhileItsContextLives) {
  QFPushButton button;
  button.resize(40, 20);
  std::vector<int> seen;
  QObject context;
  button.RegisterClickCallback(
      [&](QWidget*, const base::variant::Variant*) { seen.push_back(1); });
  button.RegisterClickCallback(
      [&](QWidget* from, const base::variant::Variant*) {
        EXPECT_EQ(from, &button);
        seen.push_back(2);
      },
      &context);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(seen, std::vector<int>({2}));

  // A context destroyed right after registering leaves no callback at all: the one recording 2 is
  // not restored, so the second click adds nothing.
  auto* gone = new QObject();
  button.RegisterClickCallback(
      [&](QWidget*, const base::variant::Variant*) { seen.push_back(3); }, gone);
  delete gone;
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(seen, std::vector<int>({2}));
}

TEST(QFImagePushButtonTest, DrawsThePictureOfItsState) {
  QTemporaryDir dir;
  const QString red = kit_test::WritePng(dir, "red.png", QSize(4, 4), Qt::red);
  const QString green = kit_test::WritePng(dir, "green.png", QSize(4, 4), Qt::green);
  QFImagePushButton button;
  button.resize(16, 16);
  // Each 4 x 4 picture is given a size of -1 by -1, and is then drawn over the whole 16 x 16
  // button, red at both (1, 1) and (8, 8).
  EXPECT_TRUE(button.SetNoneStateImageRes(red, false, QSize(-1, -1)));
  EXPECT_TRUE(button.SetPressedStateImageRes(green, false, QSize(-1, -1)));
  // Fitted into the button: the whole button is the picture.
  const QImage normal = button.grab().toImage();
  EXPECT_EQ(normal.pixelColor(1, 1), QColor(Qt::red));
  EXPECT_EQ(normal.pixelColor(8, 8), QColor(Qt::red));

  // setDown draws the pressed state without any mouse event.
  button.setDown(true);
  EXPECT_EQ(CentreColour(&button), QColor(Qt::green));
  button.setDown(false);

  // At a given size it is centred.
  EXPECT_TRUE(button.SetNoneStateImageRes(kit_test::kResourceDot, false, QSize(4, 4)));
  const QImage small = button.grab().toImage();
  EXPECT_EQ(small.pixelColor(8, 8), QColor(Qt::blue));
  EXPECT_NE(small.pixelColor(1, 1), QColor(Qt::blue));
  EXPECT_TRUE(button.SetNoneStateImageRes(kit_test::kResourceDot, true, QSize(4, 4)));
  EXPECT_EQ(button.grab().toImage().pixelColor(1, 1), QColor(Qt::blue));
}

// Pictures the kit must refuse without breaking: each gives a null picture.
struct BadPicture {
  const char* name;
  QByteArray bytes;  // empty: the file is not written
};

// The same list serves the image button and the animation label. The entries are a missing file,
// text, an empty file, and PNG and GIF files that the support helpers build with large sizes.
std::vector<BadPicture> BadPictures() {
  return {
      {"missing.png", QByteArray()},
      {"text.png", QByteArray("this is no picture")},
      {"empty.png", QByteArray("")},
      {"huge.png", kit_test::PngClaiming(60000, 60000)},
      {"wide.png", kit_test::PngClaiming(20000, 1)},
      {"huge.gif", kit_test::Gif(1, 10000, 10000)},
      {"wide.gif", kit_test::Gif(2, 30000, 1)},
  };
}

// The file is written unless the entry stands for a missing one. empty.png has empty bytes like
// missing.png, so its name is what makes it a zero-length file on disk, while missing.png is never
// created.
QString Place(const QTemporaryDir& dir, const BadPicture& bad) {
  const QString path = dir.filePath(bad.name);
  if (!bad.bytes.isEmpty() || std::string(bad.name) == "empty.png")
    kit_test::WriteBytes(path, bad.bytes);
  return path;
}

TEST(QFImagePushButtonTest, BadPicturesLeaveTheStateWithout) {
  QTemporaryDir dir;
  for (const BadPicture& bad : BadPictures()) {
    SCOPED_TRACE(bad.name);
    QFImagePushButton button;
    button.resize(16, 16);
    EXPECT_FALSE(button.SetNoneStateImageRes(Place(dir, bad), false, QSize(-1, -1)));
    // After the refusal the button still paints, so its grab is not null.
    EXPECT_FALSE(button.grab().isNull());
  }
}

// The test expects the two-frame GIF to show red and then blue, and the one-frame GIF red.
TEST(QFAnimationLabelTest, PlaysAsOftenAsAskedAndRestsOnTheLastFrame) {
  QTemporaryDir dir;
  const QString gif = dir.filePath("two.gif");
  ASSERT_TRUE(kit_test::WriteBytes(gif, kit_test::Gif(2)));
  QFAnimationLabel label;
  label.resize(10, 10);
  // Scaled contents makes the frame cover the label, so the centre pixel shows the frame.
  label.setScaledContents(true);
  ASSERT_TRUE(label.SetMovieFile(gif, QFAnimationLabel::kMovieFmtGif, -1, QString()));
  // Loading a movie does not start it.
  EXPECT_FALSE(label.isAnimationRunning());
  label.SetMovieLoopCount(1);
  label.startAnimation();
  EXPECT_TRUE(label.isAnimationRunning());
  ASSERT_TRUE(kit_test::PumpUntil([&] { return !label.isAnimationRunning(); }));
  // One loop of two frames stops on frame 1, its last, which stays shown in blue.
  EXPECT_EQ(label.animation_movie()->currentFrameNumber(), 1);
  EXPECT_EQ(CentreColour(&label), QColor(Qt::blue));

  // Played again, and twice over: the movie starts over from its first
  // frame each time.
  std::vector<int> frames;
  // Connected before the later plays, this records every frame shown.
  QObject::connect(label.animation_movie(), &QMovie::frameChanged,
                   [&](int frame) { frames.push_back(frame); });
  label.SetMovieLoopCount(2);
  for (int play = 0; play < 2; ++play) {
    SCOPED_TRACE(play);
    frames.clear();
    label.startAnimation();
    ASSERT_TRUE(kit_test::PumpUntil([&] { return !label.isAnimationRunning(); }));
    // Two loops of two frames give 0, 1, 0, 1. The same list on the second play shows that each
    // start goes back to frame 0 instead of resuming from the resting frame.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(CentreColour(&label), QColor(Qt::blue));
  }

  // A picture with one frame ends at once.
  const QString one = dir.filePath("one.gif");
  ASSERT_TRUE(kit_test::WriteBytes(one, kit_test::Gif(1)));
  ASSERT_TRUE(label.SetMovieFile(one, QFAnimationLabel::kMovieFmtGif, -1, QString()));
  label.startAnimation();
  ASSERT_TRUE(kit_test::PumpUntil([&] { return !label.isAnimationRunning(); }));
  EXPECT_EQ(CentreColour(&label), QColor(Qt::red));
}

// The file is a GIF given as kMovieFmtPng; it is still expected to load and to loop with no end.
TEST(QFAnimationLabelTest, AStillPictureSetLaterEndsTheMovie) {
  QTemporaryDir dir;
  const QString gif = dir.filePath("two.gif");
  ASSERT_TRUE(kit_test::WriteBytes(gif, kit_test::Gif(2)));
  QFAnimationLabel label;
  label.resize(10, 10);
  ASSERT_TRUE(label.SetMovieFile(gif, QFAnimationLabel::kMovieFmtPng, -1, QString()));
  label.startAnimation();  // loops forever
  // Setting a still pixmap while the movie plays must stop it, which PumpUntil waits for.
  label.setPixmap(QPixmap(kit_test::kResourceDot));
  ASSERT_TRUE(kit_test::PumpUntil([&] { return !label.isAnimationRunning(); }));
  EXPECT_EQ(CentreColour(&label), QColor(Qt::blue));
  // Starting again does not take the picture's place.
  label.startAnimation();
  // Once a still picture is shown, startAnimation leaves the movie stopped.
  EXPECT_FALSE(label.isAnimationRunning());
}

// Qt counts a frame it cannot decode and, at that frame, starts over: the
// label never sees its last frame, yet the loops end as asked.
TEST(QFAnimationLabelTest, AFrameThatCannotBeDecodedEndsItsLoop) {
  QTemporaryDir dir;
  // Each case gives the loop count written into the file, the count asked of the label, and the
  // frames expected. Asking 1 loop gives 0, 0, and asking 2 gives 0, 0, 0, whatever the file says.
  // Frame 1 is never reported.
  const struct {
    int file_loops;  // 0: for ever
    int label_loops;
    std::vector<int> frames;
  } cases[] = {
      {0, 1, {0, 0}},
      {1, 1, {0, 0}},
      {0, 2, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.file_loops) + " in the file, " +
                 std::to_string(c.label_loops) + " asked");
    const QString gif = dir.filePath("broken.gif");
    ASSERT_TRUE(kit_test::WriteBytes(gif, kit_test::GifWithUndecodableSecondFrame(c.file_loops)));
    QFAnimationLabel label;
    label.resize(10, 10);
    label.setScaledContents(true);
    ASSERT_TRUE(label.SetMovieFile(gif, QFAnimationLabel::kMovieFmtGif, -1, QString()));
    // Qt still counts both frames, although the second cannot be decoded.
    ASSERT_EQ(label.animation_movie()->frameCount(), 2);
    std::vector<int> frames;
    QObject::connect(label.animation_movie(), &QMovie::frameChanged,
                     [&](int frame) { frames.push_back(frame); });
    label.SetMovieLoopCount(c.label_loops);
    label.startAnimation();
    ASSERT_TRUE(kit_test::PumpUntil([&] { return !label.isAnimationRunning(); }));
    // It rests there.
    kit_test::PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(label.isAnimationRunning());
    EXPECT_EQ(frames, c.frames);
    // Red is the first frame, the only one that decodes.
    EXPECT_EQ(CentreColour(&label), QColor(Qt::red));
  }
}

// For every bad picture, loading it as a GIF fails, playback cannot start and no pixmap is set.
// Loading it as PNG with the dot as fallback also fails, but leaves the fallback shown.
TEST(QFAnimationLabelTest, BadMoviesShowTheFallbackOrNothing) {
  QTemporaryDir dir;
  for (const BadPicture& bad : BadPictures()) {
    SCOPED_TRACE(bad.name);
    QFAnimationLabel label;
    label.resize(10, 10);
    const QString path = Place(dir, bad);
    EXPECT_FALSE(label.SetMovieFile(path, QFAnimationLabel::kMovieFmtGif, -1, QString()));
    label.startAnimation();
    EXPECT_FALSE(label.isAnimationRunning());
    EXPECT_TRUE(label.pixmap(Qt::ReturnByValue).isNull());
    EXPECT_FALSE(label.SetMovieFile(path, QFAnimationLabel::kMovieFmtPng, 150,
                                    kit_test::kResourceDot));
    EXPECT_FALSE(label.pixmap(Qt::ReturnByValue).isNull());
  }
  // A network address is refused as a movie source too.
  QFAnimationLabel label;
  EXPECT_FALSE(label.SetMovieFile("http://127.0.0.1/x.gif",
                                  QFAnimationLabel::kMovieFmtGif, -1, QString()));
}

// A callback registered with no context still receives clicks on the animation label.
TEST(QFAnimationLabelTest, ClicksWithoutAContext) {
  QFAnimationLabel label;
  label.resize(20, 20);
  int clicks = 0;
  label.RegisterClickCallback([&](QWidget*, const base::variant::Variant*) { ++clicks; });
  QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_EQ(clicks, 1);
}

}  // namespace

