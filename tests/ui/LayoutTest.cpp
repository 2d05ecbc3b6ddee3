// The two windows against their layout tables: each control built as its table row says
// (class, parent, place, size, text, font, enabled state, focus, tab order), a few rows
// written out as the design gives them, the colours, pictures, resizing and placement.
#include "ui/main/Layout.h"
#include "core/InputData.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/art/Artwork.h"
#include "ui/browser/Browser.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

// The type of the widget decides where its text is read. Any other widget gives a null string,
// which Qt compares as equal to an empty one, so a table row without text matches it.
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
  // The search goes through all levels, so controls inside panels and group boxes are found too.
  for (QWidget *widget : window->findChildren<QWidget *>()) {
    // The window() test drops the dialog's controls, which would otherwise clash by name with the
    // main window's. Names starting with "qt_" belong to the inner parts of Qt's own widgets.
    if (widget->window() != window || widget->objectName().isEmpty() ||
        widget->objectName().startsWith(QLatin1String("qt_")))
      continue;
    // emplace keeps the first entry when a name comes twice. The test then fails, but the map
    // stays usable for the checks that follow.
    EXPECT_TRUE(controls.emplace(widget->objectName(), widget).second)
        << "two controls named " << widget->objectName().toStdString();
  }
  return controls;
}

// The names are compared with what the widget's meta object reports, so the exact class is
// required and not just a base class. A value outside the enumeration gives an empty string, which
// matches no class.
const char *ClassOf(TControlKind kind) {
  switch (kind) {
  case ckPanel:
    return "TPanel";
  case ckGroupBox:
    return "QGroupBox";
  case ckEdit:
    return "QLineEdit";
  case ckLabel:
    return "QLabel";
  case ckImage:
    return "TImage";
  case ckBitBtn:
    return "QPushButton";
  case ckDriveComboBox:
    return "TDriveComboBox";
  case ckDirectoryListBox:
    return "TDirectoryListBox";
  case ckFileListBox:
    return "TFileListBox";
  }
  return "";
}

// This decides two things: the focus policy expected of a control, and whether the tab order walk
// lists it or looks inside it for children.
bool Focusable(TControlKind kind) {
  return kind == ckEdit || kind == ckBitBtn || kind == ckDriveComboBox ||
         kind == ckDirectoryListBox || kind == ckFileListBox;
}

// The focusable controls depth first from the window, by tab order within each parent.
void ExpectedTabOrder(std::span<const TControlDesign> table, const QString &parent,
                      QStringList &order) {
  // The map sorts by tab order. A multimap keeps rows with equal numbers, in the order of the
  // table, where a plain map would lose one.
  std::multimap<int, const TControlDesign *> children;
  // A row without a parent stands directly in the window and matches the empty name of the first
  // call. Rows with a negative tab order take no part.
  for (const TControlDesign &row : table)
    if (QString::fromLatin1(row.Parent ? row.Parent : "") == parent && row.TabOrder >= 0)
      children.emplace(row.TabOrder, &row);
  for (const auto &[tabOrder, row] : children) {
    // A container is not listed itself; its contents take its place. All controls of a group box
    // therefore come before the next sibling of that box.
    if (Focusable(row->Kind))
      order << QString::fromLatin1(row->Name);
    else
      ExpectedTabOrder(table, QString::fromLatin1(row->Name), order);
  }
}

// The window's focusable controls in the order of its focus chain.
QStringList FocusChain(QWidget *window, const std::map<QString, QWidget *> &controls) {
  QStringList chain;
  QWidget *widget = window;
  // The focus chain is a ring, so the walk ends when it is back at the window. The body must run
  // once before the test, because it starts at the window too.
  do {
    widget = widget->nextInFocusChain();
    const QString name = widget->objectName();
    // Controls that take focus by click only stay in the list, so their place in the chain is
    // checked as well. Comparing the pointer keeps out another widget that happens to have a
    // listed name.
    if (widget->window() == window && widget->focusPolicy() != Qt::NoFocus &&
        controls.count(name) && controls.at(name) == widget && !chain.contains(name))
      chain << name;
  } while (widget != window);
  return chain;
}

