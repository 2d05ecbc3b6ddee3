// The fixed layouts of the main window and the finish dialog, kept as tables in one place,
// and the builder that makes the controls from them. Positions and sizes are pixels at
// 96 dpi, relative to the parent's client area.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <span>

class QColor;
class QFont;
class QPalette;

enum TControlKind {
  ckPanel,
  ckGroupBox,
  ckEdit,
  ckLabel,
  ckImage,
  ckBitBtn,
  ckDriveComboBox,
  ckDirectoryListBox,
  ckFileListBox
};

enum TBevelKind { bkNone, bkRaised, bkLowered };
enum TFontColour { fcWindowText, fcBlue, fcRed, fcBlack };
enum TGlyphKind { gkNone, gkTick, gkDoor };

struct TControlDesign {
  const char *Name;
  TControlKind Kind;
  const char *Parent; // nullptr: the window itself
  int Left = 0, Top = 0;
  int Width = 0;  // 0: filling the parent (panels); labels are fitted to their caption, and a
                  // width given for one is the caption's width in the designed font, which
                  // a replacement font must not exceed; one without a width ends at least
                  // 8 px inside its parent
  int Height = 0; // 0: the control's own height (drive selector), or filling the parent; a
                  // label reaches further down when its font's descent needs the room
  const char *Text = "";
  int FontPx = 0; // 0: the parent's font
  TFontColour Colour = fcWindowText;
  int TabOrder = -1; // within the parent; -1: not focusable at all
  bool TabStop = false;
  bool Enabled = true;
  TBevelKind BevelOuter = bkNone, BevelInner = bkNone;
  TGlyphKind Glyph = gkNone;
  bool IsDefault = false; // the window's default button
};

struct TWindowDesign {
  const char *Name;
  const char *Caption;
  int ClientWidth, ClientHeight;
  int OuterWidth, OuterHeight; // as designed, with the frame of the platform it was drawn on
  int FontPx;
};

// Family asked for by every window font; see RegisterFontSubstitutes.
extern const char *const WindowFontFamily;

extern const TWindowDesign MainWindowDesign;
extern const std::span<const TControlDesign> MainWindowControls;
extern const TWindowDesign FinishDialogDesign;
extern const std::span<const TControlDesign> FinishDialogControls;

// Maps "ＭＳ Ｐゴシック" (and its ASCII name) to IPAPGothic, which has the same metrics.
void RegisterFontSubstitutes();
QFont WindowFont(int pixelSize);

// Panel with the two bevels of the layout tables.
class TPanel : public QWidget {
  Q_OBJECT
public:
  TPanel(TBevelKind outer, TBevelKind inner, QWidget *parent);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TBevelKind Outer, Inner;
};

// A fixed picture drawn unscaled from the top-left corner. It is drawn on first paint, and
// again whenever the window's screen has another device pixel ratio than it was drawn for.
class TImage : public QWidget {
  Q_OBJECT
public:
  using TDraw = QImage (*)(qreal ratio);
  using TPaint = void (*)(QPainter &painter);
  // `draw` gives the picture as an image, `paint` paints the same onto the widget.
  TImage(TDraw draw, TPaint paint, QWidget *parent);
  // The picture as it is painted, at the widget's device pixel ratio.
  QImage Picture() const { return Draw(devicePixelRatioF()); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TDraw Draw;
  TPaint Paint;
};

// The controls of one window, by name, and the order in which keyboard focus visits them.
struct TBuiltControls {
  QHash<QString, QWidget *> ByName;
  QList<QWidget *> TabOrder; // every focusable control, depth first by tab order within each parent

  template <typename T> T *Get(const char *name) const {
    return qobject_cast<T *>(ByName.value(QString::fromLatin1(name)));
  }
};

// Caption colours that stay readable: on a light palette the colours of the layout tables
// exactly; on a dark one (window lighter than its text is not) lighter shades of the same
// blue and red that reach 4.5:1 against the window colour, and the palette's own text
// colour where the table asks for black.
bool IsDarkPalette(const QPalette &palette);
QColor CaptionColour(TFontColour colour, const QPalette &palette);
// WCAG 2 contrast ratio of two opaque colours, 1 to 21.
double ContrastRatio(const QColor &a, const QColor &b);
// Gives every control of `window` that has a colour of its own the colour for its parent's
// palette as it now is; called when the palette changes.
void ApplyColours(QWidget *window);

// Keeps the captions of `window` in their colours for the palette of the moment: when the
// window's palette changes, and when the application's does (a desktop switching between
// light and dark themes while the program runs). Qt hands a new application palette to the
// widgets one by one, in no fixed order, so the colours are given again once it has handed
// it to all of them. Installs itself as an event filter of `window`.
class TCaptionColours : public QObject {
public:
  explicit TCaptionColours(QWidget *window);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void Settle();
  QWidget *Window;
  bool Pending = false;
};

// Applies the window's properties and makes its controls, in table order.
TBuiltControls BuildWindow(QWidget *window, const TWindowDesign &windowDesign,
                           std::span<const TControlDesign> controls);

// The next control after (or before) `from` in `order` that is a tab stop and can take the
// focus, wrapping around; nullptr if there is none. `from` may be a control that is no tab
// stop itself.
QWidget *NextTabStop(const QList<QWidget *> &order, QWidget *from, bool forward);

// Top-left corner that centres a window of outerSize on a screen of screenSize:
// (screen - window) / 2, fraction dropped, never negative.
QPoint CentredPosition(QSize screenSize, QSize outerSize);

// Keeps a window's whole frame centred on its screen during its first showing. The frame is
// only known once the window manager has framed the window, after it is shown: the window is
// placed by its client size first and moved again as soon as the frame's size is known.
// Later showings are left alone. Installs itself as an event filter of `window`.
class TFirstShowCentring : public QObject {
public:
  explicit TFirstShowCentring(QWidget *window);
  // Where a frame of frameSize goes to be centred on `screen` (QWidget::move takes the
  // frame's top-left), or nothing when the frame has that size already centred.
  static std::optional<QPoint> Placement(const QRect &screen, QSize frameSize,
                                         std::optional<QSize> centredFor);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void Centre();
  QWidget *Window;
  bool Done = false;
  std::optional<QSize> CentredFor; // the frame size the last placement centred
};
