#include "ui/main/Layout.h"

#include "core/InputData.h"
#include "ui/art/Artwork.h"
#include "ui/browser/Browser.h"
#include "ui/common/Accessibility.h"
#include "ui/common/DevicePixels.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

const char *const WindowFontFamily = "ＭＳ Ｐゴシック";

// ---------------------------------------------------------------------------------------------
// The main window. Controls in declaration order; z-order and creation follow it.

const TWindowDesign MainWindowDesign = {"Form1", "Quorvel", 571, 419, 587, 456, 12};

namespace {

// The tables read best with a control to a line or two.
// clang-format off

// The nine input rows: label at left 13, field at left 282, fields 75 x 20. The field texts
// are the core's defaults and are filled in by the window. All nine fields are tab stops;
// the two disabled ones just cannot take the focus.
constexpr int LabelLeft = 13, FieldLeft = 282, FieldWidth = 75, FieldHeight = 20, LabelHeight = 13;

// Input row `row` is tab order `row`; whether the user may edit it is the core's word.
constexpr TControlDesign Edit(const char *name, int top, std::size_t row) {
  return {.Name = name, .Kind = ckEdit, .Parent = "GroupBox1", .Left = FieldLeft, .Top = top,
          .Width = FieldWidth, .Height = FieldHeight, .Text = "", .FontPx = 12,
          .Colour = fcWindowText, .TabOrder = static_cast<int>(row), .TabStop = true,
          .Enabled = InputFields[row].UserEditable};
}

// The caption of input row `row` is the core's caption of that input (a literal, so its
// text ends in a NUL).
constexpr TControlDesign InputLabel(const char *name, int top, std::size_t row) {
  return {.Name = name, .Kind = ckLabel, .Parent = "GroupBox1", .Left = LabelLeft, .Top = top,
          .Width = 0, .Height = LabelHeight, .Text = InputFields[row].Caption.data(),
          .FontPx = 13, .Colour = fcBlue};
}

constexpr std::array MainControls = {
    TControlDesign{.Name = "Panel1", .Kind = ckPanel, .Parent = nullptr, .TabOrder = 0,
                 .BevelOuter = bkRaised, .BevelInner = bkLowered},
    TControlDesign{.Name = "GroupBox1", .Kind = ckGroupBox, .Parent = "Panel1", .Left = 20, .Top = 190,
                 .Width = 373, .Height = 216, .Text = "Input Data", .FontPx = 15, .TabOrder = 0},
    Edit("Edit1", 24, 0),
    Edit("Edit2", 43, 1),
    Edit("Edit3", 63, 2),
    Edit("Edit4", 83, 3),
    Edit("Edit5", 103, 4),
    Edit("Edit6", 123, 5),
    Edit("Edit7", 143, 6),
    Edit("Edit8", 163, 7),
    Edit("Edit9", 183, 8),
    TControlDesign{.Name = "Panel2", .Kind = ckPanel, .Parent = "Panel1", .Left = 18, .Top = 15,
                 .Width = 375, .Height = 158, .TabOrder = 1, .BevelOuter = bkRaised,
                 .BevelInner = bkLowered},
    TControlDesign{.Name = "Image1", .Kind = ckImage, .Parent = "Panel2", .Left = 2, .Top = 2,
                 .Width = 371, .Height = 154},
    TControlDesign{.Name = "BitBtn1", .Kind = ckBitBtn, .Parent = "Panel1", .Left = 438, .Top = 334,
                 .Width = 90, .Height = 30, .Text = "OK", .FontPx = 15, .TabOrder = 2,
                 .Glyph = gkTick, .IsDefault = true},
    TControlDesign{.Name = "BitBtn2", .Kind = ckBitBtn, .Parent = "Panel1", .Left = 438, .Top = 375,
                 .Width = 90, .Height = 30, .Text = "Close(&C)", .FontPx = 15, .TabOrder = 3,
                 .Glyph = gkDoor},
    TControlDesign{.Name = "DriveComboBox1", .Kind = ckDriveComboBox, .Parent = "Panel1", .Left = 412,
                 .Top = 15, .Width = 150, .Height = 0, .TabOrder = 4},
    TControlDesign{.Name = "DirectoryListBox1", .Kind = ckDirectoryListBox, .Parent = "Panel1",
                 .Left = 411, .Top = 43, .Width = 150, .Height = 97, .TabOrder = 5},
    TControlDesign{.Name = "FileListBox1", .Kind = ckFileListBox, .Parent = "Panel1", .Left = 412,
                 .Top = 151, .Width = 150, .Height = 110, .TabOrder = 6},
    TControlDesign{.Name = "GroupBox2", .Kind = ckGroupBox, .Parent = "Panel1", .Left = 417, .Top = 273,
                 .Width = 144, .Height = 49, .Text = "Save File Name", .FontPx = 12, .Colour = fcRed,
                 .TabOrder = 7},
    TControlDesign{.Name = "Edit10", .Kind = ckEdit, .Parent = "GroupBox2", .Left = 23, .Top = 18,
                 .Width = 102, .Height = 20, .Text = "result.txt", .FontPx = 12, .Colour = fcBlack,
                 .TabOrder = 0},
    InputLabel("Label1", 26, 0),
    InputLabel("Label2", 47, 1),
    InputLabel("Label3", 67, 2),
    InputLabel("Label4", 88, 3),
    InputLabel("Label5", 108, 4),
    InputLabel("Label6", 125, 5),
    InputLabel("Label7", 146, 6),
    InputLabel("Label8", 165, 7),
    InputLabel("Label9", 186, 8),
};

// ---------------------------------------------------------------------------------------------
// The finish dialog. Its outer size is whatever the frame adds to the client area.

constexpr std::array FinishControls = {
    TControlDesign{.Name = "Panel1", .Kind = ckPanel, .Parent = nullptr, .Left = 16, .Top = 16,
                 .Width = 273, .Height = 49, .TabOrder = 0, .BevelOuter = bkRaised},
    TControlDesign{.Name = "Label1", .Kind = ckLabel, .Parent = "Panel1", .Left = 19, .Top = 16,
                 .Width = 238, .Height = 16, .Text = "Calculation is successfully finished !",
                 .FontPx = 16, .Colour = fcBlue},
    TControlDesign{.Name = "BitBtn1", .Kind = ckBitBtn, .Parent = nullptr, .Left = 112, .Top = 136,
                 .Width = 73, .Height = 25, .Text = "OK", .TabOrder = 1, .TabStop = true,
                 .Glyph = gkTick, .IsDefault = true},
    TControlDesign{.Name = "Label2", .Kind = ckLabel, .Parent = nullptr, .Left = 122, .Top = 104,
                 .Width = 54, .Height = 15, .Text = "2008.8.4", .FontPx = 15},
    TControlDesign{.Name = "Label3", .Kind = ckLabel, .Parent = nullptr, .Left = 112, .Top = 80,
                 .Width = 0, .Height = 16, .Text = "Quorvel calculation engine", .FontPx = 16},
};

// clang-format on

} // namespace