// Every built control against its row of the layout table the window was built from. The
// field texts of the main window are not in the table: the window fills them from the core.
void CheckAgainstTable(QWidget *window, std::span<const TControlDesign> table,
                       const TWindowDesign &design) {
  const std::map<QString, QWidget *> controls = ControlsOf(window);
  // Finds controls that are in the window but not in the table; the lookup in the loop finds the
  // opposite case.
  EXPECT_EQ(controls.size(), table.size()) << "controls the table does not know";
  const TInputTexts defaults = DefaultInputTexts(CurrentDecimalSeparator());
  for (const TControlDesign &row : table) {
    SCOPED_TRACE(row.Name);
    const auto found = controls.find(QString::fromLatin1(row.Name));
    // A failed ASSERT leaves only this function, but the remaining rows then go unchecked.
    ASSERT_NE(found, controls.end());
    const QWidget *widget = found->second;
    const QWidget *parent = widget->parentWidget();
    EXPECT_STREQ(widget->metaObject()->className(), ClassOf(row.Kind));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->objectName().toStdString(), row.Parent ? row.Parent : design.Name);
    EXPECT_EQ(widget->pos(), QPoint(row.Left, row.Top));

    if (row.Kind == ckLabel) {
      // A label is as wide as its caption in its own font, so the width in the table is not the
      // expected value but only an upper limit.
      EXPECT_EQ(widget->width(), QFontMetrics(widget->font()).horizontalAdvance(TextOf(widget)));
      if (row.Width > 0) {
        EXPECT_LE(widget->width(), row.Width) << "wider than the caption as designed";
      }
      EXPECT_LE(widget->x() + widget->width(), parent->width() - 8)
          << "caption ends less than 8 px inside its parent";
    } else {
      // A width of 0 in the table means that the control fills its parent.
      EXPECT_EQ(widget->width(), row.Width > 0 ? row.Width : parent->width());
    }
    if (row.Kind == ckLabel) {
      // Drawn from its top, so the baseline stays the ascent below the designed top; the
      // label may only grow downwards, for the descent.
      const QFontMetrics metrics(widget->font());
      EXPECT_GE(widget->height(), row.Height);
      EXPECT_GE(widget->height(), metrics.ascent() + metrics.descent()) << "descent cut off";
      EXPECT_TRUE(static_cast<const QLabel *>(widget)->alignment() & Qt::AlignTop);
    } else if (row.Height > 0) {
      // A height of 0 means that a panel fills its parent. For other kinds with height 0 no height
      // is checked here.
      EXPECT_EQ(widget->height(), row.Height);
    } else if (row.Kind == ckPanel) {
      EXPECT_EQ(widget->height(), parent->height());
    }

    QString text = QString::fromUtf8(row.Text);
    if (row.Kind == ckEdit && text.isEmpty()) {
      // The number in the name gives the field: "Edit8" leaves "8", which is index 7. A name
      // without a number converts to 0 and gives -1, which the next line stops before it is cast
      // to a huge unsigned index.
      const int field = QString::fromLatin1(row.Name).mid(4).toInt() - 1;
      ASSERT_GE(field, 0);
      text = QString::fromUtf8(defaults[static_cast<std::size_t>(field)]);
      // The core's flag and the table's Enabled column must agree, as the same state is compared
      // with the column further down.
      EXPECT_EQ(widget->isEnabled(), InputFields[static_cast<std::size_t>(field)].UserEditable);
    }
    EXPECT_EQ(TextOf(widget), text);
    // A font size of 0 means that the parent's size is inherited.
    EXPECT_EQ(widget->font().pixelSize(), row.FontPx > 0 ? row.FontPx : parent->font().pixelSize());
    // QFontInfo tells which font is really in use, while font() only gives the one asked for. If
    // the font is not available this fails, which also explains any wrong caption widths.
    EXPECT_EQ(QFontInfo(widget->font()).family().toStdString(), "IPAPGothic");
    EXPECT_EQ(widget->isEnabled(), row.Enabled);
    // Three cases: no focus at all, focus by Tab and click, or focus by click only for controls
    // that are no tab stops.
    EXPECT_EQ(widget->focusPolicy(), !Focusable(row.Kind) ? Qt::NoFocus
                                     : row.TabStop        ? Qt::StrongFocus
                                                          : Qt::ClickFocus);
    // isVisibleTo asks whether the control would show if the window did. The dialog is checked
    // while hidden, when isVisible would be false for everything in it.
    EXPECT_TRUE(widget->isVisibleTo(window));
  }
  QStringList order;
  // The empty name starts the walk at the window's direct children.
  ExpectedTabOrder(table, QString(), order);
  EXPECT_EQ(FocusChain(window, controls), order);
}

