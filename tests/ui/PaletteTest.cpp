// Caption colours against their background: at least 4.5:1 (WCAG 2, normal text) on a dark
// palette, whether it was there before the window or came while it was open, and the
// design's exact colours again on a light one.
#include "tests/ui/UiTestSupport.h"
#include "ui/main/Layout.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <vector>

namespace {

// Relative luminance and contrast ratio as WCAG 2 defines them.
double Luminance(const QColor &c) {
  auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double Contrast(const QColor &a, const QColor &b) {
  const double x = Luminance(a), y = Luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

struct TCaption {
  QWidget *Widget;
  QColor Foreground, Background;
};

// Every caption that has a colour of its own, with what it is drawn on: the labels and the
// group title on the window colour, the file name on the field's base colour.
std::vector<TCaption> Captions() {
  std::vector<TCaption> captions;
  auto onWindow = [&captions](QWidget *w) {
    captions.push_back({w, w->palette().color(QPalette::WindowText),
                        w->parentWidget()->palette().color(QPalette::Window)});
  };
  for (QLabel *label : {Form1->Label1, Form1->Label2, Form1->Label3, Form1->Label4, Form1->Label5,
                        Form1->Label6, Form1->Label7, Form1->Label8, Form1->Label9})
    onWindow(label);
  onWindow(Form1->GroupBox2);
  onWindow(FinishForm->Label1);
  captions.push_back({Form1->Edit10, Form1->Edit10->palette().color(QPalette::Text),
                      Form1->Edit10->palette().color(QPalette::Base)});
  return captions;
}

void ExpectReadable() {
  for (const TCaption &c : Captions())
    EXPECT_GE(Contrast(c.Foreground, c.Background), 4.5)
        << c.Widget->objectName().toStdString() << ": " << c.Foreground.name().toStdString()
        << " on " << c.Background.name().toStdString();
}

class DarkDesktop : public TWindowTest {
protected:
  void SetUp() override {
    Saved = QApplication::palette();
    QApplication::setPalette(DarkPalette());
    TWindowTest::SetUp();
  }
  void TearDown() override {
    TWindowTest::TearDown();
    QApplication::setPalette(Saved);
  }
  QPalette Saved;
};

TEST_F(DarkDesktop, EveryCaptionReadable) {
  ExpectReadable();
  // Still a blue and a red: the blue channel leads in the labels, the red in the title.
  const QColor blue = Form1->Label1->palette().color(QPalette::WindowText);
  EXPECT_GT(blue.blue(), blue.red());
  const QColor red = Form1->GroupBox2->palette().color(QPalette::WindowText);
  EXPECT_GT(red.red(), red.green());
}

// A palette that reaches the open windows (Qt hands each window its palette and the window
// its controls), and then the light one again.
using LightDesktop = TWindowTest;

TEST_F(LightDesktop, DarkPaletteArrivingWhileOpen) {
  Form1->setPalette(DarkPalette());
  FinishForm->setPalette(DarkPalette());
  ExpectReadable();
  Form1->setPalette(QPalette());
  FinishForm->setPalette(QPalette());
  ASSERT_FALSE(IsDarkPalette(Form1->palette()));
  EXPECT_EQ(Form1->Label1->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(FinishForm->Label1->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(Form1->GroupBox2->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(Form1->Edit10->palette().color(QPalette::Text), QColor(0, 0, 0));
}

void ExpectDesignColours() {
  for (QLabel *label :
       {Form1->Label1, Form1->Label2, Form1->Label3, Form1->Label4, Form1->Label5, Form1->Label6,
        Form1->Label7, Form1->Label8, Form1->Label9, FinishForm->Label1})
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255))
        << label->text().toStdString();
  EXPECT_EQ(Form1->GroupBox2->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(Form1->Edit10->palette().color(QPalette::Text), QColor(0, 0, 0));
}

// The desktop switches its theme while the program runs: the application palette changes
// under the open windows, from light to dark and back, and every caption follows.
TEST_F(LightDesktop, ApplicationPaletteSwitchedWhileRunning) {
  const QPalette light = QApplication::palette();
  ASSERT_FALSE(IsDarkPalette(light));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    QApplication::setPalette(DarkPalette());
    QApplication::processEvents();
    ExpectReadable();
    // Blue labels and a red title, not the palette's own text colour.
    for (const TCaption &c : Captions())
      if (c.Widget != Form1->Edit10) {
        EXPECT_NE(c.Foreground, DarkPalette().color(QPalette::WindowText))
            << c.Widget->objectName().toStdString() << " lost its own colour";
      }
    QApplication::setPalette(light);
    QApplication::processEvents();
    ExpectDesignColours();
  }
}

} // namespace
