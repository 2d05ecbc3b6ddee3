// The two windows against their layout tables: every control's class, parent, place, size,
// text, font, colour, enabled state and focus policy; the pictures; resizing; placement.
#include "ui/Layout.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Artwork.h"
#include "ui/Browser.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <map>
#include <set>

namespace {

constexpr int Fitted = -1; // width fitted to the caption
constexpr int Own = -1;    // the control's own height

struct TExpected {
  const char *Name;
  const char *Class;
  const char *Parent;
  int Left, Top, Width, Height;
  const char *Text;
  int FontPx;
  bool Enabled;
  Qt::FocusPolicy Focus;
  int DesignWidth = 0; // for fitted labels whose width the designed font gave
};

// From the window's layout tables. Tab stops take the focus by Tab and click, the other
// focusable controls by click only.
const TExpected MainWindowTable[] = {
    {"Panel1", "TPanel", "Form1", 0, 0, 571, 419, "", 12, true, Qt::NoFocus},
    {"GroupBox1", "QGroupBox", "Panel1", 20, 190, 373, 216, "Input Data", 15, true, Qt::NoFocus},
    {"Edit1", "QLineEdit", "GroupBox1", 282, 24, 75, 20, "9.0", 12, true, Qt::StrongFocus},
    {"Edit2", "QLineEdit", "GroupBox1", 282, 43, 75, 20, "0.3", 12, true, Qt::StrongFocus},
    {"Edit3", "QLineEdit", "GroupBox1", 282, 63, 75, 20, "9.0", 12, true, Qt::StrongFocus},
    {"Edit4", "QLineEdit", "GroupBox1", 282, 83, 75, 20, "0.9", 12, true, Qt::StrongFocus},
    {"Edit5", "QLineEdit", "GroupBox1", 282, 103, 75, 20, "60.0", 12, true, Qt::StrongFocus},
    {"Edit6", "QLineEdit", "GroupBox1", 282, 123, 75, 20, "1.0", 12, false, Qt::StrongFocus},
    {"Edit7", "QLineEdit", "GroupBox1", 282, 143, 75, 20, "0.5", 12, false, Qt::StrongFocus},
    {"Edit8", "QLineEdit", "GroupBox1", 282, 163, 75, 20, "10.0", 12, true, Qt::StrongFocus},
    {"Edit9", "QLineEdit", "GroupBox1", 282, 183, 75, 20, "0.39", 12, true, Qt::StrongFocus},
    {"Panel2", "TPanel", "Panel1", 18, 15, 375, 158, "", 12, true, Qt::NoFocus},
    {"Image1", "TImage", "Panel2", 2, 2, 371, 154, "", 12, true, Qt::NoFocus},
    {"BitBtn1", "QPushButton", "Panel1", 438, 334, 90, 30, "OK", 15, true, Qt::ClickFocus},
    {"BitBtn2", "QPushButton", "Panel1", 438, 375, 90, 30, "Close(&C)", 15, true, Qt::ClickFocus},
    {"DriveComboBox1", "TDriveComboBox", "Panel1", 412, 15, 150, Own, "", 12, true, Qt::ClickFocus},
    {"DirectoryListBox1", "TDirectoryListBox", "Panel1", 411, 43, 150, 97, "", 12, true,
     Qt::ClickFocus},
    {"FileListBox1", "TFileListBox", "Panel1", 412, 151, 150, 110, "", 12, true, Qt::ClickFocus},
    {"GroupBox2", "QGroupBox", "Panel1", 417, 273, 144, 49, "Save File Name", 12, true,
     Qt::NoFocus},
    {"Edit10", "QLineEdit", "GroupBox2", 23, 18, 102, 20, "result.txt", 12, true, Qt::ClickFocus},
    {"Label1", "QLabel", "GroupBox1", 13, 26, Fitted, 13, "Barrel Diameter (cm)", 13, true,
     Qt::NoFocus},
    {"Label2", "QLabel", "GroupBox1", 13, 47, Fitted, 13, "Channel Depth of Meter. Zone (cm)", 13,
     true, Qt::NoFocus},
    {"Label3", "QLabel", "GroupBox1", 13, 67, Fitted, 13, "Screw Pitch (cm)", 13, true,
     Qt::NoFocus},
    {"Label4", "QLabel", "GroupBox1", 13, 88, Fitted, 13, "Flight Width para. to Screw Axis (cm)",
     13, true, Qt::NoFocus},
    {"Label5", "QLabel", "GroupBox1", 13, 108, Fitted, 13, "R.P.M. (rpm)", 13, true, Qt::NoFocus},
    {"Label6", "QLabel", "GroupBox1", 13, 125, Fitted, 13,
     "Standard Viscosity at SR=1.0 (gf.s/cm2)", 13, true, Qt::NoFocus},
    {"Label7", "QLabel", "GroupBox1", 13, 146, Fitted, 13, "Power Law Parameter <n>  (-)", 13, true,
     Qt::NoFocus},
    {"Label8", "QLabel", "GroupBox1", 13, 165, Fitted, 13, "L/D of Pump Zone (-)", 13, true,
     Qt::NoFocus},
    {"Label9", "QLabel", "GroupBox1", 13, 186, Fitted, 13, "Channel Depth of Pump Zone (cm)", 13,
     true, Qt::NoFocus},
};

const TExpected FinishDialogTable[] = {
    {"Panel1", "TPanel", "FinishForm", 16, 16, 273, 49, "", 12, true, Qt::NoFocus},
    {"Label1", "QLabel", "Panel1", 19, 16, Fitted, 16, "Calculation is successfully finished !", 16,
     true, Qt::NoFocus, 238},
    {"BitBtn1", "QPushButton", "FinishForm", 112, 136, 73, 25, "OK", 12, true, Qt::StrongFocus},
    {"Label2", "QLabel", "FinishForm", 122, 104, Fitted, 15, "2008.8.4", 15, true, Qt::NoFocus, 54},
    {"Label3", "QLabel", "FinishForm", 112, 80, Fitted, 16, "Quorvel calculation engine", 16, true,
     Qt::NoFocus},
};

QString TextOf(const QWidget *widget) {
  if (auto *edit = qobject_cast<const QLineEdit *>(widget))
    return edit->text();
  if (auto *label = qobject_cast<const QLabel *>(widget))
    return label->text();
  if (auto *box = qobject_cast<const QGroupBox *>(widget))
    return box->title();
  if (auto *button = qobject_cast<const QPushButton *>(widget))
    return button->text();
  return {};
}

// The window's own controls by name (the main window also owns the dialog, whose controls
// share some names with its own).
std::map<QString, QWidget *> ControlsOf(QWidget *window) {
  std::map<QString, QWidget *> controls;
  for (QWidget *widget : window->findChildren<QWidget *>()) {
    if (widget->window() != window || widget->objectName().isEmpty() ||
        widget->objectName().startsWith(QLatin1String("qt_")))
      continue;
    EXPECT_TRUE(controls.emplace(widget->objectName(), widget).second)
        << "two controls named " << widget->objectName().toStdString();
  }
  return controls;
}

template <std::size_t N> void CheckControls(QWidget *window, const TExpected (&table)[N]) {
  const std::map<QString, QWidget *> controls = ControlsOf(window);
  EXPECT_EQ(controls.size(), N);
  for (const TExpected &row : table) {
    SCOPED_TRACE(row.Name);
    const auto found = controls.find(QString::fromLatin1(row.Name));
    ASSERT_NE(found, controls.end());
    const QWidget *widget = found->second;
    EXPECT_STREQ(widget->metaObject()->className(), row.Class);
    ASSERT_NE(widget->parentWidget(), nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName().toStdString(), row.Parent);
    EXPECT_EQ(widget->x(), row.Left);
    EXPECT_EQ(widget->y(), row.Top);
    EXPECT_EQ(TextOf(widget).toStdString(), row.Text);
    EXPECT_EQ(widget->font().pixelSize(), row.FontPx);
    EXPECT_EQ(widget->font().family().toStdString(), "ＭＳ Ｐゴシック");
    EXPECT_EQ(QFontInfo(widget->font()).family().toStdString(), "IPAPGothic");
    EXPECT_EQ(widget->isEnabled(), row.Enabled);
    EXPECT_EQ(widget->focusPolicy(), row.Focus);
    if (row.Width == Fitted) {
      EXPECT_EQ(widget->width(), QFontMetrics(widget->font()).horizontalAdvance(TextOf(widget)));
      EXPECT_LE(widget->x() + widget->width(), widget->parentWidget()->width())
          << "caption runs out of its parent";
      if (row.DesignWidth > 0) {
        EXPECT_LE(widget->width(), row.DesignWidth);
      }
    } else {
      EXPECT_EQ(widget->width(), row.Width);
    }
    if (row.Height != Own) {
      EXPECT_EQ(widget->height(), row.Height);
    }
    EXPECT_TRUE(widget->isVisibleTo(window));
  }
}

using MainWindowLayout = TWindowTest;

TEST_F(MainWindowLayout, WindowProperties) {
  EXPECT_EQ(Form1->objectName(), QLatin1String("Form1"));
  EXPECT_EQ(Form1->windowTitle(), QLatin1String("Quorvel"));
  EXPECT_EQ(Form1->size(), QSize(571, 419));
  EXPECT_NE(Form1->minimumSize(), Form1->maximumSize()) << "the window is sizeable";
  EXPECT_EQ(Form1->font().pixelSize(), 12);
  EXPECT_FALSE(Form1->windowIcon().isNull());
}

TEST_F(MainWindowLayout, ControlsAsInTheTable) { CheckControls(Form1, MainWindowTable); }

TEST_F(MainWindowLayout, Colours) {
  const QColor blue(0, 0, 255), red(255, 0, 0), black(0, 0, 0);
  for (QLabel *label : {Form1->Label1, Form1->Label2, Form1->Label3, Form1->Label4, Form1->Label5,
                        Form1->Label6, Form1->Label7, Form1->Label8, Form1->Label9})
    EXPECT_EQ(label->palette().color(label->foregroundRole()), blue)
        << label->objectName().toStdString();
  EXPECT_EQ(Form1->GroupBox2->palette().color(QPalette::WindowText), red);
  EXPECT_EQ(Form1->Edit10->palette().color(QPalette::Text), black);
}

TEST_F(MainWindowLayout, PictureShownUnscaledFromTheTopLeft) {
  const QImage &picture = ExtruderPicture();
  EXPECT_EQ(picture.size(), QSize(371, 154));
  EXPECT_FALSE(picture.hasAlphaChannel()) << "24-bit colour";
  for (const QPoint corner : {QPoint(0, 0), QPoint(370, 0), QPoint(0, 153), QPoint(370, 153)})
    EXPECT_EQ(picture.pixelColor(corner), QColor(Qt::white)) << "white ground";
  const QImage shown = Form1->Image1->grab().toImage().convertToFormat(picture.format());
  EXPECT_EQ(shown, picture);
}

TEST_F(MainWindowLayout, IconUsesTheSixteenStandardColours) {
  const QImage &icon = IconImage();
  ASSERT_EQ(icon.size(), QSize(32, 32));
  const std::set<QRgb> palette = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                  0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                  0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const QRgb pixel = icon.pixel(x, y);
      if (qAlpha(pixel) == 0)
        continue;
      EXPECT_EQ(qAlpha(pixel), 255);
      EXPECT_TRUE(palette.count(pixel & 0xFFFFFF)) << "pixel " << x << "," << y;
    }
}