const std::span<const TControlDesign> MainWindowControls{MainControls};
const TWindowDesign FinishDialogDesign = {"FinishForm", "Finsh", 308, 179, 0, 0, 12};
const std::span<const TControlDesign> FinishDialogControls{FinishControls};

// ---------------------------------------------------------------------------------------------

void RegisterFontSubstitutes() {
  static const bool Done = [] {
    QFont::insertSubstitution(QString::fromUtf8(WindowFontFamily), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"));
    return true;
  }();
  (void)Done;
}

QFont WindowFont(int pixelSize) {
  RegisterFontSubstitutes();
  QFont font(QString::fromUtf8(WindowFontFamily));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  return font;
}

TPanel::TPanel(TBevelKind outer, TBevelKind inner, QWidget *parent)
    : QWidget(parent), Outer(outer), Inner(inner) {
  setAutoFillBackground(true);
}

void TPanel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  QRect r = ToDevicePixels(painter, rect()); // so that no scale cuts an edge off
  // One pixel per bevel (at 96 dpi; as many device pixels as one logical pixel covers):
  // a raised one is lit at the top and left, a lowered one at the bottom and right.
  const int width = std::max(1, static_cast<int>(std::floor(devicePixelRatioF())));
  for (TBevelKind bevel : {Outer, Inner}) {
    if (bevel == bkNone)
      continue;
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor &topLeft = bevel == bkRaised ? light : dark;
    const QColor &bottomRight = bevel == bkRaised ? dark : light;
    painter.fillRect(QRect(r.left(), r.top(), r.width(), width), topLeft);
    painter.fillRect(QRect(r.left(), r.top(), width, r.height()), topLeft);
    painter.fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), bottomRight);
    painter.fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), bottomRight);
    r.adjust(width, width, -width, -width);
  }
}