// Rows as the design gives them, written out here rather than taken from the table.
struct TDesignedRow {
  const char *Window; // "Form1" or "FinishForm"
  const char *Name;
  const char *Parent;
  QRect Geometry; // width 0: fitted to the caption
  const char *Text;
  int FontPx;
  bool Enabled;
  friend void PrintTo(const TDesignedRow &r, std::ostream *os) { *os << r.Window << "_" << r.Name; }
};

// CheckAgainstTable compares a window with the table it was built from, so a wrong number in the
// table would pass there. These rows notice such a change; an intended change of the design has to
// be made in both places.
const TDesignedRow DesignedRows[] = {
    {"Form1", "Edit1", "GroupBox1", {282, 24, 75, 20}, "9.0", 12, true},
    {"Form1", "Edit6", "GroupBox1", {282, 123, 75, 20}, "1.0", 12, false},
    {"Form1", "Edit9", "GroupBox1", {282, 183, 75, 20}, "0.39", 12, true},
    {"Form1", "Label7", "GroupBox1", {13, 146, 0, 13}, "Power Law Parameter <n>  (-)", 13, true},
    {"Form1", "GroupBox1", "Panel1", {20, 190, 373, 216}, "Input Data", 15, true},
    {"Form1", "Image1", "Panel2", {2, 2, 371, 154}, "", 12, true},
    {"Form1", "BitBtn1", "Panel1", {438, 334, 90, 30}, "OK", 15, true},
    {"Form1", "BitBtn2", "Panel1", {438, 375, 90, 30}, "Close(&C)", 15, true},
    {"Form1", "FileListBox1", "Panel1", {412, 151, 150, 110}, "", 12, true},
    {"Form1", "GroupBox2", "Panel1", {417, 273, 144, 49}, "Save File Name", 12, true},
    {"Form1", "Edit10", "GroupBox2", {23, 18, 102, 20}, "result.txt", 12, true},
    {"FinishForm",
     "Label1",
     "Panel1",
     {19, 16, 0, 16},
     "Calculation is successfully finished !",
     16,
     true},
    {"FinishForm", "BitBtn1", "FinishForm", {112, 136, 73, 25}, "OK", 12, true},
    {"FinishForm", "Label2", "FinishForm", {122, 104, 0, 15}, "2008.8.4", 15, true},
};

using MainWindowLayout = TWindowTest;

TEST_F(MainWindowLayout, WindowProperties) {
  EXPECT_EQ(Form1->objectName(), QLatin1String("Form1"));
  EXPECT_EQ(Form1->windowTitle(), QLatin1String("Quorvel"));
  EXPECT_EQ(Form1->size(), QSize(571, 419));
  // Equal minimum and maximum sizes would fix the size, as the dialog's test expects of the
  // dialog.
  EXPECT_NE(Form1->minimumSize(), Form1->maximumSize()) << "the window is sizeable";
  EXPECT_EQ(Form1->font().pixelSize(), 12);
  EXPECT_FALSE(Form1->windowIcon().isNull());
}