TEST_F(MainWindowLayout, OnlyTheBackgroundPanelFollowsTheWindowSize) {
  std::map<QString, QRect> before;
  for (const auto &[name, widget] : ControlsOf(Form1))
    before[name] = widget->geometry();
  for (const QSize size : {QSize(800, 600), QSize(300, 200), QSize(571, 419)}) {
    Form1->resize(size);
    EXPECT_EQ(Form1->Panel1->geometry(), QRect(QPoint(0, 0), size));
    for (const auto &[name, widget] : ControlsOf(Form1))
      if (name != QLatin1String("Panel1")) {
        EXPECT_EQ(widget->geometry(), before[name]) << name.toStdString();
      }
  }
}

TEST_F(MainWindowLayout, OpensCentredOnTheScreen) {
  // (screen - 587 x 456) / 2, the window's outer size as designed.
  const QSize screen = Form1->screen()->geometry().size();
  EXPECT_EQ(Form1->pos(), QPoint(std::max(0, (screen.width() - 587) / 2),
                                 std::max(0, (screen.height() - 456) / 2)));
}

struct TCentring {
  QSize Screen, Window;
  QPoint Expected;
  friend void PrintTo(const TCentring &c, std::ostream *os) {
    *os << "screen" << c.Screen.width() << "x" << c.Screen.height() << "_window" << c.Window.width()
        << "x" << c.Window.height();
  }
};