TImage::TImage(TDraw draw, TPaint paint, QWidget *parent)
    : QWidget(parent), Draw(draw), Paint(paint) {
  InstallAccessibleInterfaces(); // announced as a picture
}

void TImage::paintEvent(QPaintEvent *) {
  // Painted straight onto the window rather than kept as an image: the window paints it
  // seldom, and start-up is lighter by the picture's size.
  QPainter painter(this);
  Paint(painter);
}

namespace {

bool IsFocusable(TControlKind kind) {
  switch (kind) {
  case ckEdit:
  case ckBitBtn:
  case ckDriveComboBox:
  case ckDirectoryListBox:
  case ckFileListBox:
    return true;
  default:
    return false;
  }
}

QWidget *MakeControl(const TControlDesign &entry, QWidget *parent) {
  switch (entry.Kind) {
  case ckPanel:
    return new TPanel(entry.BevelOuter, entry.BevelInner, parent);
  case ckGroupBox:
    return new QGroupBox(QString::fromUtf8(entry.Text), parent);
  case ckEdit: {
    auto *edit = new QLineEdit(parent);
    edit->setText(QString::fromUtf8(entry.Text));
    return edit;
  }
  case ckLabel: {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // "<n>" is text, not a tag
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(QString::fromUtf8(entry.Text));
    return label;
  }
  case ckImage:
    return new TImage(&ExtruderPicture, &PaintExtruderPicture, parent);
  case ckBitBtn: {
    auto *button = new QPushButton(QString::fromUtf8(entry.Text), parent);
    button->setIcon(entry.Glyph == gkTick ? TickIcon() : DoorIcon());
    button->setIconSize(QSize(GlyphSize, GlyphSize));
    button->setDefault(entry.IsDefault);
    // Read out as shown: the "&" only marks the mnemonic.
    button->setAccessibleName(button->text().remove(QLatin1Char('&')));
    return button;
  }
  case ckDriveComboBox:
    return new TDriveComboBox(parent);
  case ckDirectoryListBox:
    return new TDirectoryListBox(parent);
  case ckFileListBox:
    return new TFileListBox(parent);
  }
  return nullptr;
}

// The colour of each control that has one of its own, kept on the control so that a new
// palette can be answered.
const char *const ColourProperty = "quorvelFontColour";

void ApplyColour(QWidget *widget, TFontColour colour) {
  // Only the roles set here are the control's own; the rest follow the window, whose
  // palette is the one the control would have without them. (When the palette changes the
  // window hears of it before its children take it on.)
  const QPalette inherited = widget->window()->palette();
  const QColor shade = CaptionColour(colour, inherited);
  QPalette palette;
  if (colour == fcBlack && shade == inherited.color(QPalette::Text)) {
    widget->setPalette(palette); // nothing of its own
    return;
  }
  palette.setColor(QPalette::WindowText, shade);
  if (colour == fcBlack)
    palette.setColor(QPalette::Text, shade);
  widget->setPalette(palette);
}

double Luminance(const QColor &colour) {
  auto channel = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}

// Width of a label fitted to its caption. Where the replacement font runs wider than the
// designed one, beyond the width that the layout gives for the caption or beyond its
// parent, the font is narrowed until the caption fits.
int FitLabel(QWidget *label, int designWidth) {
  const QString text = static_cast<QLabel *>(label)->text();
  int width = QFontMetrics(label->font()).horizontalAdvance(text);
  if (designWidth > 0 && width > designWidth) {
    QFont font = label->font();
    // Widths scale with the stretch, but glyph advances are rounded: one or two steps more.
    for (int stretch = 100 * designWidth / width; stretch > 50 && width > designWidth;
         stretch -= 1) {
      font.setStretch(stretch);
      width = QFontMetrics(font).horizontalAdvance(text);
    }
    label->setFont(font);
  }
  return width;
}

// A caption fitted to its parent ends this far inside it, clear of the parent's edge.
constexpr int LabelEndMargin = 8;

// A caption stands where the layout puts it, drawn from its top, so its baseline lies the
// font's ascent below that; the label reaches down far enough for the descent below the
// baseline (the tails of g, p and y) when the designed height is too short for it.
int CaptionHeight(const QWidget *label, int designHeight) {
  const QFontMetrics metrics(label->font());
  return std::max(designHeight, metrics.ascent() + metrics.descent());
}

void CollectTabOrder(std::span<const TControlDesign> controls, const char *parent,
                     const TBuiltControls &built, QList<QWidget *> &order) {
  std::vector<const TControlDesign *> children;
  for (const TControlDesign &entry : controls) {
    const bool sameParent = (parent == nullptr)
                                ? entry.Parent == nullptr
                                : entry.Parent && qstrcmp(entry.Parent, parent) == 0;
    if (sameParent && entry.TabOrder >= 0)
      children.push_back(&entry);
  }
  std::stable_sort(
      children.begin(), children.end(),
      [](const TControlDesign *a, const TControlDesign *b) { return a->TabOrder < b->TabOrder; });
  for (const TControlDesign *entry : children) {
    if (IsFocusable(entry->Kind))
      order.append(built.ByName.value(QString::fromLatin1(entry->Name)));
    else
      CollectTabOrder(controls, entry->Name, built, order);
  }
}

} // namespace