TEST_F(MainWindowLayout, ControlsAsInTheTable) {
  CheckAgainstTable(Form1, MainWindowControls, MainWindowDesign);
}

class DesignedLayout : public TWindowTest, public ::testing::WithParamInterface<TDesignedRow> {};

TEST_P(DesignedLayout, ControlWhereTheDesignPutsIt) {
  const TDesignedRow &row = GetParam();
  // The two windows have different types, so the cast gives both branches the common type QWidget.
  QWidget *window = qstrcmp(row.Window, "Form1") == 0 ? static_cast<QWidget *>(Form1) : FinishForm;
  const std::map<QString, QWidget *> controls = ControlsOf(window);
  const auto found = controls.find(QString::fromLatin1(row.Name));
  ASSERT_NE(found, controls.end());
  const QWidget *widget = found->second;
  EXPECT_EQ(widget->parentWidget()->objectName().toStdString(), row.Parent);
  EXPECT_EQ(widget->pos(), row.Geometry.topLeft());
  // A width of 0 marks a caption whose width follows from its text, so there is no number to
  // compare.
  if (row.Geometry.width() > 0) {
    EXPECT_EQ(widget->width(), row.Geometry.width());
  }
  if (qobject_cast<const QLabel *>(widget)) {
    EXPECT_GE(widget->height(), row.Geometry.height()) << "a caption grows downwards only";
  } else {
    EXPECT_EQ(widget->height(), row.Geometry.height());
  }
  EXPECT_EQ(TextOf(widget).toStdString(), row.Text);
  EXPECT_EQ(widget->font().pixelSize(), row.FontPx);
  EXPECT_EQ(widget->isEnabled(), row.Enabled);
}

INSTANTIATE_TEST_SUITE_P(Rows, DesignedLayout, ::testing::ValuesIn(DesignedRows),
                         [](const auto &p) {
                           // The window's name is needed to keep the test names unique, since
                           // BitBtn1 occurs in both windows.
                           return std::string(p.param.Window) + "_" + p.param.Name;
                         });

// The rows of a picture that hold ink: pixels other than the ground colour.
std::pair<int, int> InkRows(const QImage &image, QRgb ground) {
  // Both stay at -1 if the picture holds no ink at all.
  int first = -1, last = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != (ground & 0xFFFFFF)) {
        // The first row with ink is set once, while the last moves down with each further one. A
        // single pixel settles a row, so the scan goes on to the next. The mask leaves the alpha
        // byte out of the comparison.
        first = first < 0 ? y : first;
        last = y;
        break;
      }
  return {first, last};
}

// The caption drawn with nothing to clip it, its top at the top of a tall picture.
QImage UnclippedCaption(const QLabel *label, QRgb ground) {
  const QFontMetrics metrics(label->font());
  // Three line heights leave ample room below the baseline, so no descender can reach the lower
  // edge.
  QImage image(label->width() + 8, 3 * metrics.height(), QImage::Format_RGB32);
  image.fill(ground);
  QPainter painter(&image);
  painter.setFont(label->font());
  painter.setPen(label->palette().color(QPalette::WindowText));
  // drawText takes the baseline, not the top. Placing it one ascent down puts the top of the font
  // at row 0, as in a label aligned to its top, so the rows of both pictures can be compared
  // directly.
  painter.drawText(QPoint(0, metrics.ascent()), label->text());
  return image;
}