class CentredPositionTest : public ::testing::TestWithParam<TCentring> {};

TEST_P(CentredPositionTest, HalfTheRestFractionDroppedNeverNegative) {
  EXPECT_EQ(CentredPosition(GetParam().Screen, GetParam().Window), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Screens, CentredPositionTest,
                         ::testing::Values(TCentring{{1024, 768}, {587, 456}, {218, 156}},
                                           TCentring{{1920, 1080}, {587, 456}, {666, 312}},
                                           TCentring{{1025, 769}, {587, 456}, {219, 156}},
                                           TCentring{{587, 456}, {587, 456}, {0, 0}},
                                           TCentring{{586, 455}, {587, 456}, {0, 0}},
                                           TCentring{{320, 240}, {587, 456}, {0, 0}},
                                           TCentring{{800, 300}, {587, 456}, {106, 0}}));

using FinishDialogLayout = TWindowTest;

TEST_F(FinishDialogLayout, WindowProperties) {
  ASSERT_NE(FinishForm, nullptr);
  EXPECT_FALSE(FinishForm->isVisible()) << "created hidden";
  EXPECT_EQ(FinishForm->objectName(), QLatin1String("FinishForm"));
  EXPECT_EQ(FinishForm->windowTitle(), QLatin1String("Finsh"));
  EXPECT_EQ(FinishForm->size(), QSize(308, 179));
  EXPECT_EQ(FinishForm->minimumSize(), FinishForm->maximumSize()) << "fixed size";
  const Qt::WindowFlags flags = FinishForm->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(FinishForm->isModal());
  EXPECT_EQ(FinishForm->font().pixelSize(), 12);
  EXPECT_TRUE(FinishForm->BitBtn1->isDefault());
  EXPECT_EQ(FinishForm->Label1->palette().color(FinishForm->Label1->foregroundRole()),
            QColor(0, 0, 255));
}

TEST_F(FinishDialogLayout, ControlsAsInTheTable) { CheckControls(FinishForm, FinishDialogTable); }

} // namespace