bool IsDarkPalette(const QPalette &palette) {
  return palette.color(QPalette::Window).lightness() <
         palette.color(QPalette::WindowText).lightness();
}

double ContrastRatio(const QColor &a, const QColor &b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor CaptionColour(TFontColour colour, const QPalette &palette) {
  const QColor design = colour == fcBlue    ? QColor(0, 0, 255)
                        : colour == fcRed   ? QColor(255, 0, 0)
                        : colour == fcBlack ? QColor(0, 0, 0)
                                            : palette.color(QPalette::WindowText);
  if (colour == fcWindowText || !IsDarkPalette(palette))
    return design;
  if (colour == fcBlack)
    return palette.color(QPalette::Text);
  // Towards white in small steps until the caption reads on the window colour.
  const QColor ground = palette.color(QPalette::Window);
  constexpr double Readable = 4.5;
  constexpr int Steps = 64;
  QColor shade = design;
  for (int step = 1; step <= Steps && ContrastRatio(shade, ground) < Readable; ++step) {
    const double t = double(step) / Steps;
    shade = QColor::fromRgbF(float(design.redF() + (1 - design.redF()) * t),
                             float(design.greenF() + (1 - design.greenF()) * t),
                             float(design.blueF() + (1 - design.blueF()) * t));
  }
  return shade;
}

void ApplyColours(QWidget *window) {
  for (QWidget *widget : window->findChildren<QWidget *>()) {
    const QVariant colour = widget->property(ColourProperty);
    if (colour.isValid() && widget->window() == window)
      ApplyColour(widget, static_cast<TFontColour>(colour.toInt()));
  }
}

TCaptionColours::TCaptionColours(QWidget *window) : QObject(window), Window(window) {
  window->installEventFilter(this);
}

bool TCaptionColours::eventFilter(QObject *watched, QEvent *event) {
  if (watched != Window ||
      (event->type() != QEvent::PaletteChange && event->type() != QEvent::ApplicationPaletteChange))
    return false;
  // At once, for the palette as far as it has come, and again when it has reached every
  // widget.
  ApplyColours(Window);
  if (!Pending) {
    Pending = true;
    QTimer::singleShot(0, this, &TCaptionColours::Settle);
  }
  return false;
}

void TCaptionColours::Settle() {
  Pending = false;
  ApplyColours(Window);
}

TBuiltControls BuildWindow(QWidget *window, const TWindowDesign &windowDesign,
                           std::span<const TControlDesign> controls) {
  window->setObjectName(QString::fromLatin1(windowDesign.Name));
  window->setWindowTitle(QString::fromUtf8(windowDesign.Caption));
  window->setFont(WindowFont(windowDesign.FontPx));
  window->resize(windowDesign.ClientWidth, windowDesign.ClientHeight);

  TBuiltControls built;
  for (const TControlDesign &entry : controls) {
    QWidget *parent = entry.Parent ? built.ByName.value(QString::fromLatin1(entry.Parent)) : window;
    Q_ASSERT(parent);
    QWidget *widget = MakeControl(entry, parent);
    widget->setObjectName(QString::fromLatin1(entry.Name));
    if (entry.FontPx > 0)
      widget->setFont(WindowFont(entry.FontPx));
    if (entry.Colour != fcWindowText) {
      widget->setProperty(ColourProperty, int(entry.Colour));
      ApplyColour(widget, entry.Colour);
    }
    widget->setEnabled(entry.Enabled);
    widget->setFocusPolicy(!IsFocusable(entry.Kind) ? Qt::NoFocus
                           : entry.TabStop          ? Qt::StrongFocus
                                                    : Qt::ClickFocus);

    int width = entry.Width, height = entry.Height;
    if (entry.Kind == ckLabel) {
      width = FitLabel(widget, entry.Width > 0 ? entry.Width
                                               : parent->width() - entry.Left - LabelEndMargin);
      height = CaptionHeight(widget, entry.Height);
    }
    if (width == 0)
      width = parent->width();
    if (height == 0)
      height = entry.Kind == ckDriveComboBox ? widget->sizeHint().height() : parent->height();
    widget->setGeometry(entry.Left, entry.Top, width, height);
    built.ByName.insert(widget->objectName(), widget);
  }

  CollectTabOrder(controls, nullptr, built, built.TabOrder);
  for (qsizetype i = 1; i < built.TabOrder.size(); ++i)
    QWidget::setTabOrder(built.TabOrder[i - 1], built.TabOrder[i]);
  return built;
}

QWidget *NextTabStop(const QList<QWidget *> &order, QWidget *from, bool forward) {
  const qsizetype n = order.size();
  if (n == 0)
    return nullptr;
  // A control's inner parts (a list's viewport, say) count as the control.
  qsizetype index = -1;
  for (QWidget *w = from; w && index < 0; w = w->parentWidget())
    index = order.indexOf(w);
  if (index < 0)
    index = forward ? n - 1 : 0; // from outside the order: start at the ends
  for (qsizetype step = 1; step <= n; ++step) {
    QWidget *candidate = order[((index + (forward ? step : -step)) % n + n) % n];
    if ((candidate->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && candidate->isEnabled() &&
        candidate->isVisibleTo(candidate->window()))
      return candidate;
  }
  return nullptr;
}

QPoint CentredPosition(QSize screenSize, QSize outerSize) {
  return {std::max(0, (screenSize.width() - outerSize.width()) / 2),
          std::max(0, (screenSize.height() - outerSize.height()) / 2)};
}

TFirstShowCentring::TFirstShowCentring(QWidget *window) : QObject(window), Window(window) {
  window->installEventFilter(this);
}

std::optional<QPoint> TFirstShowCentring::Placement(const QRect &screen, QSize frameSize,
                                                    std::optional<QSize> centredFor) {
  if (centredFor == frameSize)
    return std::nullopt;
  return screen.topLeft() + CentredPosition(screen.size(), frameSize);
}

void TFirstShowCentring::Centre() {
  const QScreen *screen =
      Window->parentWidget() ? Window->parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (!screen)
    return;
  const QSize frame = Window->frameGeometry().size();
  if (const auto position = Placement(screen->geometry(), frame, CentredFor)) {
    CentredFor = frame;
    Window->move(*position);
  }
}

bool TFirstShowCentring::eventFilter(QObject *watched, QEvent *event) {
  if (watched != Window || Done)
    return false;
  switch (event->type()) {
  case QEvent::Show:
  case QEvent::Move:
  case QEvent::Resize:
  case QEvent::Paint:
    // Each may be the first sign of the frame, or of the size the window settled on.
    if (Window->isVisible() || event->type() == QEvent::Show)
      Centre();
    break;
  case QEvent::Hide:
    Done = true;
    Window->removeEventFilter(this);
    break;
  default:
    break;
  }
  return false;
}

// The meta-object code beside the class's own, not in one file for every class: start-up then
// maps only the pages of the classes it uses.
#include "moc_Layout.cpp"