// Every caption with a descender shows it whole: the ink of the label as shown reaches as
// far below its top as the caption's own ink does when nothing cuts it off.
TEST_F(MainWindowLayout, CaptionsShowTheirDescenders) {
  std::vector<QLabel *> captions{Form1->Label1, Form1->Label2, Form1->Label3,
                                 Form1->Label4, Form1->Label5, Form1->Label6,
                                 Form1->Label7, Form1->Label8, Form1->Label9};
  for (const char *name : {"Label1", "Label2", "Label3"})
    captions.push_back(FinishForm->findChild<QLabel *>(QString::fromLatin1(name)));
  int withDescenders = 0;
  for (QLabel *label : captions) {
    ASSERT_NE(label, nullptr);
    SCOPED_TRACE(label->text().toStdString());
    const QRgb ground = label->palette().color(QPalette::Window).rgb();
    // grab draws the label into a picture even while its window is hidden, so the dialog's
    // captions can be tested without showing it.
    const auto [top, bottom] = InkRows(label->grab().toImage(), ground);
    const auto [freeTop, freeBottom] = InkRows(UnclippedCaption(label, ground), ground);
    // With no ink in either picture both results would be -1 and the comparisons below would pass
    // without showing anything.
    ASSERT_GE(freeTop, 0);
    EXPECT_EQ(top, freeTop) << "caption moved";
    EXPECT_EQ(bottom, freeBottom) << "rows below the baseline cut off";
    const QString text = label->text();
    if (text.contains(QLatin1Char('g')) || text.contains(QLatin1Char('p')) ||
        text.contains(QLatin1Char('y')))
      ++withDescenders;
  }
  // Makes sure that the test has something to test: if the captions lost their letters with
  // descenders, the checks above would pass for any height.
  EXPECT_GE(withDescenders, 6);
}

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
  const QImage picture = ExtruderPicture();
  EXPECT_EQ(picture.size(), QSize(371, 154));
  EXPECT_FALSE(picture.hasAlphaChannel()) << "24-bit colour";
  for (const QPoint corner : {QPoint(0, 0), QPoint(370, 0), QPoint(0, 153), QPoint(370, 153)})
    EXPECT_EQ(picture.pixelColor(corner), QColor(Qt::white)) << "white ground";
  // Images of different formats compare as unequal even with the same colours, so the grabbed one
  // is converted first. Equality then means the same size and every pixel in place, without
  // scaling.
  const QImage shown = Form1->Image1->grab().toImage().convertToFormat(picture.format());
  EXPECT_EQ(shown, picture);
}

TEST_F(MainWindowLayout, IconUsesTheSixteenStandardColours) {
  const QImage icon = IconImage();
  ASSERT_EQ(icon.size(), QSize(32, 32));
  // Written as red, green and blue without alpha, so each pixel is masked the same way before it
  // is looked up.
  const std::set<QRgb> palette = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                  0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                  0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const QRgb pixel = icon.pixel(x, y);
      // Fully transparent pixels may have any colour value. The rest must be fully opaque, so
      // half-transparent edges are not allowed.
      if (qAlpha(pixel) == 0)
        continue;
      EXPECT_EQ(qAlpha(pixel), 255);
      EXPECT_TRUE(palette.count(pixel & 0xFFFFFF)) << "pixel " << x << "," << y;
    }
}

TEST_F(MainWindowLayout, OnlyTheBackgroundPanelFollowsTheWindowSize) {
  std::map<QString, QRect> before;
  // Geometry is relative to the parent, so controls inside the background panel count as unmoved
  // when only the panel changes its size.
  for (const auto &[name, widget] : ControlsOf(Form1))
    before[name] = widget->geometry();
  // Larger, then smaller than the contents, then the designed size again: the controls must
  // neither stretch, nor be squeezed, nor drift on the way back.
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
  // The position of a window includes its frame, hence the outer size here and not the client area
  // of 571 x 419. On a screen smaller than that the window starts at 0 so that its top left corner
  // stays in view.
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

// For 1024 x 768 the rest is 437 x 312, half of which is 218.5 x 156, with the fraction dropped.
// One pixel more each way gives 438 / 2 = 219 but still 156 from 313. Each axis is limited on its
// own: at 800 x 300 the left is 213 / 2 = 106 while the top is held at 0.
INSTANTIATE_TEST_SUITE_P(Screens, CentredPositionTest,
                         ::testing::Values(TCentring{{1024, 768}, {587, 456}, {218, 156}},
                                           TCentring{{1920, 1080}, {587, 456}, {666, 312}},
                                           TCentring{{1025, 769}, {587, 456}, {219, 156}},
                                           TCentring{{587, 456}, {587, 456}, {0, 0}},
                                           TCentring{{586, 455}, {587, 456}, {0, 0}},
                                           TCentring{{320, 240}, {587, 456}, {0, 0}},
                                           TCentring{{800, 300}, {587, 456}, {106, 0}}));

// The boxes and the dialog are centred by their whole frame, known only once they are shown.
struct TPlacementCase {
  const char *Name;
  // A rectangle and not just a size, because a second screen does not start at 0, 0 and its origin
  // has to be added.
  QRect Screen;
  QSize Frame;
  // The size that the last centring was made for; empty if there has been none yet.
  std::optional<QSize> CentredFor;
  // Empty means that the window is to be left where it is.
  std::optional<QPoint> Expected;
};

class FrameCentring : public ::testing::TestWithParam<TPlacementCase> {};

TEST_P(FrameCentring, FrameCentredOnceItsSizeIsKnown) {
  const TPlacementCase &c = GetParam();
  // The first guess for 308 x 179 is (1024 - 308) / 2 = 358 and 589 / 2 = 294. Once the frame of
  // 316 x 205 is known, the result is 354 and 281. If the size equals the one already centred for,
  // nothing is returned. On the second screen the left is 1024 + 1604 / 2 = 1826.
  EXPECT_EQ(TFirstShowCentring::Placement(c.Screen, c.Frame, c.CentredFor), c.Expected);
}

// The dialog's client area is 308 x 179; a typical frame adds 4 px at the sides and the
// bottom and a 22 px caption bar: 316 x 205 outside. Centred by its client area it would sit
// 13 px too high and 4 px too far left.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameCentring,
    ::testing::Values(
        TPlacementCase{
            "FirstGuessByClientArea", {0, 0, 1024, 768}, {308, 179}, {}, QPoint(358, 294)},
        TPlacementCase{
            "FrameKnownLater", {0, 0, 1024, 768}, {316, 205}, QSize(308, 179), QPoint(354, 281)},
        TPlacementCase{"SameFrameStaysPut", {0, 0, 1024, 768}, {316, 205}, QSize(316, 205), {}},
        TPlacementCase{"SecondScreen", {1024, 0, 1920, 1080}, {316, 205}, {}, QPoint(1826, 437)},
        TPlacementCase{
            "ScreenSmallerThanTheFrame", {0, 0, 300, 200}, {316, 205}, {}, QPoint(0, 0)}),
    [](const auto &p) { return std::string(p.param.Name); });

using FinishDialogLayout = TWindowTest;

TEST_F(FinishDialogLayout, WindowProperties) {
  // The dialog exists before any run, so it can be checked here without starting one. The pointer
  // is used in all lines below, so a null one ends the test.
  ASSERT_NE(FinishForm, nullptr);
  EXPECT_FALSE(FinishForm->isVisible()) << "created hidden";
  EXPECT_EQ(FinishForm->objectName(), QLatin1String("FinishForm"));
  EXPECT_EQ(FinishForm->windowTitle(), QLatin1String("Finsh"));
  EXPECT_EQ(FinishForm->size(), QSize(308, 179));
  // Equal limits leave the user no size to drag to, unlike the main window.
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

TEST_F(FinishDialogLayout, ControlsAsInTheTable) {
  // The dialog goes through the same checks as the main window. An edit field without text in the
  // table would be compared with the core's defaults here too.
  CheckAgainstTable(FinishForm, FinishDialogControls, FinishDialogDesign);
}

} // namespace
